// Rounding rules: halves to the even neighbour for stored integers, floor for INT.
#pragma once

#include <cmath>
#include <cstdint>

namespace tlx::platform {

// The one home of rounding to the nearest whole number with halves to the even neighbour
// (122.5 -> 122, 123.5 -> 124), in double and in float.
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

// The same in single precision without a library call, so that loops over floats vectorise: adding
// and taking away 2^23 leaves no fraction bits; values of 2^23 and beyond are whole already. Unlike
// RoundHalfEven a value rounding to zero gives +0.
inline float NearestWhole(float v) {
  const float shift = std::copysign(8388608.0f, v);
  const float r = (v + shift) - shift;
  return std::fabs(v) < 8388608.0f ? r : v;
}

// Rounds (halves to even) and limits to -32768 .. 32767; a value that is not a number gives 0.
inline int16_t SaturatedInt16(float value) {
  float v = value == value ? value : 0.0f;
  v = v < -32768.0f ? -32768.0f : v;
  v = v > 32767.0f ? 32767.0f : v;
  return static_cast<int16_t>(static_cast<int>(NearestWhole(v)));
}

// The largest integer not above v.
inline double Int(double v) { return std::floor(v); }

// Whether a value rounds to a signed 16-bit integer.
inline bool FitsInt16(double v) {
  double r = RoundHalfEven(v);
  return std::isfinite(r) && r >= -32768.0 && r <= 32767.0;
}

// Rounds to a signed 16-bit integer; throws RunError (overflow, number 6) when it does not fit.
int16_t ToInt16(double v, int location);

// A typed number taken as a whole number (halves to even), kept within -1000000..1000000 so that it
// converts safely and still lies beyond every share, sector, period or record number; a value that
// is not a number reads as -1000000.
inline int WholeNumber(float v) {
  if (!(v > -1e6f)) return -1000000;
  if (v > 1e6f) return 1000000;
  return static_cast<int>(RoundHalfEven(v));
}

}  // namespace tlx::platform
