// The location registry: each location has its own number and says what it is, and the code names
// its locations from the registry rather than writing numbers of its own.
#include "platform/locations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tlx::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Entry {
  std::string name;
  int number = 0;
  std::string meaning;
};

// The registry's entries as the header writes them: one a line, the meaning in the comment after it.
std::vector<Entry> RegistryEntries() {
  const std::string text = ReadText(fs::path(TLX_SOURCE_DIR) / "src/platform/locations.h");
  static const std::regex kEntry(R"(inline constexpr int (k\w+) = (\d+);[ \t]*(?://[ \t]*(.*))?)");
  std::vector<Entry> out;
  for (std::sregex_iterator it(text.begin(), text.end(), kEntry), end; it != end; ++it) {
    out.push_back(Entry{(*it)[1].str(), std::stoi((*it)[2].str()), (*it)[3].str()});
  }
  return out;
}

TEST(LocationsTest, EachLocationHasItsOwnNumberAndSaysWhatItIs) {
  const std::vector<Entry> entries = RegistryEntries();
  ASSERT_GT(entries.size(), 40u);
  std::map<int, std::string> byNumber;
  std::set<std::string> names;
  for (const Entry& e : entries) {
    EXPECT_GT(e.number, 0) << e.name;
    EXPECT_TRUE(names.insert(e.name).second) << e.name << " is named twice";
    auto [at, fresh] = byNumber.emplace(e.number, e.name);
    EXPECT_TRUE(fresh) << e.name << " and " << at->second << " share the number " << e.number;
    EXPECT_GT(e.meaning.size(), 10u) << e.name << " does not say what step it is";
  }
  // The parsed text is the compiled one.
  EXPECT_EQ(byNumber.at(Location::kFileOpen), "kFileOpen");
  EXPECT_EQ(byNumber.at(Location::kCsvUndo), "kCsvUndo");
  EXPECT_EQ(byNumber.at(Location::kReportFileWrite), "kReportFileWrite");
}

TEST(LocationsTest, TheCodeTakesEveryLocationFromTheRegistry) {
  // A location constant with a number of its own, or a number written where a location is passed.
  static const std::regex kOwnConstant(R"(constexpr int (k\w*Loc\w*) = (\d+);)");
  static const std::regex kPassedNumber(
      R"(\b(?:RunError|HandleFatal|RequireOwnFolder|SetMode|Send|DeliverNext|Deliver|ToInt16|StoredCountAt|)"
      R"(StoredPriceAt|StoredSteps|OpenRegularFileOrThrow|CheckRecord)\([^;]*?,\s*([1-9]\d{3,4})\s*[,)])");
  static const std::regex kLocationPair(R"(\{\s*([1-9]\d{3,4}),\s*[1-9]\d{3,4},)");
  const fs::path root(TLX_SOURCE_DIR);
  int files = 0;
  for (const char* top : {"src", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string name = fs::relative(entry.path(), root).generic_string();
      if (name == "src/platform/locations.h") continue;
      ++files;
      const std::string text = ReadText(entry.path());
      for (const std::regex* re : {&kOwnConstant, &kPassedNumber, &kLocationPair}) {
        for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it) {
          ADD_FAILURE() << name << ": " << it->str() << " (name the location from platform/locations.h)";
        }
      }
    }
  }
  EXPECT_GT(files, 150);
}

}  // namespace
}  // namespace tlx::platform
