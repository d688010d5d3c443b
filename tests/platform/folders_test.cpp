// What the routines use of folders: states that follow no link unless asked, folders made and
// removed without reaching through links, scratch folders of their own.
#include "platform/folders.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace tlx::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(FoldersTest, EntryStateNeverFollowsALinkAndFollowedStateDoes) {
  TempDir d;
  std::ofstream(d / "file") << "x";
  fs::create_directory(d / "folder");
  fs::create_symlink(d / "folder", d / "to-folder");
  fs::create_symlink(d / "file", d / "to-file");
  fs::create_symlink(d / "gone", d / "dangling");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    PathKind entry;
    PathKind followed;
  };
  const Case cases[] = {
      {"file", PathKind::kRegular, PathKind::kRegular},
      {"folder", PathKind::kDirectory, PathKind::kDirectory},
      {"to-folder", PathKind::kLink, PathKind::kDirectory},
      {"to-file", PathKind::kLink, PathKind::kRegular},
      {"dangling", PathKind::kLink, PathKind::kMissing},
      {"fifo", PathKind::kOther, PathKind::kOther},
      {"missing", PathKind::kMissing, PathKind::kMissing},
      {"file/inside", PathKind::kMissing, PathKind::kMissing},  // a file on the way
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryState(d / c.name).kind, c.entry) << c.name;
    EXPECT_EQ(FollowedState(d / c.name).kind, c.followed) << c.name;
  }
  EXPECT_TRUE(EntryState(d / "dangling").Exists());
  EXPECT_FALSE(FollowedState(d / "dangling").Exists());
  EXPECT_EQ(FollowedState(d / "missing").error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(FollowedState(d / "file/inside").error, std::errc::not_a_directory);
}

TEST(FoldersTest, AFolderIsNeverMadeThroughALink) {
  TempDir d, elsewhere;
  fs::create_symlink(elsewhere / "target", d / "undo");  // dangling: mkdir would make the target if it followed
  std::error_code ec;
  EXPECT_FALSE(MakeFolder(d / "undo", ec));
  EXPECT_EQ(ec, std::errc::file_exists);
  EXPECT_FALSE(fs::exists(elsewhere / "target"));
  EXPECT_TRUE(MakeFolder(d / "new", ec));
  EXPECT_FALSE(ec);
  EXPECT_EQ(EntryState(d / "new").kind, PathKind::kDirectory);
  EXPECT_FALSE(MakeFolder(d / "new", ec));  // there already: not made, no failure
  EXPECT_FALSE(ec);
}

TEST(FoldersTest, RemovingAFolderRemovesTheLinksInsideNotWhatTheyName) {
  TempDir d, elsewhere;
  std::ofstream(elsewhere / "kept") << "x";
  fs::create_directories(d / "folder" / "sub");
  std::ofstream(d / "folder" / "sub" / "file") << "y";
  fs::create_symlink(elsewhere.Path(), d / "folder" / "link");
  EXPECT_EQ(RemoveFolderTree(d / "folder"), 4u);
  EXPECT_FALSE(EntryState(d / "folder").Exists());
  EXPECT_TRUE(fs::exists(elsewhere / "kept"));
  EXPECT_EQ(RemoveFolderTree(d / "folder"), 0u);  // gone already
}

TEST(FoldersTest, ScratchFoldersAreNewEmptyAndOurOwn) {
  const auto a = MakeScratchFolder("tlx-folders-test");
  const auto b = MakeScratchFolder("tlx-folders-test");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->parent_path(), fs::temp_directory_path());
  EXPECT_EQ(a->filename().string().rfind("tlx-folders-test-", 0), 0u);
  for (const auto& p : {*a, *b}) {
    EXPECT_EQ(EntryState(p).kind, PathKind::kDirectory);
    EXPECT_TRUE(ListEntries(p).empty());
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // no one else's to look into
    RemoveFolderTree(p);
  }
}

// The person's own files of the command line are taken as named (a link is followed, /dev/null
// serves), read up to their limit, and a file that cannot be read or written says why.
TEST(FoldersTest, NamedInputsAndOutputsAreThePersonsOwnFiles) {
  TempDir tmp;
  const fs::path file = tmp.Path() / "keys.txt";
  ASSERT_TRUE(WriteNamedOutput(file, "x<F1>", nullptr));
  fs::create_symlink(file, tmp.Path() / "link");
  std::string error;
  EXPECT_EQ(ReadNamedInput(tmp.Path() / "link", 100, &error), std::optional<std::string>("x<F1>"));
  EXPECT_EQ(ReadNamedInput(file, 4, &error), std::nullopt);
  EXPECT_EQ(error, "more than 4 bytes");
  EXPECT_EQ(ReadNamedInput(tmp.Path() / "none", 100, &error), std::nullopt);
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_TRUE(WriteNamedOutput("/dev/null", "screens", &error));
  EXPECT_FALSE(WriteNamedOutput(tmp.Path() / "no" / "s.txt", "screens", &error));
  EXPECT_EQ(error, "No such file or directory");
  ASSERT_TRUE(WriteNamedOutput(file, "ab", nullptr));  // the whole file, not over the old bytes
  EXPECT_EQ(ReadNamedInput(file, 100, nullptr), std::optional<std::string>("ab"));
}

}  // namespace
}  // namespace tlx::platform
