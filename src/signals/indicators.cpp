// The loops over many periods raise no floating-point traps (the program never enables them), so
// the compiler may work out both sides of a choice and pick one, which is what lets the choices of
// several periods run side by side; the values are the same IEEE results either way. (Contraction
// into fused multiply-adds stays off, as everywhere in the program.) The loops are vectorised
// wherever the compiler finds it pays, with a check that the arrays do not overlap where it cannot
// prove it: the cheapest setting refuses every loop that needs such a check or a remainder loop,
// which left most of these loops one period at a time and the passes three times slower. Vector
// forms do each period's operations in its own order, so every stored value is the same.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-trapping-math", "fp-contract=off", "vect-cost-model=dynamic")
#endif

#include "signals/indicators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// ---- kernels ----
//
// The loops over many periods at once: each period's values are formed by exactly the operations,
// in exactly the order, that one period alone would use, so the results do not depend on how many
// periods run side by side. Where the processor offers wider vector registers the loops are built
// again for them (the 256-bit and the 512-bit instruction sets) and the widest form the processor
// has is chosen when the program starts. (The 512-bit set's extra registers and masked operations
// make the loops some 5% faster even where their vectors stay 256 bits wide.)


// (Not in the sanitizer builds: the forms' resolvers run before ThreadSanitizer is ready.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define TLX_VECTOR_FORMS 1
#define TLX_WIDE_LOOPS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TLX_VECTOR_FORMS 0
#define TLX_WIDE_LOOPS
#endif

