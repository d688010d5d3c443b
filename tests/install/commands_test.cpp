// The installed programs' words: each program's man page (read by man without a warning) and the bash
// completion (completion/tlx.bash) hold every subcommand and option its --help lists, and --version
// gives the build's version everywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/version.h"
#include "support/file_bytes.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;
using tlx::testing::Quote;
using tlx::testing::Sh;

const std::string kToolsDir = TLX_TOOLS_DIR;
const fs::path kSource = TLX_SOURCE_DIR;

std::vector<std::string> Programs() {
  std::istringstream in(TLX_PROGRAMS);
  std::vector<std::string> programs;
  for (std::string p; in >> p;) programs.push_back(p);
  return programs;
}

// What --help says of one command: its subcommands and its options (with whether each takes a value).
struct Command {
  std::vector<std::string> words;  // the program, then the subcommands
  std::vector<std::string> subcommands;
  std::map<std::string, bool> options;
  std::string Line() const {
    std::string s;
    for (const auto& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
  }
};

Command ReadHelp(const std::vector<std::string>& words) {
  std::string command = Quote(kToolsDir + "/" + words[0]);
  for (size_t i = 1; i < words.size(); ++i) command += " " + Quote(words[i]);
  int status = -1;
  const std::string help = Sh(command + " --help", &status);
  EXPECT_EQ(status, 0) << command << "\n" << help;
  Command c{words, {}, {}};
  std::istringstream in(help);
  std::string section;
  const std::regex option(R"(^  (-[^ ]+)( [^ ])?)");
  const std::regex subcommand(R"(^  ([a-z][^ ]*)  )");
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) section.clear();
    if (line == "Options:" || line == "Subcommands:") section = line;
    std::smatch m;
    if (section == "Options:" && std::regex_search(line, m, option)) {
      std::stringstream names(m[1].str());
      for (std::string name; std::getline(names, name, ',');) c.options[name] = m[2].matched;
    } else if (section == "Subcommands:" && std::regex_search(line, m, subcommand)) {
      c.subcommands.push_back(m[1].str());
    }
  }
  EXPECT_FALSE(c.options.empty()) << command << " --help lists no options:\n" << help;
  return c;
}

// Every command of every program: the programs and, under each, its subcommands in turn.
std::vector<Command> AllCommands() {
  std::vector<Command> all;
  std::vector<std::vector<std::string>> todo;
  for (const auto& p : Programs()) todo.push_back({p});
  while (!todo.empty()) {
    std::vector<std::string> words = todo.back();
    todo.pop_back();
    Command c = ReadHelp(words);
    for (const auto& s : c.subcommands) {
      std::vector<std::string> next = words;
      next.push_back(s);
      todo.push_back(next);
    }
    all.push_back(c);
  }
  return all;
}

// The words bash offers at the end of `line` (the word being completed last, "" for a new one).
std::set<std::string> Completions(const std::vector<std::string>& words, const std::string& current) {
  std::string array;
  for (const auto& w : words) array += Quote(w) + " ";
  array += Quote(current);
  const std::string script = "source " + Quote((kSource / "completion/tlx.bash").string()) +
                             "; COMP_WORDS=(" + array + "); COMP_CWORD=" + std::to_string(words.size()) +
                             "; _tlx_complete; printf '%s\\n' \"${COMPREPLY[@]}\"";
  int status = -1;
  const std::string out = Sh("cd " + Quote(fs::temp_directory_path().string()) + " && bash -c " + Quote(script), &status);
  EXPECT_EQ(status, 0) << out;
  std::set<std::string> offered;
  std::istringstream in(out);
  for (std::string w; std::getline(in, w);) {
    if (!w.empty()) offered.insert(w);
  }
  return offered;
}

bool TakesValueInCompletion(const std::string& option) {
  const std::string script = "source " + Quote((kSource / "completion/tlx.bash").string()) +
                             "; [[ -n ${_tlx_values[" + Quote(option) + "]+x} ]]";
  int status = -1;
  Sh("bash -c " + Quote(script), &status);
  return status == 0;
}

TEST(CompletionTest, OffersEverySubcommandAndOptionOfEveryProgram) {
  for (const Command& c : AllCommands()) {
    const std::set<std::string> options = Completions(c.words, "-");
    for (const auto& [name, valued] : c.options) {
      EXPECT_TRUE(options.count(name)) << c.Line() << ": the completion does not offer " << name;
      EXPECT_EQ(TakesValueInCompletion(name), valued)
          << c.Line() << " " << name << (valued ? " takes a value" : " is a flag")
          << ", and completion/tlx.bash's _tlx_values does not say so";
    }
    if (!c.subcommands.empty()) {
      const std::set<std::string> words = Completions(c.words, "");
      for (const auto& s : c.subcommands) {
        EXPECT_TRUE(words.count(s)) << c.Line() << ": the completion does not offer the subcommand " << s;
      }
    }
  }
}

