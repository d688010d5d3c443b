// The data directory's names and its fixed-record files.
#include "platform/data_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace tlx::platform {
namespace {

using testing::FileBytes;
using testing::TempDir;

TEST(DataDirTest, SystemNamesResolveInsideTheDirectoryWithoutRegardToCase) {
  TempDir d;
  DataDir dir(d.Path());
  std::ofstream(d.Path() / "db.t") << "x";
  EXPECT_EQ(dir.Resolve("\\T\\DB.T"), d.Path() / "db.t");
  EXPECT_EQ(dir.Resolve("\\t\\Db.T  "), d.Path() / "db.t");  // trailing blanks dropped
  EXPECT_EQ(dir.Resolve("\\T\\NAM.T"), d.Path() / "NAM.T");   // a new file keeps the system's spelling
  EXPECT_EQ(dir.Resolve("param.T "), d.Path() / "param.T");
  // Names that could lead out of the directory or into another one are refused, and so are those
  // with nothing left after the prefix.
  for (const char* bad : {"\\T\\..", "\\T\\a/b.T", "..\\x.T", "\\T\\sub\\x.T", "", "\\T\\"}) {
    EXPECT_THROW(dir.Resolve(bad), RunError) << bad;
  }
}

// A name not found as spelt is looked for in the folder's names, which are kept between lookups:
// files added, renamed or removed since must be seen at once.
TEST(DataDirTest, ANameLookedForAgainSeesTheFolderAsItNowStands) {
  TempDir d;
  DataDir dir(d.Path());
  EXPECT_EQ(dir.Resolve("\\T\\UNITS.T"), d.Path() / "UNITS.T");
  std::ofstream(d.Path() / "units.t") << "x";
  EXPECT_EQ(dir.Resolve("\\T\\UNITS.T"), d.Path() / "units.t");
  std::filesystem::rename(d.Path() / "units.t", d.Path() / "Units.t");
  EXPECT_EQ(dir.Resolve("\\T\\UNITS.T"), d.Path() / "Units.t");
  std::filesystem::remove(d.Path() / "Units.t");
  EXPECT_EQ(dir.Resolve("\\T\\UNITS.T"), d.Path() / "UNITS.T");
  // The same folder under another data directory object, and a second folder beside it.
  TempDir other;
  std::ofstream(other.Path() / "nam.t") << "x";
  EXPECT_EQ(DataDir(other.Path()).Resolve("NAM.T"), other.Path() / "nam.t");
  std::ofstream(d.Path() / "nam.t") << "x";
  EXPECT_EQ(DataDir(d.Path()).Resolve("NAM.T"), d.Path() / "nam.t");
  EXPECT_EQ(dir.Resolve("\\T\\UNITS.T"), d.Path() / "UNITS.T");
}

TEST(DataDirTest, WholeFileRewriteReplacesAtOnceAndLeavesNoTemporaryFile) {
  TempDir d;
  DataDir dir(d.Path());
  dir.WriteAllAtomic("\\T\\PARAM.T", "1\r\n");
  // The added text makes the file longer than the next contents, so leftovers would show if it
  // were overwritten in place without being cut.
  std::ofstream(d.Path() / "PARAM.T", std::ios::app) << "stale";
  dir.WriteAllAtomic("\\T\\param.t", "2\r\n");  // finds the existing file whatever the case
  EXPECT_EQ(dir.ReadAll("\\T\\PARAM.T").value(), "2\r\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(d.Path())) names.push_back(e.path().filename().string());
  // A single name shows both that no temporary file remains and that the lower-case spelling made
  // no second file.
  EXPECT_EQ(names, std::vector<std::string>{"PARAM.T"});
  EXPECT_FALSE(dir.ReadAll("\\T\\NONE.T").has_value());
}

// Writers at once (two copies of the program on one directory): each replaces the file with a whole
// file of its own, none fails, and no temporary file is left.
TEST(DataDirTest, RewritesAtOnceEachReplaceTheFileWhole) {
  TempDir d;
  DataDir dir(d.Path());
  std::vector<std::string> contents;
  for (int w = 0; w < 6; ++w) contents.push_back(std::string(4000, static_cast<char>('a' + w)) + "\r\n");
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 6; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 40; ++i) {
        try {
          dir.WriteAllAtomic("\\T\\PARAM.T", contents[static_cast<size_t>(w)]);
        } catch (const RunError&) {
          ++failures;
        }
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures.load(), 0);
  const std::string now = dir.ReadAll("\\T\\PARAM.T").value();
  EXPECT_NE(std::find(contents.begin(), contents.end(), now), contents.end());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(d.Path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"PARAM.T"});
}

