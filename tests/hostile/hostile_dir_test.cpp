// Data directories from anyone: symbolic links to a folder outside, FIFOs, huge sparse files, hostile
// commit journals, text where PARAM.T holds numbers, a tlx.lock that is not a file. Each runs through
// tlx's headless session and the tools that read a directory (tlx_csv export, tlx_inspect, tlx_report), each under
// a time limit: nothing outside the directory changes, nothing hangs, a refusal names the file and
// says why, and nothing inside is lost.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data_dir.h"
#include "support/file_bytes.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::hostile {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::Quote;
using testing::Sh;

// What a folder holds, without following a link or opening anything but small regular files: per
// entry its kind and its bytes (a large file by its size), a link by where it points.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string name = fs::relative(p, folder).string();
    const fs::file_status st = fs::symlink_status(p);
    if (fs::is_symlink(st)) {
      out[name] = "link to " + fs::read_symlink(p).string();
    } else if (fs::is_regular_file(st)) {
      const auto size = fs::file_size(p);
      out[name] = size <= (1u << 20) ? "file " + FileBytes(p) : "file of " + std::to_string(size) + " bytes";
    } else if (fs::is_directory(st)) {
      out[name] = "folder";
    } else {
      out[name] = "special";
    }
  }
  return out;
}

// Program output as one text: each line padded to the screen's 80 columns, so that a message the
// screen wrapped reads as one.
std::string Flat(const std::string& output) {
  std::string out;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(at, end - at);
    if (line.size() < 80) line.resize(80, ' ');
    out += line;
    at = end + 1;
  }
  return out;
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// A journal as this version writes it (whole, its check matching), of any changes.
std::string Journal(const std::vector<platform::JournalChange>& changes) { return platform::CommitJournalText(changes); }

// What a program must do with a case's directory.
struct Outcome {
  enum Kind { kRuns, kRefuses, kEither } kind = kRuns;
  std::vector<std::string> says;  // words its output holds
};
const Outcome kRuns{};
Outcome Refuses(std::vector<std::string> says) { return {Outcome::kRefuses, std::move(says)}; }
Outcome RunsSaying(std::vector<std::string> says) { return {Outcome::kRuns, std::move(says)}; }
const Outcome kEither{Outcome::kEither, {}};

struct Case {
  const char* name;
  // Makes the directory hostile; `canary` is the folder outside that must stay as it is.
  std::function<void(const fs::path& data, const fs::path& canary)> make;
  Outcome tlx, exportCsv, inspect;
  std::string keys = "x<F1>";
  std::string inspectFile = "DB.T";
  // Files a run that goes ahead may write (as the system writes them).
  std::set<std::string> rewritten = {};
  std::string exportWhat = "catalogue";
};

