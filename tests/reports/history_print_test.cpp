// The price history and sector-index history prints: blocks of ten, columns, repeated titles, the
// periods each listing starts with and how each ends.
#include "reports/history_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_test_system.h"
#include "reports/print_routine.h"

namespace tlx::reports {
namespace {

using testing::At;
using testing::kPriceTitle;
using testing::kSectorTitle;
using testing::PeriodDateText;
using testing::StartsWith;

// Runs the history prints from menu scripts, splits the printer output into lines and finds the
// blocks by their "Date" headings, so rows are checked at fixed distances from a heading. Most
// stored values encode the share or sector and the period, which makes a value in a wrong column
// or row stand out. The price listing starts at the requested period and ends with a form feed;
// the sector listing starts one period earlier and ends without one. The sector fixture builds on
// the price fixture to share the heading search.
std::string RowStart(int p) {
  std::string r = " ";
  r += std::to_string(p);
  r += ' ';
  r += PeriodDateText(p);
  return r;
}

// A number as printed: a blank, the number, a blank.
std::string AsPrinted(const std::string& number) {
  std::string r = " ";
  r += number;
  r += ' ';
  return r;
}

class HistoryPrintTest : public testing::ReportTest {
 protected:
  // The indices of the lines that start with "Date" (the block headings).
  std::vector<size_t> Headings(const std::vector<std::string>& lines) {
    // The results index the same vector that was passed in. An empty line follows a heading, so
    // the first row of a block is at the heading's index plus 2.
    std::vector<size_t> out;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (StartsWith(lines[i], "Date")) out.push_back(i);
    }
    return out;
  }
};

TEST_F(HistoryPrintTest, PriceHistoryInBlocksOfTenSharesEndingWithAFormFeed) {
  // Share s at period p: 10 s + p / 10 pence; share 4 has no price in period 6.
  MakeSystem(25, 20, [](int s, int p) { return static_cast<int16_t>(s == 4 && p == 6 ? 0 : 100 * s + p); });
  // The answers are first and last period, then first and last share: periods 5 to 7 of shares 3
  // to 25.
  ASSERT_TRUE(Run("<F2>5<Enter>7<Enter>3<Enter>25<Enter>"));
  const std::string printed = Printed();
  ASSERT_GE(printed.size(), 4u);
  EXPECT_EQ(printed.substr(0, 5), "\x0f\r\n\r\n");
  EXPECT_EQ(printed.back(), '\x0c');
  EXPECT_EQ(printed.substr(printed.size() - 7), "\r\n\r\n\r\n\x0c");
  auto lines = PrintedLines();
  EXPECT_EQ(lines[2], kPriceTitle);
  EXPECT_EQ(lines[3], "");

  const auto headings = Headings(lines);
  ASSERT_EQ(headings.size(), 3u);
  // Blocks count from the first share asked for, not from multiples of ten: 23 shares make 10 + 10
  // + 3.
  const int blockStart[] = {3, 13, 23};
  const int blockEnd[] = {12, 22, 25};
  for (size_t b = 0; b < 3; ++b) {
    const size_t h = headings[b];
    EXPECT_EQ(lines[h - 1], "");
    for (int s = blockStart[b]; s <= blockEnd[b]; ++s) {
      // Columns are 15 wide and start again at 20 in each block, so share 13 stands where share 3
      // stood. "SHARE 3" needs 8 blanks to fill its column, "SHARE 13" needs 7.
      EXPECT_EQ(At(lines[h], 20 + 15 * (s - blockStart[b]), 15), testing::Trimmed("SHARE " + std::to_string(s)) +
                                                                      std::string(s < 10 ? 8 : 7, ' '))
          << s;
    }
    // The place after the block's last share must be blank, so no further name has slipped in.
    EXPECT_EQ(At(lines[h], 20 + 15 * (blockEnd[b] - blockStart[b] + 1), 5), "     ");
    EXPECT_EQ(lines[h + 1], "");
    for (int p = 5; p <= 7; ++p) {
      const std::string& row = lines[h + 2 + static_cast<size_t>(p - 5)];
      ASSERT_TRUE(StartsWith(row, RowStart(p))) << row;
      for (int s = blockStart[b]; s <= blockEnd[b]; ++s) {
        // Share 3 in period 5 is stored as 305 and printed as 30.5. The text is built by joining,
        // which works because the periods here have one digit. A missing price prints as 0.
        const std::string price = AsPrinted(s == 4 && p == 6 ? "0" : std::to_string(10 * s) + "." + std::to_string(p));
        EXPECT_EQ(At(row, 20 + 15 * (s - blockStart[b]), price.size()), price) << s << " " << p;
      }
    }
    // Three rows fill h + 2 to h + 4, and three empty lines close the block.
    for (size_t i = h + 5; i < h + 8; ++i) EXPECT_EQ(lines[i], "");
  }
}

TEST_F(HistoryPrintTest, TitleRepeatedBeforeTheFiftiethAndHundredthRows) {
  MakeSystem(12, 130, [](int, int p) { return static_cast<int16_t>(p); });
  ASSERT_TRUE(Run("<F2>2<Enter>121<Enter>1<Enter>12<Enter>"));
  auto lines = PrintedLines();
  std::vector<size_t> titles;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == kPriceTitle) titles.push_back(i);
  }
  // The start, then in each of the two blocks before the rows of periods 51 and 101.
  ASSERT_EQ(titles.size(), 5u);
  for (size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(lines[titles[k] + 1], "");
    // Odd k is the first repeat within a block, even k the second. Just the title and an empty
    // line come between the rows; the column heading is not repeated.
    EXPECT_TRUE(StartsWith(lines[titles[k] + 2], RowStart(k % 2 == 1 ? 51 : 101))) << k;
    EXPECT_TRUE(StartsWith(lines[titles[k] - 1], RowStart(k % 2 == 1 ? 50 : 100))) << k;
  }
}

