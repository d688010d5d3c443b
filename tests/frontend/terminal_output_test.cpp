#include "frontend/terminal_output.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/text_screen.h"

namespace tlx::frontend {
namespace {

using platform::TextScreen;

// Counts occurrences that do not overlap, since the search resumes after the whole match. `what`
// must not be empty: the position would then never advance and the loop would not end.
size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// Cursor moves ("Esc [ row ; col H") in a frame.
size_t CursorMoves(const std::string& frame) {
  size_t n = 0;
  for (size_t p = frame.find("\x1b["); p != std::string::npos; p = frame.find("\x1b[", p + 2)) {
    // Skip the digits and semicolons to reach the letter that ends the sequence. A colour change
    // stops at 'm' and "\x1b[?25l" stops at once at '?', so neither is counted.
    size_t q = p + 2;
    while (q < frame.size() && ((frame[q] >= '0' && frame[q] <= '9') || frame[q] == ';')) ++q;
    if (q < frame.size() && frame[q] == 'H') ++n;
  }
  return n;
}

// A terminal output that has drawn `screen` once already.
class TerminalOutputFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the cursor hidden, later frames hold cell changes alone, without a closing cursor move.
    screen.SetCursorVisible(false);
    first = output.Frame(TextGrid(screen, false));
  }
  // Each call also makes the current screen the new basis for comparison, so a change shows up in
  // one call and a second call returns an empty string.
  std::string Next() { return output.Frame(TextGrid(screen, false)); }

  TextScreen screen;
  TerminalOutput output;
  std::string first;
};

TEST_F(TerminalOutputFrames, FirstFrameClearsAndDrawsEveryCell) {
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);
  // One blank per cell also shows that the escape sequences contain no blanks of their own.
  EXPECT_EQ(Count(first, " "), static_cast<size_t>(TextScreen::kRows * TextScreen::kCols));
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(Next(), "") << "nothing changed";
}

TEST_F(TerminalOutputFrames, OnlyChangedCellsAreWritten) {
  screen.Put(5, 10, 'X', 0x07);
  // Screen positions count from 0 and terminal positions from 1, so (5, 10) becomes 6;11. No
  // colour is sent because 0x07 is still in force from the first frame.
  EXPECT_EQ(Next(), "\x1b[6;11HX");
  screen.Put(5, 10, 'X', 0x07);  // the same again
  EXPECT_EQ(Next(), "");
  screen.Put(24, 79, 'Z', 0x07);
  screen.Put(0, 0, 'A', 0x07);
  // Cells go out in screen order, not in the order of the Put calls: (0, 0) was written last but
  // comes first.
  EXPECT_EQ(Next(), "\x1b[1;1HA\x1b[25;80HZ");
}

TEST_F(TerminalOutputFrames, ARunOfChangedCellsTakesOneCursorMove) {
  const char* text = "Installation Complete";
  // The blank between the two words equals what the screen already shows, so getting by with one
  // move also depends on short unchanged gaps being written over.
  for (int i = 0; text[i] != '\0'; ++i) screen.Put(9, 29 + i, static_cast<uint8_t>(text[i]), 0x07);
  std::string frame = Next();
  EXPECT_EQ(frame, std::string("\x1b[10;30H") + text);
  EXPECT_EQ(CursorMoves(frame), 1u);
}

TEST_F(TerminalOutputFrames, UnchangedCellsBetweenChangesAreSkipped) {
  screen.Put(3, 2, 'a', 0x07);
  screen.Put(3, 20, 'b', 0x07);
  screen.Put(4, 0, 'c', 0x07);
  // The 17 unchanged cells between columns 2 and 20 cost more to rewrite than a cursor move, and a
  // new row gets a move of its own.
  EXPECT_EQ(Next(), "\x1b[4;3Ha\x1b[4;21Hb\x1b[5;1Hc");
}

TEST_F(TerminalOutputFrames, ShortGapsInTheSameColoursAreWrittenAgain) {
  screen.Put(3, 2, 'a', 0x07);
  screen.Put(3, 5, 'b', 0x07);
  // The gap is columns 3 and 4: two blanks are shorter than the six bytes of "\x1b[4;6H".
  EXPECT_EQ(Next(), "\x1b[4;3Ha  b");
  // Gap cells in other colours would need colour changes: a cursor move is shorter.
  screen.Put(6, 3, ' ', 0x1E);
  screen.Put(6, 4, ' ', 0x1E);
  // The cells are still blank, but their attribute changed, and that alone makes them count as
  // changed.
  EXPECT_EQ(Next(), "\x1b[7;4H\x1b[93;44m  ");
  screen.Put(6, 2, 'a', 0x07);
  screen.Put(6, 5, 'b', 0x07);
  // The last frame left 93;44 in force, so 'a' needs its colours set again. 'b' has the same
  // colours and needs just the move.
  EXPECT_EQ(Next(), "\x1b[7;3H\x1b[37;40ma\x1b[7;6Hb");
}

