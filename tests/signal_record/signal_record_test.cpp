// The signal record: forward returns per level worked by hand on a small system (prices at three
// units, missing prices, a level not filed, a suppressed share, a share without prices), the rule's
// trades on a known series, the files tlx_report writes read back (CSV, PDF, PNG), a daily system,
// and no decision taking anything from a later period.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/csv_text.h"
#include "database/price_db.h"
#include "database/units.h"
#include "demo/demo_system.h"
#include "frontend/png_file.h"
#include "platform/data_dir.h"
#include "signal_record/report_charts.h"
#include "signal_record/report_text.h"
#include "signal_record/signal_record.h"
#include "signals/signal_file.h"
#include "support/file_bytes.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/test_system.h"
#include "support/text_lines.h"
#include "support/tool_run.h"

namespace tlx::signal_record {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::Quote;
using testing::Sh;
using testing::TempDir;

const fs::path kTool = fs::path(TLX_TOOLS_DIR) / "tlx_report";
constexpr double kNear = 1e-6;

// The hand-worked system: 8 weekly periods. Share 1 (FTSE 100, kept in whole points), share 2
// (tenths of a penny), share 3 (10p steps), share 4 with levels but no prices, share 5 suppressed (its
// levels would change every cell it reached). Prices in pence (index points), 0 = no price.
const std::map<int, std::vector<double>> kPrices = {
    {1, {100, 100, 110, 110, 121, 121, 121, 121}},
    {2, {10, 12, 0, 15, 15, 18, 9, 9}},
    {3, {200, 200, 220, 0, 110, 110, 220, 220}},
    {4, {0, 0, 0, 0, 0, 0, 0, 0}},
    {5, {50, 60, 70, 80, 90, 100, 110, 120}},
};
// Levels filed (0 and 5 are not levels).
const std::map<int, std::vector<int>> kFiled = {
    {2, {24, 21, 18, 15, 12, 0, 21, 18}},
    {3, {18, 18, 24, 24, 12, 12, 5, 18}},
    {4, {18, 18, 18, 18, 18, 18, 18, 18}},
    {5, {24, 24, 24, 24, 24, 24, 24, 24}},
};
const std::map<int, int> kPriceUnit = {{1, 1}, {2, 0}, {3, 2}};

void WriteLevels(const fs::path& dir, int share, const std::vector<int>& levels) {
  platform::DataDir d(dir);
  signals::SignalFile file(d, signals::SignalBlock(share));
  for (size_t i = 0; i < levels.size(); ++i) {
    signals::SignalRecord r;
    r[signals::Field::kCombined] = static_cast<int16_t>(levels[i]);
    file.Write(signals::SignalRecordNo(share, static_cast<int>(i) + 1), r);
  }
}

fs::path HandSystem(const TempDir& tmp) {
  const fs::path dir = tmp / "hand";
  testing::TestSystem sys;
  sys.shares = 5;
  sys.periods = 8;
  sys.suppressed = {5};
  sys.stored = [](int s, int p) {
    const double price = kPrices.at(s)[static_cast<size_t>(p - 1)];
    const int unit = kPriceUnit.count(s) ? kPriceUnit.at(s) : 0;
    return static_cast<int16_t>(std::lround(database::PriceSteps(static_cast<float>(price), unit)));
  };
  testing::WriteTestSystem(dir, sys);
  database::UnitTable units;
  for (auto [s, u] : kPriceUnit) units.Set(s, {u, 0, 0});
  units.Save(platform::DataDir(dir));
  for (const auto& [s, levels] : kFiled) WriteLevels(dir, s, levels);
  return dir;
}

struct Cell {
  std::string row;  // "12".."24", "buy", "hold", "sell"
  int horizon;
  int periods;
  double mean, median, rose, excess;
};

// Every cell with periods, worked by hand from the prices and levels above; every other cell of
// the overall table is empty.
const std::vector<Cell> kHandCells = {
    {"24", 1, 1, 0.2, 0.2, 1, 0.2},            {"21", 1, 1, 0, 0, 0, 0},
    {"18", 1, 2, 0.05, 0.05, 0.5, 0},          {"15", 1, 1, 0, 0, 0, -0.1},
    {"12", 1, 3, 0.4, 0.2, 2.0 / 3, 0.4},      {"buy", 1, 2, 0.1, 0.1, 0.5, 0.1},
    {"hold", 1, 2, 0.05, 0.05, 0.5, 0},        {"sell", 1, 4, 0.3, 0.1, 0.5, 0.275},
    {"24", 2, 1, -0.5, -0.5, 0, -0.6},         {"21", 2, 1, 0.25, 0.25, 1, 0.15},
    {"18", 2, 1, 0.1, 0.1, 1, 0},              {"15", 2, 1, 0.2, 0.2, 1, 0.1},
    {"12", 2, 3, 1.6 / 3, 1, 2.0 / 3, 1.6 / 3}, {"buy", 2, 2, -0.125, -0.125, 0.5, -0.225},
    {"hold", 2, 1, 0.1, 0.1, 1, 0},            {"sell", 2, 4, 0.45, 0.6, 0.75, 0.425},
};

int RowOfName(const std::string& name) {
  for (int r = 0; r < kRows; ++r) {
    if (RowCsvName(r) == name) return r;
  }
  return -1;
}

Options HandOptions() {
  Options o;
  o.horizons = {1, 2, 8};
  return o;
}

TEST(ForwardReturnTest, EveryForwardReturnAndCountOfTheHandWorkedSystem) {
  TempDir tmp;
  const SystemHistory history = LoadSystemHistory(platform::DataDir(HandSystem(tmp)));
  ASSERT_EQ(history.periods, 8);
  EXPECT_EQ(history.suppressed, 1);
  EXPECT_FLOAT_EQ(history.shares[2].price[5], 110.0f);  // share 3, 10p steps
  const Report report = MakeReport(history, HandOptions());
  ASSERT_EQ(report.shares.size(), 3u);  // 2, 3, 4: neither the index nor the suppressed share
  EXPECT_EQ(report.tooFewPeriods, std::vector<int>{8});

  std::map<std::pair<int, int>, Cell> expected;
  for (const Cell& c : kHandCells) expected[{c.horizon == 1 ? 0 : 1, RowOfName(c.row)}] = c;
  for (int h = 0; h < 3; ++h) {
    for (int row = 0; row < kRows; ++row) {
      const ReturnStats& s = report.all.cells[static_cast<size_t>(h)][static_cast<size_t>(row)];
      const auto it = expected.find({h, row});
      SCOPED_TRACE("horizon " + std::to_string(report.options.horizons[static_cast<size_t>(h)]) + ", " + RowLabel(row));
      if (it == expected.end()) {
        EXPECT_EQ(s.periods, 0);
        continue;
      }
      const Cell& c = it->second;
      EXPECT_EQ(s.periods, c.periods);
      EXPECT_NEAR(s.mean, c.mean, kNear);
      EXPECT_NEAR(s.median, c.median, kNear);
      EXPECT_NEAR(s.shareRose, c.rose, kNear);
      EXPECT_EQ(s.excessPeriods, c.periods);
      EXPECT_NEAR(s.meanExcess, c.excess, kNear);
    }
  }
  // Left out: share 2 at period 6 and share 3 at 7 (no level); the missing prices of shares 2 and 3
  // and all of share 4's; windows past period 8.
  const LeftOut l1 = report.all.leftOut[0], l2 = report.all.leftOut[1], l8 = report.all.leftOut[2];
  EXPECT_EQ(std::vector<int>({l1.noLevel, l1.noPrice, l1.beyondEnd}), std::vector<int>({2, 11, 3}));
  EXPECT_EQ(std::vector<int>({l2.noLevel, l2.noPrice, l2.beyondEnd}), std::vector<int>({2, 10, 5}));
  EXPECT_EQ(l8.beyondEnd, 22);

  const std::string text = ReportText(history, report, {"hand", {2}});
  EXPECT_NE(text.find("Too few periods for 8 weeks ahead"), std::string::npos);
  EXPECT_NE(text.find("Imperartive Sell"), std::string::npos);
  EXPECT_NE(text.find("overlap"), std::string::npos);
}

TEST(ForwardReturnTest, TheFtse100CountsAmongTheSharesOnlyWhenAskedTo) {
  TempDir tmp;
  const SystemHistory history = LoadSystemHistory(platform::DataDir(HandSystem(tmp)));
  Options o = HandOptions();
  o.includeIndex = true;
  const Report report = MakeReport(history, o);
  ASSERT_EQ(report.shares.size(), 4u);
  EXPECT_EQ(report.shares.front()->share, 1);
  // The index has no levels filed: its 8 periods are left out for want of a level.
  EXPECT_EQ(report.all.leftOut[0].noLevel, 2 + 8);
}

// A share of ten periods whose rule trades are known: in at 2, out at 5, a period without a level
// (6) and one without a price (8) that decide nothing, in again at 7 and open at the end.
struct RuleCase {
  double cost;
  std::vector<Trade> trades;
  double total, holdTotal;
  double fall;  // of the rule, from period 4 to `trough`
  int trough;
};

TEST(ForwardReturnTest, TheRuleTradesAsTheLevelsSayWithCostsAndATradeOpenAtTheEnd) {
  TempDir tmp;
  const fs::path dir = tmp / "rule";
  const std::vector<double> prices = {100, 110, 0, 120, 90, 100, 80, 0, 120, 130};
  const std::vector<int> levels = {18, 21, 24, 22, 15, 0, 22, 12, 21, 18};
  testing::TestSystem sys;
  sys.shares = 2;
  sys.periods = 10;
  sys.stored = [&](int s, int p) { return static_cast<int16_t>(s == 1 ? 1000 : prices[static_cast<size_t>(p - 1)] * 10); };
  testing::WriteTestSystem(dir, sys);
  WriteLevels(dir, 2, levels);
  const SystemHistory history = LoadSystemHistory(platform::DataDir(dir));

  const double c = 0.01;
  const std::vector<RuleCase> cases = {
      // Without costs the fall is from 120 to the sale at 90 (period 5), a quarter.
      {0, {{2, 2, 110, 5, 90, 90.0 / 110 - 1}, {2, 7, 80, 0, 0, 130.0 / 80 - 1}}, 90.0 / 110 * 130 / 80 - 1, 0.3, 0.25, 5},
      // With costs the sale's and the next purchase's take it lower, to period 7.
      {1,
       {{2, 2, 110, 5, 90, (1 - c) * (1 - c) * 90 / 110 - 1}, {2, 7, 80, 0, 0, (1 - c) * 130 / 80 - 1}},
       (1 - c) * (1 - c) * 90 / 110 * (1 - c) * 130 / 80 - 1,
       (1 - c) * 1.3 - 1,
       1 - (1 - c) * (1 - c) * 0.75,
       7},
  };
  for (const RuleCase& rc : cases) {
    SCOPED_TRACE("cost " + std::to_string(rc.cost));
    Options o;
    o.costPercent = rc.cost;
    const Report report = MakeReport(history, o);
    ASSERT_EQ(report.perShareRule.size(), 1u);
    const RuleResult& r = report.perShareRule[0];
    ASSERT_EQ(r.trades.size(), rc.trades.size());
    for (size_t i = 0; i < r.trades.size(); ++i) {
      EXPECT_EQ(r.trades[i].entryPeriod, rc.trades[i].entryPeriod);
      EXPECT_FLOAT_EQ(r.trades[i].entryPrice, rc.trades[i].entryPrice);
      EXPECT_EQ(r.trades[i].exitPeriod, rc.trades[i].exitPeriod);
      EXPECT_FLOAT_EQ(r.trades[i].exitPrice, rc.trades[i].exitPrice);
      EXPECT_NEAR(r.trades[i].ret, rc.trades[i].ret, kNear);
    }
    EXPECT_EQ(r.winning, 1);
    EXPECT_EQ(r.decisions, std::vector<int>({0, 1, 0, 0, -1, 0, 1, 0, 0, 0}));
    EXPECT_NEAR(r.timeInMarket, 0.7, kNear);  // at the close of 2, 3, 4 and 7 .. 10
    EXPECT_NEAR(r.rulePerf.total, rc.total, kNear);
    EXPECT_NEAR(r.holdPerf.total, rc.holdTotal, kNear);
    EXPECT_NEAR(r.indexPerf.total, 0, kNear);
    EXPECT_NEAR(r.rulePerf.fall.depth, rc.fall, kNear);
    EXPECT_EQ(r.rulePerf.fall.peakPeriod, 4);
    EXPECT_EQ(r.rulePerf.fall.troughPeriod, rc.trough);
    // Holding: from 120 (period 4) to 80 (period 7), a third.
    EXPECT_NEAR(r.holdPerf.fall.depth, 1.0 / 3, kNear);
    EXPECT_EQ(r.holdPerf.fall.troughPeriod, 7);
    // The one share with equal weight is the share.
    EXPECT_NEAR(report.allRule.rulePerf.total, rc.total, kNear);
    EXPECT_EQ(report.allRule.trades.size(), rc.trades.size());
  }
}

using testing::ToolRun;

ToolRun RunReport(const std::string& args) { return testing::RunTool(kTool, "signals " + args); }

// The date text of a test system's period without its trailing blanks.
std::string StoredDate(int p) {
  return testing::Trimmed(testing::PeriodDateText(p));
}

using testing::Q;

std::vector<csv::Record> ReadCsv(const fs::path& file) {
  std::string error;
  auto records = csv::ParseRecords(FileBytes(file), error);
  EXPECT_EQ(error, "");
  return records;
}

TEST(ReportToolTest, TheCsvFilesReadBackAsTheHandWorkedFiguresAndTrades) {
  TempDir tmp;
  const fs::path dir = HandSystem(tmp);
  const auto before = Sh("cd " + Q(dir) + " && ls -l --time-style=full-iso && md5sum *");
  const ToolRun run = RunReport(Q(dir) + " --horizons 1,2 --csv " + Q(tmp / "levels.csv") + " --trades " + Q(tmp / "trades.csv"));
  ASSERT_EQ(run.status, 0) << run.output;
  // Nothing in the data directory was written, not even the lock file.
  EXPECT_EQ(Sh("cd " + Q(dir) + " && ls -l --time-style=full-iso && md5sum *"), before);

  const auto levels = ReadCsv(tmp / "levels.csv");
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels[0].fields, std::vector<std::string>({"share", "level", "horizon", "periods", "mean_return",
                                                         "median_return", "share_rose", "mean_excess"}));
  // all, then shares 2, 3 and 4: 16 rows by 2 horizons each.
  ASSERT_EQ(levels.size(), 1u + 4 * 16 * 2);
  std::map<std::pair<std::string, int>, std::vector<std::string>> all;
  for (const auto& r : levels) {
    ASSERT_EQ(r.fields.size(), 8u);
    if (r.fields[0] == "all") all[{r.fields[1], std::stoi(r.fields[2])}] = r.fields;
  }
  ASSERT_EQ(all.size(), 32u);
  for (const Cell& c : kHandCells) {
    const auto& f = all.at({c.row, c.horizon});
    SCOPED_TRACE(c.row + " at " + std::to_string(c.horizon));
    EXPECT_EQ(std::stoi(f[3]), c.periods);
    EXPECT_NEAR(std::stod(f[4]), c.mean, kNear);
    EXPECT_NEAR(std::stod(f[5]), c.median, kNear);
    EXPECT_NEAR(std::stod(f[6]), c.rose, kNear);
    EXPECT_NEAR(std::stod(f[7]), c.excess, kNear);
  }
  EXPECT_EQ(all.at({"13", 1}), std::vector<std::string>({"all", "13", "1", "0", "", "", "", ""}));
  EXPECT_EQ(all.at({"24", 1})[4], "0.2");  // fractions, not per cent

