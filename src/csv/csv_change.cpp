#include "csv/csv_change.h"

#include "csv/csv_undo.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "core/tlx.h"

namespace tlx::csv {

namespace {
constexpr int kLocStaging = 14302;
}  // namespace

StagedChange::StagedChange(shell::Tlx& t) : t_(t), original_(t.Dir()) {
  std::optional<platform::Path> scratch = platform::MakeScratchFolder("tlx_csv");
  if (!scratch) {
    throw platform::RunError(platform::ErrorNumber::kPathNotFound, kLocStaging, "cannot make a scratch directory");
  }
  root_ = std::move(*scratch);
  const platform::DataDir copies(root_);
  for (const platform::Path& f : original_.FilesWithExtension(".T")) {
    auto bytes = platform::ReadFileBytes(f);
    if (bytes) copies.WriteAllAtomic("\\T\\" + f.filename().string(), *bytes);
  }
  t_.m.dir = copies;
}

StagedChange::~StagedChange() {
  t_.m.dir = original_;
  platform::RemoveFolderTree(root_);
}

std::vector<platform::DataDir::FileChange> StagedChange::Changes() const {
  std::vector<platform::DataDir::FileChange> changes;
  for (const platform::Path& f : platform::DataDir(root_).FilesWithExtension(".T")) {
    auto bytes = platform::ReadFileBytes(f);
    const std::string name = "\\T\\" + f.filename().string();
    if (bytes && original_.ReadAll(name) != bytes) changes.push_back({name, platform::DataDir::kWholeFile, std::move(*bytes)});
  }
  return changes;
}

std::vector<std::string> StagedChange::Commit(std::string_view what) {
  const auto changes = Changes();
  t_.m.dir = original_;
  std::vector<std::string> names;
  if (changes.empty()) return names;
  CommitWithUndo(original_, changes, what, t_.m.clock.Now());
  for (const auto& c : changes) names.push_back(c.systemName.substr(3));
  return names;
}

}  // namespace tlx::csv
