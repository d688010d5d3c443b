#include "frontend/terminal_output.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

namespace tlx::frontend {
namespace {

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Takes positions counted from 0, while the terminal counts from 1: row 0, column 4 gives
// "\x1b[1;5H".
void AppendCursorMove(std::string& out, int row, int col) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, col + 1);
  out += 'H';
}

// The longest run of unchanged cells written again instead of a cursor move.
constexpr int kMaxRewrite = 4;

// The foreground is left out because it does not show on a space.
bool IsBlank(const OutCell& c) { return c.ch == U' ' && c.bg == 0 && !c.blink; }

// Splits `text` into lines of at most `width` characters, at blanks where possible.
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  // A width of at least 1 makes each round take a character, so the loop ends.
  size_t w = static_cast<size_t>(std::max(width, 1));
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    size_t end = pos + w;
    if (end >= text.size()) {
      lines.push_back(text.substr(pos));
      break;
    }
    // The search includes the position just past the width, so a word that fits exactly stays
    // whole: "ab cd" at width 2 gives "ab" and "cd".
    size_t cut = text.rfind(' ', end);
    // No blank in reach: the word is split, "abcdef" at width 4 into "abcd" and "ef".
    if (cut == std::string::npos || cut <= pos) cut = end;
    lines.push_back(text.substr(pos, cut - pos));
    pos = cut;
  }
  return lines;
}

}  // namespace

// The two numberings swap the red and blue bits: PC blue 1 is ANSI 4, PC 6 is ANSI 3. The
// brightness bit is dropped, so callers must express it themselves.
int PcToAnsi(int pcColour) {
  static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[static_cast<size_t>(pcColour & 7)];
}

OutGrid TextGrid(const platform::TextScreen& screen, bool blinkAsBrightBackground) {
  using platform::TextScreen;
  OutGrid grid(TextScreen::kRows, TextScreen::kCols);
  for (int r = 0; r < TextScreen::kRows; ++r) {
    for (int c = 0; c < TextScreen::kCols; ++c) {
      const platform::Cell& in = screen.At(r, c);
      OutCell& out = grid.At(r, c);
      out.ch = platform::Cp437ToUnicode(in.ch);
      // The low four bits are the foreground, the next three the background. 0x9E gives foreground
      // 14 on background 1 with blinking, or on background 9 when bit 7 means brightness.
      out.fg = in.attr & 0x0F;
      out.bg = (in.attr >> 4) & 0x07;
      if (in.attr & 0x80) {
        if (blinkAsBrightBackground) out.bg |= 0x08;
        else out.blink = true;
      }
    }
  }
  if (screen.CursorVisible()) {
    // A cursor column past the last one is drawn in the last.
    grid.cursor = std::make_pair(screen.CursorRow(), std::min(screen.CursorCol(), TextScreen::kCols - 1));
  }
  return grid;
}

void OverlayShadow(OutGrid& grid, const platform::Frame& frame) {
  using platform::TextScreen;
  if (!frame.InGraphics() || grid.rows != TextScreen::kRows || grid.cols != TextScreen::kCols) return;
  const platform::GraphicsScreen& graphics = frame.Graphics();
  for (int r = 0; r < TextScreen::kRows; ++r) {
    for (int c = 0; c < TextScreen::kCols; ++c) {
      const platform::Cell& in = frame.Text().At(r, c);
      if (in.ch == ' ' || in.ch == 0 || in.ch == 255) continue;
      OutCell& out = grid.At(r, c);
      out.ch = platform::Cp437ToUnicode(in.ch);
      const int ink = graphics.Colours() == 2 ? (in.attr & 15 ? 1 : 0) : in.attr & 15;
      out.fg = graphics.DisplayColour(static_cast<uint8_t>(ink));
      out.bg = graphics.DisplayColour(0);
      out.blink = false;
    }
  }
}

void TerminalOutput::SetStyle(const OutputStyle& style) {
  style_ = style;
  // The same cells need other codes in a new style, so comparing with the last frame would miss
  // them.
  Invalidate();
}

void TerminalOutput::Invalidate() {
  valid_ = false;
  sgr_ = SgrState{};
  // -1 matches no real position and no visibility, so the next Frame() sends both afresh.
  cursorRow_ = cursorCol_ = -1;
  cursorShown_ = -1;
}

// Appends only the codes that lead from `state` to the cell's look, then updates `state`; nothing
// is appended when they agree. With 8 colours, going from a reset state to foreground 15 on
// background 1 gives "\x1b[1;37;44m".
void TerminalOutput::AppendSgr(std::string& out, SgrState& state, const OutCell& cell) const {
  int fg = 0, bg = 0, bold = 0, reverse = 0;
  switch (style_.depth) {
    case ColourDepth::k16:
      // Bright colours have their own code ranges: foreground 12 becomes 91, background 9 becomes
      // 104.
      fg = (cell.fg >= 8 ? 90 : 30) + PcToAnsi(cell.fg);
      bg = (cell.bg >= 8 ? 100 : 40) + PcToAnsi(cell.bg);
      break;
    case ColourDepth::k8:
      fg = 30 + PcToAnsi(cell.fg);
      bg = 40 + PcToAnsi(cell.bg);
      // Bold stands in for a bright foreground. A bright background has no counterpart here and
      // appears as its dark colour.
      bold = cell.fg >= 8;
      break;
    case ColourDepth::kMono:
      fg = 39;
      bg = 49;
      bold = cell.fg >= 8;
      // Without colours, a background other than black or dark grey shows as reverse video.
      reverse = (cell.bg & 7) != 0;
      break;
  }
  int blink = cell.blink ? 1 : 0;
  std::string params;
  auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    AppendNumber(params, code);
  };
  if (state.bold != bold) add(bold ? 1 : 22);
  if (state.blink != blink) add(blink ? 5 : 25);
  if (state.reverse != reverse) add(reverse ? 7 : 27);
  if (state.fg != fg) add(fg);
  if (state.bg != bg) add(bg);
  if (params.empty()) return;
  out += "\x1b[";
  out += params;
  out += 'm';
  state = SgrState{fg, bg, bold, blink, reverse};
}

