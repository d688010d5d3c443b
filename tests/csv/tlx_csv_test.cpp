// tlx_csv run as a user runs it: exports and imports on demonstration systems, round trips that
// leave every file as it was, quote-site histories aligned to the periods, refusals that change
// nothing, code page 437 names as UTF-8 and the signals of an import recomputed as F4 computes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "core/csv_text.h"
#include "core/csv_values.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "database/units.h"
#include "demo/demo_system.h"
#include "platform/data_dir.h"
#include "platform/number_format.h"
#include "program/headless_session.h"
#include "support/file_bytes.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "csv/csv_tool.h"

namespace tlx::csv {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::Quote;
using testing::Sh;
using testing::TempDir;

using csvtest::Csv;
using csvtest::kCsvTool;
using csvtest::Q;
using csvtest::RunF4;
using csvtest::Tenths;
using csvtest::ToolRun;
using csvtest::WriteText;

// Every file of a directory with its bytes (but the empty file that the tools' lock is taken on).
std::map<std::string, std::string> Snapshot(const fs::path& dir) { return csvtest::DataFiles(dir); }

// A demonstration system whose last date is 18 December 2026 unless the options name one.
fs::path Demo(const TempDir& tmp, const std::string& name, database::DemoOptions o) {
  if (o.lastDate.year == 0) o.lastDate = {2026, 12, 18, 0, 0, 0};
  return csvtest::Demo(tmp, name, o);
}

TEST(CsvTextTest, QuotesOnlyWhatMustBeQuotedAndReadsItBack) {
  std::string out;
  AppendRecord(out, {"plain", "a,b", "say \"hi\"", "two\nlines", ""});
  EXPECT_EQ(out, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\r\n");
  std::string error;
  auto records = ParseRecords(out + "\n" + "x,y\n", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields, (std::vector<std::string>{"plain", "a,b", "say \"hi\"", "two\nlines", ""}));
  EXPECT_EQ(records[1].line, 4);  // the quoted line end counts, the empty line is skipped
  ParseRecords("a,\"open\nb", error);
  EXPECT_EQ(error, "line 1: a quoted field is not closed");
  ParseRecords("ok\nbad\"quote\n", error);
  EXPECT_EQ(error, "line 2: a quote inside an unquoted field");
}

TEST(CsvValuesTest, PricesAndDates) {
  std::string why;
  const struct {
    const char* text;
    int scale;
    int64_t tenths;
  } good[] = {{"123.4", 1, 1234}, {"123", 1, 1230}, {" 0.05", 1, 0}, {"0.15", 1, 2}, {"1.505", 100, 1505},
              {"2.3456", 100, 2346}, {"00012.30", 1, 123}};
  for (const auto& g : good) EXPECT_EQ(ParseTenths(g.text, g.scale, why), g.tenths) << g.text;
  for (const char* bad : {"", "abc", "1,5", "-3", "1.2.3", "1e5", "."}) EXPECT_FALSE(ParseTenths(bad, 1, why)) << bad;
  EXPECT_EQ(TenthsText(1234), "123.4");
  EXPECT_EQ(TenthsText(327670), "32767.0");
  EXPECT_EQ(IsoText(*DayOfPeriodDate("29/12/23  ")), "2023-12-29");
  EXPECT_EQ(IsoText(*DayOfPeriodDate("1/2/87")), "1987-02-01");
  EXPECT_EQ(PeriodDateText(*DayOfQuoteDate("2024-02-29")), "29/02/24");
  EXPECT_EQ(DayOfQuoteDate("29/02/2024"), DayOfQuoteDate("2024-02-29"));
  for (const char* bad : {"2023-02-29", "31/04/2024", "2024-13-01", "24-01-01", "1/1/24", "yesterday"}) {
    EXPECT_FALSE(DayOfQuoteDate(bad)) << bad;
  }
}

TEST(CsvValuesTest, QuoteSiteFormsAndFileNameCodes) {
  std::string why;
  const struct {
    const char* text;
    bool decimalComma;
    std::optional<int64_t> tenths;
  } prices[] = {{"8,4", true, 84},         {"1.234,5", true, 12345}, {"12.345.678,9", true, 123456789},
                {"8.4", true, 84},         {"1.23,4", true, {}},     {".234,5", true, {}},
                {"8,4", false, {}},        {"1,234.5", true, {}}};
  for (const auto& p : prices) EXPECT_EQ(ParseTenths(p.text, 1, why, p.decimalComma), p.tenths) << p.text;
  const auto day = DayOfQuoteDate("2026-12-18");
  EXPECT_EQ(DayOfQuoteDate("18.12.2026"), day);
  EXPECT_EQ(DayOfQuoteDate("2026/12/18"), day);
  EXPECT_EQ(DayOfQuoteDate("12/18/2026", DateOrder::kMonthFirst), day);
  EXPECT_EQ(DayOfQuoteDate("18/12/2026", DateOrder::kDayFirst), day);
  EXPECT_FALSE(DayOfQuoteDate("12/18/2026", DateOrder::kDayFirst));
  EXPECT_FALSE(DayOfQuoteDate("18/12/2026", DateOrder::kMonthFirst));
  EXPECT_TRUE(OrderedByDateOrder("3/4/2026"));
  EXPECT_FALSE(OrderedByDateOrder("2026/04/03"));
  const struct {
    const char* name;
    std::optional<int> code;
  } names[] = {{"2610.csv", 2610}, {"q/2610-lloyds.csv", 2610}, {"2610_x.txt", 2610}, {"2610", 2610},
               {"26100.csv", {}},  {"2610x.csv", {}},           {"x2610.csv", {}},    {"261.csv", {}}};
  for (const auto& n : names) EXPECT_EQ(CodeOfFileName(n.name), n.code) << n.name;
}

// Export then import leaves every file of the system byte for byte as it was, on a demonstration
// system, a full-size one and a daily one with a share in a coarser price unit and accented names.
TEST(CsvRoundTripTest, ExportThenImportChangesNoFile) {
  TempDir tmp;
  const struct {
    const char* name;
    database::DemoOptions options;
  } systems[] = {{"demo", {}}, {"full", {7, 128, 520, false, {}}}, {"daily", {3, 30, 300, true, {}}}};
  for (const auto& s : systems) {
    SCOPED_TRACE(s.name);
    const fs::path dir = Demo(tmp, s.name, s.options);
    if (std::string(s.name) == "daily") {
      // A share kept in steps of ten pence and a name with characters of code page 437.
      platform::DataDir d(dir);
      database::UnitTable units;
      units.Set(3, {2, 0, 0});
      units.Save(d);
      auto r = database::ReadShareRecordAt(d, 4);
      r.name = "CR\x8A" "ME \x9C" "UNITS";
      database::WriteShareRecordAt(d, 4, r);
      database::PriceFile prices(d);
      prices.WritePrice(3, 10, 32000.0f);
      // Two shares with one index code, told apart by their names.
      auto r6 = database::ReadShareRecordAt(d, 6);
      r6.indexCode = database::ReadShareRecordAt(d, 5).indexCode;
      database::WriteShareRecordAt(d, 6, r6);
    }
    const auto before = Snapshot(dir);
    const fs::path file = tmp.Path() / (std::string(s.name) + ".csv");
    ToolRun e = Csv("export prices " + Q(dir) + " -o " + Q(file));
    ASSERT_EQ(e.status, 0) << e.output;
    ToolRun i = Csv("import prices " + Q(dir) + " " + Q(file));
    ASSERT_EQ(i.status, 0) << i.output;
    EXPECT_NE(i.output.find("nothing to change"), std::string::npos) << i.output;
    ToolRun again = Csv("import prices " + Q(dir) + " " + Q(file) + " --signals");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(Snapshot(dir) == before);
    EXPECT_EQ(Csv("export prices " + Q(dir)).output, FileBytes(file));
  }
}

TEST(CsvExportTest, PricesCatalogueAndNamesInUtf8) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 5, 4, false, {}});
  platform::DataDir d(dir);
  auto r = database::ReadShareRecordAt(d, 2);
  r.name = "CAF\x90, \"GRAND\" \x9C";  // É, a comma, quotes and £
  database::WriteShareRecordAt(d, 2, r);
  database::PriceFile prices(d);
  prices.WritePrice(3, 2, 0.0f);
  const std::string out = Csv("export prices " + Q(dir) + " --shares 2-3 --from 2 --to 3").output;
  const std::string code2 = std::to_string(r.indexCode), code3 = std::to_string(database::ReadShareRecordAt(d, 3).indexCode);
  const std::string p2 = TenthsText(Tenths(dir, 2, 2));
  EXPECT_EQ(out.substr(0, out.find("\r\n")),
            "period,date,iso_date,\"" + code2 + " CAFÉ, \"\"GRAND\"\" £\"," + code3 + " " +
                NameText(database::ReadShareRecordAt(d, 3).name));
  EXPECT_NE(out.find("\r\n2,"), std::string::npos);
  EXPECT_EQ(out.find("\r\n1,"), std::string::npos);
  // Period 2 of share 3 holds no price: an empty cell at the end of the row.
  const size_t row2 = out.find("\r\n2,") + 2;
  const std::string line2 = out.substr(row2, out.find("\r\n", row2) - row2);
  EXPECT_EQ(line2.back(), ',');
  EXPECT_NE(line2.find("," + p2 + ","), std::string::npos) << line2;
  const std::string catalogue = Csv("export catalogue " + Q(dir)).output;
  EXPECT_NE(catalogue.find("2,\"CAFÉ, \"\"GRAND\"\" £\",") , std::string::npos) << catalogue;
  // A range reaching past the current period ends there (no rows of empty periods to refuse later).
  EXPECT_EQ(Csv("export prices " + Q(dir) + " --from 3 --to 520").output, Csv("export prices " + Q(dir) + " --from 3").output);

  // The name goes back to code page 437 when a share is added from UTF-8.
  WriteText(tmp.Path() / "q.csv", "Date,Close\n" + IsoText(*DayOfPeriodDate(database::PeriodCalendar(d).Read(1))) + ",10\n");
  ToolRun add = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code 1111 --name 'Crème Brûlée £' --sector 22");
  ASSERT_EQ(add.status, 0) << add.output;
  EXPECT_EQ(database::ReadShareRecordAt(d, 6).name, std::string("Cr\x8Ame Br\x96l\x82" "e \x9C") + std::string(10, ' '));
  EXPECT_NE(Csv("export catalogue " + Q(dir)).output.find("6,Crème Brûlée £,22,1111,0,0,0.1p,1,1"), std::string::npos);
}

