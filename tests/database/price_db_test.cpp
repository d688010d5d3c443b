// The price database: record arithmetic, scaling, 16-bit limits and file growth.
#include "database/price_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/file_bytes.h"
#include "support/headless_machine.h"

namespace tlx::database {
namespace {

using testing::HeadlessMachine;

using testing::FileBytes;

// The file holds little-endian words. Both bytes go through uint8_t first because a plain char may
// be signed: 0xD2 would widen to a negative int and swamp the high byte. The bytes D2 04 thus give
// 0x04D2, which is 1234.
int16_t Int16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

TEST(BlockRecordNoTest, RecordsOfSharesAndSectors) {
  struct Case {
    int block, period;
    int64_t record;
  };
  // Records count from 1 and a block takes 520 of them, so the number is (block - 1) * 520 +
  // period: block 3, period 10 gives 1040 + 10 = 1050. The last case, 66560, no longer fits in 16
  // bits.
  const Case cases[] = {
      {1, 1, 1}, {1, 520, 520}, {2, 1, 521}, {3, 10, 1050}, {99, 520, 51480}, {128, 520, 66560},
  };
  for (const auto& c : cases) EXPECT_EQ(BlockRecordNo(c.block, c.period), c.record) << c.block << "/" << c.period;
}

TEST(IsPeriodDateTest, DaysOfTheCalendarInTheSystemsForm) {
  struct Case {
    const char* text;
    bool date;
  };
  for (const Case& c : {Case{"22/12/26", true}, Case{"1/2/03", true}, Case{" 05/01/27  ", true},
                        Case{"29/02/28", true}, Case{"29/02/00", true}, Case{"31/12/99", true},
                        Case{"31/01/27", true}, Case{"30/04/27", true},
                        Case{"next friday", false}, Case{"", false}, Case{"29/02/27", false},
                        Case{"29/02/98", false}, Case{"31/04/27", false}, Case{"32/01/27", false},
                        Case{"00/01/27", false}, Case{"10/00/27", false}, Case{"10/13/27", false},
                        Case{"1/2/3", false}, Case{"01/02/2003", false}, Case{"001/02/03", false},
                        Case{"01-02-03", false}, Case{"01/02/03x", false}, Case{"1 /2/03", false},
                        Case{"/02/03", false}, Case{"01//03", false}, Case{"-1/02/03", false}}) {
    EXPECT_EQ(IsPeriodDate(c.text), c.date) << '"' << c.text << '"';
  }
}

TEST(StoredPriceTest, TenthsRoundedHalfToEven) {
  struct Case {
    float price;
    int16_t stored;
  };
  const Case cases[] = {
      {123.45f, 1234},  // 1234.5 in single precision: the even neighbour
      {12.25f, 122},    {12.75f, 128}, {3000.0f, 30000}, {3276.7f, 32767}, {0.0f, 0},
      {0.04f, 0},       {0.06f, 1},    {-5.5f, -55},     {-3276.8f, -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(StoredPrice(c.price, 0), c.stored) << c.price;
  EXPECT_FLOAT_EQ(PriceOfSteps(1234, 0), 123.4f);
}

TEST(StoredPriceTest, ValuesBeyond16BitsAreOverflowNotWrapped) {
  // The first and third values lie just past the two ends: 3276.8 would need 32768 and -3276.9
  // would need -32769.
  for (float price : {3276.8f, 3300.0f, -3276.9f, 1e9f}) {
    try {
      StoredPrice(price, 0);
      ADD_FAILURE() << price << " was stored";
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.Number(), platform::ErrorNumber::kOverflow) << price;
    }
  }
  // Sector values are stored without the factor of ten, so their upper limit is 32767 itself and
  // not 3276.7.
  EXPECT_EQ(StoredSectorValue(32767.0f, 0), 32767);
  EXPECT_THROW(StoredSectorValue(32768.0f, 0), platform::RunError);
}

class PriceDbTest : public ::testing::Test {
 protected:
  std::filesystem::path PathOf(const char* name) { return m.dir / name; }
  HeadlessMachine m;
  // This refers into m, so it must stay declared after it: members are initialised in order of
  // declaration.
  shell::Tlx& t = m.t;
};

TEST_F(PriceDbTest, PriceRecordLiesAtItsOffset) {
  WritePrice(t, 3, 10, 123.45f);
  std::string bytes = FileBytes(PathOf("DB.T"));
  ASSERT_EQ(bytes.size(), 2100u);  // record 1050 is the last one
  EXPECT_EQ(Int16At(bytes, 2098), 1234);
  // The write landed far beyond the end of an empty file. The gap must be filled with zeros,
  // because a record nobody wrote has to read back as price 0.
  for (size_t i = 0; i < 2098; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_FLOAT_EQ(ReadPrice(t, 3, 10), 123.4f);
  EXPECT_FLOAT_EQ(ReadPrice(t, 3, 9), 0.0f);
}

TEST_F(PriceDbTest, SectorRecordOfTheLargestLayout) {
  WriteSectorValue(t, 99, 520, 1234.5f);  // rounded to the even neighbour
  std::string bytes = FileBytes(PathOf("DBSEC.T"));
  ASSERT_EQ(bytes.size(), 51480u * 2);
  EXPECT_EQ(Int16At(bytes, 51479u * 2), 1234);
  EXPECT_FLOAT_EQ(ReadSectorValue(t, 99, 520), 1234.0f);
  WriteSectorValue(t, 1, 1, 7.0f);
  EXPECT_EQ(FileBytes(PathOf("DBSEC.T")).size(), 51480u * 2);  // writing inside does not shrink
}

TEST_F(PriceDbTest, ReadingBeyondTheEndGivesZerosWithoutGrowingTheFile) {
  EXPECT_FLOAT_EQ(ReadPrice(t, 128, 520), 0.0f);
  EXPECT_FLOAT_EQ(ReadSectorValue(t, 50, 3), 0.0f);
  ReadPeriodDate(t, 27);
  EXPECT_EQ(t.PeriodDate, std::string(10, ' '));
  // file_size throws for a file that is not there, so these two checks also require that reading
  // created the files, though empty.
  EXPECT_EQ(std::filesystem::file_size(PathOf("DB.T")), 0u);
  EXPECT_EQ(std::filesystem::file_size(PathOf("date.T")), 0u);
}

TEST_F(PriceDbTest, FailedWriteLeavesTheRecordAlone) {
  WritePrice(t, 1, 1, 100.0f);
  EXPECT_THROW(WritePrice(t, 1, 1, 3276.8f), platform::RunError);
  EXPECT_THROW(WriteSectorValue(t, 1, 1, 40000.0f), platform::RunError);
  EXPECT_FLOAT_EQ(ReadPrice(t, 1, 1), 100.0f);
  // The value is refused before any record is written, so the sector file may be absent or empty,
  // but must hold no bytes.
  EXPECT_FALSE(std::filesystem::exists(PathOf("DBSEC.T")) && std::filesystem::file_size(PathOf("DBSEC.T")) > 0);
}

TEST_F(PriceDbTest, RunsOfPricesAreStoredAsOneAtATime) {
  const std::vector<float> run = {12.34f, 0.0f, 3276.7f, 99.95f};
  {
    PriceFile prices(t.Dir());
    prices.WritePrices(5, 518, std::vector<float>(run.begin(), run.begin() + 3));
    prices.WritePrices(6, 1, std::vector<float>(run.begin() + 3, run.end()));
    // A price that does not fit: nothing of the run is written.
    EXPECT_THROW(prices.WritePrices(6, 2, std::vector<float>{5.0f, 3276.8f}), platform::RunError);
  }
  const std::string runs = FileBytes(PathOf("DB.T"));
  std::filesystem::remove(PathOf("DB.T"));
  for (int i = 0; i < 3; ++i) WritePrice(t, 5, 518 + i, run[static_cast<size_t>(i)]);
  WritePrice(t, 6, 1, run[3]);
  EXPECT_EQ(runs, FileBytes(PathOf("DB.T")));
  PriceFile prices(t.Dir());
  std::vector<int16_t> stored(4);
  prices.ReadStoredRun(5, 517, stored);
  EXPECT_EQ(stored, (std::vector<int16_t>{0, 123, 0, 32767}));
}

TEST_F(PriceDbTest, EmptyPriceIsStoredAsZero) {
  WritePrice(t, 2, 1, 55.0f);
  WritePrice(t, 2, 1, 0.0f);
  // Share 2, period 1 is record 521, which starts after 520 records of two bytes.
  EXPECT_EQ(Int16At(FileBytes(PathOf("DB.T")), 520u * 2), 0);
  EXPECT_FLOAT_EQ(ReadPrice(t, 2, 1), 0.0f);
}

TEST_F(PriceDbTest, DateTextsArePaddedOrCutToTenCharacters) {
  // Period 2 goes first, so the write for period 1 must fill the gap before it without disturbing
  // the later record.
  WritePeriodDate(t, 2, "05/01/24");
  WritePeriodDate(t, 1, "31/12/2023 extra");
  std::string bytes = FileBytes(PathOf("date.T"));
  EXPECT_EQ(bytes, "31/12/202305/01/24  ");
  ReadPeriodDate(t, 2);
  EXPECT_EQ(t.PeriodDate, "05/01/24  ");
  PeriodCalendar calendar(t.Dir());
  EXPECT_EQ(calendar.Read(1), "31/12/2023");
  EXPECT_EQ(calendar.Read(3), std::string(10, ' '));
}

TEST_F(PriceDbTest, PeriodZeroIsABadRecordNumber) {
  // Share 1 with period 0 works out as record 0, one below the first valid number.
  EXPECT_THROW(ReadPrice(t, 1, 0), platform::RunError);
  EXPECT_THROW(WritePeriodDate(t, 0, "x"), platform::RunError);
}

TEST_F(PriceDbTest, FileNamesMatchWithoutRegardToCase) {
  {
    // The inner block closes the stream, so the two bytes are on disk before ReadPrice opens the
    // file.
    std::ofstream out(PathOf("db.t"), std::ios::binary);
    const char rec[] = {static_cast<char>(0xD2), 0x04};  // 1234
    out.write(rec, 2);
  }
  EXPECT_FLOAT_EQ(ReadPrice(t, 1, 1), 123.4f);
  WritePrice(t, 1, 2, 1.0f);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(m.dir.Path())) names.push_back(e.path().filename().string());
  // On a file system that tells case apart, a write under the program's own spelling would leave a
  // second file here.
  EXPECT_EQ(names, std::vector<std::string>{"db.t"});
}

TEST_F(PriceDbTest, LoadPriceSeriesReadsPeriodsUpToTheCurrentOne) {
  t.SysParam[2] = 3;
  for (int p = 1; p <= 4; ++p) WritePrice(t, 2, p, 10.0f * static_cast<float>(p));
  WritePrice(t, 1, 2, 999.0f);
  // The marker -1 differs from the prices written above, so a slot still holding it was not
  // touched by the load.
  t.PriceSeries.fill(-1.0f);
  LoadPriceSeries(t, 2);
  EXPECT_FLOAT_EQ(t.PriceSeries[1], 10.0f);
  EXPECT_FLOAT_EQ(t.PriceSeries[2], 20.0f);
  EXPECT_FLOAT_EQ(t.PriceSeries[3], 30.0f);
  EXPECT_FLOAT_EQ(t.PriceSeries[4], -1.0f);  // beyond slot 2: untouched
  EXPECT_FLOAT_EQ(t.PriceSeries[0], -1.0f);
}

}  // namespace
}  // namespace tlx::database
