// Pieces shared by the purchase and sale entries of the single portfolio and of the sub-portfolios.
#pragma once

#include <cmath>
#include <functional>
#include <string_view>

#include "platform/rounding.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::portfolio {

enum class Amendment { kPurchase, kSale };

// The refusals of a quantity or an amount that would take a 16-bit holding field out of range.
inline constexpr std::string_view kHoldingRefused = "Holding would go beyond -32768 to 32767. Try Again.";
inline constexpr std::string_view kCostRefused = "Cost would go beyond -32768 to 32767. Try Again.";

// A typed number as a whole number (nearest, halves to even), kept within +-1000000.
using platform::WholeNumber;

// A labelled figure of the holding screens: the label at (row, 7), the number at column 50.
void ShowFigure(shell::Tlx& t, int row, std::string_view label, float value);

// Writes blanks from (row, column) to the end of the row in the cursor colours; the cursor stays.
void BlankFrom(shell::Tlx& t, int row, int column);

// Takes a number at (row, column) with "? " until `fits` accepts it. After each refused answer the
// answer is blanked, `refusal` is shown at column 7 of `messageRow` and the number is asked again;
// the refusal is blanked once an answer is accepted.
float AskFittingNumber(shell::Tlx& t, int row, int column, int messageRow, std::string_view refusal,
                       const std::function<bool(float)>& fits);

// Whether share s's records hold a holding and a cost (each the value of largest size among those
// to be stored at the share's units: a record's and its master total's). When one does not fit,
// the question of moving the share to coarser units is asked on rows `questionRow` and the one
// below it (two free rows of the screen, blanked afterwards); Y moves the share and counts as
// fitting.
bool FitsOrMoved(shell::Tlx& t, int share, int questionRow, float holding, float cost);

// A holding and a cost made what share s's records will keep: at the finest units as they stand (the
// records round them as they always did), at a coarser unit the nearest step (halves to even), so the
// screen shows what is filed. Both must fit the records (FitsOrMoved).
void KeepAsFiled(shell::Tlx& t, int share, float& holding, float& cost);

// The one of two values of larger size.
inline float Larger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

// The average price in pence of `cost` pounds for `shares` shares, formatted "####.##".
// Writes nothing when `shares` rounds to 0 or the average is not a finite number.
void WriteAveragePrice(shell::Tlx& t, float cost, float shares);

}  // namespace tlx::portfolio