TEST(CsvExportTest, SignalsSectorsAndPortfolio) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 6, 80, false, {}});
  RunF4(dir);
  const std::string sig = Csv("export signals " + Q(dir) + " --share 3 --from 80").output;
  EXPECT_EQ(sig.substr(0, sig.find("\r\n")),
            "period,date,iso_date,short_average,long_average,channel_direction,channel_centre,trend_up,trend_down,"
            "trend_index,rsi,combined,weighted_short,weighted_long,level");
  EXPECT_NE(sig.find("\r\n80,"), std::string::npos);
  EXPECT_EQ(Csv("export signals " + Q(dir) + " --share 9").status, 2);
  const std::string sectors = Csv("export sectors " + Q(dir) + " --sectors 1-2 --to 1").output;
  EXPECT_EQ(sectors.substr(0, sectors.find("\r\n")), "period,date,iso_date,1 CAPITAL GOODS,2 BUILDING MATERIALS");

  // A holding of 1000 shares of share 2 at a cost of 500 pounds.
  platform::DataDir d(dir);
  auto r = database::ReadShareRecordAt(d, 2);
  r.holding = 1000;
  r.cost = 500;
  database::WriteShareRecordAt(d, 2, r);
  // Value, a year ago and a week ago in pounds: floor(tenths x 1000 / 1000).
  const int64_t v = Tenths(dir, 2, 80), y = Tenths(dir, 2, 28), l = Tenths(dir, 2, 79);
  const std::string pct = platform::FormatUsing("####.#", 100.0f / 500.0f * static_cast<float>(v - 500));
  const std::string line = "2," + NameText(r.name.substr(0, 15)) + ",1000,500," +
                           platform::NumberTextBare(static_cast<float>(v) / 10.0f) + "," + std::to_string(v - y) + "," +
                           std::to_string(v - l) + "," + std::to_string(v) + "," + std::to_string(v - 500) + "," +
                           pct.substr(pct.find_first_not_of(' ')) + "\r\n";
  const std::string portfolio = Csv("export portfolio " + Q(dir)).output;
  EXPECT_EQ(portfolio.substr(0, portfolio.find("\r\n")),
            "share,name,shares,cost,price,year_profit,period_profit,value,profit,percent");
  EXPECT_NE(portfolio.find("\r\n" + line), std::string::npos) << line << portfolio;
  EXPECT_NE(portfolio.find("\r\n,Total,,500,"), std::string::npos) << portfolio;
}

