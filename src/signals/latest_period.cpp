#include "signals/latest_period.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/locations.h"
#include "core/tlx.h"
#include "signals/signal_levels.h"

namespace tlx::signals {
namespace {
using platform::ErrorNumber::kSubscriptOutOfRange;
constexpr int kLocTrendHistory = platform::Location::kTrendHistory;

// The windows of the indicators in whole periods.
struct Windows {
  int shortMav = 0;
  int longMav = 0;
  int trendRange = 0;
  int backLook = 0;
  int forwardLook = 0;  // negative for a negative forward look
  int rsi = 0;
};

Windows WindowsOf(const SignalParams& params) {
  Windows w;
  w.shortMav = WindowPeriods(params.shortMav);
  w.longMav = WindowPeriods(params.longMav);
  w.trendRange = WindowPeriods(params.trendIndexRange);
  w.backLook = WindowPeriods(params.backLook);
  w.forwardLook = params.forwardLook > 0.0f ? WindowPeriods(params.forwardLook) : -WindowPeriods(-params.forwardLook);
  w.rsi = WindowPeriods(params.rsiPeriods);
  if (w.trendRange > kSignalPeriods) {
    // TrendUpHistory and TrendDownHistory hold periods 0..520.
    throw platform::RunError(kSubscriptOutOfRange, kLocTrendHistory, "subscript out of range");
  }
  return w;
}

// The stored trend components of the periods before n, into the trend histories' slots
// 1 .. range - 1.
void ReadStoredTrends(LatestPeriodResult& out, const SignalReader& read, int n, int range, int priceUnit) {
  for (int i = 1; i <= range - 1; ++i) {
    const SignalRecord rec = read(n - range + i);
    out.trendUpHistory[static_cast<size_t>(i)] = rec.Value(Field::kTrendUp, priceUnit);
    out.trendDownHistory[static_cast<size_t>(i)] = rec.Value(Field::kTrendDown, priceUnit);
  }
}

// The previous period's values: the trend and strength indices as stored, the combined value as
// stored divided by 10, the others as their fields give them.
FieldValues PreviousValues(const SignalRecord& prev, int priceUnit) {
  FieldValues v{};
  for (int k = 1; k <= kSignalFields; ++k) {
    const float stored = static_cast<float>(prev[k]);
    if (k == Field::kTrendIndex || k == Field::kRsi) v[static_cast<size_t>(k)] = stored;
    else if (k == Field::kCombined) v[static_cast<size_t>(k)] = stored / 10.0f;
    else v[static_cast<size_t>(k)] = prev.Value(k, priceUnit);
  }
  return v;
}

// The 25-period averages ending at each of the 50 periods up to period n, in slots 1..50.
void Ma25SeriesOf(std::array<float, 53>& ma25, const PriceHistory& series, int n) {
  float sum = 0.0f;
  for (int k = 1; k <= 50; ++k) {
    sum += PriceAt(series, n - 50 + k);
    ma25[static_cast<size_t>(k)] = sum / 25.0f;
    if (k > 24) sum -= PriceAt(series, n - 50 + k - 24);
  }
}

// The channel centre from the least-squares line through the last 25 of the 25-period averages
// (x = 1 .. 25, the newest at 25): half of the newest average plus the line's value at the newest
// period less the line's intercept, never below 0.
float ChannelCentreOf(const std::array<float, 53>& ma25) {
  float sumY = 0.0f;
  float sumXY = 0.0f;
  for (int x = 1; x <= 25; ++x) {
    const float y = ma25[static_cast<size_t>(25 + x)];
    sumY += y;
    sumXY += static_cast<float>(x) * y;
  }
  const float intercept = (102.0f * sumY - 6.0f * sumXY) / 600.0f;
  const float halfLineAtNewest = (6.0f * sumXY - 52.0f * sumY) / 650.0f;
  const float centre = ma25[50] / 2.0f - intercept / 2.0f + halfLineAtNewest;
  return centre < 0.0f ? 0.0f : centre;
}

// The channel trend flag: the centre projected on from its last step, as a percentage above the
// price; -1 while that is no more than the channel trend limit, +1 above it.
float ChannelTrendOf(float centre, float prevCentre, float price, float limit) {
  const float projection = 53.0f * centre - 52.0f * prevCentre;
  const float pct = price > 0.0f ? (projection - price) * 100.0f / price : 0.0f;
  return limit >= pct ? -1.0f : 1.0f;
}

// The trend components of period n, from the highest and lowest prices of the backward window
// (the back-look periods before the forward window) and of the forward window (the forward-look
// periods up to n).
TrendComponents NewTrendComponents(const PriceHistory& series, int n, const Windows& w, float channelWidth) {
  const int fore = w.forwardLook;
  float backHigh = PriceAt(series, n - fore - 1);
  float backLow = backHigh;
  for (int q = n - fore - w.backLook; q <= n - fore - 1; ++q) {
    const float v = PriceAt(series, q);
    if (v > backHigh) backHigh = v;
    if (v < backLow) backLow = v;
  }
  float foreHigh = PriceAt(series, n - fore);
  float foreLow = foreHigh;
  for (int q = n - fore; q <= n; ++q) {
    const float v = PriceAt(series, q);
    if (v > foreHigh) foreHigh = v;
    if (v < foreLow) foreLow = v;
  }
  return TrendComponentsOf(backHigh, backLow, foreHigh, foreLow, channelWidth);
}

// The trend movement index over the trend histories' slots 1 .. range.
float TrendIndexOver(const LatestPeriodResult& out, int range) {
  float upSum = 0.0f;
  float downSum = 0.0f;
  for (int i = 1; i <= range; ++i) {
    upSum += out.trendUpHistory[static_cast<size_t>(i)];
    downSum += out.trendDownHistory[static_cast<size_t>(i)];
  }
  return TrendIndex(upSum, downSum);
}

// The relative strength index of period n (none while its changes would begin with one from
// period 0, which has no price).
float StrengthIndexAt(const PriceHistory& series, int n, int rsiPeriods) {
  float rises = 0.0f;
  float falls = 0.0f;
  for (int q = n - rsiPeriods + 1; q <= n && n - rsiPeriods >= 1; ++q) {
    const float now = PriceAt(series, q);
    const float before = PriceAt(series, q - 1);
    if (now > before) rises += now - before;
    else falls += before - now;
  }
  return StrengthIndex(rises, falls);
}

struct WeightedAverages {
  float shortMav = 0;
  float longMav = 0;
};

// The weighted moving averages of period n over the short and the long window: each price weighted
// by its distance from its window's plain average divided by the weighting factor raised to the
// power j, j = 1 for the oldest period of the long window and one more for each later period.
WeightedAverages WeightedAveragesAt(const PriceHistory& series, int n, const Windows& w, float sma, float lma,
                                    float alpha) {
  float divisor = alpha;
  float shortSum = 0.0f, shortWeights = 0.0f, longSum = 0.0f, longWeights = 0.0f;
  for (int q = n - w.longMav + 1; q <= n; ++q) {
    const float v = PriceAt(series, q);
    if (q >= n - w.shortMav + 1) {
      const float dev = std::fabs(v - sma);
      shortSum += dev * v / divisor;
      shortWeights += dev / divisor;
    }
    const float dev = std::fabs(v - lma);
    longSum += dev * v / divisor;
    longWeights += dev / divisor;
    divisor *= alpha;
  }
  return {shortWeights != 0.0f ? shortSum / shortWeights : shortSum,
          longWeights != 0.0f ? longSum / longWeights : longSum};
}

// The record of period n from the values, then the values cut to one decimal for the display, and
// the combined level from the votes (kept in the record and as value of the combined field).
void FinishRecord(LatestPeriodResult& out, int priceUnit) {
  auto& values = out.indicatorValue;
  for (int k = 1; k <= kSignalFields; ++k) {
    float& v = values[static_cast<size_t>(k)];
    out.record[k] = StoreField(k, v, priceUnit);
    v = std::floor(v * 10.0f) / 10.0f;
  }
  float level = kHoldCombined;
  for (int k : Field::kVoting) level += out.componentSignal[static_cast<size_t>(k)];
  level = LimitCombined(level);
  values[Field::kCombined] = level;
  out.record[Field::kCombined] = StoreRounded(level);
  out.level = level;
}

}  // namespace

LatestPeriodResult ComputeLatestPeriod(const SignalParams& params, const LatestPeriodInput& input,
                                       const SignalReader& readRecord) {
  LatestPeriodResult out;
  const PriceHistory& series = *input.series;
  const int n = input.period;
  const int unit = input.priceUnit;
  const float price = input.price;
  const float last = input.lastPrice;
  const Windows w = WindowsOf(params);
  auto read = [&](int q) { return q < 1 ? SignalRecord{} : readRecord(q); };
  auto& iv = out.indicatorValue;
  auto& cs = out.componentSignal;

  // Moving averages, the previous ones from the sums and the new ones by one step.
  const float sma0 = input.sumShort / params.shortMav;
  const float lma0 = input.sumLong / params.longMav;
  const float sma = (input.sumShort - PriceAt(series, n - w.shortMav) + price) / params.shortMav;
  const float lma = (input.sumLong - PriceAt(series, n - w.longMav) + price) / params.longMav;

  ReadStoredTrends(out, read, n, w.trendRange, unit);
  iv = PreviousValues(read(n - 1), unit);
  const float prevCentre = iv[Field::kChannelCentre];
  const float prevWeightedShort = iv[Field::kWeightedShort];
  const float prevWeightedLong = iv[Field::kWeightedLong];

  cs[Field::kShortMav] = static_cast<float>(ShortMavVote(price, last, sma, sma0));
  cs[Field::kLongMav] = static_cast<float>(LongMavVote(sma, sma0, lma, lma0));
  iv[Field::kShortMav] = sma;
  iv[Field::kLongMav] = lma;

  Ma25SeriesOf(out.ma25Series, series, n);
  const float centre = ChannelCentreOf(out.ma25Series);
  cs[Field::kChannelCentre] = static_cast<float>(ChannelVote(price, last, centre, prevCentre, params.channelWidth));
  iv[Field::kChannelTrend] = ChannelTrendOf(centre, prevCentre, price, params.channelTrendLimit);
  iv[Field::kChannelCentre] = centre;

  const TrendComponents tc = NewTrendComponents(series, n, w, params.channelWidth);
  iv[Field::kTrendUp] = tc.up;
  iv[Field::kTrendDown] = tc.down;
  out.trendUpHistory[static_cast<size_t>(w.trendRange)] = tc.up;
  out.trendDownHistory[static_cast<size_t>(w.trendRange)] = tc.down;

  const float tmi = TrendIndexOver(out, w.trendRange);
  cs[Field::kTrendIndex] = static_cast<float>(IndexVote(tmi));
  iv[Field::kTrendIndex] = tmi;

  const float rsi = StrengthIndexAt(series, n, w.rsi);
  cs[Field::kRsi] = static_cast<float>(IndexVote(rsi));
  iv[Field::kRsi] = rsi;

  const WeightedAverages wm = WeightedAveragesAt(series, n, w, sma, lma, params.weightAlpha);
  cs[Field::kWeightedShort] =
      static_cast<float>(WeightedVote(wm.shortMav, wm.longMav, prevWeightedShort, prevWeightedLong));
  iv[Field::kWeightedShort] = wm.shortMav;
  iv[Field::kWeightedLong] = wm.longMav;

  FinishRecord(out, unit);
  return out;
}

void KeepLatestPeriod(shell::Tlx& t, const LatestPeriodResult& r) {
  t.IndicatorValue = r.indicatorValue;
  t.ComponentSignal = r.componentSignal;
  t.Ma25Series = r.ma25Series;
  t.TrendUpHistory = r.trendUpHistory;
  t.TrendDownHistory = r.trendDownHistory;
}

SignalRecord ComputeLatestPeriod(shell::Tlx& t, int period, float price, float lastPrice, float sumShort,
                                 float sumLong, int priceUnit, const SignalReader& readRecord) {
  const LatestPeriodInput in{&t.PriceSeries, period, price, lastPrice, sumShort, sumLong, priceUnit};
  const LatestPeriodResult r = ComputeLatestPeriod(SignalParamsFrom(t.SysParam), in, readRecord);
  KeepLatestPeriod(t, r);
  return r.record;
}

}  // namespace tlx::signals
