// The undo copies of tlx_csv's changes. Before an import, a split or a unit move changes the data
// files, the files it changes are copied as they stand into DIR/undo/NNNN-YYYY-MM-DD-HHMMSS-what/
// (NNNN counting up, the last ten kept), with CHANGE.TXT naming each file, its size and a checksum of
// its bytes before and after the change (a file the change makes is listed as absent before). The
// copy is whole before the change begins, so a change cut short is undone like a whole one once the
// start-up has finished it. tlx reads nothing but the data files themselves and never looks in the
// folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/data_dir.h"
#include "platform/path.h"

namespace tlx::csv {

inline constexpr const char* kUndoFolder = "undo";
inline constexpr int kUndoKept = 10;

// Copies the files that `changes` (about to be committed to `dir`) change, as they stand, into a new
// undo folder, and removes the oldest folders beyond the last ten. `what` is one word ("import",
// "split", "units"). A "undo" that is not a folder of its own (a symlink, a file) is a RunError and
// nothing is changed.
void KeepUndo(const platform::DataDir& dir, const std::vector<platform::DataDir::FileChange>& changes,
              std::string_view what, const platform::DateTime& when);

// What tlx_csv's changes go through: the undo copy kept (KeepUndo), the changes committed together,
// and then an emptied UNITS.T (every share back at the finest units) removed, so that the files are
// those of a directory that never left them.
void CommitWithUndo(const platform::DataDir& dir, const std::vector<platform::DataDir::FileChange>& changes,
                    std::string_view what, const platform::DateTime& when);

// One kept change.
struct UndoEntry {
  int number = 0;
  std::string when;  // "YYYY-MM-DD HH:MM:SS"
  std::string what;
  platform::Path folder;
  std::vector<std::string> files;  // the data files it changed
};
// The complete undo folders of `dir`, oldest first (folders a run left half made are not listed).
std::vector<UndoEntry> UndoEntries(const platform::DataDir& dir);
// A line per kept change, the last one (the one undo puts back) marked.
std::string UndoListText(const platform::DataDir& dir);

struct UndoResult {
  std::vector<std::string> problems;  // nothing changed when any
  std::vector<std::string> changes;
};
// Puts back the files of the last kept change through the directory's journal (all or none of them),
// removes the files that change made, and then its undo folder. Refused, with nothing changed, when
// a file has been changed since (by tlx or anything else: undo would lose that), unless `force`; or
// when a copy is damaged. A change that never reached the files (cut short before it began) leaves
// nothing to put back: its folder is removed.
UndoResult UndoLast(const platform::DataDir& dir, bool force);

}  // namespace tlx::csv
