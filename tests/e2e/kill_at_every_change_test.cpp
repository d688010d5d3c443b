// The signal generation (F4) and the backup (F8) killed at each step that changes a file (strace's
// fault injection sends SIGKILL as the n-th call of a kind is made, for every n until a run goes
// through): every signal file is afterwards wholly the old file or wholly the new one, and the backup
// directory, once what the killed run left is put right, is wholly the old backup or the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "maintenance/import_backup.h"
#include "platform/data_dir.h"
#include "support/file_bytes.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::e2e {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::Quote;
using testing::Sh;

// The calls that change files, each counted on its own by strace.
const char* const kChangingCalls[] = {"write", "pwrite64", "ftruncate", "fsync",  "fchmod", "chmod",
                                      "rename", "renameat2", "unlink",   "unlinkat", "mkdir", "rmdir"};

void WriteFileBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file of a directory tree below `dir`, by its path from there, with its bytes (a backup's
// marker only as being there: it names the directory each run was made in).
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_regular_file()) out[name] = name == database::kBackupOriginFile ? "marker" : FileBytes(e.path());
  }
  return out;
}

class KillAtEveryChange : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::Have("strace")) GTEST_SKIP() << "strace is not installed";
    base = temp.Path() / "base";
    fs::create_directories(base);
    const testing::ToolRun made = testing::RunDemo("--shares 20 --periods 60 --end 2026-06-10 " + testing::Q(base / "T"));
    ASSERT_EQ(made.status, 0) << made.output;
  }
  // Runs tlx on the copy of `base` in `run` with `keys`; with `call`, SIGKILL at its n-th call.
  // True when the run was killed.
  bool Run(const fs::path& run, const std::string& keys, const std::string& call = "", int n = 0) {
    fs::remove_all(run);
    fs::copy(base, run, fs::copy_options::recursive);
    std::string command = Quote(TLX_BINARY) + " --dir " + Quote((run / "T").string()) + " --keys " + Quote(keys) +
                          " --date 2026-06-10 --time 09:00:00 --screen-out /dev/null";
    if (!call.empty()) {
      command = "strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                ":signal=SIGKILL:when=" + std::to_string(n) + " " + command;
    }
    const std::string out = Sh("{ (" + command + ") >/dev/null 2>&1; } 2>/dev/null; echo \"rc=$?\"");
    return out.find("rc=137") != std::string::npos;
  }
  // Kills a run at every changing call in turn; `check` judges the state each kill leaves.
  void KillEverywhere(const std::string& keys, const std::function<void(const fs::path&)>& check) {
    const fs::path run = temp.Path() / "run";
    int kills = 0;
    for (const char* call : kChangingCalls) {
      for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE(std::string(call) + " #" + std::to_string(n));
        if (!Run(run, keys, call, n)) break;
        ++kills;
        check(run);
        if (HasFailure()) return;
      }
    }
    EXPECT_GT(kills, 3);  // the runs were cut short where files change
  }

  testing::TempDir temp;
  fs::path base;
};

TEST_F(KillAtEveryChange, SignalGenerationLeavesEachSignalFileOldOrNew) {
  // The old files: those of a first run, SIG1.T then with a stretch of records spoilt, no SIG2.T.
  const std::string keys = "x<F4><F9>Y1<Enter>Y";
  const fs::path first = temp.Path() / "first";
  ASSERT_FALSE(Run(first, keys));
  fs::copy(first / "T" / "SIG1.T", base / "T" / "SIG1.T");
  std::string sig1 = FileBytes(base / "T" / "SIG1.T");
  ASSERT_GT(sig1.size(), 30000u);
  std::fill(sig1.begin() + 20000, sig1.begin() + 30000, '\x55');
  WriteFileBytes(base / "T" / "SIG1.T", sig1);
  ASSERT_FALSE(fs::exists(base / "T" / "SIG2.T"));
  const fs::path clean = temp.Path() / "clean";
  ASSERT_FALSE(Run(clean, keys));
  const std::string newSig1 = FileBytes(clean / "T" / "SIG1.T");
  const std::string newSig2 = FileBytes(clean / "T" / "SIG2.T");
  ASSERT_NE(newSig1, sig1);
  ASSERT_FALSE(newSig2.empty());
  KillEverywhere(keys, [&](const fs::path& run) {
    const std::string now1 = FileBytes(run / "T" / "SIG1.T");
    EXPECT_TRUE(now1 == sig1 || now1 == newSig1) << "SIG1.T of " << now1.size() << " bytes";
    if (fs::exists(run / "T" / "SIG2.T")) {
      EXPECT_EQ(FileBytes(run / "T" / "SIG2.T"), newSig2);
    }
  });
}

TEST_F(KillAtEveryChange, BackupLeavesTheOldBackupOrTheNewOne) {
  const fs::path first = temp.Path() / "first";
  ASSERT_FALSE(Run(first, "x<F8>x"));
  fs::copy(first / "TBAK", base / "TBAK", fs::copy_options::recursive);
  fs::remove(base / "TBAK" / database::kBackupOriginFile);  // a backup from before the marker
  fs::copy_file(first / "TBAK" / "DB.T", base / "TBAK" / "OLDER.T");  // a file of the older backup only
  const auto oldBackup = Tree(base / "TBAK");
  // The data changes: new prices, a new file.
  std::string prices = FileBytes(base / "T" / "DB.T");
  prices[100] = static_cast<char>(prices[100] + 1);
  WriteFileBytes(base / "T" / "DB.T", prices);
  WriteFileBytes(base / "T" / "EXTRA.T", "a new data file");
  const fs::path clean = temp.Path() / "clean";
  ASSERT_FALSE(Run(clean, "x<F8>x"));
  const auto newBackup = Tree(clean / "TBAK");
  ASSERT_NE(newBackup, oldBackup);
  KillEverywhere("x<F8>x", [&](const fs::path& run) {
    database::RecoverBackup(platform::DataDir(run / "T"));
    const auto now = Tree(run / "TBAK");
    EXPECT_TRUE(now == oldBackup || now == newBackup) << now.size() << " files";
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(run)) beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"T", "TBAK"}));
  });
}

}  // namespace
}  // namespace tlx::e2e
