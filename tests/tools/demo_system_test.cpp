// The demonstration system: the files tlx_demo makes, their contents, determinism and refusal to
// overwrite, and tlx_inspect reading them.
#include "demo/demo_system.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/data_dir.h"
#include "platform/number_format.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::database {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kToolsDir = TLX_TOOLS_DIR;

using ToolResult = testing::ToolRun;
using testing::Q;

ToolResult RunTool(const std::string& tool, const std::string& args) {
  return testing::RunTool(fs::path(kToolsDir) / tool, args);
}


using testing::FileBytes;

std::vector<float> ParamSlots(const fs::path& dir) {
  std::ifstream in(dir / "PARAM.T");
  std::vector<float> slots{0.0f};
  std::string line;
  while (std::getline(in, line)) slots.push_back(platform::ReadLeadingNumber(line));
  return slots;
}

// Weekday (0 = Sunday) of a dd/mm/yy text of this century.
unsigned WeekdayOf(const std::string& text) {
  int d = 0, m = 0, y = 0;
  if (std::sscanf(text.c_str(), "%d/%d/%d", &d, &m, &y) != 3) return 99;
  std::chrono::year_month_day ymd{std::chrono::year(2000 + y), std::chrono::month(static_cast<unsigned>(m)),
                                  std::chrono::day(static_cast<unsigned>(d))};
  if (!ymd.ok()) return 99;
  return std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding();
}

class DemoToolTest : public ::testing::Test {
 protected:
  ToolResult Make(const fs::path& dir, const std::string& options) {
    return RunTool("tlx_demo", Q(dir) + " --end 2026-06-10 " + options);
  }
  TempDir tmp;
};

TEST_F(DemoToolTest, DefaultSystemFilesAndParameters) {
  fs::path dir = tmp / "demo";
  ToolResult r = Make(dir, "--seed 5");
  ASSERT_EQ(r.status, 0) << r.output;

  EXPECT_EQ(fs::file_size(dir / "DB.T"), (520u * 39 + 156) * 2);
  EXPECT_EQ(fs::file_size(dir / "DBSEC.T"), (520u * 98 + 156) * 2);
  EXPECT_EQ(fs::file_size(dir / "date.T"), 1560u);
  EXPECT_EQ(fs::file_size(dir / "NAM.T"), 40u * 32);
  EXPECT_EQ(fs::file_size(dir / "SNAM.T"), 99u * 26);
  EXPECT_FALSE(fs::exists(dir / "SIG1.T"));

  std::vector<float> slots = ParamSlots(dir);
  ASSERT_EQ(slots.size(), 61u);
  EXPECT_FLOAT_EQ(slots[1], 40);
  EXPECT_FLOAT_EQ(slots[2], 156);
  EXPECT_FLOAT_EQ(slots[16], 128);
  EXPECT_FLOAT_EQ(slots[17], 1);
  EXPECT_FLOAT_EQ(slots[18], 9);
  EXPECT_FLOAT_EQ(slots[20], 0);
  EXPECT_FLOAT_EQ(slots[5], 10);  // the signal parameters of a new system
}

TEST_F(DemoToolTest, CataloguesAreConsistent) {
  fs::path dir = tmp / "demo";
  ASSERT_EQ(Make(dir, "").status, 0);
  platform::DataDir d(dir);
  EXPECT_EQ(ReadShareRecordAt(d, 1).name.substr(0, 14), "FTSE 100 INDEX");
  std::set<int> codes;
  std::set<std::string> names;
  for (int s = 1; s <= 40; ++s) {
    ShareRecord r = ReadShareRecordAt(d, s);
    EXPECT_GE(static_cast<uint8_t>(r.name[0]), 'A') << s;
    EXPECT_GE(r.indexCode, 1000) << s;
    EXPECT_LE(r.indexCode, 9999) << s;
    EXPECT_EQ(r.holding, 0) << s;
    EXPECT_EQ(r.cost, 0) << s;
    EXPECT_GT(ReadSectorRecordAt(d, r.sectorNo).majorSector, 0) << "share " << s << " in an unused sector";
    codes.insert(r.indexCode);
    names.insert(r.name);
  }
  EXPECT_EQ(codes.size(), 40u);
  EXPECT_EQ(names.size(), 40u);
  int inUse = 0;
  for (int k = 1; k <= 99; ++k) {
    SectorRecord r = ReadSectorRecordAt(d, k);
    if (r.majorSector > 0) {
      ++inUse;
      EXPECT_GT(ReadSectorRecordAt(d, r.majorSector).majorSector, 0) << "sector " << k;
    } else {
      EXPECT_EQ(r.name, std::string(24, ' ')) << k;
    }
  }
  EXPECT_GE(inUse, 25);
  EXPECT_LE(inUse, 40);
}