  // Share 2 in at 10p (period 1, "Imperative Buy"), out at 15p ("Probable Sell"), in again at 9p and
  // open at the end; share 3 in at 220p, then its price is missing, out at 110p.
  const auto trades = ReadCsv(tmp / "trades.csv");
  const std::vector<std::vector<std::string>> expected = {
      {"share", "entry_period", "entry_date", "entry_price", "exit_period", "exit_date", "exit_price", "return"},
      {"2", "1", StoredDate(1), "10.0", "4", StoredDate(4), "15.0", "0.5"},
      {"2", "7", StoredDate(7), "9.0", "", "", "", "0"},
      {"3", "3", StoredDate(3), "220.0", "5", StoredDate(5), "110.0", "-0.5"},
  };
  ASSERT_EQ(trades.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(trades[i].fields, expected[i]);
}

TEST(ReportToolTest, ThePdfHasItsPagesAndTheLevelTableAsText) {
  if (!testing::Have("pdfinfo") || !testing::Have("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  TempDir tmp;
  const fs::path dir = HandSystem(tmp);
  const fs::path pdf = tmp / "record.pdf";
  const ToolRun run = RunReport(Q(dir) + " --horizons 1,2 --share 2 --quiet --pdf " + Q(pdf));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Signal record"), std::string::npos) << run.output;  // --quiet: no tables
  // The overall table; the bar charts of both horizons; the value chart over the rule's summary;
  // share 2's table, bar charts and value chart; the share-by-share tables.
  EXPECT_NE(Sh("pdfinfo " + Q(pdf)).find("Pages:           7"), std::string::npos) << Sh("pdfinfo " + Q(pdf));
  // A page's text with each run of blanks as one blank (the layout's spacing is the reader's guess).
  auto page = [&](int n) {
    const std::string text = Sh("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " " + Q(pdf) + " -");
    std::string out;
    for (char c : text) {
      if (c == ' ' && !out.empty() && out.back() == ' ') continue;
      out += c;
    }
    return out;
  };
  const std::string first = page(1);
  for (const char* want : {"Signal record of", "Imperative Buy", "Imperartive Sell", "Very Strong Sell", "Buy levels",
                           "1 week ahead", "2 weeks ahead", "not independent"}) {
    EXPECT_NE(first.find(want), std::string::npos) << want << "\n" << first;
  }
  // The sell levels' row at 1 week: 4 periods, +30.0 mean, +10.0 median, 50 % rose, +27.5 excess.
  EXPECT_NE(first.find("Sell levels 4 +30.0 +10.0 50% +27.5 4 +45.0 +60.0 75% +42.5"), std::string::npos) << first;
  const std::string bars = page(2);
  EXPECT_NE(bars.find("mean return 1 week after each level"), std::string::npos) << bars;
  EXPECT_NE(bars.find("mean return 2 weeks after each level"), std::string::npos) << bars;
  // The level names stand turned under the bars: their letters in order, without the blanks.
  std::string letters;
  for (char c : Sh("pdftotext -raw -f 2 -l 2 " + Q(pdf) + " -")) {
    if (!std::isspace(static_cast<unsigned char>(c))) letters += c;
  }
  for (const char* want : {"ImperartiveSell", "ProbableSell", "ImperativeBuy"}) {
    EXPECT_NE(letters.find(want), std::string::npos) << want << "\n" << letters;
  }
  for (const char* want : {"The rule, all shares with equal weight", "All shares, equal weight", "the rule 3 33%",
                           "the FTSE 100 +21.0"}) {
    EXPECT_NE(page(3).find(want), std::string::npos) << want << "\n" << page(3);
  }
  EXPECT_NE(page(4).find("Share 2, SHARE 2: forward returns by level"), std::string::npos) << page(4);
  EXPECT_NE(page(6).find("The rule, Share 2, SHARE 2"), std::string::npos) << page(6);
  EXPECT_NE(page(7).find("Largest falls from a peak"), std::string::npos) << page(7);
}

TEST(ReportToolTest, ThePicturesHaveBarsWhereTheMeansAreAndNoneWhereNoPeriodsAre) {
  TempDir tmp;
  const fs::path dir = HandSystem(tmp);
  const ToolRun run = RunReport(Q(dir) + " --horizons 1,2 --quiet --png " + Q(tmp / "pictures"));
  ASSERT_EQ(run.status, 0) << run.output;
  const Report report = MakeReport(LoadSystemHistory(platform::DataDir(dir)), [] {
    Options o;
    o.horizons = {1, 2};
    return o;
  }());
  for (size_t h = 0; h < 2; ++h) {
    const auto image = frontend::ReadPng(tmp / "pictures" / ("bars-" + std::to_string(h + 1) + ".png"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, kBarPictureWidth);
    ASSERT_EQ(image->height, kBarPictureHeight);
    auto pixel = [&](double x, double y) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)) * 3;
      return std::array<int, 3>{image->rgb[i], image->rgb[i + 1], image->rgb[i + 2]};
    };
    auto green = [](std::array<int, 3> p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; };
    auto red = [](std::array<int, 3> p) { return p[0] > p[1] + 80 && p[0] > p[2] + 80; };
    const BarLayout layout = LayOutBars(kBarPictureWidth, kBarPictureHeight, report.all.cells[h]);
    int standing = 0;
    for (int level = 0; level < kLevels; ++level) {
      const Bar& b = layout.bars[static_cast<size_t>(level)];
      const ReturnStats& s = report.all.cells[h][static_cast<size_t>(level)];
      SCOPED_TRACE("horizon " + std::to_string(h + 1) + ", " + LevelName(level + kLowestLevel));
      const double cx = b.x + b.w / 2;
      if (s.periods > 0 && b.bottom - b.top >= 4) {
        ++standing;
        const auto p = pixel(cx, (b.top + b.bottom) / 2);
        EXPECT_TRUE(s.mean > 0 ? green(p) : red(p)) << p[0] << "," << p[1] << "," << p[2];
      } else {
        // Neither colour of a bar beside the zero line where nothing stands.
        for (double y : {layout.zeroY - 12, layout.zeroY + 12}) {
          const auto p = pixel(cx, y);
          EXPECT_FALSE(green(p) || red(p)) << y;
        }
      }
    }
    EXPECT_GE(standing, 3);
  }
  EXPECT_TRUE(frontend::ReadPng(tmp / "pictures" / "value-all.png"));
}

// A demonstration system with its signals computed by F4.
fs::path DemoWithSignals(const TempDir& tmp, const std::string& name, int shares, int periods, bool daily) {
  const fs::path dir = tmp / name;
  database::DemoOptions d;
  d.shares = shares;
  d.periods = periods;
  d.daily = daily;
  d.lastDate = {2026, 12, 18, 0, 0, 0};
  database::WriteDemoSystem(dir, d);
  testing::RunSignalGeneration(dir);
  return dir;
}

TEST(ForwardReturnTest, NoDecisionAtAPeriodChangesWithThePricesAfterIt) {
  TempDir tmp;
  constexpr int kShares = 12, kPeriods = 200;
  const fs::path dir = DemoWithSignals(tmp, "demo", kShares, kPeriods, false);
  const SystemHistory before = LoadSystemHistory(platform::DataDir(dir));
  const Report a = MakeReport(before, Options{});

  // Every share's prices after period 120 moved (up and down by turns), and the levels computed again.
  constexpr int kCut = 120;
  {
    database::PriceFile prices{platform::DataDir(dir)};
    for (int s = 1; s <= kShares; ++s) {
      for (int p = kCut + 1; p <= kPeriods; ++p) {
        const float v = prices.ReadPrice(s, p);
        if (v > 0) prices.WritePrice(s, p, std::round(v * (p % 2 == 0 ? 1.3f : 0.7f)));
      }
    }
  }
  testing::RunSignalGeneration(dir);
  const SystemHistory after = LoadSystemHistory(platform::DataDir(dir));
  const Report b = MakeReport(after, Options{});

  ASSERT_EQ(a.shares.size(), b.shares.size());
  int decisionsSeen = 0, laterChanged = 0;
  for (size_t i = 0; i < a.shares.size(); ++i) {
    const ShareHistory& sa = *a.shares[i];
    const ShareHistory& sb = *b.shares[i];
    const RuleResult& ra = a.perShareRule[i];
    const RuleResult& rb = b.perShareRule[i];
    ASSERT_EQ(ra.rule.first, rb.rule.first);
    for (int p = ra.rule.first; p <= kCut; ++p) {
      SCOPED_TRACE("share " + std::to_string(sa.share) + ", period " + std::to_string(p));
      EXPECT_EQ(sa.level[static_cast<size_t>(p)], sb.level[static_cast<size_t>(p)]);
      EXPECT_EQ(ra.decisions[static_cast<size_t>(p - ra.rule.first)], rb.decisions[static_cast<size_t>(p - rb.rule.first)]);
      EXPECT_DOUBLE_EQ(ra.rule.At(p), rb.rule.At(p));
      if (ra.decisions[static_cast<size_t>(p - ra.rule.first)] != 0) ++decisionsSeen;
    }
    for (int p = kCut + 1; p <= kPeriods; ++p) {
      if (sa.level[static_cast<size_t>(p)] != sb.level[static_cast<size_t>(p)]) ++laterChanged;
    }
  }
  // The property is not empty: there were decisions before the cut and the change reached the
  // levels after it.
  EXPECT_GT(decisionsSeen, 5);
  EXPECT_GT(laterChanged, 50);
}

// Whole characters of UTF-8 text.
size_t Columns(const std::string& line) {
  size_t n = 0;
  for (unsigned char c : line) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

TEST(ReportToolTest, ADailySystemSpeaksOfDaysAndSaysWhichHorizonIsTooLong) {
  TempDir tmp;
  const fs::path dir = DemoWithSignals(tmp, "daily", 10, 60, true);
  const ToolRun run = RunReport(Q(dir) + " --horizons 5,20,100 --share 3 --csv " + Q(tmp / "daily.csv"));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* want : {"A daily system of 60 periods", "5 days ahead", "20 days ahead", "100 days ahead",
                           "Too few periods for 100 days ahead: the system has 59 after period 1."}) {
    EXPECT_NE(run.output.find(want), std::string::npos) << want << "\n" << run.output;
  }
  size_t start = 0;
  for (size_t end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = run.output.substr(start, end - start);
    EXPECT_LE(Columns(line), 80u) << line;
  }
  // The 5-day windows were counted; the 100-day ones all lie past the last period.
  const SystemHistory history = LoadSystemHistory(platform::DataDir(dir));
  EXPECT_TRUE(history.daily);
  Options o;
  o.horizons = {5, 20, 100};
  const Report report = MakeReport(history, o);
  EXPECT_GT(report.all.cells[0][kBuyGroup].periods + report.all.cells[0][kSellGroup].periods, 100);
  EXPECT_EQ(report.all.cells[2][kHoldGroup].periods, 0);
  EXPECT_EQ(ReadCsv(tmp / "daily.csv").size(), 1u + 10 * 16 * 3);
  // A year of weekdays is about 260 periods: the annual figure follows the dates, not 52 periods.
  const Performance& index = report.allRule.indexPerf;
  ASSERT_TRUE(index.annualKnown);
  EXPECT_NEAR(std::pow(1 + index.annual, 59.0 / 260.0), 1 + index.total, 0.02 * (1 + index.total));
}

TEST(ReportToolTest, ALongReportGoesThroughThePagerOnATerminalOnly) {
  if (!testing::Have("script")) GTEST_SKIP() << "script (util-linux) is not installed";
  TempDir tmp;
  const fs::path dir = HandSystem(tmp);
  const fs::path paged = tmp / "paged.txt";
  const std::string pager = "PAGER=" + Quote("cat > " + paged.string()) + " LINES=24 ";
  // On a terminal (script gives the tool one): the whole text goes to the pager.
  Sh(pager + "script -qec " + Quote(Quote(kTool.string()) + " signals " + Q(dir)) + " /dev/null");
  const std::string text = FileBytes(paged);
  EXPECT_NE(text.find("Largest falls from a peak"), std::string::npos) << text;
  EXPECT_NE(text.find("Imperartive Sell"), std::string::npos);
  // Into a pipe: no pager.
  fs::remove(paged);
  const ToolRun run = RunReport(Q(dir) + " | cat");
  EXPECT_FALSE(fs::exists(paged));
  EXPECT_NE(run.output.find("Largest falls from a peak"), std::string::npos);
}

TEST(ReportToolTest, ASystemWithoutItsSignalsSaysSoAndCountsEveryPeriodOut) {
  TempDir tmp;
  testing::TestSystem sys;
  sys.shares = 4;
  sys.periods = 30;
  testing::WriteTestSystem(tmp / "bare", sys);
  const ToolRun run = RunReport(Q(tmp / "bare") + " --horizons 4");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("No signal levels are filed for these periods"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Left out at 4 weeks: 90 no level, 0 no price, 0 past the last period."), std::string::npos)
      << run.output;
  // Nothing was made in the directory, not even an empty signal file.
  EXPECT_FALSE(fs::exists(tmp / "bare" / "SIG1.T"));
}

TEST(ReportToolTest, BadLevelsAndHorizonsAreRefusedByName) {
  TempDir tmp;
  const fs::path dir = HandSystem(tmp);
  struct Case {
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {"--horizons 4,x", "--horizons needs whole numbers"},
      {"--horizons 0", "--horizons needs whole numbers"},
      {"--enter 25", "--enter needs a level 12..24"},
      {"--enter 'Probable Buy' --leave 'Probable Buy'", "--leave must be a level below --enter"},
      {"--shares 3", "--shares needs A-B"},
      {"--from 9", "--from 9 is after the current period, 8"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunReport(Q(dir) + " " + c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
  }
  // A level by its name, in any case, is the level.
  const ToolRun named = RunReport(Q(dir) + " --enter 'imperative buy' --leave 'imperartive sell' --trades " + Q(tmp / "t.csv"));
  ASSERT_EQ(named.status, 0) << named.output;
  const auto trades = ReadCsv(tmp / "t.csv");
  // Share 2 in at period 1 (level 24), out at period 5 (level 12); share 3 in at 3, out at 5.
  ASSERT_EQ(trades.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(trades[1].fields.begin(), trades[1].fields.begin() + 5),
            std::vector<std::string>({"2", "1", StoredDate(1), "10.0", "5"}));
  EXPECT_EQ(trades[2].fields[1], "3");
  EXPECT_EQ(trades[2].fields[4], "5");
}

}  // namespace
}  // namespace tlx::signal_record
