// Graphics screens in the terminal: a real picture where the terminal can show one (sixel, the
// kitty graphics protocol, iTerm2 inline images), otherwise coloured symbols (braille dots and
// block elements, as libchafa judges best) with the cells that hold text shown as their
// characters. libchafa encodes the kitty and iTerm2 pictures and the symbols; sixel pictures are
// encoded here, because chafa's sixel quantizer blends the PC's sixteen colours and leaves out the
// last pixel rows of a picture whose height is not a multiple of six.
//
// The way is chosen once, at start-up (ChooseGraphicsProtocol): a --graphics option or the
// TLX_GRAPHICS variable when they name one; otherwise symbols inside tmux or screen (they do not
// pass pictures on), kitty or iTerm2 where chafa's terminal database knows the terminal for them,
// sixel where the terminal's device attributes list parameter 4 (or, when it did not answer,
// where the database says so), and symbols everywhere else.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

GraphicsProtocol ChooseGraphicsProtocol(const Environment& env, const TerminalAnswers& answers,
                                        GraphicsProtocol option);

// The cell size in pixels to scale pictures for: from the terminal's answer or its window size,
// else a sane default.
struct CellSize {
  int width = 10;
  int height = 20;
};

struct ColourImage;
// A picture of PC colours as a sixel image (DCS ... ST) of exactly its size: every pixel painted in
// its colour, the palette the PC's colours.
std::string EncodeSixel(const ColourImage& image);

class PictureEncoder {
 public:
  // `env` picks the terminal's control sequences from chafa's database (completed by chafa's
  // fallbacks, so that a forced protocol works on a terminal the database does not know).
  PictureEncoder(GraphicsProtocol protocol, const Environment& env);
  ~PictureEncoder();
  PictureEncoder(const PictureEncoder&) = delete;
  PictureEncoder& operator=(const PictureEncoder&) = delete;

  GraphicsProtocol Protocol() const { return protocol_; }
  bool IsPixelProtocol() const { return protocol_ != GraphicsProtocol::kSymbols; }
  // Whether only some rows of a picture can be sent again (the new rows cover the old ones).
  bool CanSendRows() const { return protocol_ == GraphicsProtocol::kSixel || protocol_ == GraphicsProtocol::kIterm2; }

  // A pixel protocol's bytes that draw text rows firstRow..lastRow (0-based) of a graphics frame's
  // picture over those rows of the 80 x 25 cells at the top left, the whole picture scaled to
  // exactly 80 x 25 cells of `cell` pixels. Starts with the cursor move to the first row.
  std::string Picture(const platform::Frame& frame, CellSize cell, int firstRow = 0, int lastRow = 24);
  // The symbols of a graphics frame in 80 x 25 cells with the PC's colours, the text shadow's
  // characters in their cells.
  OutGrid Symbols(const platform::Frame& frame);
  // The bytes that take every picture off the screen (kitty keeps pictures apart from the text).
  std::string RemovePictures() const;

 private:
  GraphicsProtocol protocol_;
  struct Chafa;
  Chafa* chafa_;
};

}  // namespace tlx::frontend