// Changes of several files as one: a run cut short (here by a file size limit that stops the second
// change) leaves its journal, and the next start finishes it; a journal that is not one stops it.
TEST(DataDirTest, ChangesMadeTogetherAreFinishedAfterARunCutShort) {
  TempDir d;
  DataDir dir(d.Path());
  dir.WriteAllAtomic("\\T\\DB.T", "aaaaaaaaaa");
  const std::vector<DataDir::FileChange> changes = {
      {"\\T\\DB.T", 2, "XY"},
      {"\\T\\DBSEC.T", 6000, "far"},
      {"\\T\\UNITS.T", DataDir::kWholeFile, "2 1 0 0\r\n"},
  };
  {
    const tlx::testing::FileSizeLimit limit(4096);
    EXPECT_THROW(dir.CommitTogether(changes), RunError);
  }
  EXPECT_EQ(dir.ReadAll("\\T\\DB.T").value(), "aaXYaaaaaa");
  EXPECT_FALSE(dir.ReadAll("\\T\\UNITS.T").has_value());
  EXPECT_TRUE(std::filesystem::exists(d.Path() / "COMMIT.JNL"));

  EXPECT_TRUE(dir.FinishInterruptedCommit());
  EXPECT_EQ(dir.ReadAll("\\T\\DB.T").value(), "aaXYaaaaaa");
  const std::string b = dir.ReadAll("\\T\\DBSEC.T").value();
  EXPECT_EQ(b.size(), 6003u);
  EXPECT_EQ(b.substr(6000), "far");
  EXPECT_EQ(dir.ReadAll("\\T\\UNITS.T").value(), "2 1 0 0\r\n");
  EXPECT_FALSE(std::filesystem::exists(d.Path() / "COMMIT.JNL"));
  EXPECT_FALSE(dir.FinishInterruptedCommit());

  // A whole run leaves no journal; a damaged journal, or one naming a file outside, stops the start.
  dir.CommitTogether({{"\\T\\DB.T", 0, "bb"}, {"\\T\\DBSEC.T", 0, "cc"}});
  EXPECT_EQ(dir.ReadAll("\\T\\DB.T").value(), "bbXYaaaaaa");
  EXPECT_FALSE(std::filesystem::exists(d.Path() / "COMMIT.JNL"));
  for (const char* journal : {"garbage", "tlx commit journal 1\n../PARAM.T\n0\n2\nxx",
                              "tlx commit journal 1\nDB.T\n0\n99\nxx"}) {
    std::ofstream(d.Path() / "COMMIT.JNL", std::ios::binary) << journal;
    EXPECT_THROW(dir.FinishInterruptedCommit(), RunError) << journal;
  }
  EXPECT_EQ(dir.ReadAll("\\T\\DB.T").value(), "bbXYaaaaaa");
}

