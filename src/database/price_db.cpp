#include "database/price_db.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/errors.h"
#include "platform/locations.h"
#include "platform/rounding.h"
#include "core/tlx.h"

namespace tlx::database {

namespace {
// Location numbers reported by the error handler for a value that does not fit its record.
constexpr int kPriceStoreLocation = platform::Location::kPriceStore;
constexpr int kSectorStoreLocation = platform::Location::kSectorStore;

void CheckPeriod(int period) {
  if (period < 1) {
    throw platform::RunError(platform::ErrorNumber::kBadRecordNumber, platform::Location::kPriceRecordNumber,
                             "bad record number");
  }
}
}  // namespace

bool IsPeriodDate(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Digits from `pos`, between one and `most` of them; -1 when there are none or more.
  auto number = [&text](size_t& pos, size_t most) {
    const size_t start = pos;
    int v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < most) v = 10 * v + (text[pos++] - '0');
    const bool more = pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
    return pos == start || more ? -1 : v;
  };
  size_t pos = 0;
  const int day = number(pos, 2);
  if (day < 0 || pos >= text.size() || text[pos++] != '/') return false;
  const int month = number(pos, 2);
  if (month < 0 || pos >= text.size() || text[pos++] != '/') return false;
  const size_t yearStart = pos;
  const int year = number(pos, 2);
  if (year < 0 || pos - yearStart != 2 || pos != text.size()) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{year >= 80 ? 1900 + year : 2000 + year},
                                        std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  return ymd.ok();
}

// Block 3, period 5 gives 520 x 2 + 5 = 1045. The period must not exceed 520 if a block is to keep
// to its own records. Single precision is exact here: share 128 ends at record 66560, far below
// 2^24.
int64_t BlockRecordNo(int block, int period) {
  float record = 520.0f * static_cast<float>(block - 1) + static_cast<float>(period);
  return static_cast<int64_t>(platform::RoundHalfEven(record));
}

int16_t StoredPrice(float price, int location) {
  // 12.34 becomes 123.4 and is stored as 123, which reads back as 12.3.
  float tenths = price * 10.0f;
  return platform::ToInt16(tenths, location);
}

int16_t StoredSectorValue(float value, int location) { return platform::ToInt16(value, location); }

PeriodCalendar::PeriodCalendar(const platform::DataDir& dir)
    : file_(dir.Resolve(kDateFile), kDateRecordLength) {}

std::string PeriodCalendar::Read(int period) {
  CheckPeriod(period);
  std::array<uint8_t, kDateRecordLength> buf{};
  file_.Read(period, buf);
  // The text has ten characters whatever the record holds, so a caller can cut it to the eight of
  // a date.
  std::string text(buf.begin(), buf.end());
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

void PeriodCalendar::Write(int period, std::string_view text) {
  CheckPeriod(period);
  std::string padded(text.substr(0, kDateRecordLength));
  padded.resize(kDateRecordLength, ' ');
  file_.Write(period, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(padded.data()), padded.size()));
}

PriceFile::PriceFile(const platform::DataDir& dir)
    : dir_(dir), file_(dir.Resolve(kPriceFile), 2), units_(UnitTable::Load(dir)) {}

void PriceFile::ReloadUnits() { units_ = UnitTable::Load(dir_); }

int16_t PriceFile::ReadStored(int share, int period) {
  CheckPeriod(period);
  return file_.ReadInt16(BlockRecordNo(share, period));
}

void PriceFile::ReadPrices(int share, int firstPeriod, std::span<float> out) {
  CheckPeriod(firstPeriod);
  std::vector<uint8_t> stored(2 * out.size());
  file_.ReadRun(BlockRecordNo(share, firstPeriod), stored);
  for (size_t i = 0; i < out.size(); ++i) out[i] = PriceOfStored(share, platform::GetInt16(stored.data() + 2 * i));
}

void PriceFile::ReadStoredRun(int share, int firstPeriod, std::span<int16_t> out) {
  CheckPeriod(firstPeriod);
  std::vector<uint8_t> stored(2 * out.size());
  file_.ReadRun(BlockRecordNo(share, firstPeriod), stored);
  for (size_t i = 0; i < out.size(); ++i) out[i] = platform::GetInt16(stored.data() + 2 * i);
}

void PriceFile::WritePrices(int share, int firstPeriod, std::span<const float> prices) {
  CheckPeriod(firstPeriod);
  std::vector<uint8_t> stored(2 * prices.size());
  for (size_t i = 0; i < prices.size(); ++i) {
    platform::PutInt16(stored.data() + 2 * i, StoredPriceAt(prices[i], PriceUnit(share), kPriceStoreLocation));
  }
  file_.WriteRun(BlockRecordNo(share, firstPeriod), stored);
}

float PriceFile::ReadPrice(int share, int period) { return PriceOfStored(share, ReadStored(share, period)); }

void PriceFile::WritePrice(int share, int period, float price) {
  CheckPeriod(period);
  int16_t stored = StoredPriceAt(price, PriceUnit(share), kPriceStoreLocation);
  file_.WriteInt16(BlockRecordNo(share, period), stored);
}

SectorFile::SectorFile(const platform::DataDir& dir) : file_(dir.Resolve(kSectorFile), 2) {}

float SectorFile::ReadSectorValue(int sector, int period) {
  CheckPeriod(period);
  return static_cast<float>(file_.ReadInt16(BlockRecordNo(sector, period)));
}

void SectorFile::WriteSectorValue(int sector, int period, float value) {
  CheckPeriod(period);
  int16_t stored = StoredSectorValue(value, kSectorStoreLocation);
  file_.WriteInt16(BlockRecordNo(sector, period), stored);
}

void ReadPeriodDate(shell::Tlx& t, int period) {
  PeriodCalendar calendar(t.Dir());
  t.PeriodDate = calendar.Read(period);
}

void WritePeriodDate(shell::Tlx& t, int period, std::string_view text) {
  PeriodCalendar calendar(t.Dir());
  calendar.Write(period, text);
}

float ReadPrice(shell::Tlx& t, int share, int period) {
  PriceFile file(t.Dir());
  return file.ReadPrice(share, period);
}

void WritePrice(shell::Tlx& t, int share, int period, float price) {
  PriceFile file(t.Dir());
  file.WritePrice(share, period, price);
}

float ReadSectorValue(shell::Tlx& t, int sector, int period) {
  SectorFile file(t.Dir());
  return file.ReadSectorValue(sector, period);
}

void WriteSectorValue(shell::Tlx& t, int sector, int period, float value) {
  SectorFile file(t.Dir());
  file.WriteSectorValue(sector, period, value);
}

void LoadPriceSeries(shell::Tlx& t, int share) {
  PriceFile file(t.Dir());
  int n = std::min(t.Period(), shell::kMaxPeriods);
  if (n >= 1) file.ReadPrices(share, 1, std::span<float>(t.PriceSeries.data() + 1, static_cast<size_t>(n)));
}

}  // namespace tlx::database
