// tlx_report: what the signals have been worth. For every combined signal level the system filed,
// what the share did over the following periods, per level and per group of levels, overall and per
// share, and a rule that follows the levels, against holding the shares and the FTSE 100. It reads
// the data directory through the program's own record readers, every file opened for reading only.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data_dir.h"
#include "platform/locations.h"
#include "program/command_line.h"
#include "signal_record/report_charts.h"
#include "signal_record/report_text.h"
#include "signal_record/signal_record.h"

namespace fs = std::filesystem;
using namespace tlx;
using namespace tlx::signal_record;

namespace {

const char* const kFooter = R"(
Levels are the combined signal the system filed for each period (12 "Imperartive Sell" .. 18 "Hold"
.. 24 "Imperative Buy"); --enter and --leave take a number 12..24 or a level's name. A horizon is a
number of periods: weeks in a weekly system, trading days in a daily one. Returns are fractions in
the CSV files (0.05 for 5 %) and per cent in the tables; excess returns are over the FTSE 100 (share
1) for the same window. The windows overlap, so the counts are not independent. Past results, at the
stored prices, without dividends, and without costs unless --cost is given.

The tables go to the standard output, through $PAGER (or less) when it is a terminal and they are
longer than the screen. Nothing in DIR is written.

Exit status: 0 done, 2 a bad command line or a failure.
)";

bool ParseRange(const std::string& text, int& first, int& last) {
  int a = 0, b = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d-%d%c", &a, &b, &extra) == 2 && a >= 1 && b >= a && b <= 128) {
    first = a;
    last = b;
    return true;
  }
  return false;
}

bool ParseHorizons(const std::string& text, std::vector<int>& out) {
  out.clear();
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    char extra = 0;
    int h = 0;
    if (std::sscanf(part.c_str(), " %d %c", &h, &extra) != 1 || h < 1 || h > 519) return false;
    if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
  }
  return !out.empty();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A level given as 12..24 or by its name (any case).
std::optional<int> ParseLevel(const std::string& text) {
  char extra = 0;
  int n = 0;
  if (std::sscanf(text.c_str(), "%d%c", &n, &extra) == 1) {
    if (n >= kLowestLevel && n <= kHighestLevel) return n;
    return std::nullopt;
  }
  for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
    if (Lower(LevelName(level)) == Lower(text)) return level;
  }
  return std::nullopt;
}

int ScreenRows() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  if (const char* lines = std::getenv("LINES"); lines != nullptr && std::atoi(lines) > 0) return std::atoi(lines);
  return 24;
}

// The text on the standard output; through the pager when that is a terminal and the text is longer
// than the screen.
int Show(const std::string& text) {
  const long lines = std::count(text.begin(), text.end(), '\n');
  if (::isatty(STDOUT_FILENO) && lines >= ScreenRows()) {
    const char* pager = std::getenv("PAGER");
    const std::string command = pager != nullptr && *pager != '\0' ? pager : "less";
    if (std::getenv("LESS") == nullptr) ::setenv("LESS", "FRX", 1);
    std::fflush(stdout);
    if (FILE* p = ::popen(command.c_str(), "w")) {
      // A pager left before the end (q in less) is no failure.
      std::signal(SIGPIPE, SIG_IGN);
      std::fwrite(text.data(), 1, text.size(), p);
      ::pclose(p);
      return 0;
    }
  }
  std::cout << text;
  std::cout.flush();
  return std::cout ? 0 : 2;
}

