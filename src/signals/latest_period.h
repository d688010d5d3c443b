// The indicators, votes and signal record of the newest period alone, as the price update computes
// them: from the share's working window of prices, its new and last prices, the two sums gathered
// while the window was loaded, and its stored signal records of the periods before. The previous
// period's state (centre, weighted averages, trend components) comes from the stored records, so
// each period costs the same whatever the length of the history.
#pragma once

#include <array>
#include <functional>

#include "signals/indicators.h"
#include "signals/signal_file.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::signals {

struct LatestPeriodInput {
  // The share's prices by period; the windows read up to 60 periods back from the new period, which
  // must hold the new price.
  const PriceHistory* series = nullptr;
  int period = 0;         // the new period
  float price = 0;        // the new price
  float lastPrice = 0;    // the last price before it
  float sumShort = 0;     // the sum of the prices of the ShortMav periods before the new one
  float sumLong = 0;      // the sum of the prices of the LongMav periods before the new one
  int priceUnit = 0;      // the unit of the share's price-like signal fields
};

// Reads the share's signal record of a period (only the TrendIndexRange - 1 periods before the new
// one are asked for; a period below 1 is never asked for, it reads as an empty record).
using SignalReader = std::function<SignalRecord(int period)>;

struct LatestPeriodResult {
  // IndicatorValue(1..11), by field, as left for the display: each cut down to one decimal; the
  // combined field's value the level.
  FieldValues indicatorValue{};
  // ComponentSignal(1..11), by field: +1, 0, -1 for the voting fields (Field::kVoting), 0 for the
  // others.
  FieldValues componentSignal{};
  // Ma25Series(1..50).
  std::array<float, 53> ma25Series{};
  // TrendUpHistory(1..TrendIndexRange) and TrendDownHistory: the components of the TrendIndexRange
  // periods ending at the new one (the stored ones, then the new period's unrounded ones).
  std::array<float, kSeriesLength> trendUpHistory{};
  std::array<float, kSeriesLength> trendDownHistory{};
  // The signal record of the new period, ready to be written.
  SignalRecord record;
  // The combined level, 12..24.
  float level = 18;
};

LatestPeriodResult ComputeLatestPeriod(const SignalParams& params, const LatestPeriodInput& input,
                                       const SignalReader& readRecord);

// The one copy of a period's results into the program's state: IndicatorValue, ComponentSignal,
// Ma25Series, TrendUpHistory and TrendDownHistory, which the graph pause and the displays after the
// update read.
void KeepLatestPeriod(shell::Tlx& t, const LatestPeriodResult& result);

// The same on the program's state, with the parameters of SysParam and the prices of PriceSeries:
// keeps the results in the state (KeepLatestPeriod) and returns the record of the new period for the
// caller to file.
SignalRecord ComputeLatestPeriod(shell::Tlx& t, int period, float price, float lastPrice, float sumShort,
                                 float sumLong, int priceUnit, const SignalReader& readRecord);


}  // namespace tlx::signals
