// The seams between the program's libraries: what each part of src/ may include. The routines and
// the shell run on the platform alone (never a front end, the program or an operating-system
// header); the platform uses nothing above it; the front ends use the platform only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Part {
  std::vector<std::string> dirs;
  std::set<std::string> mayUse;   // the src/ directories its quoted includes may name
  bool systemHeadersAllowed;      // operating-system and library headers (<unistd.h>, <curses.h>, ...)
};

const std::set<std::string> kRoutineDirs = {"core", "services", "shell", "database", "maintenance",  "update",    "signals",     "reports",
                                            "graphs",    "histgraph", "portfolio", "fundamentals", "csv"};

std::set<std::string> RoutinesAndPlatform() {
  std::set<std::string> s = kRoutineDirs;
  s.insert("platform");
  return s;
}

// Headers of the C++ and C standard libraries end in no ".h", or are the C ones below.
bool StandardHeader(const std::string& name) {
  static const std::set<std::string> c = {"cassert", "cerrno", "cmath", "cstdint", "cstdio", "cstdlib", "cstring"};
  return name.find('.') == std::string::npos || c.count(name) > 0;
}

TEST(SeamsTest, EachPartIncludesOnlyWhatItMayUse) {
  const fs::path src = fs::path(TLX_SOURCE_DIR) / "src";
  std::vector<Part> parts = {
      {{"platform"}, {"platform"}, true},
      {{"frontend"}, {"platform", "frontend"}, true},
      {std::vector<std::string>(kRoutineDirs.begin(), kRoutineDirs.end()), RoutinesAndPlatform(), false},
  };
  const std::regex quoted(R"re(^\s*#\s*include\s*"([^/"]+)/[^"]*")re");
  const std::regex angled(R"re(^\s*#\s*include\s*<([^>]+)>)re");
  int files = 0;
  for (const Part& part : parts) {
    for (const std::string& dir : part.dirs) {
      if (!fs::exists(src / dir)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(src / dir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
          std::smatch m;
          const std::string where = entry.path().lexically_relative(src).string() + ":" + std::to_string(n);
          if (std::regex_search(line, m, quoted)) {
            EXPECT_TRUE(part.mayUse.count(m[1].str()) > 0) << where << " includes " << line;
          } else if (!part.systemHeadersAllowed && std::regex_search(line, m, angled)) {
            EXPECT_TRUE(StandardHeader(m[1].str())) << where << " includes " << line;
          }
          if (!part.systemHeadersAllowed) {
            EXPECT_EQ(line.find("getenv("), std::string::npos) << where << " reads the environment";
          }
        }
      }
    }
  }
  EXPECT_GT(files, 50);
}

}  // namespace
