// One rule decides daily mode everywhere: slot 20 = 1 is daily, any other value weekly. A system
// whose slot 20 holds 2 is weekly in every routine that asks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "demo/demo_system.h"
#include "platform/data_dir.h"
#include "program/headless_session.h"
#include "support/temp_dir.h"

namespace tlx::shell {
namespace {

using program::HeadlessOptions;
using program::RunHeadlessSession;
using program::SessionResult;

// Rewrites line `slot` of the PARAM.T in `dir` to `value`.
void SetParamLine(const std::filesystem::path& dir, int slot, const std::string& value) {
  const auto file = platform::ResolveCaseInsensitive(dir, "PARAM.T");
  std::ifstream in(file, std::ios::binary);
  std::string text, line;
  for (int i = 1; std::getline(in, line); ++i) text += (i == slot ? value + "\r" : line) + "\n";
  in.close();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(DailyModeTest, SlotTwentyOtherThanOneIsWeeklyInEveryRoutine) {
  struct Case {
    const char* slot20;
    bool daily;
  } cases[] = {{"0", false}, {"1", true}, {"2", false}, {"-1", false}};
  for (const Case& c : cases) {
    testing::TempDir dir;
    database::DemoOptions o;
    o.seed = 3;
    o.shares = 4;
    o.periods = 70;
    o.lastDate = {2026, 6, 12, 0, 0, 0};
    database::WriteDemoSystem(dir.Path(), o);
    SetParamLine(dir.Path(), 20, c.slot20);
    HeadlessOptions options;
    options.clock = platform::DateTime{2026, 6, 19, 9, 0, 0};
    // The main menu; the signal routine's period lines; the master portfolio valuation.
    SessionResult r = RunHeadlessSession(
        dir.Path(), "x{screen menu}<F4><F2>Y{screen signals}<Esc><F7><F6><F6>ALICE<Enter><F10>{screen master}",
        options);
    ASSERT_EQ(r.dumps.size(), 3u) << c.slot20;
    const std::string& menu = r.dumps[0].text;
    const std::string& signals = r.dumps[1].text;
    const std::string& master = r.dumps[2].text;
    EXPECT_EQ(menu.find("Carry out Daily Update of Prices.") != std::string::npos, c.daily) << c.slot20;
    EXPECT_EQ(signals.find("Current Day  No. is") != std::string::npos, c.daily) << c.slot20 << signals;
    EXPECT_EQ(signals.find("1 Year Ago was No.") == std::string::npos, c.daily) << c.slot20;
    EXPECT_EQ(master.find("3 Mth") != std::string::npos, c.daily) << c.slot20 << master;
    EXPECT_EQ(master.find("Year's") == std::string::npos, c.daily) << c.slot20;
  }
}

}  // namespace
}  // namespace tlx::shell
