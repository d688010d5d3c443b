// The signal generation routine: whole sessions from the main menu's F4 key, and the routine run in
// place against a plain record-by-record run of the same passes.
#include "signals/signal_generation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "database/catalogue.h"
#include "platform/cpus.h"
#include "platform/errors.h"
#include "platform/number_format.h"
#include "platform/text_screen.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "signals/reference_generation.h"
#include "signals/signal_file.h"
#include "support/test_system.h"
#include "support/headless_machine.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace tlx::signals {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::Int16At;
using testing::TestSystem;
using testing::WriteTestSystem;

// The bytes of SIG1.T .. SIG8.T that exist, by block.
std::map<int, std::string> SignalFiles(const fs::path& dir) {
  std::map<int, std::string> files;
  for (int b = 1; b <= 8; ++b) {
    fs::path p = platform::ResolveCaseInsensitive(dir, "SIG" + std::to_string(b) + ".T");
    // A block without a file gets no entry, so the tests can tell a missing file from an empty
    // one.
    if (fs::exists(p)) files[b] = FileBytes(p);
  }
  return files;
}

// Fills the signal records of shares 1..shares, periods 1..periods, with a pattern.
void PrefillSignals(const fs::path& dir, int shares, int periods) {
  for (int b = 1; b <= (shares + 15) / 16; ++b) {
    const int inBlock = std::min(16, shares - 16 * (b - 1));
    // The last share of a block ends at the given period; the shares before it are filled through
    // all 520 records. For 18 shares and 120 periods, SIG2 gets 520 + 120 = 640 records.
    std::string bytes(static_cast<size_t>(520 * (inBlock - 1) + periods) * 22, '\0');
    for (size_t r = 0; r < bytes.size() / 22; ++r) {
      // The remainder keeps values below 30000, so they fit an int16_t. Record and field both
      // enter, so neighbouring fields differ.
      for (int f = 1; f <= 11; ++f) testing::PutInt16(bytes, r * 22 + static_cast<size_t>(f - 1) * 2, static_cast<int16_t>((r * 7 + static_cast<size_t>(f) * 1301) % 30000));
    }
    testing::WriteBytes(dir / ("SIG" + std::to_string(b) + ".T"), bytes);
  }
}

// Record numbers and fields count from 1 and byte offsets from 0: share 1, period 27, field 2 lies
// at 26 * 22 + 2 = 574.
int16_t FieldOf(const std::string& file, int share, int period, int field) {
  size_t r = static_cast<size_t>(SignalRecordNo(share, period));
  return Int16At(file, (r - 1) * 22 + static_cast<size_t>(field - 1) * 2);
}

TestSystem Sys(int shares, int periods) {
  TestSystem sys;
  sys.shares = shares;
  sys.periods = periods;
  return sys;
}

program::HeadlessOptions Options() {
  program::HeadlessOptions o;
  o.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
  return o;
}

// The keys from the title screen through F4 to the first period's answer.
std::string Through(const std::string& systemKey, const std::string& firstPeriod) {
  // The script stops at the question about which shares to revise, so a test adds Y for all
  // shares, N with a range, or E to leave.
  return "x<F4>" + systemKey + "Y" + firstPeriod + "<Enter>";
}

class SignalSessionTest : public ::testing::Test {
 protected:
  void Make(TestSystem sys) {
    system = sys;
    WriteTestSystem(dir.Path(), sys);
  }
  program::SessionResult Run(const std::string& script) { return program::RunHeadlessSession(dir.Path(), script, Options()); }
  tlx::testing::TempDir dir;
  TestSystem system;
};

TEST_F(SignalSessionTest, MovingAveragesWriteFieldsOneAndTwoOnlyFromTheRaisedFirstPeriod) {
  Make(Sys(18, 120));
  PrefillSignals(dir.Path(), 18, 120);
  const auto before = SignalFiles(dir.Path());
  program::SessionResult r = Run(Through("<F2>", "1") + "Y");
  EXPECT_TRUE(r.scriptExhausted);
  const auto after = SignalFiles(dir.Path());
  ASSERT_EQ(after.size(), 2u);
  for (int s = 1; s <= 18; ++s) {
    const int b = SignalBlock(s);
    for (int p = 1; p <= 120; ++p) {
      for (int f = 1; f <= 11; ++f) {
        const bool written = (f == 1 || f == 2) && p >= 27;  // LongMav 26 raises period 1 to 27
        const int16_t was = FieldOf(before.at(b), s, p, f), now = FieldOf(after.at(b), s, p, f);
        if (!written) {
          ASSERT_EQ(now, was) << s << "/" << p << " field " << f;
        }
      }
    }
    EXPECT_NE(FieldOf(after.at(b), s, 27, 1), FieldOf(before.at(b), s, 27, 1)) << s;
  }
  EXPECT_EQ(after.at(1).size(), before.at(1).size());
  EXPECT_EQ(after.at(2).size(), before.at(2).size());
}

