// The share catalogue NAM.T (32-byte records) and the sector catalogue SNAM.T (26-byte records), the
// loading of a share's record into the per-share arrays and the on-screen list of shares or sectors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_kit.h"

#include "database/units.h"

namespace tlx::platform {
class DataDir;
}

namespace tlx::shell {
struct Tlx;
enum class ListMode : int;
}

namespace tlx::database {

inline constexpr size_t kShareRecordLength = 32;
inline constexpr size_t kSectorRecordLength = 26;
inline constexpr size_t kCatalogueNameLength = 24;
inline constexpr size_t kShareNameShown = 15;
inline constexpr const char* kShareCatalogue = "\\T\\NAM.T";
inline constexpr const char* kSectorCatalogue = "\\T\\SNAM.T";

// A share-name record: the name and numbers as stored, the holding in shares and the cost in
// pounds (the stored steps times the share's units).
struct ShareRecord {
  std::string name;  // 24 characters, blank-padded
  int16_t sectorNo = 0;
  int16_t indexCode = 0;  // 0 = share suppressed
  float holding = 0;
  float cost = 0;
};

// A sector-name record as stored.
struct SectorRecord {
  std::string name;  // 24 characters, blank-padded
  int16_t majorSector = 0;  // 1..99 in use; 0 or less = not in use
};

// Decodes and encodes the records (NUL bytes of a never-written record read as blanks). A share
// record's holding and cost are taken in the share's units; encoding rounds them to whole steps
// (halves to even), and a value that does not fit 16 bits is the run-time failure "overflow".
ShareRecord DecodeShareRecord(const uint8_t* bytes, const ShareUnits& units);
void EncodeShareRecord(const ShareRecord& r, const ShareUnits& units, uint8_t* bytes);
SectorRecord DecodeSectorRecord(const uint8_t* bytes);
void EncodeSectorRecord(const SectorRecord& r, uint8_t* bytes);

// The whole-record file operations. A record beyond the end of the file (or of a missing file)
// reads as blanks and zeros; writing extends the file. Record numbers start at 1. The share records
// are read and written in the share's units (UNITS.T of the directory).
ShareRecord ReadShareRecordAt(const platform::DataDir& dir, int share);
void WriteShareRecordAt(const platform::DataDir& dir, int share, const ShareRecord& r);
SectorRecord ReadSectorRecordAt(const platform::DataDir& dir, int sector);
void WriteSectorRecordAt(const platform::DataDir& dir, int sector, const SectorRecord& r);
// Records first..last (first >= 1) in one read: element i is record first + i; none when last <
// first. For the routines that walk all shares or sectors.
std::vector<ShareRecord> ReadShareRecordsAt(const platform::DataDir& dir, int first, int last);
std::vector<SectorRecord> ReadSectorRecordsAt(const platform::DataDir& dir, int first, int last);

// A share record from a name (cut or blank-padded to 24 characters) and four numbers; the sector
// and index code are rounded to the nearest integer (halves to even) and one that does not fit 16
// bits is the run-time failure "overflow"; the holding and cost are rounded when the record is
// written.
ShareRecord MakeShareRecord(std::string_view name, float sectorNo, float indexCode, float holding, float cost);

// Reads NAM.T record ShareNo: ShareName := the first 15 characters of the name; the four numbers go
// to ShareSectorNo, ShareIndexCode, SharesHeld and HoldingCost of the share.
void ReadShareRecord(shell::Tlx& t);
// What ReadShareRecord does with the record once read (a record read ahead by ReadShareRecordsAt).
void ApplyShareRecord(shell::Tlx& t, const ShareRecord& r);

// Writes NAM.T record `share` whole: `name` and the share's ShareSectorNo, ShareIndexCode,
// SharesHeld and HoldingCost.
void WriteShareRecord(shell::Tlx& t, int share, std::string_view name);

// Whether a share is suppressed (its index code is 0) according to the per-share arrays.
bool IsSuppressed(const shell::Tlx& t, int share);

// Lists entries 1..ListCount with PutText in `style`, in columns from row 2,
// column 1: R = ListCount / 4 + 1 rounded (halves to even) rows per column but at most 20 (rows
// 2..21), columns W + 4 apart (W = 15, or 11 when ListCount > 78), back to column 1 past column 70.
// ListMode::kSectors lists sectors: SNAM.T is opened here and closed afterwards; sectors whose major
// sector number is 0 or less are left out. The other modes list shares: for each entry ShareNo := i
// and ReadShareRecord (so the per-share arrays of every listed share are refreshed); a name starting
// with a character below "A" (a blank, a digit) is a record not in use and is left out, and so is a
// suppressed share unless ListMode is kSharesWithSuppressed. Afterwards the cursor is at column 1 of
// the row below the list (1-based row min(R + 5, 22) + 1); ShareNo then has no meaningful value.
void ShowShareNames(shell::Tlx& t, shell::TextStyle style);

// A routine's share list on a screen of its own: clears the screen, writes `title` at row 1, column
// 20 (1-based) and lists shares 1..slot 1 with ShowShareNames in `listMode`.
void ShowShareList(shell::Tlx& t, std::string_view title, shell::ListMode listMode, shell::TextStyle style);

}  // namespace tlx::database
