// tlx_csv: prices in and out of a tlx system as CSV. Exports the prices, the sector index values,
// a share's signal records, the share catalogue and the portfolio valuation; imports prices in the
// layout the export writes and one share's history from a quote site's or broker's file. It reads
// and writes the data directory through the program's own record readers and writers.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "program/command_line.h"
#include "shell/params.h"
#include "shell/tlx.h"

namespace fs = std::filesystem;
using namespace tlx;

namespace {

const char* const kFooter = R"(
Prices are in pence with the stored tenth (123.4), share 1 (the FTSE 100) in index points; an empty
cell is no price. Files are UTF-8 (names converted from the system's code page 437), RFC 4180
quoting, CRLF line ends. Share columns are headed by index code and name and matched by index code.

An import reads and checks the whole file first: every bad line is reported with its line number,
column and reason, and nothing changes unless the file is clean. Each changed data file is then
replaced through a temporary file and a rename. After an import the signals of the changed shares
are stale until the signal generation (F4 All Indices) runs, or the import is given --signals.

Exit status: 0 done, 1 an import refused (nothing changed), 2 a bad command line or a failure.
)";


// The program state of a system directory, with no screen.
struct Program {
  Program(const fs::path& dir, bool alone) : machine(frontEnd, clock, dir, std::nullopt), t(machine) {
    // A change of several files that tlx or an import left half made is finished first (by the one
    // program at work on the directory).
    if (alone) t.Dir().RecoverFromInterruptedRuns();
    shell::LoadParams(t);
  }
  frontend::HeadlessFrontEnd frontEnd;
  platform::SystemClock clock;
  platform::Machine machine;
  shell::Tlx t;
};

bool ParseShareRange(const std::string& text, csv::Range& range) {
  int a = 0, b = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d-%d%c", &a, &b, &extra) == 2 && a >= 1 && b >= a) {
    range.first = a;
    range.last = b;
    return true;
  }
  if (std::sscanf(text.c_str(), "%d%c", &a, &extra) == 1 && a >= 1) {
    range.first = range.last = a;
    return true;
  }
  return false;
}

int WriteOut(const std::string& text, const std::string& outFile) {
  if (outFile.empty() || outFile == "-") {
    std::cout << text;
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("cannot write the standard output");
    return 0;
  }
  // The file is written whole through a temporary file and a rename.
  const fs::path target = fs::absolute(outFile);
  platform::WriteFileAtomic(target, text, true,
                            {14201, 14202, [](int err) { return platform::FileErrorNumber(err); }});
  return 0;
}

std::optional<std::string> ReadInput(const std::string& file) {
  if (file == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    return s.str();
  }
  return platform::ReadFileBytes(file);
}