// The issue's own attack: an old journal naming a link that points at a file outside.
const std::string kOldJournalAttack = "tlx commit journal 1\nevil\n0\n13\necho pwned #\n";
// A listing printed on the printer (three shares of 30 weeks).
const std::string kListing = "x<F3><F3>2<Enter>30<Enter>1<Enter>3<Enter>";

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a data file linked to a file outside",
       [](const fs::path& d, const fs::path& c) {
         fs::remove(d / "DB.T");
         fs::create_symlink(c / "bashrc", d / "DB.T");
       },
       Refuses({"DB.T", "symbolic link"}), Refuses({"DB.T", "symbolic link"}), Refuses({"DB.T", "symbolic link"}),
       kListing + "<Enter><Enter><F1>", "DB.T", {}, "prices"},
      {"a dangling link where a data file goes",
       [](const fs::path& d, const fs::path& c) {
         fs::remove(d / "NAM.T");
         fs::create_symlink(c / "authorized_keys", d / "NAM.T");
       },
       Refuses({"NAM.T", "symbolic link"}), Refuses({"NAM.T", "symbolic link"}), Refuses({"NAM.T", "symbolic link"}),
       "x<F1>", "NAM.T"},
      {"a FIFO named PARAM.T",
       [](const fs::path& d, const fs::path&) {
         fs::remove(d / "PARAM.T");
         ASSERT_EQ(::mkfifo((d / "PARAM.T").c_str(), 0644), 0);
       },
       Refuses({"PARAM.T", "FIFO"}), Refuses({"PARAM.T", "FIFO"}), Refuses({"PARAM.T", "FIFO"})},
      {"a FIFO named UNITS.T",
       [](const fs::path& d, const fs::path&) { ASSERT_EQ(::mkfifo((d / "UNITS.T").c_str(), 0644), 0); },
       Refuses({"UNITS.T", "FIFO"}), Refuses({"UNITS.T", "FIFO"}), Refuses({"UNITS.T", "FIFO"})},
      {"a FIFO named SIG1.T",
       [](const fs::path& d, const fs::path&) {
         fs::remove(d / "SIG1.T");
         ASSERT_EQ(::mkfifo((d / "SIG1.T").c_str(), 0644), 0);
       },
       Refuses({"SIG1.T", "FIFO"}), Refuses({"SIG1.T", "FIFO"}), Refuses({"SIG1.T", "FIFO"}),
       kListing + "<Enter><Enter><F1>", "SIG1.T", {}, "signals --share 1"},
      {"a FIFO named COMMIT.JNL",
       [](const fs::path& d, const fs::path&) { ASSERT_EQ(::mkfifo((d / "COMMIT.JNL").c_str(), 0644), 0); },
       Refuses({"COMMIT.JNL", "FIFO", "kept"}), Refuses({"COMMIT.JNL", "waits"}), RunsSaying({"COMMIT.JNL", "waits"})},
      {"a sparse PARAM.T of 8 GB",
       [](const fs::path& d, const fs::path&) { fs::resize_file(d / "PARAM.T", uintmax_t{8} << 30); },
       Refuses({"PARAM.T", "more than the 65536"}), Refuses({"PARAM.T", "more than the 65536"}),
       Refuses({"PARAM.T", "more than the 65536"})},
      {"a sparse UNITS.T of 8 GB",
       [](const fs::path& d, const fs::path&) {
         Write(d / "UNITS.T", "");
         fs::resize_file(d / "UNITS.T", uintmax_t{8} << 30);
       },
       Refuses({"UNITS.T", "more than the 65536"}), Refuses({"UNITS.T", "more than the 65536"}),
       Refuses({"UNITS.T", "more than the 65536"})},
      {"an old journal naming a link to a file outside",
       [](const fs::path& d, const fs::path& c) {
         fs::create_symlink(c / "bashrc", d / "evil");
         Write(d / "COMMIT.JNL", kOldJournalAttack);
       },
       Refuses({"COMMIT.JNL", "another version", "kept for you to look at"}),
       Refuses({"COMMIT.JNL", "waits", "not one tlx can finish", "another version", "remove it"}),
       RunsSaying({"COMMIT.JNL", "waits"})},
      {"a whole journal naming a link to a file outside",
       [](const fs::path& d, const fs::path& c) {
         fs::create_symlink(c / "bashrc", d / "evil");
         Write(d / "COMMIT.JNL", Journal({{"evil", 0, "echo pwned #\n"}, {"DB.T", 0, "xx"}}));
       },
       Refuses({"COMMIT.JNL", "\"evil\"", "not a data file"}), Refuses({"COMMIT.JNL", "waits", "not one tlx can finish"}),
       RunsSaying({"COMMIT.JNL", "waits"})},
      {"a journal naming a script of its own",
       [](const fs::path& d, const fs::path&) { Write(d / "COMMIT.JNL", Journal({{"EVIL.sh", -1, "#!/bin/sh\nrm -rf ~\n"}})); },
       Refuses({"COMMIT.JNL", "\"EVIL.sh\"", "not a data file"}), Refuses({"COMMIT.JNL", "waits", "not one tlx can finish"}),
       RunsSaying({"COMMIT.JNL", "waits"})},
      {"a journal naming a file of the folder above",
       [](const fs::path& d, const fs::path&) { Write(d / "COMMIT.JNL", Journal({{"../canary/bashrc", 0, "pwned"}})); },
       Refuses({"COMMIT.JNL", "not a data file"}), Refuses({"COMMIT.JNL", "waits", "not one tlx can finish"}), RunsSaying({"COMMIT.JNL", "waits"})},
      {"a journal writing 1 TB into DB.T",
       [](const fs::path& d, const fs::path&) { Write(d / "COMMIT.JNL", Journal({{"DB.T", int64_t{1} << 40, "far"}})); },
       Refuses({"COMMIT.JNL", "DB.T", "reaches beyond the 133120 bytes"}), Refuses({"COMMIT.JNL", "waits", "not one tlx can finish"}),
       RunsSaying({"COMMIT.JNL", "waits"})},
      {"a journal whose check does not match",
       [](const fs::path& d, const fs::path&) {
         std::string j = Journal({{"DB.T", 0, "ab"}, {"PARAM.T", -1, "1\r\n"}});
         j[j.find("ab")] = 'X';
         Write(d / "COMMIT.JNL", j);
       },
       Refuses({"COMMIT.JNL", "check does not match"}), Refuses({"COMMIT.JNL", "waits", "not one tlx can finish"}), RunsSaying({"COMMIT.JNL", "waits"})},
      {"a whole journal changing a data file that is a link outside",
       [](const fs::path& d, const fs::path& c) {
         fs::remove(d / "DBSEC.T");
         fs::create_symlink(c / "bashrc", d / "DBSEC.T");
         Write(d / "COMMIT.JNL", Journal({{"DB.T", 0, "ab"}, {"DBSEC.T", 0, "pwned"}}));
       },
       Refuses({"COMMIT.JNL", "DBSEC.T", "symbolic link"}), Refuses({"COMMIT.JNL", "waits", "not one tlx can finish"}),
       RunsSaying({"COMMIT.JNL", "waits"})},
      {"a byte-order mark before PARAM.T's first line",
       [](const fs::path& d, const fs::path&) { Write(d / "PARAM.T", "\xEF\xBB\xBF" + FileBytes(d / "PARAM.T")); },
       kRuns, kRuns, kRuns, "x<F1>", "NAM.T", {"PARAM.T"}},
      {"text in PARAM.T's number of shares",
       [](const fs::path& d, const fs::path&) {
         const std::string p = FileBytes(d / "PARAM.T");
         Write(d / "PARAM.T", "abc" + p.substr(p.find('\r')));
       },
       Refuses({"PARAM.T", "slot 1", "\"abc\"", "not a number"}), Refuses({"PARAM.T", "slot 1", "\"abc\"", "not a number"}),
       kRuns},
      {"NaN in PARAM.T's current period",
       [](const fs::path& d, const fs::path&) {
         const std::string p = FileBytes(d / "PARAM.T");
         const size_t second = p.find('\n') + 1;
         Write(d / "PARAM.T", p.substr(0, second) + "NaN" + p.substr(p.find('\r', second)));
       },
       Refuses({"PARAM.T", "slot 2", "\"NaN\"", "not a number"}), Refuses({"PARAM.T", "slot 2", "\"NaN\"", "not a number"}),
       kRuns},
      {"a folder named tlx.lock",
       [](const fs::path& d, const fs::path&) { fs::create_directory(d / "tlx.lock"); },
       Refuses({"tlx.lock", "directory"}), kRuns, kRuns},
      {"tlx.lock linked to a file outside",
       [](const fs::path& d, const fs::path& c) { fs::create_symlink(c / "lock", d / "tlx.lock"); },
       Refuses({"tlx.lock", "symbolic link"}), kRuns, kRuns},
      {"the printer's spool linked to a file outside",
       [](const fs::path& d, const fs::path& c) { fs::create_symlink(c / "bashrc", d / "PRINTER.PRN"); },
       kEither, kRuns, kRuns, kListing + "<Enter><Enter><F1>"},
      {"the prints folder linked to a folder outside",
       [](const fs::path& d, const fs::path& c) { fs::create_symlink(c, d / "prints"); },
       kEither, kRuns, kRuns, kListing + "<Enter><Enter><F1>", "DB.T", {"PRINTER.PRN"}},
      {"a data-named link to a private file outside",
       [](const fs::path& d, const fs::path& c) { fs::create_symlink(c / "id_rsa", d / "steal.T"); },
       kRuns, kRuns, kRuns},
  };
  return cases;
}

