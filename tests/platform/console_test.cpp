#include "platform/console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/text_screen.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace tlx::platform {
namespace {

// A screen console on a fresh screen; rows and columns are 1-based as the cursor output has them.
struct ScreenFixture {
  TextScreen screen;
  ScreenConsole out{screen};

  std::string Row(int row) const {
    std::string s = screen.RowBytes(row - 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // 1-based column of the first occurrence of `text` in a row, 0 when absent.
  int ColumnOf(int row, const std::string& text) const {
    size_t pos = screen.RowBytes(row - 1).find(text);
    return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
  }
};

// Printer output split into its lines (without the carriage return and line feed).
std::vector<std::string> PrintedLines(const Printer& printer) { return tlx::testing::Lines(printer.Printed(), "\r\n"); }

TEST(PrintListTest, ItemsAndNumbers) {
  ScreenFixture f;
  f.out.Text("A").Text("B").Num(7.0f).Num(-7.0f).Text("|").NewLine();
  f.out.Text("Graph Screen Mode").Num(9.0f).Text("x").NewLine();
  f.out.Using("####.#", 12.34f).Using("#####.#  ", {7.0f, 0.5f}).Text("|").NewLine();
  EXPECT_EQ(f.Row(1), "AB 7 -7 |");
  EXPECT_EQ(f.Row(2), "Graph Screen Mode 9 x");
  EXPECT_EQ(f.Row(3), "  12.3" "    7.0  " "    0.5  " "|");
  EXPECT_EQ(f.out.Row(), 4);
  EXPECT_EQ(f.out.Column(), 1);
}

TEST(PrintListTest, ZonesOfFourteenColumns) {
  const struct {
    int from;     // column before the ","
    int row;      // row of the next item: 1 = same line, 2 = next line
    int column;   // column of the next item
  } cases[] = {
      {1, 1, 15},  {2, 1, 15},  {14, 1, 15}, {15, 1, 29}, {16, 1, 29}, {28, 1, 29}, {29, 1, 43},
      {56, 1, 57}, {57, 1, 71}, {70, 1, 71},
      {71, 2, 1},  // the next zone would start at 85, beyond the width: a new line
      {80, 2, 1},
  };
  for (const auto& c : cases) {
    ScreenFixture f;
    f.out.Spaces(c.from - 1).Zone().Text("X");
    EXPECT_EQ(f.ColumnOf(c.row, "X"), c.column) << "from column " << c.from;
  }
  // A full last column leaves the cursor past it: the zone then starts a new line as well.
  ScreenFixture f;
  f.out.Text(std::string(80, '-')).Zone().Text("X");
  EXPECT_EQ(f.Row(2), "X");
}

TEST(PrintListTest, TabToAColumn) {
  const struct {
    int from;
    int tab;
    int row;
    int column;
  } cases[] = {
      {1, 10, 1, 10},  {5, 10, 1, 10},  {10, 10, 1, 10},  // already there: nothing written
      {11, 10, 2, 10}, {60, 5, 2, 5},                     // beyond the column: a new line first
      {1, 80, 1, 80},  {1, 81, 1, 1},   {1, 90, 1, 10},   // modulo the width
      {20, 90, 2, 10}, {1, 170, 1, 10}, {1, 0, 1, 1},    {3, -4, 2, 1},
  };
  for (const auto& c : cases) {
    ScreenFixture f;
    f.out.Spaces(c.from - 1).Tab(c.tab).Text("X");
    EXPECT_EQ(f.ColumnOf(c.row, "X"), c.column) << "from " << c.from << " tab " << c.tab;
  }
}

TEST(PrintListTest, LinesReachingTheWidthContinueOnTheNextLine) {
  ScreenFixture f;
  f.out.Text(std::string(79, 'a')).Text("bcd").NewLine().Text("e");
  EXPECT_EQ(f.Row(1), std::string(79, 'a') + "b");
  EXPECT_EQ(f.Row(2), "cd");
  EXPECT_EQ(f.Row(3), "e");
  // Exactly a full line, then the end of the line: no empty line in between.
  ScreenFixture g;
  g.out.Line(std::string(80, 'x')).Line("y");
  EXPECT_EQ(g.Row(2), "y");
}

TEST(ScreenConsoleTest, LocateColoursAndScrolling) {
  ScreenFixture f;
  f.out.Color(15, 4);
  f.out.Locate(3, 20);
  f.out.Text("Hi");
  EXPECT_EQ(f.ColumnOf(3, "Hi"), 20);
  EXPECT_EQ(f.screen.At(2, 19).attr, 0x4F);
  f.out.Color(30, 1);  // 16 + 14: blinking yellow on blue
  f.out.Text("!");
  EXPECT_EQ(f.screen.At(2, 21).attr, 0x9E);
  EXPECT_EQ(f.out.Row(), 3);
  EXPECT_EQ(f.out.Column(), 23);

  // Printing at the bottom row scrolls the screen up; the new bottom row is blank.
  f.out.Color(7, 0);
  f.out.Locate(25, 1);
  f.out.Line("bottom");
  EXPECT_EQ(f.ColumnOf(2, "Hi"), 20);
  EXPECT_EQ(f.Row(24), "bottom");
  EXPECT_EQ(f.Row(25), "");
  EXPECT_EQ(f.out.Row(), 25);
  EXPECT_EQ(f.out.ScrollCount(), 1u);
  // A line wrapping at the bottom row scrolls too.
  f.out.Text(std::string(85, 'w'));
  EXPECT_EQ(f.Row(24), std::string(80, 'w'));
  EXPECT_EQ(f.Row(25), "wwwww");
  EXPECT_EQ(f.out.ScrollCount(), 2u);
}

TEST(ScreenConsoleTest, ClsFillsWithTheBackgroundColour) {
  ScreenFixture f;
  f.out.Locate(10, 10);
  f.out.Text("junk");
  f.out.Color(14, 1);
  f.out.Cls();
  for (int r = 0; r < TextScreen::kRows; ++r)
    for (int c = 0; c < TextScreen::kCols; ++c) ASSERT_EQ(f.screen.At(r, c), (Cell{' ', 0x1E}));
  EXPECT_EQ(f.out.Row(), 1);
  EXPECT_EQ(f.out.Column(), 1);
}

// One print list of items, zones, tabs and numbers, as a report line prints it.
void ReportLines(PrintOutput& out) {
  out.Text("Share").Zone().Text("Price").Zone().Num(123.5f).Zone().Num(-7.0f).NewLine();
  out.Tab(5).Text("a").Tab(30).Using("####.#", 12.34f).Tab(20).Text("wrapped tab").NewLine();
  out.Text("x").Zone().Zone().Zone().Text("fourth zone").NewLine();
  out.Num(1234567.0f).Num(12345678.0f).Tab(60).Text("|").NewLine();
}

TEST(PrintListTest, ScreenAndPrinterLandInTheSameColumns) {
  ScreenFixture f;
  ReportLines(f.out);
  Printer printer;
  PrinterConsole lprint(printer);
  ReportLines(lprint);
  std::vector<std::string> lines = PrintedLines(printer);
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    std::string line = lines[static_cast<size_t>(i)];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(line, f.Row(i + 1)) << "line " << i + 1;
  }
  EXPECT_EQ(f.ColumnOf(1, "Price"), 15);
  EXPECT_EQ(f.ColumnOf(1, " 123.5"), 29);
  EXPECT_EQ(f.ColumnOf(1, "-7"), 43);
  EXPECT_EQ(f.ColumnOf(2, "a"), 5);
  EXPECT_EQ(f.ColumnOf(2, "12.3"), 32);
  EXPECT_EQ(f.ColumnOf(3, "wrapped tab"), 20);
  EXPECT_EQ(f.ColumnOf(4, "fourth zone"), 43);
  EXPECT_EQ(f.ColumnOf(5, "|"), 60);
}

TEST(PrinterConsoleTest, WidthOf230) {
  Printer printer;
  PrinterConsole lprint(printer);
  // Zones go on past the screen's width: 17 zones start at 1, 15, .., 225; an 18th would start at 239.
  for (int i = 0; i < 17; ++i) lprint.Text("z").Zone();
  lprint.Text("end").NewLine();
  lprint.Tab(229).Text("abcd").NewLine();
  lprint.Tab(240).Text("t").NewLine();
  std::vector<std::string> lines = PrintedLines(printer);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].size(), 225u);
  EXPECT_EQ(lines[0].rfind('z'), 224u);  // the 17th item stands in the zone at column 225
  EXPECT_EQ(lines[1], "end");
  EXPECT_EQ(lines[2], std::string(228, ' ') + "ab");  // reaching column 230 continues on the next line
  EXPECT_EQ(lines[3], "cd");
  EXPECT_EQ(lines[4], std::string(9, ' ') + "t");     // tab 240 is column 10
}

