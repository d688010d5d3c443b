// The CSV imports: the wide price layout that the price export writes, one share's history in the
// layout quote sites and brokers give, and a week of many shares (a file per share, or one long file
// of date, code and close rows). All or nothing: every file is read and checked first, every bad
// line is reported, and nothing changes unless all of them are clean. Where a file's prices meet the
// stored ones they are checked as a typed price is: a slip of pounds for pence, a split the stored
// history does not have yet and a move beyond the plausibility limit are refused. The changes are
// made through the record writers on copies of the files they change, in a staging folder inside
// the data directory, and the changed files then replace the old ones as one journalled change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/csv_text.h"
#include "core/csv_values.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::csv {

struct ImportOptions {
  bool dryRun = false;       // check and report what would change; write nothing
  bool signals = false;      // recompute the signals of the changed shares afterwards
  bool acceptMoves = false;  // take prices that move more than 30 % from the stored ones
};

// What an import found and did.
struct ImportResult {
  std::vector<std::string> problems;  // "line L, column C (heading): reason"; nothing written when any
  std::vector<std::string> moves;     // prices beyond the plausibility limit: share, period, stored, file
  std::vector<std::string> changes;   // what changed (or would change, on a dry run)
  std::vector<int> changedShares;     // shares whose prices changed, in share order
  bool written = false;               // files were replaced
  bool signalsRecomputed = false;
};

// The wide layout: a heading row "period,date,iso_date,CODE NAME,..." and a row per period. Columns
// are matched to shares by index code; an empty cell is no price. A period beyond the current one
// extends the system (its date is taken from the date column, or made from the ISO date); new
// periods must follow on from the current one, each dated after the one before.
ImportResult ImportPrices(shell::Tlx& t, TextSource text, const ImportOptions& options);
ImportResult ImportPrices(shell::Tlx& t, std::string_view text, const ImportOptions& options);

struct ShareOptions {
  int code = 0;                     // the index code: an existing share's, or a new share's
  std::optional<std::string> name;  // a new share's name (UTF-8)
  std::optional<int> sector;        // a new share's sector
  bool pounds = false;              // the closes are in pounds: times 100
  bool adjustedClose = false;       // take "Adj Close" rather than "Close"
  std::optional<DateOrder> dateOrder;  // how slashed dates read; told from the file when not given
};

// One share's history: a heading row with a date and a close column (the accepted headings are the
// README's table; "Adj Close" and its variants with adjustedClose), other columns ignored, fields
// separated by ',', ';' (then with decimal commas) or a tab, dates YYYY-MM-DD, dd.mm.yyyy or slashed.
// Weekly systems take for each period the last close on or before its date, daily systems the close
// of that date (none: no price); periods before the file's first date or more than a week (a day, in
// daily mode) after its last date keep their prices (a new share has none there). A code that is not
// on the system adds a new share after the last one.
ImportResult ImportShare(shell::Tlx& t, TextSource text, const ShareOptions& share, const ImportOptions& options);
ImportResult ImportShare(shell::Tlx& t, std::string_view text, const ShareOptions& share, const ImportOptions& options);

// One file of a many-share import: a share's history (its code given, or the code its name starts
// with), or a long file whose rows name the share by a code column.
struct ShareFile {
  std::string name;  // for the messages and the code
  TextSource text;
  std::optional<int> code;
};
// Many shares on the system at once, all checked first and changed as one. `common` gives pounds,
// adjustedClose and dateOrder for every file; its code, name and sector are not used.
ImportResult ImportShares(shell::Tlx& t, std::vector<ShareFile>& files, const ShareOptions& common,
                          const ImportOptions& options);

// The index code a file name starts with ("2610.csv", "2610-xyz.csv", "dir/2610_lloyds.txt").
std::optional<int> CodeOfFileName(std::string_view path);

}  // namespace tlx::csv
