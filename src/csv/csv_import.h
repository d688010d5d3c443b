// The CSV imports: the wide price layout that the price export writes, and one share's history in
// the layout quote sites and brokers give. All or nothing: the whole file is read and checked
// first, every bad line is reported, and nothing changes unless the file is clean. The changes are
// made through the record writers on copies of the data files in a scratch directory, and each data
// file that changed then replaces the old one through a temporary file and a rename.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::csv {

struct ImportOptions {
  bool dryRun = false;   // check and report what would change; write nothing
  bool signals = false;  // recompute the signals of the changed shares afterwards
};

// What an import found and did.
struct ImportResult {
  std::vector<std::string> problems;  // "line L, column C (heading): reason"; nothing written when any
  std::vector<std::string> changes;   // what changed (or would change, on a dry run)
  std::vector<int> changedShares;     // shares whose prices changed, in share order
  bool written = false;               // files were replaced
  bool signalsRecomputed = false;
};

// The wide layout: a heading row "period,date,iso_date,CODE NAME,..." and a row per period. Columns
// are matched to shares by index code; an empty cell is no price. A period beyond the current one
// extends the system (its date is taken from the date column, or made from the ISO date); new
// periods must follow on from the current one.
ImportResult ImportPrices(shell::Tlx& t, std::string_view text, const ImportOptions& options);

struct ShareOptions {
  int code = 0;                     // the index code: an existing share's, or a new share's
  std::optional<std::string> name;  // a new share's name (UTF-8)
  std::optional<int> sector;        // a new share's sector
  bool pounds = false;              // the closes are in pounds: times 100
  bool adjustedClose = false;       // take "Adj Close" rather than "Close"
};

// One share's history: a heading row with "Date" and "Close" (or "Adj Close"), other columns
// ignored, dates YYYY-MM-DD or dd/mm/yyyy. Weekly systems take for each period the last close on or
// before its date, daily systems the close of that date (none: no price); periods before the file's
// first date or more than a week (a day, in daily mode) after its last date keep their prices (a new
// share has none there). A code that is not on the system adds a new share after the last one.
ImportResult ImportShare(shell::Tlx& t, std::string_view text, const ShareOptions& share, const ImportOptions& options);

}  // namespace tlx::csv