int Report(const csv::ImportResult& r, const csv::ImportOptions& o) {
  if (!r.problems.empty()) {
    for (const auto& p : r.problems) std::cerr << "tlx_csv: " << p << "\n";
    std::cerr << "tlx_csv: " << r.problems.size() << (r.problems.size() == 1 ? " problem" : " problems")
              << "; nothing was changed\n";
    return 1;
  }
  for (const auto& c : r.changes) std::cout << c << "\n";
  if (o.dryRun) {
    std::cout << "dry run: nothing was changed\n";
  } else if (!r.changedShares.empty()) {
    const size_t n = r.changedShares.size();
    const std::string shares = std::to_string(n) + (n == 1 ? " changed share" : " changed shares");
    if (r.signalsRecomputed) {
      std::cout << "signals recomputed for " << shares << "\n";
    } else {
      std::cout << "the signals of " << shares << " are"
                << " stale: run the signal generation (F4 All Indices) or import with --signals\n";
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{R"(Prices in and out of a tlx system as CSV.

  tlx_csv export prices DIR [--from P] [--to P] [--shares A-B] [-o FILE]
  tlx_csv export sectors DIR [--from P] [--to P] [--sectors A-B] [-o FILE]
  tlx_csv export signals DIR --share S [--from P] [--to P] [-o FILE]
  tlx_csv export catalogue DIR [-o FILE]
  tlx_csv export portfolio DIR [-o FILE]
  tlx_csv import prices DIR FILE [--dry-run] [--signals]
  tlx_csv import share DIR FILE --code C [--name N --sector S] [--pounds] [--adj-close]
                                [--dry-run] [--signals]
  (tlx_csv export prices --help and so on tell more about each.))",
               "tlx_csv"};
  app.footer(kFooter);
  app.require_subcommand(1);
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string dir, outFile, inFile, shareRange;
  int from = 0, to = 0, share = 0;
  csv::ImportOptions io;
  csv::ShareOptions so;
  std::string name;
  int sector = 0;

  CLI::App* exp = app.add_subcommand("export", "Write a CSV file of the system in DIR");
  exp->require_subcommand(1);
  auto common = [&](CLI::App* c, bool periods) {
    c->add_option("DIR", dir, "The system's data directory")->required()->check(CLI::ExistingDirectory);
    c->add_option("-o,--output", outFile, "Write to FILE (replaced whole) instead of the standard output")->type_name("FILE");
    if (periods) {
      c->add_option("--from", from, "First period (default 1)")->type_name("P")->check(CLI::Range(1, 520));
      c->add_option("--to", to, "Last period (default, and at most, the current period)")->type_name("P")->check(CLI::Range(1, 520));
    }
  };
  CLI::App* exPrices = exp->add_subcommand("prices", "Prices: a row per period, a column per share");
  common(exPrices, true);
  exPrices->add_option("--shares", shareRange, "Only shares A-B (or one share A)")->type_name("A-B");
  CLI::App* exSectors = exp->add_subcommand("sectors", "Sector index values: a row per period, a column per sector");
  common(exSectors, true);
  exSectors->add_option("--sectors", shareRange, "Only sectors A-B (or one sector A)")->type_name("A-B");
  CLI::App* exSignals = exp->add_subcommand("signals", "A share's signal records, every field by name");
  common(exSignals, true);
  exSignals->add_option("--share", share, "The share (its number)")->required()->check(CLI::Range(1, 128));
  CLI::App* exCatalogue = exp->add_subcommand("catalogue", "The share catalogue: number, name, sector, code, holding, cost");
  common(exCatalogue, false);
  CLI::App* exPortfolio = exp->add_subcommand("portfolio", "The valuation of the single (or master) portfolio");
  common(exPortfolio, false);

  CLI::App* imp = app.add_subcommand("import", "Read a CSV file into the system in DIR");
  imp->require_subcommand(1);
  auto importCommon = [&](CLI::App* c) {
    c->add_option("DIR", dir, "The system's data directory")->required()->check(CLI::ExistingDirectory);
    c->add_option("FILE", inFile, "The CSV file (- for the standard input)")->required();
    c->add_flag("--dry-run", io.dryRun, "Check the file and say what would change; change nothing");
    c->add_flag("--signals", io.signals, "Recompute the changed shares' signals (as F4 All Indices from period 1)");
  };
  CLI::App* imPrices = imp->add_subcommand("prices", "Prices in the layout export prices writes");
  importCommon(imPrices);
  CLI::App* imShare = imp->add_subcommand("share", "One share's history from a quote site's or broker's CSV file");
  importCommon(imShare);
  imShare->add_option("--code", so.code, "The share's index code (an existing share's, or a new one)")->required();
  imShare->add_option("--name", name, "A new share's name");
  imShare->add_option("--sector", sector, "A new share's sector number");
  imShare->add_flag("--pounds", so.pounds, "The closes are in pounds (GBP), not pence (GBp): times 100");
  imShare->add_flag("--adj-close", so.adjustedClose, "Take the \"Adj Close\" column instead of \"Close\"");

  if (std::optional<int> status = program::ParseCommandLine(app, argc, argv)) return *status;

  try {
    // An import needs the directory to itself (a tlx at work on it would file over the import);
    // an export reads it as it stands.
    // An export writes nothing: a change of several files cut short is left for tlx or an import to
    // finish, and the export waits for it (the files stand half old, half new until then).
    const bool importing = imPrices->parsed() || imShare->parsed();
    std::optional<platform::DirectoryLock> lock;
    if (importing) {
      lock.emplace(dir);
      if (!lock->Taken()) {
        std::cerr << "tlx_csv: " << (lock->Problem().empty() ? dir + " is in use by tlx" : lock->Problem())
                  << "; nothing was changed\n";
        return 2;
      }
    } else if (const platform::DataDir data(dir); data.CommitWaits()) {
      std::cerr << "tlx_csv: " << data.CommitWaitingNotice() << "; nothing was exported\n";
      return 2;
    }
    Program p(dir, importing);
    csv::Range range;
    range.firstPeriod = from;
    range.lastPeriod = to;
    if (!shareRange.empty() && !ParseShareRange(shareRange, range)) {
      return program::CommandLineFailure(app, "--shares and --sectors need A-B or A: " + shareRange);
    }
    if (exPrices->parsed()) return WriteOut(csv::ExportPrices(p.t, range), outFile);
    if (exSectors->parsed()) return WriteOut(csv::ExportSectors(p.t, range), outFile);
    if (exSignals->parsed()) return WriteOut(csv::ExportSignals(p.t, share, range), outFile);
    if (exCatalogue->parsed()) return WriteOut(csv::ExportCatalogue(p.t), outFile);
    if (exPortfolio->parsed()) return WriteOut(csv::ExportPortfolio(p.t), outFile);

    auto text = ReadInput(inFile);
    if (!text) return program::CommandLineFailure(app, "there is no file " + inFile);
    if (imPrices->parsed()) return Report(csv::ImportPrices(p.t, *text, io), io);
    if (imShare->count("--name")) so.name = name;
    if (imShare->count("--sector")) so.sector = sector;
    return Report(csv::ImportShare(p.t, *text, so, io), io);
  } catch (const std::exception& e) {
    return program::CommandLineFailure(app, e.what());
  }
}
