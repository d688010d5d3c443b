/*
 * Turns a signal level or a combined value into its text by indexing two fixed tables. Each number
 * must first pass a test for being whole and in range, and one that fails it gives an empty
 * string, so the index stays inside the table.
 */
#include "signals/signal_levels.h"

#include <array>
#include <cmath>

namespace tlx::signals {
namespace {

// Index = level + 6.
constexpr std::array<const char*, 13> kLevelNames = {
    "Imperartive Sell", "Very Strong Sell", "Strong Sell     ", "Probable Sell   ", "Possible Sell   ",
    "Maybe Sell      ", "Hold            ", "Maybe Buy       ", "Possible Buy    ", "Probable Buy    ",
    "Strong Buy      ", "Very Strong Buy ", "Imperative Buy  ",
};

// Index = combined value - 11.
constexpr std::array<const char*, 15> kCentredNames = {
    "Imperative Sell ", "Imperative Sell ", "Very Strong Sell", "   Strong Sell  ", "  Probable Sell ",
    "  Possible Sell ", "   Maybe Sell   ", "      Hold      ", "   Maybe Buy    ", "  Possible Buy  ",
    "  Probable Buy  ", "   Strong Buy   ", "Very Strong Buy ", "Imperative Buy ",  "Imperative Buy ",
};

// The whole number v when v is one and lies in lo..hi.
bool WholeIn(float v, float lo, float hi) { return v >= lo && v <= hi && std::floor(v) == v; }

}  // namespace

std::string SignalLevelName(float level) {
  // The test has to come before the cast, which would cut 0.5 to 0 and name it as a hold.
  if (!WholeIn(level, -6.0f, 6.0f)) return "";
  return kLevelNames[static_cast<size_t>(static_cast<int>(level) + 6)];
}

// The shift moves the limits too: 25 becomes 7 and gives no name, though CentredSignalName has a
// text for it.
std::string CombinedSignalName(float combined) { return SignalLevelName(combined - kHoldCombined); }

std::string CentredSignalName(float combined) {
  if (!WholeIn(combined, 11.0f, 25.0f)) return "";
  return kCentredNames[static_cast<size_t>(static_cast<int>(combined) - 11)];
}


}  // namespace tlx::signals
