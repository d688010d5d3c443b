// The thirteen signal levels and their names.
#pragma once

#include <string>

namespace tlx::signals {

// The combined signal runs from 12 (strongest sell) through 18 (hold) to 24 (strongest buy);
// the signal level is the combined value - 18, from -6 to +6.
inline constexpr float kHoldCombined = 18.0f;
inline constexpr float kLowestCombined = 12.0f;
inline constexpr float kHighestCombined = 24.0f;

// The 16-character name of a signal level (-6..+6) as the reports and graphs show it,
// "Imperative Buy  " .. "Imperartive Sell". Any other number (7, -7, 0.5 ...) gives "".
std::string SignalLevelName(float level);

// The name of a combined value (12..24): SignalLevelName(combined - 18).
std::string CombinedSignalName(float combined);

// The centred name of a combined value on the analysis display of the price update: 11 and 12
// "Imperative Sell ", 13 .. 23 centred texts, 24 and 25 "Imperative Buy " (15 characters).
// Any other number gives "".
std::string CentredSignalName(float combined);

// A combined value limited to 12..24.
inline float LimitCombined(float combined) {
  if (combined < kLowestCombined) return kLowestCombined;
  if (combined > kHighestCombined) return kHighestCombined;
  return combined;
}

}  // namespace tlx::signals