// The temporary files of writers no longer running go; those of a running one, and files that only
// look alike, stay.
TEST(DataDirTest, TemporaryFilesOfRunsThatEndedAreSweptUp) {
  TempDir d;
  const std::string mine = std::to_string(::getpid());
  for (const std::string& name : std::vector<std::string>{"PARAM.T.tmp.999999999.1", "UNITS.T.tmp.999999998.0",
                                                         "PARAM.T.tmp." + mine + ".3", "notes.tmp.txt", "DB.T",
                                                         "x.tmp.12.y"}) {
    std::ofstream(d.Path() / name) << "x";
  }
  EXPECT_EQ(DataDir(d.Path()).SweepTemporaryFiles(), 2);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(d.Path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DB.T", "PARAM.T.tmp." + mine + ".3", "notes.tmp.txt", "x.tmp.12.y"}));
}

TEST(DataDirTest, OneProgramAtATimeHoldsTheDirectorysLock) {
  TempDir d;
  {
    DirectoryLock first(d.Path());
    EXPECT_TRUE(first.Taken());
    DirectoryLock second(d.Path());
    EXPECT_FALSE(second.Taken());
  }
  EXPECT_TRUE(DirectoryLock(d.Path()).Taken()) << "let go with the object";
  EXPECT_TRUE(DirectoryLock(d.Path() / "no-such-directory").Taken()) << "nothing to guard";
}

TEST(DataDirTest, FilesWithTheDataExtension) {
  TempDir d;
  for (const char* n : {"DB.T", "nam.t", "PRINTER.PRN", "notes.txt"}) std::ofstream(d.Path() / n) << "x";
  std::vector<std::string> names;
  for (const auto& p : DataDir(d.Path()).FilesWithExtension(".T")) names.push_back(p.filename().string());
  // Directory iteration has no specified order, so this comparison needs the listing itself to
  // come back in a fixed one.
  EXPECT_EQ(names, (std::vector<std::string>{"DB.T", "nam.t"}));
}

TEST(RecordFileTest, RecordsPastTheEndReadAsZerosAndWritesExtendTheFile) {
  TempDir d;
  RecordFile f(d.Path() / "X.T", 4);
  std::array<uint8_t, 4> rec{9, 9, 9, 9};
  f.Read(3, rec);
  EXPECT_EQ(rec, (std::array<uint8_t, 4>{0, 0, 0, 0}));
  // Records count from 1, so record 3 starts at byte (3 - 1) * 4 = 8, and the gap before it has to
  // be filled with zeros.
  f.Write(3, std::array<uint8_t, 4>{1, 2, 3, 4});
  EXPECT_EQ(f.RecordCount(), 3);
  EXPECT_EQ(FileBytes(d.Path() / "X.T"), std::string("\0\0\0\0\0\0\0\0\x01\x02\x03\x04", 12));
  f.Write(1, std::array<uint8_t, 2>{7, 8});  // a short record is padded with zeros
  f.Read(1, rec);
  EXPECT_EQ(rec, (std::array<uint8_t, 4>{7, 8, 0, 0}));
  EXPECT_THROW(f.Read(0, rec), RunError);
  EXPECT_THROW(f.Write(0, rec), RunError);
}

TEST(RecordFileTest, RunsOfRecordsMatchSingleRecords) {
  TempDir d;
  RecordFile f(d.Path() / "R.T", 2);
  f.WriteRun(2, std::array<uint8_t, 6>{1, 0, 2, 0, 3, 0});
  EXPECT_EQ(f.ReadInt16(2), 1);
  EXPECT_EQ(f.ReadInt16(4), 3);
  std::array<uint8_t, 8> run{};
  // The 0xFF filler shows that the zeros for records 5 and 6 are written by ReadRun and not left
  // over.
  run.fill(0xFF);
  f.ReadRun(3, run);  // records 3..6, the last two past the end
  EXPECT_EQ(run, (std::array<uint8_t, 8>{2, 0, 3, 0, 0, 0, 0, 0}));
  EXPECT_THROW(f.ReadRun(1, std::span<uint8_t>(run.data(), 3)), RunError);  // not whole records
  // -2 is 0xFFFE and the low byte is stored first, which gives FE FF in the file.
  f.WriteInt16(1, -2);
  EXPECT_EQ(FileBytes(d.Path() / "R.T").substr(0, 2), std::string("\xFE\xFF", 2));
}

}  // namespace
}  // namespace tlx::platform