TEST_F(SignalSessionTest, AllIndicesOverShares15To18FileSig1AndSig2) {
  Make(Sys(30, 100));
  program::SessionResult r = Run(Through("<F9>", "1") + "N{screen list}15<Enter>18<Enter>");
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_NE(r.dumps[0].text.find("Share Names - Signal Revision Routine"), std::string::npos);
  EXPECT_NE(r.dumps[0].text.find("What is Range of Coy nos. of Coys Needing Signal Calculation ?"), std::string::npos);
  const auto files = SignalFiles(dir.Path());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at(1).size(), (520u * 15 + 100) * 22);
  EXPECT_EQ(files.at(2).size(), (520u * 1 + 100) * 22);
  // Nothing for shares 1..14; shares 15..18 filed with their combined signal from period 27.
  for (size_t i = 0; i < 520u * 14 * 22; ++i) ASSERT_EQ(files.at(1)[i], 0) << i;
  for (int s = 15; s <= 18; ++s) {
    const std::string& f = files.at(SignalBlock(s));
    for (int p = 27; p <= 100; ++p) {
      const int16_t level = FieldOf(f, s, p, 9);
      ASSERT_GE(level, 12) << s << "/" << p;
      ASSERT_LE(level, 24) << s << "/" << p;
    }
    EXPECT_EQ(FieldOf(f, s, 26, 9), 0);
    EXPECT_NE(FieldOf(f, s, 100, 4), 0);
  }
}

TEST_F(SignalSessionTest, SystemsWithoutPassesWriteNothing) {
  // F6 and F7 give choices 5 and 7, for which no pass runs, so the files must stay the same byte
  // for byte.
  for (const char* key : {"<F6>", "<F7>"}) {
    Make(Sys(18, 80));
    PrefillSignals(dir.Path(), 18, 80);
    const auto before = SignalFiles(dir.Path());
    Run(Through(key, "1") + "Y");
    EXPECT_EQ(SignalFiles(dir.Path()), before) << key;
  }
}

