#include "signal_record/report_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "frontend/cairo_library.h"
#include "frontend/png_file.h"
#include "platform/data_dir.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "platform/locations.h"
#include "platform/print_job.h"

namespace tlx::signal_record {
namespace {

// The cairo library, loaded with the first chart.
const frontend::CairoLibrary& Cairo() { return frontend::CairoLibrary::Get(); }

constexpr double kA4Width = 595.276;  // points, portrait
constexpr double kA4Height = 841.89;
constexpr double kMargin = 36;
constexpr const char* kFont = "DejaVu Sans Mono";
constexpr const char* kChartFont = "DejaVu Sans";
// Where a PDF that cannot be written is reported.
constexpr int kPdfCreateLocation = platform::Location::kReportPdfCreate;
constexpr int kPdfWriteLocation = platform::Location::kReportPdfWrite;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kRise{0.10, 0.50, 0.15};
constexpr Rgb kFallColour{0.75, 0.12, 0.10};
constexpr Rgb kRuleColour{0.10, 0.25, 0.75};
constexpr Rgb kHoldColour{0.45, 0.45, 0.45};
constexpr Rgb kIndexColour{0.90, 0.50, 0.05};

void Colour(cairo_t* cr, Rgb c) { Cairo().cairo_set_source_rgb(cr, c.r, c.g, c.b); }

std::string Format(const char* pattern, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, args...);
  return buf;
}

void Text(cairo_t* cr, double x, double y, const std::string& s, double size, double alignX = 0, bool bold = false) {
  Cairo().cairo_select_font_face(cr, kChartFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  Cairo().cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  Cairo().cairo_text_extents(cr, s.c_str(), &e);
  Cairo().cairo_move_to(cr, x - alignX * e.x_advance, y);
  Cairo().cairo_show_text(cr, s.c_str());
}

// The chart areas inside a picture of width x height.
struct Frame {
  double left, top, right, bottom;
};
Frame BarFrame(double width, double height) { return {width * 0.09, height * 0.12, width * 0.98, height * 0.68}; }
Frame ValueFrame(double width, double height) { return {width * 0.10, height * 0.12, width * 0.97, height * 0.82}; }

// A round step for about `count` ticks over `span`.
double TickStep(double span, int count) {
  if (span <= 0) return 1;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

void DrawBars(cairo_t* cr, double width, double height, const std::vector<ReturnStats>& cells, const std::string& title) {
  const BarLayout layout = LayOutBars(width, height, cells);
  const Frame f = BarFrame(width, height);
  const double unit = height / 500.0;
  Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, width / 2, height * 0.06, title, 16 * unit, 0.5, true);
  // The scale: the largest mean either side of 0.
  double most = 0;
  for (const ReturnStats& s : cells) {
    if (s.periods > 0) most = std::max(most, std::fabs(s.mean));
  }
  if (most == 0) most = 0.01;
  const double step = TickStep(most * 100, 4);
  const double perPercent = (f.bottom - f.top) / 2 / (most * 100 * 1.15);
  Cairo().cairo_set_line_width(cr, 0.5 * unit);
  for (double v = -std::floor(most * 100 * 1.15 / step) * step; v <= most * 100 * 1.15 + 1e-9; v += step) {
    const double y = layout.zeroY - v * perPercent;
    Cairo().cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    Cairo().cairo_move_to(cr, f.left, y);
    Cairo().cairo_line_to(cr, f.right, y);
    Cairo().cairo_stroke(cr);
    Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, f.left - 4 * unit, y + 4 * unit, std::fabs(v) < 1e-9 ? std::string("0%") : Format("%+g%%", v), 11 * unit, 1);
  }
  for (size_t i = 0; i < layout.bars.size(); ++i) {
    const Bar& b = layout.bars[i];
    const ReturnStats& s = cells[i];
    if (b.periods > 0) {
      Colour(cr, s.mean >= 0 ? kRise : kFallColour);
      Cairo().cairo_rectangle(cr, b.x, b.top, b.w, std::max(b.bottom - b.top, 0.0));
      Cairo().cairo_fill(cr);
    }
    Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
    // The count on the bar (above a rise, below a fall).
    const double cx = b.x + b.w / 2;
    const bool up = s.periods == 0 || s.mean >= 0;
    Text(cr, cx, up ? b.top - 4 * unit : b.bottom + 13 * unit, std::to_string(s.periods), 11 * unit, 0.5);
    // The level's name below the chart, turned up to the right so that it ends under its bar.
    Cairo().cairo_save(cr);
    Cairo().cairo_translate(cr, cx + 4 * unit, f.bottom + 8 * unit);
    Cairo().cairo_rotate(cr, -M_PI / 4);
    Cairo().cairo_select_font_face(cr, kChartFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    Cairo().cairo_set_font_size(cr, 11 * unit);
    const std::string name = LevelName(kLowestLevel + static_cast<int>(i));
    cairo_text_extents_t e;
    Cairo().cairo_text_extents(cr, name.c_str(), &e);
    Cairo().cairo_move_to(cr, -e.x_advance, e.height);
    Cairo().cairo_show_text(cr, name.c_str());
    Cairo().cairo_restore(cr);
  }
  Cairo().cairo_set_line_width(cr, 1 * unit);
  Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
  Cairo().cairo_move_to(cr, f.left, layout.zeroY);
  Cairo().cairo_line_to(cr, f.right, layout.zeroY);
  Cairo().cairo_stroke(cr);
  Cairo().cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
  Cairo().cairo_stroke(cr);
}

void DrawValue(cairo_t* cr, double width, double height, const SystemHistory& history, const RuleResult& r,
               const std::string& title, bool severalShares) {
  const Frame f = ValueFrame(width, height);
  const double unit = height / 500.0;
  Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, width / 2, height * 0.06, title, 16 * unit, 0.5, true);
  if (r.rule.Empty()) {
    Text(cr, width / 2, height / 2, "No prices in the periods chosen", 12 * unit, 0.5);
    return;
  }
  const Curve* curves[3] = {&r.rule, &r.hold, &r.index};
  double lo = 1, hi = 1;
  for (const Curve* c : curves) {
    for (double v : c->value) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // A value scale on logarithms, so that equal rises look equal wherever they start.
  lo = std::max(lo, 1e-3);
  const double l0 = std::log(lo) - 0.05, l1 = std::log(hi) + 0.05;
  auto Y = [&](double v) { return f.bottom - (std::log(std::max(v, 1e-3)) - l0) / (l1 - l0) * (f.bottom - f.top); };
  const int first = r.rule.first, last = r.rule.last;
  auto X = [&](int p) { return last == first ? f.left : f.left + (p - first) * (f.right - f.left) / (last - first); };
  Cairo().cairo_set_line_width(cr, 0.5 * unit);
  // Values a round step apart where the range is narrow, doublings where it is wide.
  std::vector<double> ticks;
  if (hi / lo < 4) {
    const double step = TickStep(std::exp(l1) - std::exp(l0), 6);
    for (double v = std::ceil(std::exp(l0) / step) * step; v <= std::exp(l1); v += step) ticks.push_back(v);
  } else {
    for (double v = std::pow(2.0, std::ceil(std::log2(std::exp(l0)))); v <= std::exp(l1); v *= 2) ticks.push_back(v);
  }
  for (double v : ticks) {
    Cairo().cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    Cairo().cairo_move_to(cr, f.left, Y(v));
    Cairo().cairo_line_to(cr, f.right, Y(v));
    Cairo().cairo_stroke(cr);
    Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, f.left - 4 * unit, Y(v) + 4 * unit, Format("%.4g", v), 11 * unit, 1);
  }
  // Dates at about six places along the bottom.
  const int dates = std::min(6, last - first + 1);
  for (int i = 0; i < dates; ++i) {
    const int p = dates == 1 ? first : first + (last - first) * i / (dates - 1);
    Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, X(p), f.bottom + 15 * unit, DateOf(history, p), 11 * unit, i == 0 ? 0 : (i == dates - 1 ? 1 : 0.5));
  }
  const Rgb colours[3] = {kRuleColour, kHoldColour, kIndexColour};
  const char* names[3] = {"the rule", severalShares ? "holding the shares" : "holding the share", "the FTSE 100"};
  Cairo().cairo_set_line_width(cr, 1.6 * unit);
  for (int c = 2; c >= 0; --c) {
    const Curve& curve = *curves[c];
    if (curve.Empty()) continue;
    Colour(cr, colours[c]);
    for (int p = curve.first; p <= curve.last; ++p) {
      if (p == curve.first) Cairo().cairo_move_to(cr, X(p), Y(curve.At(p)));
      else Cairo().cairo_line_to(cr, X(p), Y(curve.At(p)));
    }
    Cairo().cairo_stroke(cr);
  }
  for (int c = 0; c < 3; ++c) {
    const double y = height * 0.9 + 0.0 * c;
    const double x = f.left + c * (f.right - f.left) / 3;
    Colour(cr, colours[c]);
    Cairo().cairo_rectangle(cr, x, y - 8 * unit, 24 * unit, 6 * unit);
    Cairo().cairo_fill(cr);
    Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
    const Performance& perf = c == 0 ? r.rulePerf : (c == 1 ? r.holdPerf : r.indexPerf);
    Text(cr, x + 30 * unit, y, std::string(names[c]) + " " + PercentText(perf.total, 9) + "%", 11 * unit);
  }
  Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
  Cairo().cairo_set_line_width(cr, 1 * unit);
  Cairo().cairo_rectangle(cr, f.left, f.top, f.right - f.left, f.bottom - f.top);
  Cairo().cairo_stroke(cr);
  Text(cr, f.left, f.top - 6 * unit, "value of 1 invested at the start (logarithmic scale)", 10 * unit);
}

