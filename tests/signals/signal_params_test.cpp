// The signal parameter dialogue: the screen, keeping or replacing the set, PARAM.T and the printed
// page of a new default set.
#include "signals/signal_params.h"

#include <gtest/gtest.h>

#include "platform/data_dir.h"
#include "core/params.h"
#include "support/headless_machine.h"

namespace tlx::signals {
namespace {

using tlx::testing::HeadlessMachine;

// Runs the parameter dialogue on scripted keys and checks the screen, the set in memory, the set
// in PARAM.T and the printed page. Start must come first in a test, since it creates the machine
// that the other helpers read. The whole script is queued before the dialogue runs, and its
// {screen} marks take the dumps that DumpRow reads afterwards.
class SignalParamsTest : public ::testing::Test {
 protected:
  // Replaces the machine, so a second call in one test begins with a fresh directory, screen and
  // printer.
  void Start(std::string_view script, bool daily = false) {
    m = std::make_unique<HeadlessMachine>(script);
    m->t.SysParam = shell::NewSystemParams({daily});
    m->t.SysParam[1] = 20;
    m->t.SysParam[2] = 156;
    m->t.PeriodUnit = daily ? "Day " : "Week";
  }
  // LoadParams overwrites SysParam, so the set in memory is put aside and restored; a test can
  // then check both.
  std::array<float, 61> Saved() {
    shell::Tlx& t = m->t;
    std::array<float, 61> now = t.SysParam;
    shell::LoadParams(t);
    std::array<float, 61> saved = t.SysParam;
    t.SysParam = now;
    return saved;
  }
  std::string DumpRow(size_t dump, int row) {
    std::string text = m->frontEnd.Dumps().at(dump).text;
    size_t start = 0;
    // Each pass steps over one line end: row 0 starts at offset 0, row 2 after the second line
    // end.
    for (int r = 0; r < row; ++r) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  }
  std::unique_ptr<HeadlessMachine> m;
};

TEST_F(SignalParamsTest, ScreenLinesOfTheCurrentSet) {
  for (bool daily : {false, true}) {
    Start("Y", daily);
    SignalParamDialogue(m->t);
    const std::string u = daily ? "Day " : "Week";
    EXPECT_EQ(m->Row(5).substr(26, 28), "Go with Default Parameters ?");
    EXPECT_EQ(m->Row(6).substr(31, 18), "Y for Yes N for No");
    const std::string lines[8] = {
        u + "s Short MAV                 =  10 ", u + "s Long MAV                  =  26 ",
        "% Channel Width                 =  10 ", u + "s Trend Index Range         =  10 ",
        u + "s Back Look                 =  10 ", u + "s Forward Look              =  5 ",
        u + "s Relative Strength Index   =  14 ", "Weighted Ave. alpha parameter   =  .9 ",
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m->Row(11 + i).substr(21, lines[i].size()), lines[i]) << i;
    // The cast matters where char is signed: 201 would otherwise read as -55.
    EXPECT_EQ(static_cast<uint8_t>(m->Row(4)[20]), 201) << "double box corner at row 4, column 20";
    EXPECT_EQ(static_cast<uint8_t>(m->Row(10)[20]), 218) << "single box corner at row 10, column 20";
    EXPECT_EQ(static_cast<uint8_t>(m->Row(11)[60]), 179);
    EXPECT_EQ(m->machine.screen.At(11, 21).attr, 0x1E);
  }
}

TEST_F(SignalParamsTest, YesKeepsTheSetRewritesParamAndPrintsNothing) {
  Start("y");
  // A new set has 10 here, so reading 12 back from the file proves that Y writes the set.
  m->t.SysParam[9] = 12;  // held in memory only so far
  const auto before = m->t.SysParam;
  SignalParamDialogue(m->t);
  EXPECT_EQ(m->t.SysParam, before);
  EXPECT_EQ(Saved()[9], 12);
  EXPECT_EQ(m->machine.printer.Printed(), "");
}

TEST_F(SignalParamsTest, ReturnEightTimesKeepsEveryValueAndPrintsTheSet) {
  Start("n<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>");
  const auto before = m->t.SysParam;
  SignalParamDialogue(m->t);
  EXPECT_EQ(m->t.SysParam[5], 10);
  EXPECT_EQ(m->t.SysParam[15], 0.9f);
  EXPECT_EQ(m->t.SysParam[39], 1) << "the printer reminder was shown";
  auto after = m->t.SysParam;
  // Slot 39 may change with the printing, so it is put back and the other 60 elements must match.
  after[39] = before[39];
  EXPECT_EQ(after, before);
  // The time comes from the fixed clock, 20 and 156 from Start; a positive number has a blank
  // where -3 has its sign.
  const std::string expected =
      "\x0f\r\n"
      "Run Time =    09:30:00      12-22-2026    New Default Set of Parameters\r\n"
      "\r\n"
      " 20  Coys  156 Weeks.\r\n"
      "Short Mav =  10   Long MAV = 26 \r\n"
      "% Channel Width =  10 \r\n"
      "Trend Index Range =  10  Back look =  10  Forward look =  5 \r\n"
      "Relative Stregth Index (RSI) Weeks =  14 \r\n"
      "Weighted avg. alpha parameter =  .9 \r\n"
      "\x0c";
  EXPECT_EQ(m->machine.printer.Printed(), expected);
}

TEST_F(SignalParamsTest, RepliesReplaceValuesAndZeroKeepsThem) {
  // The replies go to slots 5, 6, 7, 9, 10, 11, 12 and 15 in that order. Both 0 and a bare Enter
  // keep the old value, so slot 6 stays 26 and slot 9 stays 10.
  Start("x{screen first}-3<Enter>{screen second}0<Enter>7.5<Enter><Enter>12<Enter>.25<Enter><Enter>1.1<Enter>");
  SignalParamDialogue(m->t);
  const auto& s = m->t.SysParam;
  EXPECT_EQ(s[5], -3);
  EXPECT_EQ(s[6], 26);
  EXPECT_EQ(s[7], 7.5f);
  EXPECT_EQ(s[9], 10);
  EXPECT_EQ(s[10], 12);
  EXPECT_EQ(s[11], 0.25f);
  EXPECT_EQ(s[12], 14);
  EXPECT_EQ(s[15], 1.1f);
  EXPECT_EQ(s[8], 5) << "the channel-trend threshold is not offered";
  const auto saved = Saved();
  EXPECT_EQ(saved[5], -3);
  EXPECT_EQ(saved[15], 1.1f);
  // The prompts: the keyboard entry's own "? " after the texts of parameters 1, 2 and 4 to 7.
  EXPECT_EQ(DumpRow(0, 20), "      Press return to keep original value");
  EXPECT_EQ(DumpRow(0, 22), "              Old Value =  10  Short Moving Average no Weeks ? ?");
  EXPECT_EQ(DumpRow(1, 22), "              Old Value =  10  Short Moving Average no Weeks ? ? -3");
  EXPECT_EQ(DumpRow(1, 23), "              Old Value =  26  Long Moving Average no Weeks ? ?");
  EXPECT_NE(m->machine.printer.Printed().find("Short Mav = -3   Long MAV = 26 \r\n"), std::string::npos);
}

TEST_F(SignalParamsTest, ChannelWidthAndAlphaPromptsEndWithOneQuestionMark) {
  // Two Enters pass slots 5 and 6 to reach the channel width; five more pass slots 7 and 9 to 12
  // to reach alpha.
  Start("x<Enter><Enter>{screen}<Enter><Enter><Enter><Enter><Enter>{screen}<Enter>");
  SignalParamDialogue(m->t);
  EXPECT_EQ(DumpRow(0, 24), "              Old Value =  10  % Channel Width ?");
  EXPECT_EQ(DumpRow(1, 24), "              Old Value =  .9  What Alpha ?");
}

}  // namespace
}  // namespace tlx::signals
