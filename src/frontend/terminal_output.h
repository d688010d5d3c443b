// Builds the bytes that show the screen on a terminal: UTF-8 characters, SGR colours, cursor
// moves. Pure (no terminal needed): it keeps a copy of what the terminal shows since the last
// frame and emits only what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/charset.h"

namespace tlx::platform {
class TextScreen;
class GraphicsScreen;
class Frame;
}  // namespace tlx::platform

namespace tlx::frontend {

// How many colours the terminal can show: none, the 8 basic ones (bright foregrounds as bold),
// or 16 (bright colours by SGR 90..97 and 100..107).
enum class ColourDepth : uint8_t { kMono, k8, k16 };

struct OutputStyle {
  ColourDepth depth = ColourDepth::k16;
  // Attribute bit 7 gives a bright background instead of blinking.
  bool blinkAsBrightBackground = false;
  // What the terminal's character set can show (UTF-8, or the nearest characters of another).
  Charset charset = Charset::kUtf8;
  // The terminal's line-drawing set, used where the charset is not UTF-8.
  LineDrawing lineDrawing = {};
};

// One character cell as the terminal shows it; colours are PC colour numbers 0..15.
struct OutCell {
  char32_t ch = U' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool blink = false;
  bool operator==(const OutCell&) const = default;
};

struct OutGrid {
  int rows = 0;
  int cols = 0;
  std::vector<OutCell> cells;  // rows * cols, row by row
  // 0-based cursor position, or nothing when the cursor is hidden.
  std::optional<std::pair<int, int>> cursor;

  OutGrid() = default;
  OutGrid(int r, int c) : rows(r), cols(c), cells(static_cast<size_t>(r) * c) {}
  OutCell& At(int r, int c) { return cells[static_cast<size_t>(r) * cols + c]; }
  const OutCell& At(int r, int c) const { return cells[static_cast<size_t>(r) * cols + c]; }
};

// The PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white)
// as the ANSI colour number of the same colour (0 black, 1 red, 2 green, 3 yellow, 4 blue ...).
int PcToAnsi(int pcColour);

// The cells of the text screen with their colours; the cursor where the screen has it (a pending
// wrap at column 80 shows in column 79).
OutGrid TextGrid(const platform::TextScreen& screen, bool blinkAsBrightBackground);

// Puts the characters of a graphics frame's text shadow into an 80 x 25 grid of its picture.
void OverlayShadow(OutGrid& grid, const platform::Frame& frame);

class TerminalOutput {
 public:
  explicit TerminalOutput(OutputStyle style = {}) : style_(style) {}

  const OutputStyle& Style() const { return style_; }
  void SetStyle(const OutputStyle& style);

  // The bytes that change the terminal from the last frame to `grid`: only changed cells, with a
  // cursor move where the next changed cell is not where the terminal's cursor already stands,
  // and the cursor shown or hidden last. Empty when nothing changed. A grid of another size than
  // the last, or a frame after Invalidate(), clears the terminal and draws every cell.
  std::string Frame(const OutGrid& grid);

  // The notice for a terminal below 80 x 25, wrapped to its width. The next Frame() repaints all.
  std::string Notice(int cols, int rows);

  // Forgets what the terminal shows (after a size change, Ctrl+L, a stop and continue).
  void Invalidate();

  // The SGR sequence that sets a cell's colours from nothing (after a reset).
  std::string SgrFor(const OutCell& cell) const;

  // The text screen for the normal screen after the program ends, left in place: the screen is
  // cleared, each row that shows anything is written at its own row from the top (trailing blanks
  // left out, ending in an SGR reset), and the cursor is put at the start of the program's cursor
  // row. Nothing scrolls, so all 25 rows stay readable where they stood.
  std::string ScreenText(const platform::TextScreen& screen) const;

 private:
  // The colours the terminal is set to; -1 where unknown.
  struct SgrState {
    int fg = -1;
    int bg = -1;
    int bold = -1;
    int blink = -1;
    int reverse = -1;
  };
  // Appends what changes `state` to the colours of `cell`.
  void AppendSgr(std::string& out, SgrState& state, const OutCell& cell) const;
  // Appends a character as the terminal can show it, switching its line-drawing set on or off
  // (`lineDrawing` says whether it is on).
  void AppendChar(std::string& out, char32_t ch, bool& lineDrawing) const;

  OutputStyle style_;
  OutGrid last_;
  bool valid_ = false;
  SgrState sgr_;
  int cursorRow_ = -1;   // where the terminal's cursor stands, -1 unknown
  int cursorCol_ = -1;
  int cursorShown_ = -1;  // -1 unknown
  bool lineDrawing_ = false;  // the line-drawing set is on (never between frames)
};

}  // namespace tlx::frontend
