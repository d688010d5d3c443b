// Signal generation in a whole tlx process that may start no thread beside its own: the run goes on
// on its own thread and files what a run with helpers files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "demo/demo_system.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::program {
namespace {

namespace fs = std::filesystem;

TEST(SignalThreadsProcessTest, WithoutThreadsTheRunFilesWhatARunWithThemFiles) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers start threads of their own in every process";
#endif
  // The limit on a user's threads binds only a user other than root, and root is needed to become one.
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0 || ::access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "needs root, setpriv and prlimit to run tlx as another user with a thread limit";
  }
  testing::TempDir dir;
  database::DemoOptions demo;
  demo.shares = 40;
  demo.periods = 200;
  demo.lastDate = platform::DateTime{2026, 12, 18, 0, 0, 0};
  for (const char* name : {"threads", "alone"}) database::WriteDemoSystem(dir.Path() / name, demo);
  fs::permissions(dir.Path(), fs::perms::all, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
  }
  const std::string run = " --keys " + testing::Quote("x<F4><F9>Y1<Enter>Y<F1>") +
                          " --date 2026-12-22 --time 09:30:00 --screen-out /dev/null 2>&1";
  const testing::ToolRun threads = testing::RunTlx("--dir " + testing::Q(dir.Path() / "threads") + run);
  ASSERT_EQ(threads.status, 0) << threads.output;
  // The user nobody, allowed one process and so no thread beside it.
  const testing::ToolRun alone = testing::RunTool(
      "/usr/bin/setpriv", "--reuid=65534 --regid=65534 --clear-groups /usr/bin/prlimit --nproc=1 " +
                              testing::Q(TLX_BINARY) + " --dir " + testing::Q(dir.Path() / "alone") + run);
  EXPECT_EQ(alone.status, 0) << alone.output;
  for (int block = 1; block <= 3; ++block) {
    const std::string name = "SIG" + std::to_string(block) + ".T";
    const std::string want = testing::FileBytes(dir.Path() / "threads" / name);
    EXPECT_FALSE(want.empty()) << name;
    EXPECT_EQ(testing::FileBytes(dir.Path() / "alone" / name), want) << name;
  }
}

}  // namespace
}  // namespace tlx::program
