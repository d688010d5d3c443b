#include "database/catalogue.h"

#include <algorithm>
#include <array>

#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/locations.h"
#include "platform/number_format.h"
#include "platform/rounding.h"
#include "core/text_kit.h"
#include "core/tlx.h"

namespace tlx::database {

namespace {
constexpr int kLocShareRecordNumbers = platform::Location::kShareRecordNumbers;

// Looks for no terminator: the result has 24 characters with trailing blanks kept. An unused
// record therefore gives a blank name, not an empty one, and a test for it has to look at the
// first character.
std::string StoredName(const uint8_t* bytes) {
  std::string name(reinterpret_cast<const char*>(bytes), kCatalogueNameLength);
  std::replace(name.begin(), name.end(), '\0', ' ');
  return name;
}

// Fills exactly 24 bytes with no terminator, so a long name cannot run into the numbers that start
// at offset 24.
void PutName(std::string_view name, uint8_t* bytes) {
  std::string padded(name.substr(0, kCatalogueNameLength));
  padded.resize(kCatalogueNameLength, ' ');
  std::copy(padded.begin(), padded.end(), bytes);
}
}  // namespace

ShareRecord DecodeShareRecord(const uint8_t* bytes, const ShareUnits& units) {
  ShareRecord r;
  r.name = StoredName(bytes);
  r.sectorNo = platform::GetInt16(bytes + 24);
  r.indexCode = platform::GetInt16(bytes + 26);
  r.holding = CountOfSteps(platform::GetInt16(bytes + 28), units.holding);
  r.cost = CountOfSteps(platform::GetInt16(bytes + 30), units.cost);
  return r;
}

void EncodeShareRecord(const ShareRecord& r, const ShareUnits& units, uint8_t* bytes) {
  PutName(r.name, bytes);
  platform::PutInt16(bytes + 24, r.sectorNo);
  platform::PutInt16(bytes + 26, r.indexCode);
  platform::PutInt16(bytes + 28, StoredCountAt(r.holding, units.holding, kLocShareRecordNumbers));
  platform::PutInt16(bytes + 30, StoredCountAt(r.cost, units.cost, kLocShareRecordNumbers));
}

SectorRecord DecodeSectorRecord(const uint8_t* bytes) {
  SectorRecord r;
  r.name = StoredName(bytes);
  r.majorSector = platform::GetInt16(bytes + 24);
  return r;
}

void EncodeSectorRecord(const SectorRecord& r, uint8_t* bytes) {
  PutName(r.name, bytes);
  platform::PutInt16(bytes + 24, r.majorSector);
}

namespace {

// Records first..last of a catalogue in one read, each decoded.
template <typename Record, size_t kLength, typename Decode>
std::vector<Record> ReadRecordRun(const platform::DataDir& dir, const char* name, int first, int last, Decode decode) {
  if (last < first) return {};
  platform::RecordFile file(dir.Resolve(name), kLength);
  std::vector<uint8_t> bytes(static_cast<size_t>(last - first + 1) * kLength);
  file.ReadRun(first, bytes);
  std::vector<Record> records;
  records.reserve(static_cast<size_t>(last - first + 1));
  for (size_t i = 0; i < bytes.size(); i += kLength) {
    records.push_back(decode(bytes.data() + i, first + static_cast<int>(i / kLength)));
  }
  return records;
}

}  // namespace

ShareRecord ReadShareRecordAt(const platform::DataDir& dir, int share) {
  std::array<uint8_t, kShareRecordLength> buf{};
  platform::RecordFile file(dir.Resolve(kShareCatalogue), kShareRecordLength);
  file.Read(share, buf);
  return DecodeShareRecord(buf.data(), UnitTable::Load(dir).Of(share));
}

std::vector<ShareRecord> ReadShareRecordsAt(const platform::DataDir& dir, int first, int last) {
  const UnitTable units = UnitTable::Load(dir);
  return ReadRecordRun<ShareRecord, kShareRecordLength>(
      dir, kShareCatalogue, first, last, [&units](const uint8_t* b, int n) { return DecodeShareRecord(b, units.Of(n)); });
}

std::vector<SectorRecord> ReadSectorRecordsAt(const platform::DataDir& dir, int first, int last) {
  return ReadRecordRun<SectorRecord, kSectorRecordLength>(dir, kSectorCatalogue, first, last,
                                                          [](const uint8_t* b, int) { return DecodeSectorRecord(b); });
}

void WriteShareRecordAt(const platform::DataDir& dir, int share, const ShareRecord& r) {
  std::array<uint8_t, kShareRecordLength> buf{};
  EncodeShareRecord(r, UnitTable::Load(dir).Of(share), buf.data());
  platform::RecordFile file(dir.Resolve(kShareCatalogue), kShareRecordLength);
  file.Write(share, buf);
}

SectorRecord ReadSectorRecordAt(const platform::DataDir& dir, int sector) {
  std::array<uint8_t, kSectorRecordLength> buf{};
  platform::RecordFile file(dir.Resolve(kSectorCatalogue), kSectorRecordLength);
  file.Read(sector, buf);
  return DecodeSectorRecord(buf.data());
}

void WriteSectorRecordAt(const platform::DataDir& dir, int sector, const SectorRecord& r) {
  std::array<uint8_t, kSectorRecordLength> buf{};
  EncodeSectorRecord(r, buf.data());
  platform::RecordFile file(dir.Resolve(kSectorCatalogue), kSectorRecordLength);
  file.Write(sector, buf);
}

ShareRecord MakeShareRecord(std::string_view name, float sectorNo, float indexCode, float holding, float cost) {
  ShareRecord r;
  r.name = std::string(name.substr(0, kCatalogueNameLength));
  r.name.resize(kCatalogueNameLength, ' ');
  r.sectorNo = platform::ToInt16(sectorNo, kLocShareRecordNumbers);
  r.indexCode = platform::ToInt16(indexCode, kLocShareRecordNumbers);
  r.holding = holding;
  r.cost = cost;
  return r;
}

void ReadShareRecord(shell::Tlx& t) { ApplyShareRecord(t, ReadShareRecordAt(t.Dir(), t.ShareNo)); }

void ApplyShareRecord(shell::Tlx& t, const ShareRecord& r) {
  t.ShareName = r.name.substr(0, kShareNameShown);
  if (t.ShareNo >= 1 && t.ShareNo <= shell::kMaxShares) {
    auto i = static_cast<size_t>(t.ShareNo);
    t.ShareSectorNo[i] = r.sectorNo;
    t.ShareIndexCode[i] = r.indexCode;
    t.SharesHeld[i] = r.holding;
    t.HoldingCost[i] = r.cost;
  }
}

// The name is an argument because ShareName keeps only 15 of the 24 characters; writing that back
// would lose the rest.
void WriteShareRecord(shell::Tlx& t, int share, std::string_view name) {
  auto i = static_cast<size_t>(std::clamp(share, 0, shell::kMaxShares));
  ShareRecord r =
      MakeShareRecord(name, t.ShareSectorNo[i], t.ShareIndexCode[i], t.SharesHeld[i], t.HoldingCost[i]);
  WriteShareRecordAt(t.Dir(), share, r);
}

// Relies on the share's record having been loaded; a number out of range counts as not suppressed.
bool IsSuppressed(const shell::Tlx& t, int share) {
  if (share < 1 || share > shell::kMaxShares) return false;
  return t.ShareIndexCode[static_cast<size_t>(share)] == 0.0f;
}

void ShowShareNames(shell::Tlx& t, shell::TextStyle style) {
  const int n = t.ListCount;
  const int rows = static_cast<int>(platform::RoundHalfEven(static_cast<float>(n) / 4.0f + 1.0f));
  const int width = n > 78 ? 11 : 15;
  const bool sectors = t.ListMode == shell::ListMode::kSectors;
  int row = 2;
  int col = 1;

  auto listEntry = [&](int i, const std::string& name) {
    std::string text = platform::NumberText(static_cast<float>(i)) + (i < 10 ? "  " : " ") + name;
    shell::PutText(t, row, col, text, style);
    ++row;
    if (row >= rows + 5 || row >= 22) {
      row = 2;
      col += width + 4;
      if (col > 70) col = 1;
    }
  };

  if (sectors) {
    platform::RecordFile file(t.Dir().Resolve(kSectorCatalogue), kSectorRecordLength);
    std::array<uint8_t, kSectorRecordLength> buf{};
    for (int i = 1; i <= n; ++i) {
      file.Read(i, buf);
      SectorRecord r = DecodeSectorRecord(buf.data());
      if (r.majorSector <= 0) continue;
      listEntry(i, r.name.substr(0, static_cast<size_t>(width)));
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      t.ShareNo = i;
      ReadShareRecord(t);
      if (t.ShareName.empty() || static_cast<uint8_t>(t.ShareName[0]) < 65) continue;
      if (IsSuppressed(t, i) && t.ListMode != shell::ListMode::kSharesWithSuppressed) continue;
      listEntry(i, t.ShareName);
    }
  }
  t.Out().Locate(std::min(rows + 5, 22) + 1, 1);
}

void ShowShareList(shell::Tlx& t, std::string_view title, shell::ListMode listMode, shell::TextStyle style) {
  auto& out = t.Out();
  out.Cls();
  out.Locate(1, 20);
  out.Line(title);
  t.ListCount = t.Shares();
  t.ListMode = listMode;
  ShowShareNames(t, style);
}

}  // namespace tlx::database