constexpr double kLinePitch = (kA4Height - 2 * kMargin) / platform::kPrintPageLines;

// Lines of text from line `row` of the page down, as the print jobs lay them out: 66 lines to an A4
// page, 80 columns across.
void DrawLines(cairo_t* cr, const std::vector<std::string>& lines, size_t first, size_t count, int row) {
  Cairo().cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  Cairo().cairo_set_font_size(cr, 1.0);
  cairo_font_extents_t unit;
  Cairo().cairo_font_extents(cr, &unit);
  cairo_text_extents_t cell;
  Cairo().cairo_text_extents(cr, "M", &cell);
  const double across = (kA4Width - 2 * kMargin) / static_cast<double>(kTextWidth) / cell.x_advance;
  const double down = kLinePitch / (unit.ascent + unit.descent);
  const double size = std::min(across, down);
  Cairo().cairo_set_font_size(cr, size);
  Cairo().cairo_set_source_rgb(cr, 0, 0, 0);
  for (size_t i = first; i < std::min(lines.size(), first + count); ++i) {
    if (lines[i].empty()) continue;
    Cairo().cairo_move_to(cr, kMargin, kMargin + unit.ascent * size + kLinePitch * static_cast<double>(row + static_cast<int>(i - first)));
    Cairo().cairo_show_text(cr, lines[i].c_str());
  }
}

