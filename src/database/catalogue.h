// The share catalogue NAM.T (32-byte records) and the sector catalogue SNAM.T (26-byte records).
#pragma once

#include <cstdint>
#include <string>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::database {

inline constexpr size_t kShareRecordLength = 32;
inline constexpr size_t kSectorRecordLength = 26;
inline constexpr const char* kShareCatalogue = "\\T\\NAM.T";
inline constexpr const char* kSectorCatalogue = "\\T\\SNAM.T";

// A share-name record as stored.
struct ShareRecord {
  std::string name;  // 24 characters, blank-padded
  int16_t sectorNo = 0;
  int16_t indexCode = 0;
  int16_t holding = 0;
  int16_t cost = 0;
};

// Decodes and encodes a 32-byte NAM.T record.
ShareRecord DecodeShareRecord(const uint8_t* bytes);
void EncodeShareRecord(const ShareRecord& r, uint8_t* bytes);

// Reads NAM.T record ShareNo: ShareName := the first 15 characters of the name; the four numbers go
// to ShareSectorNo, ShareIndexCode, SharesHeld and HoldingCost of the share. A record beyond the end
// of the file (or a missing file) reads as blanks and zeros.
void ReadShareRecord(shell::Tlx& t);

}  // namespace tlx::database
