// tlx_csv undo: the files of the last import, split or unit move put back byte for byte, one change
// after another, the last ten kept; a change cut short is finished by the start-up and then undone;
// files changed since are not overwritten unasked.
#include <gtest/gtest.h>

#include <functional>

#include "csv/csv_tool.h"
#include "database/catalogue.h"
#include "database/units.h"
#include "platform/data_dir.h"

namespace tlx::csvtest {
namespace {

using testing::TempDir;

const platform::DateTime kEnd{2026, 12, 18, 0, 0, 0};

// A system with signals and a holding of share 3.
fs::path System(const TempDir& tmp) {
  const fs::path dir = Demo(tmp, "s", {11, 6, 30, false, kEnd});
  SetHolding(dir, 3, 1000, 500);
  RunF4(dir);
  return dir;
}

std::string ImportArgs(const fs::path& dir, const fs::path& file) {
  // The quote files here are made up: the join check's moves are taken.
  return "import share " + Q(dir) + " " + Q(file) + " --accept-moves --code " +
         std::to_string(database::ReadShareRecordAt(platform::DataDir(dir), 3).indexCode);
}

// Share 3 of `dir` in steps of 1p (its prices are whole pence), as an older run could leave it.
void Coarsen(const fs::path& dir) {
  const platform::DataDir d(dir);
  platform::RecordFile db(d.Resolve(database::kPriceFile), 2);
  for (int p = 1; p <= 30; ++p) db.WriteInt16(database::BlockRecordNo(3, p), static_cast<int16_t>(db.ReadInt16(database::BlockRecordNo(3, p)) / 10));
  d.WriteAllAtomic(database::kUnitFile, "3 1 0 0\r\n");
}

TEST(CsvUndoTest, EachKindOfChangeIsPutBackByteForByte) {
  const struct {
    const char* what;
    std::function<void(const TempDir&, const fs::path&)> prepare;
    std::function<std::string(const TempDir&, const fs::path&)> args;
  } cases[] = {
      {"import",
       [](const TempDir& tmp, const fs::path& dir) {
         // Prices beyond 3276.7p, so that the share's unit moves too, and signals recomputed.
         WriteText(tmp / "q.csv", QuoteFile(dir, 3, [](int, int64_t v) { return PriceText(v * 4 + 3); }));
       },
       [](const TempDir& tmp, const fs::path& dir) { return ImportArgs(dir, tmp / "q.csv") + " --signals"; }},
      {"split", nullptr, [](const TempDir&, const fs::path& dir) { return "split " + Q(dir) + " --share 3 --date 2026-10-01 --ratio 3:1"; }},
      {"units", [](const TempDir&, const fs::path& dir) { Coarsen(dir); },
       [](const TempDir&, const fs::path& dir) { return "units " + Q(dir); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path dir = System(tmp);
    if (c.prepare) c.prepare(tmp, dir);
    const auto before = DataFiles(dir);
    ToolRun change = Csv(c.args(tmp, dir));
    ASSERT_EQ(change.status, 0) << change.output;
    ASSERT_NE(Differing(before, DataFiles(dir)), "");
    ToolRun list = Csv("undo " + Q(dir) + " --list");
    EXPECT_NE(list.output.find(std::string("0001  ")), std::string::npos) << list.output;
    EXPECT_NE(list.output.find(std::string("  ") + c.what + " "), std::string::npos) << list.output;
    ToolRun undo = Csv("undo " + Q(dir));
    ASSERT_EQ(undo.status, 0) << undo.output;
    EXPECT_NE(undo.output.find(std::string("undone: the ") + c.what + " of "), std::string::npos) << undo.output;
    EXPECT_EQ(Differing(before, DataFiles(dir)), "");
    EXPECT_NE(Csv("undo " + Q(dir) + " --list").output.find("no change is kept"), std::string::npos);
    ToolRun none = Csv("undo " + Q(dir));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("nothing to undo"), std::string::npos) << none.output;
  }
}

// Changes undone one after another, newest first; of twelve, the last ten are kept.
TEST(CsvUndoTest, UndoStepsBackAndTheLastTenAreKept) {
  TempDir tmp;
  const fs::path dir = System(tmp);
  std::vector<std::map<std::string, std::string>> states{DataFiles(dir)};
  for (int i = 1; i <= 12; ++i) {
    WriteText(tmp / "q.csv", QuoteFile(dir, 3, [i](int p, int64_t v) { return PriceText(v + (p % 3 == i % 3 ? i : 0)); }));
    ToolRun r = Csv(ImportArgs(dir, tmp / "q.csv"));
    ASSERT_EQ(r.status, 0) << r.output;
    states.push_back(DataFiles(dir));
  }
  const std::string list = Csv("undo " + Q(dir) + " --list").output;
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 10) << list;
  EXPECT_EQ(list.find("0002  "), std::string::npos) << list;
  EXPECT_EQ(list.rfind("0003  ", 0), 0u) << list;
  EXPECT_NE(list.find("0012  "), std::string::npos) << list;
  for (int i = 12; i >= 3; --i) {
    ToolRun r = Csv("undo " + Q(dir));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Differing(states[static_cast<size_t>(i - 1)], DataFiles(dir)), "") << "undo of import " << i;
  }
  EXPECT_EQ(Csv("undo " + Q(dir)).status, 1);
  EXPECT_EQ(Differing(states[2], DataFiles(dir)), "");
}

// An import cut short once its journal stands (a file it replaces was read-only) is finished when
// tlx_csv next starts, and then undone like a whole one.
TEST(CsvUndoTest, AnImportCutShortIsFinishedFirstAndThenUndone) {
  TempDir tmp;
  const fs::path dir = System(tmp);
  const auto before = DataFiles(dir);
  WriteText(tmp / "q.csv", QuoteFile(dir, 3, [](int, int64_t v) { return PriceText(v * 4 + 3); }));
  const int64_t want = Tenths(dir, 3, 9) * 4 + 3;
  fs::permissions(dir / "DB.T", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ToolRun cut = Csv(ImportArgs(dir, tmp / "q.csv") + " --signals");
  fs::permissions(dir / "DB.T", fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(cut.status, 2) << cut.output;
  ASSERT_TRUE(fs::exists(dir / "COMMIT.JNL"));
  EXPECT_NE(Differing(before, DataFiles(dir)), "");

  // The start-up finishes the import (the list changes nothing else) ...
  ToolRun list = Csv("undo " + Q(dir) + " --list");
  EXPECT_NE(list.output.find("import  DB.T SIG1.T"), std::string::npos) << list.output;
  EXPECT_FALSE(fs::exists(dir / "COMMIT.JNL"));
  EXPECT_EQ(Tenths(dir, 3, 9), want);
  // ... and the undo puts back what the import replaced.
  ToolRun undo = Csv("undo " + Q(dir));
  ASSERT_EQ(undo.status, 0) << undo.output;
  EXPECT_EQ(Differing(before, DataFiles(dir)), "");
}

// tlx at work on the directory afterwards (its signal generation) is no obstacle where it did not
// touch the change's files; a file changed since is not overwritten unless asked.
TEST(CsvUndoTest, FilesChangedSinceAreNotOverwrittenUnasked) {
  TempDir tmp;
  const fs::path dir = System(tmp);
  const auto before = DataFiles(dir);
  WriteText(tmp / "q.csv", QuoteFile(dir, 3, [](int, int64_t v) { return PriceText(v + 1); }));
  ASSERT_EQ(Csv(ImportArgs(dir, tmp / "q.csv")).status, 0);
  RunF4(dir);
  const auto afterF4 = DataFiles(dir);
  ASSERT_EQ(Csv("undo " + Q(dir)).status, 0);
  auto expected = before;
  for (const auto& [name, bytes] : afterF4) {
    if (name.rfind("SIG", 0) == 0 || name == "PARAM.T") expected[name] = bytes;
  }
  EXPECT_EQ(Differing(expected, DataFiles(dir)), "");

  ASSERT_EQ(Csv(ImportArgs(dir, tmp / "q.csv")).status, 0);
  const platform::DataDir d(dir);
  platform::RecordFile(d.Resolve(database::kPriceFile), 2).WriteInt16(database::BlockRecordNo(5, 2), 777);
  const auto edited = DataFiles(dir);
  ToolRun refused = Csv("undo " + Q(dir));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("DB.T has changed since the import of "), std::string::npos) << refused.output;
  EXPECT_EQ(Differing(edited, DataFiles(dir)), "");
  ToolRun forced = Csv("undo " + Q(dir) + " --force");
  EXPECT_EQ(forced.status, 0) << forced.output;
  EXPECT_EQ(Differing(expected, DataFiles(dir)), "");
}

// The undo folder is part of an untrusted directory: a link in its place is refused (and with it the
// change, before anything is written), and a list naming files outside the data files is not one.
TEST(CsvUndoTest, HostileUndoFoldersAreNeitherFollowedNorObeyed) {
  TempDir tmp;
  const fs::path dir = Demo(tmp, "s", {11, 6, 30, false, kEnd});
  WriteText(tmp / "q.csv", QuoteFile(dir, 3, [](int, int64_t v) { return PriceText(v + 1); }));
  const auto before = DataFiles(dir);

  fs::create_directories(tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", dir / "undo");
  ToolRun linked = Csv(ImportArgs(dir, tmp / "q.csv"));
  EXPECT_EQ(linked.status, 2) << linked.output;
  EXPECT_NE(linked.output.find("is not a folder"), std::string::npos) << linked.output;
  EXPECT_EQ(Differing(before, DataFiles(dir)), "");
  EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
  fs::remove(dir / "undo");

  for (const char* name : {"../PARAM.T", "COMMIT.JNL", "tlx.lock"}) {
    fs::create_directories(dir / "undo" / "0001-2027-01-04-093633-import");
    WriteText(dir / "undo" / "0001-2027-01-04-093633-import" / "CHANGE.TXT",
              std::string("tlx_csv undo 1\r\nwhat import\r\nfile ") + name + " - - 4 0123456789abcdef\r\n");
    ToolRun r = Csv("undo " + Q(dir));
    EXPECT_EQ(r.status, 1) << name << r.output;
    EXPECT_NE(r.output.find("nothing to undo"), std::string::npos) << name << r.output;
    EXPECT_EQ(Differing(before, DataFiles(dir)), "") << name;
  }
}

}  // namespace
}  // namespace tlx::csvtest