void DrawTextPages(cairo_t* cr, const std::vector<std::string>& lines) {
  for (size_t first = 0; first < lines.size(); first += platform::kPrintPageLines) {
    DrawLines(cr, lines, first, platform::kPrintPageLines, 0);
    Cairo().cairo_show_page(cr);
  }
}

// A chart page: `count` charts of 800 x 500 units stacked, each scaled to the page's width, and
// lines of text below them.
template <typename Draw>
void ChartPage(cairo_t* cr, int count, Draw draw, const std::vector<std::string>& below = {}) {
  const double w = kA4Width - 2 * kMargin;
  const double scale = w / 800.0;
  const double h = 500.0 * scale;
  for (int i = 0; i < count; ++i) {
    Cairo().cairo_save(cr);
    Cairo().cairo_translate(cr, kMargin, kMargin + i * (h + 12));
    Cairo().cairo_scale(cr, scale, scale);
    draw(i);
    Cairo().cairo_restore(cr);
  }
  const int row = static_cast<int>(std::ceil(count * (h + 12) / kLinePitch));
  DrawLines(cr, below, 0, static_cast<size_t>(std::max(platform::kPrintPageLines - row, 0)), row);
  Cairo().cairo_show_page(cr);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string HorizonTitle(const SystemHistory& history, int h, const std::string& who) {
  return who + ": mean return " + std::to_string(h) + " " + PeriodWord(history, h) + " after each level";
}

size_t ShareIndex(const Report& report, const ShareHistory* s) {
  return static_cast<size_t>(std::find(report.shares.begin(), report.shares.end(), s) - report.shares.begin());
}

std::string ShareTitle(const ShareHistory& s) { return "Share " + std::to_string(s.share) + ", " + s.name; }

// Draws onto a white picture and writes it as a PNG.
template <typename Draw>
void WritePicture(const platform::Path& file, int width, int height, Draw draw) {
  cairo_surface_t* surface = Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = Cairo().cairo_create(surface);
  Cairo().cairo_set_source_rgb(cr, 1, 1, 1);
  Cairo().cairo_paint(cr);
  draw(cr);
  Cairo().cairo_destroy(cr);
  Cairo().cairo_surface_flush(surface);
  frontend::RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const unsigned char* data = Cairo().cairo_image_surface_get_data(surface);
  const int stride = Cairo().cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t px;
      std::memcpy(&px, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + 4 * static_cast<size_t>(x), 4);
      uint8_t* out = image.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      out[0] = static_cast<uint8_t>(px >> 16);
      out[1] = static_cast<uint8_t>(px >> 8);
      out[2] = static_cast<uint8_t>(px);
    }
  }
  Cairo().cairo_surface_destroy(surface);
  std::string error;
  if (!frontend::WritePng(file, image, &error)) throw std::runtime_error("cannot write " + file.string() + ": " + error);
}

}  // namespace

