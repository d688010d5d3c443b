// The six technical indicators and their buy / hold / sell votes, in their history form: for one
// share, every indicator is recomputed for the periods from a first period to the current one, its
// values are put into the share's signal records and its votes are added to the share's combined
// signal.
//
// Arithmetic is single precision throughout, in the order written here; sums are formed afresh for
// each period, oldest term first, except where a running sum is named.
//
// Window lengths are whole numbers of periods: a window ending at a period counts the periods above
// that period less the length, so a fractional length counts one period more than its whole part
// and a length of 0 or less counts none (the averages still divide by the length itself). A window that reaches before period 0 (or beyond
// period 520) finds no prices there: they count as 0, as period 0 does.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "signals/signal_file.h"

namespace tlx::signals {

inline constexpr int kSeriesLength = kSignalPeriods + 1;  // periods 0..520

// A share's prices by period, periods 0..520. Period 0 holds 0.
using PriceHistory = std::array<float, kSeriesLength>;
// CombinedSignal: the combined signal of each period, starting at 18 (hold).
using CombinedSeries = std::array<float, kSeriesLength>;

// The indicator parameters (SysParam slots 5..12 and 15).
struct SignalParams {
  float shortMav = 10;           // slot 5
  float longMav = 26;            // slot 6
  float channelWidth = 10;       // slot 7, per cent
  float channelTrendLimit = 5;   // slot 8, per cent
  float trendIndexRange = 10;    // slot 9
  float backLook = 10;           // slot 10
  float forwardLook = 5;         // slot 11
  float rsiPeriods = 14;         // slot 12
  float weightAlpha = 0.9f;      // slot 15
};
SignalParams SignalParamsFrom(const std::array<float, 61>& sysParam);

// The number of whole periods of a window of length `length` (see above).
int WindowPeriods(float length);

// A price of the series; 0 for a period outside 0..520.
float PriceAt(const PriceHistory& price, int period);

// ---- votes (+1 buy, -1 sell, 0 neither) ----

// Short moving average: +1 when the price is above the short average, the average rose and the price
// rose; -1 when the price is below the average, the average fell and the price fell.
int ShortMavVote(float price, float prevPrice, float sma, float prevSma);
// Long moving average: +1 when the short average is above the long one and both rose; -1 when the
// short average is below the long one and both fell.
int LongMavVote(float sma, float prevSma, float lma, float prevLma);
// Channel reversal, from the price, the previous price, the centre and the previous centre.
int ChannelVote(float price, float prevPrice, float centre, float prevCentre, float width);
// Trend movement and relative strength indices: +1 above 400, -1 below -400.
int IndexVote(float value);
// Weighted moving averages: +1 when the short one is above the long one and both rose; -1 when it is
// below and both fell.
int WeightedVote(float wma1, float wma2, float prevWma1, float prevWma2);

// ---- values shared by both forms of the computation ----

struct TrendComponents {
  float up = 0;
  float down = 0;
};
// The trend index components from the backward window's highest and lowest prices and the forward
// window's, before any rounding.
TrendComponents TrendComponentsOf(float backHigh, float backLow, float foreHigh, float foreLow, float width);
// The trend movement index: the sum of the up components less the sum of the down components, per
// thousand of both sums together; 0 when both are 0.
float TrendIndex(float upSum, float downSum);
// The relative strength index from the rises and falls of the price over its window: the falls less
// the rises, per thousand of both together; 0 when both are 0.
float StrengthIndex(float rises, float falls);
// A value rounded to one decimal: (10 x v, rounded) / 10.
float RoundToTenth(float v);

// ---- definitions ----
//
// Each vote rule has two forms. The plain form (ShortMavVote, ChannelVote, ...) reads as the rule
// is stated and serves the latest period and the tests' reference. The fast form (the *VoteValue
// functions) works the votes out without branches (each condition is evaluated and the results
// combined, as floats -1, 0 or +1), since they follow the prices and no branch predictor can guess
// them, and so that the history passes run several periods at a time; a test checks that both forms
// agree on every input.

inline float Vote(bool buy, bool sell) { return buy ? 1.0f : (sell ? -1.0f : 0.0f); }

inline float ShortMavVoteValue(float price, float prevPrice, float sma, float prevSma) {
  return Vote((price > sma) & (sma > prevSma) & (price > prevPrice), (price < sma) & (sma < prevSma) & (price < prevPrice));
}
inline int ShortMavVote(float price, float prevPrice, float sma, float prevSma) {
  if (price > sma && sma > prevSma && price > prevPrice) return 1;
  if (price < sma && sma < prevSma && price < prevPrice) return -1;
  return 0;
}

inline float LongMavVoteValue(float sma, float prevSma, float lma, float prevLma) {
  return Vote((sma > lma) & (lma > prevLma) & (sma > prevSma), (sma < lma) & (lma < prevLma) & (sma < prevSma));
}
inline int LongMavVote(float sma, float prevSma, float lma, float prevLma) {
  if (sma > lma && lma > prevLma && sma > prevSma) return 1;
  if (sma < lma && lma < prevLma && sma < prevSma) return -1;
  return 0;
}

// The channel's bounds for a width w: 1 + w/100 and 1 - w/100 and their squares and fifth powers.
struct ChannelBands {
  explicit ChannelBands(float w)
      : width(w),
        up(1.0f + w / 100.0f),
        down(1.0f - w / 100.0f),
        up2(up * up),
        up5(up * up * up * up * up),
        down2(down * down),
        down5(down * down * down * down * down) {}
  float width, up, down, up2, up5, down2, down5;
};

inline float ChannelVoteValue(float price, float prevPrice, float centre, float prevCentre, const ChannelBands& b) {
  // Where the previous price stood against the channel.
  float vote = 0.0f;
  vote = prevPrice > b.up * centre ? -1.0f : vote;
  vote = prevPrice < b.down * centre ? 1.0f : vote;
  // A price inside the channel leaves it there.
  const bool outside = !(std::fabs(price - centre) < centre * b.width / 100.0f);
  // The relative moves of the price and of the centre.
  const float rp = prevPrice > 0.0f ? (price - prevPrice) / prevPrice : 1.0f;
  const float rc = prevCentre > 0.0f ? (centre - prevCentre) / prevCentre : 1.0f;
  const bool rising = prevPrice < price;
  const bool falling = prevPrice > price;
  // Above the centre; a rise while the centre falls keeps the vote of the previous price's place.
  float above = vote;
  above = rising & (centre > prevCentre) ? 1.0f : above;
  above = falling ? -1.0f : above;
  above = (price > centre * b.up2) & (rp < rc) ? -1.0f : above;
  above = price > centre * b.up5 ? -1.0f : above;
  above = rising & (centre < prevCentre) ? vote : above;
  // Below the centre; a fall while the centre rises keeps the vote of the previous price's place.
  float below = vote;
  below = rising ? 1.0f : below;
  below = falling & (centre < prevCentre) ? -1.0f : below;
  below = (price < centre * b.down2) & (rp > rc) ? 1.0f : below;
  below = price < centre * b.down5 ? 1.0f : below;
  below = falling & (centre > prevCentre) ? vote : below;
  // The last test that holds sets the vote.
  const float moved = price >= centre ? above : below;
  return outside ? moved : vote;
}
inline int ChannelVote(float price, float prevPrice, float centre, float prevCentre, float width) {
  const ChannelBands b(width);
  // The vote of where the previous price stood: below the channel buys, above it sells.
  int standing = 0;
  if (prevPrice < b.down * centre) {
    standing = 1;
  } else if (prevPrice > b.up * centre) {
    standing = -1;
  }
  // A price inside the channel keeps that vote.
  if (std::fabs(price - centre) < centre * b.width / 100.0f) return standing;
  const float rp = prevPrice > 0.0f ? (price - prevPrice) / prevPrice : 1.0f;
  const float rc = prevCentre > 0.0f ? (centre - prevCentre) / prevCentre : 1.0f;
  const bool rising = prevPrice < price;
  const bool falling = prevPrice > price;
  // Outside it the rules are tried from the strongest down; the first that holds decides.
  if (price >= centre) {
    if (rising && centre < prevCentre) return standing;  // a rise against a falling centre
    if (price > centre * b.up5) return -1;                // far above the channel
    if (price > centre * b.up2 && rp < rc) return -1;     // well above it, rising slower than the centre
    if (falling) return -1;
    if (rising && centre > prevCentre) return 1;
    return standing;
  }
  if (falling && centre > prevCentre) return standing;  // a fall against a rising centre
  if (price < centre * b.down5) return 1;               // far below the channel
  if (price < centre * b.down2 && rp > rc) return 1;    // well below it, falling slower than the centre
  if (falling && centre < prevCentre) return -1;
  if (rising) return 1;
  return standing;
}

inline float IndexVoteValue(float value) { return Vote(value > 400.0f, value < -400.0f); }
inline int IndexVote(float value) {
  if (value > 400.0f) return 1;
  if (value < -400.0f) return -1;
  return 0;
}

inline float WeightedVoteValue(float wma1, float wma2, float prevWma1, float prevWma2) {
  return Vote((wma1 > wma2) & (wma1 > prevWma1) & (wma2 > prevWma2),
              (wma1 < wma2) & (wma1 < prevWma1) & (wma2 < prevWma2));
}
inline int WeightedVote(float wma1, float wma2, float prevWma1, float prevWma2) {
  if (wma1 > wma2 && wma1 > prevWma1 && wma2 > prevWma2) return 1;
  if (wma1 < wma2 && wma1 < prevWma1 && wma2 < prevWma2) return -1;
  return 0;
}

inline void TrendComponentValues(float backHigh, float backLow, float foreHigh, float foreLow, float width,
                                 float& upOut, float& downOut) {
  const float mid = (backHigh + backLow) / 2.0f;
  const float band = width * mid / 100.0f;
  float up = foreHigh - mid - band / 2.0f;
  float down = mid - foreLow - band / 2.0f;
  const bool bothBelow = (up < 0.0f) & (down < 0.0f);
  const float both = -(up + down) / 2.0f;
  up = bothBelow ? both : up;
  down = bothBelow ? both : down;
  // down = 0 if up > down or down < 0; then up = 0 if down > up or up < 0.
  float d = up > down ? 0.0f : down;
  d = down < 0.0f ? 0.0f : d;
  down = d;
  float u = down > up ? 0.0f : up;
  u = up < 0.0f ? 0.0f : u;
  up = u;
  upOut = up;
  downOut = down;
}

inline TrendComponents TrendComponentsOf(float backHigh, float backLow, float foreHigh, float foreLow, float width) {
  TrendComponents tc;
  TrendComponentValues(backHigh, backLow, foreHigh, foreLow, width, tc.up, tc.down);
  return tc;
}

inline float TrendIndex(float upSum, float downSum) {
  const float total = upSum + downSum;
  const float index = (upSum - downSum) / total * 1000.0f;
  return total == 0.0f ? 0.0f : index;
}

inline float StrengthIndex(float rises, float falls) {
  const float total = rises + falls;
  const float index = (falls - rises) / total * 1000.0f;
  return total == 0.0f ? 0.0f : index;
}

inline float RoundToTenth(float v) { return platform::NearestWhole(10.0f * v) / 10.0f; }

// The periods a pass computed (empty when first > last).
struct PassPeriods {
  int first = 1;
  int last = 0;
  bool Empty() const { return first > last; }
};

// One share's history run: the passes over periods first .. the last period of one share. The share's records are
// read and changed in memory (`records`); `combined` collects the votes. Each pass takes the values
// of the period before its first period from the records, as stored.
class HistoryRun {
 public:
  HistoryRun(const SignalParams& params, const PriceHistory& price, int periods, ShareSignals& records,
             CombinedSeries& combined);

