// Shares back at the finest units that hold their values: after an import that needed a coarser
// unit is mended by the right file, and through tlx_csv units for shares an older run left coarse.
#include <gtest/gtest.h>

#include "csv/csv_tool.h"
#include "database/catalogue.h"
#include "database/units.h"
#include "platform/data_dir.h"

namespace tlx::csvtest {
namespace {

using testing::TempDir;

// A quote file with one price three hundred times too big (a slip the join check lists, taken with
// --accept-moves) puts the share in steps of 10p; the right file then brings it back to 0.1p with
// nothing rounded, and the files are those of a system that took only the right file. (A file in
// pence taken with --pounds never gets this far: the join check refuses it.)
TEST(CsvUnitsTest, TheRightFileAfterAWrongPriceLeavesTheFilesAsIfNeverMoved) {
  TempDir tmp;
  const fs::path o = Demo(tmp, "o", {3, 6, 20, false, {2026, 12, 18, 0, 0, 0}});
  RunF4(o);
  const int code = database::ReadShareRecordAt(platform::DataDir(o), 3).indexCode;
  // The share's prices with a tenth of a penny (387.6p rather than 388p), in pence.
  WriteText(tmp / "right.csv", QuoteFile(o, 3, [](int, int64_t v) { return PriceText(v + 3); }));
  WriteText(tmp / "wrong.csv", QuoteFile(o, 3, [](int p, int64_t v) { return PriceText(p == 7 ? v * 300 : v + 3); }));
  auto importInto = [&](const fs::path& dir, const std::string& file, const std::string& extra) {
    return Csv("import share " + Q(dir) + " " + Q(tmp / file) + " --code " + std::to_string(code) + " --signals" + extra);
  };

  const fs::path a = tmp / "a";
  fs::copy(o, a);
  ASSERT_EQ(importInto(a, "right.csv", "").status, 0);
  const fs::path b = tmp / "b";
  fs::copy(o, b);
  const int64_t right = Tenths(a, 3, 7);

  ToolRun refused = importInto(b, "wrong.csv", "");
  EXPECT_EQ(refused.status, 1) << refused.output;
  ToolRun wrong = importInto(b, "wrong.csv", " --accept-moves");
  ASSERT_EQ(wrong.status, 0) << wrong.output;
  EXPECT_NE(wrong.output.find("steps of 10p (were 0.1p)"), std::string::npos) << wrong.output;
  ToolRun mend = importInto(b, "right.csv", " --accept-moves");
  ASSERT_EQ(mend.status, 0) << mend.output;
  EXPECT_NE(mend.output.find("prices kept in steps of 0.1p (were 10p)"), std::string::npos) << mend.output;
  EXPECT_EQ(Tenths(b, 3, 7), right);
  EXPECT_EQ(Differing(DataFiles(a), DataFiles(b)), "");
  EXPECT_FALSE(fs::exists(b / "UNITS.T"));
  ToolRun units = Csv("units " + Q(b));
  EXPECT_EQ(units.status, 0);
  EXPECT_NE(units.output.find("nothing to move"), std::string::npos) << units.output;
}

// A share that an older run left in coarse units whose values all fit finer ones is moved back by
// tlx_csv units, its signals recomputed as F4 computes them; a share whose values need its unit
// stays there.
TEST(CsvUnitsTest, UnitsMovesASharesPricesHoldingsAndCostsToTheFinestThatHoldThem) {
  TempDir tmp;
  const fs::path o = Demo(tmp, "o", {3, 6, 20, false, {2026, 12, 18, 0, 0, 0}});
  SetHolding(o, 3, 1000, 500);
  RunF4(o);
  const fs::path m = tmp / "m";
  fs::copy(o, m);
  {
    // Share 3 in steps of 1p (its prices are whole pence), holdings of 100 and costs of 10 pounds;
    // share 4 in steps of 10p with one price of 4000.0p that needs them.
    const platform::DataDir d(m);
    platform::RecordFile db(d.Resolve(database::kPriceFile), 2);
    for (int p = 1; p <= 20; ++p) {
      const int64_t r3 = database::BlockRecordNo(3, p), r4 = database::BlockRecordNo(4, p);
      ASSERT_EQ(db.ReadInt16(r3) % 10, 0);
      db.WriteInt16(r3, static_cast<int16_t>(db.ReadInt16(r3) / 10));
      db.WriteInt16(r4, static_cast<int16_t>(p == 5 ? 4000 : db.ReadInt16(r4) / 100));
    }
    d.WriteAllAtomic(database::kUnitFile, "3 1 2 1\r\n4 2 0 0\r\n");
    platform::RecordFile nam(d.Resolve(database::kShareCatalogue), database::kShareRecordLength);
    uint8_t record[database::kShareRecordLength];
    nam.Read(3, record);
    platform::PutInt16(record + 28, 10);
    platform::PutInt16(record + 30, 50);
    nam.Write(3, record);
    EXPECT_EQ(database::ReadShareRecordAt(d, 3).holding, 1000);
  }
  const auto coarse = DataFiles(m);

  ToolRun dry = Csv("units " + Q(m) + " --dry-run");
  ASSERT_EQ(dry.status, 0) << dry.output;
  EXPECT_NE(dry.output.find("prices in steps of 0.1p, holdings of 1, costs of \xC2\xA3" "1 would be from now on"),
            std::string::npos) << dry.output;
  EXPECT_EQ(Differing(coarse, DataFiles(m)), "");

  ToolRun run = Csv("units " + Q(m));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("share 4 (" + std::to_string(database::ReadShareRecordAt(platform::DataDir(m), 4).indexCode)),
            std::string::npos) << run.output;
  EXPECT_NE(run.output.find("4 other shares have the finest units"), std::string::npos) << run.output;
  // Share 3's records are those it had at the finest units, signals included; share 4 is as it was.
  const platform::DataDir d(m);
  EXPECT_EQ(d.ReadAll(database::kUnitFile).value(), "4 2 0 0\r\n");
  EXPECT_EQ(Differing(DataFiles(o), DataFiles(m)), "DB.T UNITS.T ");
  platform::RecordFile before(platform::DataDir(o).Resolve(database::kPriceFile), 2), after(d.Resolve(database::kPriceFile), 2);
  for (int p = 1; p <= 20; ++p) {
    EXPECT_EQ(after.ReadInt16(database::BlockRecordNo(3, p)), before.ReadInt16(database::BlockRecordNo(3, p))) << p;
  }
  EXPECT_EQ(Tenths(m, 4, 5), 400000);
  ToolRun again = Csv("units " + Q(m) + " --share 3");
  EXPECT_NE(again.output.find("nothing to move"), std::string::npos) << again.output;
}

}  // namespace
}  // namespace tlx::csvtest