TEST_F(TerminalOutputFrames, ColoursAreSetOnlyWhenTheyChange) {
  screen.Put(2, 0, 'A', 0x1E);  // yellow on blue
  screen.Put(2, 1, 'B', 0x1E);
  screen.Put(2, 2, 'C', 0x07);
  EXPECT_EQ(Next(), "\x1b[3;1H\x1b[93;44mAB\x1b[37;40mC");
}

TEST_F(TerminalOutputFrames, CursorIsPlacedLastAndShown) {
  screen.SetCursorVisible(true);
  screen.SetCursor(22, 0);
  screen.Put(0, 0, 'A', 0x07);
  // The cursor is moved back after the cells, because writing 'A' left the terminal's cursor
  // behind it.
  EXPECT_EQ(Next(), "\x1b[1;1HA\x1b[23;1H\x1b[?25h");
  // Typing at the cursor: the terminal's cursor is already there.
  screen.Put(22, 0, 'y', 0x07);
  screen.SetCursor(22, 1);
  // Writing 'y' also advances the terminal's cursor to column 1, where the screen wants it, so no
  // move follows either.
  EXPECT_EQ(Next(), "y");
  // A pending wrap after the last column shows in the last column.
  screen.SetCursor(22, TextScreen::kCols);
  // Column 80 counted from 0 lies outside the row, so it is held at the last column, sent as 80.
  EXPECT_EQ(Next(), "\x1b[23;80H");
  screen.SetCursorVisible(false);
  EXPECT_EQ(Next(), "\x1b[?25l");
}

