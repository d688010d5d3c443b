// A change of a system made as one: the program state works on copies of the data files in a
// scratch directory while the routines make the change with their own record writers; then the undo
// copy is kept and every file that differs replaces the old one, all of them through the
// directory's journal (a run cut short is finished when tlx or tlx_csv next starts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/data_dir.h"
#include "platform/path.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::csv {

class StagedChange {
 public:
  // Copies the data files (*.T) of t's directory; t works on the copies until the object goes.
  explicit StagedChange(shell::Tlx& t);
  ~StagedChange();
  StagedChange(const StagedChange&) = delete;
  StagedChange& operator=(const StagedChange&) = delete;

  // The copies that differ from the files they were made from, or that are new, as whole files.
  std::vector<platform::DataDir::FileChange> Changes() const;
  // Keeps the undo copy (`what`: "split", "units") and makes the changes; the names of the files
  // changed. t works on its own directory again.
  std::vector<std::string> Commit(std::string_view what);

 private:
  shell::Tlx& t_;
  platform::DataDir original_;
  platform::Path root_;
};

}  // namespace tlx::csv
