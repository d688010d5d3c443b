// Whole sessions through the start-up, the first run, the main menu, Esc and the end of the program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data_dir.h"
#include "platform/number_format.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "support/unprivileged.h"

namespace tlx::shell {
namespace {

using program::HeadlessOptions;
using program::RunHeadlessSession;
using program::SessionResult;

using testing::Lines;
using testing::TempDir;

// The UTF-8 text of row `row` (0-based) from column `col` (0-based, counted in characters).
std::string At(const std::string& screen, int row, int col, size_t length) {
  // `col` counts characters but `length` counts bytes, so a single box character is read with
  // length 3. A row that is not there gives an empty string, and so does a column past the end of
  // the line, which makes the comparison fail instead of the program.
  std::vector<std::string> lines = Lines(screen);
  if (row >= static_cast<int>(lines.size())) return "";
  const std::string& line = lines[static_cast<size_t>(row)];
  // Skip `col` UTF-8 characters.
  size_t i = 0;
  // Each step passes a lead byte and then its continuation bytes, those of the form 10xxxxxx, so a
  // frame character of three bytes counts as one column.
  for (int c = 0; c < col && i < line.size(); ++c) {
    ++i;
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
  }
  return line.substr(i, length);
}

// Attribute of a cell from an attribute dump (25 lines of 80 hexadecimal pairs).
int AttrAt(const std::string& dump, int row, int col) {
  // Column 30 is read from offset 60. A missing row makes at() throw, which the test framework
  // reports as a failure.
  std::vector<std::string> lines = Lines(dump);
  return std::stoi(lines.at(static_cast<size_t>(row)).substr(static_cast<size_t>(col) * 2, 2), nullptr, 16);
}

// Element 0 is a filler, so that slots[n] is line n of the file and 60 lines give a size of 61.
// stof stops at the carriage return but throws on a line that does not start with a number.
std::vector<float> ReadParamFile(const std::filesystem::path& dir) {
  std::ifstream in(platform::ResolveCaseInsensitive(dir, "PARAM.T"));
  std::vector<float> slots{0.0f};
  std::string line;
  while (std::getline(in, line)) slots.push_back(std::stof(line));
  return slots;
}

// The clock is fixed so that no screen depends on when the test runs. The default display offers
// modes 2, 8 and 9; tests about probing pass their own set.
HeadlessOptions Options(std::set<int> modes = {2, 8, 9}) {
  HeadlessOptions o;
  o.graphicsModes = std::move(modes);
  o.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
  return o;
}

// The runs of a test share one directory, so what one run writes to PARAM.T is what the next one
// starts from. The first run on a new system ends with the installation screen; a test that wants
// the main menu must therefore call NewSystem, then Run once, and only then run its real script.
class StartUpTest : public ::testing::Test {
 protected:
  // A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test
  // goes on.
  void NewSystem(bool daily = false) { ASSERT_TRUE(CreateNewSystem(dir.Path(), {daily})); }
  SessionResult Run(std::string_view script, const HeadlessOptions& o = Options()) {
    return RunHeadlessSession(dir.Path(), script, o);
  }
  TempDir dir;
};

TEST_F(StartUpTest, TitleScreenTextsColoursAndBoxes) {
  NewSystem();
  // The dump is taken before the key that leaves the title screen.
  SessionResult r = Run("{screen title}x");
  ASSERT_EQ(r.dumps.size(), 1u);
  const std::string& s = r.dumps[0].text;
  const std::string& a = r.dumps[0].attributes;
  EXPECT_EQ(At(s, 3, 23, 35), "              TRENDLEX             ");
  EXPECT_EQ(At(s, 4, 23, 35), "SHARE MONITORING & ANALYSIS PROGRAM");
  EXPECT_EQ(At(s, 13, 35, 11), " A BRAMVEL ");
  EXPECT_EQ(At(s, 14, 35, 11), "  PRODUCT  ");
  EXPECT_EQ(At(s, 15, 57, 7), "ver 3.1");
  EXPECT_EQ(At(s, 21, 1, 19), "Graph Screen Mode 2");
  EXPECT_EQ(At(s, 21, 28, 25), "Press any Key to Continue");
  // Box corners (CP437 201, 187, 200, 188 and the single 218, 217).
  EXPECT_EQ(At(s, 2, 22, 3), "╔");
  // Two opposite corners fix the extent of a box: here rows 2 to 5 and columns 22 to 58.
  EXPECT_EQ(At(s, 5, 58, 3), "╝");
  EXPECT_EQ(At(s, 7, 16, 3), "╔");
  EXPECT_EQ(At(s, 16, 64, 3), "╝");
  EXPECT_EQ(At(s, 12, 34, 3), "┌");
  EXPECT_EQ(At(s, 15, 46, 3), "┘");
  EXPECT_EQ(At(s, 20, 27, 3), "╔");
  EXPECT_EQ(At(s, 22, 53, 3), "╝");
  // Bright white on blue for the top boxes, yellow on black below.
  EXPECT_EQ(AttrAt(a, 3, 30), 0x1F);
  EXPECT_EQ(AttrAt(a, 2, 22), 0x1F);
  EXPECT_EQ(AttrAt(a, 12, 34), 0x1F);
  EXPECT_EQ(AttrAt(a, 13, 36), 0x0E);
  EXPECT_EQ(AttrAt(a, 21, 1), 0x0E);
  EXPECT_EQ(AttrAt(a, 20, 27), 0x0E);
  // Rows 8..11 inside the big box stay blank.
  EXPECT_EQ(At(s, 9, 17, 47), std::string(47, ' '));
}

TEST_F(StartUpTest, FirstRunProbesAndEndsWithTheInstallationScreen) {
  struct Case {
    std::set<int> modes;
    float recorded;
    const char* line;
  };
  const Case cases[] = {
      {{2, 8, 9}, 9, "Mode 9 is the highest screen mode available."},
      {{2, 8}, 8, "Mode 8 is the highest screen mode available."},
      {{}, 2, "Mode 2 is the highest screen mode available."},
  };
  for (const Case& c : cases) {
    // Each case needs a system that has never been started, because the first run records that it
    // took place and the next one would go to the main menu. The fixture's directory is therefore
    // not used.
    TempDir d;
    ASSERT_TRUE(CreateNewSystem(d.Path(), {}));
    SessionResult r = RunHeadlessSession(d.Path(), "x", Options(c.modes));
    EXPECT_EQ(r.exitStatus, 0);
    // The program ends by itself after the one key, before it asks for another.
    EXPECT_FALSE(r.scriptExhausted);
    std::vector<std::string> lines = Lines(r.finalScreen);
    // The text has 44 characters and 45 are taken, so nothing, not even a blank, may follow the
    // full stop.
    EXPECT_EQ(lines[0].substr(0, 45), c.line) << c.recorded;
    EXPECT_EQ(At(r.finalScreen, 9, 29, 21), "Installation Complete");
    EXPECT_EQ(At(r.finalScreen, 13, 22, 36), "Congratulations. Welcome to TRENDLEX");
    EXPECT_EQ(At(r.finalScreen, 15, 20, 40), "You may now proceed to use your package.");
    EXPECT_EQ(At(r.finalScreen, 19, 13, 56), "To start to use your package transfer to the T directory");
    EXPECT_EQ(At(r.finalScreen, 21, 25, 30), " (CD\\T) and type TLX (return).");
    std::vector<float> slots = ReadParamFile(d.Path());
    ASSERT_EQ(slots.size(), 61u);
    EXPECT_EQ(slots[17], 1.0f);
    EXPECT_EQ(slots[18], c.recorded);
  }
}

TEST_F(StartUpTest, SecondRunGoesToTheMainMenuWithoutProbing) {
  NewSystem();
  // This first run sees only modes 2 and 8 and so records 8 in slot 18, the value checked at the
  // end of the test.
  ASSERT_EQ(Run("x", Options({2, 8})).exitStatus, 0);
  // The display now offers mode 9 too; the recorded mode stays until F4 probes again.
  SessionResult r = Run("x{screen menu}<F1>");
  EXPECT_EQ(r.exitStatus, 0);
  ASSERT_EQ(r.dumps.size(), 1u);
  const std::string& s = r.dumps[0].text;
  EXPECT_EQ(At(s, 3, 28, 18), "TRENDLEX MAIN MENU");
  EXPECT_EQ(At(s, 3, 60, 3), "Key");
  const std::pair<int, const char*> rows[] = {
      {5, "Quit."},
      {7, "Carry out Weekly Update of Prices."},
      {9, "Produce Long Term Summary of Share History."},
      {10, "Generate & File Buy/Sell Signals."},
      {11, "Add New Shares."},
      {12, "Share/Sector Details; Prices & Performance."},
      {13, "Portfolio Routines."},
      {14, "Back up Data to TBAK."},
      {15, "Extend Data Base with Additional Data Disk."},
      {16, "Invoke Historic Graph Routines."},
  };
  // The keys are numbered by position in the table, so its order matters: Quit is F1 and the tenth
  // entry F10, whatever screen rows they stand on.
  int key = 1;
  for (const auto& [row, text] : rows) {
    EXPECT_EQ(At(s, row, 12, std::string(text).size()), text);
    std::string name = "F";
    name += std::to_string(key++);
    EXPECT_EQ(At(s, row, 60, name.size()), name);
  }
  EXPECT_EQ(At(s, 19, 20, 34), "Select Menu Choice BY FUNCTION KEY");
  EXPECT_EQ(AttrAt(r.dumps[0].attributes, 0, 0), 0x1E);  // cleared in yellow on blue
  EXPECT_EQ(AttrAt(r.dumps[0].attributes, 5, 12), 0x1E);
  EXPECT_EQ(ReadParamFile(dir.Path())[18], 8.0f);
}

TEST_F(StartUpTest, DailySystemNamesTheDailyUpdate) {
  NewSystem(/*daily=*/true);
  // Uses up the first run, which ends before any menu is shown.
  Run("x");
  SessionResult r = Run("x{screen menu}<F1>");
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(At(r.dumps[0].text, 7, 12, 33), "Carry out Daily Update of Prices.");
}

TEST_F(StartUpTest, EscAtTheMenuRedrawsItAndF1EndsTheProgram) {
  NewSystem();
  Run("x");
  // Keys that are not armed are read and ignored; Esc redraws; F1 ends.
  SessionResult r = Run("x{screen before}ab7<Up><Enter><F11><Esc>{screen after}<F1>");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_FALSE(r.scriptExhausted);
  ASSERT_EQ(r.dumps.size(), 2u);
  // The redrawn menu must match in text and in colours, so none of the ignored keys may leave a
  // trace on the screen.
  EXPECT_EQ(r.dumps[0].text, r.dumps[1].text);
  EXPECT_EQ(r.dumps[0].attributes, r.dumps[1].attributes);
  // The title screen returns at the end, with this text in the place where the prompt to press a
  // key stood.
  EXPECT_EQ(At(r.finalScreen, 21, 28, 25), "    Program Terminated   ");
  EXPECT_EQ(At(r.finalScreen, 3, 23, 35), "              TRENDLEX             ");
}

TEST_F(StartUpTest, EscAtTheTitleScreenCountsAsAKey) {
  NewSystem();
  Run("x");
  // No other key comes before the dump, so Esc alone must lead from the title screen to the menu.
  SessionResult r = Run("<Esc>{screen menu}<F1>");
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(At(r.dumps[0].text, 3, 28, 18), "TRENDLEX MAIN MENU");
  EXPECT_EQ(r.exitStatus, 0);
}

TEST_F(StartUpTest, WorkingSlotsAreClearedExceptSlot46AndARoutineReturnsToTheMenu) {
  NewSystem();
  Run("x");
  std::vector<float> slots = ReadParamFile(dir.Path());
  slots[30] = 5;
  slots[46] = 7;
  slots[5] = 12;
  std::ostringstream text;
  for (int i = 1; i <= 60; ++i) text << slots[static_cast<size_t>(i)] << "\r\n";
  std::ofstream(dir.Path() / "PARAM.T", std::ios::binary | std::ios::trunc) << text.str();
  SessionResult r = Run("x<F10><F1>{screen back}<F1>");
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(At(r.dumps[0].text, 3, 28, 18), "TRENDLEX MAIN MENU");
  std::vector<float> after = ReadParamFile(dir.Path());
  EXPECT_EQ(after[30], 0.0f);
  EXPECT_EQ(after[46], 7.0f);
  EXPECT_EQ(after[5], 12.0f);
}

// NewSystem is left out on purpose: the first run meets a directory without PARAM.T, and the
// second a file that ends after 3 of its 60 lines.
TEST_F(StartUpTest, MissingOrShortParamFileIsAFatalErrorNamingTheFile) {
  {
    SessionResult r = Run("x");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.finalScreen.find("Fatal Error"), std::string::npos);
    EXPECT_NE(r.finalScreen.find("STOP in line"), std::string::npos);
    EXPECT_NE(r.finalScreen.find("PARAM.T"), std::string::npos);
    // The directory is named: its last component at least is on the screen.
    EXPECT_NE(r.finalScreen.find(dir.Path().filename().string()), std::string::npos);
  }
  {
    std::ofstream(dir.Path() / "PARAM.T") << "1\r\n2\r\n3\r\n";
    SessionResult r = Run("x");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.finalScreen.find("Fatal Error"), std::string::npos);
    EXPECT_NE(r.finalScreen.find("Error no ="), std::string::npos);
  }
}