  // Moving averages from the first period on: the short and long average fields and votes (the
  // votes keep their value through periods where neither of their conditions holds).
  PassPeriods MovingAveragePass(int first);
  // Long-term channel from the first period on: the channel centre field and its vote.
  PassPeriods ChannelPass(int first);
  // Trend movement index over the periods from the first on that have components: the up and down
  // components, the index and its vote.
  PassPeriods TrendMovementPass(int first);
  // Relative strength index from RsiPeriods periods before the first period (from period 1 at the
  // earliest) on: the index and its vote.
  PassPeriods RelativeStrengthPass(int first);
  // Weighted moving averages from the first period on: the short and long weighted averages and the
  // vote.
  PassPeriods WeightedAveragePass(int first);
  // The combined signal field from the first period on, limited to 12..24.
  PassPeriods FileCombinedSignal(int first);

  // The short and long moving averages as the passes use them (valid from the first period on after
  // a pass ran).
  float Sma(int period) const { return sma_[static_cast<size_t>(period)]; }
  float Lma(int period) const { return lma_[static_cast<size_t>(period)]; }
  // IndicatorSignal: the vote of an indicator (slot: its field's number, one of Field::kVoting) at a
  // period, as the last pass of that indicator cast it (0 where it cast none).
  int IndicatorSignal(int slot, int period) const {
    return signals_[static_cast<size_t>(slot)][static_cast<size_t>(period)];
  }
  // The channel base (the 25-period average) and the channel centre of the last channel pass.
  float Base(int period) const { return base_[static_cast<size_t>(period)]; }
  float ChannelCentre(int period) const { return centre_[static_cast<size_t>(period)]; }

