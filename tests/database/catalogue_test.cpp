// The share and sector catalogues: record layouts, loading into the per-share arrays and the list.
#include "database/catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "core/text_kit.h"
#include "support/file_bytes.h"
#include "support/headless_machine.h"

namespace tlx::database {
namespace {

using testing::HeadlessMachine;

using testing::FileBytes;

TEST(ShareRecordTest, LayoutOfTheStoredRecord) {
  ShareRecord r{"ALBION", 22, 1234, -2, 30000};
  std::array<uint8_t, kShareRecordLength> buf{};
  EncodeShareRecord(r, {}, buf.data());
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 24), "ALBION" + std::string(18, ' '));
  const std::array<uint8_t, 8> numbers = {22, 0, 0xD2, 0x04, 0xFE, 0xFF, 0x30, 0x75};
  EXPECT_TRUE(std::equal(numbers.begin(), numbers.end(), buf.begin() + 24));
  ShareRecord back = DecodeShareRecord(buf.data(), {});
  EXPECT_EQ(back.name, "ALBION" + std::string(18, ' '));
  EXPECT_EQ(back.sectorNo, 22);
  EXPECT_EQ(back.indexCode, 1234);
  EXPECT_EQ(back.holding, -2);
  EXPECT_EQ(back.cost, 30000);
}

// The sector number sits in the two bytes after the name. A record of zero bytes must decode to a
// name of blanks, not of null characters, so that it compares equal to an empty name.
TEST(SectorRecordTest, LayoutOfTheStoredRecord) {
  std::array<uint8_t, kSectorRecordLength> buf{};
  EncodeSectorRecord({"BANKS", 61}, buf.data());
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 24), "BANKS" + std::string(19, ' '));
  EXPECT_EQ(buf[24], 61);
  EXPECT_EQ(buf[25], 0);
  std::array<uint8_t, kSectorRecordLength> zeros{};
  SectorRecord blank = DecodeSectorRecord(zeros.data());
  EXPECT_EQ(blank.name, std::string(24, ' '));
  EXPECT_EQ(blank.majorSector, 0);
}

TEST(MakeShareRecordTest, NameCutOrPaddedAndNumbersRounded) {
  ShareRecord r = MakeShareRecord("A NAME OF MORE THAN TWENTY-FOUR CHARACTERS", 2.5f, 1000.5f, 3.5f, -0.5f);
  EXPECT_EQ(r.name, "A NAME OF MORE THAN TWEN");
  EXPECT_EQ(r.sectorNo, 2);
  EXPECT_EQ(r.indexCode, 1000);
  EXPECT_EQ(MakeShareRecord("X", 1, 1, 1, 1).name, "X" + std::string(23, ' '));
  // The holding and cost are rounded as they are stored, in the share's units.
  std::array<uint8_t, kShareRecordLength> buf{};
  EncodeShareRecord(r, {}, buf.data());
  EXPECT_EQ(platform::GetInt16(buf.data() + 28), 4);
  EXPECT_EQ(platform::GetInt16(buf.data() + 30), 0);
  EXPECT_THROW(EncodeShareRecord(MakeShareRecord("X", 1, 1000, 40000.0f, 0), {}, buf.data()), platform::RunError);
  EncodeShareRecord(MakeShareRecord("X", 1, 1000, 40005.0f, 123456.0f), ShareUnits{0, 1, 2}, buf.data());
  EXPECT_EQ(platform::GetInt16(buf.data() + 28), 4000);  // 4000.5 steps of 10 shares, halves to even
  EXPECT_EQ(platform::GetInt16(buf.data() + 30), 1235);  // steps of 100 pounds
  ShareRecord back = DecodeShareRecord(buf.data(), ShareUnits{0, 1, 2});
  EXPECT_EQ(back.holding, 40000.0f);
  EXPECT_EQ(back.cost, 123500.0f);
}

class CatalogueTest : public ::testing::Test {
 protected:
  void AddShare(int n, const std::string& name, int16_t sector = 1, int16_t code = 1000) {
    WriteShareRecordAt(t.Dir(), n, ShareRecord{name, sector, code, 0, 0});
  }
  void AddShares(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "SHARE NAME %04d", i);
      AddShare(i, name);
    }
  }
  std::string At(int row, int col, size_t length) { return m.Row(row).substr(static_cast<size_t>(col), length); }
  void List(int count, shell::ListMode mode, shell::TextStyle style = {14, 1}) {
    t.ListCount = count;
    t.ListMode = mode;
    ShowShareNames(t, style);
  }
  HeadlessMachine m;
  shell::Tlx& t = m.t;
};

// The arrays are subscripted by the share number itself. The name in `t` holds only 15 characters,
// although the record keeps 24.
TEST_F(CatalogueTest, ReadShareRecordFillsTheShareArrays) {
  WriteShareRecordAt(t.Dir(), 2, ShareRecord{"HARCOURT LIFE ASSURANCE", 65, 6200, 500, 1200});
  t.ShareNo = 2;
  ReadShareRecord(t);
  EXPECT_EQ(t.ShareName, "HARCOURT LIFE A");
  EXPECT_FLOAT_EQ(t.ShareSectorNo[2], 65);
  EXPECT_FLOAT_EQ(t.ShareIndexCode[2], 6200);
  EXPECT_FLOAT_EQ(t.SharesHeld[2], 500);
  EXPECT_FLOAT_EQ(t.HoldingCost[2], 1200);
  EXPECT_FALSE(IsSuppressed(t, 2));
}