BarLayout LayOutBars(double width, double height, const std::vector<ReturnStats>& cells) {
  BarLayout layout;
  const Frame f = BarFrame(width, height);
  double most = 0;
  for (int i = 0; i < kLevels; ++i) {
    const ReturnStats& s = cells[static_cast<size_t>(i)];
    if (s.periods > 0) most = std::max(most, std::fabs(s.mean));
  }
  if (most == 0) most = 0.01;
  layout.zeroY = (f.top + f.bottom) / 2;
  const double perFraction = (f.bottom - f.top) / 2 / (most * 1.15);
  const double slot = (f.right - f.left) / kLevels;
  for (int i = 0; i < kLevels; ++i) {
    const ReturnStats& s = cells[static_cast<size_t>(i)];
    Bar b;
    b.x = f.left + slot * i + slot * 0.15;
    b.w = slot * 0.7;
    b.periods = s.periods;
    const double end = s.periods > 0 ? layout.zeroY - s.mean * perFraction : layout.zeroY;
    b.top = std::min(end, layout.zeroY);
    b.bottom = std::max(end, layout.zeroY);
    layout.bars.push_back(b);
  }
  return layout;
}

void WriteReportPdf(const SystemHistory& history, const Report& report, const TextChoice& choice,
                    const platform::Path& file) {
  std::string bytes;
  cairo_surface_t* surface = Cairo().cairo_pdf_surface_create_for_stream(&AppendBytes, &bytes, kA4Width, kA4Height);
  Cairo().cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ("Signal record of " + choice.title).c_str());
  Cairo().cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tlx_report");
  cairo_t* cr = Cairo().cairo_create(surface);
  auto text = [&](std::vector<std::string> lines) { DrawTextPages(cr, lines); };
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  text(join(HeadingLines(history, report, choice.title),
            LevelTableLines(history, report, report.all, "All shares: forward returns by level (per cent)")));
  const auto& horizons = report.options.horizons;
  auto barPages = [&](const LevelTable& table, const std::string& who) {
    for (size_t first = 0; first < horizons.size(); first += 2) {
      const int count = static_cast<int>(std::min<size_t>(2, horizons.size() - first));
      ChartPage(cr, count, [&](int i) {
        const size_t h = first + static_cast<size_t>(i);
        DrawBars(cr, 800, 500, table.cells[h], HorizonTitle(history, horizons[h], who));
      });
    }
  };
  barPages(report.all, "All shares");
  ChartPage(cr, 1, [&](int) { DrawValue(cr, 800, 500, history, report.allRule, "The rule, all shares with equal weight", true); },
            RuleSummaryLines(history, report, report.allRule, "All shares, equal weight"));
  for (int share : choice.detailedShares) {
    const ShareHistory* s = FindShare(report, share);
    if (s == nullptr) continue;
    const size_t i = ShareIndex(report, s);
    text(LevelTableLines(history, report, report.perShare[i], ShareTitle(*s) + ": forward returns by level (per cent)"));
    barPages(report.perShare[i], "Share " + std::to_string(s->share));
    ChartPage(cr, 1, [&](int) { DrawValue(cr, 800, 500, history, report.perShareRule[i], "The rule, " + ShareTitle(*s), false); },
              RuleSummaryLines(history, report, report.perShareRule[i], ShareTitle(*s)));
  }
  text(join(RuleShareLines(history, report), FallShareLines(history, report)));

  const cairo_status_t drawn = Cairo().cairo_status(cr);
  Cairo().cairo_destroy(cr);
  Cairo().cairo_surface_finish(surface);
  const cairo_status_t written = Cairo().cairo_surface_status(surface);
  Cairo().cairo_surface_destroy(surface);
  const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : written;
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot draw " + file.string() + ": " + Cairo().cairo_status_to_string(status));
  }
  platform::WriteFileAtomic(platform::AbsolutePath(file), bytes, false,
                            {kPdfCreateLocation, kPdfWriteLocation, [](int err) { return platform::FileErrorNumber(err); }});
}