// A PARAM.T of a installed system with the given slots changed (values as text).
void WriteParamsWith(const std::filesystem::path& dir, const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines(61, "0");
  const NewSystemOptions o{};
  auto slots = NewSystemParams(o);
  for (int i = 1; i <= 60; ++i) lines[static_cast<size_t>(i)] = platform::NumberTextBare(slots[static_cast<size_t>(i)]);
  lines[17] = "1";
  for (const auto& [slot, text] : changes) lines[static_cast<size_t>(slot)] = text;
  std::string text;
  for (int i = 1; i <= 60; ++i) text += lines[static_cast<size_t>(i)] + "\r\n";
  std::ofstream(dir / "PARAM.T", std::ios::binary | std::ios::trunc) << text;
}

// The screen as one text, each row padded to 80 columns, so that messages wrapped at the end of a row
// read as they were printed.
std::string Flat(const std::string& screen) {
  std::string out;
  for (std::string line : Lines(screen)) {
    line.resize(80, ' ');
    out += line;
  }
  return out;
}

std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An editor that saves PARAM.T puts a byte-order mark before the first line: it is no part of slot 1
// (read as text it made slot 1 read as 0, and share 1 was then filed over as a new share).
TEST_F(StartUpTest, AByteOrderMarkBeforeParamsFirstLineIsSkipped) {
  NewSystem();
  Run("x");
  const std::string plain = FileText(dir.Path() / "PARAM.T");
  std::string text = plain;
  text.replace(0, text.find('\r'), "3");
  std::ofstream(dir.Path() / "PARAM.T", std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" + text;
  SessionResult r = Run("x<F1>");
  EXPECT_EQ(r.exitStatus, 0) << r.finalScreen;
  std::vector<float> after = ReadParamFile(dir.Path());
  EXPECT_EQ(after[1], 3.0f);
  EXPECT_EQ(FileText(dir.Path() / "PARAM.T").substr(0, 3), "3\r\n") << "filed back without the mark";
}

// The number of shares and the current period size arrays, loops and record numbers: outside their
// ranges they stop the program at once, naming the file, the slot and the value, and nothing is
// written (slot 1 = 200 used to write past the per-share arrays and grow DB.T).
TEST_F(StartUpTest, ShareCountOrPeriodOutOfRangeIsFatalAndNothingIsWritten) {
  const struct {
    int slot;
    const char* value;
    const char* shown;
  } cases[] = {
      {1, "200", "slot 1 (number of shares) is 200"}, {1, "-5", "slot 1 (number of shares) is -5"},
      {1, "1E+38", "slot 1 (number of shares) is 1E+38"}, {1, "2.5", "slot 1 (number of shares) is 2.5"},
      {1, "129", "is 129; it must be a whole number 0..128"}, {2, "521", "slot 2 (current period) is 521"},
      {2, "-1", "slot 2 (current period) is -1"}, {2, "1E+38", "slot 2 (current period) is 1E+38"},
      // Text where a number belongs (it used to read as 0, and the data was filed over).
      {1, "abc", "slot 1 holds \"abc\", which is not a number"}, {2, "NaN", "slot 2 holds \"NaN\", which is not a number"},
      {1, "", "slot 1 holds \"\", which is not a number"}, {2, "12,5", "slot 2 holds \"12,5\", which is not a number"},
      {9, "ten", "slot 9 holds \"ten\", which is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + " = " + c.value);
    std::filesystem::remove_all(dir.Path());
    std::filesystem::create_directory(dir.Path());
    WriteParamsWith(dir.Path(), {{c.slot, c.value}});
    const std::string before = FileText(dir.Path() / "PARAM.T");
    SessionResult r = Run("x<F2><F5>Y<F1>");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.finalScreen.find("Fatal Error"), std::string::npos);
    EXPECT_NE(r.finalScreen.find("Error no =     9 "), std::string::npos) << r.finalScreen;
    EXPECT_NE(r.finalScreen.find("PARAM.T"), std::string::npos);
    EXPECT_NE(Flat(r.finalScreen).find(c.shown), std::string::npos) << r.finalScreen;
    EXPECT_EQ(FileText(dir.Path() / "PARAM.T"), before);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.path().filename() != "PARAM.T";
    EXPECT_EQ(files, 0u);
  }
  // The ends of the ranges are accepted.
  WriteParamsWith(dir.Path(), {{1, "128"}, {2, "520"}});
  EXPECT_EQ(Run("x<F1>").exitStatus, 0);
  WriteParamsWith(dir.Path(), {{1, "0"}, {2, "0"}});
  EXPECT_EQ(Run("x<F1>").exitStatus, 0);
}

TEST_F(StartUpTest, GraphScreenModeThatIsNotAGraphicsModeReadsAsTwo) {
  for (const char* mode : {"1E+38", "-3", "7", "8.5", "0"}) {
    WriteParamsWith(dir.Path(), {{18, mode}});
    SessionResult r = Run("x<F1>");
    EXPECT_EQ(r.exitStatus, 0) << mode;
    EXPECT_EQ(ReadParamFile(dir.Path())[18], 2.0f) << mode;
  }
  WriteParamsWith(dir.Path(), {{18, "8"}});
  Run("x<F1>");
  EXPECT_EQ(ReadParamFile(dir.Path())[18], 8.0f);
}

// A read-only PARAM.T is not replaced by the next save (it used to be, by the rename, with a 0644
// file); a writable one keeps its mode bits when it is rewritten.
TEST_F(StartUpTest, ReadOnlyParamFileIsRespectedAndModeBitsAreKept) {
  const auto param = dir.Path() / "PARAM.T";
  WriteParamsWith(dir.Path(), {});
  ::chmod(param.c_str(), 0444);
  const std::string before = FileText(param);
  SessionResult r = Run("x<F1>");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.finalScreen.find("Fatal Error"), std::string::npos);
  EXPECT_NE(Flat(r.finalScreen).find("PARAM.T is read-only and was not replaced"), std::string::npos)
      << r.finalScreen;
  EXPECT_NE(r.finalScreen.find("Error no =     70 "), std::string::npos) << r.finalScreen;
  struct stat st {};
  ASSERT_EQ(::stat(param.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(FileText(param), before);

  ::chmod(param.c_str(), 0640);
  WriteParamsWith(dir.Path(), {{30, "5"}});
  EXPECT_EQ(Run("x<F1>").exitStatus, 0);
  ASSERT_EQ(::stat(param.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadParamFile(dir.Path())[30], 0.0f);  // it was rewritten
}

// A PARAM.T that is there but cannot be read says so, rather than "not found".
TEST_F(StartUpTest, UnreadableParamFileIsReportedAsPermissionDenied) {
  WriteParamsWith(dir.Path(), {});
  ::chmod((dir.Path() / "PARAM.T").c_str(), 0);
  const std::string screen = testing::RunUnprivileged([&] { return Run("x<F1>").finalScreen; });
  EXPECT_NE(screen.find("Fatal Error"), std::string::npos) << screen;
  EXPECT_NE(Flat(screen).find("PARAM.T: Permission denied"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Error no =     70 "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("not found"), std::string::npos) << screen;
}

}  // namespace
}  // namespace tlx::shell