TEST(PrinterConsoleTest, ControlBytesAndSpoolFile) {
  testing::TempDir dir;
  Printer printer(dir / "printer.out");
  PrinterConsole lprint(printer);
  lprint.Condensed();
  lprint.Text("Price list").NewLine();
  lprint.Text("no end yet");
  lprint.FormFeed();
  EXPECT_EQ(printer.Printed(), "\x0fPrice list\r\nno end yet\x0c");
  std::ifstream in(dir / "printer.out", std::ios::binary);
  std::stringstream spooled;
  spooled << in.rdbuf();
  EXPECT_EQ(spooled.str(), printer.Printed());
}

TEST(PrinterConsoleTest, AFailedLineIsRetriedAfterTheHandler) {
  const PrinterState failures[] = {PrinterState::kNotReady, PrinterState::kFault, PrinterState::kOutOfPaper};
  const int numbers[] = {24, 25, 27};
  for (int i = 0; i < 3; ++i) {
    Printer printer;
    PrinterConsole lprint(printer);
    std::vector<int> seen;
    lprint.SetFailureHandler([&](const RunError& e) {
      seen.push_back(e.Number());
      if (seen.size() == 2) printer.SetState(PrinterState::kReady);  // the user fixed the printer
    });
    lprint.Line("first");
    printer.SetState(failures[i]);
    lprint.Text("second").Zone().Num(2.0f).NewLine();
    lprint.Line("third");
    EXPECT_EQ(seen, std::vector<int>(2, numbers[i]));
    // Nothing lost, nothing printed twice.
    EXPECT_EQ(printer.Printed(), "first\r\nsecond" + std::string(9, ' ') + "2 \r\nthird\r\n");
  }
  // Without a handler the failure goes to the caller.
  Printer printer;
  PrinterConsole lprint(printer);
  printer.SetState(PrinterState::kOutOfPaper);
  EXPECT_THROW(lprint.Line("x"), RunError);
}

}  // namespace
}  // namespace tlx::platform