namespace tlx::platform {
namespace {

TEST(DataDirTest, RewriteWithTheSameBytesLeavesTheFileAsItStands) {
  TempDir dir;
  DataDir d(dir.Path());
  d.WriteAllAtomic("\\T\\PARAM.T", "10\n20\n");
  struct stat before {};
  ASSERT_EQ(::stat((dir.Path() / "PARAM.T").c_str(), &before), 0);
  d.WriteAllAtomic("\\T\\PARAM.T", "10\n20\n");
  struct stat same {};
  ASSERT_EQ(::stat((dir.Path() / "PARAM.T").c_str(), &same), 0);
  EXPECT_EQ(same.st_ino, before.st_ino) << "not replaced";
  d.WriteAllAtomic("\\T\\PARAM.T", "10\n21\n");
  struct stat changed {};
  ASSERT_EQ(::stat((dir.Path() / "PARAM.T").c_str(), &changed), 0);
  EXPECT_NE(changed.st_ino, before.st_ino);
  EXPECT_EQ(FileBytes(dir.Path() / "PARAM.T"), "10\n21\n");
}

TEST(RecordFileTest, OpenedForReadingAMissingFileReadsAsZerosAndIsNotCreated) {
  TempDir dir;
  const auto path = dir.Path() / "SIG3.T";
  RecordFile file(path, 4, RecordFile::ReadOnly{});
  std::array<uint8_t, 8> run{1, 2, 3, 4, 5, 6, 7, 8};
  file.ReadRun(2, run);
  EXPECT_EQ(run, (std::array<uint8_t, 8>{}));
  EXPECT_THROW(file.Write(1, std::array<uint8_t, 4>{1, 2, 3, 4}), RunError);
  EXPECT_FALSE(std::filesystem::exists(path));

  RecordFile writer(path, 4);
  writer.Write(2, std::array<uint8_t, 4>{9, 8, 7, 6});
  RecordFile reader(path, 4, RecordFile::ReadOnly{});
  reader.ReadRun(2, run);
  EXPECT_EQ(run, (std::array<uint8_t, 8>{9, 8, 7, 6, 0, 0, 0, 0}));
  EXPECT_THROW(reader.Write(1, std::array<uint8_t, 4>{1, 2, 3, 4}), RunError);
}

}  // namespace
}  // namespace tlx::platform

namespace tlx::platform {
namespace {

// Names kept from a folder read long after its last change are the answer without reading it again,
// until the folder's stamp changes: an entry made since is seen even when the folder's modification
// time is put back as it was (its change time still moves).
TEST(DataDirTest, NamesKeptOfAQuietFolderSeeEveryChangeOfIt) {
  TempDir d;
  DataDir dir(d.Path());
  std::ofstream(d.Path() / "db.t") << "x";
  const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, d.Path().c_str(), past, 0), 0);
  EXPECT_FALSE(dir.ReadAll("\\T\\UNITS.T").has_value());
  EXPECT_FALSE(dir.ReadAll("\\T\\UNITS.T").has_value()) << "from the names kept";
  std::ofstream(d.Path() / "units.t") << "2 1 0 0\n";
  ASSERT_EQ(::utimensat(AT_FDCWD, d.Path().c_str(), past, 0), 0);
  EXPECT_EQ(dir.ReadAll("\\T\\UNITS.T"), "2 1 0 0\n");
  std::filesystem::rename(d.Path() / "units.t", d.Path() / "Units.T");
  ASSERT_EQ(::utimensat(AT_FDCWD, d.Path().c_str(), past, 0), 0);
  EXPECT_EQ(dir.Resolve("\\T\\UNITS.T"), d.Path() / "Units.T");
  std::filesystem::remove(d.Path() / "Units.T");
  ASSERT_EQ(::utimensat(AT_FDCWD, d.Path().c_str(), past, 0), 0);
  EXPECT_FALSE(dir.ReadAll("\\T\\UNITS.T").has_value());
  EXPECT_EQ(dir.Resolve("\\T\\DB.T"), d.Path() / "db.t");
}

// A tlx.lock that is not a regular file, reached through a link or not, is no lock: refused, saying why.
TEST(DataDirTest, ALockThatIsNotAFileIsRefusedSayingWhy) {
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path& lock, const std::filesystem::path& outside);
    const char* says;
  } cases[] = {
      {"a directory", [](const auto& lock, const auto&) { std::filesystem::create_directory(lock); }, "a directory"},
      {"a link to a file outside", [](const auto& lock, const auto& outside) {
         std::ofstream(outside) << "x";
         std::filesystem::create_symlink(outside, lock);
       }, "a symbolic link"},
      {"a dangling link", [](const auto& lock, const auto& outside) { std::filesystem::create_symlink(outside / "none", lock); },
       "a symbolic link"},
      {"a FIFO", [](const auto& lock, const auto&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }, "a FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d, outside;
    c.make(d.Path() / "tlx.lock", outside.Path() / "file");
    DirectoryLock lock(d.Path());
    EXPECT_FALSE(lock.Taken());
    EXPECT_NE(lock.Problem().find("tlx.lock"), std::string::npos) << lock.Problem();
    EXPECT_NE(lock.Problem().find(c.says), std::string::npos) << lock.Problem();
  }
}

