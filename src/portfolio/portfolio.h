// The portfolio routines of the main menu (F7): the single portfolio, whose holdings are the
// holding and cost fields of the share catalogue, with its purchases and sales and its valuation;
// and, once sub-portfolios are set up, the multi-portfolio menu (sub_portfolios.h).
#pragma once

#include <array>
#include <cstddef>

#include "portfolio/holding_entry.h"
#include "core/menu_kit.h"
#include "core/text_kit.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::portfolio {

// The colours of the portfolio screens: white texts on blue, the key names in yellow.
inline constexpr shell::TextStyle kPortfolioStyle{15, 1};
inline constexpr shell::TextStyle kPortfolioKeyStyle{14, 1};
// The pound sign in the screen's and the printer's code page.
inline constexpr char kPound = static_cast<char>(156);

// The items of a portfolio menu: the double box round the screen, the lines' texts at column 15 and
// their keys at `keyCol`, in the portfolio colours.
template <size_t N>
constexpr auto PortfolioMenuItems(const shell::KeyedLine (&lines)[N], int keyCol) {
  return shell::JoinItems(std::array{shell::MenuDoubleBox(1, 24, 1, 79, kPortfolioStyle)},
                          shell::KeyedLineItems(lines, 15, kPortfolioStyle, keyCol, kPortfolioKeyStyle));
}

// Reads PeriodDate (the current period's date; blanks while no period is stored) and shows the
// single-portfolio menu while slot 19 is 0 or less, otherwise the multi-portfolio menu; every
// operation but "To Finish" comes back here, so the menu shown follows slot 19. Returns to the
// caller (the main dispatch) on F1.
void PortfolioEntry(shell::Tlx& t);

// The single-portfolio menu: F1 to F6. Returns false for "To Finish", true after an operation.
bool SinglePortfolioMenu(shell::Tlx& t);

// A purchase or sale of one share in the single portfolio: updates SharesHeld and HoldingCost in
// memory and the share's NAM.T record. A share number outside 1..slot 1 (taken to the nearest
// whole number) ends it without change. A quantity or an amount that would take the holding or the
// cost beyond the 16-bit range of its field is refused and asked again, so NAM.T always receives
// values that fit.
void AmendSingleHolding(shell::Tlx& t, Amendment kind);

}  // namespace tlx::portfolio
