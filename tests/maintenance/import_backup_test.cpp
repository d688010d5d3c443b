// The additional data import (where the drive letter points, the shares and prices it copies, what it
// refuses and the failures that stop it before anything changes) and the backup into TBAK.
#include "maintenance/import_backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "demo/demo_system.h"
#include "database/price_db.h"
#include "database/units.h"
#include "frontend/headless_front_end.h"
#include "platform/clock.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/number_format.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "core/text_kit.h"
#include "core/tlx.h"
#include "support/file_bytes.h"
#include "support/headless_machine.h"
#include "support/routine_system.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "support/unprivileged.h"

namespace tlx::database {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;

// The screen's lines, right-trimmed.
std::vector<std::string> Lines(const std::string& text) { return testing::TrimmedLines(text); }

bool HasLine(const std::string& screen, const std::string& want) { return testing::HasLine(Lines(screen), want); }

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Sets an environment variable for one test and puts the old state back afterwards.
class EnvGuard {
 public:
  EnvGuard(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ~EnvGuard() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A data directory T inside a temporary directory, so that TBAK and the drive directories beside
// it belong to the test.
class ImportBackupTest : public ::testing::Test {
 protected:
  ImportBackupTest()
      : data(root.Path() / "T"),
        clock(platform::DateTime{2026, 12, 22, 9, 30, 0}),
        machine(frontEnd, clock, data, std::nullopt),
        t(machine) {
    fs::create_directory(data);
  }

  // A system of `shares` shares and `periods` periods; share s holds the stored price 10 x s + 1 in
  // every period.
  void MakeSystem(int shares, int periods) {
    testing::RoutineSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.params = {{17, 1}};
    sys.dated = false;
    sys.share = [](int s) { return ShareRecord{"SYSTEM SHARE " + std::to_string(s), 5, 1000, 0, 0}; };
    sys.stored = [](int s, int) { return static_cast<int16_t>(10 * s + 1); };
    testing::MakeRoutineSystem(t, sys);
  }

  // A data disk in `dir` with `shares` shares of `periods` periods: its param.T begins with
  // `paramFirstLine`, share s is named "DISK SHARE s" with sector s, index code 2000 + s, holding
  // 10 x s and cost 20 x s, and its price record of period u is stored as 100 x s + u. The files are
  // spelt PARAM.T, NAM.T and db.t.
  static void MakeDisk(const fs::path& dir, const std::string& paramFirstLine, int shares, int periods) {
    fs::create_directories(dir);
    std::string param = paramFirstLine + "\r\n";
    for (int i = 2; i <= 60; ++i) param += "0\r\n";
    WriteText(dir / "PARAM.T", param);
    platform::DataDir disk(dir);
    for (int s = 1; s <= shares; ++s) {
      WriteShareRecordAt(disk, s,
                         ShareRecord{"DISK SHARE " + std::to_string(s), static_cast<int16_t>(s),
                                     static_cast<int16_t>(2000 + s), static_cast<float>(10 * s),
                                     static_cast<float>(20 * s)});
    }
    platform::RecordFile prices(dir / "db.t", 2);
    for (int s = 1; s <= shares; ++s) {
      for (int u = 1; u <= periods; ++u) prices.WriteInt16(BlockRecordNo(s, u), static_cast<int16_t>(100 * s + u));
    }
  }

  // A fresh system of 10 shares and 3 periods and, in the directory A beside it, a fresh disk of 4
  // shares of 3 periods; returns the disk's directory.
  fs::path FreshSystemAndDisk() {
    fs::remove_all(data);
    fs::create_directory(data);
    MakeSystem(10, 3);
    fs::path disk = root.Path() / "A";
    fs::remove_all(disk);
    MakeDisk(disk, "4", 4, 3);
    return disk;
  }

  // Runs the import on the script; true when it returned (false when the script ran out first).
  bool Import(std::string_view script) {
    return testing::RunsToTheEnd(frontEnd, script, [&] { ImportAdditionalData(t); });
  }
  bool Backup(std::string_view script) {
    return testing::RunsToTheEnd(frontEnd, script, [&] { BackUpData(t); });
  }

  float SavedShares() { return testing::SavedParam(machine, 1); }
  std::string Screen() const { return machine.screen.ToUtf8(); }
  std::string At(int row, int col, size_t length) const {
    std::string line = machine.screen.RowBytes(row);
    line.resize(80, ' ');
    return line.substr(static_cast<size_t>(col), length);
  }
  // The data files of the system and of the disk, to show that a step changed nothing.
  std::vector<std::string> Snapshot(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    for (const auto& p : names) out.push_back(p.filename().string() + "=" + FileBytes(p));
    return out;
  }

  testing::TempDir root;
  fs::path data;
  frontend::HeadlessFrontEnd frontEnd;
  platform::FixedClock clock;
  platform::Machine machine;
  shell::Tlx t;
};

TEST_F(ImportBackupTest, DriveLetterNamesADirectory) {
  fs::create_directory(root.Path() / "c");
  EnvGuard noA("TLX_DRIVE_A", std::nullopt);
  EnvGuard emptyB("TLX_DRIVE_B", "");
  EnvGuard noC("TLX_DRIVE_C", std::nullopt);
  EnvGuard mappedD("TLX_DRIVE_D", "/media/floppy");
  struct Case {
    const char* answer;
    fs::path want;
  } cases[] = {
      {"A", root.Path() / "A"},
      {"a:", root.Path() / "A"},
      {"anything", root.Path() / "A"},
      {"b:\\", root.Path() / "B"},       // an empty mapping counts as none
      {"C", root.Path() / "c"},          // an existing directory spelt in lower case
      {"d", "/media/floppy"},
      {"D:", "/media/floppy"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataDiskDirectory(t.Dir(), machine.env, c.answer), c.want) << c.answer;

  for (const char* answer : {"", ":", "1", "\\", ".."}) {
    try {
      DataDiskDirectory(t.Dir(), machine.env, answer);
      ADD_FAILURE() << answer;
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.Number(), platform::ErrorNumber::kPathNotFound) << answer;
    }
  }
}

TEST_F(ImportBackupTest, BackupDirectoryIsTbakBesideTheDataDirectory) {
  EXPECT_EQ(BackupDirectory(t.Dir()), root.Path() / "TBAK");
  EXPECT_EQ(BackupDirectory(platform::DataDir(data.string() + "/")), root.Path() / "TBAK");
  fs::create_directory(root.Path() / "tbak");
  EXPECT_EQ(BackupDirectory(t.Dir()), root.Path() / "tbak");
}

TEST_F(ImportBackupTest, SixShareDiskOntoTenSharesAppendsSharesElevenToFifteen) {
  MakeSystem(10, 30);
  DemoOptions o;
  o.seed = 7;
  o.shares = 6;
  o.periods = 40;  // ten periods more than the system: they stay behind
  o.lastDate = {2026, 6, 10, 0, 0, 0};
  fs::path disk = root.Path() / "A";
  WriteDemoSystem(disk, o);
  auto diskBefore = Snapshot(disk);
  std::string namBefore = FileBytes(data / "NAM.T");
  std::string dbBefore = FileBytes(data / "DB.T");

  EnvGuard noA("TLX_DRIVE_A", std::nullopt);
  ASSERT_TRUE(Import("a<Enter>{screen wait}x{screen done}y"));

  EXPECT_FLOAT_EQ(t.SysParam[1], 15);
  EXPECT_FLOAT_EQ(SavedShares(), 15);

  std::string nam = FileBytes(data / "NAM.T");
  std::string diskNam = FileBytes(disk / "NAM.T");
  ASSERT_EQ(nam.size(), 15u * 32);
  EXPECT_EQ(nam.substr(0, namBefore.size()), namBefore);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(nam.substr((10u + s - 1) * 32, 32), diskNam.substr(static_cast<size_t>(s) * 32, 32)) << s;
    ShareRecord r = DecodeShareRecord(reinterpret_cast<const uint8_t*>(diskNam.data()) + s * 32, {});
    auto n = static_cast<size_t>(10 + s);
    EXPECT_FLOAT_EQ(t.ShareSectorNo[n], r.sectorNo) << s;
    EXPECT_FLOAT_EQ(t.ShareIndexCode[n], r.indexCode) << s;
  }

  PriceFile prices(t.Dir());
  platform::RecordFile diskPrices(disk / "DB.T", 2);
  // The disk's share 3, period 7 (record 1047) becomes share 12, period 7 (record 5727); the disk's
  // share 2, period 7 (record 527) becomes share 11, period 7 (record 5207).
  EXPECT_EQ(prices.File().ReadInt16(5727), diskPrices.ReadInt16(1047));
  EXPECT_EQ(prices.File().ReadInt16(5207), diskPrices.ReadInt16(527));
  EXPECT_NE(diskPrices.ReadInt16(1047), diskPrices.ReadInt16(527));
  for (int s = 1; s <= 5; ++s) {
    for (int u = 1; u <= 30; ++u) {
      ASSERT_EQ(prices.ReadStored(10 + s, u), diskPrices.ReadInt16(BlockRecordNo(s + 1, u))) << s << " " << u;
    }
  }
  // Nothing after period 30 was written: the file ends with share 15's period 30.
  EXPECT_EQ(fs::file_size(data / "DB.T"), (520u * 14 + 30) * 2);
  EXPECT_EQ(FileBytes(data / "DB.T").substr(0, dbBefore.size()), dbBefore);
  EXPECT_EQ(Snapshot(disk), diskBefore);  // the disk is only read

  const auto& dumps = frontEnd.Dumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE(HasLine(dumps[0].text, "What is source drive to read data from ? a"));
  EXPECT_TRUE(HasLine(dumps[0].text, "Ensure that floppy disc with extra share data is in drive. Press any key to cont"));
  EXPECT_TRUE(HasLine(dumps[0].text, "inue"));
  EXPECT_EQ(Lines(dumps[0].text).at(2), "What is source drive to read data from ? a");  // after two empty lines
  auto done = Lines(dumps[1].text);
  EXPECT_EQ(done.at(9), "   Additional Data Import Routine Complete");
  EXPECT_EQ(done.at(13), "   Historic Signals need to be generated for Extra Shares");
  EXPECT_EQ(done.at(15), "   Invoke Signal Generation Routine for these Extra Shares (F4)");
  EXPECT_EQ(done.at(19), "   Press any Key to continue");
  // The last progress line was cleared with the rest of the screen.
  EXPECT_EQ(done.at(21), "");
}

// The disk's units come with its shares, so a share kept there in whole pence and steps of 10 shares
// reads the same here; a system and a disk without units files keep having none.
TEST_F(ImportBackupTest, ImportedSharesKeepTheirUnits) {
  EnvGuard noA("TLX_DRIVE_A", std::nullopt);
  MakeSystem(4, 10);
  fs::path disk = root.Path() / "A";
  MakeDisk(disk, "2", 2, 10);
  ASSERT_TRUE(Import("a<Enter>xy"));
  EXPECT_FALSE(t.Dir().Exists(kUnitFile));

  MakeSystem(4, 10);
  MakeDisk(disk, "3", 3, 10);
  UnitTable diskUnits;
  diskUnits.Set(3, ShareUnits{1, 1, 0});
  diskUnits.Save(platform::DataDir(disk));
  ASSERT_TRUE(Import("a<Enter>xy"));
  const UnitTable units = UnitTable::Load(t.Dir());
  EXPECT_EQ(units.Of(5), ShareUnits{});
  EXPECT_EQ(units.Of(6), (ShareUnits{1, 1, 0}));  // disk share 3
  EXPECT_FLOAT_EQ(PriceFile(t.Dir()).ReadPrice(6, 4), 304.0f);  // stored 304 in whole pence
  EXPECT_FLOAT_EQ(PriceFile(t.Dir()).ReadPrice(5, 4), 20.4f);
  EXPECT_FLOAT_EQ(ReadShareRecordAt(t.Dir(), 6).holding, 300.0f);  // stored 30 steps of 10
  EXPECT_FLOAT_EQ(t.SharesHeld[6], 300.0f);
}

// The backup carries the unit file, and its absence: a unit file an earlier backup left in TBAK
// would have the backup's prices read at its scale once the directory has none.
TEST_F(ImportBackupTest, BackupCarriesTheUnitFileAndItsAbsence) {
  MakeSystem(2, 5);
  UnitTable units;
  units.Set(2, ShareUnits{1, 0, 0});
  units.Save(t.Dir());
  ASSERT_TRUE(Backup("x"));
  const fs::path tbak = root.Path() / "TBAK";
  EXPECT_EQ(FileBytes(tbak / "UNITS.T"), "2 1 0 0\r\n");
  EXPECT_EQ(FileBytes(tbak / "DB.T"), FileBytes(data / "DB.T"));

  t.Dir().Remove(kUnitFile);
  ASSERT_TRUE(Backup("x"));
  EXPECT_FALSE(fs::exists(tbak / "UNITS.T"));
  EXPECT_EQ(FileBytes(tbak / "DB.T"), FileBytes(data / "DB.T"));
  EXPECT_TRUE(UnitTable::Load(platform::DataDir(tbak)).AllFinest());
}

TEST_F(ImportBackupTest, DiskWithOnlyTheIndexImportsNothing) {
  MakeSystem(10, 4);
  MakeDisk(root.Path() / "A", "1", 1, 4);
  auto before = Snapshot(data);
  ASSERT_TRUE(Import("A<Enter>xy"));
  EXPECT_FLOAT_EQ(t.SysParam[1], 10);
  EXPECT_FLOAT_EQ(SavedShares(), 10);
  EXPECT_EQ(Snapshot(data), before);  // PARAM.T rewritten as it stood
  EXPECT_EQ(At(9, 3, 39), "Additional Data Import Routine Complete");
}

TEST_F(ImportBackupTest, DiskWithFewerPeriodsGivesNoPriceForTheRest) {
  MakeSystem(2, 30);
  fs::path disk = root.Path() / "elsewhere" / "floppy";
  MakeDisk(disk, " 3 ", 3, 20);
  EnvGuard mapped("TLX_DRIVE_B", disk.string());
  ASSERT_TRUE(Import("b:<Enter>xy"));
  EXPECT_FLOAT_EQ(SavedShares(), 4);
  PriceFile prices(t.Dir());
  for (int u = 1; u <= 30; ++u) {
    // Disk share 2 becomes share 3 (its later periods lie in a hole of the disk's file), disk share 3
    // becomes share 4 (its later periods lie beyond the end of the file).
    EXPECT_EQ(prices.ReadStored(3, u), u <= 20 ? 200 + u : 0) << u;
    EXPECT_EQ(prices.ReadStored(4, u), u <= 20 ? 300 + u : 0) << u;
  }
  EXPECT_EQ(prices.ReadStored(2, 30), 21);
  ShareRecord r = ReadShareRecordAt(t.Dir(), 4);
  EXPECT_EQ(r.name, "DISK SHARE 3" + std::string(12, ' '));
  EXPECT_EQ(r.sectorNo, 3);
  EXPECT_EQ(r.indexCode, 2003);
  EXPECT_EQ(r.holding, 30);
  EXPECT_EQ(r.cost, 60);
  EXPECT_FLOAT_EQ(t.SharesHeld[4], 30);
  EXPECT_FLOAT_EQ(t.HoldingCost[4], 60);
  EXPECT_EQ(t.ShareNo, 4);
  EXPECT_EQ(t.ShareName, "DISK SHARE 3   ");
}

// The report lines before the prices are copied, seen on the screen that a failure leaves: the
// system's DB.T cannot be opened (it is a directory). The parameters are saved only at the end, so
// PARAM.T keeps the old number of shares.
TEST_F(ImportBackupTest, ReportLinesStandUntilTheScreenIsCleared) {
  struct Case {
    const char* diskShares;
    int shares;
    std::vector<std::string> lines;
  } cases[] = {
      {"1", 1, {"Database increasing by  0  from  10  to  10", "Wait whilst data is extracted for prices"}},
      {"3", 3,
       {"Database increasing by  2  from  10  to  12", "Extra Share 1  11 DISK SHARE 2",
        "Extra Share 2  12 DISK SHARE 3", "Wait whilst data is extracted for prices"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(data);
    fs::create_directory(data);
    MakeSystem(10, 3);
    fs::remove(data / "DB.T");
    fs::create_directory(data / "DB.T");
    fs::remove_all(root.Path() / "A");
    MakeDisk(root.Path() / "A", c.diskShares, c.shares, 3);
    EXPECT_THROW(Import("A<Enter>x"), platform::RunError) << c.diskShares;
    for (const auto& line : c.lines) EXPECT_TRUE(HasLine(Screen(), line)) << line;
    EXPECT_FLOAT_EQ(SavedShares(), 10) << c.diskShares;
  }
}

TEST_F(ImportBackupTest, ImportBeyondTheCapacityOrWithoutSharesIsRefused) {
  struct Case {
    int shares;
    const char* diskLine;
    int diskShares;
    bool imported;
    std::vector<std::string> lines;
  } cases[] = {
      {120, "9", 9, true, {"   Additional Data Import Routine Complete"}},
      {120, "10", 10, false,
       {"Database cannot increase by  9  from  120  to  129", "The system holds at most 128 shares.",
        "Nothing has been imported.", "Press any Key to continue"}},
      {128, "2", 2, false, {"Database cannot increase by  1  from  128  to  129"}},
      {10, "0", 1, false,
       {"Data disk shows  0 shares; it holds no share data.", "Nothing has been imported.",
        "Press any Key to continue"}},
      {10, "-4", 1, false, {"Data disk shows -4 shares; it holds no share data."}},
      {10, "xyz", 1, false, {"Data disk shows  0 shares; it holds no share data."}},
  };
  for (const auto& c : cases) {
    fs::remove_all(data);
    fs::create_directory(data);
    machine.screen.Fill(' ', 0x07);
    MakeSystem(c.shares, 2);
    fs::remove_all(root.Path() / "A");
    MakeDisk(root.Path() / "A", c.diskLine, c.diskShares, 2);
    auto before = Snapshot(data);
    frontEnd.AddScript("A<Enter>x{screen}y");
    size_t dumps = frontEnd.Dumps().size();
    ImportAdditionalData(t);
    ASSERT_EQ(frontEnd.Dumps().size(), dumps + 1);
    std::string seen = frontEnd.Dumps().back().text;
    for (const auto& line : c.lines) EXPECT_TRUE(HasLine(seen, line)) << c.diskLine << ": " << line;
    if (c.imported) {
      EXPECT_FLOAT_EQ(SavedShares(), static_cast<float>(c.shares + c.diskShares - 1)) << c.diskLine;
    } else {
      EXPECT_FLOAT_EQ(t.SysParam[1], static_cast<float>(c.shares)) << c.diskLine;
      EXPECT_EQ(Snapshot(data), before) << c.diskLine;
      EXPECT_EQ(seen.find("Database increasing"), std::string::npos) << c.diskLine;
    }
  }
}

TEST_F(ImportBackupTest, MissingDiskOrDiskFileIsFatalBeforeAnythingChanges) {
  struct Case {
    const char* remove;  // the disk file (or directory) taken away
    int number;
    const char* named;
  } cases[] = {
      {"PARAM.T", platform::ErrorNumber::kFileNotFound, "param.T not found"},
      {"NAM.T", platform::ErrorNumber::kFileNotFound, "nam.T not found"},
      {"db.t", platform::ErrorNumber::kFileNotFound, "DB.T not found"},
      {".", platform::ErrorNumber::kPathNotFound, "no data disk in drive A:"},  // A is a file
  };
  for (const auto& c : cases) {
    const fs::path disk = FreshSystemAndDisk();
    if (std::string(c.remove) == ".") {
      fs::remove_all(disk);
      WriteText(disk, "not a disk");
    } else {
      fs::remove(disk / c.remove);
    }
    auto systemBefore = Snapshot(data);
    auto diskBefore = fs::exists(disk) ? Snapshot(disk) : std::vector<std::string>{};

    frontEnd.AddScript("A<Enter>x");
    try {
      ImportAdditionalData(t);
      ADD_FAILURE() << c.remove;
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.Number(), c.number) << c.remove;
      std::string what = e.what();
      EXPECT_NE(what.find(c.named), std::string::npos) << what;
      EXPECT_NE(what.find(disk.string()), std::string::npos) << what;
      EXPECT_THROW(shell::HandleRunError(t, e), platform::ProgramEnd);
      EXPECT_TRUE(HasLine(Screen(), "Fatal Error")) << c.remove;
      EXPECT_NE(Screen().find(c.named), std::string::npos) << c.remove;
    }
    EXPECT_FLOAT_EQ(t.SysParam[1], 10) << c.remove;
    EXPECT_EQ(Snapshot(data), systemBefore) << c.remove;
    if (fs::is_directory(disk)) EXPECT_EQ(Snapshot(disk), diskBefore) << c.remove;  // nothing created there
    else EXPECT_EQ(FileBytes(disk), "not a disk") << c.remove;
  }
}

// A disk whose nam.T or DB.T is shorter than its param.T says is refused with a message and changes
// nothing (a 40-byte nam.T used to import three shares of NUL names, an empty DB.T all-zero prices).
TEST_F(ImportBackupTest, ShortDiskFilesAreRefusedAndNothingChanges) {
  const struct {
    const char* file;
    size_t keep;  // bytes left in the file
    const char* line;
  } cases[] = {
      {"NAM.T", 40, "nam.T on the data disk holds 40 bytes; 4 shares need 128."},
      {"NAM.T", 0, "nam.T on the data disk holds 0 bytes; 4 shares need 128."},
      {"db.t", 0, "DB.T on the data disk holds 0 bytes; 4 shares need at least 3122."},
      {"db.t", 3120, "DB.T on the data disk holds 3120 bytes; 4 shares need at least 3122."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.keep) + " bytes");
    machine.screen.Fill(' ', 0x07);
    const fs::path disk = FreshSystemAndDisk();
    fs::resize_file(disk / c.file, c.keep);
    auto before = Snapshot(data);
    frontEnd.AddScript("A<Enter>x{screen}y");
    size_t dumps = frontEnd.Dumps().size();
    ImportAdditionalData(t);
    ASSERT_EQ(frontEnd.Dumps().size(), dumps + 1);
    const std::string seen = frontEnd.Dumps().back().text;
    EXPECT_TRUE(HasLine(seen, c.line)) << seen;
    EXPECT_TRUE(HasLine(seen, "The data disk is incomplete. Nothing has been imported.")) << seen;
    EXPECT_EQ(seen.find("Database increasing"), std::string::npos);
    EXPECT_FLOAT_EQ(t.SysParam[1], 10);
    EXPECT_EQ(Snapshot(data), before);
  }
  // A disk holding exactly the first period of its last share is complete (the rest reads as 0).
  fs::resize_file(root.Path() / "A" / "db.t", 3122);
  ASSERT_TRUE(Import("A<Enter>xy"));
  EXPECT_FLOAT_EQ(SavedShares(), 13);
}

// A disk file that ends inside a record, or short of the records of the periods its param.T shows
// for its last share, is refused with nothing written (a DB.T of 4,162 bytes for 5 shares of 30
// periods used to import share 5 with one price; one byte short, the last price came in halved).
TEST_F(ImportBackupTest, DiskShortOfItsPeriodsOrInsideARecordIsRefused) {
  EnvGuard noA("TLX_DRIVE_A", std::nullopt);
  const struct {
    const char* file;
    size_t keep;
    std::vector<std::string> lines;
  } cases[] = {
      {"DB.T", 4162, {"DB.T on the data disk holds 4162 bytes; 5 shares need at least 4220."}},
      {"DB.T", 4219,
       {"DB.T on the data disk holds 4219 bytes; it ends inside a record of 2.",
        "DB.T on the data disk holds 4219 bytes; 5 shares need at least 4220."}},
      {"NAM.T", 5 * 32 + 5, {"nam.T on the data disk holds 165 bytes; it ends inside a record of 32."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.keep) + " bytes");
    fs::remove_all(data);
    fs::create_directory(data);
    MakeSystem(10, 30);
    const fs::path disk = root.Path() / "A";
    fs::remove_all(disk);
    DemoOptions o;
    o.seed = 11;
    o.shares = 5;
    o.periods = 30;
    o.lastDate = {2026, 6, 10, 0, 0, 0};
    WriteDemoSystem(disk, o);
    ASSERT_EQ(fs::file_size(disk / "DB.T"), 4220u);
    fs::resize_file(disk / c.file, c.keep);
    machine.screen.Fill(' ', 0x07);
    machine.console.Locate(1, 1);
    const auto before = Snapshot(data);
    frontEnd.AddScript("A<Enter>x{screen}y");
    const size_t dumps = frontEnd.Dumps().size();
    ImportAdditionalData(t);
    ASSERT_EQ(frontEnd.Dumps().size(), dumps + 1);
    const std::string seen = frontEnd.Dumps().back().text;
    for (const auto& line : c.lines) EXPECT_TRUE(HasLine(seen, line)) << line << "\n" << seen;
    EXPECT_TRUE(HasLine(seen, "The data disk is incomplete. Nothing has been imported.")) << seen;
    EXPECT_FLOAT_EQ(t.SysParam[1], 10);
    EXPECT_EQ(Snapshot(data), before);
  }
}

// A disk directory or disk file that is there but cannot be read says so, rather than "not found".
TEST_F(ImportBackupTest, UnreadableDiskIsReportedAsPermissionDenied) {
  for (const char* locked : {".", "NAM.T"}) {
    SCOPED_TRACE(locked);
    const fs::path disk = FreshSystemAndDisk();
    fs::permissions(root.Path(), fs::perms::all);
    fs::permissions(disk / locked, fs::perms::none);
    const std::string what = testing::RunUnprivileged([&]() -> std::string {
      frontEnd.AddScript("A<Enter>x");
      try {
        ImportAdditionalData(t);
      } catch (const platform::RunError& e) {
        return std::to_string(e.Number()) + " " + e.what();
      } catch (...) {
      }
      return "no run-time failure";
    });
    fs::permissions(disk / locked, fs::perms::owner_all);
    EXPECT_EQ(what.rfind("70 ", 0), 0u) << what;
    EXPECT_NE(what.find("Permission denied"), std::string::npos) << what;
    EXPECT_EQ(what.find("not found"), std::string::npos) << what;
  }
}

TEST_F(ImportBackupTest, EmptyDiskParamFileIsFatal) {
  MakeSystem(10, 3);
  MakeDisk(root.Path() / "A", "4", 4, 3);
  WriteText(root.Path() / "A" / "PARAM.T", "");
  auto before = Snapshot(data);
  frontEnd.AddScript("A<Enter>x");
  try {
    ImportAdditionalData(t);
    ADD_FAILURE();
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Number(), platform::ErrorNumber::kInputPastEnd);
    EXPECT_NE(std::string(e.what()).find("param.T"), std::string::npos);
  }
  EXPECT_EQ(Snapshot(data), before);
}

TEST_F(ImportBackupTest, BackupCopiesTheDotTFilesIntoANewTbak) {
  WriteText(data / "PARAM.T", "10\r\n");
  WriteText(data / "DB.T", std::string("\x01\x02\x00\x04", 4));
  WriteText(data / "nam.t", "names");
  WriteText(data / "Sig1.T", "signals");
  WriteText(data / "PRINTER.PRN", "spool");
  WriteText(data / "notes.txt", "notes");
  WriteText(data / "PARAM.T.tmp", "half");
  WriteText(data / "DB.TX", "not data");
  fs::create_directory(data / "DIR.T");
  ASSERT_TRUE(Backup("x"));

  fs::path tbak = root.Path() / "TBAK";
  ASSERT_TRUE(fs::is_directory(tbak));
  EXPECT_EQ(Snapshot(tbak), (std::vector<std::string>{"DB.T=" + std::string("\x01\x02\x00\x04", 4),
                                                        "ORIGIN.TXT=" + data.string() + "\n", "PARAM.T=10\r\n",
                                                        "Sig1.T=signals", "nam.t=names"}));
  std::string screen = Screen();
  auto lines = Lines(screen);
  // The directory DIR.T is not copied, and the screen says so instead of reporting every file copied.
  EXPECT_EQ(lines.at(0), "DIR.T is not a regular file; it was not copied.");
  EXPECT_EQ(lines.at(1), "The other Data files with .T extension have been");
  EXPECT_EQ(lines.at(2), "     copied to the \\tbak Directory.");
  EXPECT_EQ(lines.at(3), "");
  EXPECT_EQ(lines.at(4), "To backup to Floppy discs use the normal MSDOS copy command.");
  EXPECT_EQ(lines.at(5), "ie  C:> COPY \\T\\*.T A:   to copy data files to disc.");
  EXPECT_EQ(lines.at(6), "or  C:> COPY \\T\\*.* A:   to copy all files inc prog to disc.");
  EXPECT_EQ(lines.at(7), "Press any Key to Continue.");
  // With only regular files every one is reported copied, in the system's words.
  fs::remove(data / "DIR.T");
  machine.screen.Fill(' ', 0x07);
  machine.console.Locate(1, 1);
  ASSERT_TRUE(Backup("x"));
  lines = Lines(Screen());
  EXPECT_EQ(lines.at(0), "All Data files with .T extension have been");
  EXPECT_EQ(lines.at(1), "     copied to the \\tbak Directory.");
  EXPECT_FALSE(Backup(""));  // the routine waits for a key after the messages
}

TEST_F(ImportBackupTest, BackupOverwritesEarlierCopies) {
  fs::path tbak = root.Path() / "tbak";
  fs::create_directory(tbak);
  WriteText(tbak / "DB.T", "an older and longer copy of the prices");
  WriteText(tbak / "nam.T", "old names");
  WriteText(tbak / "GONE.T", "a file the data directory no longer has");
  WriteText(data / "DB.T", "new prices");
  WriteText(data / "NAM.T", "new names");
  ASSERT_TRUE(Backup("x"));
  EXPECT_EQ(Snapshot(tbak), (std::vector<std::string>{"DB.T=new prices", "GONE.T=a file the data directory no longer has",
                                                        "ORIGIN.TXT=" + data.string() + "\n", "nam.T=new names"}));
}

// Only regular files are copied, never through a symlink and without waiting on a FIFO; each of the
// others is named. A copy keeps its file's mode (a private file stays private), and nothing outside
// the data directory is read into the backup or changed.
TEST_F(ImportBackupTest, BackupCopiesRegularFilesOnlyWithTheirModes) {
  const fs::path outside = root.Path() / "outside";
  fs::create_directory(outside);
  WriteText(outside / "id_rsa", "secret key");
  fs::permissions(outside / "id_rsa", fs::perms::owner_read | fs::perms::owner_write);
  WriteText(data / "DB.T", "prices");
  WriteText(data / "PRIVATE.T", "private");
  fs::permissions(data / "PRIVATE.T", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(outside / "id_rsa", data / "steal.T");
  fs::create_symlink(outside / "gone", data / "dangling.T");
  ASSERT_EQ(mkfifo((data / "PIPE.T").c_str(), 0644), 0);
  ASSERT_TRUE(Backup("x"));

  const fs::path tbak = root.Path() / "TBAK";
  EXPECT_EQ(Snapshot(tbak), (std::vector<std::string>{"DB.T=prices", "ORIGIN.TXT=" + data.string() + "\n",
                                                        "PRIVATE.T=private"}));
  EXPECT_EQ(fs::status(tbak / "PRIVATE.T").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(tbak / "DB.T").permissions(), fs::status(data / "DB.T").permissions());
  EXPECT_EQ(FileBytes(outside / "id_rsa"), "secret key");
  const std::string screen = Screen();
  for (const char* name : {"PIPE.T", "dangling.T", "steal.T"}) {
    EXPECT_TRUE(HasLine(screen, std::string(name) + " is not a regular file; it was not copied.")) << name << "\n" << screen;
  }
  EXPECT_TRUE(HasLine(screen, "The other Data files with .T extension have been"));
  EXPECT_FALSE(HasLine(screen, "All Data files with .T extension have been"));
}

// A file larger than any data file stops the backup: the earlier backup stays whole, the screen says
// which file, and never that every file was copied.
TEST_F(ImportBackupTest, BackupWithAFileTooLargeKeepsTheEarlierBackup) {
  WriteText(data / "DB.T", "prices");
  ASSERT_TRUE(Backup("x"));
  const fs::path tbak = root.Path() / "TBAK";
  const auto before = Snapshot(tbak);
  WriteText(data / "DB.T", "new prices");
  WriteText(data / "HUGE.T", "");
  fs::resize_file(data / "HUGE.T", (16u << 20) + 1);  // sparse
  machine.screen.Fill(' ', 0x07);
  machine.console.Locate(1, 1);
  ASSERT_TRUE(Backup("x"));
  EXPECT_EQ(Snapshot(tbak), before);
  const std::string screen = Screen();
  EXPECT_TRUE(HasLine(screen, "HUGE.T is larger than any data file; it was not copied.")) << screen;
  EXPECT_TRUE(HasLine(screen, "Nothing has been backed up; the backup directory is as it was.")) << screen;
  EXPECT_EQ(screen.find("have been"), std::string::npos) << screen;
  for (const auto& e : fs::directory_iterator(root.Path())) {
    EXPECT_EQ(e.path().filename().string().find("TBAK."), std::string::npos) << e.path();  // nothing left beside
  }
}

// The marker names the data directory a backup came from. A backup of another directory is
// replaced only after a Y (and then holds only this directory's files); a backup without a marker,
// or of this directory, is replaced without a question.
TEST_F(ImportBackupTest, BackupOfAnotherDirectoryAsksFirst) {
  const fs::path tbak = root.Path() / "TBAK";
  const fs::path other = root.Path() / "other";
  struct Case {
    const char* marker;  // nullptr: no marker
    const char* keys;
    bool asked;
    bool replaced;
  } cases[] = {
      {nullptr, "x", false, true},
      {"", "x", false, true},  // this directory (filled in below)
      {"other", "nx", true, false},
      {"other", "<Enter>x", true, false},
      {"other", "Yx", true, true},
  };
  WriteText(data / "DB.T", "this directory's prices");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marker ? c.marker : "no marker") + " " + c.keys);
    fs::remove_all(tbak);
    fs::create_directory(tbak);
    WriteText(tbak / "DB.T", "older prices");
    WriteText(tbak / "EXTRA.T", "a file of the older backup");
    std::string markerText;
    if (c.marker) {
      markerText = (std::string(c.marker).empty() ? data : other).string() + "\n";
      WriteText(tbak / "ORIGIN.TXT", markerText);
    }
    const auto before = Snapshot(tbak);
    machine.screen.Fill(' ', 0x07);
    machine.console.Locate(1, 1);
    ASSERT_TRUE(Backup(c.keys));
    EXPECT_FALSE(Backup(""));  // every key of the case was taken
    const std::string screen = Screen();
    const std::string question = "Replace it with the backup of " + data.string() + " (Y/N) ?";
    EXPECT_EQ(screen.find(question) != std::string::npos, c.asked) << screen;
    if (c.asked) {
      // The line is longer than the screen is wide.
      std::string joined;
      for (const auto& l : Lines(screen)) joined += l + std::string(80 - std::min<size_t>(l.size(), 80), ' ');
      EXPECT_NE(joined.find(tbak.string() + " holds the backup of " + other.string() + "."), std::string::npos) << screen;
    }
    if (!c.replaced) {
      EXPECT_EQ(Snapshot(tbak), before);
      EXPECT_TRUE(HasLine(screen, "Nothing has been backed up.")) << screen;
      continue;
    }
    EXPECT_EQ(FileBytes(tbak / "DB.T"), "this directory's prices") << screen;
    EXPECT_EQ(FileBytes(tbak / "ORIGIN.TXT"), data.string() + "\n");
    // Another directory's files do not stay in this directory's backup.
    EXPECT_EQ(fs::exists(tbak / "EXTRA.T"), !c.asked);
  }
}

