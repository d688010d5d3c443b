#include "signals/indicators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/errors.h"
#include "signals/signal_levels.h"

namespace tlx::signals {
namespace {

// The largest window the computation entertains; anything longer reaches outside the series anyway.
constexpr float kLongestWindow = 100000.0f;

}  // namespace

SignalParams SignalParamsFrom(const std::array<float, 61>& sysParam) {
  SignalParams p;
  p.shortMav = sysParam[5];
  p.longMav = sysParam[6];
  p.channelWidth = sysParam[7];
  p.channelTrendLimit = sysParam[8];
  p.trendIndexRange = sysParam[9];
  p.backLook = sysParam[10];
  p.forwardLook = sysParam[11];
  p.rsiPeriods = sysParam[12];
  p.weightAlpha = sysParam[15];
  return p;
}

int WindowPeriods(float length) {
  if (!(length > 0.0f)) return 0;
  if (length > kLongestWindow) return static_cast<int>(kLongestWindow);
  return static_cast<int>(std::ceil(length));
}

float PriceAt(const PriceHistory& price, int period) {
  if (period < 0 || period > kSignalPeriods) return 0.0f;
  return price[static_cast<size_t>(period)];
}

// ---- votes ----

int ShortMavVote(float price, float prevPrice, float sma, float prevSma) {
  if (price > sma && sma > prevSma && price > prevPrice) return 1;
  if (price < sma && sma < prevSma && price < prevPrice) return -1;
  return 0;
}

int LongMavVote(float sma, float prevSma, float lma, float prevLma) {
  if (sma > lma && lma > prevLma && sma > prevSma) return 1;
  if (sma < lma && lma < prevLma && sma < prevSma) return -1;
  return 0;
}

int ChannelVote(float price, float prevPrice, float centre, float prevCentre, float width) {
  const float up = 1.0f + width / 100.0f;
  const float down = 1.0f - width / 100.0f;
  int vote = 0;
  // 1: where the previous price stood against the channel.
  if (prevPrice > up * centre) vote = -1;
  if (prevPrice < down * centre) vote = 1;
  // 2: a price inside the channel leaves it there.
  if (std::fabs(price - centre) < centre * width / 100.0f) return vote;
  // 3: the relative moves of the price and of the centre.
  const float rp = prevPrice > 0.0f ? (price - prevPrice) / prevPrice : 1.0f;
  const float rc = prevCentre > 0.0f ? (centre - prevCentre) / prevCentre : 1.0f;
  if (price >= centre) {
    // 4: above the centre.
    const float r = up;
    const float r2 = r * r;
    const float r5 = r * r * r * r * r;
    if (prevPrice < price && centre < prevCentre) return vote;
    if (prevPrice < price && centre > prevCentre) vote = 1;
    if (prevPrice > price) vote = -1;
    if (price > centre * r2 && rp < rc) vote = -1;
    if (price > centre * r5) vote = -1;
  } else {
    // 5: below the centre.
    const float r = down;
    const float r2 = r * r;
    const float r5 = r * r * r * r * r;
    if (prevPrice > price && centre > prevCentre) return vote;
    if (prevPrice < price) vote = 1;
    if (prevPrice > price && centre < prevCentre) vote = -1;
    if (price < centre * r2 && rp > rc) vote = 1;
    if (price < centre * r5) vote = 1;
  }
  return vote;
}

int IndexVote(float value) {
  if (value > 400.0f) return 1;
  if (value < -400.0f) return -1;
  return 0;
}

int WeightedVote(float wma1, float wma2, float prevWma1, float prevWma2) {
  if (wma1 > wma2 && wma1 > prevWma1 && wma2 > prevWma2) return 1;
  if (wma1 < wma2 && wma1 < prevWma1 && wma2 < prevWma2) return -1;
  return 0;
}

// ---- shared values ----

TrendComponents TrendComponentsOf(float backHigh, float backLow, float foreHigh, float foreLow, float width) {
  const float mid = (backHigh + backLow) / 2.0f;
  const float band = width * mid / 100.0f;
  float up = foreHigh - mid - band / 2.0f;
  float down = mid - foreLow - band / 2.0f;
  if (up < 0.0f && down < 0.0f) {
    const float both = -(up + down) / 2.0f;
    up = both;
    down = both;
  }
  if (up > down || down < 0.0f) down = 0.0f;
  if (down > up || up < 0.0f) up = 0.0f;
  return {up, down};
}

float TrendIndex(float upSum, float downSum) {
  const float total = upSum + downSum;
  if (total == 0.0f) return 0.0f;
  return (upSum - downSum) / total * 1000.0f;
}

float StrengthIndex(float rises, float falls) {
  const float total = rises + falls;
  if (total == 0.0f) return 0.0f;
  return (falls - rises) / total * 1000.0f;
}

float RoundToTenth(float v) { return std::nearbyint(10.0f * v) / 10.0f; }

// ---- the history run ----

HistoryRun::HistoryRun(const SignalParams& params, const PriceHistory& price, int periods, ShareSignals& records,
                       CombinedSeries& combined)
    : params_(params),
      price_(price),
      periods_(std::clamp(periods, 0, kSignalPeriods)),
      records_(records),
      combined_(combined) {}

const float* HistoryRun::Window(int lo, int hi) {
  if (lo >= 0 && hi <= kSignalPeriods) return price_.data() + lo;
  padded_.assign(static_cast<size_t>(std::max(hi - lo + 1, 0)), 0.0f);
  for (int q = std::max(lo, 0); q <= std::min(hi, kSignalPeriods); ++q) {
    padded_[static_cast<size_t>(q - lo)] = price_[static_cast<size_t>(q)];
  }
  return padded_.data();
}

PassPeriods HistoryRun::Range(int first) const { return PassPeriods{std::max(first, 1), periods_}; }

void HistoryRun::ComputeAverages(int first) {
  if (averagesFirst_ == first) return;
  averagesFirst_ = first;
  const int nShort = WindowPeriods(params_.shortMav);
  const int nLong = WindowPeriods(params_.longMav);
  const float firstShort = static_cast<float>(first) - params_.shortMav;
  float shortSum = 0.0f;
  float longSum = 0.0f;
  // Primed with the long window's periods before the first period; the short sum with those of
  // them above first - ShortMav.
  for (int q = first - nLong + 1; q <= first - 1; ++q) {
    const float v = PriceAt(price_, q);
    longSum += v;
    if (static_cast<float>(q) > firstShort) shortSum += v;
  }
  for (int p = first; p <= periods_; ++p) {
    const float v = PriceAt(price_, p);
    shortSum += v;
    longSum += v;
    sma_[static_cast<size_t>(p)] = shortSum / params_.shortMav;
    lma_[static_cast<size_t>(p)] = longSum / params_.longMav;
    shortSum -= PriceAt(price_, p - nShort + 1);
    longSum -= PriceAt(price_, p - nLong + 1);
  }
}

PassPeriods HistoryRun::MovingAveragePass(int first) {
  PassPeriods r = Range(first);
  if (r.Empty()) return r;
  ComputeAverages(r.first);
  // The sums of the period before the first are taken as 0, and the votes start at 0.
  float prevSma = 0.0f;
  float prevLma = 0.0f;
  int shortVote = 0;
  int longVote = 0;
  for (int p = r.first; p <= r.last; ++p) {
    const size_t i = static_cast<size_t>(p);
    const float sma = sma_[i];
    const float lma = lma_[i];
    if (int v = ShortMavVote(price_[i], price_[i - 1], sma, prevSma); v != 0) shortVote = v;
    if (int v = LongMavVote(sma, prevSma, lma, prevLma); v != 0) longVote = v;
    SignalRecord& rec = records_.At(p);
    rec.Set(Field::kShortMav, sma);
    rec.Set(Field::kLongMav, lma);
    combined_[i] += static_cast<float>(shortVote);
    combined_[i] += static_cast<float>(longVote);
    votes_[1][i] = static_cast<int8_t>(shortVote);
    votes_[2][i] = static_cast<int8_t>(longVote);
    prevSma = sma;
    prevLma = lma;
  }
  records_.Touch(r.first, r.last);
  return r;
}

PassPeriods HistoryRun::ChannelPass(int first) {
  PassPeriods r = Range(first);
  if (r.Empty()) return r;
  const int n = r.last;
  // The channel base: a running sum of the prices from period 1 divided by 25, the price of t - 24
  // taken out once t > 24.
  float sum = 0.0f;
  for (int t = 1; t <= n; ++t) {
    sum += price_[static_cast<size_t>(t)];
    base_[static_cast<size_t>(t)] = sum / 25.0f;
    if (t > 24) sum -= price_[static_cast<size_t>(t - 24)];
  }
  // The least-squares sums over B(p - 24) .. B(p), for every period from 25 on at once.
  const int p0 = std::max(r.first, 25);
  const int count = n - p0 + 1;
  float* sy = a_.data();
  float* sxy = b_.data();
  const float* base = base_.data();
  for (int i = 0; i < count; ++i) {
    sy[i] = 0.0f;
    sxy[i] = 0.0f;
  }
  for (int k = 1; k <= 25; ++k) {
    const float fk = static_cast<float>(k);
    const float* bk = base + (p0 - 25 + k);
    for (int i = 0; i < count; ++i) {
      sy[i] += bk[i];
      sxy[i] += fk * bk[i];
    }
  }
  for (int p = r.first; p <= n; ++p) {
    const float s = p >= 25 ? sy[p - p0] : 0.0f;
    const float sx = p >= 25 ? sxy[p - p0] : 0.0f;
    const float a = (102.0f * s - 6.0f * sx) / 600.0f;
    const float f25 = (6.0f * sx - 52.0f * s) / 650.0f;
    const float f50 = 2.0f * f25 - a;
    float c = base_[static_cast<size_t>(p)] / 2.0f + f50 / 2.0f;
    if (c < 0.0f) c = 0.0f;
    centre_[static_cast<size_t>(p)] = c;
  }
  float prevCentre = records_.At(r.first - 1).Value(Field::kChannelCentre);
  for (int p = r.first; p <= n; ++p) {
    const size_t i = static_cast<size_t>(p);
    const float c = centre_[i];
    const int vote = ChannelVote(price_[i], price_[i - 1], c, prevCentre, params_.channelWidth);
    records_.At(p).Set(Field::kChannelCentre, c);
    combined_[i] += static_cast<float>(vote);
    votes_[4][i] = static_cast<int8_t>(vote);
    prevCentre = c;
  }
  records_.Touch(r.first, r.last);
  return r;
}

PassPeriods HistoryRun::TrendMovementPass(int first) {
  PassPeriods r = Range(first);
  if (r.Empty()) return r;
  const int n = r.last;
  const float range = params_.trendIndexRange;
  const float looks = params_.backLook + params_.forwardLook;
  // Periods with components: above the index range and above back look + forward look.
  int c0 = r.first;
  while (c0 <= n && !(static_cast<float>(c0) > range && static_cast<float>(c0) > looks)) ++c0;
  if (c0 > n) return PassPeriods{c0, n};

  const int nRange = WindowPeriods(range);
  const int nBack = WindowPeriods(params_.backLook);
  const int nFore = params_.forwardLook > 0.0f ? WindowPeriods(params_.forwardLook)
                                               : -WindowPeriods(-params_.forwardLook);
  const int lo = c0 - nFore - std::max(nBack, 1);
  const float* window = Window(lo, std::max(n, n - nFore));  // period q at q - lo

  float* up = a_.data();    // by period
  float* down = b_.data();  // by period
  // Components of the periods before the pass, as stored; those of periods of the pass without
  // components are 0.
  for (int q = std::max(c0 - nRange + 1, 1); q < r.first; ++q) {
    const SignalRecord& rec = records_.At(q);
    up[q] = rec.Value(Field::kTrendUp);
    down[q] = rec.Value(Field::kTrendDown);
  }
  for (int q = r.first; q < c0; ++q) {
    up[q] = 0.0f;
    down[q] = 0.0f;
  }
  // Highest and lowest prices of the backward and forward windows, for all periods at once.
  const int count = n - c0 + 1;
  float* bh = c_.data();
  float* bl = d_.data();
  float* fh = e_.data();
  float* fl = f_.data();
  {
    const float* start = window + (c0 - nFore - 1 - lo);
    for (int i = 0; i < count; ++i) {
      bh[i] = start[i];
      bl[i] = start[i];
    }
    for (int k = 0; k < nBack; ++k) {
      const float* pk = window + (c0 - nFore - nBack + k - lo);
      for (int i = 0; i < count; ++i) {
        bh[i] = pk[i] > bh[i] ? pk[i] : bh[i];
        bl[i] = pk[i] < bl[i] ? pk[i] : bl[i];
      }
    }
    const float* fstart = window + (c0 - nFore - lo);
    for (int i = 0; i < count; ++i) {
      fh[i] = fstart[i];
      fl[i] = fstart[i];
    }
    for (int k = 0; k <= nFore; ++k) {
      const float* pk = window + (c0 - nFore + k - lo);
      for (int i = 0; i < count; ++i) {
        fh[i] = pk[i] > fh[i] ? pk[i] : fh[i];
        fl[i] = pk[i] < fl[i] ? pk[i] : fl[i];
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    TrendComponents tc = TrendComponentsOf(bh[i], bl[i], fh[i], fl[i], params_.channelWidth);
    up[c0 + i] = RoundToTenth(tc.up);
    down[c0 + i] = RoundToTenth(tc.down);
  }
  // U and D: the rounded components of the index range ending at each period.
  float* uSum = bh;
  float* dSum = bl;
  for (int i = 0; i < count; ++i) {
    uSum[i] = 0.0f;
    dSum[i] = 0.0f;
  }
  for (int j = 1; j <= nRange; ++j) {
    const float* uj = up + (c0 - nRange + j);
    const float* dj = down + (c0 - nRange + j);
    for (int i = 0; i < count; ++i) {
      uSum[i] += uj[i];
      dSum[i] += dj[i];
    }
  }
  for (int i = 0; i < count; ++i) {
    const int p = c0 + i;
    const float tmi = TrendIndex(uSum[i], dSum[i]);
    SignalRecord& rec = records_.At(p);
    rec.Set(Field::kTrendUp, up[p]);
    rec.Set(Field::kTrendDown, down[p]);
    rec.Set(Field::kTrendIndex, tmi);
    const int vote = IndexVote(tmi);
    combined_[static_cast<size_t>(p)] += static_cast<float>(vote);
    votes_[7][static_cast<size_t>(p)] = static_cast<int8_t>(vote);
  }
  records_.Touch(c0, n);
  return PassPeriods{c0, n};
}

PassPeriods HistoryRun::RelativeStrengthPass(int first) {
  const float periodsR = params_.rsiPeriods;
  const float start = static_cast<float>(first) - periodsR;
  int s = start <= 1.0f ? 1 : (start > static_cast<float>(periods_) ? periods_ + 1 : static_cast<int>(std::ceil(start)));
  PassPeriods r{s, periods_};
  if (r.Empty()) return r;
  const int n = r.last;
  const int nR = WindowPeriods(periodsR);
  // Rises and falls of every change up to N; an unchanged price adds 0 to the falls.
  float* rise = a_.data();
  float* fall = b_.data();
  for (int q = 1; q <= n; ++q) {
    const float now = price_[static_cast<size_t>(q)];
    const float before = price_[static_cast<size_t>(q - 1)];
    if (now > before) {
      rise[q] = now - before;
      fall[q] = 0.0f;
    } else {
      rise[q] = 0.0f;
      fall[q] = before - now;
    }
  }
  // Periods below RsiPeriods have no index.
  int p0 = r.first;
  while (p0 <= n && static_cast<float>(p0) < periodsR) {
    records_.At(p0).Set(Field::kRsi, 0.0f);
    votes_[8][static_cast<size_t>(p0)] = 0;
    ++p0;
  }
  const int count = n - p0 + 1;
  if (count > 0) {
    float* rs = c_.data();
    float* fs = d_.data();
    for (int i = 0; i < count; ++i) {
      rs[i] = 0.0f;
      fs[i] = 0.0f;
    }
    for (int j = 1; j <= nR; ++j) {
      const float* rj = rise + (p0 - nR + j);
      const float* fj = fall + (p0 - nR + j);
      for (int i = 0; i < count; ++i) {
        rs[i] += rj[i];
        fs[i] += fj[i];
      }
    }
    for (int i = 0; i < count; ++i) {
      const int p = p0 + i;
      const float rsi = StrengthIndex(rs[i], fs[i]);
      records_.At(p).Set(Field::kRsi, rsi);
      const int vote = IndexVote(rsi);
      combined_[static_cast<size_t>(p)] += static_cast<float>(vote);
      votes_[8][static_cast<size_t>(p)] = static_cast<int8_t>(vote);
    }
  }
  records_.Touch(r.first, n);
  return r;
}

PassPeriods HistoryRun::WeightedAveragePass(int first) {
  PassPeriods r = Range(first);
  if (r.Empty()) return r;
  ComputeAverages(r.first);
  const int n = r.last;
  const int nLong = WindowPeriods(params_.longMav);
  const int nShort = WindowPeriods(params_.shortMav);
  // The divisors alpha^j, j = 1 for the oldest period of the window.
  std::vector<float> divisor(static_cast<size_t>(nLong) + 1);
  float d = params_.weightAlpha;
  for (int j = 1; j <= nLong; ++j) {
    divisor[static_cast<size_t>(j)] = d;
    d *= params_.weightAlpha;
  }
  const int count = n - r.first + 1;
  float* numS = a_.data();
  float* denS = b_.data();
  float* numL = c_.data();
  float* denL = d_.data();
  const float* sma = sma_.data() + r.first;
  const float* lma = lma_.data() + r.first;
  for (int i = 0; i < count; ++i) {
    numS[i] = 0.0f;
    denS[i] = 0.0f;
    numL[i] = 0.0f;
    denL[i] = 0.0f;
  }
  const int lo = r.first - nLong + 1;
  const float* window = Window(lo, n);
  for (int j = 1; j <= nLong; ++j) {
    const float dj = divisor[static_cast<size_t>(j)];
    const float* pj = window + (j - 1);
    for (int i = 0; i < count; ++i) {
      const float x = pj[i];
      const float dev = std::fabs(x - lma[i]);
      numL[i] += dev * x / dj;
      denL[i] += dev / dj;
    }
    if (j >= nLong - nShort + 1) {
      for (int i = 0; i < count; ++i) {
        const float x = pj[i];
        const float dev = std::fabs(x - sma[i]);
        numS[i] += dev * x / dj;
        denS[i] += dev / dj;
      }
    }
  }
  const SignalRecord& before = records_.At(r.first - 1);
  float prev1 = before.Value(Field::kWeightedShort);
  float prev2 = before.Value(Field::kWeightedLong);
  for (int i = 0; i < count; ++i) {
    const int p = r.first + i;
    const float w1 = denS[i] != 0.0f ? numS[i] / denS[i] : 0.0f;
    const float w2 = denL[i] != 0.0f ? numL[i] / denL[i] : 0.0f;
    const int vote = WeightedVote(w1, w2, prev1, prev2);
    SignalRecord& rec = records_.At(p);
    rec.Set(Field::kWeightedShort, w1);
    rec.Set(Field::kWeightedLong, w2);
    combined_[static_cast<size_t>(p)] += static_cast<float>(vote);
    votes_[10][static_cast<size_t>(p)] = static_cast<int8_t>(vote);
    prev1 = w1;
    prev2 = w2;
  }
  records_.Touch(r.first, n);
  return r;
}

PassPeriods HistoryRun::FileCombinedSignal(int first) {
  PassPeriods r = Range(first);
  for (int p = r.first; p <= r.last; ++p) {
    records_.At(p).Set(Field::kCombined, LimitCombined(combined_[static_cast<size_t>(p)]));
  }
  records_.Touch(r.first, r.last);
  return r;
}

int FirstPeriodOf(float firstSignalPeriod, int periods) {
  const float limit = static_cast<float>(periods + 1);
  if (!(firstSignalPeriod < limit)) return periods + 1;
  if (firstSignalPeriod <= 1.0f) return 1;
  return static_cast<int>(std::ceil(firstSignalPeriod));
}

float RaiseFirstPeriod(float e, const std::array<float, 61>& sysParam) {
  for (int slot = 6; slot <= 13; ++slot) {
    if (sysParam[static_cast<size_t>(slot)] >= e) e = sysParam[static_cast<size_t>(slot)] + 1.0f;
  }
  return e;
}

}  // namespace tlx::signals
