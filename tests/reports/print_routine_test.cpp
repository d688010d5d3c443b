// The price and signal print routine: the range dialogue, the early ends, the two signal listings
// and the component signals they derive from the stored values.
#include "reports/print_routine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report_test_system.h"
#include "program/headless_session.h"
#include "support/temp_dir.h"

namespace tlx::reports {
namespace {

using testing::At;
using testing::PeriodDateText;
using testing::StartsWith;
using testing::Trimmed;

// The periods whose price-history rows were printed.
std::vector<int> PriceRows(const std::vector<std::string>& lines, int periods) {
  // Rows are collected in printing order and a repeated row is recorded again, so comparing with
  // an expected vector checks order and duplicates as well as presence. The blank on both sides of
  // the number keeps period 1 from matching the row of period 11.
  std::vector<int> rows;
  for (const auto& l : lines) {
    for (int p = 1; p <= periods; ++p) {
      std::string start = " ";
      start += std::to_string(p);
      start += ' ';
      start += PeriodDateText(p);
      if (StartsWith(l, start)) rows.push_back(p);
    }
  }
  return rows;
}

// The start of a share's section heading: its number as printed, then its name.
std::string HeadingStart(int s) {
  // Share 2 gives " 2 SHARE 2". This is only a prefix: the share 1 text would also match a line
  // that goes on as " 1 SHARE 10".
  std::string r = " ";
  r += std::to_string(s);
  r += " SHARE ";
  r += std::to_string(s);
  return r;
}

// Adds nothing to ReportTest except a suite name of its own; the test framework builds a new
// fixture, with its own machine and parameters, for each test.
class PrintRoutineTest : public testing::ReportTest {};

// After the two week answers the script gives 1 and 1 as the share range, so a single share is
// listed. An answer that is refused needs an extra entry in the script, which is why the last two
// cases have three numbers.
TEST_F(PrintRoutineTest, PeriodRangeIsCheckedAgainstTheCurrentWeek) {
  struct Case {
    const char* answers;  // F and G
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"121<Enter>500<Enter>", {}},                      // F - 1 = 120 is allowed: nothing after it
      {"119<Enter>500<Enter>", {119, 120}},              // G above the current week becomes 120
      {"10<Enter>5<Enter>11<Enter>", {10, 11}},           // G below F - 1 is asked again
      {"122<Enter>120<Enter>120<Enter>", {120}},          // F = 122 is refused, then 120 taken
  };
  for (const auto& c : cases) {
    // Built again for each case so that the parameters are loaded afresh and not left over from
    // the previous run. The largest stored price is 100 * 3 + 120 = 420, well inside int16_t.
    MakeSystem(3, 120, [](int s, int p) { return static_cast<int16_t>(100 * s + p); });
    ASSERT_TRUE(Run(std::string("<F2>") + c.answers + "1<Enter>1<Enter>")) << c.answers;
    EXPECT_EQ(PriceRows(PrintedLines(), 120), c.rows) << c.answers;
    // The form feed is expected even in the first case, where the range is accepted but holds no
    // rows.
    EXPECT_EQ(Printed().back(), '\x0c') << c.answers;
  }
}

TEST_F(PrintRoutineTest, FirstWeekOutOfRangeIsRefusedWithTheMessage) {
  MakeSystem(3, 120, [](int, int) { return int16_t{1000}; });
  // Run returns false because the keys end while the routine is still waiting for a valid first
  // week. The dump is therefore the screen just after the refusal, with the question still
  // standing.
  ASSERT_FALSE(Run("<F2>122<Enter>{screen refused}"));
  auto screen = Screen("refused");
  ASSERT_EQ(screen.size(), 25u);
  const std::string current = "Current Week No is" + std::string(12, ' ') + "120 " + Trimmed(PeriodDateText(120));
  // One character more than the text is compared, so a blank must follow the date. The rows of
  // `screen` count from 0 while the column given to At counts from 1.
  EXPECT_EQ(At(screen[9], 10, current.size() + 1), current + " ");
  // A year is 52 weeks here: 120 - 52 = 68.
  const std::string yearAgo = "This Week 1 Year ago was No.  68 " + Trimmed(PeriodDateText(68));
  EXPECT_EQ(At(screen[11], 10, yearAgo.size() + 1), yearAgo + " ");
  EXPECT_EQ(At(screen[14], 1, 18), "Week out of Range ");
  EXPECT_EQ(At(screen[13], 10, 34), "Enter Week Range.     First Week? ");
}

// With 30 periods the week a year ago is 30 - 52 = -22. The number is still shown, but no such
// period exists, so the place of the date must stay blank.
TEST_F(PrintRoutineTest, YearAgoLineOnlyInWeeklyWorkingAndWithoutDateBeforePeriodOne) {
  MakeSystem(3, 30, [](int, int) { return int16_t{1000}; });
  ASSERT_FALSE(Run("<F2>{screen weekly}"));
  auto weekly = Screen("weekly");
  ASSERT_EQ(weekly.size(), 25u);
  EXPECT_EQ(At(weekly[11], 10, 50), "This Week 1 Year ago was No. -22" + std::string(18, ' '));

  // The last argument makes this a daily system. It replaces the weekly one in the same directory,
  // and MakeSystem loads the parameters again before the second run.
  MakeSystem(3, 30, [](int, int) { return int16_t{1000}; }, true);
  ASSERT_FALSE(Run("<F2>{screen daily}"));
  auto daily = Screen("daily");
  ASSERT_EQ(daily.size(), 25u);
  EXPECT_EQ(At(daily[9], 10, 32), "Current Day no is" + std::string(12, ' ') + "30 ");
  // In daily working the whole row of the year-ago line is blank, not just its date.
  EXPECT_EQ(At(daily[11], 1, 79), std::string(79, ' '));
  EXPECT_EQ(At(daily[13], 10, 32), "Enter Day  Range.     First Day ");
}

// Each script must bring the routine to its own end: Run would return false if it were still
// asking for an answer. A first share of 4 in a system of three ends the listing, whereas a last
// share of 4 is asked again, as the next test shows.
TEST_F(PrintRoutineTest, EarlyEndsPrintNothing) {
  for (const char* script : {"<F1>", "<F2>1<Enter>", "<F2>0<Enter>", "<F3><Enter>", "<F3>5<Enter>6<Enter><Enter>",
                             "<F4>5<Enter>6<Enter>4<Enter>", "<F5>5<Enter>6<Enter>100<Enter>"}) {
    MakeSystem(3, 20, [](int, int) { return int16_t{1000}; });
    ASSERT_TRUE(Run(script)) << script;
    // Not even a form feed may reach the printer when the dialogue ends early.
    EXPECT_EQ(Printed(), "") << script;
    bool told = false;
    // The row of the message is left open, so the 25 rows of the live screen are searched and one
    // hit is enough.
    for (int r = 0; r < 25; ++r) told = told || m.Row(r).find("return to main menu") != std::string::npos;
    EXPECT_TRUE(told) << script;
  }
}

// Esc is felt between the printed lines of every listing (it used to be felt only after the last
// line): the listing stops after its first period's line, without the closing form feed.
TEST_F(PrintRoutineTest, EscBetweenPrintedLinesAbandonsTheListing) {
  const struct {
    const char* what;
    const char* script;
    const char* firstLine;  // the only period line printed
  } cases[] = {
      {"prices", "<F2>2<Enter>20<Enter>1<Enter>3<Enter>{poll}<Esc>", " 2 "},
      {"signals", "<F3>2<Enter>20<Enter>1<Enter>3<Enter>{poll}<Esc>", " 2 "},
      {"sectors", "<F5>2<Enter>20<Enter>1<Enter>3<Enter>{poll}<Esc>", " 1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSystem(3, 20, [](int, int) { return int16_t{1000}; });
    t.Keys().SetEscTrap(true);
    printedFrom_ = m.machine.printer.Printed().size();
    m.frontEnd.AddScript(c.script);
    EXPECT_THROW(PriceSignalPrintRoutine(t), platform::EscapeTrap);
    const std::string printed = Printed();
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(printed.find('\x0c'), std::string::npos);
    EXPECT_EQ(printed.find(" 3 " + PeriodDateText(3)), std::string::npos) << printed;
    EXPECT_EQ(printed.find(" 20 "), std::string::npos) << printed;
    t.Keys().SetEscTrap(false);
  }
}

// The answers are weeks 5 to 5, first share 2, then last share 4, which a system of three refuses,
// and 3. The names of shares 2 and 3 then stand side by side in columns 15 characters wide.
TEST_F(PrintRoutineTest, LastShareAboveTheSystemIsAskedAgain) {
  MakeSystem(3, 20, [](int, int) { return int16_t{1000}; });
  ASSERT_TRUE(Run("<F2>5<Enter>5<Enter>2<Enter>4<Enter>3<Enter>"));
  auto lines = PrintedLines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(At(lines[5], 20, 15), "SHARE 2        ");
  EXPECT_EQ(At(lines[5], 35, 15), "SHARE 3        ");
  EXPECT_FLOAT_EQ(t.SysParam[25], 2);
}

// Both runs work on the same parameters, with no MakeSystem between them, so whatever the sector
// listing leaves behind is still there when the share listing starts. The list on the screen must
// nevertheless show shares and not the sector OILS.
TEST_F(PrintRoutineTest, ShareListAfterASectorListingListsShares) {
  MakeSystem(3, 20, [](int, int) { return int16_t{1000}; });
  database::WriteSectorRecordAt(t.Dir(), 7, database::SectorRecord{"OILS", 5});
  ASSERT_TRUE(Run("<F5>5<Enter>6<Enter>{screen sectors}<Enter>"));
  ASSERT_TRUE(Run("<F2>5<Enter>6<Enter>{screen shares}<Enter>"));
  // Both dumps are read after the second run. Screen returns the first dump with a given name, so
  // the two need different names.
  auto sectors = Screen("sectors");
  auto shares = Screen("shares");
  ASSERT_EQ(sectors.size(), 25u);
  ASSERT_EQ(shares.size(), 25u);
  EXPECT_EQ(At(sectors[2], 2, 8), " 7  OILS");
  EXPECT_EQ(At(shares[2], 2, 11), " 1  SHARE 1");
  EXPECT_EQ(At(shares[22], 1, 53), "Press Return to Exit. Enter Coy Range.  First Coy. ? ");
}

// Two shares priced 100 + p, except 200 at period 9; share values that make period 10's letters
// depend on period 9 and the trend index at the limits.
class SignalListingTest : public testing::ReportTest {
 protected:
  // Prices are stored tenfold, so 2000 is 200, and so are fields 1 and 2: 1200 prints as 120.
  // Field 7 is stored as it prints. Its values 400, 401 and -401 lie on and just past the limits
  // that separate a hold from a buy or a sell.
  void SetUp() override {
    MakeSystem(2, 20, [](int, int p) { return static_cast<int16_t>(p == 9 ? 2000 : 1000 + 10 * p); });
    for (int s = 1; s <= 2; ++s) {
      SetSignal(s, 9, 1, 1500);
      SetSignal(s, 10, 1, 1200);
      SetSignal(s, 10, 2, 1300);
      SetSignal(s, 10, 7, 400);
      SetSignal(s, 11, 7, 401);
      SetSignal(s, 12, 7, -401);
    }
  }

  // The index of the line that starts with `prefix`, from `from` on; -1 when there is none.
  static int Find(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0) {
    // Starting at `from` lets a caller skip the sections already checked, so a heading that occurs
    // twice can be found in its second place.
    for (size_t i = from; i < lines.size(); ++i) {
      if (StartsWith(lines[i], prefix)) return static_cast<int>(i);
    }
    return -1;
  }
  static std::string RowStart(int p) {
    // Period 10 gives its date, then "  10  110 ". The price follows the 100 + p of SetUp, so the
    // text suits the periods 10 to 12 that the listings are asked for.
    std::string r = PeriodDateText(p);
    r += "  ";
    r += std::to_string(p);
    r += "  ";
    r += std::to_string(100 + p);
    r += ' ';
    return r;
  }
};

TEST_F(SignalListingTest, LettersAndCompositePerPeriodFromThePeriodBefore) {
  ASSERT_TRUE(Run("<F3>10<Enter>12<Enter>1<Enter>2<Enter>"));
  auto lines = PrintedLines();
  struct Row {
    int period;
    const char* letters[6];
    const char* composite;
  };
  // In period 10 the price falls from 200 to 110 and field 1 from 150 to 120, below the 130 of
  // field 2: slot 1 sells. Slot 2 holds because field 2 rose from 0. Slot 4 sells on a price
  // falling above its centre of 0. Slot 7 holds at 400, buys at 401 and sells at -401. Two sells
  // make "Possible Sell", a single letter only "Maybe".
  const Row rows[] = {
      {10, {"   S", "   H", "   S", "   H", "   H", "   H"}, "Possible Sell   "},
      {11, {"   H", "   H", "   H", "   B", "   H", "   H"}, "Maybe Buy       "},
      {12, {"   H", "   H", "   H", "   S", "   H", "   H"}, "Maybe Sell      "},
  };
  // Columns, counted from 1, where the fields of the six slots begin. Headings and letters start
  // in the same columns, so one table serves both checks.
  const int zones[] = {28, 43, 57, 71, 85, 99};
  size_t from = 0;
  for (int s = 1; s <= 2; ++s) {
    const int heading = Find(lines, HeadingStart(s), from);
    ASSERT_GE(heading, 0) << s;
    const auto h = static_cast<size_t>(heading);
    const char* slots[] = {" 1 ", " 2 ", " 4 ", " 7 ", " 8 ", " 10"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(At(lines[h], zones[i], 3), slots[i]) << s << " " << i;
    // Slot 11 has no letter, so its heading stays blank here; the composite text takes this place
    // instead.
    EXPECT_EQ(At(lines[h], 113, 4), "    ");
    EXPECT_EQ(At(lines[h + 1], 99, 26), "Wghted Short  COMPOSITE   ");
    EXPECT_EQ(lines[h + 2].substr(0, 19), "              Price");
    EXPECT_EQ(At(lines[h + 2], 56, 8), "Reversal");
    EXPECT_EQ(At(lines[h + 2], 113, 9), "  SIGNAL ");
    EXPECT_EQ(lines[h + 3], "");
    for (size_t r = 0; r < 3; ++r) {
      // The heading takes three lines and a blank one, so the rows start at h + 4 and the blank
      // line that ends the section is h + 7.
      const std::string& line = lines[h + 4 + r];
      ASSERT_TRUE(StartsWith(line, RowStart(rows[r].period))) << s << ": " << line;
      for (int i = 0; i < 6; ++i) EXPECT_EQ(At(line, zones[i], 4), rows[r].letters[i]) << s << " " << rows[r].period;
      // Offset 112 is column 113. Comparing up to the end of the line also checks the trailing
      // blanks and that nothing follows the composite.
      EXPECT_EQ(line.substr(112), rows[r].composite) << s << " " << rows[r].period;
    }
    EXPECT_EQ(lines[h + 7], "");
    from = h + 8;
  }
  EXPECT_EQ(Find(lines, RowStart(9)), -1);
  EXPECT_EQ(Printed().back(), '\x0c');
}

// F4 takes the same answers as F3 but prints two sections for each share, both under the same
// heading: first the letters, then the values. The search therefore finds the letters first, and
// the values section is reached by counting lines from there.
TEST_F(SignalListingTest, ValuesOptionPrintsLettersThenValuesForEachShare) {
  ASSERT_TRUE(Run("<F4>10<Enter>12<Enter>1<Enter>2<Enter>"));
  auto lines = PrintedLines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Trend Measures or RSI's in range -400 to 400 are weak signals either way.");
  size_t from = 0;
  for (int s = 1; s <= 2; ++s) {
    const int letters = Find(lines, HeadingStart(s), from);
    ASSERT_GE(letters, 0);
    const auto l = static_cast<size_t>(letters);
    EXPECT_EQ(At(lines[l + 1], 113, 9), "COMPOSITE");
    EXPECT_EQ(At(lines[l + 4], 28, 4), "   S");
    // Three rows, the blank line ending the section, the blank line between the sections, the
    // blank line of the next heading.
    for (size_t i = l + 7; i < l + 10; ++i) EXPECT_EQ(lines[i], "");
    // Four heading lines, three rows and three blank lines lie between the two headings: 4 + 3 + 3
    // = 10.
    const size_t v = l + 10;
    EXPECT_TRUE(StartsWith(lines[v], HeadingStart(s)));
    // The values section has a seventh column, for slot 11, where the letters section has the
    // composite.
    EXPECT_EQ(At(lines[v], 113, 4), " 11 ");
    EXPECT_EQ(At(lines[v + 1], 99, 25), "Wghted Short  Wghted Long");
    EXPECT_EQ(At(lines[v + 2], 113, 5), " MAV ");
    const std::string& row = lines[v + 4];
    ASSERT_TRUE(StartsWith(row, RowStart(10))) << row;
    // The stored 1200 and 1300 print as 120 and 130, the 400 of slot 7 unchanged, and the slots
    // SetUp leaves alone as 0. The blanks around each number belong to the comparison, so " 0 "
    // does not accept a longer number.
    const char* values[] = {" 120 ", " 130 ", " 0 ", " 400 ", " 0 ", " 0 ", " 0 "};
    const int zones[] = {28, 43, 57, 71, 85, 99, 113};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(At(row, zones[i], std::string(values[i]).size()), values[i]) << i;
    EXPECT_TRUE(StartsWith(lines[v + 5], RowStart(11)));
    EXPECT_TRUE(StartsWith(lines[v + 6], RowStart(12)));
    EXPECT_EQ(lines[v + 7], "");
    from = v + 8;
  }
}

// Whole sessions: F3 on the main menu starts the routine and its end leads back to the main menu.
TEST(PrintRoutineSessionTest, MainMenuF3ShowsTheMenuPrintsAndReturns) {
  tlx::testing::TempDir dir;
  tlx::testing::TestSystem sys;
  sys.shares = 4;
  sys.periods = 30;
  tlx::testing::WriteTestSystem(dir.Path(), sys);
  program::HeadlessOptions options;
  options.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
  program::SessionResult r = program::RunHeadlessSession(
      dir.Path(), "x<F3>{screen menu}<F2>5<Enter>6<Enter>1<Enter>4<Enter>{screen back}", options);
  ASSERT_TRUE(r.scriptExhausted);
  ASSERT_EQ(r.dumps.size(), 2u);

  std::vector<std::string> text, attributes;
  std::istringstream in(r.dumps[0].text), attr(r.dumps[0].attributes);
  for (std::string l; std::getline(in, l);) text.push_back(l);
  for (std::string l; std::getline(attr, l);) attributes.push_back(l);
  ASSERT_EQ(text.size(), 25u);
  ASSERT_EQ(attributes.size(), 25u);
  struct Item {
    int row, col;
    const char* text;
    const char* attribute;
  };
  const Item items[] = {
      {5, 20, "Price & Signal Print Routine", "1F"}, {5, 60, "Key", "1F"},
      {8, 20, "To Finish", "1F"},                    {8, 60, "F1", "1E"},
      {14, 20, "For Prices , Signal Values & Signals", "1F"}, {14, 60, "F4", "1E"},
      {16, 20, "For Sector Index", "1F"},            {16, 60, "F5", "1E"},
  };
  for (const auto& item : items) {
    const std::string want = item.text;
    // The dump is UTF-8: the frame's left side before the texts is one character of three bytes.
    EXPECT_EQ(text[static_cast<size_t>(item.row)].find(want), static_cast<size_t>(item.col) + 2) << item.text;
    EXPECT_EQ(attributes[static_cast<size_t>(item.row)].substr(static_cast<size_t>(item.col) * 2, 2), item.attribute)
        << item.text;
  }

  EXPECT_NE(r.dumps[1].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  ASSERT_GE(r.printed.size(), 2u);
  EXPECT_EQ(r.printed.front(), '\x0f');
  EXPECT_EQ(r.printed.back(), '\x0c');
  EXPECT_NE(r.printed.find(" 6 " + PeriodDateText(6)), std::string::npos);
  std::ifstream param(dir.Path() / "PARAM.T");
  std::string line;
  for (int i = 1; i <= 25 && std::getline(param, line); ++i) {
  }
  EXPECT_EQ(line, "2\r");
}

// The pairs are slot number and value: {{1, 10}, {2, 9}} sets slot 1 to 10 and slot 2 to 9. Slots
// that are not named keep the value a new PeriodValues has.
PeriodValues Values(float price, std::initializer_list<std::pair<int, float>> v) {
  PeriodValues pv;
  pv.price = price;
  for (auto [i, value] : v) pv.v[static_cast<size_t>(i)] = value;
  return pv;
}

TEST(ListingSignalTest, ChannelReversalRules) {
  // Channel width 5 %: u = 1.05, u^2 = 1.1025, u^5 = 1.2763; d = 0.95, d^2 = 0.9025, d^5 = 0.7738.
  struct Case {
    const char* what;
    float price, centre, pricePrev, centrePrev;
    int signal;
  };
  // The cases depend on which rule wins. At 130, above 127.63, a price rising over a rising centre
  // would buy, but the u^5 rule sells; without a previous price or centre that rule does not apply
  // and the buy returns. At 89, below 90.25, the price keeps 89/90 = 0.99 of its value and the
  // centre only 100/105 = 0.95, so it buys.
  const Case cases[] = {
      {"inside the band", 102, 100, 90, 90, 0},
      {"rising above a rising centre", 110, 100, 100, 99, 1},
      {"rising above a centre that is not rising", 106, 100, 100, 100, 0},
      {"rising below the centre", 90, 100, 80, 100, 1},
      {"below d^2 and falling slower than the centre", 89, 100, 90, 105, 1},
      {"falling below a falling centre", 94, 100, 100, 101, -1},
      {"falling above the centre", 106, 100, 107, 100, -1},
      {"above u^2 and rising slower than the centre", 111, 100, 110, 95, -1},
      {"above u^5", 130, 100, 100, 99, -1},
      {"below d^5", 70, 100, 80, 101, 1},
      {"above u^5 without a previous price", 130, 100, 0, 99, 1},
      {"above u^5 without a previous centre", 130, 100, 100, 0, 1},
      {"no centre", 50, 0, 40, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListingSignal(4, Values(c.price, {{4, c.centre}}), Values(c.pricePrev, {{4, c.centrePrev}}), 5.0f),
              c.signal)
        << c.what;
  }
}

TEST(ListingSignalTest, AverageAndThresholdRules) {
  struct Case {
    const char* what;
    int slot;
    PeriodValues now, before;
    int signal;
  };
  // Slot 1 needs the price and its own average to move the same way, with that average on the
  // matching side of slot 2. Slot 2 compares the same two averages but needs its own to move, and
  // slot 10 does likewise with slot 11. Equal values count as no movement. For slots 7 and 8 the
  // limit itself still holds: only beyond 400 or -400 is there a signal.
  const Case cases[] = {
      {"short MAV buy", 1, Values(11, {{1, 10}, {2, 9}}), Values(10, {{1, 9}}), 1},
      {"short MAV needs a rising price", 1, Values(10, {{1, 10}, {2, 9}}), Values(10, {{1, 9}}), 0},
      {"short MAV sell", 1, Values(9, {{1, 8}, {2, 9}}), Values(10, {{1, 9}}), -1},
      {"long MAV buy", 2, Values(0, {{1, 10}, {2, 9}}), Values(0, {{1, 9}, {2, 8}}), 1},
      {"long MAV needs a rising long average", 2, Values(0, {{1, 10}, {2, 9}}), Values(0, {{1, 9}, {2, 9}}), 0},
      {"long MAV sell", 2, Values(0, {{1, 8}, {2, 9}}), Values(0, {{1, 9}, {2, 10}}), -1},
      {"weighted MAV buy", 10, Values(0, {{10, 10}, {11, 9}}), Values(0, {{10, 9}, {11, 8}}), 1},
      {"weighted MAV sell", 10, Values(0, {{10, 8}, {11, 9}}), Values(0, {{10, 9}, {11, 10}}), -1},
      {"trend 400 holds", 7, Values(0, {{7, 400}}), Values(0, {}), 0},
      {"trend 401 buys", 7, Values(0, {{7, 401}}), Values(0, {}), 1},
      {"trend -400 holds", 7, Values(0, {{7, -400}}), Values(0, {}), 0},
      {"trend -401 sells", 7, Values(0, {{7, -401}}), Values(0, {}), -1},
      {"RSI 401 buys", 8, Values(0, {{8, 401}}), Values(0, {}), 1},
      {"RSI -401 sells", 8, Values(0, {{8, -401}}), Values(0, {}), -1},
      {"all zero holds", 1, Values(0, {}), Values(0, {}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ListingSignal(c.slot, c.now, c.before, 5.0f), c.signal) << c.what;
}

}  // namespace
}  // namespace tlx::reports
