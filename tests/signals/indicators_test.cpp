// The indicators, their votes and the history passes over one share's prices.
#include "signals/indicators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "signals/signal_levels.h"

namespace tlx::signals {
namespace {

// ---- votes ----

// The fast, branch-free forms of the votes (used by the history passes) against the plain rules, on
// every combination of values around the thresholds, equal values, zero, negatives and NaN.
TEST(VoteFormsTest, FastFormsAgreeWithThePlainRules) {
  const float nan = std::nanf("");
  const std::vector<float> v = {-2.0f, 0.0f, 1.0f, 1.5f, 2.0f, 3.0f, nan};
  for (float a : v) {
    for (float b : v) {
      for (float c : v) {
        for (float d : v) {
          ASSERT_EQ(static_cast<int>(ShortMavVoteValue(a, b, c, d)), ShortMavVote(a, b, c, d)) << a << b << c << d;
          ASSERT_EQ(static_cast<int>(LongMavVoteValue(a, b, c, d)), LongMavVote(a, b, c, d)) << a << b << c << d;
          ASSERT_EQ(static_cast<int>(WeightedVoteValue(a, b, c, d)), WeightedVote(a, b, c, d)) << a << b << c << d;
        }
      }
    }
  }
  for (float x : {-401.0f, -400.0f, -399.0f, 0.0f, 399.0f, 400.0f, 401.0f, nan}) {
    ASSERT_EQ(static_cast<int>(IndexVoteValue(x)), IndexVote(x)) << x;
  }
  // Prices inside, at the edge of and beyond a channel of 10 % about 100, its square and fifth power.
  const std::vector<float> prices = {0.0f,   50.0f,  59.0f,  80.0f,  81.0f,  89.0f,  90.0f,  95.0f, 100.0f,
                                     105.0f, 110.0f, 111.0f, 121.0f, 122.0f, 161.0f, 162.0f, nan};
  const std::vector<float> centres = {-100.0f, 0.0f, 90.0f, 100.0f, 110.0f, nan};
  for (float width : {0.0f, 10.0f, 50.0f}) {
    for (float p : prices) {
      for (float pp : prices) {
        for (float c : centres) {
          for (float pc : centres) {
            ASSERT_EQ(static_cast<int>(ChannelVoteValue(p, pp, c, pc, ChannelBands(width))), ChannelVote(p, pp, c, pc, width))
                << "price " << p << " previous " << pp << " centre " << c << " previous " << pc << " width " << width;
          }
        }
      }
    }
  }
}

TEST(MovingAverageVoteTest, ShortAndLongRules) {
  struct Case {
    float p, pp, sma, psma;
    int vote;
  };
  // A buy needs P above its average, P above the previous P and the average above its previous
  // value, all strictly; a sell is the mirror image. Each zero row breaks one of the three
  // conditions.
  const Case shortCases[] = {
      {110, 100, 105, 104, 1},   {90, 100, 95, 96, -1},     {110, 110, 105, 104, 0},  // no rise: neither
      {110, 100, 105, 105, 0},   {104, 100, 105, 104, 0},   {100, 90, 100, 99, 0},    // P = sma
      {90, 100, 95, 95, 0},
  };
  for (const auto& c : shortCases) EXPECT_EQ(ShortMavVote(c.p, c.pp, c.sma, c.psma), c.vote) << c.p << " " << c.sma;
  struct LongCase {
    float sma, psma, lma, plma;
    int vote;
  };
  // The long rule compares the two averages with each other and wants both to move in the vote's
  // direction. Equal averages, or one that stands still, give 0.
  const LongCase longCases[] = {
      {105, 104, 100, 99, 1}, {95, 96, 100, 101, -1}, {105, 104, 100, 100, 0}, {105, 105, 100, 99, 0},
      {100, 99, 100, 99, 0},  {95, 96, 100, 100, 0},
  };
  for (const auto& c : longCases) EXPECT_EQ(LongMavVote(c.sma, c.psma, c.lma, c.plma), c.vote) << c.sma;
}

TEST(ChannelVoteTest, Rules) {
  struct Case {
    const char* what;
    float p, pp, c, pc, w;
    int vote;
  };
  // The vote does not simply grow with the price: the first two rows differ only in p, yet 112
  // buys and 130 sells. Inside the channel the previous price decides, and so it does in the two
  // "far above but rising" rows, where 105 gives 0 and 80 gives 1. The last two rows cover a zero
  // divisor: the relative change is then taken as 1, so a price change of 0.2 is below rc = 1 and
  // sells.
  const Case cases[] = {
      {"rising price and centre above the centre", 112, 104, 100, 95, 5, 1},
      {"beyond u^5 x centre", 130, 104, 100, 95, 5, -1},
      {"inside the channel, previous price inside", 102, 104, 100, 95, 5, 0},
      {"inside the channel, previous price above it", 101, 106, 100, 95, 5, -1},
      {"inside the channel, previous price below it", 99, 94, 100, 95, 5, 1},
      {"far above, centre rising", 170, 150, 100, 90, 10, -1},
      {"far above but rising while the centre falls: stop, previous price inside", 170, 105, 100, 101, 10, 0},
      {"far above but rising while the centre falls: stop, previous price below", 170, 80, 100, 101, 10, 1},
      {"far below, falling, centre falling", 50, 60, 100, 105, 10, 1},
      {"far below but falling while the centre rises: stop", 50, 60, 100, 95, 10, 1},
      {"below, rising", 90, 85, 100, 100, 5, 1},
      {"below, falling, centre falling", 90, 93, 100, 101, 5, -1},
      {"above, falling", 108, 110, 100, 99, 5, -1},
      {"no previous centre: rc = 1, so rp < rc", 120, 100, 100, 0, 5, -1},
      {"no previous price: rp = 1", 120, 0, 100, 99, 5, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ChannelVote(c.p, c.pp, c.c, c.pc, c.w), c.vote) << c.what;
}

TEST(IndexVoteTest, FourHundredCastsNoVote) {
  struct Case {
    float v;
    int vote;
  };
  // The limits are exclusive on both sides, so the nearest case that votes is just past 400.
  const Case cases[] = {{400, 0}, {-400, 0}, {400.01f, 1}, {-400.01f, -1}, {1000, 1}, {-1000, -1}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(IndexVote(c.v), c.vote) << c.v;
}

TEST(WeightedVoteTest, BothAveragesMustMove) {
  struct Case {
    float w1, w2, p1, p2;
    int vote;
  };
  // A buy needs w1 above w2, w1 above p1 and w2 above p2, all strictly. In the third row w1 stands
  // still at 110, and in the fourth w2 stands still at 100, so neither votes.
  const Case cases[] = {
      {110, 100, 105, 99, 1}, {90, 100, 95, 101, -1}, {110, 100, 110, 99, 0},
      {110, 100, 105, 100, 0}, {100, 100, 99, 99, 0},  {90, 100, 95, 100, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WeightedVote(c.w1, c.w2, c.p1, c.p2), c.vote) << c.w1 << " " << c.w2;
}

TEST(TrendComponentsTest, UpDownAndBoth) {
  struct Case {
    float bh, bl, fh, fl, w, up, down;
  };
  // With w = 10 and a base of 100 the half band is 10 * 100 / 200 = 5. Up starts as fh - bh - 5
  // and down as bl - fl - 5. For 102 and 99 these are -3 and -4; their mean without the sign, 3.5,
  // goes to both. For 120 and 85 they are 15 and 10, and the smaller becomes 0.
  const Case cases[] = {
      {100, 100, 100, 100, 10, 5, 5},        // unchanged: half the band each
      {100, 100, 120, 110, 10, 15, 0},       // rising
      {100, 100, 90, 80, 10, 0, 15},         // falling
      {100, 100, 102, 99, 10, 3.5f, 3.5f},   // both below the band: their mean, both kept
      {100, 100, 120, 98, 10, 15, 0},        // the falling one negative
      {100, 100, 120, 85, 10, 15, 0},        // both positive, the larger kept
      {100, 100, 120, 80, 10, 15, 15},       // both positive and equal
  };
  for (const auto& c : cases) {
    TrendComponents tc = TrendComponentsOf(c.bh, c.bl, c.fh, c.fl, c.w);
    EXPECT_FLOAT_EQ(tc.up, c.up) << c.fh << " " << c.fl;
    EXPECT_FLOAT_EQ(tc.down, c.down) << c.fh << " " << c.fl;
  }
}

TEST(IndexValueTest, ZeroDenominatorsAndSigns) {
  // With no movement at all the denominator is 0, and the index is defined as 0 instead of
  // dividing.
  EXPECT_EQ(TrendIndex(0, 0), 0);
  EXPECT_EQ(StrengthIndex(0, 0), 0);
  // The trend index is 1000 * (3 - 7) / (3 + 7) = -400. The strength index has the opposite sign
  // for the same arguments, so the two must not be interchanged.
  EXPECT_EQ(TrendIndex(3, 7), -400);
  EXPECT_EQ(StrengthIndex(3, 7), 400);  // falls dominate: positive
  EXPECT_EQ(StrengthIndex(7, 3), -400);
  EXPECT_EQ(TrendIndex(10, 0), 1000);
  EXPECT_FLOAT_EQ(RoundToTenth(61.725f), 61.7f);
  EXPECT_FLOAT_EQ(RoundToTenth(0.25f), 0.2f);  // 2.5 to the even neighbour
}

TEST(FirstPeriodTest, RaisedAboveEveryWindow) {
  std::array<float, 61> slots{};
  slots[6] = 26;
  slots[7] = 10;
  slots[9] = 10;
  slots[12] = 14;
  // The first period must lie strictly above every window: the largest here is 26, so 1 becomes
  // 27. A start of 26 is raised too, while 30 is kept.
  EXPECT_EQ(RaiseFirstPeriod(1, slots), 27);
  EXPECT_EQ(RaiseFirstPeriod(30, slots), 30);
  EXPECT_EQ(RaiseFirstPeriod(26, slots), 27);
  slots[13] = 40;
  EXPECT_EQ(RaiseFirstPeriod(1, slots), 41);
  // In turn: a later slot can raise it again, an earlier one is not looked at twice.
  slots = {};
  slots[6] = 5;
  slots[7] = 5.5f;
  slots[8] = 5;
  // Slot 6 raises 1 to 5 + 1 = 6, and 6 is already above the 5.5 of slot 7. Taking the largest
  // slot plus one would have given 6.5.
  EXPECT_EQ(RaiseFirstPeriod(1, slots), 6.0f);
  EXPECT_EQ(FirstPeriodOf(27, 100), 27);
  EXPECT_EQ(FirstPeriodOf(27.5f, 100), 28);
  EXPECT_EQ(FirstPeriodOf(0.5f, 100), 1);
  // A start beyond the data is capped at one past the last period, which leaves nothing to
  // compute.
  EXPECT_EQ(FirstPeriodOf(1e9f, 100), 101);
}

TEST(WindowPeriodsTest, WholeAndFractionalLengths) {
  // A fractional length takes in one more whole period, and a negative one counts as empty.
  EXPECT_EQ(WindowPeriods(26), 26);
  EXPECT_EQ(WindowPeriods(2.5f), 3);
  EXPECT_EQ(WindowPeriods(0), 0);
  EXPECT_EQ(WindowPeriods(-3), 0);
}

// ---- history passes ----

struct Share {
  // Prices fill periods 1 to n; slot 0 stays 0, as do all prices when no function is given. The
  // combined series starts at the hold value because the passes add their votes to it, which is
  // why the tests compare against kHoldCombined.
  explicit Share(int periods, std::function<float(int)> price = nullptr) : n(periods) {
    for (int p = 1; p <= n; ++p) P[p] = price ? price(p) : 0.0f;
    combined.fill(kHoldCombined);
  }
  HistoryRun Run() { return HistoryRun(params, P, n, records, combined); }
  // The filing step comes last because it stores the sum to which the five passes before it have
  // added their votes.
  void AllPasses(int first) {
    HistoryRun run = Run();
    run.MovingAveragePass(first);
    run.ChannelPass(first);
    run.TrendMovementPass(first);
    run.RelativeStrengthPass(first);
    run.WeightedAveragePass(first);
    run.FileCombinedSignal(first);
  }
  const SignalRecord& At(int p) const { return records.At(p); }

  int n;
  SignalParams params;
  PriceHistory P{};
  ShareSignals records;
  CombinedSeries combined{};
};

// Prices that wander (tenths, as stored).
float Wander(int p) { return std::round(1000.0f + 300.0f * std::sin(p * 0.11f) + 40.0f * std::sin(p * 1.7f)) / 10.0f; }

TEST(HistoryPassTest, ConstantPriceFromPeriod49) {
  for (float price : {100.0f, 1234.5f}) {
    Share s(120, [&](int) { return price; });
    s.AllPasses(27);
    const int16_t tenfold = static_cast<int16_t>(price * 10);
    const int16_t halfBand = StoreField(5, RoundToTenth(s.params.channelWidth * price / 200.0f), 0);
    for (int p = 49; p <= 120; ++p) {
      SCOPED_TRACE(::testing::Message() << price << " period " << p);
      EXPECT_EQ(s.At(p)[1], tenfold);
      EXPECT_EQ(s.At(p)[2], tenfold);
      EXPECT_EQ(s.At(p)[4], tenfold);
      EXPECT_EQ(s.At(p)[5], halfBand);
      EXPECT_EQ(s.At(p)[6], halfBand);
      EXPECT_EQ(s.At(p)[7], 0);
      EXPECT_EQ(s.At(p)[8], 0);
      EXPECT_EQ(s.At(p)[10], 0);
      EXPECT_EQ(s.At(p)[11], 0);
      EXPECT_EQ(s.At(p)[9], 18);
    }
    EXPECT_NE(s.At(48)[4], tenfold) << "before period 49 the regression still sees partial averages";
  }
}

TEST(HistoryPassTest, CentreOfPeriod24IsHalfTheBase) {
  Share s(60, Wander);
  HistoryRun run = s.Run();
  run.ChannelPass(20);
  float sum = 0;
  for (int p = 1; p <= 24; ++p) sum += s.P[p];
  EXPECT_EQ(run.Base(24), sum / 25.0f);
  EXPECT_EQ(run.ChannelCentre(24), run.Base(24) / 2.0f);
  EXPECT_EQ(s.At(24)[4], StoreField(4, sum / 25.0f / 2.0f, 0));
  EXPECT_NE(run.ChannelCentre(25), run.Base(25) / 2.0f);
  EXPECT_EQ(s.At(19)[4], 0) << "before the first period nothing is written";
}

TEST(HistoryPassTest, MovingAverageValuesAndPersistentVotes) {
  // Rising prices, then one period without a move at 40.
  Share s(45, [](int p) { return p <= 39 ? 100.0f + p : (p == 40 ? 139.0f : 139.0f + (p - 40)); });
  s.params.shortMav = 4;
  s.params.longMav = 8;
  HistoryRun run = s.Run();
  run.MovingAveragePass(10);
  EXPECT_EQ(s.At(10)[1], StoreField(1, (107.0f + 108 + 109 + 110) / 4, 0));
  EXPECT_FLOAT_EQ(run.Lma(10), (103.0f + 104 + 105 + 106 + 107 + 108 + 109 + 110) / 8);
  // Period 40: P = Pp, so neither short condition holds; the buy vote of period 39 persists.
  ASSERT_EQ(ShortMavVote(s.P[40], s.P[39], run.Sma(40), run.Sma(39)), 0);
  const int longVote = LongMavVote(run.Sma(40), run.Sma(39), run.Lma(40), run.Lma(39));
  EXPECT_EQ(s.combined[40] - kHoldCombined - static_cast<float>(longVote), 1.0f);
  EXPECT_EQ(s.combined[39], kHoldCombined + 2);
  // At the first period the averages of the period before count as 0.
  EXPECT_EQ(s.combined[10], kHoldCombined + 2);
  EXPECT_EQ(s.At(9)[1], 0);
}

TEST(HistoryPassTest, WeightedAveragesByHand) {
  Share s(3, [](int p) { return p == 1 ? 10.0f : (p == 2 ? 20.0f : 40.0f); });
  s.params.shortMav = 2;
  s.params.longMav = 3;
  s.params.weightAlpha = 0.5f;
  HistoryRun run = s.Run();
  run.WeightedAveragePass(3);
  // Long over 10, 20, 40 around 70/3 with divisors .5, .25, .125; short over 20, 40 around 30.
  const double lma = 70.0 / 3;
  // Each term is the distance from the average times the price, over a power of alpha that shrinks
  // towards the newest period, so recent prices weigh most. The long average comes to 5866.67 /
  // 173.33 = 33.85, stored as 338.
  const double numL = std::fabs(10 - lma) * 10 / .5 + std::fabs(20 - lma) * 20 / .25 + std::fabs(40 - lma) * 40 / .125;
  const double denL = std::fabs(10 - lma) / .5 + std::fabs(20 - lma) / .25 + std::fabs(40 - lma) / .125;
  // The short window's average is 30, so both distances are 10: 4000 / 120 = 33.33, stored as 333.
  // That is below the long 338, which rules out a buy although both have risen.
  const double numS = 10.0 * 20 / .25 + 10.0 * 40 / .125;
  const double denS = 10.0 / .25 + 10.0 / .125;
  EXPECT_EQ(s.At(3)[10], static_cast<int16_t>(std::lround(numS / denS * 10)));
  EXPECT_EQ(s.At(3)[11], static_cast<int16_t>(std::lround(numL / denL * 10)));
  // Both rose from the stored (empty) record of period 2, and wma1 < wma2: no vote.
  EXPECT_EQ(s.combined[3], kHoldCombined);
}

TEST(HistoryPassTest, StrengthIndexOfExactlyFourHundredCastsNoVote) {
  // Over the 14 changes ending at period 30: three rises of 1, seven falls of 1, four unchanged.
  const int moves[14] = {1, -1, 0, -1, 1, -1, 0, -1, -1, 1, 0, -1, 0, -1};
  // The first move takes effect at period 17 and the fourteenth at period 30, so the window ending
  // at 30 holds exactly these changes. Three rises against seven falls give 1000 * (7 - 3) / 10 =
  // 400, the limit that does not vote.
  Share s(30, [&](int p) {
    float v = 100;
    for (int q = 17; q <= p; ++q) v += static_cast<float>(moves[q - 17]);
    return v;
  });
  HistoryRun run = s.Run();
  run.RelativeStrengthPass(30);
  EXPECT_EQ(s.At(30)[8], 400);
  EXPECT_EQ(s.combined[30], kHoldCombined);
  // Mirrored: -400.
  Share m(30, [&](int p) {
    float v = 100;
    for (int q = 17; q <= p; ++q) v -= static_cast<float>(moves[q - 17]);
    return v;
  });
  HistoryRun mirrored = m.Run();
  mirrored.RelativeStrengthPass(30);
  EXPECT_EQ(m.At(30)[8], -400);
  EXPECT_EQ(m.combined[30], kHoldCombined);
}

TEST(HistoryPassTest, StrengthIndexStartsRsiPeriodsBeforeTheFirstPeriod) {
  Share s(60, [](int) { return 100.0f; });
  HistoryRun run = s.Run();
  PassPeriods r = run.RelativeStrengthPass(27);
  // The pass starts 14 periods, the default strength length, ahead of the requested one: 27 - 14 =
  // 13.
  EXPECT_EQ(r.first, 13);
  EXPECT_EQ(r.last, 60);
  s.records.At(12)[8] = 5;
  EXPECT_EQ(s.At(12)[8], 5);
  EXPECT_EQ(s.At(13)[8], 0) << "below RsiPeriods: no index";
  // Period 14's 14 changes would begin with one from period 0, which has no price: no index either
  // (not a rise of the whole price, -1000).
  EXPECT_EQ(s.At(14)[8], 0);
  EXPECT_EQ(s.combined[14], kHoldCombined);
  // From here the window is complete, but a constant price has neither rises nor falls, so the
  // zero denominator gives 0.
  for (int p = 15; p <= 60; ++p) EXPECT_EQ(s.At(p)[8], 0) << p;
  // A fall at period 1 to 2 counts from period 15 on.
  Share f(20, [](int p) { return p == 1 ? 110.0f : 100.0f; });
  HistoryRun fr = f.Run();
  fr.RelativeStrengthPass(15);
  EXPECT_EQ(f.At(14)[8], 0);
  // The only change in the window is the fall from 110 to 100, and falls alone give the maximum of
  // 1000. One period later it has dropped out and the index is 0 again.
  EXPECT_EQ(f.At(15)[8], 1000);
  EXPECT_EQ(f.At(16)[8], 0);
}

TEST(HistoryPassTest, TrendIndexOnlyWhereThereAreComponents) {
  Share s(80, Wander);
  s.params.trendIndexRange = 10;
  s.params.backLook = 10;
  s.params.forwardLook = 5;
  // The marker 999 cannot come from the index, which stays within -1000 to 1000 but is checked
  // here only for being left alone: a period that keeps it was not written.
  for (int p = 1; p <= 80; ++p) s.records.At(p)[7] = 999;
  HistoryRun run = s.Run();
  PassPeriods r = run.TrendMovementPass(12);
  // The components need 10 periods back and 5 forward, so the requested 12 is raised to 10 + 5 + 1
  // = 16.
  EXPECT_EQ(r.first, 16);
  for (int p = 12; p <= 15; ++p) EXPECT_EQ(s.At(p)[7], 999) << p;
  EXPECT_NE(s.At(16)[7], 999);
  for (int p = 12; p <= 15; ++p) EXPECT_EQ(s.combined[p], kHoldCombined) << p;
}

TEST(HistoryPassTest, TrendIndexContinuesFromTheStoredComponents) {
  Share whole(120, Wander);
  whole.Run().TrendMovementPass(16);
  // A later run from period 60 takes the components of periods 51..59 from the records.
  Share later(120, Wander);
  later.records = whole.records;
  // The copied results from period 60 on are wiped first; otherwise the comparison would pass even
  // if the later run wrote nothing.
  for (int p = 60; p <= 120; ++p) later.records.At(p) = SignalRecord{};
  later.Run().TrendMovementPass(60);
  for (int p = 60; p <= 120; ++p) {
    for (int f : {5, 6, 7}) ASSERT_EQ(later.At(p)[f], whole.At(p)[f]) << p << " field " << f;
  }
  // They are read from the records indeed.
  Share changed(120, Wander);
  changed.records = whole.records;
  // Only the down components before the restart are changed. Nine stored periods and the new one
  // make up the index range at period 60, so the index there has to move.
  for (int p = 51; p <= 59; ++p) changed.records.At(p)[6] = static_cast<int16_t>(changed.records.At(p)[6] + 500);
  changed.Run().TrendMovementPass(60);
  EXPECT_NE(changed.At(60)[7], whole.At(60)[7]);
}

TEST(HistoryPassTest, StoredCentreLimits) {
  // The centre is stored in tenths with limits: 3250 would be 32500 and is cut to 32000, while 0.5
  // would be 5 and is stored as 0. At 1.0 the value 10 is kept.
  for (auto [price, stored] : {std::pair{3250.0f, 32000}, std::pair{0.5f, 0}, std::pair{1.0f, 10}}) {
    Share s(60, [&](int) { return price; });
    s.Run().ChannelPass(27);
    EXPECT_EQ(s.At(55)[4], stored) << price;
  }
}

TEST(HistoryPassTest, CombinedSignalLimitedWhenFiled) {
  Share s(30);
  s.combined[27] = 26;
  s.combined[28] = 10;
  s.combined[29] = 21;
  // Filing reads only the combined series, so zero prices do no harm. Values are limited to 12 to
  // 24 in the record: 26 becomes 24, 10 becomes 12, and 21 passes unchanged.
  s.Run().FileCombinedSignal(27);
  EXPECT_EQ(s.At(27)[9], 24);
  EXPECT_EQ(s.At(28)[9], 12);
  EXPECT_EQ(s.At(29)[9], 21);
  EXPECT_EQ(s.At(26)[9], 0);
}

TEST(HistoryPassTest, NoPricesBeforePeriodZero) {
  // A short average longer than the first period: its sum was primed only with the long window's
  // periods, and the periods it lets go of before period 0 have no price.
  Share s(40, Wander);
  s.params.shortMav = 40;
  HistoryRun run = s.Run();
  run.MovingAveragePass(27);
  float sum = 0;
  // These are the 26 periods of the long window ending at 27. Period 1 is left out although a
  // window of 40 would cover it, and the divisor is still 40.
  for (int p = 2; p <= 27; ++p) sum += s.P[p];
  EXPECT_EQ(run.Sma(27), sum / 40.0f);
  sum += s.P[28];
  EXPECT_EQ(run.Sma(28), sum / 40.0f);
}

}  // namespace
}  // namespace tlx::signals