TEST_F(DemoToolTest, PricesDatesAndSectorValuesArePlausible) {
  fs::path dir = tmp / "demo";
  ASSERT_EQ(Make(dir, "--seed 11").status, 0);
  platform::DataDir d(dir);
  PriceFile prices(d);
  int zeros = 0;
  for (int s = 1; s <= 40; ++s) {
    float lo = 1e9f, hi = 0;
    for (int p = 1; p <= 156; ++p) {
      float v = prices.ReadPrice(s, p);
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 3000.0f);
      if (v == 0) {
        ++zeros;
        EXPECT_NE(s, 1) << "FTSE missing at " << p;
        EXPECT_TRUE(p != 1 && p != 156) << s;
        continue;
      }
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (s == 1) {
      EXPECT_GE(lo, 1600.0f);
      EXPECT_LE(hi, 2800.0f);
    }
    EXPECT_GT(hi / lo, 1.1f) << "share " << s << " hardly moves";
    EXPECT_LT(hi / lo, 20.0f) << "share " << s;
  }
  EXPECT_GT(zeros, 0);
  EXPECT_LT(zeros, 40 * 156 / 50);

  PeriodCalendar calendar(d);
  EXPECT_EQ(calendar.Read(156), "05/06/26  ");  // the Friday before 10 June 2026
  EXPECT_EQ(calendar.Read(155), "29/05/26  ");
  EXPECT_EQ(calendar.Read(1), "16/06/23  ");
  for (int p = 1; p <= 156; ++p) EXPECT_EQ(WeekdayOf(calendar.Read(p)), 5u) << p;

  SectorFile sectors(d);
  for (int k = 1; k <= 99; ++k) {
    bool inUse = ReadSectorRecordAt(d, k).majorSector > 0;
    float v1 = sectors.ReadSectorValue(k, 1), v156 = sectors.ReadSectorValue(k, 156);
    if (inUse) {
      EXPECT_GT(v1, 0.0f) << k;
      EXPECT_GT(v156, 0.0f) << k;
    } else {
      EXPECT_EQ(v1, 0.0f) << k;
    }
  }
}

TEST_F(DemoToolTest, SameSeedSameFilesOtherSeedOtherPrices) {
  fs::path a = tmp / "a", b = tmp / "b", c = tmp / "c";
  ASSERT_EQ(Make(a, "--seed 7 --shares 12 --periods 60").status, 0);
  ASSERT_EQ(Make(b, "--seed 7 --shares 12 --periods 60").status, 0);
  ASSERT_EQ(Make(c, "--seed 8 --shares 12 --periods 60").status, 0);
  for (const char* f : {"PARAM.T", "date.T", "DB.T", "DBSEC.T", "NAM.T", "SNAM.T"}) {
    EXPECT_EQ(FileBytes(a / f), FileBytes(b / f)) << f;
  }
  EXPECT_NE(FileBytes(a / "DB.T"), FileBytes(c / "DB.T"));
  EXPECT_NE(FileBytes(a / "DBSEC.T"), FileBytes(c / "DBSEC.T"));
  EXPECT_EQ(fs::file_size(a / "DB.T"), (520u * 11 + 60) * 2);
}

TEST_F(DemoToolTest, ExistingSystemIsReplacedOnlyWithForce) {
  fs::path dir = tmp / "demo";
  ASSERT_EQ(Make(dir, "--seed 1 --shares 5 --periods 10").status, 0);
  std::string before = FileBytes(dir / "DB.T");
  { std::ofstream(dir / "SIG1.T") << "old signals"; }

  ToolResult refused = Make(dir, "--seed 2 --shares 5 --periods 10");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.output.find("already holds a system"), std::string::npos) << refused.output;
  EXPECT_EQ(FileBytes(dir / "DB.T"), before);
  EXPECT_TRUE(fs::exists(dir / "SIG1.T"));

  ASSERT_EQ(Make(dir, "--seed 2 --shares 5 --periods 10 --force").status, 0);
  EXPECT_NE(FileBytes(dir / "DB.T"), before);
  EXPECT_FALSE(fs::exists(dir / "SIG1.T"));  // signals of the old prices would mislead
}