// A quote site's daily history in pounds, aligned to a weekly system: the last close on or before
// each Friday (a Good Friday holiday takes the Thursday, a week without quotes keeps the last close),
// periods before the file and well after it keep their prices.
TEST(CsvImportShareTest, WeeklyAlignmentHolidaysMissingDaysAndPounds) {
  TempDir tmp;
  database::DemoOptions o{1, 10, 20, false, {2025, 5, 2, 0, 0, 0}};  // Fridays 13/12/24 .. 02/05/25
  const fs::path dir = Demo(tmp, "w", o);
  platform::DataDir d(dir);
  database::PeriodCalendar calendar(d);
  ASSERT_EQ(calendar.Read(17), "11/04/25  ");
  ASSERT_EQ(calendar.Read(18), "18/04/25  ");  // Good Friday
  const auto share4 = database::ReadShareRecordAt(d, 4);
  const int64_t before16 = Tenths(dir, 4, 16), before20 = Tenths(dir, 4, 20);
  WriteText(tmp.Path() / "q.csv",
            "Date,Open,High,Low,Close,Adj Close,Volume\r\n"
            "2025-04-07,1,1,1,2.10,2.0,5\r\n"
            "2025-04-10,1,1,1,2.125,2.0,5\r\n"
            "11/04/2025,1,1,1,2.20,2.0,5\r\n"
            "2025-04-14,1,1,1,2.30,2.0,5\r\n"
            "2025-04-17,1,1,1,2.40,2.0,5\r\n"  // Thursday before Good Friday
            "2025-04-18,1,1,1,null,null,0\r\n"
            // no quotes in the week to 25 April
            "2025-04-28,1,1,1,2.55,2.5,5\r\n");
  // The demonstration prices are not these (the moves are taken).
  ToolRun r = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code " +
              std::to_string(share4.indexCode) + " --pounds --accept-moves");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("stale"), std::string::npos);
  EXPECT_EQ(Tenths(dir, 4, 16), before16);  // 04/04/25: before the file
  EXPECT_EQ(Tenths(dir, 4, 17), 2200);
  EXPECT_EQ(Tenths(dir, 4, 18), 2400);
  EXPECT_EQ(Tenths(dir, 4, 19), 2400);
  EXPECT_EQ(Tenths(dir, 4, 20), 2550);  // 02/05/25: within a week of the file's end
  EXPECT_NE(before20, 2550);

  // The Adj Close column in pence; a new share takes the next number and has no price outside the file.
  ToolRun add = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code 1212 --name 'New Co' --sector 22 --adj-close");
  ASSERT_EQ(add.status, 0) << add.output;
  EXPECT_EQ(database::ReadShareRecordAt(d, 11).indexCode, 1212);
  EXPECT_EQ(Tenths(dir, 11, 16), 0);
  EXPECT_EQ(Tenths(dir, 11, 17), 20);
  EXPECT_EQ(Tenths(dir, 11, 20), 25);
  EXPECT_NE(FileBytes(dir / "PARAM.T").find("11\r\n"), std::string::npos);
}

TEST(CsvImportShareTest, DailyTakesThatDaysCloseAndBigPricesMoveTheUnit) {
  TempDir tmp;
  database::DemoOptions o{1, 3, 10, true, {2025, 4, 25, 0, 0, 0}};  // weekdays 14/04/25 .. 25/04/25
  const fs::path dir = Demo(tmp, "d", o);
  platform::DataDir d(dir);
  ASSERT_EQ(database::PeriodCalendar(d).Read(1), "14/04/25  ");
  WriteText(tmp.Path() / "q.csv",
            "Close,Date\n4000,2025-04-15\n4100,2025-04-17\n4200.5,2025-04-21\n4300,2025-04-22\n");
  ToolRun r = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code 9999 --name Big --sector 22");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("kept in steps of 1p"), std::string::npos) << r.output;
  EXPECT_EQ(database::UnitTable::Load(d).Of(4).price, 1);
  const int64_t want[] = {0, 0, 40000, 0, 41000, 0, 42000, 43000, 0, 0, 0};
  for (int p = 1; p <= 10; ++p) EXPECT_EQ(Tenths(dir, 4, p), want[p]) << "period " << p;
  EXPECT_EQ(Csv("export prices " + Q(dir) + " --shares 4 --to 3").output,
            "period,date,iso_date,9999 Big\r\n1,14/04/25,2025-04-14,\r\n2,15/04/25,2025-04-15,4000.0\r\n"
            "3,16/04/25,2025-04-16,\r\n");
}