void WriteTextFile(const std::string& file, const std::string& text) {
  platform::WriteFileAtomic(fs::absolute(file), text, true,
                            {platform::Location::kReportFileCreate, platform::Location::kReportFileWrite,
                             [](int err) { return platform::FileErrorNumber(err); }});
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{R"(What the signals of a tlx system have been worth.

  tlx_report signals [DIR] [--from P] [--to P] [--horizons 4,13,26,52] [--share S] [--shares A-B]
                         [--include-index] [--enter LEVEL] [--leave LEVEL] [--cost PCT]
                         [--csv FILE] [--trades FILE] [--pdf FILE] [--png DIR] [--quiet]
  (tlx_report signals --help tells more.))",
               "tlx_report"};
  app.footer(kFooter);
  app.require_subcommand(1);
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  std::string dir, horizons = "4,13,26,52", sharesText, enterText = "21", leaveText = "15";
  std::string csvFile, tradesFile, pdfFile, pngDir;
  int from = 1, to = 0, share = 0;
  double cost = 0;
  bool includeIndex = false, quiet = false;
  CLI::App* sig = app.add_subcommand("signals", "Forward returns after each signal level, and a rule that follows the levels");
  sig->footer(kFooter);
  program::DataDirArgs dirArgs;
  program::AddDataDirArguments(*sig, dirArgs);
  sig->add_option("--from", from, "First period decided on (default 1)")->type_name("P")->check(CLI::Range(1, 520));
  sig->add_option("--to", to, "Last period decided on (default, and at most, the current period)")->type_name("P")->check(CLI::Range(1, 520));
  sig->add_option("--horizons", horizons, "Periods ahead, a list (default 4,13,26,52)")->type_name("H,H,...");
  sig->add_option("--share", share, "Tables and charts of this share too")->type_name("S")->check(CLI::Range(1, 128));
  sig->add_option("--shares", sharesText, "Tables and charts of shares A-B too")->type_name("A-B");
  sig->add_flag("--include-index", includeIndex, "Count share 1, the FTSE 100, among the shares");
  sig->add_option("--enter", enterText, "The rule goes in at this level or better (default 21, Probable Buy)")->type_name("LEVEL");
  sig->add_option("--leave", leaveText, "The rule goes out at this level or worse (default 15, Probable Sell)")->type_name("LEVEL");
  sig->add_option("--cost", cost, "Per cent of the money taken at each purchase and each sale (default 0)")
      ->type_name("PCT")->check(CLI::Range(0.0, 50.0));
  sig->add_option("--csv", csvFile, "Write the level table as CSV to FILE")->type_name("FILE");
  sig->add_option("--trades", tradesFile, "Write the rule's trades as CSV to FILE")->type_name("FILE");
  sig->add_option("--pdf", pdfFile, "Write the tables and charts as a PDF to FILE")->type_name("FILE");
  sig->add_option("--png", pngDir, "Write the charts as PNG pictures into DIR (made when missing)")->type_name("DIR");
  sig->add_flag("-q,--quiet", quiet, "Show no tables on the standard output");

  if (std::optional<int> status = program::ParseCommandLine(app, argc, argv)) return *status;
  const std::optional<std::filesystem::path> chosen = program::ChooseDataDir(app, dirArgs);
  if (!chosen) return 2;
  dir = chosen->string();

  Options o;
  o.from = from;
  o.to = to;
  o.includeIndex = includeIndex;
  o.costPercent = cost;
  if (!ParseHorizons(horizons, o.horizons)) {
    return program::CommandLineFailure(app, "--horizons needs whole numbers 1..519 with commas between: " + horizons);
  }
  const auto enter = ParseLevel(enterText), leave = ParseLevel(leaveText);
  if (!enter) return program::CommandLineFailure(app, "--enter needs a level 12..24 or a level's name: " + enterText);
  if (!leave) return program::CommandLineFailure(app, "--leave needs a level 12..24 or a level's name: " + leaveText);
  if (*leave >= *enter) return program::CommandLineFailure(app, "--leave must be a level below --enter");
  o.enter = *enter;
  o.leave = *leave;
  if (to != 0 && to < from) return program::CommandLineFailure(app, "--to is before --from");
  TextChoice choice;
  choice.title = dir;
  if (share != 0) choice.detailedShares.push_back(share);
  if (!sharesText.empty()) {
    int a = 0, b = 0;
    if (!ParseRange(sharesText, a, b)) return program::CommandLineFailure(app, "--shares needs A-B (1..128): " + sharesText);
    for (int s = a; s <= b; ++s) {
      if (s != share) choice.detailedShares.push_back(s);
    }
  }

  try {
    // The files stand half old and half new while a change of several files waits to be finished.
    if (const platform::DataDir data(dir); data.CommitWaits()) {
      std::cerr << "tlx_report: " << data.CommitWaitingNotice() << "; nothing was reported\n";
      return 2;
    }
    const SystemHistory history = LoadSystemHistory(platform::DataDir(dir));
    if (history.periods == 0) return program::CommandLineFailure(app, dir + " holds no periods yet");
    if (from > history.periods) {
      return program::CommandLineFailure(app, "--from " + std::to_string(from) + " is after the current period, " +
                                                  std::to_string(history.periods));
    }
    const Report report = MakeReport(history, o);
    for (int s : choice.detailedShares) {
      if (FindShare(report, s) == nullptr) {
        std::cerr << "tlx_report: share " << s << " is not in use (or is suppressed, or is the FTSE 100 without --include-index)\n";
      }
    }
    if (!csvFile.empty()) WriteTextFile(csvFile, LevelCsv(report));
    if (!tradesFile.empty()) WriteTextFile(tradesFile, TradesCsv(history, report));
    if (!pdfFile.empty()) WriteReportPdf(history, report, choice, pdfFile);
    if (!pngDir.empty()) {
      fs::create_directories(pngDir);
      WriteReportPngs(history, report, choice, pngDir);
    }
    return quiet ? 0 : Show(ReportText(history, report, choice));
  } catch (const std::exception& e) {
    return program::CommandLineFailure(app, e.what());
  }
}
