// The fundamental analysis: the namfUN.T record, the reading rule for stored values, the derived
// values, the PEG ranking, and the input routine, displays, prints, lists and corrections run on a
// headless machine.
#include "fundamentals/fundamental_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "core/params.h"
#include "support/file_bytes.h"
#include "support/headless_machine.h"
#include "support/text_lines.h"

namespace tlx::fundamentals {
namespace {

using testing::HeadlessMachine;
using testing::Lines;

// Builds a record from pairs of parameter number and value, leaving the others at zero. The number
// is the index itself, so P1 is at index 1 and index 0 is not a parameter.
Parameters Values(std::initializer_list<std::pair<int, float>> set) {
  Parameters p{};
  for (auto [k, v] : set) p[static_cast<size_t>(k)] = v;
  return p;
}

TEST(FundamentalsRecord, EightyBytesOfLittleEndianSinglesFromP1AtOffsetZero) {
  HeadlessMachine m;
  Parameters p{};
  // Adding a quarter keeps the values exact in a float, so the bytes and the record read back can
  // be compared for equality.
  for (int k = 1; k <= kParameterCount; ++k) p[static_cast<size_t>(k)] = static_cast<float>(k) + 0.25f;
  {
    // The inner block closes the file before its bytes are examined.
    FundamentalsFile file(m.t.Dir());
    file.Write(2, p);
  }
  // The system's name ends in a blank, which the file system does not keep.
  std::string bytes = testing::FileBytes(m.dir / "namfUN.T");
  // Record 2 occupies bytes 80 to 159. Writing it to an empty file also creates record 1, filled
  // with zeros.
  ASSERT_EQ(bytes.size(), 160u);
  EXPECT_EQ(bytes.substr(0, 80), std::string(80, '\0'));
  // P1 = 1.25 = 0x3FA00000, P20 = 20.25 = 0x41A20000.
  EXPECT_EQ(bytes.substr(80, 4), std::string("\x00\x00\xA0\x3F", 4));
  EXPECT_EQ(bytes.substr(80 + 4 * 19, 4), std::string("\x00\x00\xA2\x41", 4));

  FundamentalsFile file(m.t.Dir());
  Parameters back{};
  file.Read(2, back);
  EXPECT_EQ(back, p);
  // `back` still holds record 2 here, so a read beyond the end has to clear the values and not
  // merely leave them alone.
  file.Read(3, back);  // beyond the end
  EXPECT_EQ(back, Parameters{});
}

TEST(FundamentalsRecord, StoredValuesOutsideTheRangeOrNearZeroReadAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored, read;
  } cases[] = {{1e7f, 0},          {999999, 999999}, {1000000, 0}, {-999999, -999999}, {-1000000, 0},
               {0.005f, 0},        {-0.005f, 0},     {0.01f, 0.01f}, {-0.01f, -0.01f}, {12.5f, 12.5f},
               {inf, 0},           {-inf, 0},        {nan, 0}};
  // The limits are not symmetrical: 1000000 itself already reads as zero, while 0.01 itself is
  // kept. Infinities and NaN read as zero too, which keeps them out of later divisions.
  for (const Case& c : cases) EXPECT_EQ(StoredValue(c.stored), c.read) << c.stored;
}

TEST(FundamentalsDerivation, FullDerivationFromTheTypedValuesAndThePrice) {
  Parameters p = Values({{1, 10}, {3, 150}, {4, 300}, {5, 4}, {9, 25}, {10, 30}});
  // With a price of 200, P2 = 200 / 10 = 20, the earnings per share on which the rest builds. P6 =
  // 20 x 50 / 100 = 10, P7 = 4 x 50 / 100 = 2 and P8 = 10 / 2 = 5.
  FullDerivation(p, 200);
  EXPECT_FLOAT_EQ(p[2], 20);
  EXPECT_FLOAT_EQ(p[20], 50);  // 150 (pounds, millions) at 300 pence: 50 million shares
  EXPECT_FLOAT_EQ(p[6], 10);
  EXPECT_FLOAT_EQ(p[7], 2);
  EXPECT_FLOAT_EQ(p[8], 5);
  // P11 = 200 / 25 = 8. Growth from 20 to 25 is P12 = 25 percent, and the PEG is P13 = 8 / 25 =
  // 0.32.
  EXPECT_FLOAT_EQ(p[11], 8);
  EXPECT_FLOAT_EQ(p[12], 25);
  EXPECT_FLOAT_EQ(p[13], 0.32f);
  EXPECT_FLOAT_EQ(p[14], 200.0f / 30.0f);
  // The second year's growth is measured from P2, not from the first year's estimate: (30 - 20) /
  // 20 is 50 percent.
  EXPECT_FLOAT_EQ(p[15], 50);
  EXPECT_FLOAT_EQ(p[16], 200.0f / 30.0f / 50.0f);
}

TEST(FundamentalsDerivation, ZeroDivisorsGiveZero) {
  // No P/E: no earnings per share, so no growth and no PEG; no market-cap price: no share count.
  Parameters p = Values({{1, 0}, {3, 150}, {4, 0}, {5, 4}, {9, 25}, {10, 30}, {20, 77}});
  FullDerivation(p, 200);
  // P20 starts at 77 and must end at 0: the full derivation does not keep an old share count when
  // the market-cap price is missing.
  for (int k : {2, 6, 7, 8, 12, 13, 15, 16, 20}) EXPECT_EQ(p[static_cast<size_t>(k)], 0.0f) << k;
  // P11 needs just the price and the estimate, 200 / 25, so a missing P/E does not affect it.
  EXPECT_FLOAT_EQ(p[11], 8);
  // No estimates and no price.
  Parameters q = Values({{1, 10}, {3, 150}, {4, 300}});
  FullDerivation(q, 0);
  for (int k = 2; k <= 16; ++k) {
    // P3 and P4 are typed values, not results of the derivation.
    if (k == 3 || k == 4) continue;
    EXPECT_TRUE(std::isfinite(q[static_cast<size_t>(k)])) << k;
  }
  EXPECT_EQ(q[11], 0.0f);
  EXPECT_EQ(q[14], 0.0f);
}

TEST(FundamentalsDerivation, RefreshKeepsTheEarningsAndTakesTheNewPrice) {
  Parameters p = Values({{1, 10}, {2, 20}, {6, 10}, {7, 2}, {9, 25}, {10, 30}, {17, 1e7f}, {18, 0.005f}});
  // The refresh works the other way round from the full derivation: P2 is kept and P1 follows from
  // it, 250 / 20 = 12.5. The price is stored as P19.
  RefreshStored(p, 250);
  RefreshDerivation(p, 250);
  EXPECT_FLOAT_EQ(p[1], 12.5f);
  EXPECT_FLOAT_EQ(p[2], 20);
  EXPECT_FLOAT_EQ(p[19], 250);
  // P11 = 250 / 25 = 10 and the growth is still 25 percent, so the PEG becomes 10 / 25 = 0.4.
  EXPECT_FLOAT_EQ(p[11], 10);
  EXPECT_FLOAT_EQ(p[13], 10.0f / 25.0f);
  // The stored 1e7 is too large and 0.005 too near zero, so after the refresh both have become
  // zero in the record itself.
  EXPECT_EQ(p[17], 0.0f);
  EXPECT_EQ(p[18], 0.0f);
  // Without earnings per share P1 keeps its value.
  Parameters q = Values({{1, 14}});
  RefreshStored(q, 250);
  EXPECT_FLOAT_EQ(q[1], 14);
}

TEST(FundamentalsDerivation, CorrectionDerivesWhatDependsOnTheParameter) {
  const Parameters base = Values({{1, 10}, {2, 20}, {3, 150}, {4, 300}, {5, 4}, {20, 50}});
  // `k` and `value` are the correction that is typed; `changed` is the parameter looked at
  // afterwards and `want` its expected value. In some cases the point is that `changed` keeps its
  // old value.
  struct Case {
    int k;
    float value;
    int changed;
    float want;
  } cases[] = {
      {1, 8, 2, 25},      // full derivation: P2 = 200 / 8
      {2, 40, 1, 5},      // P1 = 200 / 40
      {2, 40, 6, 20},     // 40 x 50 / 100
      {3, 300, 20, 100},  // P20 = 300 / 300 x 100
      {4, 600, 6, 5},     // P20 = 25, P6 = 20 x 25 / 100
      {4, 0, 20, 50},     // no price for the market cap: P20 kept
      {5, 8, 7, 4},       // 8 x 50 / 100
      {9, 30, 6, 0},      // nothing derived here: P6 stays as stored
      {21, 1, 20, 50},    // no parameter: nothing changes
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so no correction carries over into the next.
    Parameters p = base;
    // Number 21 has no place in the record, so it is passed to the derivation without storing a
    // value.
    if (c.k <= kParameterCount) p[static_cast<size_t>(c.k)] = c.value;
    CorrectionDerivation(p, 200, c.k);
    EXPECT_FLOAT_EQ(p[static_cast<size_t>(c.changed)], c.want) << c.k << " " << c.value;
  }
}

TEST(FundamentalsPeg, OrderAscendingHigherShareFirstOnTiesAndOnlyKeysFromTenthTo9999) {
  struct Case {
    const char* what;
    std::vector<float> keys;  // index 0 unused
    std::vector<int> order;
  } cases[] = {
      {"ascending", {0, 0.9f, 0.3f, 2.5f}, {2, 1, 3}},
      {"ties", {0, 0.5f, 0.5f, 0.2f, 0.5f}, {3, 4, 2, 1}},
      {"below a tenth", {0, 0.05f, 0.5f, 0, 0.1f}, {4, 2}},
      {"above 9999", {0, 10000, 9999, 1}, {3, 2}},
      {"none", {0, 0, 0.01f}, {}},
  };
  // Keys are indexed by share number and the result lists share numbers. For the ties, 0.2 puts
  // share 3 first, then the three shares with 0.5 follow as 4, 2, 1. The limits 0.1 and 9999 are
  // themselves included.
  for (const Case& c : cases) EXPECT_EQ(PegOrder(c.keys), c.order) << c.what;
  // A negative PEG gets the key 0, which lies below a tenth and so keeps the share out of the
  // ranking.
  EXPECT_EQ(PegKey(-3), 0.0f);
  EXPECT_EQ(PegKey(0.32f), 0.32f);
}

TEST(FundamentalsTexts, NamesAndSources) {
  // Names are padded to 33 characters, which is what lines up the values in the tables and prints
  // below.
  EXPECT_EQ(ParameterName(1), " 1  HISTORIC P/E                 ");
  // 0x9C is the pound sign in code page 437.
  EXPECT_EQ(ParameterName(3), " 3  MARKET CAP  (\x9CM)             ");
  EXPECT_EQ(ParameterName(20), " 20 NO OF SHARES (M)             ");
  // The label changes at parameters 1, 3, 5, 9 and 17.
  const char* sources[] = {"",
                           "CURRENT INDY", "CURRENT INDY", "ESTIMATE DIRECTORY", "ESTIMATE DIRECTORY",
                           "CURRENT INDY", "CURRENT INDY", "CURRENT INDY", "CURRENT INDY",
                           "ESTIMATE DIRECTORY", "ESTIMATE DIRECTORY", "ESTIMATE DIRECTORY", "ESTIMATE DIRECTORY",
                           "ESTIMATE DIRECTORY", "ESTIMATE DIRECTORY", "ESTIMATE DIRECTORY", "ESTIMATE DIRECTORY",
                           "SHARE FINDER", "SHARE FINDER", "SHARE FINDER", "SHARE FINDER"};
  // The empty first entry of the table lets the parameter number serve as its index.
  for (int k = 1; k <= kParameterCount; ++k) EXPECT_EQ(ParameterSource(k), sources[k]) << k;
}

// ---- the routines on a headless machine ----

class FundamentalAnalysisTest : public ::testing::Test {
 protected:
  // Shares 1..6 with their prices at period 3; share 5 is suppressed.
  void SetUp() override {
    t.SysParam = shell::NewSystemParams({});
    // Entry 1 is the number of shares and entry 2 the current period, from which the routines take
    // the price.
    t.SysParam[1] = 6;
    t.SysParam[2] = 3;
    t.SysParam[39] = 1;  // printer reminder already shown
    shell::SaveParams(t);
    const char* names[] = {"", "FTSE 100", "BETA PLC", "GAMMA PLC", "DELTA PLC", "EPSILON PLC", "ZETA PLC"};
    const float prices[] = {0, 2000, 200, 100, 50, 100, 100};
    database::PriceFile file(t.Dir());
    for (int s = 1; s <= 6; ++s) {
      // A code of 0 is what marks a share as suppressed.
      int16_t code = s == 5 ? 0 : static_cast<int16_t>(1000 + s);
      database::WriteShareRecordAt(t.Dir(), s, database::ShareRecord{names[s], 4, code, 0, 0});
      // Period 1 gets a price of 1, unlike any price at period 3, so a value taken from the wrong
      // period would show.
      file.WritePrice(s, 1, 1);
      file.WritePrice(s, 3, prices[s]);
    }
  }