TEST_F(SignalSessionTest, EscBetweenSharesLeavesTheFinishedSharesFiled) {
  // The shares after the first are computed ahead on other threads, but nothing of them is filed
  // and the file of their block is not even created.
  Make(Sys(20, 90));
  program::SessionResult r = Run(Through("<F9>", "1") + "Y{poll}<Esc>{screen menu}<F1>");
  EXPECT_EQ(r.exitStatus, 0);
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_NE(r.dumps[0].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  const auto files = SignalFiles(dir.Path());
  ASSERT_EQ(files.count(1), 1u);
  EXPECT_EQ(files.at(1).size(), 90u * 22) << "share 1 only";
  EXPECT_EQ(files.count(2), 0u);
  EXPECT_NE(FieldOf(files.at(1), 1, 90, 9), 0);
}

TEST_F(SignalSessionTest, FunctionKeysDuringTheRoutineAreIgnored) {
  Make(Sys(2, 60));
  Run("x<F4><F9><F2>Y<F3>1<Enter><F8>Y");
  const auto files = SignalFiles(dir.Path());
  // Had F2, F3 or F8 been taken as a new choice, a single pass would have run and field 9 stayed
  // 0.
  ASSERT_EQ(files.count(1), 1u);
  EXPECT_NE(FieldOf(files.at(1), 2, 60, 9), 0) << "still All Indices";
  EXPECT_NE(FieldOf(files.at(1), 2, 60, 8), 0);
}

TEST_F(SignalSessionTest, AnswersThatEndTheRoutineWithoutSignals) {
  const char* scripts[] = {
      "x<F4><F1>",                                   // Finish
      "x<F4><F9>Y0<Enter>",                          // first period 0
      "x<F4><F9>Y-5<Enter>",                         // first period below 0
      "x<F4><F9>Y1<Enter>E",                         // exit at the revision question
      "x<F4><F9>Y1<Enter>q",                         // any other key
      "x<F4><F9>Y1<Enter>N-1<Enter>",                // a negative first share
      "x<F4><F9>Y1<Enter>N0<Enter>5<Enter>",         // first x last = 0
      "x<F4><F9>Y1<Enter>N5<Enter>3<Enter>",         // reversed range
  };
  for (const char* script : scripts) {
    tlx::testing::TempDir d;
    WriteTestSystem(d.Path(), Sys(6, 60));
    program::SessionResult r = program::RunHeadlessSession(d.Path(), script, Options());
    EXPECT_TRUE(r.scriptExhausted) << script;
    EXPECT_TRUE(SignalFiles(d.Path()).empty()) << script;
    EXPECT_NE(r.finalScreen.find("TRENDLEX MAIN MENU"), std::string::npos) << script;
  }
}

// ---- the routine in place ----

class SignalRoutineTest : public ::testing::Test {
 protected:
  // May be called repeatedly in a test: each call replaces the machine and its directory. The
  // system files must exist before LoadParams reads them.
  void Make(const TestSystem& sys, std::string_view script = "") {
    m = std::make_unique<tlx::testing::HeadlessMachine>(script);
    WriteTestSystem(m->dir.Path(), sys);
    shell::LoadParams(m->t);
  }
  std::string Row(int row1) { return m->Row(row1 - 1); }  // 1-based
  std::unique_ptr<tlx::testing::HeadlessMachine> m;
};

TEST_F(SignalRoutineTest, Menu) {
  Make({});
  ShowSignalSystemMenu(m->t);
  EXPECT_EQ(Row(3).substr(22, 37), "Signal System Choice Menu for History");
  EXPECT_EQ(Row(6).substr(1, 78), "For a Share New to the System Option F9 must be chosen to compile all Signals.");
  EXPECT_EQ(Row(10).substr(56, 3), "Key");
  EXPECT_EQ(Row(12).substr(21, 39), "Finish                               F1");
  EXPECT_EQ(Row(16).substr(21, 39), "Relative Strength Index              F5");
  EXPECT_EQ(Row(17).substr(21, 39), "Weighted MAV Filter                  F8");
  EXPECT_EQ(Row(18).substr(21, 39), "All Indices                          F9");
  EXPECT_EQ(Row(21).substr(31, 18), "Choose System Type");
  const auto& screen = m->machine.screen;
  // At counts rows and columns from 0, while Row here counts rows from 1: At(9, 56) is the K of
  // Key, which Row(10) shows at offset 56.
  EXPECT_EQ(screen.At(9, 56).attr, 0x1F);
  EXPECT_EQ(screen.At(11, 21).attr, 0x1F);
  EXPECT_EQ(screen.At(20, 31).attr, 0x1E);
  EXPECT_EQ(screen.At(1, 20).ch, 201);
  EXPECT_EQ(screen.At(8, 20).ch, 218);
  EXPECT_EQ(screen.At(21, 60).ch, 217);
  struct Case {
    int key, choice;
  };
  // A choice is the key number less one, except for F7 (7), F8 (8), F9 (6) and F10, which gives
  // -1.
  for (Case c : {Case{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 7}, {8, 8}, {9, 6}, {10, -1}}) {
    EXPECT_EQ(SystemChoiceOfKey(c.key), c.choice) << c.key;
  }
}

TEST_F(SignalRoutineTest, FinishReturnsAtOnce) {
  Make({}, "");
  m->t.SystemChoice = 0;
  // The message goes to the row where the cursor stands, so the cursor is placed first. The script
  // is empty: a question would find no answer.
  m->t.Out().Locate(22, 1);
  RunSignalGeneration(m->t);
  EXPECT_EQ(Row(22).substr(11, 19), "Return to Main Menu");
  EXPECT_TRUE(SignalFiles(m->dir.Path()).empty());
}

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

using testing::Trimmed;

TEST_F(SignalRoutineTest, CurrentPeriodLines) {
  struct Case {
    int periods;
    bool daily;
  };
  for (const Case& c : {Case{156, false}, Case{156, true}, Case{40, false}}) {
    TestSystem sys = Sys(3, c.periods);
    sys.daily = c.daily;
    // The dump is taken while the question for the first period is up; the answer 0 then ends the
    // routine before any signal is made.
    Make(sys, "Y{screen}0<Enter>");
    m->t.SystemChoice = 6;
    RunSignalGeneration(m->t);
    const std::string& s = m->frontEnd.Dumps().at(0).text;
    const std::string u = c.daily ? "Day " : "Week";
    const std::string current = std::string(24, ' ') + "Current " + u + " No. is  " + std::to_string(c.periods) + " " +
                                testing::PeriodDateText(c.periods);
    EXPECT_NE(s.find(Trimmed(current) + "\n"), std::string::npos) << s;
    if (c.daily) {
      EXPECT_EQ(s.find("1 Year Ago"), std::string::npos);
    } else if (c.periods > 52) {
      const std::string ago = std::string(15, ' ') + "This Week 1 Year Ago was No.  " + std::to_string(c.periods - 52) +
                              " " + testing::PeriodDateText(c.periods - 52);
      EXPECT_NE(s.find(Trimmed(ago) + "\n"), std::string::npos) << s;
    } else {
      // No period 52 weeks back: its date is blank.
      EXPECT_NE(s.find(std::string(15, ' ') + "This Week 1 Year Ago was No. -12\n"), std::string::npos) << s;
    }
    EXPECT_NE(s.find("          What is " + u + " No of first " + u + " for Signal Compilation ?"), std::string::npos);
  }
}

TEST_F(SignalRoutineTest, ProgressAndCompletedLinesOfAShare) {
  TestSystem sys = Sys(2, 156);
  // Share 2, period 156 is stored as 2156 and shows as 215.6, and its running number is 520 + 156
  // = 676.
  sys.stored = [](int s, int p) { return static_cast<int16_t>(1000 * s + p); };
  Make(sys);
  GenerateSignals(m->t, 6, 27, 2, 2);
  const std::string name = "SHARE 2        ";
  EXPECT_EQ(Row(2), Pad("         Signal Generation for  2 " + name, 80));
  EXPECT_EQ(Row(4), Pad("     Retreive Prices 676  156  215.6 ", 80));
  // Row 6 is shared by three passes; the weighted averages run last, so code 8 remains.
  EXPECT_EQ(Row(6), Pad("     Signal Generation for mav 6  8 Week 156  2 " + name, 80));
  EXPECT_EQ(Row(8), Pad("     Signal Generation for Trend Index  Week 156  2 " + name, 80));
  EXPECT_EQ(Row(10), Pad("     Signal Generation for RSI  Week 156  2 " + name, 80));
  EXPECT_EQ(Row(20), Pad("         Signal Generation completed for 2 " + name, 80));
}

TEST_F(SignalRoutineTest, ProgressLinesKeepWhatLongerEarlierLinesLeft) {
  // The last price is short (" 5 "); the lines of period 29 (" 100 ") and of period 20 (" 1234.5 ")
  // reach further and leave their tails.
  TestSystem sys = Sys(1, 30);
  sys.stored = [](int, int p) { return static_cast<int16_t>(p == 30 ? 50 : (p == 20 ? 12345 : 1000)); };
  Make(sys);
  GenerateSignals(m->t, 5, 27, 1, 1);
  // Text is laid over the row without clearing the rest, so the price part goes from " 1234.5 " to
  // " 100 .5 " and then to " 5 0 .5 ". Choice 5 runs no pass, which leaves the price line as the
  // point of the test.
  EXPECT_EQ(Row(4), Pad("     Retreive Prices 30  30  5 0 .5 ", 80));
}

TEST(PrintedTenthsLengthTest, EveryStoredPriceAsItsNumberTextPrints) {
  for (int v = 0; v <= 32767; ++v) {
    // The length counts the blanks around the number: 50 prints as " 5 ", length 3, and 12345 as "
    // 1234.5 ", length 8.
    ASSERT_EQ(PrintedTenthsLength(v), static_cast<int>(platform::PrintedNumber(static_cast<float>(v) / 10.0f).size()))
        << v;
  }
}

TEST_F(SignalRoutineTest, ShareRecordsReadAsReadShareRecordReadsThem) {
  TestSystem sys = Sys(20, 10);
  sys.suppressed = {4};
  Make(sys);
  // A record of a share taken off (blank name) and records past the end of the file.
  std::string nam = FileBytes(m->dir.Path() / "NAM.T");
  std::fill(nam.begin() + 6 * 32, nam.begin() + 7 * 32, '\0');
  testing::WriteBytes(m->dir.Path() / "NAM.T", nam);
  tlx::testing::HeadlessMachine other;
  const std::vector<database::ShareRecord> records = database::ReadShareRecordsAt(m->t.Dir(), 1, 24);
  ASSERT_EQ(records.size(), 24u);
  for (int s = 1; s <= 24; ++s) {
    m->t.ShareNo = s;
    database::ApplyShareRecord(m->t, records[static_cast<size_t>(s - 1)]);
    other.t.ShareNo = s;
    other.t.m.dir = m->t.Dir();
    database::ReadShareRecord(other.t);
    EXPECT_EQ(m->t.ShareName, other.t.ShareName) << s;
  }
  EXPECT_EQ(m->t.ShareSectorNo, other.t.ShareSectorNo);
  EXPECT_EQ(m->t.ShareIndexCode, other.t.ShareIndexCode);
  EXPECT_EQ(m->t.SharesHeld, other.t.SharesHeld);
  EXPECT_EQ(m->t.HoldingCost, other.t.HoldingCost);
  EXPECT_EQ(m->t.ShareIndexCode[4], 0);
}

TEST(SignalThreadsTest, OneForEach16SharesOfAFullHistoryWithinTheFreeCpusAndEight) {
  struct Case {
    int shares, periods, cpus, want;
  };
  for (const Case& c : {Case{128, 520, 15, 8}, Case{128, 520, 4, 4}, Case{128, 520, 1, 1}, Case{64, 520, 15, 4},
                        Case{8, 520, 15, 1}, Case{15, 520, 15, 1}, Case{128, 52, 15, 1}, Case{128, 260, 15, 4},
                        Case{0, 520, 15, 1}, Case{1000, 520, 64, 8}}) {
    EXPECT_EQ(SignalThreads(c.shares, c.periods, c.cpus), c.want) << c.shares << " x " << c.periods << " on " << c.cpus;
  }
  const int byDefault = SignalThreads(128, 520);
  EXPECT_GE(byDefault, 1);
  EXPECT_LE(byDefault, std::min(8, platform::UsableCpus()));
}

TEST_F(SignalRoutineTest, SuppressedSharesArePassedOver) {
  TestSystem sys = Sys(4, 60);
  sys.suppressed = {2, 4};
  Make(sys);
  GenerateSignals(m->t, 6, 27, 1, 4);
  const std::string f = SignalFiles(m->dir.Path()).at(1);
  // The file ends with share 3 at record 2 * 520 + 60 = 1100, since suppressed share 4 writes
  // nothing; share 2 is only the gap in between and reads as zeros.
  EXPECT_EQ(f.size(), (520u * 2 + 60) * 22);
  EXPECT_NE(FieldOf(f, 1, 60, 9), 0);
  EXPECT_EQ(FieldOf(f, 2, 60, 9), 0);
  EXPECT_NE(FieldOf(f, 3, 60, 9), 0);
  EXPECT_EQ(Row(2).substr(0, 33), "         Signal Generation for  3");
}

TEST_F(SignalRoutineTest, AFileThatCannotBeReadEndsTheRunWithTheEarlierBlocksFiledWhole) {
  // SIG2.T is a folder: the run fails at share 17, and SIG1.T holds shares 1..16 as a run of them
  // alone files them, written whole (on one thread and on several).
  for (int threads : {1, 4}) {
    Make(Sys(20, 60));
    fs::create_directory(m->dir.Path() / "SIG2.T");
    EXPECT_THROW(GenerateSignals(m->t, 6, 27, 1, 20, threads), platform::RunError) << threads;
    const std::string failed = FileBytes(m->dir.Path() / "SIG1.T");
    EXPECT_TRUE(fs::is_directory(m->dir.Path() / "SIG2.T"));
    tlx::testing::HeadlessMachine alone;
    WriteTestSystem(alone.dir.Path(), Sys(20, 60));
    shell::LoadParams(alone.t);
    GenerateSignals(alone.t, 6, 27, 1, 16, threads);
    EXPECT_EQ(failed, FileBytes(alone.dir.Path() / "SIG1.T")) << threads;
    EXPECT_EQ(failed.size(), (520u * 15 + 60) * 22) << threads;
  }
}

// The routine against the plain run: the same signal files byte for byte, the same screen.
struct ReferenceCase {
  const char* what;
  int shares, periods, choice;
  float first;
  std::vector<std::pair<int, float>> params;
  int threads = 5;
  int helperDelay = 0;  // microseconds a helper waits before each share
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReferenceCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.what; }

class ReferenceRunTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceRunTest, SameFilesAndScreenAsThePlainRun) {
  const ReferenceCase& c = GetParam();
  TestSystem sys = Sys(c.shares, c.periods);
  sys.seed = 7;
  sys.suppressed = {5};
  sys.params = c.params;
  tlx::testing::HeadlessMachine fast, plain;
  for (auto* machine : {&fast, &plain}) {
    WriteTestSystem(machine->dir.Path(), sys);
    PrefillSignals(machine->dir.Path(), c.shares, c.periods / 2);
    shell::LoadParams(machine->t);
  }
  // One thread, and more threads than this machine may have; helpers slower than the filing thread,
  // whose shares it takes over.
  SetSignalHelperDelay(c.helperDelay);
  GenerateSignals(fast.t, c.choice, c.first, 1, c.shares, c.threads);
  SetSignalHelperDelay(0);
  reference::ReferenceGenerateSignals(plain.t, c.choice, c.first, 1, c.shares);
  const auto got = SignalFiles(fast.dir.Path()), want = SignalFiles(plain.dir.Path());
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [block, bytes] : want) {
    ASSERT_EQ(got.at(block).size(), bytes.size()) << "SIG" << block;
    for (size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ(got.at(block)[i], bytes[i]) << "SIG" << block << " record " << i / 22 + 1 << " field " << (i % 22) / 2 + 1;
    }
  }
  EXPECT_EQ(fast.machine.screen.ToUtf8(), plain.machine.screen.ToUtf8());
  EXPECT_EQ(fast.machine.screen.AttributeDump(), plain.machine.screen.AttributeDump());
  EXPECT_EQ(fast.machine.screen.CursorRow(), plain.machine.screen.CursorRow());
  EXPECT_EQ(fast.machine.screen.CursorCol(), plain.machine.screen.CursorCol());
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ReferenceRunTest,
    ::testing::Values(
        ReferenceCase{"all indices, defaults", 18, 300, 6, 27, {}},
        ReferenceCase{"all indices, defaults, one thread", 18, 300, 6, 27, {}, 1},
        ReferenceCase{"all indices, two blocks and a half", 40, 200, 6, 1, {}, 3},
        ReferenceCase{"all indices, helpers far slower than the filing", 40, 200, 6, 1, {}, 4, 2000},
        ReferenceCase{"all indices, a full history", 3, 520, 6, 1, {}},
        ReferenceCase{"all indices from a late period", 17, 200, 6, 150, {}},
        ReferenceCase{"short windows: the channel from before period 25", 17, 120, 6, 1,
                      {{5, 3}, {6, 7}, {9, 4}, {10, 3}, {11, 2}, {12, 5}, {15, 1.1f}}},
        ReferenceCase{"fractional and uneven parameters", 17, 200, 6, 1,
                      {{5, 12.5f}, {6, 30}, {7, 7.5f}, {9, 11}, {10, 6}, {11, 3}, {12, 9}, {15, 0.75f}}},
        ReferenceCase{"a short average longer than the long one", 17, 150, 6, 1, {{5, 40}}},
        ReferenceCase{"moving averages", 17, 150, 1, 30, {}}, ReferenceCase{"channel", 17, 150, 2, 30, {}},
        ReferenceCase{"trend movement", 17, 150, 3, 30, {}}, ReferenceCase{"relative strength", 17, 150, 4, 30, {}},
        ReferenceCase{"weighted averages", 17, 150, 8, 30, {}}, ReferenceCase{"no passes", 17, 150, 5, 30, {}}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace tlx::signals