// Each bad file is refused with every bad line reported, and no file of the system changes.
TEST(CsvImportTest, RefusalsReportEveryBadLineAndChangeNothing) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 4, 6, false, {}});
  const std::string exported = Csv("export prices " + Q(dir)).output;
  const std::string head = exported.substr(0, exported.find("\r\n") + 2);
  const std::string code2 = std::to_string(database::ReadShareRecordAt(platform::DataDir(dir), 2).indexCode);
  auto rows = [&](const std::string& body) { return head + body; };
  const auto before = Snapshot(dir);
  const struct {
    const char* what;
    std::string args;  // after DIR FILE
    std::string file;
    std::vector<std::string> messages;
  } cases[] = {
      {"prices: bad numbers, a duplicate, a gap, a short row",
       "prices",
       rows("1,29/12/23,2023-12-29,1x,2,3,4\r\n1,29/12/23,2023-12-29,1,2,3,4\r\n8,13/02/26,,1,2,3,4\r\n2,,,1,400000,3,-4\r\n3,x\r\n"
            "9,31/02/26,,1,2,3,4\r\n4,19/01/24,2024-01-26,1,2,3,4\r\n"),
       {"line 2, column 4 (", "not a number: \"1x\"", "line 3, column 1 (period): duplicate period 1 (also line 2)",
        "line 4, column 1 (period): period 8 would leave a gap", "line 5, column 5 (" + code2,
        "value too big for its 16-bit record: 400000.0p (at most 327670.0p)", "line 5, column 7 (", "a negative price",
        "line 6: 2 fields where the heading row has 7", "line 7, column 2 (date): date not in the calendar",
        "line 8, column 3 (iso_date): \"2024-01-26\" is not the day of the date column (2024-01-19)"}},
      {"prices: unknown code and a bad heading", "prices", "period,dates,iso_date,1 X,4321 Y\r\n1,a,b,1,2\r\n",
       {"line 1, column 2: the heading must be \"date\"", "line 1, column 5 (4321 Y): unknown code 4321"}},
      {"prices: a heading row without the fixed columns, and rows as short", "prices", "period,date\r\n1,11/10/24\r\n",
       {"line 1, column 3: the heading must be \"iso_date\""}},
      {"share: bad dates and numbers", "share --code 1234 --name X --sector 22",
       "Date,Close\n2025-01-02,1.5\n2025-01-02,1.6\n2025-02-30,1\n2025-01-05,abc\n2025-01-06,400000\n",
       {"line 3, column 1 (Date): duplicate date 2025-01-02 (also line 2)",
        "line 4, column 1 (Date): date not in the calendar", "line 5, column 2 (Close): not a number: \"abc\"",
        "line 6, column 2 (Close): value too big for its 16-bit record: 400000.0p"}},
      {"share: no Close column", "share --code 1234 --name X --sector 22 --adj-close", "Date,Close\n2025-01-02,1\n",
       {"line 1: no \"Adj Close\" column in the heading row"}},
      {"share: a new share without its details", "share --code 1234", "Date,Close\n2025-01-02,1\n",
       {"--name: no share has code 1234, so a new share needs a name", "--sector: no share has code 1234"}},
      {"share: a sector not in use and a name that reads as unused", "share --code 1234 --name ' 9X' --sector 3",
       "Date,Close\n2025-01-02,1\n", {"--sector: sector 3 is not in use", "--name: a share's name must not start"}},
      {"share: an unclosed quote", "share --code 1234 --name X --sector 22", "Date,Close\n\"2025-01-02,1\n",
       {"line 2: a quoted field is not closed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = tmp.Path() / "bad.csv";
    WriteText(file, c.file);
    const std::string sub = c.args.substr(0, c.args.find(' '));
    const std::string rest = c.args.size() > sub.size() ? c.args.substr(sub.size()) : "";
    ToolRun r = Csv("import " + sub + " " + Q(dir) + " " + Q(file) + rest);
    EXPECT_EQ(r.status, 1) << r.output;
    for (const auto& m : c.messages) EXPECT_NE(r.output.find(m), std::string::npos) << m << "\n" << r.output;
    EXPECT_NE(r.output.find("nothing was changed"), std::string::npos);
    EXPECT_TRUE(Snapshot(dir) == before);
  }
  // A dry run of a good file (period 6's prices again as period 7's) reports the change and changes
  // nothing either.
  const std::string row6 = exported.substr(exported.rfind("\r\n6,") + 2);
  WriteText(tmp.Path() / "good.csv", rows("7,09/01/26,2026-01-09" + row6.substr(row6.find(',', row6.find(',', 2) + 1))));
  ToolRun dry = Csv("import prices " + Q(dir) + " " + Q(tmp.Path() / "good.csv") + " --dry-run");
  EXPECT_EQ(dry.status, 0) << dry.output;
  EXPECT_NE(dry.output.find("periods 7 to 7 would be added"), std::string::npos) << dry.output;
  EXPECT_NE(dry.output.find("dry run: nothing was changed"), std::string::npos);
  EXPECT_TRUE(Snapshot(dir) == before);
  // While tlx is at work on the directory (it holds the directory's lock) an import is refused; tlx
  // itself does not start a second time on it.
  {
    const platform::DirectoryLock tlxAtWork(dir);
    ToolRun busy = Csv("import prices " + Q(dir) + " " + Q(tmp.Path() / "good.csv"));
    EXPECT_EQ(busy.status, 2);
    EXPECT_NE(busy.output.find("is in use by tlx; nothing was changed"), std::string::npos) << busy.output;
    int status = 0;
    const std::string second = Sh(Quote(TLX_BINARY) + " --dir " + Q(dir) + " --keys x", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(second.find("is in use"), std::string::npos) << second;
    EXPECT_TRUE(Snapshot(dir) == before);
  }
  // A bad command line.
  ToolRun bad = Csv("import prices " + Q(dir));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("tlx_csv: FILE is required (see tlx_csv --help)"), std::string::npos) << bad.output;
}

// Nothing stops two shares having one index code: an import tells them apart by the name after the
// code, and refuses a column or a --code that could be either.
TEST(CsvImportTest, SharesOfOneCodeAreToldApartByTheirNames) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 5, 4, false, {}});
  platform::DataDir d(dir);
  const auto r2 = database::ReadShareRecordAt(d, 2);
  auto r3 = database::ReadShareRecordAt(d, 3);
  r3.indexCode = r2.indexCode;
  database::WriteShareRecordAt(d, 3, r3);
  const std::string code = std::to_string(r2.indexCode);
  const std::string date = database::PeriodCalendar(d).Read(4);
  const std::string iso = IsoText(*DayOfPeriodDate(date));
  const int64_t two = Tenths(dir, 2, 4), three = Tenths(dir, 3, 4);
  const auto before = Snapshot(dir);

  WriteText(tmp.Path() / "either.csv", "period,date,iso_date," + code + " SOMEONE ELSE\r\n4,,"+ iso + ",1\r\n");
  ToolRun either = Csv("import prices " + Q(dir) + " " + Q(tmp.Path() / "either.csv"));
  EXPECT_EQ(either.status, 1);
  EXPECT_NE(either.output.find("is the code of shares 2 and 3"), std::string::npos) << either.output;
  WriteText(tmp.Path() / "q.csv", "Date,Close\n" + iso + ",77\n");
  ToolRun noName = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code " + code);
  EXPECT_EQ(noName.status, 1);
  EXPECT_NE(noName.output.find("--name must name one of them"), std::string::npos) << noName.output;
  EXPECT_TRUE(Snapshot(dir) == before);

  WriteText(tmp.Path() / "three.csv", "period,date,iso_date," + ShareHeading(r3.indexCode, r3.name) + "\r\n4,," + iso + ",55\r\n");
  ToolRun byName = Csv("import prices " + Q(dir) + " " + Q(tmp.Path() / "three.csv") + " --accept-moves");
  ASSERT_EQ(byName.status, 0) << byName.output;
  EXPECT_EQ(Tenths(dir, 3, 4), 550);
  EXPECT_EQ(Tenths(dir, 2, 4), two);
  ToolRun share = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code " + code + " --name " +
                      Q(NameText(r2.name)) + " --accept-moves");
  ASSERT_EQ(share.status, 0) << share.output;
  EXPECT_EQ(Tenths(dir, 2, 4), 770);
  EXPECT_EQ(Tenths(dir, 3, 4), 550);
  EXPECT_NE(three, 550);
}