// What a killed print or backup left: temporary files of writers gone, in prints/ and in TBAK beside
// the directory, and text copies left empty; kept prints and a running writer's file stay.
TEST(DataDirTest, StartUpSweepsWhatKilledPrintsAndBackupsLeft) {
  TempDir top;
  const auto data = top.Path() / "data", prints = data / "prints", backup = top.Path() / "TBAK";
  std::filesystem::create_directories(prints);
  std::filesystem::create_directories(backup);
  const std::string mine = std::to_string(::getpid());
  for (const auto& f : {prints / "0001-2026-12-24-listing.pdf.tmp.999999999.0", prints / "0002-2026-12-24-listing.txt",
                        backup / "DB.T.tmp.999999998.3"}) {
    std::ofstream(f) << "";
  }
  std::ofstream(prints / "0001-2026-12-24-listing.txt") << "kept\n";
  std::ofstream(prints / ("0003-2026-12-24-listing.pdf.tmp." + mine + ".1")) << "%PDF";
  std::ofstream(backup / "DB.T") << "xx";
  DataDir(data).RecoverFromInterruptedRuns();
  std::vector<std::string> left;
  for (const auto& folder : {prints, backup}) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) left.push_back(e.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"0001-2026-12-24-listing.txt", "0003-2026-12-24-listing.pdf.tmp." + mine + ".1",
                                            "DB.T"}));
}

// A file found holding the bytes it is to be given is not read again while it stands as it stood;
// one changed in place since (its size and modification time put back) is written again.
TEST(DataDirTest, AFileChangedInPlaceSinceItWasFoundAlikeIsWrittenAgain) {
  TempDir d;
  DataDir dir(d.Path());
  const auto file = d.Path() / "PARAM.T";
  std::ofstream(file, std::ios::binary) << "10\r\n";
  // Times older than a tick of any file system's clock, so that the finding may be trusted.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  dir.WriteAllAtomic("\\T\\PARAM.T", "10\r\n");
  dir.WriteAllAtomic("\\T\\PARAM.T", "10\r\n");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "a file holding the bytes is left as it stands";
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f << "99";
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  dir.WriteAllAtomic("\\T\\PARAM.T", "10\r\n");
  EXPECT_EQ(FileBytes(file), "10\r\n");
}

// Start-up's one reading of the directory sweeps both the temporaries and the staging folders of
// runs that ended; links named like them, and what they point at, stay.
TEST(DataDirTest, StartUpSweepsTemporariesAndStagingFoldersButNoLinks) {
  TempDir top;
  const auto data = top.Path() / "data", outside = top.Path() / "outside";
  std::filesystem::create_directories(data / "tlx_csv.stage.999999997");
  std::filesystem::create_directories(outside);
  std::ofstream(data / "tlx_csv.stage.999999997" / "DB.T") << "half";
  std::ofstream(data / "PARAM.T.tmp.999999999.1") << "x";
  std::ofstream(data / "DB.T") << "kept";
  std::ofstream(outside / "DB.T") << "theirs";
  std::filesystem::create_directory_symlink(outside, data / "tlx_csv.stage.999999996");
  std::filesystem::create_symlink(outside / "DB.T", data / "DB.T.tmp.999999998.2");
  DataDir dir(data);
  ASSERT_EQ(dir.ReadAll("db.t").value(), "kept");  // found by reading the directory's names
  dir.RecoverFromInterruptedRuns();
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(data)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"DB.T", "DB.T.tmp.999999998.2", "tlx_csv.stage.999999996"}));
  EXPECT_EQ(FileBytes(outside / "DB.T"), "theirs");
}

