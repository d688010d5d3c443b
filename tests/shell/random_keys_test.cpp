// Whatever the user types, the program does not fail: seeded random sessions through every main-menu
// choice on a small system with signals and on a new, empty one end without a fatal error.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "demo/demo_system.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "support/temp_dir.h"

namespace tlx::shell {
namespace {

using program::HeadlessOptions;
using program::RunHeadlessSession;
using program::SessionResult;

namespace fs = std::filesystem;
using testing::TempDir;

// Keys a user might press anywhere: function keys (F9 asks for a data disk, whose absence is a
// fatal error by design, so it is left out), answers, numbers at and beyond the limits, editing
// keys and Esc. F1 is left out too, so that sessions go on until the keys run out.
std::string RandomScript(uint32_t seed, int keys) {
  static const std::vector<std::string> kTokens = {
      "<F2>", "<F3>", "<F4>", "<F5>", "<F6>", "<F7>", "<F8>", "<F10>", "<F2>", "<F3>", "<F4>", "<F5>",
      "<F6>", "<F7>", "<F8>", "<F10>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>",
      "0", "1", "2", "3", "5", "9", "0", "1", "2", "y", "Y", "n", "N", "e", "q", "f", "-", ".", ",", "\"",
      "<Esc>", "<Bksp>", "<Up>", "99999", "-40000", "1e9", "3276.8", "-5", "128", "129", "520", "0.5",
      "1e-30", "1234", "25", "150", "2500", "12"};
  std::mt19937 gen(seed);
  std::string script = "x";
  for (int i = 0; i < keys; ++i) {
    // A plain modulo keeps the sequence the same with every standard library.
    size_t pick = gen() % (kTokens.size() + 1);
    script += pick == kTokens.size() ? "<Enter>" : kTokens[pick];
  }
  return script;
}

void CopyDir(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), to / e.path().filename());
}

TEST(RandomKeysTest, NoSessionEndsInAFatalError) {
  TempDir base;
  fs::path withShares = base.Path() / "shares";
  database::DemoOptions o;
  o.seed = 3;
  o.shares = 12;
  o.periods = 60;
  o.lastDate = {2026, 12, 18, 0, 0, 0};
  database::WriteDemoSystem(withShares, o);
  HeadlessOptions options;
  options.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
  ASSERT_EQ(RunHeadlessSession(withShares, "x<F4><F9>Y1<Enter>Y<F1>", options).exitStatus, 0);
  fs::path empty = base.Path() / "empty";
  ASSERT_TRUE(CreateNewSystem(empty, {}));
  ASSERT_EQ(RunHeadlessSession(empty, "x", options).exitStatus, 0);

  for (uint32_t seed = 1; seed <= 30; ++seed) {
    TempDir run;
    CopyDir(seed % 3 == 0 ? empty : withShares, run.Path() / "T");
    SessionResult r = RunHeadlessSession(run.Path() / "T", RandomScript(seed, 400), options);
    EXPECT_EQ(r.exitStatus, 0) << "seed " << seed << "\n" << r.finalScreen;
    EXPECT_EQ(r.finalScreen.find("Fatal Error"), std::string::npos) << "seed " << seed << "\n" << r.finalScreen;
  }
}

}  // namespace
}  // namespace tlx::shell
