// tlx_report signals on a full-size system (128 shares x 520 weekly periods, the signal history
// computed as F4 All Indices computes it): reading the system, the forward returns and the rule,
// the terminal tables, the two CSV files, the PDF and the PNG charts, in-process and as whole
// tlx_report processes. Every run must give the same tables and CSV bytes.
//
//   build/bench_report [REPETITIONS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "demo/demo_system.h"
#include "platform/data_dir.h"
#include "program/headless_session.h"
#include "signal_record/report_charts.h"
#include "signal_record/report_text.h"
#include "signal_record/signal_record.h"

using namespace tlx::bench;
namespace sr = tlx::signal_record;

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 20;
  const fs::path root = fs::temp_directory_path() / ("bench_report-" + std::to_string(getpid()));
  const fs::path dir = root / "system";
  tlx::database::DemoOptions o{1, 128, 520, false, {2026, 12, 18, 0, 0, 0}};
  tlx::database::WriteDemoSystem(dir, o);
  tlx::program::HeadlessOptions session;
  session.clock = tlx::platform::DateTime{2026, 12, 22, 9, 30, 0};
  tlx::program::RunHeadlessSession(dir, "x<F4><F9>Y1<Enter>Y", session);

  const tlx::platform::DataDir data(dir);
  const sr::TextChoice choice{dir.string(), {}};
  const sr::SystemHistory history = sr::LoadSystemHistory(data);
  const sr::Report report = sr::MakeReport(history, {});
  const std::string text = sr::ReportText(history, report, choice);
  const std::string levels = sr::LevelCsv(report), trades = sr::TradesCsv(history, report);
  std::printf("full-size system: %zu shares x %d periods; %zu trades; the tables are %zu lines\n", report.shares.size(),
              history.periods, report.allRule.trades.size(), static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));

  Measure(reps, nullptr, [&] {
    if (sr::LoadSystemHistory(data).shares.size() != history.shares.size()) std::abort();
  }).Print("read the system (PARAM.T, dates, catalogue, prices, signals)");
  Measure(reps, nullptr, [&] {
    if (sr::MakeReport(history, {}).allRule.trades.size() != report.allRule.trades.size()) std::abort();
  }).Print("forward returns and the rule");
  Measure(reps, nullptr, [&] {
    const sr::SystemHistory h = sr::LoadSystemHistory(data);
    if (sr::ReportText(h, sr::MakeReport(h, {}), choice) != text) std::abort();
  }).Print("the tables: read, compute, lay out (in-process)");
  Measure(reps, nullptr, [&] {
    const sr::SystemHistory h = sr::LoadSystemHistory(data);
    const sr::Report r = sr::MakeReport(h, {});
    if (sr::LevelCsv(r) != levels || sr::TradesCsv(h, r) != trades) std::abort();
  }).Print("read, compute and the two CSV texts (in-process)");
  const fs::path pdf = root / "record.pdf";
  Measure(reps, nullptr, [&] {
    const sr::SystemHistory h = sr::LoadSystemHistory(data);
    sr::WriteReportPdf(h, sr::MakeReport(h, {}), choice, pdf);
  }).Print("read, compute and the PDF written (in-process)");
  Measure(reps, nullptr, [&] {
    const sr::SystemHistory h = sr::LoadSystemHistory(data);
    if (sr::WriteReportPngs(h, sr::MakeReport(h, {}), choice, root).size() != 5) std::abort();
  }).Print("read, compute and the five PNG charts written (in-process)");

  const std::string tool = std::string(TLX_TOOLS_DIR) + "/tlx_report";
  Measure(reps, nullptr, [&] {
    if (RunQuietly(tool, {"signals", dir.string()}) != 0) std::abort();
  }).Print("the tables, whole tlx_report process");
  Measure(reps, nullptr, [&] {
    if (RunQuietly(tool, {"signals", dir.string(), "--quiet", "--pdf", pdf.string()}) != 0) std::abort();
  }).Print("the PDF, whole tlx_report process");
  Measure(reps, nullptr, [&] {
    if (RunQuietly(tool, {"signals", dir.string(), "--quiet", "--csv", (root / "levels.csv").string(), "--trades",
                          (root / "trades.csv").string()}) != 0) {
      std::abort();
    }
  }).Print("the two CSV files, whole tlx_report process");
  if (FileBytes(root / "levels.csv") != levels || FileBytes(root / "trades.csv") != trades) std::abort();
  std::printf("the PDF: %ju bytes\n", static_cast<uintmax_t>(fs::file_size(pdf)));
  fs::remove_all(root);
  return 0;
}