// New periods extend the system; --signals then leaves the signal files exactly as F4 All Indices
// from period 1 leaves them after the same import.
TEST(CsvImportTest, SignalsAfterAnImportAreThoseOfF4) {
  TempDir tmp;
  const fs::path a = Demo(tmp, "a", {5, 20, 100, false, {}});
  RunF4(a);
  const fs::path b = tmp.Path() / "b";
  fs::copy(a, b);

  // Two shares' prices changed beyond their unit, and two new periods.
  std::string text = Csv("export prices " + Q(a) + " --from 95").output;
  // A price cell of a period's row (column 4 is share 1's) given a leading digit.
  auto prefix = [&text](int period, int column, const char* digit) {
    size_t cell = text.find("\r\n" + std::to_string(period) + ",") + 2;
    for (int i = 1; i < column; ++i) cell = text.find(',', cell) + 1;
    text.insert(cell, digit);
  };
  prefix(96, 6, "9");  // share 3: beyond 3276.7p, so into steps of 1p
  prefix(97, 4, "1");  // the FTSE 100: beyond 3276.7 too
  std::string last = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
  last = last.substr(last.find(',', last.find(',', last.find(',') + 1) + 1));
  text += "101,,2026-12-25" + last + "102,01/01/27,2027-01-01" + last;
  WriteText(tmp.Path() / "p.csv", text);

  ToolRun ra = Csv("import prices " + Q(a) + " " + Q(tmp.Path() / "p.csv") + " --signals --accept-moves");
  ASSERT_EQ(ra.status, 0) << ra.output;
  EXPECT_NE(ra.output.find("periods 101 to 102 added"), std::string::npos) << ra.output;
  EXPECT_NE(ra.output.find("): prices kept in steps of 1p (were 0.1p)"), std::string::npos) << ra.output;
  EXPECT_NE(ra.output.find("signals recomputed for 20 changed shares"), std::string::npos) << ra.output;
  ToolRun rb = Csv("import prices " + Q(b) + " " + Q(tmp.Path() / "p.csv") + " --accept-moves");
  ASSERT_EQ(rb.status, 0) << rb.output;
  EXPECT_NE(rb.output.find("stale"), std::string::npos);
  EXPECT_EQ(database::PeriodCalendar(platform::DataDir(b)).Read(101), "25/12/26  ");
  RunF4(b);
  for (int k = 1; k <= 2; ++k) {
    const std::string name = "SIG" + std::to_string(k) + ".T";
    EXPECT_TRUE(FileBytes(a / name) == FileBytes(b / name)) << name;
  }
  for (const char* name : {"DB.T", "date.T", "NAM.T", "PARAM.T"}) {
    EXPECT_TRUE(FileBytes(a / name) == FileBytes(b / name)) << name;
  }
}


// A quote file of share s's stored prices from period `from` to `to`, each times `factor(period)`, in
// pence ("Date,Close", one row per period's date).
std::string QuoteFile(const fs::path& dir, int share, int from, int to, const std::function<double(int)>& factor,
                      double scale = 1.0) {
  platform::DataDir d(dir);
  database::PeriodCalendar calendar(d);
  std::string text = "Date,Close\n";
  for (int p = from; p <= to; ++p) {
    const double v = static_cast<double>(Tenths(dir, share, p)) * factor(p) / 10.0 / scale;
    char price[32];
    std::snprintf(price, sizeof price, "%.4f", v);
    text += IsoText(*DayOfPeriodDate(calendar.Read(p))) + "," + price + "\n";
  }
  return text;
}

std::string CodeOf(const fs::path& dir, int share) {
  return std::to_string(database::ReadShareRecordAt(platform::DataDir(dir), share).indexCode);
}

