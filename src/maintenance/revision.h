// The revision routines (main menu F6): the revision menu, the revision of single share prices and
// sector index values on a paged grid of periods, the revision of a share's name, sector and index
// code (with suppression) followed by the share catalogue print, and the sector catalogue routine
// with its print.
#pragma once

namespace tlx::shell {
struct Tlx;
}

namespace tlx::database {

// The revision menu: draws it, waits for F1..F7, sets RevisionChoice (F1 0, F2 2, F3 3, F4 4, F5 5,
// F6 6, F7 7) and runs the chosen routine; returns to the caller (the main dispatch) afterwards.
// F6 and F7, not shown on the menu, belong to the fundamental analysis: the menu returns at once
// with that choice, and the caller runs the analysis (the fundamentals routine is not the
// revision's to include).
void RevisionMenu(shell::Tlx& t);

// Whether a revision choice (F6, F7) asks for the fundamental analysis.
constexpr bool FundamentalAnalysisChosen(int revisionChoice) { return revisionChoice == 6 || revisionChoice == 7; }

// The revision routine for RevisionChoice 0, 2, 3, 4 or 5 (DB.T and DBSEC.T are opened again).
//
// Choices of these routines:
// - Share and sector numbers, period numbers and the 16-bit values typed are rounded to whole
//   numbers (halves to even) before they are used.
// - A share number 1..128 or a sector number 1..99 that is not on file (beyond slot 1, a record
//   never written) is treated as any other record: its name shows blank, its grid shows what is
//   stored (zeros where nothing was written) and a revision is stored there. Numbers outside those
//   ranges name no record at all and are asked again.
// - A negative period number is refused with the " No Wrong. Try Again" message, as one beyond the
//   current period is: it would name a record of the share before, or none.
// - A revised value that does not fit its 16-bit record (a share price above 3276.7 or below
//   -3276.8, a sector value beyond -32768..32767) is refused and asked again ("Price too big. Try
//   Again." for a price); so are a sector number, index code or major sector number that does not
//   fit. Nothing that cannot be stored reaches the files.
// - BETA.T is only read: when it does not exist (no beta analysis has been run) every share's three
//   values read as 0 and no file is created.
void RevisionRoutine(shell::Tlx& t);

}  // namespace tlx::database