// What a backup cut short leaves beside TBAK is put right: a new backup whose swap had begun goes in
// place, one not finished goes, and the old one stays or comes back. Leftovers of a running process
// are left alone.
TEST_F(ImportBackupTest, LeftoversOfABackupCutShortLeaveOneWholeBackup) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(getppid());
  const fs::path tbak = root.Path() / "TBAK";
  struct Case {
    std::vector<std::pair<std::string, std::string>> dirs;  // name beside the data directory, its DB.T
    std::string want;                                          // TBAK's DB.T afterwards
    std::vector<std::string> stay;                             // other names left beside
  } cases[] = {
      {{{"TBAK", "old"}, {"TBAK.new-" + dead, "half"}}, "old", {}},
      {{{"TBAK.old-" + dead, "old"}, {"TBAK.new-" + dead, "new"}}, "new", {}},
      {{{"TBAK.old-" + dead, "old"}}, "old", {}},
      {{{"TBAK", "new"}, {"TBAK.old-" + dead, "old"}}, "new", {}},
      {{{"tbak.OLD-" + dead, "old"}, {"Tbak.New-" + dead, "new"}}, "new", {}},
      {{{"TBAK", "old"}, {"TBAK.new-" + alive, "another's"}}, "old", {"TBAK.new-" + alive}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dirs.back().first);
    for (const auto& e : fs::directory_iterator(root.Path())) {
      if (e.path().filename() != "T") fs::remove_all(e.path());
    }
    for (const auto& [name, bytes] : c.dirs) {
      fs::create_directory(root.Path() / name);
      WriteText(root.Path() / name / "DB.T", bytes);
    }
    RecoverBackup(t.Dir());
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(root.Path())) beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    std::vector<std::string> want = c.stay;
    want.push_back("T");
    want.push_back("TBAK");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(beside, want);
    EXPECT_EQ(FileBytes(tbak / "DB.T"), c.want);
  }
}