namespace {

// Eight periods side by side, and the loads, stores and operations on them. A block of 32 periods
// keeps its running sums in registers while the terms of a window are added, oldest first, as one
// period alone would add them.
// (The helpers stay inside this file, so how a 32-byte vector would be passed between files does not
// matter.)
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
constexpr int kBlock = 32;

// Sixteen periods side by side, for the processors with 512-bit vectors.
typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));
inline F16 Load16(const float* p) {
  F16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store16(float* p, F16 v) { std::memcpy(p, &v, sizeof v); }
inline F16 Splat16(float x) {
  F16 v;
  for (int k = 0; k < 16; ++k) v[k] = x;
  return v;
}
// |v| of each lane, as std::fabs: the sign bits cleared (I the integer vector of F's width).
template <class I, class F>
inline F SignCleared(F v) {
  I bits;
  std::memcpy(&bits, &v, sizeof v);
  bits &= 0x7FFFFFFF;
  F out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}
inline F16 Abs16(F16 v) { return SignCleared<I16>(v); }

// Whether the processor has the 512-bit vector instructions (for the loops written for them alone).
inline bool WideVectors() {
#if TLX_VECTOR_FORMS
  static const bool wide = __builtin_cpu_supports("avx512f");
  return wide;
#else
  return false;
#endif
}

// A run of periods in blocks of a whole number of periods: when the periods do not fill the blocks,
// the last block ends at the last period and computes some periods of the block before it again
// (to the same values, as each period's values are its own); a run shorter than one block is
// computed one period at a time.
inline int BlocksOf(int count, int block) { return count >= block ? (count + block - 1) / block : 0; }
inline int BlockStart(int b, int count, int block) { return std::min(b * block, count - block); }

inline F8 Load8(const float* p) {
  F8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store8(float* p, F8 v) { std::memcpy(p, &v, sizeof v); }
inline F8 Splat8(float x) { return F8{x, x, x, x, x, x, x, x}; }
// |v|, as std::fabs: the sign bit cleared.
inline F8 Abs8(F8 v) { return SignCleared<I8>(v); }

// The stored form of a value already scaled, as StoreRounded gives it: a value that is not a number
// is 0, the others are limited to -32768 .. 32767 and rounded as platform::NearestWhole rounds (the
// limit leaves no value that the rounding would pass by, so its test is left out), in a form the
// loops run eight at a time.
inline int32_t RoundedStored(float value) {
  float v = value == value ? value : 0.0f;
  v = v < -32768.0f ? -32768.0f : v;
  v = v > 32767.0f ? 32767.0f : v;
  const float shift = std::copysign(8388608.0f, v);
  return static_cast<int32_t>((v + shift) - shift);
}

// Stored forms of a field's values for a run of periods.
TLX_WIDE_LOOPS void StoreTenths(const float* values, int count, int32_t* out) {
  for (int i = 0; i < count; ++i) out[i] = RoundedStored(values[i] * 10.0f);
}
TLX_WIDE_LOOPS void StoreUnscaled(const float* values, int count, int32_t* out) {
  for (int i = 0; i < count; ++i) out[i] = RoundedStored(values[i]);
}
// A price-like field's values at a coarser unit than the finest (whose steps are the tenths).
TLX_WIDE_LOOPS void StoreSteps(const float* values, int count, int priceUnit, int32_t* out) {
  if (priceUnit == 1) {
    for (int i = 0; i < count; ++i) out[i] = RoundedStored(values[i]);
  } else {
    for (int i = 0; i < count; ++i) out[i] = RoundedStored(values[i] / 10.0f);
  }
}
// Channel centres (StoreField of the centre field): 0 below the floor, 32000 above the ceiling.
TLX_WIDE_LOOPS void StoreCentres(const float* values, int count, int priceUnit, int32_t* out) {
  const float floor = CentreFloor(priceUnit);
  const float ceiling = CentreCeiling(priceUnit);
  auto limited = [&](float value, int32_t steps) {
    return value < floor ? 0 : (value > ceiling ? 32000 : steps);
  };
  if (priceUnit <= 0) {
    for (int i = 0; i < count; ++i) out[i] = limited(values[i], RoundedStored(values[i] * 10.0f));
  } else if (priceUnit == 1) {
    for (int i = 0; i < count; ++i) out[i] = limited(values[i], RoundedStored(values[i]));
  } else {
    for (int i = 0; i < count; ++i) out[i] = limited(values[i], RoundedStored(values[i] / 10.0f));
  }
}

#if TLX_VECTOR_FORMS
// The stored forms of a run of values on processors with 512-bit vectors, sixteen at a time, as
// RoundedStored gives them, with the value scaled first; with `limited` (the centres), a value
// below `floor` is stored as 0 and one above `ceiling` as 32000. (The last sixteen end at the end
// of the run, as in the blocked loops; a run shorter than sixteen is stored one value at a time.)
enum class Scale { kTimesTen, kAsIs, kTenth };
__attribute__((target("avx512f"))) void StoreRun16(const float* values, int count, Scale scale, bool limited,
                                                   float floor, float ceiling, int32_t* out) {
  const auto scaled = [scale](float x) {
    return scale == Scale::kTimesTen ? x * 10.0f : (scale == Scale::kTenth ? x / 10.0f : x);
  };
  const auto stored = [&](float x) {
    const int32_t steps = RoundedStored(scaled(x));
    return limited ? (x < floor ? 0 : (x > ceiling ? 32000 : steps)) : steps;
  };
  const int blocks = BlocksOf(count, 16);
  for (int blk = 0; blk < blocks; ++blk) {
    const int i = BlockStart(blk, count, 16);
    const F16 x = Load16(values + i);
    F16 v = scale == Scale::kTimesTen ? x * 10.0f : (scale == Scale::kTenth ? x / 10.0f : x);
    v = v == v ? v : 0.0f;
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    // (The sign of v on 2^23: std::copysign, on the bits.)
    I16 bits;
    std::memcpy(&bits, &v, sizeof v);
    const I16 shiftBits = (bits & static_cast<int32_t>(0x80000000u)) | 0x4B000000;
    F16 shift;
    std::memcpy(&shift, &shiftBits, sizeof shift);
    I16 steps = __builtin_convertvector((v + shift) - shift, I16);
    if (limited) {
      steps = x > ceiling ? 32000 : steps;
      steps = x < floor ? 0 : steps;
    }
    std::memcpy(out + i, &steps, sizeof steps);
  }
  for (int i = blocks > 0 ? count : 0; i < count; ++i) out[i] = stored(values[i]);
}
#endif


// Stored values placed in one field of a run of records.
TLX_WIDE_LOOPS void PlaceField(const int32_t* stored, int count, SignalRecord* records, int field) {
  for (int i = 0; i < count; ++i) records[i][field] = static_cast<int16_t>(stored[i]);
}

// The least-squares centre of the periods p0 .. p0 + count - 1 (all from 25 on) from the channel base
// (indexed by period); sy and sxy are work areas for the sums.
TLX_WIDE_LOOPS void RegressionCentres(const float* base, int p0, int count, float* sy, float* sxy, float* centre) {
  // The sums of the base over the 25 periods ending at each period, and of the base times its place
  // (1 the oldest, 25 the newest).
  const float* b0 = base + (p0 - 25);
  // (32 periods to a block, so that eight sums are formed side by side and their additions follow
  // one another without waiting.)
  const int blocks = BlocksOf(count, kBlock);
  for (int blk = 0; blk < blocks; ++blk) {
    const int i = BlockStart(blk, count, kBlock);
    F8 s0{}, s1{}, s2{}, s3{}, x0{}, x1{}, x2{}, x3{};
    for (int k = 1; k <= 25; ++k) {
      const F8 fk = Splat8(static_cast<float>(k));
      const float* bk = b0 + k + i;
      const F8 v0 = Load8(bk), v1 = Load8(bk + 8), v2 = Load8(bk + 16), v3 = Load8(bk + 24);
      s0 += v0;
      s1 += v1;
      s2 += v2;
      s3 += v3;
      x0 += fk * v0;
      x1 += fk * v1;
      x2 += fk * v2;
      x3 += fk * v3;
    }
    Store8(sy + i, s0);
    Store8(sy + i + 8, s1);
    Store8(sy + i + 16, s2);
    Store8(sy + i + 24, s3);
    Store8(sxy + i, x0);
    Store8(sxy + i + 8, x1);
    Store8(sxy + i + 16, x2);
    Store8(sxy + i + 24, x3);
  }
  for (int i = blocks > 0 ? count : 0; i < count; ++i) {
    float s = 0.0f;
    float sx = 0.0f;
    for (int k = 1; k <= 25; ++k) {
      s += b0[k + i];
      sx += static_cast<float>(k) * b0[k + i];
    }
    sy[i] = s;
    sxy[i] = sx;
  }
  const float* bp = base + p0;
  for (int q = 0; q < count; ++q) {
    const float a = (102.0f * sy[q] - 6.0f * sxy[q]) / 600.0f;
    const float f25 = (6.0f * sxy[q] - 52.0f * sy[q]) / 650.0f;
    const float f50 = 2.0f * f25 - a;
    const float c = bp[q] / 2.0f + f50 / 2.0f;
    centre[q] = c < 0.0f ? 0.0f : c;
  }
}

// Channel votes of a run of periods: price, previous price, centre and previous centre side by side.
TLX_WIDE_LOOPS void ChannelVotes(const float* price, const float* prevPrice, const float* centre,
                                 const float* prevCentre, int count, ChannelBands bands, float* vote) {
  for (int i = 0; i < count; ++i) vote[i] = ChannelVoteValue(price[i], prevPrice[i], centre[i], prevCentre[i], bands);
}

// The highest and lowest of a price (first[0]) and the `terms` prices from[0], from[1], .. , for
// sixteen periods side by side (first and from indexed by the first of them) and for one alone.
__attribute__((always_inline)) inline void HighLow16(const float* first, const float* from, int terms, float* high,
                                                     float* low) {
  F8 h0 = Load8(first), h1 = Load8(first + 8);
  F8 l0 = h0, l1 = h1;
  for (int k = 0; k < terms; ++k) {
    const F8 x0 = Load8(from + k), x1 = Load8(from + k + 8);
    h0 = x0 > h0 ? x0 : h0;
    h1 = x1 > h1 ? x1 : h1;
    l0 = x0 < l0 ? x0 : l0;
    l1 = x1 < l1 ? x1 : l1;
  }
  Store8(high, h0);
  Store8(high + 8, h1);
  Store8(low, l0);
  Store8(low + 8, l1);
}
inline void HighLow(const float* first, const float* from, int terms, float* high, float* low) {
  float h = first[0], l = first[0];
  for (int k = 0; k < terms; ++k) {
    const float x = from[k];
    h = x > h ? x : h;
    l = x < l ? x : l;
  }
  *high = h;
  *low = l;
}

// Trend components of a run of periods, rounded to one decimal. `window` holds the prices from
// period lo on; the run starts at period c0.
TLX_WIDE_LOOPS void TrendComponentRun(const float* window, int lo, int c0, int count, int nBack, int nFore,
                                      float width, float* bh, float* bl, float* fh, float* fl, float* up,
                                      float* down) {
  // The highest and lowest prices of both windows, sixteen periods at a time in registers.
  const float* start = window + (c0 - nFore - 1 - lo);
  const float* back = window + (c0 - nFore - nBack - lo);
  const float* fore = window + (c0 - nFore - lo);
  const int blocks = BlocksOf(count, 16);
  for (int blk = 0; blk < blocks; ++blk) {
    const int i = BlockStart(blk, count, 16);
    HighLow16(start + i, back + i, nBack, bh + i, bl + i);
    HighLow16(fore + i, fore + i, nFore + 1, fh + i, fl + i);
  }
  for (int i = blocks > 0 ? count : 0; i < count; ++i) {
    HighLow(start + i, back + i, nBack, bh + i, bl + i);
    HighLow(fore + i, fore + i, nFore + 1, fh + i, fl + i);
  }
  for (int i = 0; i < count; ++i) {
    float u = 0.0f;
    float d = 0.0f;
    TrendComponentValues(bh[i], bl[i], fh[i], fl[i], width, u, d);
    up[i] = RoundToTenth(u);
    down[i] = RoundToTenth(d);
  }
}

// Sums over a window of n terms ending at each period of a run, oldest first: out[i] = terms[i + 1]
// + .. + terms[i + n] for two series at once; then the index of the two sums.
TLX_WIDE_LOOPS void WindowSums(const float* a, const float* b, int n, int count, float* sa, float* sb) {
  const int blocks = BlocksOf(count, kBlock);
  for (int blk = 0; blk < blocks; ++blk) {
    const int i = BlockStart(blk, count, kBlock);
    F8 a0{}, a1{}, a2{}, a3{}, b0{}, b1{}, b2{}, b3{};
    for (int j = 1; j <= n; ++j) {
      const float* aj = a + j + i;
      const float* bj = b + j + i;
      a0 += Load8(aj);
      a1 += Load8(aj + 8);
      a2 += Load8(aj + 16);
      a3 += Load8(aj + 24);
      b0 += Load8(bj);
      b1 += Load8(bj + 8);
      b2 += Load8(bj + 16);
      b3 += Load8(bj + 24);
    }
    Store8(sa + i, a0);
    Store8(sa + i + 8, a1);
    Store8(sa + i + 16, a2);
    Store8(sa + i + 24, a3);
    Store8(sb + i, b0);
    Store8(sb + i + 8, b1);
    Store8(sb + i + 16, b2);
    Store8(sb + i + 24, b3);
  }
  for (int i = blocks > 0 ? count : 0; i < count; ++i) {
    float accA = 0.0f;
    float accB = 0.0f;
    for (int j = 1; j <= n; ++j) {
      accA += a[j + i];
      accB += b[j + i];
    }
    sa[i] = accA;
    sb[i] = accB;
  }
}

TLX_WIDE_LOOPS void TrendIndices(const float* u, const float* d, int count, float* index, float* vote) {
  for (int i = 0; i < count; ++i) {
    index[i] = TrendIndex(u[i], d[i]);
    vote[i] = IndexVoteValue(index[i]);
  }
}

TLX_WIDE_LOOPS void StrengthIndices(const float* rises, const float* falls, int count, float* index, float* vote) {
  for (int i = 0; i < count; ++i) {
    index[i] = StrengthIndex(rises[i], falls[i]);
    vote[i] = IndexVoteValue(index[i]);
  }
}

// Rises and falls of the changes of periods 1..n (an unchanged price adds 0 to the falls).
TLX_WIDE_LOOPS void Changes(const float* price, int n, float* rise, float* fall) {
  for (int q = 1; q <= n; ++q) {
    const float now = price[q];
    const float before = price[q - 1];
    const bool up = now > before;
    rise[q] = up ? now - before : 0.0f;
    fall[q] = up ? 0.0f : before - now;
  }
}

// The weighted sums of the i-th period of a run alone (see WeightedSums); the short window's terms
// are those from the shortFrom-th on.
inline void WeightedSumsOfPeriod(const float* window, const float* sma, const float* lma, const float* divisor,
                                 int nLong, int shortFrom, int i, float* numS, float* denS, float* numL,
                                 float* denL) {
  float nS = 0.0f, dS = 0.0f, nL = 0.0f, dL = 0.0f;
  for (int j = 1; j <= nLong; ++j) {
    const float dj = divisor[j];
    const float x = window[(j - 1) + i];
    const float devL = std::fabs(x - lma[i]);
    nL += devL * x / dj;
    dL += devL / dj;
    if (j >= shortFrom) {
      const float devS = std::fabs(x - sma[i]);
      nS += devS * x / dj;
      dS += devS / dj;
    }
  }
  numS[i] = nS;
  denS[i] = dS;
  numL[i] = nL;
  denL[i] = dL;
}

// The weighted sums with eight periods in each vector (see WeightedSums).
TLX_WIDE_LOOPS void WeightedSums8(const float* window, const float* sma, const float* lma, const float* divisor,
                                 int nLong, int nShort, int count, float* numS, float* denS, float* numL,
                                 float* denL) {
  const int shortFrom = nLong - nShort + 1;
  const int blocks = BlocksOf(count, 16);
  for (int blk = 0; blk < blocks; ++blk) {
    const int i = BlockStart(blk, count, 16);
    F8 nS0{}, nS1{}, dS0{}, dS1{}, nL0{}, nL1{}, dL0{}, dL1{};
    const F8 l0 = Load8(lma + i), l1 = Load8(lma + i + 8);
    const F8 m0 = Load8(sma + i), m1 = Load8(sma + i + 8);
    for (int j = 1; j <= nLong; ++j) {
      const F8 dj = Splat8(divisor[j]);
      const F8 x0 = Load8(window + (j - 1) + i);
      const F8 x1 = Load8(window + (j - 1) + i + 8);
      const F8 e0 = Abs8(x0 - l0);
      const F8 e1 = Abs8(x1 - l1);
      nL0 += e0 * x0 / dj;
      nL1 += e1 * x1 / dj;
      dL0 += e0 / dj;
      dL1 += e1 / dj;
      if (j >= shortFrom) {
        const F8 g0 = Abs8(x0 - m0);
        const F8 g1 = Abs8(x1 - m1);
        nS0 += g0 * x0 / dj;
        nS1 += g1 * x1 / dj;
        dS0 += g0 / dj;
        dS1 += g1 / dj;
      }
    }
    Store8(numS + i, nS0);
    Store8(numS + i + 8, nS1);
    Store8(denS + i, dS0);
    Store8(denS + i + 8, dS1);
    Store8(numL + i, nL0);
    Store8(numL + i + 8, nL1);
    Store8(denL + i, dL0);
    Store8(denL + i + 8, dL1);
  }
  for (int i = blocks > 0 ? count : 0; i < count; ++i) {
    WeightedSumsOfPeriod(window, sma, lma, divisor, nLong, shortFrom, i, numS, denS, numL, denL);
  }
}

#if TLX_VECTOR_FORMS
// The weighted sums with sixteen periods in each vector, for the processors with 512-bit vectors.
__attribute__((target("avx512f"))) void WeightedSums16(const float* window, const float* sma, const float* lma,
                                                       const float* divisor, int nLong, int nShort, int count,
                                                       float* numS, float* denS, float* numL, float* denL) {
  const int shortFrom = nLong - nShort + 1;
  const int blocks = BlocksOf(count, 16);
  for (int blk = 0; blk < blocks; ++blk) {
    const int i = BlockStart(blk, count, 16);
    F16 nS{}, dS{}, nL{}, dL{};
    const F16 l = Load16(lma + i);
    const F16 m = Load16(sma + i);
    for (int j = 1; j <= nLong; ++j) {
      const F16 dj = Splat16(divisor[j]);
      const F16 x = Load16(window + (j - 1) + i);
      const F16 e = Abs16(x - l);
      nL += e * x / dj;
      dL += e / dj;
      if (j >= shortFrom) {
        const F16 g = Abs16(x - m);
        nS += g * x / dj;
        dS += g / dj;
      }
    }
    Store16(numS + i, nS);
    Store16(denS + i, dS);
    Store16(numL + i, nL);
    Store16(denL + i, dL);
  }
  for (int i = blocks > 0 ? count : 0; i < count; ++i) {
    WeightedSumsOfPeriod(window, sma, lma, divisor, nLong, shortFrom, i, numS, denS, numL, denL);
  }
}
#endif

// The weighted sums of a run of periods: `window` holds the prices from the oldest period of the
// first period's long window on; the j-th period of each window has divisor[j]. (Their divisions
// bound them: a processor with 512-bit vectors divides sixteen floats in about the time it takes
// for eight, so there each vector holds sixteen periods; the processors with 256-bit vectors do
// better with two vectors of eight.)
void WeightedSums(const float* window, const float* sma, const float* lma, const float* divisor, int nLong,
                  int nShort, int count, float* numS, float* denS, float* numL, float* denL) {
#if TLX_VECTOR_FORMS
  if (WideVectors()) {
    WeightedSums16(window, sma, lma, divisor, nLong, nShort, count, numS, denS, numL, denL);
    return;
  }
#endif
  WeightedSums8(window, sma, lma, divisor, nLong, nShort, count, numS, denS, numL, denL);
}

TLX_WIDE_LOOPS void WeightedAverages(const float* numS, const float* denS, const float* numL, const float* denL,
                                     int count, float* w1, float* w2) {
  for (int i = 0; i < count; ++i) {
    const float a = numS[i] / denS[i];
    const float b = numL[i] / denL[i];
    w1[i] = denS[i] != 0.0f ? a : 0.0f;
    w2[i] = denL[i] != 0.0f ? b : 0.0f;
  }
}

TLX_WIDE_LOOPS void WeightedVotes(const float* w1, const float* w2, const float* prev1, const float* prev2, int count,
                                  float* vote) {
  for (int i = 0; i < count; ++i) vote[i] = WeightedVoteValue(w1[i], w2[i], prev1[i], prev2[i]);
}

// The moving-average conditions of a run of periods (before any vote is kept from period to period).
TLX_WIDE_LOOPS void MavVotes(const float* price, const float* sma, const float* lma, int count, float* shortVote,
                             float* longVote) {
  for (int i = 0; i < count; ++i) {
    shortVote[i] = ShortMavVoteValue(price[i], price[i - 1], sma[i], sma[i - 1]);
    longVote[i] = LongMavVoteValue(sma[i], sma[i - 1], lma[i], lma[i - 1]);
  }
}

TLX_WIDE_LOOPS void LimitedCombined(const float* combined, int count, float* out) {
  for (int i = 0; i < count; ++i) {
    const float c = combined[i];
    out[i] = c < kLowestCombined ? kLowestCombined : (c > kHighestCombined ? kHighestCombined : c);
  }
}

// Each of a run of values divided by d.
TLX_WIDE_LOOPS void DivideRun(float* values, int count, float d) {
  for (int i = 0; i < count; ++i) values[i] = values[i] / d;
}

TLX_WIDE_LOOPS void AddVotes(const float* vote, int count, float* combined) {
  for (int i = 0; i < count; ++i) combined[i] += vote[i];
}

// The channel base: a running sum of the prices from period 1 divided by 25, the price 24 periods
// back taken out from period 25 on; Step(t) keeps the sum of period t, after those before it (the
// sums are then divided by 25 in one run).
struct BaseSums {
  BaseSums(const PriceHistory& price, std::array<float, kSeriesLength + 8>& base) : price(price), base(base) {}
  void Step(int t) {
    sum += price[static_cast<size_t>(t)];
    base[static_cast<size_t>(t)] = sum;
    if (t > 24) sum -= price[static_cast<size_t>(t - 24)];
  }
  const PriceHistory& price;
  std::array<float, kSeriesLength + 8>& base;
  float sum = 0.0f;
};

}  // namespace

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

void HistoryRun::Put(int field, int first, int count, const float* values) {
  int32_t* stored = stored_.data();
  const int unit = records_.PriceUnit();
#if TLX_VECTOR_FORMS
  if (WideVectors()) {
    const bool priced = FieldPriceLike(field) && unit > 0;
    const Scale scale = FieldUnscaled(field) ? Scale::kAsIs
                        : !priced              ? Scale::kTimesTen
                        : unit == 1            ? Scale::kAsIs
                                               : Scale::kTenth;
    const bool centre = field == Field::kChannelCentre;
    StoreRun16(values, count, scale, centre, CentreFloor(unit), CentreCeiling(unit), stored);
    PlaceField(stored, count, &records_.At(first), field);
    return;
  }
#endif
  if (FieldUnscaled(field)) StoreUnscaled(values, count, stored);
  else if (field == Field::kChannelCentre) StoreCentres(values, count, unit, stored);
  else if (FieldPriceLike(field) && unit > 0) StoreSteps(values, count, unit, stored);
  else StoreTenths(values, count, stored);
  PlaceField(stored, count, &records_.At(first), field);
}

void HistoryRun::Cast(int slot, int first, int count, const float* vote) {
  AddVotes(vote, count, combined_.data() + first);
  int8_t* votes = signals_[static_cast<size_t>(slot)].data() + first;
  for (int i = 0; i < count; ++i) votes[i] = static_cast<int8_t>(vote[i]);
}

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
  const int lo = std::min(first - nLong + 1, first - nShort + 1);
  const float* window = Window(lo, periods_);  // period q at q - lo
  auto average = [&](int p) {
    const float v = window[p - lo];
    shortSum += v;
    longSum += v;
    sma_[static_cast<size_t>(p)] = shortSum;
    lma_[static_cast<size_t>(p)] = longSum;
    shortSum -= window[p - nShort + 1 - lo];
    longSum -= window[p - nLong + 1 - lo];
  };
  // The running sums are kept, and divided by the lengths afterwards, many periods at a time: the
  // loop then only waits on each sum's last addition. The channel base is formed in the same loop
  // when it is not yet formed, so that its sum and these advance side by side.
  if (baseFormed_) {
    for (int p = first; p <= periods_; ++p) average(p);
  } else {
    BaseSums base(price_, base_);
    int t = 1;
    for (; t < first && t <= periods_; ++t) base.Step(t);
    for (int p = first; p <= periods_; ++p) {
      average(p);
      if (t <= periods_) base.Step(t++);
    }
    for (; t <= periods_; ++t) base.Step(t);
    DivideRun(base_.data() + 1, periods_, 25.0f);
    baseFormed_ = true;
  }
  const int count = periods_ - first + 1;
  if (count > 0) {
    DivideRun(sma_.data() + first, count, params_.shortMav);
    DivideRun(lma_.data() + first, count, params_.longMav);
  }
}

