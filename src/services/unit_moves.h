// Moving a share to a coarser unit when a value it must store does not fit its records: the
// question, and the rescaling of the share's records on file.
#pragma once

#include <cstdint>
#include <map>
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

// Prices by period in tenths of a penny (0: no price).
using TenthsByPeriod = std::map<int, int64_t>;

// The finest price unit that holds every value of share s's records once the periods of `replacing`
// take its prices: the stored prices (exact at any unit that holds them, as a finer unit only
// multiplies them), the new ones (rounded at a unit coarser than a tenth, where no finer one holds
// them) and, unless the share has signals on file (the move recomputes those), the price-like fields
// of its signal records. The finest unit that holds nothing bigger than 3276.7p is 0.1p.
int FinestPriceUnit(shell::Tlx& t, int share, const TenthsByPeriod& replacing = {});

// Share s's prices moved to price unit `unit`: to a coarser one, every stored record of its DB.T
// block and the price-like fields of its signal records divided by 10 per step (halves to even); to a
// finer one, multiplied by 10 per step (exact; a value that would not fit is the overflow before
// anything is written). The periods of `replacing` take those prices at the new unit in the same
// change. UNITS.T is saved with the records, as one change of the files, and, when the share has
// signals on file, its signal history is recomputed by the signal generation. The share's own unit
// changes nothing.
void MoveSharePrices(shell::Tlx& t, int share, int unit, const TenthsByPeriod& replacing = {});

// A holding and a cost for share s (the new values of one record, and of any total that must be
// stored at the share's units too): kFits when both fit; otherwise the question for each that does
// not, and on Y MoveShareCounts to the finest units that hold them. A value no unit holds is
// kRefused without a question.
UnitOffer OfferCounts(shell::Tlx& t, int share, float holding, float cost);

// Share s's holdings and costs moved to the given units: its NAM.T holding and cost and its holding
// records in every sub-portfolio rescaled (to a coarser unit divided by 10 per step, halves to even;
// to a finer one multiplied, an overflow before anything is written), and UNITS.T saved, as one change.
void MoveShareCounts(shell::Tlx& t, int share, int holdingUnit, int costUnit);

// The finest holding and cost units that hold share s's NAM.T holding and cost and its holding in
// every sub-portfolio (exact: a finer unit only multiplies them).
struct CountUnits {
  int holding = 0;
  int cost = 0;
};
CountUnits FinestCountUnits(shell::Tlx& t, int share);

// Share s moved to the finest units that hold every value of its records (prices, holdings, costs),
// where they are finer than its own: nothing is rounded. The units before and after.
struct UnitChange {
  ShareUnits before;
  ShareUnits after;
};
UnitChange MoveToFinestUnits(shell::Tlx& t, int share);

}  // namespace tlx::database
