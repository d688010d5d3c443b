// Moving a share to a coarser unit when a value it must store does not fit its records: the
// question, and the rescaling of the share's records on file.
#pragma once

#include <string>
#include <string_view>

#include "database/units.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::database {

// What became of a value offered to a share's records.
enum class UnitOffer {
  kFits,     // it fits the share's records as they are
  kMoved,    // it did not fit; the user answered Y and the share now has a unit that holds it
  kRefused,  // it did not fit and the user answered N (or no unit holds it): ask for it again
};

// The question, on two lines at the cursor in yellow on blue: that `value` does not fit the
// share's `what` (kept in steps of `from`), and whether to move them to steps of `to`, rounding the
// ones on file. Waits for one key; Y or y is yes. The cursor colours are left bright white on blue.
bool AskCoarserUnit(shell::Tlx& t, int share, std::string_view value, std::string_view what, std::string_view from,
                    std::string_view to);

// A price for share s: kFits when its records hold it; otherwise, when some coarser unit holds it,
// the question, and on Y MoveSharePrices to the finest such unit. A price no unit holds, and a
// negative one, gets the line "Price too big. Try Again." and kRefused.
UnitOffer OfferPrice(shell::Tlx& t, int share, float price);
// The same question for a move to the given coarser unit `to` (-1: none takes the price, which gets
// "Price too big. Try Again." and kRefused).
UnitOffer OfferPriceUnit(shell::Tlx& t, int share, float price, int to);

// Share s's prices moved to price unit `unit` (coarser than its own): every stored record of its
// DB.T block and the price-like fields of its signal records divided by 10 per step (halves to
// even), UNITS.T saved, and, when the share has signals on file, its signal history recomputed by
// the signal generation. A unit not coarser than the share's own changes nothing.
void MoveSharePrices(shell::Tlx& t, int share, int unit);

// A holding and a cost for share s (the new values of one record, and of any total that must be
// stored at the share's units too): kFits when both fit; otherwise the question for each that does
// not, and on Y MoveShareCounts to the finest units that hold them. A value no unit holds is
// kRefused without a question.
UnitOffer OfferCounts(shell::Tlx& t, int share, float holding, float cost);

// Share s's holdings and costs moved to the given units (each no finer than its own): its NAM.T
// holding and cost and its holding records in every sub-portfolio rescaled (halves to even), and
// UNITS.T saved.
void MoveShareCounts(shell::Tlx& t, int share, int holdingUnit, int costUnit);

}  // namespace tlx::database
