#include "signals/reference_generation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "core/tlx.h"
#include "signals/indicators.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"

namespace tlx::signals::reference {
namespace {

struct Share {
  shell::Tlx& t;
  SignalChannel& channel;
  int choice;
  int s;
  int n;
  int first;
  SignalParams params;
  PriceHistory P{};
  CombinedSeries cs{};

  float Price(int q) const { return PriceAt(P, q); }

  void Line(int row, const std::string& head, int p) {
    auto& out = t.Out();
    out.Locate(row, 6);
    out.Text(head).Num(static_cast<float>(p)).Num(static_cast<float>(s)).Text(t.ShareName).NewLine();
  }
  std::string Mav(int code) const {
    return "Signal Generation for mav" + platform::PrintedNumber(static_cast<float>(choice)) +
           platform::PrintedNumber(static_cast<float>(code)) + t.PeriodUnit;
  }

  // Passes ask for period first - 1, which is 0 when first is 1; such periods give an empty record
  // and are not looked up in the file.
  SignalRecord Read(int p) { return p < 1 ? SignalRecord{} : channel.Read(s, p); }
  template <typename Change>
  void Rewrite(int p, Change change) {
    SignalRecord r = channel.Read(s, p);
    change(r);
    channel.Write(s, p, r);
  }

  // The averages of period p as the running sums of the moving-average algorithm give them.
  struct Averages {
    std::map<int, float> sma, lma;
  };
  // The sums are carried from period to period, so float rounding builds up from first on; summing
  // each window afresh could differ in the last bit and change a filed tenth. With first 27 and nL
  // 26 the long sum starts with periods 2 to 26, takes in 27, and drops 2 after dividing.
  Averages RunningAverages() {
    Averages a;
    const int nS = WindowPeriods(params.shortMav);
    const int nL = WindowPeriods(params.longMav);
    float shortSum = 0, longSum = 0;
    for (int q = first - nL + 1; q <= first - 1; ++q) {
      longSum += Price(q);
      if (static_cast<float>(q) > static_cast<float>(first) - params.shortMav) shortSum += Price(q);
    }
    for (int p = first; p <= n; ++p) {
      shortSum += Price(p);
      longSum += Price(p);
      a.sma[p] = shortSum / params.shortMav;
      a.lma[p] = longSum / params.longMav;
      shortSum -= Price(p - nS + 1);
      longSum -= Price(p - nL + 1);
    }
    return a;
  }

  void MovingAverages() {
    Averages a = RunningAverages();
    float prevSma = 0, prevLma = 0;
    int sv = 0, lv = 0;
    for (int p = first; p <= n; ++p) {
      float sma = a.sma[p], lma = a.lma[p];
      if (int v = ShortMavVote(P[p], P[p - 1], sma, prevSma)) sv = v;
      if (int v = LongMavVote(sma, prevSma, lma, prevLma)) lv = v;
      Rewrite(p, [&](SignalRecord& r) {
        r.Set(1, sma, 0);
        r.Set(2, lma, 0);
      });
      cs[p] += static_cast<float>(sv);
      cs[p] += static_cast<float>(lv);
      Line(6, Mav(1), p);
      prevSma = sma;
      prevLma = lma;
    }
  }

  void Channel() {
    std::vector<float> B(static_cast<size_t>(n) + 1, 0.0f);
    float sum = 0;
    for (int t1 = 1; t1 <= n; ++t1) {
      sum += P[t1];
      B[static_cast<size_t>(t1)] = sum / 25.0f;
      if (t1 > 24) sum -= P[t1 - 24];
    }
    float prevC = Read(first - 1).Value(4, 0);
    for (int p = first; p <= n; ++p) {
      float sy = 0, sxy = 0;
      if (p >= 25) {
        for (int k = 1; k <= 25; ++k) {
          float b = B[static_cast<size_t>(p - 25 + k)];
          sy += b;
          sxy += static_cast<float>(k) * b;
        }
      }
      float a = (102.0f * sy - 6.0f * sxy) / 600.0f;
      float f25 = (6.0f * sxy - 52.0f * sy) / 650.0f;
      float f50 = 2.0f * f25 - a;
      float c = B[static_cast<size_t>(p)] / 2.0f + f50 / 2.0f;
      if (c < 0) c = 0;
      int vote = ChannelVote(P[p], P[p - 1], c, prevC, params.channelWidth);
      Rewrite(p, [&](SignalRecord& r) { r.Set(4, c, 0); });
      cs[p] += static_cast<float>(vote);
      Line(6, Mav(2), p);
      prevC = c;
    }
  }

  bool HasComponents(int p) const {
    return static_cast<float>(p) > params.trendIndexRange &&
           static_cast<float>(p) > params.backLook + params.forwardLook;
  }

  void Trend() {
    const int nT = WindowPeriods(params.trendIndexRange);
    const int nB = WindowPeriods(params.backLook);
    const int nF = params.forwardLook > 0 ? WindowPeriods(params.forwardLook) : -WindowPeriods(-params.forwardLook);
    std::map<int, TrendComponents> mine;
    for (int p = first; p <= n; ++p) {
      if (!HasComponents(p)) continue;
      float bh = Price(p - nF - 1), bl = bh;
      for (int q = p - nF - nB; q <= p - nF - 1; ++q) {
        bh = std::max(bh, Price(q));
        bl = std::min(bl, Price(q));
      }
      float fh = Price(p - nF), fl = fh;
      for (int q = p - nF; q <= p; ++q) {
        fh = std::max(fh, Price(q));
        fl = std::min(fl, Price(q));
      }
      TrendComponents c = TrendComponentsOf(bh, bl, fh, fl, params.channelWidth);
      c.up = RoundToTenth(c.up);
      c.down = RoundToTenth(c.down);
      mine[p] = c;
      float u = 0, d = 0;
      for (int q = p - nT + 1; q <= p; ++q) {
        if (q < first) {
          SignalRecord r = Read(q);
          u += r.Value(5, 0);
          d += r.Value(6, 0);
        } else if (mine.count(q)) {
          u += mine[q].up;
          d += mine[q].down;
        }
      }
      float tmi = TrendIndex(u, d);
      Rewrite(p, [&](SignalRecord& r) {
        r.Set(5, c.up, 0);
        r.Set(6, c.down, 0);
        r.Set(7, tmi, 0);
      });
      cs[p] += static_cast<float>(IndexVote(tmi));
      Line(8, "Signal Generation for Trend Index  " + t.PeriodUnit, p);
    }
  }

