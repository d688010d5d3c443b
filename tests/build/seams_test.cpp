// The floors of the program and what each may include. Every folder of src/ (and main.cpp and
// tools/) stands on a floor and uses only the floors below it: the platform is the machine; core the
// state, the kits and PARAM.T; then the data layer (database, with signals above it); the services
// several routines share; the graph displays; the routines, which never include one another; the
// shell on top of them; the program, main.cpp and the tools above all. The front ends use the
// platform alone. Only the platform and the front ends open files or call the operating system: a
// routine goes through DataDir and the platform's file calls, and names a path as platform::Path
// (platform/path.h): std::filesystem, its type and its calls alike, belongs to the platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The floors from the ground up; a folder may include its own headers and those of the floors below.
// Folders on one floor do not include each other.
const std::vector<std::vector<std::string>> kFloors = {
    {"platform"},
    {"core"},
    {"database"},
    {"signals"},
    {"services"},
    {"graphs"},
    {"update", "reports", "portfolio", "fundamentals", "histgraph", "csv", "maintenance", "signal_record"},
    {"shell"},
    {"program"},
};

// Beside the floors: the front ends, on the platform alone, and who may use them besides the
// program, main.cpp and the tools.
const std::set<std::string> kFrontEndUsers = {"program", "signal_record"};  // tlx_report's PNG charts

// What a folder may include: itself, the floors below it, and the front ends where it may use them.
std::map<std::string, std::set<std::string>> MayUse() {
  std::map<std::string, std::set<std::string>> may;
  std::set<std::string> below;
  for (const auto& floor : kFloors) {
    for (const auto& dir : floor) {
      may[dir] = below;
      may[dir].insert(dir);
      if (kFrontEndUsers.count(dir)) may[dir].insert("frontend");
    }
    below.insert(floor.begin(), floor.end());
  }
  may["frontend"] = {"platform", "frontend"};
  return may;
}

// Headers that only the platform, the front ends and the programs (src/program, main.cpp, tools/) may include:
// files and the operating system.
bool FileOrSystemHeader(const std::string& name) {
  static const std::set<std::string> files = {"filesystem", "fstream", "fcntl.h", "unistd.h",
                                              "dirent.h", "dlfcn.h", "termios.h", "poll.h", "signal.h", "csignal"};
  return files.count(name) > 0 || name.rfind("sys/", 0) == 0;
}

// Headers of the C++ and C standard libraries end in no ".h", or are the C ones below.
bool StandardHeader(const std::string& name) {
  static const std::set<std::string> c = {"cassert", "cerrno", "cmath", "cstdint", "cstdio", "cstdlib", "cstring"};
  return name.find('.') == std::string::npos || c.count(name) > 0;
}

// The calls that open, make or remove files or read the process environment, and std::filesystem
// named at all: above the platform a path is a platform::Path (an alias, so that the type alone
// needs no <filesystem>), and what is done with one is a platform call (platform/folders.h, DataDir).
const std::regex kFileCall(
    R"re(std::ifstream|std::ofstream|std::fstream|\bfopen\(|\bmkdtemp\(|\bgetenv\(|\bstd::filesystem\b|(fs|std::filesystem)::(exists|remove|remove_all|rename|create_director(y|ies)|directory_iterator|recursive_directory_iterator|is_regular_file|is_directory|file_size|status|symlink_status|copy|copy_file|temp_directory_path|absolute|weakly_canonical|canonical)\b)re");

struct Source {
  std::string name;  // relative to the folder its floor is read from
  fs::path path;
};

std::vector<Source> SourcesIn(const fs::path& dir, const fs::path& relativeTo) {
  std::vector<Source> out;
  if (!fs::exists(dir)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) out.push_back({entry.path().lexically_relative(relativeTo).string(), entry.path()});
  }
  return out;
}

// One file's includes against what it may use. `systemHeaders`: it may include file, library and
// operating-system headers (the platform, the front ends, and the programs: src/program with their
// command lines, main.cpp, the tools).
struct Rule {
  std::set<std::string> mayUse;
  bool systemHeaders = false;
  std::set<std::string> libraryHeaders = {};  // the headers of a library the folder links itself
};

// The signal record draws its charts with cairo (its own library, tlx_signal_record, links it).
const std::map<std::string, std::set<std::string>> kLibraryHeaders = {{"signal_record", {"cairo.h", "cairo-pdf.h"}}};

const std::regex kQuoted(R"re(^\s*#\s*include\s*"([^/"]+)/[^"]*")re");
const std::regex kAngled(R"re(^\s*#\s*include\s*<([^>]+)>)re");

// The breaches of one file: "where: what", one a line (a program may use the operating system).
std::vector<std::string> Breaches(const Source& file, const Rule& rule, bool program) {
  std::vector<std::string> out;
  std::ifstream in(file.path);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string where = file.name + ":" + std::to_string(n) + " ";
    std::smatch m;
    if (std::regex_search(line, m, kQuoted)) {
      if (rule.mayUse.count(m[1].str()) == 0) out.push_back(where + "includes " + line);
    } else if (std::regex_search(line, m, kAngled) && !rule.systemHeaders) {
      const std::string h = m[1].str();
      const bool allowed = FileOrSystemHeader(h) ? program : StandardHeader(h) || rule.libraryHeaders.count(h) > 0;
      if (!allowed) out.push_back(where + "includes " + line);
    }
    // The window's library belongs to the front ends alone.
    if (std::regex_search(line, m, kAngled) && m[1].str().starts_with("SDL") && !file.name.starts_with("frontend/")) {
      out.push_back(where + "includes the window's library: " + line);
    }
    if (!rule.systemHeaders && !program && std::regex_search(line, kFileCall)) {
      out.push_back(where + "opens files, reads the environment or names std::filesystem itself (a path is a platform::Path): " + line);
    }
  }
  return out;
}

TEST(SeamsTest, EachFloorIncludesOnlyTheFloorsBelowIt) {
  const fs::path root(TLX_SOURCE_DIR);
  const fs::path src = root / "src";
  const auto may = MayUse();
  int files = 0;
  std::set<std::string> known;
  for (const auto& entry : fs::directory_iterator(src)) {
    if (!entry.is_directory()) continue;
    const std::string dir = entry.path().filename().string();
    known.insert(dir);
    ASSERT_TRUE(may.count(dir)) << "src/" << dir << " stands on no floor (add it to kFloors)";
    Rule rule{may.at(dir), dir == "platform" || dir == "frontend" || dir == "program"};
    if (kLibraryHeaders.count(dir)) rule.libraryHeaders = kLibraryHeaders.at(dir);
    for (const Source& file : SourcesIn(entry.path(), src)) {
      ++files;
      for (const std::string& b : Breaches(file, rule, false)) {
        ADD_FAILURE() << b;
      }
    }
  }
  // main.cpp and the tools stand above everything; they may use the operating system as programs.
  std::set<std::string> all = known;
  Rule top{all, true};
  for (const Source& file : {Source{"main.cpp", src / "main.cpp"}}) {
    ++files;
    for (const std::string& b : Breaches(file, top, true)) ADD_FAILURE() << b;
  }
  top.mayUse.insert("demo");
  for (const Source& file : SourcesIn(root / "tools", root)) {
    ++files;
    for (const std::string& b : Breaches(file, top, true)) ADD_FAILURE() << b;
  }
  EXPECT_GT(files, 150);
}

}  // namespace