  // The file is opened for this one write and closed again, so the routine under test does not
  // share it with the fixture. Stored() likewise opens it anew and sees what the routine has
  // written.
  void Store(int share, const Parameters& p) { FundamentalsFile(t.Dir()).Write(share, p); }
  Parameters Stored(int share) {
    Parameters p{};
    FundamentalsFile(t.Dir()).Read(share, p);
    return p;
  }

  bool Run(int choice, std::string_view script) {
    return m.Run(script, [&] { RunFundamentalAnalysis(t, choice); });
  }

  std::vector<std::string> Dump(const std::string& name) {
    for (const auto& d : m.frontEnd.Dumps()) {
      if (d.name == name) {
        return testing::PaddedLines(d.text);
      }
    }
    ADD_FAILURE() << "no screen " << name;
    return std::vector<std::string>(25, std::string(80, ' '));
  }

  // Earnings per share and estimates giving PEGs of 0.32 (shares 2 and 3), 0.05 (4), 0.2 (5,
  // suppressed) and 10 / 11 (6); share 1 has no data.
  void StorePegData() {
    // At 200 pence the prospective P/E is 200 / 25 = 8 and growth from 20 to 25 is 25 percent: 8 /
    // 25 = 0.32.
    Store(2, Values({{1, 10}, {2, 20}, {9, 25}}));
    // The same PEG from other figures: 100 / 12.5 = 8, and growth from 10 to 12.5 is again 25
    // percent. This is the tie that the ranking has to settle.
    Store(3, Values({{1, 10}, {2, 10}, {9, 12.5f}}));
    // 50 / 10 = 5 over a growth of 100 percent is 0.05, below the tenth at which ranking starts.
    Store(4, Values({{1, 10}, {2, 5}, {9, 10}}));
    Store(5, Values({{1, 10}, {2, 10}, {9, 12}}));
    // 100 / 11 over a growth of 10 percent is about 0.91.
    Store(6, Values({{1, 10}, {2, 10}, {9, 11}}));
  }

