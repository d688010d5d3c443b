// The price database: the period calendar date.T (10-byte date texts), the share prices DB.T and the
// sector index values DBSEC.T (2-byte signed records, 520 periods per share or sector).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "database/units.h"
#include "platform/data_dir.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::database {

inline constexpr const char* kDateFile = "\\T\\date.T";
inline constexpr const char* kPriceFile = "\\T\\DB.T";
inline constexpr const char* kSectorFile = "\\T\\DBSEC.T";
inline constexpr size_t kDateRecordLength = 10;
inline constexpr int kPeriodsPerBlock = 520;

// Record 520 x (block - 1) + period of DB.T or DBSEC.T; the number is formed in single precision
// and converted to a whole number, as the system does.
int64_t BlockRecordNo(int block, int period);

// Stored form of a price at the finest unit: pence x 10 rounded to the nearest integer (halves to
// even). A value that does not fit in 16 bits is the run-time failure "overflow" (RunError 6), never
// wrapped. Other units: StoredPriceAt and PriceOfSteps (units.h). A stored value is read as a price
// with the share's unit only: PriceFile::ReadPrice, ReadPrices or PriceOfStored.
int16_t StoredPrice(float price, int location);
// Stored form of a sector index value: rounded, unscaled.
int16_t StoredSectorValue(float value, int location);

// Whether a typed period date is a day of the calendar in the system's form dd/mm/yy: a day and a
// month of one or two digits and a year of two (80..99 are 1980..1999, 00..79 are 2000..2079), with
// slashes between them and blanks around them; the day lies within its month, 29/02 only in a leap
// year. Dates already on file are never checked: they are read as they stand.
bool IsPeriodDate(std::string_view text);

// date.T opened for random access.
class PeriodCalendar {
 public:
  explicit PeriodCalendar(const platform::DataDir& dir);
  // The 10-byte text of period p (blanks for a record never written).
  std::string Read(int period);
  // Stores the text blank-padded or cut to 10 characters.
  void Write(int period, std::string_view text);

 private:
  platform::RecordFile file_;
};

// DB.T opened for random access, with the price units of the directory's shares (read when the
// file is opened): ReadPrice and WritePrice give and take pence (index points for share 1) whatever
// a share's unit; ReadStored and File() are the records as they stand.
class PriceFile {
 public:
  explicit PriceFile(const platform::DataDir& dir);
  float ReadPrice(int share, int period);
  // Overflow (RunError 6) when the price does not fit the share's unit.
  void WritePrice(int share, int period, float price);
  // Whether a price fits share s's records at its unit.
  bool Fits(int share, float price) const { return PriceFits(price, PriceUnit(share)); }
  int16_t ReadStored(int share, int period);
  // The price of share s at period p in tenths of a penny (the stored value times the steps of the
  // share's unit), exact.
  float ReadTenths(int share, int period) {
    return static_cast<float>(ReadStored(share, period)) * static_cast<float>(PriceStepFactor(PriceUnit(share)));
  }
  // A stored value of share s as a price.
  float PriceOfStored(int share, int16_t stored) const {
    return PriceOfSteps(static_cast<float>(stored), PriceUnit(share));
  }
  int PriceUnit(int share) const { return units_.Of(share).price; }
  const UnitTable& Units() const { return units_; }
  // After a share's unit has changed on file.
  void ReloadUnits();
  // The prices of periods first .. first + out.size() - 1 (first >= 1) of one share, read in one step.
  void ReadPrices(int share, int firstPeriod, std::span<float> out);
  // The stored values of periods first .. first + out.size() - 1 of one share, read in one step.
  void ReadStoredRun(int share, int firstPeriod, std::span<int16_t> out);
  // Periods first .. first + prices.size() - 1 of one share written in one step, each price stored as
  // WritePrice stores it (a price that does not fit is the overflow before anything is written).
  void WritePrices(int share, int firstPeriod, std::span<const float> prices);
  platform::RecordFile& File() { return file_; }

 private:
  platform::DataDir dir_;
  platform::RecordFile file_;
  UnitTable units_;
};

// DBSEC.T opened for random access.
class SectorFile {
 public:
  explicit SectorFile(const platform::DataDir& dir);
  float ReadSectorValue(int sector, int period);
  void WriteSectorValue(int sector, int period, float value);

 private:
  platform::RecordFile file_;
};

// The operations on the program's state; each opens its file and closes it again.
void ReadPeriodDate(shell::Tlx& t, int period);  // into PeriodDate
void WritePeriodDate(shell::Tlx& t, int period, std::string_view text);
float ReadPrice(shell::Tlx& t, int share, int period);
void WritePrice(shell::Tlx& t, int share, int period, float price);
float ReadSectorValue(shell::Tlx& t, int sector, int period);
void WriteSectorValue(shell::Tlx& t, int sector, int period, float value);
// PriceSeries(p) := ReadPrice(share, p) for p = 1..slot 2.
void LoadPriceSeries(shell::Tlx& t, int share);

}  // namespace tlx::database