TEST_F(DemoToolTest, FullDailySystem) {
  fs::path dir = tmp / "full";
  ASSERT_EQ(Make(dir, "--full --daily --seed 3").status, 0);
  EXPECT_EQ(fs::file_size(dir / "DB.T"), 128u * 520 * 2);
  EXPECT_EQ(fs::file_size(dir / "date.T"), 5200u);
  EXPECT_EQ(fs::file_size(dir / "NAM.T"), 128u * 32);
  std::vector<float> slots = ParamSlots(dir);
  EXPECT_FLOAT_EQ(slots[1], 128);
  EXPECT_FLOAT_EQ(slots[2], 520);
  EXPECT_FLOAT_EQ(slots[20], 1);
  platform::DataDir d(dir);
  PeriodCalendar calendar(d);
  EXPECT_EQ(calendar.Read(520), "10/06/26  ");  // a Wednesday
  for (int p = 1; p <= 520; ++p) {
    unsigned w = WeekdayOf(calendar.Read(p));
    EXPECT_TRUE(w >= 1 && w <= 5) << p << " " << calendar.Read(p);
  }
  std::set<std::string> names;
  for (int s = 1; s <= 128; ++s) names.insert(ReadShareRecordAt(d, s).name);
  EXPECT_EQ(names.size(), 128u);
  PriceFile prices(d);
  EXPECT_GT(prices.ReadPrice(128, 520), 0.0f);
}

TEST_F(DemoToolTest, BadArgumentsAreRefused) {
  for (const char* args : {"--shares 0", "--shares 129", "--periods 521", "--seed x", "--bogus"}) {
    ToolResult r = Make(tmp / "bad", args);
    EXPECT_EQ(r.status, 2) << args;
  }
  EXPECT_FALSE(fs::exists(tmp / "bad" / "PARAM.T"));
}

TEST_F(DemoToolTest, InspectShowsRecordsReadably) {
  fs::path dir = tmp / "demo";
  ASSERT_EQ(Make(dir, "--seed 4").status, 0);
  platform::DataDir d(dir);
  float price = PriceFile(d).ReadPrice(3, 10);

  ToolResult rec = RunTool("tlx_inspect", Q(dir) + " DB.T --record 1050");
  EXPECT_EQ(rec.status, 0) << rec.output;
  EXPECT_NE(rec.output.find("record 1050 = share 3 period 10"), std::string::npos) << rec.output;
  EXPECT_NE(rec.output.find("price " + platform::NumberTextBare(price)), std::string::npos) << rec.output;

  ToolResult share = RunTool("tlx_inspect", Q(dir) + " db.t --share 3 --from 9 --to 10");
  EXPECT_EQ(share.status, 0);
  EXPECT_NE(share.output.find("share 3  \"" + ReadShareRecordAt(d, 3).name + "\""), std::string::npos)
      << share.output;
  EXPECT_NE(share.output.find("1050"), std::string::npos);
  EXPECT_EQ(share.output.find("1051"), std::string::npos);

  ToolResult nam = RunTool("tlx_inspect", Q(dir) + " NAM.T --share 1");
  EXPECT_NE(nam.output.find("\"FTSE 100 INDEX          \""), std::string::npos) << nam.output;
  ToolResult params = RunTool("tlx_inspect", Q(dir) + " PARAM.T");
  EXPECT_NE(params.output.find("slot  1  40\n"), std::string::npos) << params.output;
  ToolResult dates = RunTool("tlx_inspect", Q(dir) + " date.T --from 156");
  EXPECT_NE(dates.output.find("period 156  \"05/06/26  \""), std::string::npos) << dates.output;

  {
    // Share 2, period 3 of the first signal file.
    platform::RecordFile sig(dir / "SIG1.T", 22);
    const int16_t fields[11] = {1234, 1200, -10, 1190, 12, 5, 250, -300, 21, 1230, 1215};
    uint8_t buf[22];
    for (int i = 0; i < 11; ++i) platform::PutInt16(buf + 2 * i, fields[i]);
    sig.Write(523, buf);
  }
  ToolResult sig = RunTool("tlx_inspect", Q(dir) + " SIG1.T --share 2 --from 3 --to 3");
  EXPECT_EQ(sig.status, 0) << sig.output;
  for (const char* part : {"523", "123.4", "120", "-1", "119", "1.2", ".5", "250", "-300", "21", "Probable Buy",
                           "121.5"}) {
    EXPECT_NE(sig.output.find(part), std::string::npos) << part << "\n" << sig.output;
  }
  ToolResult wrongBlock = RunTool("tlx_inspect", Q(dir) + " SIG1.T --share 17");
  EXPECT_NE(wrongBlock.output.find("not in SIG1.T"), std::string::npos) << wrongBlock.output;

  ToolResult missing = RunTool("tlx_inspect", Q(dir) + " SIG2.T");
  EXPECT_EQ(missing.status, 2);
  EXPECT_FALSE(fs::exists(dir / "SIG2.T"));
}

}  // namespace
}  // namespace tlx::database
