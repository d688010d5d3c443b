// tlx_csv split: the prices before the split day scaled, the holdings multiplied at the same cost in
// the single portfolio and in every sub-portfolio, and the signals those of F4 on the adjusted
// prices; refusals that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "csv/csv_tool.h"
#include "database/catalogue.h"
#include "database/units.h"
#include "platform/data_dir.h"
#include "database/portfolio_files.h"

namespace tlx::csvtest {
namespace {

using testing::TempDir;

struct Held {
  int64_t shares;
  int64_t cost;
};

// The share's holding in NAM.T and in each sub-portfolio, set up in-process.
void SetHoldings(const fs::path& dir, int share, const Held& master, const std::vector<Held>& subs) {
  WithProgram(dir, [&](shell::Tlx& t) {
    t.SubPortfolios() = static_cast<float>(subs.size());
    SetHolding(dir, share, static_cast<float>(master.shares), static_cast<float>(master.cost));
    portfolio::PortfolioFiles files(t.Dir());
    for (size_t p = 0; p < subs.size(); ++p) {
      files.WriteName(static_cast<int>(p) + 1, "HOLDER " + std::to_string(p + 1));
      files.WriteHolding(static_cast<int>(p) + 1, share, {static_cast<float>(subs[p].shares), static_cast<float>(subs[p].cost)});
    }
  });
}

// A split on share 3 as the user runs it; the system it leaves is that of an import of the adjusted
// prices (worked out here as the split's arithmetic: the price times OLD/NEW to the nearest tenth,
// halves to even) followed by F4 All Indices from period 1, and the holdings are multiplied at the
// same cost.
TEST(CsvSplitTest, PricesHoldingsCostsAndSignalsAreThoseOfTheAdjustedHistory) {
  const struct {
    const char* what;
    const char* ratio;
    int64_t newCount, oldCount;
    Held master;
    std::vector<Held> subs;
    Held masterAfter;
    std::vector<Held> subsAfter;
  } cases[] = {
      {"2:1 in the single portfolio", "2:1", 2, 1, {1000, 500}, {}, {2000, 500}, {}},
      {"2:1 in two sub-portfolios", "2:1", 2, 1, {1000, 500}, {{600, 300}, {400, 200}}, {2000, 500}, {{1200, 300}, {800, 200}}},
      // 1001 x 3/2 = 1501.5: the nearest even whole number.
      {"3:2 with a half share", "3:2", 3, 2, {1001, 700}, {}, {1502, 700}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path o = Demo(tmp, "o", {7, 6, 30, false, {2026, 12, 18, 0, 0, 0}});
    SetHoldings(o, 3, c.master, c.subs);
    RunF4(o);
    const fs::path a = tmp / "a", b = tmp / "b";
    fs::copy(o, a);
    fs::copy(o, b);
    // The split on the day after period 12's date.
    const std::string csv = Csv("export prices " + Q(o) + " --shares 3").output;
    const size_t row13 = csv.find("\r\n13,");
    ASSERT_NE(row13, std::string::npos);
    const std::string iso13 = csv.substr(csv.find(',', csv.find(',', row13 + 2) + 1) + 1, 10);
    ToolRun run = Csv("split " + Q(a) + " --share 3 --date " + iso13 + " --ratio " + c.ratio);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the prices of periods 1 to 12 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("signal history recomputed"), std::string::npos) << run.output;

    // The adjusted history into b through the import of the export layout, and F4 there.
    std::string adjusted = csv.substr(0, csv.find("\r\n") + 2);
    for (int p = 1; p <= 30; ++p) {
      const int64_t v = Tenths(o, 3, p);
      const int64_t w = p <= 12 ? static_cast<int64_t>(std::nearbyint(static_cast<double>(v * c.oldCount) / static_cast<double>(c.newCount))) : v;
      const size_t row = csv.find("\r\n" + std::to_string(p) + ",") + 2;
      const size_t cell = csv.find(',', csv.find(',', csv.find(',', row) + 1) + 1) + 1;
      adjusted += csv.substr(row, cell - row) + PriceText(w) + "\r\n";
    }
    WriteText(tmp / "adjusted.csv", adjusted);
    // (The join check would take the adjusted history for a split not yet made.)
    ToolRun imp = Csv("import prices " + Q(b) + " " + Q(tmp / "adjusted.csv") + " --accept-moves");
    ASSERT_EQ(imp.status, 0) << imp.output;
    RunF4(b);
    const auto fa = DataFiles(a), fb = DataFiles(b);
    for (const auto& [name, bytes] : fb) {
      if (name.rfind("SIG", 0) == 0 || name == "DB.T" || name == "UNITS.T") {
        EXPECT_TRUE(fa.at(name) == bytes) << name;
      }
    }
    EXPECT_EQ(fa.count("UNITS.T"), fb.count("UNITS.T"));
    EXPECT_NE(Tenths(a, 3, 12), Tenths(o, 3, 12));
    EXPECT_EQ(Tenths(a, 3, 13), Tenths(o, 3, 13));

    const platform::DataDir d(a);
    const auto r = database::ReadShareRecordAt(d, 3);
    EXPECT_EQ(r.holding, static_cast<float>(c.masterAfter.shares));
    EXPECT_EQ(r.cost, static_cast<float>(c.masterAfter.cost));
    portfolio::PortfolioFiles files(d);
    for (size_t p = 0; p < c.subsAfter.size(); ++p) {
      const auto h = files.ReadHolding(static_cast<int>(p) + 1, 3);
      EXPECT_EQ(h.shares, static_cast<float>(c.subsAfter[p].shares)) << "sub-portfolio " << p + 1;
      EXPECT_EQ(h.cost, static_cast<float>(c.subsAfter[p].cost)) << "sub-portfolio " << p + 1;
    }
    // The other shares' records are untouched.
    EXPECT_EQ(database::ReadShareRecordAt(d, 4).name, database::ReadShareRecordAt(platform::DataDir(o), 4).name);
  }
}

// The unit follows the adjusted prices: finer where every price then fits it (keeping the tenth that
// a half gives), coarser where a consolidation needs it; holdings are whole shares, halves to even.
TEST(CsvSplitTest, TheUnitMovesWithTheAdjustedPrices) {
  const struct {
    const char* what;
    int64_t base;  // the share's prices first made base + period pence (through an import)
    const char* ratio;
    const char* date;
    int64_t heldBefore, heldAfter;
    const char* units;  // UNITS.T afterwards
    const char* line;
  } cases[] = {
      {"2:1 of all periods: back from 1p to 0.1p", 3300, "2:1", "2026-12-25", 1001, 2002, nullptr,
       "prices kept in steps of 0.1p (were 1p)"},
      {"1:10 from period 13: into steps of 1p", 400, "1:10", nullptr, 20005, 2000, "3 1 0 0\r\n",
       "prices kept in steps of 1p (were 0.1p)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path dir = Demo(tmp, "o", {7, 6, 30, false, {2026, 12, 18, 0, 0, 0}});
    const int code = database::ReadShareRecordAt(platform::DataDir(dir), 3).indexCode;
    // Whole pence, odd ones among them, so that halves show.
    WriteText(tmp / "q.csv", QuoteFile(dir, 3, [&](int p, int64_t) { return PriceText((c.base + p) * 10); }));
    // (A made-up history: the join check's moves are taken.)
    ToolRun made = Csv("import share " + Q(dir) + " " + Q(tmp / "q.csv") + " --code " + std::to_string(code) + " --accept-moves");
    ASSERT_EQ(made.status, 0) << made.output;
    SetHoldings(dir, 3, {c.heldBefore, 900}, {});
    std::vector<int64_t> before;
    for (int p = 1; p <= 30; ++p) before.push_back(Tenths(dir, 3, p));
    std::string date = c.date ? c.date : "";
    if (!c.date) {
      const std::string csv = Csv("export prices " + Q(dir) + " --shares 3").output;
      const size_t row = csv.find("\r\n13,");
      date = csv.substr(csv.find(',', csv.find(',', row + 2) + 1) + 1, 10);
    }
    ToolRun run = Csv("split " + Q(dir) + " --share 3 --date " + date + " --ratio " + c.ratio);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    const platform::DataDir d(dir);
    EXPECT_EQ(d.ReadAll(database::kUnitFile).value_or("(none)"), c.units ? c.units : "(none)");
    int64_t n = 0, m = 0;
    ASSERT_TRUE(std::sscanf(c.ratio, "%ld:%ld", &n, &m) == 2);
    for (int p = 1; p <= 30; ++p) {
      const int64_t v = before[static_cast<size_t>(p - 1)];
      const bool adjusted = c.date || p <= 12;
      const int64_t step = c.units ? 10 : 1;
      const int64_t want = adjusted ? static_cast<int64_t>(std::nearbyint(static_cast<double>(v * m) / static_cast<double>(n * step))) * step : v;
      EXPECT_EQ(Tenths(dir, 3, p), want) << "period " << p;
    }
    const auto r = database::ReadShareRecordAt(d, 3);
    EXPECT_EQ(r.holding, static_cast<float>(c.heldAfter));
    EXPECT_EQ(r.cost, 900.0f);
  }
}

// Splits that cannot be made are refused with the reason, and no file changes; a dry run says what
// would change and changes nothing either.
TEST(CsvSplitTest, RefusalsAndDryRunsChangeNothing) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "o", {7, 6, 30, false, {2026, 12, 18, 0, 0, 0}});
  const auto before = DataFiles(dir);
  const struct {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"--share 1 --date 2026-10-01 --ratio 2:1", 2, "--share"},
      {"--share 9 --date 2026-10-01 --ratio 2:1", 1, "the system has shares 1 to 6"},
      {"--share 3 --date 2026-02-30 --ratio 2:1", 1, "not a date of the calendar"},
      {"--share 3 --date 2020-01-01 --ratio 2:1", 1, "no period of the system is dated before 2020-01-01"},
      {"--share 3 --date 2026-10-01 --ratio 2:2", 2, "--ratio needs NEW:OLD"},
      {"--share 3 --date 2026-10-01 --ratio 2", 2, "--ratio needs NEW:OLD"},
      {"--share 3 --date 01/10/2026 --ratio 2:1 --dry-run", 0, "would be divided by 2"},
  };
  for (const auto& c : cases) {
    ToolRun r = Csv("split " + Q(dir) + " " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_EQ(Differing(before, DataFiles(dir)), "") << c.args;
    EXPECT_FALSE(fs::exists(dir / "undo")) << c.args;
  }
}

}  // namespace
}  // namespace tlx::csvtest