TEST_F(TerminalOutputFrames, InvalidateAndSizeChangeRedrawEverything) {
  output.Invalidate();
  std::string again = Next();
  EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(Count(again, " "), static_cast<size_t>(TextScreen::kRows * TextScreen::kCols));
  // 10 rows of 20 columns: the old cells cannot be compared with a grid of another size, so its
  // 200 cells are all drawn.
  OutGrid small(10, 20);
  std::string other = output.Frame(small);
  EXPECT_EQ(other.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(Count(other, " "), 200u);
}

TEST_F(TerminalOutputFrames, Cp437GoesOutAsUtf8) {
  screen.Put(0, 0, 0xC9, 0x07);  // double box corner
  screen.Put(0, 1, 0x9C, 0x07);  // pound sign
  screen.Put(0, 2, 0xB0, 0x07);  // light shade
  // Each character takes two or three bytes but a single column, so the run still needs just one
  // cursor move.
  EXPECT_EQ(Next(), "\x1b[1;1H\xe2\x95\x94\xc2\xa3\xe2\x96\x91");
}

TEST_F(TerminalOutputFrames, OtherCharsetsGetTheNearestCharacters) {
  screen.Put(0, 0, 0xC9, 0x07);
  screen.Put(0, 1, 0x9C, 0x07);
  screen.Put(0, 2, 0xB0, 0x07);
  output.SetStyle(OutputStyle{ColourDepth::k16, false, Charset::kLatin1});
  EXPECT_NE(Next().find("+\xa3:"), std::string::npos);
  output.SetStyle(OutputStyle{ColourDepth::k16, false, Charset::kAscii});
  EXPECT_NE(Next().find("+L:"), std::string::npos);
  EXPECT_NE(output.ScreenText(screen).find("+L:"), std::string::npos) << "the last screen too";
}

TEST_F(TerminalOutputFrames, TheTerminalsLineDrawingSetWhereItHasOne) {
  // xterm's set: Esc ( 0 on, Esc ( B off, the VT100 characters as they stand.
  const LineDrawing xterm{"\x1b(0", "\x1b(B", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};
  for (int c = 0; c < 4; ++c) screen.Put(1, c, "\xc9\xcd\xbb\x9c"[c], 0x07);  // double corner, line, corner, pound
  screen.Put(1, 4, 'A', 0x07);
  screen.Put(1, 5, 0xB3, 0x07);
  output.SetStyle(OutputStyle{ColourDepth::k16, false, Charset::kAscii, xterm});
  std::string frame = Next();
  EXPECT_NE(frame.find("\x1b(0lqk}\x1b(BA\x1b(0x\x1b(B"), std::string::npos) << frame;
  // Latin-1 has its own pound sign; the set is off again at the end of every frame and line.
  output.SetStyle(OutputStyle{ColourDepth::k16, false, Charset::kLatin1, xterm});
  frame = Next();
  EXPECT_NE(frame.find("\x1b(0lqk\x1b(B\xa3" "A\x1b(0x\x1b(B"), std::string::npos) << frame;
  const std::string last = output.ScreenText(screen);
  EXPECT_NE(last.find("\x1b(0x\x1b(B\x1b[0m"), std::string::npos) << last;
  // UTF-8 needs no set.
  output.SetStyle(OutputStyle{ColourDepth::k16, false, Charset::kUtf8, xterm});
  EXPECT_EQ(Next().find("\x1b(0"), std::string::npos);
}

// The SGR sequence for one cell of attribute `attr`.
std::string Sgr(uint8_t attr, OutputStyle style) {
  // The style is used twice: bit 7 is interpreted when the grid is made, the colour depth when the
  // sequence is built. Both must come from the same style.
  TextScreen screen;
  screen.Put(0, 0, 'x', attr);
  TerminalOutput output(style);
  return output.SgrFor(TextGrid(screen, style.blinkAsBrightBackground).At(0, 0));
}

TEST(TerminalOutputColours, PcColoursMapToAnsiColours) {
  struct ColourCase {
    uint8_t attr;
    const char* sgr16;
    const char* sgr8;
  };
  const ColourCase cases[] = {
      {0x07, "\x1b[37;40m", "\x1b[37;40m"},      // white on black
      {0x01, "\x1b[34;40m", "\x1b[34;40m"},      // blue: ANSI 4
      {0x04, "\x1b[31;40m", "\x1b[31;40m"},      // red: ANSI 1
      {0x03, "\x1b[36;40m", "\x1b[36;40m"},      // cyan: ANSI 6
      {0x06, "\x1b[33;40m", "\x1b[33;40m"},      // brown: ANSI 3
      {0x05, "\x1b[35;40m", "\x1b[35;40m"},      // magenta stays 5
      {0x02, "\x1b[32;40m", "\x1b[32;40m"},      // green stays 2
      {0x10, "\x1b[30;44m", "\x1b[30;44m"},      // black on blue
      {0x40, "\x1b[30;41m", "\x1b[30;41m"},      // black on red
      {0x1E, "\x1b[93;44m", "\x1b[1;33;44m"},    // yellow (bright brown) on blue
      {0x0F, "\x1b[97;40m", "\x1b[1;37;40m"},    // bright white
      {0x09, "\x1b[94;40m", "\x1b[1;34;40m"},    // bright blue
      {0x0C, "\x1b[91;40m", "\x1b[1;31;40m"},    // bright red
      {0x08, "\x1b[90;40m", "\x1b[1;30;40m"},    // dark grey
      {0x70, "\x1b[30;47m", "\x1b[30;47m"},      // black on white
  };
  // PC attributes have blue in bit 0 and red in bit 2, ANSI numbers the reverse, so 1 and 4 swap,
  // as do 3 and 6. With 8 colours a bright foreground becomes bold plus the plain colour: 0x1E
  // gives 1;33 in place of 93.
  for (const auto& c : cases) {
    EXPECT_EQ(Sgr(c.attr, {ColourDepth::k16, false}), c.sgr16) << "attribute " << int(c.attr);
    EXPECT_EQ(Sgr(c.attr, {ColourDepth::k8, false}), c.sgr8) << "attribute " << int(c.attr) << ", 8 colours";
  }
}

TEST(TerminalOutputColours, MonochromeShowsBackgroundsReversed) {
  EXPECT_EQ(Sgr(0x07, {ColourDepth::kMono, false}), "\x1b[39;49m");
  // 0x1E is a bright foreground on a background that is not black: brightness becomes bold (1) and
  // the background reverse video (7), over the terminal's default colours.
  EXPECT_EQ(Sgr(0x1E, {ColourDepth::kMono, false}), "\x1b[1;7;39;49m");
}

TEST(TerminalOutputColours, BitSevenBlinksOrBrightensTheBackground) {
  EXPECT_EQ(Sgr(0x9E, {ColourDepth::k16, false}), "\x1b[5;93;44m");
  // 0x9E has background bits 1001: without blinking that is bright blue, 104, in place of 5 with
  // 44.
  EXPECT_EQ(Sgr(0x9E, {ColourDepth::k16, true}), "\x1b[93;104m");
  EXPECT_EQ(Sgr(0xF0, {ColourDepth::k16, true}), "\x1b[30;107m");
  EXPECT_EQ(Sgr(0x87, {ColourDepth::k16, false}), "\x1b[5;37;40m");
}

TEST(TerminalOutputColours, BlinkEndsWhereTheAttributeEnds) {
  TextScreen screen;
  screen.SetCursorVisible(false);
  TerminalOutput output;
  output.Frame(TextGrid(screen, false));
  screen.Put(0, 0, 'A', 0x87);
  screen.Put(0, 1, 'B', 0x07);
  // The two attributes differ only in bit 7, so blinking is switched on and off by itself and
  // 37;40 is not repeated.
  EXPECT_EQ(output.Frame(TextGrid(screen, false)), "\x1b[1;1H\x1b[5mA\x1b[25mB");
}

TEST(TerminalOutputNotice, SaysWhatIsNeededWithinTheTerminal) {
  TerminalOutput output;
  std::string notice = output.Notice(40, 10);
  EXPECT_EQ(notice.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(notice.find("\x1b[?25l"), std::string::npos) << "no cursor";
  // The text on rows 1, 2, ... from the first column, no line wider than the terminal.
  static const std::regex kLine("\x1b\\[([0-9]+);1H([^\x1b]*)");
  std::string text;
  int row = 0;
  for (auto it = std::sregex_iterator(notice.begin(), notice.end(), kLine); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(std::stoi((*it)[1]), ++row);
    EXPECT_LE((*it)[2].length(), 40) << (*it)[2];
    text += (*it)[2].str() + " ";
  }
  EXPECT_GE(row, 2);
  EXPECT_EQ(text,
            "This terminal is 40x10 characters; tlx needs at least 80x25. Please make it larger: drag the "
            "window's edge, set 80 columns and 25 rows in the terminal's settings, or start xterm as xterm "
            "-geometry 80x25. ");
}

TEST(TerminalOutputNotice, NextFrameRedrawsEverything) {
  TextScreen screen;
  TerminalOutput output;
  output.Frame(TextGrid(screen, false));
  // 79 columns is one short of the 80 needed. The notice replaces what the terminal showed, so the
  // cells remembered from the frame before it no longer apply.
  output.Notice(79, 25);
  std::string frame = output.Frame(TextGrid(screen, false));
  EXPECT_EQ(frame.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(Count(frame, " "), static_cast<size_t>(TextScreen::kRows * TextScreen::kCols));
}

// The last screen stays in place: every row at its own row from the top, nothing that scrolls (a
// CR LF after row 25 used to push row 1, a fatal error's first line, off the top), and the cursor at
// the program's cursor row.
TEST(TerminalOutputScreenText, LeavesTheScreenInPlace) {
  TextScreen screen;
  const char* text = "    Program Terminated   ";
  for (int i = 0; text[i] != '\0'; ++i) screen.Put(21, 28 + i, static_cast<uint8_t>(text[i]), 0x0E);
  screen.Put(2, 22, 0xC9, 0x1F);
  screen.Put(2, 23, 0xCD, 0x1F);
  screen.Put(24, 0, 'Z', 0x07);
  screen.SetCursor(22, 0);
  TerminalOutput output;
  std::string out = output.ScreenText(screen);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "the normal screen is cleared first";
  EXPECT_EQ(Count(out, "\n"), 0u) << "nothing scrolls";
  EXPECT_NE(out.find("\x1b[3;1H\x1b[37;40m" + std::string(22, ' ') + "\x1b[97;44m\xe2\x95\x94\xe2\x95\x90\x1b[0m"),
            std::string::npos);
  EXPECT_NE(out.find("\x1b[22;1H\x1b[37;40m" + std::string(28, ' ') + "\x1b[93m    Program Terminated\x1b[0m"),
            std::string::npos)
      << "trailing blanks left out";
  EXPECT_NE(out.find("\x1b[25;1H\x1b[37;40mZ\x1b[0m"), std::string::npos) << "row 25 too";
  EXPECT_EQ(out.find("\x1b[1;1H"), std::string::npos) << "blank rows are not written";
  EXPECT_EQ(out.substr(out.size() - 7), "\x1b[23;1H") << "the cursor at its row";
}

TEST(TerminalOutputScreenText, KeepsBlanksThatShowAColour) {
  TextScreen screen;
  screen.Fill(' ', 0x1E);
  TerminalOutput output;
  std::string out = output.ScreenText(screen);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_NE(out.find("\x1b[" + std::to_string(r) + ";1H\x1b[93;44m" + std::string(80, ' ') + "\x1b[0m"),
              std::string::npos)
        << r;
  }
}

TEST(TerminalOutputScreenText, BlankScreenIsOnlyClearedWithTheCursorAtItsRow) {
  TextScreen screen;
  EXPECT_EQ(TerminalOutput().ScreenText(screen), "\x1b[0m\x1b[H\x1b[2J\x1b[1;1H");
}

}  // namespace
}  // namespace tlx::frontend
