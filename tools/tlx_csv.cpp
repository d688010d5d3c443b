// tlx_csv: prices in and out of a tlx system as CSV. Exports the prices, the sector index values,
// a share's signal records, the share catalogue and the portfolio valuation; imports prices in the
// layout the export writes, one share's history from a quote site's or broker's file, and a week of
// many shares' histories at once. It reads and writes the data directory through the program's own
// record readers and writers.
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "csv/csv_split.h"
#include "csv/csv_undo.h"
#include "csv/csv_units.h"
#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/locations.h"
#include "platform/machine.h"
#include "program/command_line.h"
#include "core/params.h"
#include "core/tlx.h"

namespace fs = std::filesystem;
using namespace tlx;

namespace {

const char* const kFooter = R"(
Prices are in pence with the stored tenth (123.4), share 1 (the FTSE 100) in index points; an empty
cell is no price. Files are UTF-8 (names converted from the system's code page 437), RFC 4180
quoting, CRLF line ends. Share columns are headed by index code and name and matched by index code.

An import reads and checks the whole file first: every bad line is reported with its line number,
column and reason, and nothing changes unless the file is clean. Where the file's prices meet the
stored ones they are checked as a typed price is: pounds for pence (or the other way) and a split
not yet made are refused, moves beyond 30 % are listed and refused unless --accept-moves. The
changed data files are then replaced as one journalled change. After an import the signals of the
changed shares are stale until the signal generation (F4 All Indices) runs, or the import is given
--signals.

DIR may be left out (or given as --dir DIR): the data directory is then $TLX_DIR, else the working
directory when it holds PARAM.T, else ~/.local/share/tlx (see tlx(1)).

Each import, split and unit move first keeps a copy of the files it replaces in DIR/undo (the last
ten); tlx_csv undo DIR puts the last one back.

Exit status: 0 done, 1 an import, split or undo refused (nothing changed), 2 a bad command line or a
failure.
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
                            {platform::Location::kCsvOutCreate, platform::Location::kCsvOutWrite,
                             [](int err) { return platform::FileErrorNumber(err); }});
  return 0;
}

// A file read piece by piece through the data layer's reads; nothing when it does not exist.
std::optional<csv::TextSource> FileSource(const std::string& path) {
  // Only a regular file, not through a symlink: a FIFO or a device would block or never end.
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || status.type() == fs::file_type::not_found) return std::nullopt;
  if (status.type() != fs::file_type::regular) {
    throw platform::RunError(platform::ErrorNumber::kDeviceIoError, platform::Location::kCsvInFile,
                             path + " is not a regular file (a symlink, a folder or a device); nothing was read");
  }
  auto file = std::make_shared<platform::RecordFile>(path, 1, platform::RecordFile::ReadOnly{});
  const int64_t size = file->RecordCount();
  auto at = std::make_shared<int64_t>(0);
  return csv::TextSource([file, size, at](char* out, size_t n) -> size_t {
    const auto k = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size - *at));
    if (k == 0) return 0;
    file->ReadRun(*at + 1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(out), k));
    *at += static_cast<int64_t>(k);
    return k;
  });
}

// The text of an import file read piece by piece (the standard input for "-").
std::optional<csv::TextSource> ReadInput(const std::string& file) {
  if (file == "-") {
    return csv::TextSource([](char* out, size_t n) -> size_t {
      std::cin.read(out, static_cast<std::streamsize>(n));
      return static_cast<size_t>(std::cin.gcount());
    });
  }
  return FileSource(file);
}

// "--code 2610=lloyds.csv": a file of import shares and its share's index code.
bool ParseCodePair(const std::string& text, std::string& file, int& code) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
  char extra = 0;
  if (std::sscanf(text.substr(0, eq).c_str(), "%d%c", &code, &extra) != 1) return false;
  file = text.substr(eq + 1);
  return true;
}