// The temporary files of a killed writer in the backup folder, whatever its spelling, go before a
// backup works on it; a link in the backup folder's place is not followed.
TEST_F(ImportBackupTest, TheBackupFolderOfAnySpellingIsSweptBeforeABackup) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string left = "DB.T.tmp." + std::to_string(child) + ".1";
  for (const char* spelling : {"TBAK", "tbak"}) {
    SCOPED_TRACE(spelling);
    fs::remove_all(root.Path() / "TBAK");
    fs::remove_all(root.Path() / "tbak");
    fs::create_directory(root.Path() / spelling);
    WriteText(root.Path() / spelling / left, "half");
    WriteText(root.Path() / spelling / "DB.T", "kept");
    RecoverBackup(t.Dir());
    EXPECT_FALSE(fs::exists(root.Path() / spelling / left));
    EXPECT_EQ(FileBytes(root.Path() / spelling / "DB.T"), "kept");
  }
  fs::remove_all(root.Path() / "tbak");
  const testing::TempDir outside;
  WriteText(outside.Path() / left, "theirs");
  fs::create_directory_symlink(outside.Path(), root.Path() / "TBAK");
  RecoverBackup(t.Dir());
  EXPECT_EQ(FileBytes(outside.Path() / left), "theirs");
}

TEST_F(ImportBackupTest, BackupThatCannotMakeItsDirectoryIsARunError) {
  WriteText(root.Path() / "TBAK", "a file in the way");
  WriteText(data / "DB.T", "prices");
  EXPECT_THROW(Backup("x"), platform::RunError);
  EXPECT_EQ(FileBytes(root.Path() / "TBAK"), "a file in the way");
  EXPECT_EQ(FileBytes(data / "DB.T"), "prices");
}

