#include "signals/latest_period.h"

#include <cmath>

#include "platform/errors.h"
#include "core/tlx.h"
#include "signals/signal_levels.h"

namespace tlx::signals {
namespace {
using platform::ErrorNumber::kSubscriptOutOfRange;
constexpr int kLocTrendHistory = 3601;
}  // namespace

LatestPeriodResult ComputeLatestPeriod(const SignalParams& params, const LatestPeriodInput& input,
                                       const SignalReader& readRecord) {
  LatestPeriodResult out;
  const PriceHistory& series = *input.series;
  const int n = input.period;
  auto p = [&](int q) { return PriceAt(series, q); };
  auto read = [&](int q) { return q < 1 ? SignalRecord{} : readRecord(q); };
  const float price = input.price;
  const float last = input.lastPrice;
  const int nShort = WindowPeriods(params.shortMav);
  const int nLong = WindowPeriods(params.longMav);
  const int nRange = WindowPeriods(params.trendIndexRange);
  const int nBack = WindowPeriods(params.backLook);
  const int nFore = params.forwardLook > 0.0f ? WindowPeriods(params.forwardLook)
                                              : -WindowPeriods(-params.forwardLook);
  const int nRsi = WindowPeriods(params.rsiPeriods);
  if (nRange > kSignalPeriods) {
    // TrendUpHistory and TrendDownHistory hold periods 0..520.
    throw platform::RunError(kSubscriptOutOfRange, kLocTrendHistory, "subscript out of range");
  }
  auto& iv = out.indicatorValue;
  auto& cs = out.componentSignal;

  // Moving averages, the previous ones from the sums and the new ones by one step.
  const float sma0 = input.sumShort / params.shortMav;
  const float lma0 = input.sumLong / params.longMav;
  const float sma = (input.sumShort - p(n - nShort) + price) / params.shortMav;
  const float lma = (input.sumLong - p(n - nLong) + price) / params.longMav;

  // The stored trend components of the periods before.
  for (int i = 1; i <= nRange - 1; ++i) {
    const SignalRecord rec = read(n - nRange + i);
    out.trendUpHistory[static_cast<size_t>(i)] = rec.Value(Field::kTrendUp, input.priceUnit);
    out.trendDownHistory[static_cast<size_t>(i)] = rec.Value(Field::kTrendDown, input.priceUnit);
  }

  // The previous period's values: 7 and 8 as stored, the others as their fields give them.
  const SignalRecord prev = read(n - 1);
  for (int k = 1; k <= kSignalFields; ++k) {
    const float v = static_cast<float>(prev[k]);
    iv[static_cast<size_t>(k)] =
        (k == Field::kTrendIndex || k == Field::kRsi) ? v : (k == Field::kCombined ? v / 10.0f : prev.Value(k, input.priceUnit));
  }
  const float prevCentre = iv[Field::kChannelCentre];
  const float prevW1 = iv[Field::kWeightedShort];
  const float prevW2 = iv[Field::kWeightedLong];

  // Moving-average signals, afresh each period.
  cs[1] = static_cast<float>(ShortMavVote(price, last, sma, sma0));
  cs[2] = static_cast<float>(LongMavVote(sma, sma0, lma, lma0));
  iv[1] = sma;
  iv[2] = lma;
  iv[3] = -1.0f;

  // The 25-period averages ending at periods n - 49 .. n.
  float sum = 0.0f;
  for (int k = 1; k <= 50; ++k) {
    sum += p(n - 50 + k);
    out.ma25Series[static_cast<size_t>(k)] = sum / 25.0f;
    if (k > 24) sum -= p(n - 50 + k - 24);
  }

  // The channel centre from the least-squares line through the last 25 of them.
  float sy = 0.0f;
  float sxy = 0.0f;
  for (int x = 1; x <= 25; ++x) {
    const float y = out.ma25Series[static_cast<size_t>(25 + x)];
    sy += y;
    sxy += static_cast<float>(x) * y;
  }
  const float a = (102.0f * sy - 6.0f * sxy) / 600.0f;
  const float f = (6.0f * sxy - 52.0f * sy) / 650.0f;
  float centre = out.ma25Series[50] / 2.0f - a / 2.0f + f;
  if (centre < 0.0f) centre = 0.0f;

  // Channel signal.
  cs[4] = static_cast<float>(ChannelVote(price, last, centre, prevCentre, params.channelWidth));

  // Projection flag.
  const float projection = 53.0f * centre - 52.0f * prevCentre;
  const float pct = price > 0.0f ? (projection - price) * 100.0f / price : 0.0f;
  iv[3] = params.channelTrendLimit >= pct ? -1.0f : 1.0f;
  iv[4] = centre;

  // Trend components of the new period.
  float hb = p(n - nFore - 1);
  float lb = hb;
  for (int q = n - nFore - nBack; q <= n - nFore - 1; ++q) {
    const float v = p(q);
    if (v > hb) hb = v;
    if (v < lb) lb = v;
  }
  float hf = p(n - nFore);
  float lf = hf;
  for (int q = n - nFore; q <= n; ++q) {
    const float v = p(q);
    if (v > hf) hf = v;
    if (v < lf) lf = v;
  }
  const TrendComponents tc = TrendComponentsOf(hb, lb, hf, lf, params.channelWidth);
  iv[5] = tc.up;
  iv[6] = tc.down;
  out.trendUpHistory[static_cast<size_t>(nRange)] = tc.up;
  out.trendDownHistory[static_cast<size_t>(nRange)] = tc.down;

  // Trend movement index.
  float upSum = 0.0f;
  float downSum = 0.0f;
  for (int i = 1; i <= nRange; ++i) {
    upSum += out.trendUpHistory[static_cast<size_t>(i)];
    downSum += out.trendDownHistory[static_cast<size_t>(i)];
  }
  const float tmi = TrendIndex(upSum, downSum);
  cs[7] = static_cast<float>(IndexVote(tmi));
  iv[7] = tmi;

  // Relative strength index (none while its changes would begin with one from period 0, which
  // has no price).
  float rises = 0.0f;
  float falls = 0.0f;
  for (int q = n - nRsi + 1; q <= n && n - nRsi >= 1; ++q) {
    const float now = p(q);
    const float before = p(q - 1);
    if (now > before) rises += now - before;
    else falls += before - now;
  }
  const float rsi = StrengthIndex(rises, falls);
  cs[8] = static_cast<float>(IndexVote(rsi));
  iv[8] = rsi;

  // Weighted moving averages.
  float divisor = params.weightAlpha;
  float n1 = 0.0f, d1 = 0.0f, n2 = 0.0f, d2 = 0.0f;
  for (int q = n - nLong + 1; q <= n; ++q) {
    const float v = p(q);
    if (q >= n - nShort + 1) {
      const float dev = std::fabs(v - sma);
      n1 += dev * v / divisor;
      d1 += dev / divisor;
    }
    const float dev = std::fabs(v - lma);
    n2 += dev * v / divisor;
    d2 += dev / divisor;
    divisor *= params.weightAlpha;
  }
  const float wm1 = d1 != 0.0f ? n1 / d1 : n1;
  const float wm2 = d2 != 0.0f ? n2 / d2 : n2;
  cs[10] = static_cast<float>(WeightedVote(wm1, wm2, prevW1, prevW2));
  iv[10] = wm1;
  iv[11] = wm2;

  // The record, the values cut to one decimal for the display, and the combined level.
  float level = kHoldCombined;
  for (int k = 1; k <= kSignalFields; ++k) {
    float& v = iv[static_cast<size_t>(k)];
    out.record[k] = StoreField(k, v, input.priceUnit);
    v = std::floor(v * 10.0f) / 10.0f;
    if (k == 1 || k == 2 || k == 4 || k == 7 || k == 8 || k == 10) level += cs[static_cast<size_t>(k)];
  }
  level = LimitCombined(level);
  iv[Field::kCombined] = level;
  out.record[Field::kCombined] = StoreRounded(level);
  out.level = level;
  return out;
}

SignalRecord ComputeLatestPeriod(shell::Tlx& t, int period, float price, float lastPrice, float sumShort,
                                 float sumLong, int priceUnit, const SignalReader& readRecord) {
  LatestPeriodInput in;
  in.series = &t.PriceSeries;
  in.period = period;
  in.price = price;
  in.lastPrice = lastPrice;
  in.sumShort = sumShort;
  in.sumLong = sumLong;
  in.priceUnit = priceUnit;
  LatestPeriodResult r = ComputeLatestPeriod(SignalParamsFrom(t.SysParam), in, readRecord);
  t.IndicatorValue = r.indicatorValue;
  t.ComponentSignal = r.componentSignal;
  t.Ma25Series = r.ma25Series;
  t.TrendUpHistory = r.trendUpHistory;
  t.TrendDownHistory = r.trendDownHistory;
  return r.record;
}


}  // namespace tlx::signals
