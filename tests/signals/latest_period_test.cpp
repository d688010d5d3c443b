// The signals of the newest period alone, from the working window and the stored records.
#include "signals/latest_period.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "signals/signal_levels.h"
#include "core/params.h"
#include "support/headless_machine.h"

namespace tlx::signals {
namespace {

struct Window {
  Window(int period, std::function<float(int)> price) : n(period) {
    for (int q = 0; q <= n; ++q) series[static_cast<size_t>(q)] = price(q);
  }
  LatestPeriodResult Compute() {
    LatestPeriodInput in;
    in.series = &series;
    in.period = n;
    in.price = series[static_cast<size_t>(n)];
    in.lastPrice = series[static_cast<size_t>(n - 1)];
    const int nS = WindowPeriods(params.shortMav), nL = WindowPeriods(params.longMav);
    // Prices before period 0 count as 0.
    for (int q = std::max(n - nS, 0); q <= n - 1; ++q) in.sumShort += series[static_cast<size_t>(q)];
    for (int q = std::max(n - nL, 0); q <= n - 1; ++q) in.sumLong += series[static_cast<size_t>(q)];
    return ComputeLatestPeriod(params, in, [this](int p) {
      asked.push_back(p);
      auto it = records.find(p);
      return it == records.end() ? SignalRecord{} : it->second;
    });
  }
  int n;
  SignalParams params;
  PriceHistory series{};
  std::map<int, SignalRecord> records;
  std::vector<int> asked;
};

TEST(LatestPeriodTest, UnmovedPriceGivesHoldEverywhere) {
  for (float price : {100.0f, 1234.5f}) {
    SCOPED_TRACE(price);
    Window w(100, [&](int q) { return q >= 40 ? price : 0.0f; });
    const float half = w.params.channelWidth * price / 200.0f;
    for (int p = 91; p <= 99; ++p) {
      w.records[p].Set(5, RoundToTenth(half), 0);
      w.records[p].Set(6, RoundToTenth(half), 0);
    }
    w.records[99].Set(4, price, 0);
    LatestPeriodResult r = w.Compute();
    const int16_t tenfold = static_cast<int16_t>(price * 10);
    EXPECT_EQ(r.record[1], tenfold);
    EXPECT_EQ(r.record[2], tenfold);
    EXPECT_EQ(r.record[3], -10);  // the projection equals the price: not above the threshold
    EXPECT_EQ(r.record[4], tenfold);
    EXPECT_EQ(r.record[5], StoreField(5, half, 0));
    EXPECT_EQ(r.record[6], StoreField(6, half, 0));
    EXPECT_EQ(r.record[7], 0);
    EXPECT_EQ(r.record[8], 0);
    EXPECT_EQ(r.record[9], 18);
    EXPECT_EQ(r.record[10], 0);
    EXPECT_EQ(r.record[11], 0);
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(r.componentSignal[static_cast<size_t>(k)], 0) << k;
    EXPECT_EQ(r.level, 18);
    // The new period's components go in unrounded after the stored ones.
    EXPECT_EQ(r.trendUpHistory[10], half);
    EXPECT_EQ(r.trendUpHistory[1], RoundToTenth(half));
    EXPECT_EQ(r.ma25Series[50], price);
  }
}

TEST(LatestPeriodTest, RecordsAskedFor) {
  Window w(100, [](int q) { return 100.0f + static_cast<float>(q % 7); });
  w.Compute();
  std::vector<int> expected{91, 92, 93, 94, 95, 96, 97, 98, 99, 99};
  EXPECT_EQ(w.asked, expected);
}

TEST(LatestPeriodTest, PeriodNeverComputedBefore) {
  // All values 0 in the record of n - 1: C0 = 0, so rc = 1 and the projection is 53 x C.
  Window flat(100, [](int q) { return q >= 30 ? 100.0f : 0.0f; });
  LatestPeriodResult r = flat.Compute();
  EXPECT_EQ(r.record[3], 10);
  EXPECT_EQ(r.componentSignal[4], 0);

  // A jump to 120 over a channel around 100: with rc = 1, rp = 0.2 is below it and the price beyond
  // u^2 x C, so the vote is a sell; with a stored centre of 95 the rise is a buy.
  Window jump(100, [](int q) { return q >= 30 ? (q == 100 ? 120.0f : 100.0f) : 0.0f; });
  jump.params.channelWidth = 5;
  EXPECT_EQ(jump.Compute().componentSignal[4], -1);
  jump.records[99].Set(4, 95.0f, 0);
  EXPECT_EQ(jump.Compute().componentSignal[4], 1);
}

TEST(LatestPeriodTest, MovingAverageVotesDoNotPersist) {
  // The same prices as the history pass's persistent vote: period 40 has not moved.
  Window w(40, [](int p) { return p <= 39 ? 100.0f + p : 139.0f; });
  w.params.shortMav = 4;
  w.params.longMav = 8;
  LatestPeriodResult r = w.Compute();
  EXPECT_EQ(r.componentSignal[1], 0);
  EXPECT_EQ(r.componentSignal[2], 1);
  // sma = 138.25: stored rounded (halves to even), shown cut down to one decimal.
  EXPECT_EQ(r.record[1], 1382);
  EXPECT_FLOAT_EQ(r.indicatorValue[1], 138.2f);
}

TEST(LatestPeriodTest, NoStrengthIndexWhileItsChangesWouldBeginAtPeriodZero) {
  Window early(14, [](int q) { return q >= 1 ? 100.0f : 0.0f; });
  EXPECT_EQ(early.Compute().record[8], 0);
  Window next(15, [](int q) { return q == 1 ? 110.0f : (q >= 2 ? 100.0f : 0.0f); });
  EXPECT_EQ(next.Compute().record[8], 1000);
  EXPECT_EQ(next.Compute().componentSignal[8], 1);
}

TEST(LatestPeriodTest, StoredCentreLimits) {
  for (auto [price, stored] : {std::pair{4000.0f, 32000}, std::pair{0.6f, 0}}) {
    Window w(100, [&](int) { return price; });
    EXPECT_EQ(w.Compute().record[4], stored) << price;
  }
}

TEST(LatestPeriodTest, SetsTheSharedArrays) {
  tlx::testing::HeadlessMachine m;
  shell::Tlx& t = m.t;
  t.SysParam = shell::NewSystemParams({});
  for (int q = 0; q <= 100; ++q) t.PriceSeries[static_cast<size_t>(q)] = 100.0f + static_cast<float>(q % 5);
  Window w(100, [&](int q) { return t.PriceSeries[static_cast<size_t>(q)]; });
  LatestPeriodResult expected = w.Compute();
  const float sumShort = [&] {
    float s = 0;
    for (int q = 90; q <= 99; ++q) s += t.PriceSeries[static_cast<size_t>(q)];
    return s;
  }();
  const float sumLong = [&] {
    float s = 0;
    for (int q = 74; q <= 99; ++q) s += t.PriceSeries[static_cast<size_t>(q)];
    return s;
  }();
  SignalRecord r = ComputeLatestPeriod(t, 100, t.PriceSeries[100], t.PriceSeries[99], sumShort, sumLong, 0,
                                       [](int) { return SignalRecord{}; });
  EXPECT_EQ(r, expected.record);
  EXPECT_EQ(t.IndicatorValue, expected.indicatorValue);
  EXPECT_EQ(t.ComponentSignal, expected.componentSignal);
  EXPECT_EQ(t.Ma25Series, expected.ma25Series);
  EXPECT_EQ(t.TrendUpHistory, expected.trendUpHistory);
}

}  // namespace
}  // namespace tlx::signals
