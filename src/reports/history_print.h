// The complete price history and sector-index history prints of the print routine: one row per
// period, one column per share or sector, ten shares or sector numbers to a block.
#pragma once

#include <string_view>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::reports {

// The periods F .. G and the shares (or sectors) a .. b that a listing covers.
struct ListingRange {
  int firstPeriod = 0;  // F
  int lastPeriod = 0;   // G
  int first = 0;        // a
  int last = 0;         // b
};

// The title line of a listing on the printer: at `column` the title, an empty zone, then the system
// date and the system time in the next zones; then a blank line.
void PrintListingTitle(shell::Tlx& t, int column, std::string_view title);

// The price history of shares a .. b for periods F .. G, ending with a form feed.
void PriceHistoryPrint(shell::Tlx& t, const ListingRange& range);

// The sector index history of the sectors in use among a .. b for periods F - 1 .. G. It ends
// without a form feed, as the system always has: the listing stops after its last block's blank
// lines and the next report starts on the same page.
void SectorHistoryPrint(shell::Tlx& t, const ListingRange& range);

}  // namespace tlx::reports