PassPeriods HistoryRun::MovingAveragePass(int first) {
  PassPeriods r = Range(first);
  if (r.Empty()) return r;
  ComputeAverages(r.first);
  const int count = r.last - r.first + 1;
  // The averages of the period before the first are taken as 0, and the votes start at 0; a vote
  // keeps its value through the periods where neither of its conditions holds.
  const size_t before = static_cast<size_t>(r.first - 1);
  const float keptSma = sma_[before];
  const float keptLma = lma_[before];
  sma_[before] = 0.0f;
  lma_[before] = 0.0f;
  float* shortVotes = a_.data();
  float* longVotes = b_.data();
  MavVotes(price_.data() + r.first, sma_.data() + r.first, lma_.data() + r.first, count, shortVotes, longVotes);
  sma_[before] = keptSma;
  lma_[before] = keptLma;
  // (On the votes' bits: a vote of 0 is +0, all bits clear; the vote cast where it is not 0, else
  // the vote kept, chosen without a branch.)
  uint32_t shortVote = 0;
  uint32_t longVote = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t sv;
    uint32_t lv;
    std::memcpy(&sv, shortVotes + i, sizeof sv);
    std::memcpy(&lv, longVotes + i, sizeof lv);
    shortVote = sv != 0 ? sv : shortVote;
    longVote = lv != 0 ? lv : longVote;
    std::memcpy(shortVotes + i, &shortVote, sizeof shortVote);
    std::memcpy(longVotes + i, &longVote, sizeof longVote);
  }
  Put(Field::kShortMav, r.first, count, sma_.data() + r.first);
  Put(Field::kLongMav, r.first, count, lma_.data() + r.first);
  Cast(Field::kShortMav, r.first, count, shortVotes);
  Cast(Field::kLongMav, r.first, count, longVotes);
  records_.Touch(r.first, r.last);
  return r;
}

