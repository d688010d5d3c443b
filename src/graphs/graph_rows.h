// The rows of GraphSignals, the lines a graph draws beside the prices (columns 1..100 the points).
// Rows 1..11 hold the signal record's fields of the same numbers (signals::Field), the combined
// signal limited to 12..24, except for the rows below, which take the place of fields no graph
// draws as they stand.
#pragma once

#include "signals/signal_file.h"

namespace tlx::graphs::GraphRow {

// The FTSE 100 over the window once the graph data is loaded (in place of the channel direction).
inline constexpr int kFtse = signals::Field::kChannelTrend;
// The channel's upper and lower bands: the centre plus and less the channel width, in per cent (in
// place of the trend components).
inline constexpr int kUpperBand = signals::Field::kTrendUp;
inline constexpr int kLowerBand = signals::Field::kTrendDown;
// The share's sector index, or the sector's own.
inline constexpr int kSector = 12;
// The last row a graph draws.
inline constexpr int kLast = kSector;

}  // namespace tlx::graphs::GraphRow