TEST_F(CatalogueTest, RecordsBeyondTheFileReadAsBlanks) {
  // A missing catalogue, then one that ends before the record.
  t.ShareSectorNo[5] = 9;
  // The 9 set beforehand shows that reading a missing record overwrites old values with 0.
  t.ShareNo = 5;
  ReadShareRecord(t);
  EXPECT_EQ(t.ShareName, std::string(15, ' '));
  EXPECT_FLOAT_EQ(t.ShareSectorNo[5], 0);
  AddShare(1, "ONLY ONE");
  {
    // The file now holds one full record of 32 bytes and 10 bytes of the second. What is there is
    // kept as the start of the name; the rest reads as blanks and zeros, so the index code is 0
    // and share 2 counts as suppressed.
    std::ofstream out(m.dir / "NAM.T", std::ios::binary | std::ios::app);
    out << "HALF A REC";  // a short last record
  }
  t.ShareNo = 2;
  ReadShareRecord(t);
  EXPECT_EQ(t.ShareName, "HALF A REC     ");
  EXPECT_FLOAT_EQ(t.ShareIndexCode[2], 0);
  EXPECT_TRUE(IsSuppressed(t, 2));
  EXPECT_EQ(ReadSectorRecordAt(t.Dir(), 40).name, std::string(24, ' '));
}

// The name comes from the argument and the numbers from the arrays. The old name is longer than
// the new one, so the 21 blanks prove that no tail of it is left. Record 2 starts at byte 32, and
// its neighbour must stay unchanged.
TEST_F(CatalogueTest, WriteShareRecordWritesTheWholeRecordFromTheArrays) {
  AddShare(1, "FIRST");
  AddShare(2, "OLD NAME THAT IS LONGER", 5, 5000);
  t.ShareSectorNo[2] = 22;
  t.ShareIndexCode[2] = 2161;
  t.SharesHeld[2] = 0;
  t.HoldingCost[2] = 0;
  WriteShareRecord(t, 2, "NEW");
  std::string bytes = FileBytes(m.dir / "NAM.T");
  ASSERT_EQ(bytes.size(), 64u);
  EXPECT_EQ(bytes.substr(32, 24), "NEW" + std::string(21, ' '));
  ShareRecord r = ReadShareRecordAt(t.Dir(), 2);
  EXPECT_EQ(r.sectorNo, 22);
  EXPECT_EQ(r.indexCode, 2161);
  EXPECT_EQ(ReadShareRecordAt(t.Dir(), 1).name.substr(0, 5), "FIRST");
}

TEST_F(CatalogueTest, ListOfTenSharesHasSevenEntriesPerColumn) {
  AddShares(10);
  List(10, shell::ListMode::kShares, {14, 1});
  EXPECT_EQ(At(2, 1, 19), " 1  SHARE NAME 0001");
  EXPECT_EQ(At(8, 1, 19), " 7  SHARE NAME 0007");
  EXPECT_EQ(At(9, 1, 19), std::string(19, ' '));
  EXPECT_EQ(At(2, 20, 19), " 8  SHARE NAME 0008");
  EXPECT_EQ(At(4, 20, 19), " 10 SHARE NAME 0010");
  EXPECT_EQ(m.machine.screen.At(2, 1).attr, 0x1E);
  // The cursor stands at the start of the line below the list.
  EXPECT_EQ(m.machine.screen.CursorRow(), 9);
  EXPECT_EQ(m.machine.screen.CursorCol(), 0);
}

TEST_F(CatalogueTest, ListGeometryByCount) {
  struct Case {
    int count;
    int entry;  // listed entry, 1-based
    int row, col;
    int cursorRow;  // 0-based
  };
  const Case cases[] = {
      {6, 5, 6, 1, 7},      // R = 2.5 rounds to 2: five entries per column
      {6, 6, 2, 20, 7},
      {14, 8, 2, 20, 9},    // R = 4.5 rounds to 4
      {18, 9, 10, 1, 11},   // R = 5.5 rounds to 6: nine per column
      {18, 10, 2, 20, 11},
      {78, 20, 21, 1, 22},  // twenty per column, W = 15
      {78, 61, 2, 58, 22},
      {78, 78, 19, 58, 22},
      {79, 21, 2, 16, 22},  // W = 11 from 79 entries
      {79, 61, 2, 46, 22},
      {128, 81, 2, 61, 22},
      {128, 100, 21, 61, 22},
  };
  for (const auto& c : cases) {
    HeadlessMachine fresh;
    for (int i = 1; i <= c.count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "SHARE NAME %04d", i);
      WriteShareRecordAt(fresh.t.Dir(), i, ShareRecord{name, 1, 1000, 0, 0});
    }
    fresh.t.ListCount = c.count;
    fresh.t.ListMode = shell::ListMode::kShares;
    ShowShareNames(fresh.t, {14, 1});
    char expected[32];
    std::snprintf(expected, sizeof expected, "%s%sSHARE NAME %04d", platform::NumberText(static_cast<float>(c.entry)).c_str(),
                  c.entry < 10 ? "  " : " ", c.entry);
    std::string e(expected);
    // With W = 11 the next column overwrites the end of a name.
    size_t visible = c.count > 78 ? 15 : e.size();
    EXPECT_EQ(fresh.Row(c.row).substr(static_cast<size_t>(c.col), visible), e.substr(0, visible))
        << c.count << " entries, entry " << c.entry;
    EXPECT_EQ(fresh.machine.screen.CursorRow(), c.cursorRow) << c.count;
  }
}