void TerminalOutput::AppendChar(std::string& out, char32_t ch, bool& lineDrawing) const {
  const bool native = style_.charset == Charset::kUtf8 || (style_.charset == Charset::kLatin1 && ch >= 0xA0 && ch <= 0xFF) ||
                      ch < 0x80 || !style_.lineDrawing.Usable();
  const char drawn = native ? 0 : LineDrawingFor(ch, style_.lineDrawing);
  if (drawn != 0) {
    if (!lineDrawing) out += style_.lineDrawing.on;
    lineDrawing = true;
    out += drawn;
    return;
  }
  if (lineDrawing) out += style_.lineDrawing.off;
  lineDrawing = false;
  AppendForCharset(out, ch, style_.charset);
}

std::string TerminalOutput::SgrFor(const OutCell& cell) const {
  std::string out;
  // -1 equals no colour code, so both colours are spelled out.
  SgrState reset{-1, -1, 0, 0, 0};
  AppendSgr(out, reset, cell);
  return out;
}

std::string TerminalOutput::Frame(const OutGrid& grid) {
  std::string out;
  const bool full = !valid_ || last_.rows != grid.rows || last_.cols != grid.cols;
  // Whether the cells [from, to) of row r, unchanged since the last frame, go out in the colours
  // the terminal is set to now.
  auto SameColours = [&](int r, int from, int to) {
    for (int g = from; g < to; ++g) {
      std::string sgr;
      SgrState state = sgr_;
      AppendSgr(sgr, state, grid.At(r, g));
      if (!sgr.empty()) return false;
    }
    return true;
  };
  if (full) {
    out += "\x1b[0m\x1b[2J";
    sgr_ = SgrState{-1, -1, 0, 0, 0};
    cursorRow_ = cursorCol_ = -1;
  }
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols; ++c) {
      const OutCell& cell = grid.At(r, c);
      if (!full && last_.At(r, c) == cell) continue;
      if (cursorRow_ != r || cursorCol_ != c) {
        if (!full && cursorRow_ == r && cursorCol_ < c && c - cursorCol_ <= kMaxRewrite &&
            SameColours(r, cursorCol_, c)) {
          // A short gap of unchanged cells in the current colours: writing them again is shorter
          // than a cursor move.
          for (int g = cursorCol_; g < c; ++g) AppendChar(out, grid.At(r, g).ch, lineDrawing_);
        } else {
          AppendCursorMove(out, r, c);
        }
      }
      AppendSgr(out, sgr_, cell);
      AppendChar(out, cell.ch, lineDrawing_);
      cursorRow_ = r;
      cursorCol_ = c + 1;
      // In the last column the terminal's cursor stays put (or waits to wrap): not worth guessing.
      if (cursorCol_ >= grid.cols) cursorRow_ = cursorCol_ = -1;
    }
  }
  if (lineDrawing_) out += style_.lineDrawing.off;
  lineDrawing_ = false;
  if (grid.cursor) {
    auto [row, col] = *grid.cursor;
    if (cursorRow_ != row || cursorCol_ != col) {
      AppendCursorMove(out, row, col);
      cursorRow_ = row;
      cursorCol_ = col;
    }
    if (cursorShown_ != 1) out += "\x1b[?25h";
    cursorShown_ = 1;
  } else {
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
  }
  last_ = grid;
  valid_ = true;
  return out;
}

std::string TerminalOutput::Notice(int cols, int rows) {
  std::string text = "This terminal is " + std::to_string(cols) + "x" + std::to_string(rows) +
                     " characters; tlx needs at least 80x25. Please make it larger: drag the window's edge, set"
                     " 80 columns and 25 rows in the terminal's settings, or start xterm as xterm -geometry 80x25.";
  std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
  std::vector<std::string> lines = Wrap(text, cols);
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < std::max(rows, 1); ++i) {
    AppendCursorMove(out, static_cast<int>(i), 0);
    out += lines[i];
  }
  Invalidate();
  sgr_ = SgrState{-1, -1, 0, 0, 0};
  cursorShown_ = 0;
  return out;
}

std::string TerminalOutput::ScreenText(const platform::TextScreen& screen) const {
  OutGrid grid = TextGrid(screen, style_.blinkAsBrightBackground);
  auto rowEnd = [&grid](int r) {
    int end = grid.cols;
    while (end > 0 && IsBlank(grid.At(r, end - 1))) --end;
    return end;
  };
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  for (int r = 0; r < grid.rows; ++r) {
    const int end = rowEnd(r);
    if (end == 0) continue;
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    SgrState state{-1, -1, 0, 0, 0};
    bool lineDrawing = false;
    for (int c = 0; c < end; ++c) {
      AppendSgr(out, state, grid.At(r, c));
      AppendChar(out, grid.At(r, c).ch, lineDrawing);
    }
    if (lineDrawing) out += style_.lineDrawing.off;
    out += "\x1b[0m";
  }
  const int cursorRow = std::clamp(screen.CursorRow(), 0, grid.rows - 1);
  out += "\x1b[" + std::to_string(cursorRow + 1) + ";1H";
  return out;
}

}  // namespace tlx::frontend
