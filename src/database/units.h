// The units in which each share's records are kept. A share's prices (its DB.T records and the
// price-like fields of its signal records) are stored in steps of a tenth of a penny (unit 0), a
// whole penny (unit 1) or ten pence (unit 2); its holdings (NAM.T and the sub-portfolio records) in
// steps of 1, 10, 100 or 1000 shares and its costs in steps of 1, 10, 100 or 1000 pounds.
//
// The units live in UNITS.T beside the data files, one line per share whose units are not all the
// finest. Without that file every share has the finest units, so a directory that never needed a
// coarser one is read and written exactly as it always was. The file is replaced whole (temporary
// file and rename) and is a ".T" file, so the backup copies it with the rest.
//
// Only the record readers and writers use these conversions: everything above them sees prices in
// pence (or index points), holdings in shares and costs in pounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tlx::platform {
class DataDir;
}

namespace tlx::database {

inline constexpr const char* kUnitFile = "\\T\\UNITS.T";
inline constexpr int kCoarsestPriceUnit = 2;
inline constexpr int kCoarsestCountUnit = 3;  // holdings and costs

struct ShareUnits {
  int price = 0;    // 0: tenths of a penny, 1: pence, 2: tens of pence
  int holding = 0;  // steps of 10^holding shares
  int cost = 0;     // steps of 10^cost pounds
  bool Finest() const { return price == 0 && holding == 0 && cost == 0; }
  bool operator==(const ShareUnits&) const = default;
};

// A price in stored steps before rounding: price x 10 at unit 0, the price itself at unit 1, the
// price / 10 at unit 2.
inline float PriceSteps(float price, int unit) {
  return unit <= 0 ? price * 10.0f : (unit == 1 ? price : price / 10.0f);
}
// The price of a number of stored steps: steps / 10 at unit 0, the steps at unit 1, steps x 10 at 2.
inline float PriceOfSteps(float steps, int unit) {
  return unit <= 0 ? steps / 10.0f : (unit == 1 ? steps : steps * 10.0f);
}
// Tenths of a penny per stored step: 1, 10 or 100.
inline int PriceStepFactor(int unit) { return unit <= 0 ? 1 : (unit == 1 ? 10 : 100); }

// 10^unit, for holdings and costs.
inline float CountStep(int unit) {
  float s = 1.0f;
  for (int i = 0; i < unit; ++i) s *= 10.0f;
  return s;
}
inline float CountSteps(float value, int unit) { return unit <= 0 ? value : value / CountStep(unit); }
inline float CountOfSteps(float steps, int unit) { return unit <= 0 ? steps : steps * CountStep(unit); }

// Rounds a number of steps to a 16-bit record (halves to even); RunError "overflow" at `location`
// when it does not fit.
int16_t StoredSteps(float steps, int location);
// The stored form of a price, holding or cost at a unit (overflow as above).
inline int16_t StoredPriceAt(float price, int unit, int location) {
  return StoredSteps(PriceSteps(price, unit), location);
}
inline int16_t StoredCountAt(float value, int unit, int location) {
  return StoredSteps(CountSteps(value, unit), location);
}

bool PriceFits(float price, int unit);
bool CountFits(float value, int unit);
// The finest unit from `from` on in which the value fits its record; -1 when even the coarsest is
// too small.
int FittingPriceUnit(float price, int from);
int FittingCountUnit(float value, int from);

// num / den (den > 0) to the nearest whole number, halves to even, exact for any 64-bit operands.
int64_t DivideHalfEven(int64_t num, int64_t den);
// The finest price unit whose 16-bit records hold a price of `tenths` tenths of a penny (rounded at
// a coarser unit, halves to even); -1 when none does.
int FinestUnitOfTenths(int64_t tenths);
// The finest holding or cost unit that holds a whole `value` exactly; -1 when none does.
int FinestUnitOfCount(int64_t value);

// A stored value moved from one unit to a coarser one: divided by 10 per step, the nearest whole
// number, halves to even.
int16_t RescaledSteps(int16_t stored, int steps);

// Human names of the units, for the questions and for tlx_inspect.
std::string PriceUnitName(int unit);  // "0.1p", "1p", "10p"
std::string CountUnitName(int unit);  // "1", "10", "100", "1000"

// The units of every share, 1..128.
class UnitTable {
 public:
  // The table of a data directory: the finest units for every share when UNITS.T does not exist. A
  // file that cannot be read as units is a run-time failure.
  static UnitTable Load(const platform::DataDir& dir);
  // Replaces UNITS.T (temporary file and rename).
  void Save(const platform::DataDir& dir) const;

  // The text of the file: "share price holding cost" per line for shares without the finest units.
  std::string Text() const;
  // Parses that text (CRLF or LF lines, blank lines ignored); false, with `why` saying which line and
  // what is wrong, when a line is not four whole numbers in range or names a share already listed.
  // `out` is left as it was then.
  static bool Parse(std::string_view text, UnitTable& out, std::string* why = nullptr);

  const ShareUnits& Of(int share) const;
  void Set(int share, const ShareUnits& units);
  bool AllFinest() const;
  bool operator==(const UnitTable&) const = default;

 private:
  std::array<ShareUnits, 129> units_{};
};

}  // namespace tlx::database
