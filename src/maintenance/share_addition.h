// Adding blocks of new shares at the end of the share catalogue (main menu F5), with today's price
// for every existing period and, on request, the block's back history typed period by period.
#pragma once

namespace tlx::shell {
struct Tlx;
}

namespace tlx::database {

// The share addition routine. Returns to the caller (the main dispatch) when the user has no more
// blocks to add, or at once when the block size is 0 or less.
//
// Choices of this routine:
// - The block size and the first back-history period are taken as whole numbers (rounded, halves
//   to even) before they are used, so slot 1 always holds a whole number of shares.
// - "Maximum Allowable" shows slot 16 (the share capacity kept in PARAM.T); blocks are refused when
//   they would take the system beyond 128 shares, the size of the catalogue and the price file.
// - On a new, empty system the first share added is share 1, the FTSE 100 index: two lines say so
//   before its name is asked.
// - The period list shows every listed period's date record as stored, so a period beyond the
//   current one (never written) shows blanks.
// - A price answer above 3000 in the share's own price steps (3000p at 0.1p) is offered the finest
//   coarser unit that takes it (30,000p at 1p, 300,000p at 10p); one beyond the coarsest unit's
//   limit, or a negative one, is refused with "Price too big. Try Again."; either way a refused
//   answer shows the whole prompt line (share number and name in the back history) again.
void AddNewShares(shell::Tlx& t);

}  // namespace tlx::database