// Where a file's prices meet the stored ones a slip of pounds for pence is refused naming it, both
// ways and in every import, and no file changes.
TEST(CsvJoinTest, PoundsAndPenceSlipsAreRefusedNamingTheCause) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 6, 20, false, {2026, 12, 18, 0, 0, 0}});
  const std::string code = CodeOf(dir, 4);
  const auto same = [](int) { return 1.0; };
  const std::string pence = QuoteFile(dir, 4, 15, 20, same), pounds = QuoteFile(dir, 4, 15, 20, same, 100.0);
  std::string wide = Csv("export prices " + Q(dir) + " --from 20").output;
  // The wide layout with share 4's price times 100 (two more digits: ".0" -> "00.0").
  const size_t cell = wide.rfind(TenthsText(Tenths(dir, 4, 20)));
  ASSERT_NE(cell, std::string::npos);
  wide.replace(cell, TenthsText(Tenths(dir, 4, 20)).size(), TenthsText(Tenths(dir, 4, 20) * 100));
  const auto before = Snapshot(dir);
  const struct {
    const char* what;
    std::string command;
    std::string file;
    std::string message;
  } cases[] = {
      {"pence with --pounds", "import share DIR FILE --code " + code + " --pounds", pence,
       "the file looks like pence: drop --pounds"},
      {"pounds without --pounds", "import share DIR FILE --code " + code, pounds, "the file looks like pounds: add --pounds"},
      {"pounds without --pounds, many shares", "import shares DIR FILE --code " + code + "=FILE", pounds,
       "the file looks like pounds: add --pounds"},
      {"pence with --pounds, a dry run", "import share DIR FILE --code " + code + " --pounds --dry-run --accept-moves",
       pence, "the file looks like pence: drop --pounds"},
      {"the wide layout 100 times over", "import prices DIR FILE", wide, "100 times the stored ones"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = tmp.Path() / "q.csv";
    WriteText(file, c.file);
    std::string command = c.command;
    command.replace(command.find("DIR"), 3, Q(dir));
    for (size_t at; (at = command.find("FILE")) != std::string::npos;) command.replace(at, 4, file.string());
    ToolRun r = Csv(command);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("share 4 (" + code), std::string::npos) << r.output;
    EXPECT_TRUE(Snapshot(dir) == before);
  }
  // The right flag takes the same files.
  WriteText(tmp.Path() / "q.csv", pounds);
  ToolRun right = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code " + code + " --pounds");
  EXPECT_EQ(right.status, 0) << right.output;
  EXPECT_NE(right.output.find("nothing to change"), std::string::npos) << right.output;
}

// A move beyond 30 % is listed (share, period, stored, file) and refused, on a dry run too, unless
// --accept-moves; a move within the limit is taken as it stands.
TEST(CsvJoinTest, MovesBeyondThirtyPercentNeedAcceptMoves) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 6, 20, false, {2026, 12, 18, 0, 0, 0}});
  const std::string code = CodeOf(dir, 4);
  const int64_t stored = Tenths(dir, 4, 20);
  const fs::path file = tmp.Path() / "q.csv";
  const auto before = Snapshot(dir);
  const std::string listed = "share 4 (" + code + " " + NameText(database::ReadShareRecordAt(platform::DataDir(dir), 4).name) +
                             "), period 20 (18/12/26): stored " + TenthsText(stored) + ", file ";
  WriteText(file, QuoteFile(dir, 4, 18, 20, [](int p) { return p == 20 ? 1.35 : 1.0; }));
  for (const char* extra : {"", " --dry-run"}) {
    SCOPED_TRACE(extra);
    ToolRun r = Csv("import share " + Q(dir) + " " + Q(file) + " --code " + code + extra);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(listed), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(+35.0 %)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("add --accept-moves to take them"), std::string::npos) << r.output;
    EXPECT_TRUE(Snapshot(dir) == before);
  }
  ToolRun taken = Csv("import share " + Q(dir) + " " + Q(file) + " --code " + code + " --accept-moves");
  ASSERT_EQ(taken.status, 0) << taken.output;
  EXPECT_NE(taken.output.find("(taken with --accept-moves)"), std::string::npos) << taken.output;
  EXPECT_EQ(Tenths(dir, 4, 20), (stored * 135 + 50) / 100);
  // 25 % is within the limit.
  WriteText(file, QuoteFile(dir, 4, 20, 20, [](int) { return 1.25; }));
  ToolRun within = Csv("import share " + Q(dir) + " " + Q(file) + " --code " + code);
  EXPECT_EQ(within.status, 0) << within.output;
}

// A new period's price is checked against the last stored one whether or not the file also holds the
// weeks before (as a week's quotes from a site often do): a move beyond 30 % is refused the same way,
// and a split in the new week is dated by the new period.
TEST(CsvJoinTest, ANewPeriodsMoveIsCheckedWithOrWithoutTheWeeksBefore) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 6, 20, false, {2026, 12, 18, 0, 0, 0}});
  const std::string code = CodeOf(dir, 4);
  const int64_t stored = Tenths(dir, 4, 20);
  const auto before = Snapshot(dir);
  const std::string week = QuoteFile(dir, 4, 18, 20, [](int) { return 1.0; });
  const std::string halvedWeek = QuoteFile(dir, 4, 18, 20, [](int) { return 0.5; });
  const auto newRow = [&](int64_t tenths) { return "2026-12-25," + TenthsText(tenths) + "\n"; };
  const std::string moved = "period 21 (25/12/26): stored " + TenthsText(stored) + " (period 20), file " +
                            TenthsText((stored * 135 + 50) / 100) + " (+35.0 %)";
  const struct {
    const char* what;
    std::string file;
    std::string message;
  } cases[] = {
      {"the new week alone", "Date,Close\n" + newRow((stored * 135 + 50) / 100), moved},
      {"the new week after the weeks before", week + newRow((stored * 135 + 50) / 100), moved},
      {"a split in the new week", halvedWeek + newRow((stored + 1) / 2), "looks like a 2:1 split on 2026-12-25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(tmp.Path() / "q.csv", c.file);
    ToolRun r = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code " + code);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_TRUE(Snapshot(dir) == before);
  }
  WriteText(tmp.Path() / "q.csv", week + newRow((stored * 135 + 50) / 100));
  ToolRun taken = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code " + code + " --accept-moves");
  ASSERT_EQ(taken.status, 0) << taken.output;
  EXPECT_EQ(Tenths(dir, 4, 21), (stored * 135 + 50) / 100);
}

