// Graphics screens in the terminal: a real picture where the terminal can show one (sixel, the
// kitty graphics protocol with PNG data, iTerm2 inline images as PNG), otherwise coloured symbols
// (braille dots and block elements, each cell in two of the graph's own colours) with the cells
// that hold text shown as their characters. All of them are encoded here; libchafa's terminal
// database (loaded only when the way is chosen from it) helps choose the way. After the first
// picture only what changed is sent.
//
// The way is chosen once, at start-up (ChooseGraphicsProtocol): a --graphics option or the
// TLX_GRAPHICS variable when they name one; otherwise symbols inside tmux or screen (they do not
// pass pictures on), kitty or iTerm2 where chafa's terminal database knows the terminal for them,
// sixel where the terminal's device attributes list parameter 4 (or, when it did not answer,
// where the database says so), and symbols everywhere else.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/frame_image.h"
#include "frontend/terminal_output.h"

namespace tlx::platform {
class Frame;
}

namespace tlx::frontend {

enum class GraphicsProtocol : uint8_t { kAuto, kSixel, kKitty, kIterm2, kSymbols };

// "auto", "sixel", "kitty", "iterm2", "symbols" (any case); nothing for another word.
std::optional<GraphicsProtocol> ParseGraphicsProtocol(std::string_view word);
std::string_view GraphicsProtocolName(GraphicsProtocol protocol);

using Environment = std::map<std::string, std::string>;
// The process's environment.
Environment ProcessEnvironment();

// What the terminal answered at start-up.
struct TerminalAnswers {
  // The parameters of its primary device attributes; nothing when it did not answer in time.
  std::optional<std::vector<int>> deviceAttributes;
};

// What a terminal database says the terminal of an environment can show.
struct KnownSequences {
  bool kitty = false;
  bool iterm2 = false;
  bool sixel = false;
};
using TerminalDatabase = std::optional<KnownSequences> (*)(const Environment& env);
// libchafa's terminal database, the library loaded the first time it is asked; nothing when the
// library cannot be loaded.
std::optional<KnownSequences> ChafaTerminalDatabase(const Environment& env);

// The database is asked only when neither the option, TLX_GRAPHICS nor tmux/screen decide; without
// one (no libchafa), kitty and iTerm2 are not recognised and sixel is chosen from the answers alone.
GraphicsProtocol ChooseGraphicsProtocol(const Environment& env, const TerminalAnswers& answers,
                                        GraphicsProtocol option, TerminalDatabase database = ChafaTerminalDatabase);

// The cell size in pixels to scale pictures for: from the terminal's answer or its window size,
// else a sane default.
struct CellSize {
  int width = 10;
  int height = 20;
};

// A picture of PC colours as a sixel image (DCS ... ST) of exactly its size: every pixel painted in
// its colour, the palette the PC's colours it uses.
std::string EncodeSixel(const ColourImage& image);

// The colours of a symbol cell: the colour covering most of the cell's lit pixels (those not of the
// background) in front, the background behind; a cell without a pixel of the background has the
// colour covering most of the rest behind. `pixelCount` counts the cell's pixels by colour, `dots`
// are the colours of its 2 x 4 braille dots (left to right, top to bottom).
struct SymbolColours {
  uint8_t fg;
  uint8_t bg;
};
SymbolColours ChooseSymbolColours(const std::array<int, 16>& pixelCount, const std::array<uint8_t, 8>& dots,
                                  uint8_t background);
// The character that shows the braille dots of `brailleMask` (bit 0 the top left dot, as U+2800
// counts them): a blank, a full or half block where the dots make one, else the braille pattern.
char32_t SymbolFor(uint8_t brailleMask);

class PictureEncoder {
 public:
  explicit PictureEncoder(GraphicsProtocol protocol);
  PictureEncoder(const PictureEncoder&) = delete;
  PictureEncoder& operator=(const PictureEncoder&) = delete;

  GraphicsProtocol Protocol() const { return protocol_; }
  bool IsPixelProtocol() const { return protocol_ != GraphicsProtocol::kSymbols; }

  // A pixel protocol's bytes that draw a graphics frame's picture over the 80 x 25 cells at the top
  // left, scaled to exactly 80 x 25 cells of `cell` pixels; they start with the cursor move to the
  // top left. The picture is remembered as what the terminal shows. `lastLineScrolls`: the
  // terminal has no line below the picture (a sixel picture must not move the cursor there).
  // A kitty picture has one id and replaces the one before in place.
  std::string Picture(const platform::Frame& frame, CellSize cell, bool lastLineScrolls = false);
  // The bytes that change the picture the terminal shows into the frame's: only the rectangles
  // that changed (sixel: the text cells they touch, or the whole picture where they reach the last
  // line and `lastLineScrolls`; kitty:
  // the changed pixels' rectangles written into the picture in place; iTerm2: the changed text
  // rows). Empty when nothing changed; the whole picture when none is remembered or the cell size
  // is another.
  std::string Update(const platform::Frame& frame, CellSize cell, bool lastLineScrolls = false);
  // The terminal no longer shows the picture.
  void Forget();

  // The symbols of a graphics frame in 80 x 25 cells, in the frame's own colours (see
  // ChooseSymbolColours), the glyphs (figures, crosses, rings) as their characters, and the text
  // shadow's characters in their cells.
  OutGrid Symbols(const platform::Frame& frame) const;
  // The bytes that take every picture off the screen (kitty keeps pictures apart from the text).
  std::string RemovePictures() const;

  // A rectangle of pixels.
  struct Rect {
    int x, y, w, h;
  };

 private:
  ColourImage Scaled(const platform::Frame& frame, CellSize cell) const;
  std::vector<Rect> ChangedRects(const ColourImage& now, CellSize cell) const;
  std::string Whole(const ColourImage& scaled, bool lastLineScrolls) const;

  GraphicsProtocol protocol_;
  ColourImage shown_;  // the picture the terminal shows; empty when none
  CellSize shownCell_;
};

}  // namespace tlx::frontend