PassPeriods HistoryRun::ChannelPass(int first) {
  PassPeriods r = Range(first);
  if (r.Empty()) return r;
  const int n = r.last;
  if (!baseFormed_) {
    BaseSums base(price_, base_);
    for (int t = 1; t <= n; ++t) base.Step(t);
    DivideRun(base_.data() + 1, n, 25.0f);
    baseFormed_ = true;
  }
  // Before period 25 the regression sums are 0, so the centre is half the period's base; from 25 on
  // it comes from the least-squares line through the bases of the last 25 periods.
  for (int p = r.first; p <= std::min(n, 24); ++p) {
    const float a = (102.0f * 0.0f - 6.0f * 0.0f) / 600.0f;
    const float f25 = (6.0f * 0.0f - 52.0f * 0.0f) / 650.0f;
    const float f50 = 2.0f * f25 - a;
    const float c = base_[static_cast<size_t>(p)] / 2.0f + f50 / 2.0f;
    centre_[static_cast<size_t>(p)] = c < 0.0f ? 0.0f : c;
  }
  const int p0 = std::max(r.first, 25);
  if (p0 <= n) RegressionCentres(base_.data(), p0, n - p0 + 1, a_.data(), b_.data(), centre_.data() + p0);
  // The previous centre: for the first period the stored one, then the one just computed.
  const int count = n - r.first + 1;
  float* prevCentre = c_.data();
  prevCentre[0] = records_.At(r.first - 1).Value(Field::kChannelCentre, records_.PriceUnit());
  for (int i = 1; i < count; ++i) prevCentre[i] = centre_[static_cast<size_t>(r.first + i - 1)];
  float* vote = d_.data();
  ChannelVotes(price_.data() + r.first, price_.data() + r.first - 1, centre_.data() + r.first, prevCentre, count,
               ChannelBands(params_.channelWidth), vote);
  Put(Field::kChannelCentre, r.first, count, centre_.data() + r.first);
  Cast(Field::kChannelCentre, r.first, count, vote);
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
  const int count = n - c0 + 1;
  // The components by period: as stored for the periods before the pass, 0 for the periods of the
  // pass without components, then those of the pass, rounded to one decimal.
  float* up = a_.data();
  float* down = b_.data();
  for (int q = std::max(c0 - nRange + 1, 1); q < r.first; ++q) {
    const SignalRecord& rec = records_.At(q);
    up[q] = rec.Value(Field::kTrendUp, records_.PriceUnit());
    down[q] = rec.Value(Field::kTrendDown, records_.PriceUnit());
  }
  for (int q = r.first; q < c0; ++q) {
    up[q] = 0.0f;
    down[q] = 0.0f;
  }
  const int lo = c0 - nFore - std::max(nBack, 1);
  const float* window = Window(lo, std::max(n, n - nFore));  // period q at q - lo
  TrendComponentRun(window, lo, c0, count, nBack, nFore, params_.channelWidth, c_.data(), d_.data(), e_.data(),
                    f_.data(), up + c0, down + c0);
  // The sums of the up and down components over the index range ending at each period, and the index.
  float* uSum = c_.data();
  float* dSum = d_.data();
  WindowSums(up + (c0 - nRange), down + (c0 - nRange), nRange, count, uSum, dSum);
  float* index = e_.data();
  float* vote = f_.data();
  TrendIndices(uSum, dSum, count, index, vote);
  Put(Field::kTrendUp, c0, count, up + c0);
  Put(Field::kTrendDown, c0, count, down + c0);
  Put(Field::kTrendIndex, c0, count, index);
  Cast(Field::kTrendIndex, c0, count, vote);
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
  float* rise = a_.data();
  float* fall = b_.data();
  Changes(price_.data(), n, rise, fall);
  // Periods below RsiPeriods have no index, and nor has a period whose changes would begin with
  // one from period 0, which has no price.
  int p0 = r.first;
  while (p0 <= n && (static_cast<float>(p0) < periodsR || p0 - nR < 1)) {
    records_.At(p0).Set(Field::kRsi, 0.0f, records_.PriceUnit());
    signals_[Field::kRsi][static_cast<size_t>(p0)] = 0;
    ++p0;
  }
  const int count = n - p0 + 1;
  if (count > 0) {
    float* rs = c_.data();
    float* fs = d_.data();
    WindowSums(rise + (p0 - nR), fall + (p0 - nR), nR, count, rs, fs);
    float* index = e_.data();
    float* vote = f_.data();
    StrengthIndices(rs, fs, count, index, vote);
    Put(Field::kRsi, p0, count, index);
    Cast(Field::kRsi, p0, count, vote);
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
  // (Held on the stack for the usual lengths.)
  std::array<float, 128> held;
  std::vector<float> longer;
  float* divisor = held.data();
  if (nLong + 1 > static_cast<int>(held.size())) {
    longer.resize(static_cast<size_t>(nLong) + 1);
    divisor = longer.data();
  }
  float d = params_.weightAlpha;
  for (int j = 1; j <= nLong; ++j) {
    divisor[j] = d;
    d *= params_.weightAlpha;
  }
  const int count = n - r.first + 1;
  const int lo = r.first - nLong + 1;
  WeightedSums(Window(lo, n), sma_.data() + r.first, lma_.data() + r.first, divisor, nLong, nShort, count,
               a_.data(), b_.data(), c_.data(), d_.data());
  float* w1 = e_.data() + 1;
  float* w2 = f_.data() + 1;
  WeightedAverages(a_.data(), b_.data(), c_.data(), d_.data(), count, w1, w2);
  // The previous averages: for the first period the stored ones.
  const SignalRecord& before = records_.At(r.first - 1);
  w1[-1] = before.Value(Field::kWeightedShort, records_.PriceUnit());
  w2[-1] = before.Value(Field::kWeightedLong, records_.PriceUnit());
  float* vote = a_.data();
  WeightedVotes(w1, w2, w1 - 1, w2 - 1, count, vote);
  Put(Field::kWeightedShort, r.first, count, w1);
  Put(Field::kWeightedLong, r.first, count, w2);
  Cast(Field::kWeightedShort, r.first, count, vote);
  records_.Touch(r.first, n);
  return r;
}

PassPeriods HistoryRun::FileCombinedSignal(int first) {
  PassPeriods r = Range(first);
  if (r.Empty()) return r;
  const int count = r.last - r.first + 1;
  LimitedCombined(combined_.data() + r.first, count, a_.data());
  Put(Field::kCombined, r.first, count, a_.data());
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