// Whole sessions from the main menu.
class ImportBackupSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoOptions o;
    o.seed = 3;
    o.shares = 10;
    o.periods = 30;
    o.lastDate = {2026, 6, 10, 0, 0, 0};
    WriteDemoSystem(data, o);
  }
  program::SessionResult Run(std::string_view script) {
    program::HeadlessOptions options;
    options.clock = platform::DateTime{2026, 6, 10, 9, 0, 0};
    return program::RunHeadlessSession(data, script, options);
  }
  // A data disk in drive A: a demo system of four shares (the FTSE 100 and three to import).
  void MakeDiskA() {
    DemoOptions o;
    o.seed = 9;
    o.shares = 4;
    o.periods = 30;
    o.lastDate = {2026, 6, 10, 0, 0, 0};
    WriteDemoSystem(root.Path() / "A", o);
  }
  testing::TempDir root;
  fs::path data = root.Path() / "T";
};

TEST_F(ImportBackupSessionTest, F8BacksUpAndReturnsToTheMenu) {
  program::SessionResult r = Run("x<F8>{screen backup}x{screen menu}");
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_TRUE(HasLine(r.dumps[0].text, "Press any Key to Continue."));
  EXPECT_NE(r.dumps[1].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  for (const auto& p : SystemFilesIn(data)) {
    EXPECT_EQ(FileBytes(root.Path() / "TBAK" / p.filename()), FileBytes(p)) << p;
  }
}

TEST_F(ImportBackupSessionTest, F9ImportsADataDiskAndWaitsForAMissingOne) {
  MakeDiskA();
  EnvGuard noA("TLX_DRIVE_A", std::nullopt);
  EnvGuard noQ("TLX_DRIVE_Q", std::nullopt);
  program::SessionResult r = Run("x<F9>A<Enter>xy{screen menu}");
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_NE(r.dumps[0].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  platform::DataDir d(data);
  EXPECT_EQ(platform::ReadLeadingNumber(Lines(*d.ReadAll("\\T\\PARAM.T")).at(0)), 13.0f);
  EXPECT_EQ(ReadShareRecordAt(d, 13).name, ReadShareRecordAt(platform::DataDir(root.Path() / "A"), 4).name);

  // A drive without its disk is a device not ready: said, and tried again after each key, until Esc
  // goes back to the main menu. Nothing is written.
  const auto before = SystemFilesIn(data);
  std::vector<std::string> bytesBefore;
  for (const auto& p : before) bytesBefore.push_back(FileBytes(p));
  program::SessionResult missing = Run("x<F9>Q<Enter>x{screen once}x{screen twice}<Esc>{screen menu}");
  ASSERT_EQ(missing.dumps.size(), 3u);
  const std::string said = "No data disk in drive Q: (" + (root.Path() / "Q").string() + ")";
  auto count = [&](const std::string& screen) {
    int n = 0;
    for (const auto& l : Lines(screen)) n += l == said ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(missing.dumps[0].text), 1) << missing.dumps[0].text;
  EXPECT_TRUE(HasLine(missing.dumps[0].text, "Press any key to continue."));
  EXPECT_EQ(count(missing.dumps[1].text), 2) << missing.dumps[1].text;
  EXPECT_EQ(missing.dumps[1].text.find("Error no"), std::string::npos);
  EXPECT_NE(missing.dumps[2].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  EXPECT_EQ(SystemFilesIn(data), before);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(FileBytes(before[i]), bytesBefore[i]) << before[i];
  EXPECT_FALSE(fs::exists(root.Path() / "Q"));
}

// Esc at the closing screen (which files nothing) keeps the imported shares counted, so that the next
// share addition does not write over them.
TEST_F(ImportBackupSessionTest, EscAtTheClosingScreenKeepsTheImportedSharesCounted) {
  MakeDiskA();
  EnvGuard noA("TLX_DRIVE_A", std::nullopt);
  program::SessionResult r = Run("x<F9>A<Enter>x{screen end}<Esc>{screen menu}");
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_NE(r.dumps[0].text.find("Additional Data Import Routine Complete"), std::string::npos);
  EXPECT_NE(r.dumps[1].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  platform::DataDir d(data);
  EXPECT_EQ(platform::ReadLeadingNumber(Lines(*d.ReadAll("\\T\\PARAM.T")).at(0)), 13.0f);  // 10 and 3 from the disk
}

}  // namespace
}  // namespace tlx::database