std::vector<platform::Path> WriteReportPngs(const SystemHistory& history, const Report& report,
                                                   const TextChoice& choice, const platform::Path& folder) {
  std::vector<platform::Path> files;
  const auto& horizons = report.options.horizons;
  for (size_t h = 0; h < horizons.size(); ++h) {
    const auto file = folder / ("bars-" + std::to_string(horizons[h]) + ".png");
    WritePicture(file, kBarPictureWidth, kBarPictureHeight, [&](cairo_t* cr) {
      DrawBars(cr, kBarPictureWidth, kBarPictureHeight, report.all.cells[h], HorizonTitle(history, horizons[h], "All shares"));
    });
    files.push_back(file);
  }
  const auto all = folder / "value-all.png";
  WritePicture(all, kValuePictureWidth, kValuePictureHeight, [&](cairo_t* cr) {
    DrawValue(cr, kValuePictureWidth, kValuePictureHeight, history, report.allRule, "The rule, all shares with equal weight", true);
  });
  files.push_back(all);
  for (int share : choice.detailedShares) {
    const ShareHistory* s = FindShare(report, share);
    if (s == nullptr) continue;
    const size_t i = ShareIndex(report, s);
    for (size_t h = 0; h < horizons.size(); ++h) {
      const auto file = folder / ("bars-" + std::to_string(horizons[h]) + "-share-" + std::to_string(share) + ".png");
      WritePicture(file, kBarPictureWidth, kBarPictureHeight, [&](cairo_t* cr) {
        DrawBars(cr, kBarPictureWidth, kBarPictureHeight, report.perShare[i].cells[h],
                 HorizonTitle(history, horizons[h], "Share " + std::to_string(share)));
      });
      files.push_back(file);
    }
    const auto file = folder / ("value-share-" + std::to_string(share) + ".png");
    WritePicture(file, kValuePictureWidth, kValuePictureHeight, [&](cairo_t* cr) {
      DrawValue(cr, kValuePictureWidth, kValuePictureHeight, history, report.perShareRule[i], "The rule, " + ShareTitle(*s), false);
    });
    files.push_back(file);
  }
  return files;
}

}  // namespace tlx::signal_record
