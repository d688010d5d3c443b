// The signal record drawn with cairo: a PDF of the tables (laid out as the print jobs are, DejaVu Sans
// Mono on A4, 66 lines to a page) and the charts, and the same charts as PNG pictures.
#pragma once

#include <string>
#include <vector>

#include "platform/path.h"
#include "signal_record/report_text.h"
#include "signal_record/signal_record.h"

namespace tlx::signal_record {

// Where the bars of a bar chart of mean forward return by level stand in a picture of `width` x
// `height`: bar i is level 12 + i, from x to x + w, between the zero line and the bar's end (top <
// bottom). A level without periods has no bar (height 0).
struct Bar {
  double x = 0, w = 0, top = 0, bottom = 0;
  int periods = 0;
};
struct BarLayout {
  double zeroY = 0;
  std::vector<Bar> bars;  // 13, level 12 first
};
BarLayout LayOutBars(double width, double height, const std::vector<ReturnStats>& cells);

// The picture sizes of the PNG charts.
inline constexpr int kBarPictureWidth = 800, kBarPictureHeight = 500;
inline constexpr int kValuePictureWidth = 800, kValuePictureHeight = 500;

// The PDF: the heading and overall level table, the bar charts (four to a page), the value of the
// rule over time against holding and the FTSE 100 (overall, then each detailed share with its
// tables), the share-by-share rule table and the largest-fall table. Written whole through a
// temporary file and a rename; throws when it cannot be written.
void WriteReportPdf(const SystemHistory& history, const Report& report, const TextChoice& choice,
                    const platform::Path& file);

// The charts as PNG pictures in `folder` (made when missing): bars-H.png for each horizon H,
// value-all.png, and value-share-S.png for each detailed share. Returns the files written; throws
// when one cannot be written.
std::vector<platform::Path> WriteReportPngs(const SystemHistory& history, const Report& report,
                                                   const TextChoice& choice, const platform::Path& folder);

}  // namespace tlx::signal_record