  void Strength() {
    const float R = params.rsiPeriods;
    const int nR = WindowPeriods(R);
    float st = static_cast<float>(first) - R;
    int start = st <= 1 ? 1 : (st > static_cast<float>(n) ? n + 1 : static_cast<int>(std::ceil(st)));
    for (int p = start; p <= n; ++p) {
      float rsi = 0;
      if (!(static_cast<float>(p) < R) && p - nR >= 1) {
        float rises = 0, falls = 0;
        for (int q = p - nR + 1; q <= p; ++q) {
          if (Price(q) > Price(q - 1)) rises += Price(q) - Price(q - 1);
          else falls += Price(q - 1) - Price(q);
        }
        rsi = StrengthIndex(rises, falls);
        cs[p] += static_cast<float>(IndexVote(rsi));
      }
      Rewrite(p, [&](SignalRecord& r) { r.Set(8, rsi, 0); });
      Line(10, "Signal Generation for RSI  " + t.PeriodUnit, p);
    }
  }

  void Weighted() {
    Averages a = RunningAverages();
    const int nS = WindowPeriods(params.shortMav);
    const int nL = WindowPeriods(params.longMav);
    SignalRecord before = Read(first - 1);
    float prev1 = before.Value(10, 0), prev2 = before.Value(11, 0);
    for (int p = first; p <= n; ++p) {
      float sma = a.sma[p], lma = a.lma[p];
      float d = params.weightAlpha;
      float numS = 0, denS = 0, numL = 0, denL = 0;
      for (int q = p - nL + 1; q <= p; ++q) {
        float x = Price(q);
        if (q >= p - nS + 1) {
          numS += std::fabs(x - sma) * x / d;
          denS += std::fabs(x - sma) / d;
        }
        numL += std::fabs(x - lma) * x / d;
        denL += std::fabs(x - lma) / d;
        d *= params.weightAlpha;
      }
      float w1 = denS != 0 ? numS / denS : 0;
      float w2 = denL != 0 ? numL / denL : 0;
      int vote = WeightedVote(w1, w2, prev1, prev2);
      Rewrite(p, [&](SignalRecord& r) {
        r.Set(10, w1, 0);
        r.Set(11, w2, 0);
      });
      cs[p] += static_cast<float>(vote);
      Line(6, Mav(8), p);
      prev1 = w1;
      prev2 = w2;
    }
  }
};

bool Runs(int choice, int pass) { return choice == pass || choice == 6; }

}  // namespace

void ReferenceGenerateSignals(shell::Tlx& t, int systemChoice, float firstSignalPeriod, int firstShare,
                              int lastShare) {
  if (firstShare * lastShare == 0 || lastShare < firstShare) return;
  const int n = std::clamp(t.Period(), 0, 520);
  SignalChannel channel(t.Dir());
  database::PriceFile db(t.Dir());
  auto& out = t.Out();
  for (int s = std::max(firstShare, 1); s <= lastShare; ++s) {
    t.ShareNo = s;
    database::ReadShareRecord(t);
    if (s > 128 || t.ShareIndexCode[static_cast<size_t>(s)] == 0) continue;
    if (channel.OpenBlock() != SignalBlock(s)) OpenSignalFile(channel, SignalBlock(s));
    out.Cls();
    out.Locate(2, 10);
    out.Text("Signal Generation for ").Num(static_cast<float>(s)).Text(t.ShareName).NewLine();
    Share sh{t, channel, systemChoice, s, n, FirstPeriodOf(firstSignalPeriod, n), SignalParamsFrom(t.SysParam)};
    for (int p = 1; p <= n; ++p) {
      float v = static_cast<float>(db.ReadStored(s, p)) / 10.0f;
      v = std::clamp(v, 0.0f, 9999.0f);
      sh.P[p] = v;
      out.Locate(4, 6);
      out.Text("Retreive Prices").Num(static_cast<float>(520 * (s - 1) + p)).Num(static_cast<float>(p)).Num(v);
      out.NewLine();
      sh.cs[p] = 18;
    }
    if (Runs(systemChoice, 1)) sh.MovingAverages();
    if (Runs(systemChoice, 2)) sh.Channel();
    if (Runs(systemChoice, 3)) sh.Trend();
    if (Runs(systemChoice, 4)) sh.Strength();
    if (Runs(systemChoice, 8)) sh.Weighted();
    out.Locate(20, 10);
    out.Text("Signal Generation completed for").Num(static_cast<float>(s)).Text(t.ShareName).NewLine();
    if (systemChoice == 6) {
      for (int p = sh.first; p <= n; ++p) sh.Rewrite(p, [&](SignalRecord& r) { r.Set(9, LimitCombined(sh.cs[p]), 0); });
    }
  }
}

}  // namespace tlx::signals::reference