// A quote site's split-adjusted history against an unadjusted stored one: the jump at the join
// matches a common ratio and the import says which split to make first, on which day.
TEST(CsvJoinTest, AJumpOfACommonRatioHintsASplit) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 6, 20, false, {2026, 12, 18, 0, 0, 0}});
  const std::string code = CodeOf(dir, 4);
  const auto before = Snapshot(dir);
  const struct {
    double factor;  // the file's prices before the split against the stored ones
    const char* ratio;
  } cases[] = {{0.5, "2:1"}, {1.0 / 3, "3:1"}, {0.1, "10:1"}, {2.0, "1:2"}, {2.0 / 3, "3:2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    // Adjusted up to period 18; periods 19 and 20 were stored after the split.
    WriteText(tmp.Path() / "q.csv", QuoteFile(dir, 4, 10, 20, [&](int p) { return p <= 18 ? c.factor : 1.0; }));
    ToolRun r = Csv("import share " + Q(dir) + " " + Q(tmp.Path() / "q.csv") + " --code " + code);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(std::string("looks like a ") + c.ratio + " split on 2026-12-11: run tlx_csv split first"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(Snapshot(dir) == before);
  }
}

// The layouts quote sites give: ';' with decimal commas and dd.mm.yyyy, tabs, US month-first dates
// (told from the file where a day is past 12, refused naming a line where it reads both ways, taken
// with --date-order), headings in other words; a refusal names the separator it found.
TEST(CsvLayoutTest, EuropeanAndUsLayouts) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 6, 20, false, {2026, 12, 18, 0, 0, 0}});
  const std::string code = CodeOf(dir, 4);
  const int64_t p19 = Tenths(dir, 4, 19), p20 = Tenths(dir, 4, 20);
  // Prices near the stored ones: p19 + 0.5p, p20 + 1.5p.
  const std::string a = TenthsText(p19 + 5), b = TenthsText(p20 + 15);
  auto comma = [](std::string v) { return v.replace(v.find('.'), 1, ","); };
  auto pounds = [](int64_t tenths, char mark) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld%c%03lld", static_cast<long long>(tenths / 1000), mark,
                  static_cast<long long>(tenths % 1000));
    return std::string(buf);
  };
  const struct {
    const char* what;
    std::string file;
    std::string flags;
    int status;
    std::string message;  // for a refusal
  } cases[] = {
      {"European: ';', decimal commas, dd.mm.yyyy, German headings",
       "Datum;Er\xC3\xB6" "ffnung;Schluss;Volumen\r\n11.12.2026;1,0;" + comma(a) + ";1.000\r\n18.12.2026;1,0;" + comma(b) +
           ";2.000\r\n",
       "", 0, ""},
      {"European in pounds with a thousands point",
       "Datum;Schlusskurs\n11.12.2026;" + pounds(p19 + 5, ',') + "\n18.12.2026;" + pounds(p20 + 15, ',') + "\n",
       " --pounds", 0, ""},
      {"tab separated, Adj. Close", "Date\tClose\tAdj. Close\n2026-12-11\t1\t" + a + "\n2026-12-18\t1\t" + b + "\n",
       " --adj-close", 0, ""},
      {"US month first, told by a day past 12", "Date,Close\n12/11/2026," + a + "\n12/18/2026," + b + "\n", "", 0, ""},
      {"US month first, given", "Date,Close\n12/04/2026,1\n12/11/2026," + a + "\n12/18/2026," + b + "\n",
       " --date-order mdy --accept-moves", 0, ""},
      {"slashed dates that read both ways", "Date,Close\n12/04/2026," + a + "\n12/11/2026," + b + "\n", "", 1,
       "line 2: \"12/04/2026\" is 2026-04-12 read day first and 2026-12-04 read month first, and the file reads "
       "either way: give --date-order dmy or mdy"},
      {"no date column, ';' found", "Tag;Schluss\n18.12.2026;1,0\n", "", 1,
       "no \"Date\" column in the heading row (the heading row's fields are separated by \";\")"},
      {"no close column, a tab found", "Date\tOpen\n2026-12-18\t1\n", "", 1,
       "no \"Close\" column in the heading row (the heading row's fields are separated by a tab)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path d2 = tmp.Path() / "copy";
    fs::remove_all(d2);
    fs::copy(dir, d2);
    WriteText(tmp.Path() / "q.csv", c.file);
    ToolRun r = Csv("import share " + Q(d2) + " " + Q(tmp.Path() / "q.csv") + " --code " + code + c.flags);
    EXPECT_EQ(r.status, c.status) << r.output;
    if (c.status == 0) {
      EXPECT_EQ(Tenths(d2, 4, 19), p19 + 5);
      EXPECT_EQ(Tenths(d2, 4, 20), p20 + 15);
    } else {
      EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
      EXPECT_TRUE(Snapshot(d2) == Snapshot(dir));
    }
  }
}

// A week of 40 shares from quote files, one per share (named by code, or paired with --code) and as
// one long file of date, code and close rows: the new period comes in for every share as one
// change; one bad file refuses the whole week.
TEST(CsvWeekTest, FortySharesFromFortyFilesOrOneLongFileAllOrNothing) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 40, 60, false, {2026, 12, 18, 0, 0, 0}});
  const fs::path week = tmp.Path() / "week";
  fs::create_directories(week);
  std::string long_ = "Date,Code,Close\n";
  std::vector<std::string> files;
  std::map<int, int64_t> want;  // share -> period 61's price
  for (int s = 1; s <= 40; ++s) {
    const int64_t last = Tenths(dir, s, 60);
    want[s] = last + 10;
    std::string text = "Date,Open,High,Low,Close,Adj Close,Volume\n";
    // Monday to Thursday of the week to Friday 25/12/26, a holiday.
    for (const char* day : {"2026-12-21", "2026-12-22", "2026-12-23"}) text += std::string(day) + ",1,1,1," + TenthsText(last) + ",1,9\n";
    text += "2026-12-24,1,1,1," + TenthsText(last + 10) + ",1,9\n";
    long_ += "2026-12-24," + CodeOf(dir, s) + "," + TenthsText(last + 10) + "\n";
    const std::string name = s == 7 ? "seventh.csv" : CodeOf(dir, s) + "-quotes.csv";
    WriteText(week / name, text);
    files.push_back(Q(week / name));
  }
  WriteText(tmp.Path() / "long.csv", long_);
  std::string all;
  for (const auto& f : files) all += " " + f;
  const std::string pair = " --code " + CodeOf(dir, 7) + "=" + (week / "seventh.csv").string();

  const fs::path a = tmp.Path() / "a", b = tmp.Path() / "b";
  fs::copy(dir, a);
  fs::copy(dir, b);
  // Without the pair the seventh file has no code: the whole week is refused.
  const auto before = Snapshot(a);
  ToolRun noCode = Csv("import shares " + Q(a) + all);
  EXPECT_EQ(noCode.status, 1) << noCode.output;
  EXPECT_NE(noCode.output.find("seventh.csv: no index code"), std::string::npos) << noCode.output;
  // One bad line in one file refuses the week too.
  WriteText(week / "bad.csv", "Date,Close\n2026-12-24,12x\n");
  ToolRun bad = Csv("import shares " + Q(a) + all + pair + " --code " + CodeOf(dir, 40) + "=" + (week / "bad.csv").string() +
                    " " + Q(week / "bad.csv"));
  EXPECT_EQ(bad.status, 1) << bad.output;
  EXPECT_NE(bad.output.find("bad.csv: line 2, column 2 (Close): not a number: \"12x\""), std::string::npos) << bad.output;
  EXPECT_TRUE(Snapshot(a) == before);

  ToolRun many = Csv("import shares " + Q(a) + all + pair + " --signals");
  ASSERT_EQ(many.status, 0) << many.output;
  EXPECT_NE(many.output.find("periods 61 to 61 added"), std::string::npos) << many.output;
  EXPECT_NE(many.output.find("signals recomputed for 40 changed shares"), std::string::npos) << many.output;
  ToolRun one = Csv("import shares " + Q(b) + " " + Q(tmp.Path() / "long.csv"));
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_EQ(database::PeriodCalendar(platform::DataDir(a)).Read(61), "25/12/26  ");
  for (int s = 1; s <= 40; ++s) {
    EXPECT_EQ(Tenths(a, s, 61), want[s]) << "share " << s;
    EXPECT_EQ(Tenths(a, s, 60), Tenths(dir, s, 60)) << "share " << s;
  }
  for (const char* name : {"DB.T", "date.T", "PARAM.T", "NAM.T"}) EXPECT_TRUE(FileBytes(a / name) == FileBytes(b / name)) << name;
  // The staging folder is gone; nothing else was left in the directory.
  for (const auto& e : fs::directory_iterator(a)) EXPECT_EQ(e.path().filename().string().find("stage"), std::string::npos);
}