TEST_F(CatalogueTest, ListOf128SharesWrapsBackToTheFirstColumn) {
  AddShares(128);
  List(128, shell::ListMode::kShares);
  // Entries 101..120 overwrite the first column, 121..128 the second.
  EXPECT_EQ(At(2, 1, 15), " 101 SHARE NAME");
  EXPECT_EQ(At(21, 1, 15), " 120 SHARE NAME");
  EXPECT_EQ(At(2, 16, 15), " 121 SHARE NAME");
  EXPECT_EQ(At(9, 16, 15), " 128 SHARE NAME");
  // Each entry overwrites the start of the entry to its right.
  EXPECT_EQ(At(10, 1, 20), " 109 SHARE NAME 0109");
  EXPECT_EQ(At(10, 21, 10), "HARE NAME ");  // what is left of entry 29
  EXPECT_EQ(At(2, 46, 15), " 61 SHARE NAME ");
  EXPECT_EQ(At(22, 1, 10), std::string(10, ' '));
  EXPECT_EQ(m.machine.screen.CursorRow(), 22);
}

TEST_F(CatalogueTest, SuppressedSharesAreListedOnlyForRevision) {
  AddShares(5);
  AddShare(3, "SUPPRESSED ONE", 1, 0);
  List(5, shell::ListMode::kShares);
  EXPECT_EQ(At(2, 1, 8), " 1  SHAR");
  EXPECT_EQ(At(3, 1, 8), " 2  SHAR");
  EXPECT_EQ(At(4, 1, 8), " 4  SHAR");
  EXPECT_EQ(At(5, 1, 8), " 5  SHAR");
  m.machine.screen.Fill(' ', 0x07);
  List(5, shell::ListMode::kSharesWithSuppressed);
  EXPECT_EQ(At(4, 1, 18), " 3  SUPPRESSED ONE");
  EXPECT_EQ(At(6, 1, 8), " 5  SHAR");
}

TEST_F(CatalogueTest, RecordsNotInUseAreNeverListed) {
  AddShare(1, " BLANK FIRST");
  AddShare(2, "3I GROUP");
  AddShare(3, "@ SIGN");  // code 64: below "A"
  AddShare(4, "abbey lower");
  AddShare(5, "ZETA");
  for (shell::ListMode mode : {shell::ListMode::kShares, shell::ListMode::kSharesWithSuppressed}) {
    m.machine.screen.Fill(' ', 0x07);
    List(6, mode);  // record 6 is beyond the file
    EXPECT_EQ(At(2, 1, 15), " 4  abbey lower") << static_cast<int>(mode);
    EXPECT_EQ(At(3, 1, 8), " 5  ZETA") << static_cast<int>(mode);
    EXPECT_EQ(At(4, 1, 8), std::string(8, ' ')) << static_cast<int>(mode);
  }
}

TEST_F(CatalogueTest, MissingCatalogueListsNothing) {
  List(5, shell::ListMode::kShares);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(m.Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(m.machine.screen.CursorRow(), 7);
}

TEST_F(CatalogueTest, SectorListLeavesOutSectorsNotInUse) {
  WriteSectorRecordAt(t.Dir(), 1, {"CAPITAL GOODS", 1});
  WriteSectorRecordAt(t.Dir(), 2, {"UNUSED", 0});
  WriteSectorRecordAt(t.Dir(), 3, {"WITHDRAWN", -1});
  WriteSectorRecordAt(t.Dir(), 5, {"MECHANICAL ENGINEERING", 1});
  List(5, shell::ListMode::kSectors);
  EXPECT_EQ(At(2, 1, 19), " 1  CAPITAL GOODS  ");
  EXPECT_EQ(At(3, 1, 20), " 5  MECHANICAL ENGI ");  // cut to 15 characters
  EXPECT_EQ(At(4, 1, 5), std::string(5, ' '));
  // With more than 78 entries the names are cut to 11 characters.
  m.machine.screen.Fill(' ', 0x07);
  List(99, shell::ListMode::kSectors);
  EXPECT_EQ(At(3, 1, 17), " 5  MECHANICAL   ");
}

}  // namespace
}  // namespace tlx::database