 private:
  using Series = std::array<float, kSeriesLength + 8>;

  PassPeriods Range(int first) const;
  // The prices of periods lo..hi from index 0 on (0 outside 0..520).
  const float* Window(int lo, int hi);
  // Stores the values of a field for periods first .. first + count - 1.
  void Put(int field, int first, int count, const float* values);
  // Adds the votes of an indicator slot for periods first .. first + count - 1 to the combined
  // signal and keeps them.
  void Cast(int slot, int first, int count, const float* vote);
  void ComputeAverages(int first);

  const SignalParams& params_;
  const PriceHistory& price_;
  int periods_;
  ShareSignals& records_;
  CombinedSeries& combined_;

  int averagesFirst_ = -1;
  // Whether base_ holds the channel base (formed along with the averages, or by the channel pass).
  bool baseFormed_ = false;
  // Work areas, written before they are read.
  Series sma_;
  Series lma_;
  Series base_;
  Series centre_;
  Series a_;
  Series b_;
  Series c_;
  Series d_;
  Series e_;
  Series f_;
  std::vector<float> padded_;
  std::array<int32_t, kSeriesLength + 8> stored_;
  std::array<std::array<int8_t, kSeriesLength>, kSignalFields + 1> signals_{};
};

// The first period of a run from the first period asked for (a whole number of periods above 0):
// the smallest period not below it, at most one past the last period.
int FirstPeriodOf(float firstSignalPeriod, int periods);

// The first period asked for, raised above every window: for SysParam slots 6 to 13 in turn, when
// the slot's value is not below the first period, the first period becomes that value + 1.
float RaiseFirstPeriod(float e, const std::array<float, 61>& sysParam);

}  // namespace tlx::signals
