// The CSV exports of a system: prices, sector index values, one share's signal records, the share
// catalogue and the portfolio valuation. Each reads the data files through their own readers and
// returns the whole text (RFC 4180, CRLF line ends, UTF-8 names).
#pragma once

#include <string>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::csv {

// Periods first..last and shares or sectors first..last; 0 for "the system's": periods 1..slot 2,
// shares 1..slot 1, sectors 1..99.
struct Range {
  int firstPeriod = 0, lastPeriod = 0;
  int first = 0, last = 0;
};

// The headings of the first three columns of the price and sector files.
inline constexpr const char* kPeriodHeading = "period";
inline constexpr const char* kDateHeading = "date";
inline constexpr const char* kIsoHeading = "iso_date";

// A share's or sector's name as UTF-8, its trailing blanks dropped.
std::string NameText(const std::string& cp437);
// The heading of a share's column: its index code, a blank and its name ("1041 BARCLAYS").
std::string ShareHeading(int indexCode, const std::string& cp437Name);

// One row per period (number, date as stored, ISO date), one column per share in use with an index
// code (suppressed shares and records not in use are left out); prices in pence with their tenth,
// an empty cell where none is stored. Share 1 is the FTSE 100 index in index points.
std::string ExportPrices(shell::Tlx& t, const Range& range);
// The sector index values as stored, one column per sector in use ("number name").
std::string ExportSectors(shell::Tlx& t, const Range& range);
// Every field of share s's signal records for the periods, by field name, and the level name of
// the combined signal.
std::string ExportSignals(shell::Tlx& t, int share, const Range& range);
// The share records 1..slot 1 in use: number, name, sector, code, holding, cost and the units.
std::string ExportCatalogue(shell::Tlx& t);
// The valuation of the single portfolio (the master one while sub-portfolios exist) as the screen
// shows it, one row per held share in the screen's order and a total row.
std::string ExportPortfolio(shell::Tlx& t);

}  // namespace tlx::csv
