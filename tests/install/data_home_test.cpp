// Where tlx and its tools find the data directory without --dir: $TLX_DIR, else the working directory
// when it holds PARAM.T, else ${XDG_DATA_HOME:-~/.local/share}/tlx when that holds PARAM.T; else a
// screen that says where it looked and how to start. --dir always wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tlx::testing::Quote;
using tlx::testing::Sh;

const std::string kToolsDir = TLX_TOOLS_DIR;

std::string Tool(const std::string& name) { return Quote(kToolsDir + "/" + name); }

// Five systems of 3..7 shares (tlx_inspect's slot 1 of PARAM.T tells them apart) and an empty folder.
class DataHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const struct {
      const char* dir;
      int shares;
    } systems[] = {{"env", 3}, {"cwd", 4}, {"xdg/tlx", 5}, {"home/.local/share/tlx", 6}, {"given", 7}};
    for (const auto& s : systems) {
      int status = -1;
      const std::string out = Sh(Tool("tlx_demo") + " " + Quote((tmp_ / s.dir).string()) + " --periods 3 --shares " +
                                     std::to_string(s.shares),
                                 &status);
      ASSERT_EQ(status, 0) << out;
    }
    fs::create_directories(tmp_ / "empty");
    fs::create_directories(tmp_ / "nohome");
    // A PARAM.T that is a link does not make a system.
    fs::create_directories(tmp_ / "linked");
    fs::create_symlink(tmp_ / "cwd/PARAM.T", tmp_ / "linked/PARAM.T");
  }
  // A command run in `cwd` with only the variables given of TLX_DIR, XDG_DATA_HOME and HOME.
  std::string Run(const std::string& cwd, const std::string& env, const std::string& command, int* status) {
    return Sh("cd " + Quote((tmp_ / cwd).string()) + " && env -u TLX_DIR -u XDG_DATA_HOME HOME=" +
                  Quote((tmp_ / "nohome").string()) + " " + env + " " + command,
              status);
  }
  std::string P(const std::string& name) { return Quote((tmp_ / name).string()); }
  tlx::testing::TempDir tmp_;
};

TEST_F(DataHomeTest, EachRuleFindsItsSystem) {
  const struct {
    const char* what;
    std::string cwd, env, args;
    int shares;
  } cases[] = {
      {"TLX_DIR before the working directory", "cwd", "TLX_DIR=" + P("env") + " XDG_DATA_HOME=" + P("xdg"), "", 3},
      {"the working directory before XDG_DATA_HOME", "cwd", "XDG_DATA_HOME=" + P("xdg"), "", 4},
      {"a linked PARAM.T is passed over", "linked", "XDG_DATA_HOME=" + P("xdg"), "", 5},
      {"XDG_DATA_HOME/tlx", "empty", "XDG_DATA_HOME=" + P("xdg") + " HOME=" + P("home"), "", 5},
      {"~/.local/share/tlx", "empty", "HOME=" + P("home"), "", 6},
      {"a relative XDG_DATA_HOME counts as unset", "empty", "XDG_DATA_HOME=xdg HOME=" + P("home"), "", 6},
      {"--dir before TLX_DIR", "cwd", "TLX_DIR=" + P("env"), "--dir " + P("given"), 7},
      {"DIR before TLX_DIR", "cwd", "TLX_DIR=" + P("env"), P("given"), 7},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = Run(c.cwd, c.env, Tool("tlx_inspect") + " " + c.args + " PARAM.T", &status);
    EXPECT_EQ(status, 0) << c.what << "\n" << out;
    EXPECT_NE(out.find("slot  1  " + std::to_string(c.shares) + "\n"), std::string::npos) << c.what << "\n" << out;
  }
}

TEST_F(DataHomeTest, TlxRunsOnTheSystemFound) {
  // The run takes the lock of the directory it works on.
  int status = -1;
  std::string out = Run("empty", "XDG_DATA_HOME=" + P("xdg"), Tool("tlx") + " --keys 'x<F1>'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::exists(tmp_ / "xdg/tlx/tlx.lock"));
  EXPECT_FALSE(fs::exists(tmp_ / "empty/tlx.lock"));
  // tlx_csv with its one argument alone: the file, the data directory the working directory's.
  out = Run("cwd", "", Tool("tlx_csv") + " export prices -o prices.csv", &status);
  ASSERT_EQ(status, 0) << out;
  out = Run("cwd", "", Tool("tlx_csv") + " import prices prices.csv --dry-run", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("dry run: nothing was changed"), std::string::npos) << out;
  out = Run("cwd", "", Tool("tlx_csv") + " import prices " + P("given") + " prices.csv --dir " + P("env"), &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("given twice"), std::string::npos) << out;
  // A directory alone is the data directory, with the file left out.
  out = Run("cwd", "", Tool("tlx_inspect") + " " + P("given"), &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("FILE is required"), std::string::npos) << out;
}

TEST_F(DataHomeTest, WithoutASystemItSaysWhereItLookedAndHowToStart) {
  for (const std::string tool : {"tlx", "tlx_csv export catalogue", "tlx_inspect PARAM.T"}) {
    int status = -1;
    const std::string out = Run("empty", "", Tool(tool.substr(0, tool.find(' '))) +
                                              (tool.find(' ') == std::string::npos ? "" : tool.substr(tool.find(' '))),
                                &status);
    EXPECT_EQ(status, 2) << tool << "\n" << out;
    for (const std::string& said : std::initializer_list<std::string>{(tmp_ / "empty").string() + ": no PARAM.T",
                                   (tmp_ / "nohome/.local/share/tlx").string() + ": no PARAM.T", "TLX_DIR",
                                   "tlx --new-system", "tlx_demo", "tlx --dir DIR"}) {
      EXPECT_NE(out.find(said), std::string::npos) << tool << " does not say " << said << "\n" << out;
    }
  }
  // A directory named that holds no system: the system's own fatal error, then how to start.
  int status = -1;
  const std::string out = Run("cwd", "", Tool("tlx") + " --dir " + P("empty") + " --keys x", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("Error no =     53"), std::string::npos) << out;
  EXPECT_NE(out.find("holds no system (PARAM.T).\nTo start:\n  tlx --dir DIR"), std::string::npos) << out;
}

TEST_F(DataHomeTest, ANewSystemWithoutAFolderGoesWhereTlxLooksLast) {
  int status = -1;
  std::string out = Run("cwd", "", Tool("tlx") + " --new-system --daily", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::exists(tmp_ / "nohome/.local/share/tlx/PARAM.T")) << out;
  // tlx_demo then refuses to replace it; with TLX_DIR both go there.
  out = Run("empty", "", Tool("tlx_demo"), &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("already holds a system"), std::string::npos) << out;
  out = Run("empty", "TLX_DIR=" + P("envnew"), Tool("tlx_demo") + " --shares 2 --periods 2", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::exists(tmp_ / "envnew/DB.T"));
  out = Run("empty", "TLX_DIR=" + P("envnew2"), Tool("tlx") + " --new-system", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::exists(tmp_ / "envnew2/PARAM.T"));
}

}  // namespace