  HeadlessMachine m;
  // An alias for the machine's own state. It must be declared after `m`, because members are
  // initialised in order of declaration.
  shell::Tlx& t = m.t;
};

TEST_F(FundamentalAnalysisTest, InputRoutineTakesTheTypedValuesDerivesTheRestAndShowsTheTable) {
  // Leftover values for P6 and P19, which the run has to replace with 10 and 200.
  Store(2, Values({{6, 99}, {19, 1}}));
  // 129 is beyond the six shares, and it is the 2 after it that chooses the share. The eight
  // values that follow are P1, P3, P4, P5, P9, P10, P17 and P18; the others are derived. The x
  // leaves the table and 0 ends the routine.
  ASSERT_TRUE(Run(6, "129<Enter>2<Enter>{screen entry}10<Enter>150<Enter>300<Enter>4<Enter>25<Enter>30<Enter>"
                     "120<Enter>35<Enter>{screen data}x0<Enter>"));
  Parameters p = Stored(2);
  const std::pair<int, float> want[] = {{1, 10},  {2, 20},  {3, 150}, {4, 300}, {5, 4},  {6, 10},   {7, 2},
                                        {8, 5},   {9, 25},  {10, 30}, {11, 8},  {12, 25}, {13, 0.32f},
                                        {15, 50}, {17, 120}, {18, 35}, {19, 200}, {20, 50}};
  for (auto [k, v] : want) EXPECT_FLOAT_EQ(p[static_cast<size_t>(k)], v) << k;

  auto entry = Dump("entry");
  // A positive number is shown with a blank before and after it, which accounts for the blank in
  // front of the 2.
  EXPECT_EQ(entry[1].substr(29, 12), " 2 BETA PLC ");
  EXPECT_EQ(entry[3].substr(0, 62),
            " 1  HISTORIC P/E" + std::string(19, ' ') + "CURRENT INDY" + std::string(12, ' ') + " ? ");
  auto data = Dump("data");
  EXPECT_EQ(data[1].substr(19, 42), "Fundamental Analysis Data for  2 BETA PLC ");
  EXPECT_EQ(data[3].substr(0, 53), " 1  HISTORIC P/E" + std::string(33, ' ') + " 10 ");
  EXPECT_EQ(data[14].substr(0, 53), " 12 EARNINGS (%)    GROWTH" + std::string(23, ' ') + " 25 ");
  // This table shows a fraction without a leading zero, whereas the single share display prints
  // one decimal with it.
  EXPECT_EQ(data[15].substr(0, 54), " 13 1 YEAR PEG" + std::string(35, ' ') + " .32 ");
  EXPECT_EQ(data[21].substr(0, 54), " 19 PRICE (P)" + std::string(36, ' ') + " 200 ");
  // Back at the share list with its prompt.
  EXPECT_EQ(m.Row(1).substr(19, 40), "Fundamental Analysis Share Input Routine");
  EXPECT_EQ(m.Row(23).substr(9, 30), "What Share No (0 to finish) ? ");
}

TEST_F(FundamentalAnalysisTest, SingleSharePrintRefreshesTheRecordAndPrintsTheTable) {
  Store(2, Values({{1, 10}, {2, 16}, {9, 20}, {17, 1e7f}}));
  // Choice 2 prints single shares: share 2, a key to leave its table, 0 to end the share loop and
  // 0 to finish at the menu.
  ASSERT_TRUE(Run(7, "{screen menu}2<Enter>2<Enter>{screen share}x0<Enter>0<Enter>"));
  auto menu = Dump("menu");
  EXPECT_EQ(menu[9].substr(9, 20), "Choose Analysis Type");
  EXPECT_EQ(menu[10].substr(0, 39), "Finish                               0 ");
  EXPECT_EQ(menu[15].substr(0, 39), "Correct a Parameter                  5 ");
  EXPECT_EQ(menu[17].substr(0, 22), "Make Menu Selection ? ");

  // Price 200 over earnings of 16: P/E 12.5; the stored 1e7 reads as 0.
  Parameters p = Stored(2);
  EXPECT_FLOAT_EQ(p[1], 12.5f);
  // P11 = 200 / 20 = 10 and growth from 16 to 20 is 25 percent, so the PEG is 10 / 25 = 0.4.
  EXPECT_FLOAT_EQ(p[19], 200);
  EXPECT_FLOAT_EQ(p[11], 10);
  EXPECT_FLOAT_EQ(p[12], 25);
  EXPECT_FLOAT_EQ(p[13], 0.4f);
  EXPECT_EQ(p[17], 0.0f);

  auto share = Dump("share");
  EXPECT_EQ(share[1].substr(29, 12), " 2 BETA PLC ");
  // Values have one decimal, right-aligned in seven characters.
  EXPECT_EQ(share[2].substr(0, 56), " 1  HISTORIC P/E" + std::string(33, ' ') + "   12.5");
  EXPECT_EQ(share[14].substr(0, 56), " 13 1 YEAR PEG" + std::string(35, ' ') + "    0.4");

  const std::string heading = "\r\n" + std::string(39, ' ') + "Fundamental Analysis\r\n\r\n";
  const std::string printed = m.machine.printer.Printed();
  auto lines = Lines(printed.substr(heading.size()), "\r\n");
  ASSERT_EQ(printed.substr(0, heading.size()), heading);
  // One line with the share's name and one for each of the 20 parameters, so the index of a line
  // is also its parameter number.
  ASSERT_GE(lines.size(), 21u);
  EXPECT_EQ(lines[0], " 2 BETA PLC       ");
  EXPECT_EQ(lines[1], " 1  HISTORIC P/E                 " + std::string(16, ' ') + "   12.5");
  EXPECT_EQ(lines[17], " 17 NAV PER SHARE   (P)          " + std::string(16, ' ') + "    0.0");
  EXPECT_EQ(lines[19], " 19 PRICE (P)                    " + std::string(16, ' ') + "  200.0");
  // The next round of the loop prints its heading again before the 0 that ends it.
  EXPECT_EQ(printed.substr(printed.size() - heading.size()), heading);
  EXPECT_EQ(printed.find('\x0F'), std::string::npos);
}

// Ten titles of 16 characters each. A value takes seven characters plus a gap of nine, so the
// columns beneath keep the same width. The titles start at column 29, after the share's name.
const std::string kTitles =
    "HISTORIC P/E    EPS HISTORIC (P)PROSPECTIVE PE  EPS93 (YEAR 1)  EARNINGS (%)    1 YEAR PEG      "
    "2 YEAR P/E      EPS94 (YEAR 2)  2 YR EARNINGS(%)2 YR PEG        ";

TEST_F(FundamentalAnalysisTest, PegOrderPrintListsRankedSharesOnly) {
  StorePegData();
  ASSERT_TRUE(Run(7, "4<Enter>0<Enter>"));
  auto lines = Lines(m.machine.printer.Printed(), "\r\n");
  // Four lines of heading, blank ones included, and three ranked shares.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(29, ' ') + kTitles);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  // Equal PEGs of 0.32: the higher share number first; 0.05, no data and suppressed left out.
  const std::string gap(9, ' ');
  // The columns are P1, P2, P11, P9, P12, P13, P14, P10, P15 and P16. Share 3 has no second
  // estimate, so its growth works out as (0 - 10) / 10, which is -100 percent, and the PEG for
  // that year is 0.
  EXPECT_EQ(lines[4], " 3 GAMMA PLC      " + std::string(11, ' ') + "   10.0" + gap + "   10.0" + gap + "    8.0" + gap +
                          "   12.5" + gap + "   25.0" + gap + "    0.3" + gap + "    0.0" + gap + "    0.0" + gap +
                          " -100.0" + gap + "    0.0" + gap);
  EXPECT_EQ(lines[5].substr(0, 18), " 2 BETA PLC       ");
  EXPECT_EQ(lines[6].substr(0, 18), " 6 ZETA PLC       ");
  // Every share was refreshed with its price, the suppressed one too.
  EXPECT_FLOAT_EQ(Stored(5)[19], 100);
  // Share 4 is missing from the list, yet its derived values were written: ranking decides what is
  // listed, not what is refreshed.
  EXPECT_FLOAT_EQ(Stored(4)[13], 0.05f);
}

TEST_F(FundamentalAnalysisTest, NumberOrderPrintAndTheListOfAChoiceNotOnTheMenu) {
  StorePegData();
  // Choice 3: every share that is not suppressed, in number order, data or not.
  ASSERT_TRUE(Run(7, "3<Enter>0<Enter>"));
  auto lines = Lines(m.machine.printer.Printed(), "\r\n");
  // Four heading lines and the five shares that are not suppressed. Share 4 with its low PEG is
  // listed here as well.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], std::string(29, ' ') + kTitles);
  const char* shares[] = {" 1 FTSE 100 ", " 2 BETA PLC ", " 3 GAMMA PLC ", " 4 DELTA PLC ", " 6 ZETA PLC "};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[4 + i].substr(0, std::strlen(shares[i])), shares[i]) << i;
  // Share 1 has no data: zeros throughout.
  std::string zeros;
  for (int i = 0; i < 10; ++i) zeros += "    0.0" + std::string(9, ' ');
  // Share 1 does have a price of 2000, but the price is not among the ten columns.
  EXPECT_EQ(lines[4].substr(29), zeros);