// Sectors 4, 9 and 12 are in use. Sector 11 has a name and values too, so the 0 in its record is
// the one thing that can keep it out of the print.
class SectorHistoryTest : public HistoryPrintTest {
 protected:
  void SetUp() override {
    MakeSystem(3, 130, [](int, int) { return int16_t{1000}; });
    database::WriteSectorRecordAt(t.Dir(), 4, database::SectorRecord{"ENGINEERING GENERAL LTD", 2});
    database::WriteSectorRecordAt(t.Dir(), 9, database::SectorRecord{"OILS", 5});
    database::WriteSectorRecordAt(t.Dir(), 11, database::SectorRecord{"NOT IN USE", 0});
    database::WriteSectorRecordAt(t.Dir(), 12, database::SectorRecord{"BANKS", 3});
    database::SectorFile values(t.Dir());
    for (int p = 1; p <= 130; ++p) {
      // The thousands tell the sector and the rest the period: 2012 is sector 9 in period 12.
      values.WriteSectorValue(4, p, 1000.0f + static_cast<float>(p));
      values.WriteSectorValue(9, p, 2000.0f + static_cast<float>(p));
      values.WriteSectorValue(11, p, 3000.0f + static_cast<float>(p));
      values.WriteSectorValue(12, p, 4000.0f + static_cast<float>(p));
    }
  }
};

TEST_F(SectorHistoryTest, SectorsInUseGetTheColumnsAndRowsStartAPeriodEarly) {
  ASSERT_TRUE(Run("<F5>10<Enter>12<Enter>1<Enter>12<Enter>"));
  const std::string printed = Printed();
  EXPECT_EQ(printed.substr(0, 5), "\x0f\r\n\r\n");
  EXPECT_EQ(printed.find('\x0c'), std::string::npos);
  EXPECT_EQ(printed.substr(printed.size() - 6), "\r\n\r\n\r\n");
  auto lines = PrintedLines();
  // This listing opens with the price title; the sector title comes with the repeats further down.
  EXPECT_EQ(lines[2], kPriceTitle);
  const auto headings = Headings(lines);
  ASSERT_EQ(headings.size(), 2u);

  // Sectors 1..10: only 4 and 9 are in use.
  const size_t h = headings[0];
  // "Date" and 15 blanks fill 19 columns, so the first name starts at 20. The long name is cut to
  // 15 characters and runs straight into the next.
  EXPECT_EQ(lines[h], "Date" + std::string(15, ' ') + "ENGINEERING GEN" + "OILS" + std::string(11, ' '));
  // Period 10 was asked for, but the rows begin at 9, which makes four rows.
  for (int p = 9; p <= 12; ++p) {
    const std::string& row = lines[h + 2 + static_cast<size_t>(p - 9)];
    ASSERT_TRUE(StartsWith(row, RowStart(p))) << row;
    EXPECT_EQ(At(row, 20, 6), AsPrinted(std::to_string(1000 + p)));
    EXPECT_EQ(At(row, 35, 6), AsPrinted(std::to_string(2000 + p)));
    // The second value takes columns 35 to 40 with its blanks, and the row ends there: unused
    // sectors leave no gap or padding.
    EXPECT_EQ(row.size(), 40u);
  }
  EXPECT_EQ(lines[h + 6], "");
  EXPECT_EQ(lines[h + 7], "");
  // Sectors 11..12: 11 is not in use, so 12 takes the first column.
  const size_t h2 = headings[1];
  EXPECT_EQ(h2, h + 9);
  EXPECT_EQ(lines[h2], "Date" + std::string(15, ' ') + "BANKS" + std::string(10, ' '));
  EXPECT_TRUE(StartsWith(lines[h2 + 2], RowStart(9)));
  EXPECT_EQ(At(lines[h2 + 2], 20, 6), " 4009 ");
}

TEST_F(SectorHistoryTest, TitleRepeatedBeforeTheFiftiethAndHundredthRows) {
  ASSERT_TRUE(Run("<F5>2<Enter>121<Enter>4<Enter>4<Enter>"));
  auto lines = PrintedLines();
  std::vector<size_t> titles;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == kSectorTitle) titles.push_back(i);
  }
  // The opening title is the price title and is not counted here. Rows begin at period 1, so the
  // 50th and 100th rows are periods 50 and 100, one less than in the price listing.
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[titles[0] - 1], RowStart(49)));
  EXPECT_TRUE(StartsWith(lines[titles[0] + 2], RowStart(50)));
  EXPECT_TRUE(StartsWith(lines[titles[1] - 1], RowStart(99)));
  EXPECT_TRUE(StartsWith(lines[titles[1] + 2], RowStart(100)));
  const auto headings = Headings(lines);
  ASSERT_EQ(headings.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[headings[0] + 2], RowStart(1)));
}

}  // namespace
}  // namespace tlx::reports