// Files from anyone: lines longer than 1 MB and dates outside the calendar's years refused, a period
// dated before the one it follows refused, a history larger than the memory the tool may use read
// in pieces, staging inside the data directory (nothing in the temporary folder) and the staging
// folder of a writer that is gone swept at the next start.
TEST(CsvHostileTest, LongLinesDatesOutOfRangeStagingAndMemory) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {1, 4, 6, false, {2026, 12, 18, 0, 0, 0}});
  const std::string exported = Csv("export prices " + Q(dir)).output;
  const std::string head = exported.substr(0, exported.find("\r\n") + 2);
  const std::string row6 = exported.substr(exported.rfind("\r\n6,") + 2);
  const std::string prices = row6.substr(row6.find(',', row6.find(',', 2) + 1));
  const auto before = Snapshot(dir);
  const struct {
    const char* what;
    std::string args;
    std::string file;
    std::string message;
  } cases[] = {
      {"a line longer than 1 MB", "share --code " + CodeOf(dir, 2), "Date,Close\n" + std::string(1100000, '7') + "\n",
       "line 2: longer than 1 MB"},
      {"9999-12-31", "prices", head + "7,,9999-12-31" + prices, "date outside the calendar's years 1980 to 2079: \"9999-12-31\""},
      {"0001-01-01", "prices", head + "7,,0001-01-01" + prices, "date outside the calendar's years 1980 to 2079: \"0001-01-01\""},
      {"a period dated 1980 after 2026", "prices", head + "7,04/01/80,1980-01-04" + prices,
       "line 2, column 2 (date): period 7's date 1980-01-04 is not after period 6's (2026-12-18)"},
      {"a history dated 9999", "share --code " + CodeOf(dir, 2), "Date,Close\n9999-12-31,1\n",
       "date outside the years 1900 to 2079"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(tmp.Path() / "bad.csv", c.file);
    const std::string sub = c.args.substr(0, c.args.find(' '));
    const std::string rest = c.args.size() > sub.size() ? c.args.substr(sub.size()) : "";
    ToolRun r = Csv("import " + sub + " " + Q(dir) + " " + Q(tmp.Path() / "bad.csv") + rest);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_TRUE(Snapshot(dir) == before);
  }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // 64 MB of rows for days before the system's periods, read with 256 MB of address space (the
  // sanitizer builds reserve far more than that).
  {
    std::string big = "Date,Close\n";
    std::string rows;
    for (int y = 1990; y <= 1999; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 28; ++d) {
          char line[48];
          std::snprintf(line, sizeof line, "%04d-%02d-%02d,%s\n", y, m, d, "123.4");
          rows += line;
        }
      }
    }
    while (big.size() < (64u << 20)) big += rows;
    WriteText(tmp.Path() / "big.csv", big);
    // (The shell's limit applies to the tool alone.)
    int status = 0;
    const std::string limited = Sh("ulimit -v 262144; " + Quote(kCsvTool.string()) + " import share " + Q(dir) + " " +
                                       Q(tmp.Path() / "big.csv") + " --code " + CodeOf(dir, 2) + " --dry-run",
                                   &status);
    EXPECT_EQ(status, 1) << limited;
    EXPECT_NE(limited.find("duplicate date 1990-01-01 (also line 2)"), std::string::npos) << limited.substr(0, 2000);
    EXPECT_NE(limited.find("more problems"), std::string::npos) << limited.substr(0, 2000);
  }
#endif

  // Staging: not in the temporary folder; a dead writer's staging folder is swept, a live one's kept.
  const fs::path scratch = tmp.Path() / "tmpdir";
  fs::create_directories(scratch);
  const fs::path dead = dir / "tlx_csv.stage.2147483646", live = dir / ("tlx_csv.stage." + std::to_string(getpid()));
  for (const auto& f : {dead, live}) {
    fs::create_directories(f);
    WriteText(f / "DB.T", "half");
  }
  WriteText(tmp.Path() / "good.csv", head + "7,25/12/26,2026-12-25" + prices);
  int status = -1;
  const std::string out = Sh("TMPDIR=" + Q(scratch) + " " + Quote(kCsvTool.string()) + " import prices " + Q(dir) + " " +
                                 Q(tmp.Path() / "good.csv"),
                             &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(database::PeriodCalendar(platform::DataDir(dir)).Read(7), "25/12/26  ");
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live / "DB.T"));
  EXPECT_TRUE(fs::is_empty(scratch));
  fs::remove_all(live);
}
}  // namespace
}  // namespace tlx::csv