  // A number not on the menu lists in PEG order on the screen alone; the shares are refreshed.
  Store(6, Values({{1, 10}, {2, 10}, {9, 11}}));
  // The printer's text accumulates over both runs, so an unchanged length shows that the second
  // one printed nothing.
  const size_t before = m.machine.printer.Printed().size();
  ASSERT_TRUE(Run(7, "8<Enter>0<Enter>"));
  EXPECT_EQ(m.machine.printer.Printed().size(), before);
  // Storing share 6 afresh cleared its price, so the 100 must come from this run and not from the
  // one before.
  EXPECT_FLOAT_EQ(Stored(6)[19], 100);
  EXPECT_FLOAT_EQ(Stored(6)[13], 100.0f / 11.0f / 10.0f);
}

// Typed values that would make a derived value overflow are refused and asked again, so that no
// stored or shown value is Inf or NaN (P1 = 1E-38 gave P2 = Inf; P3 = 3E+38 with P4 = 0.5 gave P20 =
// Inf).
TEST_F(FundamentalAnalysisTest, ValuesThatWouldOverflowADerivedValueAreAskedAgain) {
  const struct {
    const char* what;
    std::string script;
    int correctionShare;  // 0: the input routine
  } cases[] = {
      {"P1 = 1E-38", "2<Enter>1E-38<Enter>{screen}10<Enter>150<Enter>300<Enter>4<Enter>25<Enter>30<Enter>120<Enter>35<Enter>x0<Enter>", 0},
      {"P3 = 3E+38, P4 = 0.5",
       "2<Enter>10<Enter>3E+38<Enter>.5<Enter>{screen}3000<Enter>4<Enter>25<Enter>30<Enter>120<Enter>35<Enter>x0<Enter>", 0},
      {"P9 = 3E+38", "2<Enter>10<Enter>150<Enter>300<Enter>4<Enter>3E+38<Enter>{screen}25<Enter>30<Enter>120<Enter>35<Enter>x0<Enter>", 0},
      {"correcting P2 to 1E-38", "5<Enter>2<Enter>2<Enter>1E-38<Enter>{screen}20<Enter>0<Enter>0<Enter>", 2},
      {"correcting P4 to 1E-38", "5<Enter>2<Enter>4<Enter>1E-38<Enter>{screen}300<Enter>0<Enter>0<Enter>", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store(2, Values({{1, 10}, {2, 20}, {3, 150}, {4, 300}, {5, 4}, {9, 25}, {10, 30}, {20, 50}}));
    const size_t dumps = m.frontEnd.Dumps().size();
    ASSERT_TRUE(Run(c.correctionShare ? 7 : 6, c.script)) << m.machine.screen.ToUtf8();
    ASSERT_EQ(m.frontEnd.Dumps().size(), dumps + 1);
    EXPECT_NE(m.frontEnd.Dumps().back().text.find("Value out of range. Try Again."), std::string::npos)
        << m.frontEnd.Dumps().back().text;
    Parameters p = Stored(2);
    for (int k = 1; k <= kParameterCount; ++k) EXPECT_TRUE(std::isfinite(p[static_cast<size_t>(k)])) << k;
    if (c.correctionShare == 0) {
      EXPECT_FLOAT_EQ(p[1], 10);
      EXPECT_FLOAT_EQ(p[2], 20);
      EXPECT_FLOAT_EQ(p[13], 0.32f);
    }
  }
}

TEST_F(FundamentalAnalysisTest, CorrectionOfParametersRederivesAndRewritesTheRecord) {
  Store(2, Values({{1, 10}, {2, 20}, {3, 150}, {4, 300}, {5, 4}, {9, 25}, {10, 30}, {20, 50}}));
  // After the menu choice and the share, P1 becomes 8. Parameter 25 does not exist, so the prompt
  // takes another number, and then P4 becomes 600. The first 0 ends the corrections for this share
  // and the second finishes at the menu.
  ASSERT_TRUE(Run(7, "5<Enter>2<Enter>{screen table}1<Enter>8<Enter>{screen corrected}25<Enter>"
                     "4<Enter>600<Enter>0<Enter>0<Enter>"));
  auto table = Dump("table");
  EXPECT_EQ(table[0].substr(0, 12), " 2 BETA PLC ");
  EXPECT_EQ(table[1].substr(0, 56), "What Parameter (1,2,3,4,5,9,10,17,18 only,0 to quit) ?  ");
  EXPECT_EQ(table[3].substr(0, 46), " 1  HISTORIC P/E                 " + std::string(9, ' ') + " 10 ");
  EXPECT_EQ(table[21].substr(0, 47), " 19 PRICE (P)                    " + std::string(9, ' ') + " 200 ");
  // The table again with the corrected P/E and the earnings per share derived from it.
  auto corrected = Dump("corrected");
  // Names take 33 characters and the gap nine, so values begin at column 42.
  EXPECT_EQ(corrected[3].substr(42, 3), " 8 ");
  EXPECT_EQ(corrected[4].substr(42, 4), " 25 ");
  // Nothing of the previous answer may remain behind the prompt when it is shown again.
  EXPECT_EQ(corrected[1].substr(56, 24), std::string(24, ' '));

  Parameters p = Stored(2);
  EXPECT_FLOAT_EQ(p[1], 8);
  EXPECT_FLOAT_EQ(p[2], 25);
  EXPECT_FLOAT_EQ(p[20], 25);  // 150 / 600 x 100
  // The second correction builds on the first: P6 uses the new P2 of 25 with the new share count
  // of 25, 25 x 25 / 100 = 6.25. P7 = 4 x 25 / 100 = 1.
  EXPECT_FLOAT_EQ(p[6], 6.25f);
  EXPECT_FLOAT_EQ(p[7], 1);
  EXPECT_FLOAT_EQ(p[8], 6.25f);
  EXPECT_EQ(p[12], 0.0f);  // estimate equal to the earnings: no growth, no PEG
  EXPECT_EQ(p[13], 0.0f);
  // Growth is now measured from the corrected P2: (30 - 25) / 25 is 20 percent.
  EXPECT_FLOAT_EQ(p[15], 20);
  EXPECT_FLOAT_EQ(p[16], 200.0f / 30.0f / 20.0f);
  // Only share 2 was chosen.
  EXPECT_EQ(Stored(3), Parameters{});
}

TEST_F(FundamentalAnalysisTest, CorrectionOfAllSharesSkipsTheSuppressedOne) {
  // The first 0 after the choice stands for all shares, the next five leave the shares one by one
  // without a correction, and the last finishes at the menu. If suppressed share 5 were offered
  // too, the keys would run out and Run would return false.
  ASSERT_TRUE(Run(7, "5<Enter>0<Enter>0<Enter>0<Enter>0<Enter>0<Enter>0<Enter>0<Enter>"));
  // A price in the record shows that it was rewritten although no parameter was corrected.
  for (int s : {1, 2, 3, 4, 6}) EXPECT_GT(Stored(s)[19], 0.0f) << s;
  EXPECT_EQ(Stored(5)[19], 0.0f);
}

TEST_F(FundamentalAnalysisTest, PriceIsTheCurrentPriceInWholePenceHalvesToEven) {
  {
    database::PriceFile prices(t.Dir());
    // 122.5 and 123.5 both lie halfway between whole numbers and go to the even neighbour, 122 and
    // 124. Rounding halves upwards would give 123 for the first; 99.4 is an ordinary case.
    prices.WritePrice(2, 3, 122.5f);
    prices.WritePrice(3, 3, 123.5f);
    prices.WritePrice(4, 3, 99.4f);
  }
  ASSERT_TRUE(Run(7, "1<Enter>2<Enter>x3<Enter>x4<Enter>x0<Enter>0<Enter>"));
  EXPECT_EQ(Stored(2)[19], 122.0f);
  EXPECT_EQ(Stored(3)[19], 124.0f);
  EXPECT_EQ(Stored(4)[19], 99.0f);
  // Choice 1 shows shares on the screen and sends nothing to the printer.
  EXPECT_TRUE(m.machine.printer.Printed().empty());
}

TEST_F(FundamentalAnalysisTest, WithoutACurrentPeriodThePriceIsZero) {
  t.SysParam[2] = 0;
  // The cleared period is saved as well as set in memory, as in the set-up.
  shell::SaveParams(t);
  Store(1, Values({{1, 10}, {2, 20}, {9, 25}}));
  ASSERT_TRUE(Run(7, "1<Enter>1<Enter>x0<Enter>0<Enter>"));
  Parameters p = Stored(1);
  EXPECT_EQ(p[19], 0.0f);
  // The stored P/E of 10 is not kept: share 1 has earnings per share, so P1 is worked out again as
  // 0 / 20.
  EXPECT_EQ(p[1], 0.0f);
  EXPECT_EQ(p[11], 0.0f);
  EXPECT_FLOAT_EQ(p[2], 20);
}

}  // namespace
}  // namespace tlx::fundamentals
