// The latest-period computation for period N, from the records a history pass left for periods up
// to N - 1, against the history pass for period N. They agree on what both define the same way;
// the differences are the system's own:
//   - the moving-average votes of the history pass keep their value where neither condition holds,
//     those of the latest period are 0 there;
//   - the latest period takes the previous centre and the previous weighted averages from the
//     stored tenths, the history pass keeps them unrounded;
//   - the two arrange the centre's formula differently (B/2 + f50/2 against B/2 - a/2 + f), which
//     may differ in the last place;
//   - the history pass rounds the new period's trend components to one decimal before summing them,
//     the latest period sums them unrounded;
//   - only the latest period files the channel trend direction (field 3) and the combined level.
// Prices are whole or half pence, so that every sum of prices is exact and both forms see the same
// averages.
#include <gtest/gtest.h>

#include <cmath>

#include "signals/indicators.h"
#include "signals/latest_period.h"
#include "signals/signal_levels.h"
#include "support/test_system.h"

namespace tlx::signals {
namespace {

struct History {
  History(const PriceHistory& price, int n, const SignalParams& params) {
    combined.fill(kHoldCombined);
    run = std::make_unique<HistoryRun>(params, price, n, records, combined);
    run->MovingAveragePass(27);
    run->ChannelPass(27);
    run->TrendMovementPass(27);
    run->RelativeStrengthPass(27);
    run->WeightedAveragePass(27);
    run->FileCombinedSignal(27);
  }
  ShareSignals records;
  CombinedSeries combined{};
  std::unique_ptr<HistoryRun> run;
};

// Whether the channel vote stays the same for a centre differing in its last places and a previous
// centre anywhere within the rounding of its stored tenth.
bool ChannelVoteSettled(float p, float pp, float c, float pc, float w) {
  const int vote = ChannelVote(p, pp, c, pc, w);
  for (float dc : {-1e-4f * c, 0.0f, 1e-4f * c}) {
    for (float dpc : {-0.051f, 0.0f, 0.051f}) {
      if (ChannelVote(p, pp, c + dc, pc + dpc, w) != vote) return false;
    }
  }
  return true;
}

// The same for the weighted vote, given the stored tenths of the averages of period n and of n - 1:
// each comparison may be off by the rounding of both.
bool WeightedVoteSettled(float w1, float w2, float p1, float p2) {
  const int vote = WeightedVote(w1, w2, p1, p2);
  for (float d1 : {-0.101f, 0.0f, 0.101f}) {
    for (float d2 : {-0.101f, 0.0f, 0.101f}) {
      if (WeightedVote(w1, w2, p1 + d1, p2 + d2) != vote) return false;
    }
  }
  return true;
}

TEST(ConsistencyTest, LatestPeriodAgreesWithTheHistoryPass) {
  SignalParams params;  // the defaults of a new system
  int channelCompared = 0, trendCompared = 0, weightedCompared = 0, periods = 0;
  for (uint32_t seed : {3u, 11u, 29u}) {
    testing::RandomWalk walk(seed);
    std::vector<int16_t> stored = walk.Share(200);
    PriceHistory price{};
    for (int p = 1; p <= 200; ++p) {
      // Whole or half pence between 50 and 900.
      price[static_cast<size_t>(p)] = std::round(std::clamp(stored[static_cast<size_t>(p)] / 10.0f, 50.0f, 900.0f) * 2) / 2;
    }
    for (int n = 70; n <= 200; ++n) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " period " << n);
      ++periods;
      History before(price, n - 1, params);
      History through(price, n, params);
      LatestPeriodInput in;
      in.series = &price;
      in.period = n;
      in.price = price[static_cast<size_t>(n)];
      in.lastPrice = price[static_cast<size_t>(n - 1)];
      for (int q = n - 10; q <= n - 1; ++q) in.sumShort += price[static_cast<size_t>(q)];
      for (int q = n - 26; q <= n - 1; ++q) in.sumLong += price[static_cast<size_t>(q)];
      LatestPeriodResult latest =
          ComputeLatestPeriod(params, in, [&](int p) { return before.records.At(p); });
      const SignalRecord& h = through.records.At(n);
      const HistoryRun& run = *through.run;
      const auto& cs = latest.componentSignal;

      // Moving averages: the same values; the same votes where the latest period casts one,
      // otherwise the history pass keeps the vote of period n - 1.
      EXPECT_EQ(latest.record[1], h[1]);
      EXPECT_EQ(latest.record[2], h[2]);
      for (int slot : {1, 2}) {
        const int v = static_cast<int>(cs[static_cast<size_t>(slot)]);
        EXPECT_EQ(run.IndicatorSignal(slot, n), v != 0 ? v : run.IndicatorSignal(slot, n - 1)) << "slot " << slot;
      }
      // Channel centre: the same to a tenth; the same vote unless a comparison is on its edge.
      EXPECT_LE(std::abs(latest.record[4] - h[4]), 1);
      if (ChannelVoteSettled(in.price, in.lastPrice, run.ChannelCentre(n), run.ChannelCentre(n - 1), params.channelWidth)) {
        ++channelCompared;
        EXPECT_EQ(run.IndicatorSignal(4, n), cs[4]);
      }
      // Trend components: the same stored tenths; the index differs only by the rounding of the
      // new period's components.
      EXPECT_EQ(latest.record[5], h[5]);
      EXPECT_EQ(latest.record[6], h[6]);
      float total = 0;
      for (int i = 1; i <= 10; ++i) total += latest.trendUpHistory[static_cast<size_t>(i)] + latest.trendDownHistory[static_cast<size_t>(i)];
      EXPECT_LE(std::abs(latest.record[7] - h[7]), 1 + 200 / std::max(total, 1.0f));
      if (std::fabs(std::fabs(static_cast<float>(h[7])) - 400) > 1 + 200 / std::max(total, 1.0f)) {
        ++trendCompared;
        EXPECT_EQ(run.IndicatorSignal(7, n), cs[7]);
      }
      // Relative strength: defined alike.
      EXPECT_EQ(latest.record[8], h[8]);
      EXPECT_EQ(run.IndicatorSignal(8, n), cs[8]);
      // Weighted averages: the same values; the vote alike unless a previous value lies within the
      // rounding of its stored tenth.
      EXPECT_EQ(latest.record[10], h[10]);
      EXPECT_EQ(latest.record[11], h[11]);
      const SignalRecord& prev = before.records.At(n - 1);
      if (WeightedVoteSettled(h.Value(10, 0), h.Value(11, 0), prev.Value(10, 0), prev.Value(11, 0))) {
        ++weightedCompared;
        EXPECT_EQ(run.IndicatorSignal(10, n), cs[10]);
      }
    }
  }
  // Most periods are compared on every vote.
  EXPECT_GT(channelCompared, periods * 8 / 10);
  EXPECT_GT(trendCompared, periods * 8 / 10);
  EXPECT_GT(weightedCompared, periods * 8 / 10);
}

}  // namespace
}  // namespace tlx::signals