int Report(const csv::ImportResult& r, const csv::ImportOptions& o) {
  if (!r.moves.empty()) {
    std::ostream& out = r.problems.empty() ? std::cout : std::cerr;
    out << (r.problems.empty() ? "" : "tlx_csv: ") << "prices that move more than 30 % from the stored ones"
        << (o.acceptMoves && r.problems.empty() ? " (taken with --accept-moves)" : "") << ":\n";
    for (const auto& m : r.moves) out << "  " << m << "\n";
  }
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

// Lines to the standard output, problems to the standard error: 0, or 1 when refused.
int ReportLines(const std::vector<std::string>& problems, const std::vector<std::string>& lines) {
  for (const auto& p : problems) std::cerr << "tlx_csv: " << p << "\n";
  if (!problems.empty()) {
    std::cerr << "tlx_csv: nothing was changed\n";
    return 1;
  }
  for (const auto& l : lines) std::cout << l << "\n";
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
                                [--date-order dmy|mdy|ymd] [--accept-moves] [--dry-run] [--signals]
  tlx_csv import shares DIR FILE... [--code C=FILE ...] [--pounds] [--adj-close]
                                [--date-order dmy|mdy|ymd] [--accept-moves] [--dry-run] [--signals]
  tlx_csv split DIR --share S --date D --ratio NEW:OLD [--dry-run]
  tlx_csv units DIR [--share S] [--dry-run]
  tlx_csv undo DIR [--list] [--force]
  (tlx_csv export prices --help and so on tell more about each.))",
               "tlx_csv"};
  app.footer(kFooter);
  app.require_subcommand(1);
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string dir, outFile, inFile, shareRange;
  program::DataDirArgs dirArgs;
  int from = 0, to = 0, share = 0;
  csv::ImportOptions io;
  csv::ShareOptions so;
  std::string name, dateOrder;
  int sector = 0;
  std::vector<std::string> inFiles, codePairs;
  const std::map<std::string, csv::DateOrder> dateOrders = {
      {"dmy", csv::DateOrder::kDayFirst}, {"mdy", csv::DateOrder::kMonthFirst}, {"ymd", csv::DateOrder::kYearFirst}};

  CLI::App* exp = app.add_subcommand("export", "Write a CSV file of the system in DIR");
  exp->require_subcommand(1);
  auto common = [&](CLI::App* c, bool periods) {
    program::AddDataDirArguments(*c, dirArgs);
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
  auto importCommon = [&](CLI::App* c, bool manyFiles) {
    if (manyFiles) {
      program::AddDataDirArguments(*c, dirArgs, "FILE", inFiles,
                                   "The CSV files: one per share, or long files of Date, Code and Close rows");
    } else {
      program::AddDataDirArguments(*c, dirArgs, "FILE", inFile, "The CSV file (- for the standard input)");
    }
    c->add_flag("--dry-run", io.dryRun, "Check the file and say what would change; change nothing");
    c->add_flag("--signals", io.signals, "Recompute the changed shares' signals (as F4 All Indices from period 1)");
    c->add_flag("--accept-moves", io.acceptMoves, "Take prices that move more than 30 % from the stored ones");
  };
  auto historyCommon = [&](CLI::App* c) {
    c->add_flag("--pounds", so.pounds, "The closes are in pounds (GBP), not pence (GBp): times 100");
    c->add_flag("--adj-close", so.adjustedClose, "Take the \"Adj Close\" column instead of \"Close\"");
    c->add_option("--date-order", dateOrder, "How slashed dates read: dmy (03/04/2025 is 3 April), mdy, ymd")
        ->check(CLI::IsMember({"dmy", "mdy", "ymd"}));
  };
  CLI::App* imPrices = imp->add_subcommand("prices", "Prices in the layout export prices writes");
  importCommon(imPrices, false);

  CLI::App* imShare = imp->add_subcommand("share", "One share's history from a quote site's or broker's CSV file");
  importCommon(imShare, false);
  historyCommon(imShare);
  imShare->add_option("--code", so.code, "The share's index code (an existing share's, or a new one)")->required();
  imShare->add_option("--name", name, "A new share's name");
  imShare->add_option("--sector", sector, "A new share's sector number");

  CLI::App* imShares = imp->add_subcommand("shares", "Many shares' histories at once, changed as one or not at all");
  importCommon(imShares, true);
  historyCommon(imShares);
  imShares->add_option("--code", codePairs, "A file's share: its index code, then = and the file (2610=lloyds.csv)")
      ->type_name("C=FILE")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

  // split: a share's history put on the footing of a split.
  csv::SplitOptions split;
  std::string ratio;
  CLI::App* splitCmd = app.add_subcommand("split", "Adjust a share's history, holdings and signals for a split");
  program::AddDataDirArguments(*splitCmd, dirArgs);
  splitCmd->add_option("--share", split.share, "The share (its number)")->required()->check(CLI::Range(2, 128));
  splitCmd->add_option("--date", split.date, "The first day of trading at the new count (YYYY-MM-DD or dd/mm/yyyy)")
      ->type_name("D")->required();
  splitCmd->add_option("--ratio", ratio, "NEW:OLD shares (2:1 gives two for one; 1:10 a consolidation)")
      ->type_name("NEW:OLD")->required();
  splitCmd->add_flag("--dry-run", split.dryRun, "Say what would change; change nothing");

  // units: each share's units, and the finest that hold its values.
  int unitsShare = 0;
  bool unitsDry = false;
  CLI::App* unitsCmd = app.add_subcommand("units", "Show the shares' units; move a share to the finest that hold its values");
  program::AddDataDirArguments(*unitsCmd, dirArgs);
  unitsCmd->add_option("--share", unitsShare, "Only this share (its number)")->check(CLI::Range(1, 128));
  unitsCmd->add_flag("--dry-run", unitsDry, "Say what would move; change nothing");

  // undo: the last change of tlx_csv put back.
  bool undoList = false, undoForce = false;
  CLI::App* undoCmd = app.add_subcommand("undo", "Put back the files of tlx_csv's last import, split or unit move");
  program::AddDataDirArguments(*undoCmd, dirArgs);
  undoCmd->add_flag("--list", undoList, "List the changes kept for undo (the last ten); change nothing");
  undoCmd->add_flag("--force", undoForce, "Put the copy back even over files changed since");

  if (std::optional<int> status = program::ParseCommandLine(app, argc, argv)) return *status;
  const std::optional<fs::path> chosen = program::ChooseDataDir(app, dirArgs);
  if (!chosen) return 2;
  dir = chosen->string();

  try {
    // An import needs the directory to itself (a tlx at work on it would file over the import);
    // an export reads it as it stands.
    // An export writes nothing: a change of several files cut short is left for tlx or an import to
    // finish, and the export waits for it (the files stand half old, half new until then).
    const bool importing = imp->parsed() || splitCmd->parsed() || unitsCmd->parsed() ||
                           (undoCmd->parsed() && !undoList);
    std::optional<platform::DirectoryLock> lock;
    if (importing) {
      lock.emplace(dir);
      if (!lock->Taken()) {
        std::cerr << "tlx_csv: " << (lock->Problem().empty() ? dir + " is in use by tlx" : lock->Problem())
                  << "; nothing was changed\n";
        return 2;
      }
    } else if (undoCmd->parsed()) {
      // The list of undo copies needs no lock; with it, a change cut short is finished first.
      lock.emplace(dir);
    } else if (const platform::DataDir data(dir); data.CommitWaits()) {
      std::cerr << "tlx_csv: " << data.CommitWaitingNotice() << "; nothing was exported\n";
      return 2;
    }
    Program p(dir, lock && lock->Taken());
    csv::Range range;
    range.firstPeriod = from;
    range.lastPeriod = to;
    if (!shareRange.empty() && !ParseShareRange(shareRange, range)) {
      return program::CommandLineFailure(app, "--shares and --sectors need A-B or A: " + shareRange);
    }
    if (splitCmd->parsed()) {
      if (!csv::ParseRatio(ratio, split.newCount, split.oldCount)) {
        return program::CommandLineFailure(app, "--ratio needs NEW:OLD, whole numbers 1..1000 that differ: " + ratio);
      }
      const csv::SplitResult r = csv::SplitShare(p.t, split);
      return ReportLines(r.problems, r.changes);
    }
    if (unitsCmd->parsed()) {
      const csv::UnitsResult r = csv::ShowAndMoveUnits(p.t, unitsShare, unitsDry);
      return ReportLines(r.problems, r.lines);
    }
    if (undoCmd->parsed()) {
      if (undoList) return WriteOut(csv::UndoListText(p.t.Dir()), "");
      const csv::UndoResult r = csv::UndoLast(p.t.Dir(), undoForce);
      return ReportLines(r.problems, r.changes);
    }
    if (exPrices->parsed()) return WriteOut(csv::ExportPrices(p.t, range), outFile);
    if (exSectors->parsed()) return WriteOut(csv::ExportSectors(p.t, range), outFile);
    if (exSignals->parsed()) return WriteOut(csv::ExportSignals(p.t, share, range), outFile);
    if (exCatalogue->parsed()) return WriteOut(csv::ExportCatalogue(p.t), outFile);
    if (exPortfolio->parsed()) return WriteOut(csv::ExportPortfolio(p.t), outFile);

    if (!dateOrder.empty()) so.dateOrder = dateOrders.at(dateOrder);
    if (imShares->parsed()) {
      std::map<std::string, int> codeOf;
      for (const std::string& pair : codePairs) {
        std::string file;
        int code = 0;
        if (!ParseCodePair(pair, file, code)) return program::CommandLineFailure(app, "--code needs CODE=FILE: " + pair);
        codeOf[file] = code;
      }
      std::vector<csv::ShareFile> files;
      for (const std::string& f : inFiles) {
        auto text = ReadInput(f);
        if (!text) return program::CommandLineFailure(app, "there is no file " + f);
        std::optional<int> code;
        if (auto it = codeOf.find(f); it != codeOf.end()) code = it->second;
        files.push_back({f, std::move(*text), code});
      }
      for (const auto& [file, code] : codeOf) {
        if (std::find(inFiles.begin(), inFiles.end(), file) == inFiles.end()) {
          return program::CommandLineFailure(app, "--code " + std::to_string(code) + "=" + file + ": " + file +
                                                      " is not one of the files");
        }
      }
      return Report(csv::ImportShares(p.t, files, so, io), io);
    }
    auto text = ReadInput(inFile);
    if (!text) return program::CommandLineFailure(app, "there is no file " + inFile);
    if (imPrices->parsed()) return Report(csv::ImportPrices(p.t, std::move(*text), io), io);
    if (imShare->count("--name")) so.name = name;
    if (imShare->count("--sector")) so.sector = sector;
    return Report(csv::ImportShare(p.t, std::move(*text), so, io), io);
  } catch (const std::exception& e) {
    return program::CommandLineFailure(app, e.what());
  }
}