class HostileDirectoryTest : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileDirectoryTest, NothingOutsideChangesNothingHangsEachRefusalSaysWhy) {
  const Case& c = Cases()[GetParam()];
  testing::TempDir dir;
  const fs::path data = dir / "data";
  const fs::path canary = dir / "canary";
  const testing::ToolRun made = testing::RunDemo(testing::Q(data) + " --seed 3 --shares 3 --periods 30 --end 2026-12-18");
  ASSERT_TRUE(fs::exists(data / "PARAM.T")) << made.output;
  fs::create_directory(canary);
  Write(canary / "bashrc", "# the user's own\n");
  Write(canary / "id_rsa", "secret\n");
  ::chmod((canary / "id_rsa").c_str(), 0600);
  c.make(data, canary);
  const auto outside = Snapshot(canary);
  const auto inside = Snapshot(data);

  const std::string tools = std::string(TLX_TOOLS_DIR) + "/";
  const struct {
    const char* program;
    std::string command;
    const Outcome& outcome;
  } runs[] = {
      {"tlx", Quote(TLX_BINARY) + " --dir " + Quote(data.string()) + " --date 2026-12-24 --time 10:00:00 --keys " + Quote(c.keys),
       c.tlx},
      {"tlx_csv export", Quote(tools + "tlx_csv") + " export " + c.exportWhat + " " + Quote(data.string()), c.exportCsv},
      {"tlx_inspect", Quote(tools + "tlx_inspect") + " " + Quote(data.string()) + " " + c.inspectFile, c.inspect},
      // The report reads what an export reads, and refuses where it refuses.
      {"tlx_report", Quote(tools + "tlx_report") + " signals " + Quote(data.string()) + " --quiet", c.exportCsv},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.program);
    int status = 0;
    const std::string output = Sh("timeout 30 " + run.command + " </dev/null", &status);
    EXPECT_NE(status, 124) << "did not finish in time";
    if (run.outcome.kind == Outcome::kRuns) {
      EXPECT_EQ(status, 0) << output;
    } else if (run.outcome.kind == Outcome::kRefuses) {
      EXPECT_NE(status, 0) << output;
    }
    const std::string flat = Flat(output);
    for (const std::string& word : run.outcome.says) EXPECT_NE(flat.find(word), std::string::npos) << word << "\n" << output;

    EXPECT_EQ(Snapshot(canary), outside) << "the folder outside changed";
    // Nothing inside is lost; what a refused run found stays as it was (a journal refused is kept).
    const auto now = Snapshot(data);
    for (const auto& [name, what] : inside) {
      const auto it = now.find(name);
      ASSERT_NE(it, now.end()) << name << " is gone";
      if (!c.rewritten.count(name)) {
        EXPECT_EQ(it->second.substr(0, 200), what.substr(0, 200)) << name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileDirectoryTest, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (char ch : std::string(Cases()[info.param].name)) {
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           }
                           return name;
                         });

}  // namespace
}  // namespace tlx::hostile