// A refusal to read a file that is not a regular one is one sentence that begins with the file's
// name, whichever reader meets it (whole-file reads and read-only record files).
TEST(DataDirTest, ARefusalToReadBeginsWithTheFilesName) {
  TempDir d, outside;
  DataDir dir(d.Path());
  std::ofstream(outside.Path() / "db") << "own\n";
  std::filesystem::create_symlink(outside.Path() / "db", d.Path() / "DB.T");
  ASSERT_EQ(::mkfifo((d.Path() / "UNITS.T").c_str(), 0644), 0);
  const std::string in = " in " + d.Path().string() + " is ";
  struct Case {
    const char* name;
    std::string expected;
  };
  for (const Case& c : {Case{"DB.T", "DB.T" + in + "a symbolic link; tlx does not follow links in a data directory"},
                        Case{"UNITS.T", "UNITS.T" + in + "a FIFO, not a regular file"}}) {
    SCOPED_TRACE(c.name);
    const std::string system = std::string("\\T\\") + c.name;
    auto refusal = [](auto&& step) -> std::string {
      try {
        step();
      } catch (const RunError& e) {
        return e.what();
      }
      return "no refusal";
    };
    EXPECT_EQ(refusal([&] { dir.ReadAll(system); }), c.expected);
    EXPECT_EQ(refusal([&] { RecordFile(dir.Resolve(system), 2, RecordFile::ReadOnly{}); }), c.expected);
  }
}

// Every file of the directory is read, written and replaced only as a regular file of its own: a
// link (to a file outside, or dangling) or a FIFO is refused by name, and the outside is untouched.
TEST(DataDirTest, LinksAndSpecialFilesAreRefusedByName) {
  TempDir d, outside;
  DataDir dir(d.Path());
  std::ofstream(outside.Path() / "bashrc") << "own\n";
  std::filesystem::create_symlink(outside.Path() / "bashrc", d.Path() / "DB.T");
  std::filesystem::create_symlink(outside.Path() / "new", d.Path() / "NAM.T");
  ASSERT_EQ(::mkfifo((d.Path() / "UNITS.T").c_str(), 0644), 0);
  auto refusal = [](auto&& step) -> std::string {
    try {
      step();
    } catch (const RunError& e) {
      return e.what();
    }
    return "no refusal";
  };
  for (const char* name : {"DB.T", "NAM.T"}) {
    SCOPED_TRACE(name);
    const std::string system = std::string("\\T\\") + name;
    for (const std::string& why : {refusal([&] { dir.ReadAll(system); }),
                                   refusal([&] { RecordFile(dir.Resolve(system), 2); }),
                                   refusal([&] { RecordFile(dir.Resolve(system), 2, RecordFile::ReadOnly{}); }),
                                   refusal([&] { dir.WriteAllAtomic(system, "pwned"); })}) {
      EXPECT_NE(why.find(name), std::string::npos) << why;
      EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    }
  }
  EXPECT_NE(refusal([&] { dir.ReadAll("\\T\\UNITS.T"); }).find("UNITS.T in " + d.Path().string() + " is a FIFO"),
            std::string::npos);
  EXPECT_NE(refusal([&] { RecordFile(dir.Resolve("\\T\\UNITS.T"), 2); }).find("FIFO"), std::string::npos);
  EXPECT_EQ(FileBytes(outside.Path() / "bashrc"), "own\n");
  EXPECT_FALSE(std::filesystem::exists(outside.Path() / "new"));
  // A commit naming them is refused before anything is written.
  EXPECT_THROW(dir.CommitTogether({{"\\T\\DB.T", 0, "pwned"}, {"\\T\\DBSEC.T", 0, "x"}}), RunError);
  EXPECT_THROW(dir.CommitTogether({{"\\T\\EVIL.sh", DataDir::kWholeFile, "x"}, {"\\T\\DBSEC.T", 0, "x"}}), RunError);
  EXPECT_FALSE(std::filesystem::exists(d.Path() / "EVIL.sh"));
  EXPECT_FALSE(std::filesystem::exists(d.Path() / "DBSEC.T"));
  EXPECT_FALSE(std::filesystem::exists(d.Path() / "COMMIT.JNL"));
  EXPECT_EQ(FileBytes(outside.Path() / "bashrc"), "own\n");
}

}  // namespace
}  // namespace tlx::platform