TEST(CompletionTest, IsTheCompletionOfEveryProgram) {
  int status = -1;
  const std::string out = Sh("bash -c " + Quote("source " + Quote((kSource / "completion/tlx.bash").string()) +
                                                "; complete -p"),
                             &status);
  ASSERT_EQ(status, 0) << out;
  for (const auto& program : Programs()) {
    EXPECT_NE(out.find("complete -F _tlx_complete " + program + "\n"), std::string::npos) << program << "\n" << out;
  }
}

TEST(CompletionTest, OptionValuesAreNotTakenForSubcommands) {
  // tlx_csv export prices --dir DIR --to <Tab>: nothing is offered for a period, and after a value the
  // options are those of export prices.
  EXPECT_TRUE(Completions({"tlx_csv", "export", "prices", "--to"}, "").empty());
  const auto after = Completions({"tlx_csv", "--dir", "export", "export", "prices", "--from", "3"}, "--s");
  EXPECT_EQ(after, (std::set<std::string>{"--shares"}));
  EXPECT_EQ(Completions({"tlx", "--colours"}, ""), (std::set<std::string>{"auto", "16", "8", "mono"}));
  EXPECT_EQ(Completions({"tlx", "--new-system"}, "--da"), (std::set<std::string>{"--daily", "--date"}));
  EXPECT_EQ(Completions({"tlx_inspect", "--share", "2"}, "SIG"),
            (std::set<std::string>{"SIG1.T", "SIG2.T", "SIG3.T", "SIG4.T", "SIG5.T", "SIG6.T", "SIG7.T", "SIG8.T"}));
}

std::string ManText(const std::string& program) {
  return Sh("LC_ALL=C MANWIDTH=2000 man -l " + Quote((kSource / "man" / (program + ".1")).string()) +
            " 2>/dev/null | col -b");
}

TEST(ManPageTest, EachProgramHasAPageManReadsWithoutWarnings) {
  if (!tlx::testing::Have("man")) GTEST_SKIP() << "man is not installed (scripts/setup.sh installs man-db)";
  for (const auto& program : Programs()) {
    const fs::path page = kSource / "man" / (program + ".1");
    ASSERT_TRUE(fs::exists(page)) << "no man page " << page;
    EXPECT_EQ(Sh("LC_ALL=C man --warnings -l " + Quote(page.string()) + " 2>&1 >/dev/null"), "") << page;
  }
}

TEST(ManPageTest, NamesEverySubcommandAndOption) {
  if (!tlx::testing::Have("man")) GTEST_SKIP() << "man is not installed (scripts/setup.sh installs man-db)";
  std::map<std::string, std::string> pages;
  for (const Command& c : AllCommands()) {
    std::string& text = pages[c.words[0]];
    if (text.empty()) text = ManText(c.words[0]);
    for (const auto& [name, valued] : c.options) {
      EXPECT_NE(text.find(name), std::string::npos) << c.words[0] << "(1) does not name " << name << " of " << c.Line();
    }
    if (c.words.size() > 1) {
      const std::string sub = c.Line().substr(c.words[0].size() + 1);
      EXPECT_NE(text.find(sub), std::string::npos) << c.words[0] << "(1) does not name the subcommand " << sub;
    }
  }
}

// The version is made in one place (CMakeLists.txt, through platform/version.h); the texts that must
// stay written out in their files, the package's changelog and each man page's heading, are held to it.
TEST(VersionTest, TheChangelogTheManPagesAndTheTitleScreenTakeTheBuildsVersion) {
  const std::string version = tlx::platform::kVersion;
  const std::string changelog = tlx::testing::FileBytes(kSource / "packaging" / "changelog");
  EXPECT_EQ(changelog.substr(0, changelog.find('\n')).substr(0, 6 + version.size()), "tlx (" + version + ")");
  for (const auto& program : Programs()) {
    const std::string page = tlx::testing::FileBytes(kSource / "man" / (program + ".1"));
    EXPECT_NE(page.substr(0, page.find('\n')).find("\"tlx " + version + "\""), std::string::npos) << program;
  }
  // The title screen's "ver 3.1" is the major and minor numbers of the same version.
  const std::string title = tlx::platform::kTitleVersion;
  ASSERT_EQ(title.substr(0, 4), "ver ");
  EXPECT_EQ(version.substr(0, title.size() - 4 + 1), title.substr(4) + ".");
}

TEST(VersionTest, EveryProgramGivesTheBuildsVersion) {
  for (const auto& program : Programs()) {
    int status = -1;
    EXPECT_EQ(Sh(Quote(kToolsDir + "/" + program) + " --version", &status),
              program + " " + tlx::platform::kVersion + "\n");
    EXPECT_EQ(status, 0) << program;
  }
}

}  // namespace
