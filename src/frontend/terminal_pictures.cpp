#include "frontend/terminal_pictures.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "frontend/frame_image.h"
#include "platform/cp437.h"
#include "platform/frame.h"

extern char** environ;

namespace tlx::frontend {
namespace {

// chafa takes the environment as a NULL-terminated array of "NAME=value".
class EnvArray {
 public:
  explicit EnvArray(const Environment& env) {
    for (const auto& [k, v] : env) strings_.push_back(k + "=" + v);
    for (auto& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  gchar** Get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<gchar*> pointers_;
};

ChafaTermInfo* DetectTerm(const Environment& env) {
  EnvArray envp(env);
  return chafa_term_db_detect(chafa_term_db_get_default(), envp.Get());
}

std::string Get(const Environment& env, const char* name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

// Pictures are scaled from the framebuffer, whose 200-line modes are not doubled first: the scale
// to the cells stretches them.
PictureStyle TerminalStyle() {
  PictureStyle s;
  s.doubleShortRows = false;
  return s;
}

}  // namespace

std::optional<GraphicsProtocol> ParseGraphicsProtocol(std::string_view word) {
  std::string w;
  for (char c : word) w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (w == "auto") return GraphicsProtocol::kAuto;
  if (w == "sixel") return GraphicsProtocol::kSixel;
  if (w == "kitty") return GraphicsProtocol::kKitty;
  if (w == "iterm2") return GraphicsProtocol::kIterm2;
  if (w == "symbols") return GraphicsProtocol::kSymbols;
  return std::nullopt;
}

std::string_view GraphicsProtocolName(GraphicsProtocol protocol) {
  switch (protocol) {
    case GraphicsProtocol::kAuto: return "auto";
    case GraphicsProtocol::kSixel: return "sixel";
    case GraphicsProtocol::kKitty: return "kitty";
    case GraphicsProtocol::kIterm2: return "iterm2";
    case GraphicsProtocol::kSymbols: return "symbols";
  }
  return "auto";
}

Environment ProcessEnvironment() {
  Environment env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) env.emplace(std::string(*e, static_cast<size_t>(eq - *e)), std::string(eq + 1));
  }
  return env;
}

GraphicsProtocol ChooseGraphicsProtocol(const Environment& env, const TerminalAnswers& answers,
                                        GraphicsProtocol option) {
  if (option != GraphicsProtocol::kAuto) return option;
  if (auto named = ParseGraphicsProtocol(Get(env, "TLX_GRAPHICS")); named && *named != GraphicsProtocol::kAuto) {
    return *named;
  }
  const std::string term = Get(env, "TERM");
  if (!Get(env, "TMUX").empty() || term.starts_with("screen") || term.starts_with("tmux")) {
    return GraphicsProtocol::kSymbols;
  }
  ChafaTermInfo* info = DetectTerm(env);
  const bool kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  const bool iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  const bool sixelKnown = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  chafa_term_info_unref(info);
  if (kitty) return GraphicsProtocol::kKitty;
  if (iterm2) return GraphicsProtocol::kIterm2;
  const bool sixel = answers.deviceAttributes
                         ? std::find(answers.deviceAttributes->begin(), answers.deviceAttributes->end(), 4) !=
                               answers.deviceAttributes->end()
                         : sixelKnown;
  return sixel ? GraphicsProtocol::kSixel : GraphicsProtocol::kSymbols;
}

struct PictureEncoder::Chafa {
  ChafaTermInfo* term = nullptr;
  ChafaSymbolMap* symbols = nullptr;
  // The canvas of the last geometry, kept for the next picture of the same shape.
  ChafaCanvas* canvas = nullptr;
  int canvasCols = 0, canvasRows = 0, canvasCellW = 0, canvasCellH = 0;
  // The symbols of the last frame, and the dots each cell had.
  std::vector<OutCell> cached;
  std::vector<std::array<uint8_t, 8>> cachedBlocks;

  ChafaCanvas* CanvasFor(ChafaPixelMode mode, int cols, int rows, int cellW, int cellH) {
    if (canvas != nullptr && cols == canvasCols && rows == canvasRows && cellW == canvasCellW && cellH == canvasCellH) {
      return canvas;
    }
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, mode);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_cell_geometry(config, cellW, cellH);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    if (mode == CHAFA_PIXEL_MODE_SYMBOLS) {
      chafa_canvas_config_set_symbol_map(config, symbols);
      chafa_canvas_config_set_work_factor(config, 0.3f);
    }
    canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    canvasCols = cols;
    canvasRows = rows;
    canvasCellW = cellW;
    canvasCellH = cellH;
    return canvas;
  }

  ~Chafa() {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    if (symbols != nullptr) chafa_symbol_map_unref(symbols);
    if (term != nullptr) chafa_term_info_unref(term);
  }
};

PictureEncoder::PictureEncoder(GraphicsProtocol protocol, const Environment& env)
    : protocol_(protocol == GraphicsProtocol::kAuto ? GraphicsProtocol::kSymbols : protocol), chafa_(new Chafa) {
  chafa_->term = DetectTerm(env);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(chafa_->term, fallback);
  chafa_term_info_unref(fallback);
  chafa_->symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(chafa_->symbols,
                               static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_HALF |
                                                            CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_SOLID |
                                                            CHAFA_SYMBOL_TAG_SPACE));
}

PictureEncoder::~PictureEncoder() { delete chafa_; }

std::string EncodeSixel(const ColourImage& image) {
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
  std::array<bool, 16> used{};
  for (uint8_t c : image.colours) used[c & 15] = true;
  for (int c = 0; c < 16; ++c) {
    if (!used[static_cast<size_t>(c)]) continue;
    const auto rgb = PcColourRgb(c);
    out += "#" + std::to_string(c) + ";2";
    for (uint8_t v : rgb) out += ";" + std::to_string((v * 100 + 127) / 255);
  }
  const size_t w = static_cast<size_t>(image.width);
  // The six bits of each column, by colour, for one band of six rows.
  std::vector<uint8_t> bits(16 * w);
  auto flushRun = [&](char sixel, int run) {
    if (run >= 4) {
      out += '!';
      out += std::to_string(run);
      out += sixel;
    } else {
      out.append(static_cast<size_t>(run), sixel);
    }
  };
  for (int top = 0; top < image.height; top += 6) {
    const int rows = std::min(6, image.height - top);
    std::array<int, 16> end{};  // one past the last column holding the colour; 0: not in the band
    for (int y = 0; y < rows; ++y) {
      const uint8_t* row = image.colours.data() + static_cast<size_t>(top + y) * w;
      const auto bit = static_cast<uint8_t>(1 << y);
      for (size_t x = 0; x < w; ++x) {
        const size_t c = row[x] & 15;
        bits[c * w + x] |= bit;
        end[c] = std::max(end[c], static_cast<int>(x) + 1);
      }
    }
    bool firstColour = true;
    for (size_t c = 0; c < 16; ++c) {
      if (end[c] == 0) continue;
      if (!firstColour) out += '$';
      firstColour = false;
      out += '#';
      out += std::to_string(c);
      uint8_t* line = bits.data() + c * w;
      char last = 0;
      int run = 0;
      for (int x = 0; x < end[c]; ++x) {
        const char sixel = static_cast<char>(63 + line[x]);
        line[x] = 0;
        if (sixel == last) {
          ++run;
          continue;
        }
        if (run > 0) flushRun(last, run);
        last = sixel;
        run = 1;
      }
      if (run > 0) flushRun(last, run);
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string PictureEncoder::Picture(const platform::Frame& frame, CellSize cell, int firstRow, int lastRow) {
  using platform::TextScreen;
  firstRow = std::clamp(firstRow, 0, TextScreen::kRows - 1);
  lastRow = std::clamp(lastRow, firstRow, TextScreen::kRows - 1);
  if (!frame.InGraphics() || !IsPixelProtocol()) return {};
  const int cw = std::max(cell.width, 1), ch = std::max(cell.height, 1);
  const uint8_t background = frame.Graphics().DisplayColour(0);
  // The screen scaled to exactly the 80 x 25 cells, then the text rows asked for.
  const ColourImage scaled =
      ScaleKeepingLines(FrameColours(frame, TerminalStyle()), TextScreen::kCols * cw, TextScreen::kRows * ch, background);
  const int rows = lastRow - firstRow + 1;
  const ColourImage band{scaled.width, rows * ch,
                         std::vector<uint8_t>(scaled.colours.begin() + static_cast<std::ptrdiff_t>(firstRow) * ch * scaled.width,
                                              scaled.colours.begin() + static_cast<std::ptrdiff_t>(lastRow + 1) * ch * scaled.width)};
  std::string out = "\x1b[" + std::to_string(firstRow + 1) + ";1H";
  if (protocol_ == GraphicsProtocol::kSixel) {
    out += EncodeSixel(band);
    return out;
  }
  const RgbImage rgb = ToRgb(band);
  const ChafaPixelMode mode = protocol_ == GraphicsProtocol::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2;
  ChafaCanvas* canvas = chafa_->CanvasFor(mode, TextScreen::kCols, rows, cw, ch);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.rgb.data(), rgb.width, rgb.height, rgb.width * 3);
  GString* printed = chafa_canvas_print(canvas, chafa_->term);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return out;
}

OutGrid PictureEncoder::Symbols(const platform::Frame& frame) {
  using platform::TextScreen;
  constexpr int kCols = TextScreen::kCols, kRows = TextScreen::kRows, kCell = 8;
  OutGrid grid(kRows, kCols);
  if (!frame.InGraphics()) return grid;
  const uint8_t background = frame.Graphics().DisplayColour(0);
  // chafa looks at 8 x 8 pixels a cell. The screen is first brought down to the 2 x 4 dots of a
  // braille cell, keeping thin lines, and each dot is then drawn as braille draws it (the middle of
  // its 4 x 2 pixels), so that a line of one pixel weighs as much in a cell as a dot does.
  const ColourImage dots =
      ScaleKeepingLines(FrameColours(frame, TerminalStyle()), kCols * 2, kRows * 4, background);
  // Each cell's dots as a 2 x 4 block of colours.
  using Block = std::array<uint8_t, 8>;
  auto blockOf = [&](int r, int c) {
    Block b;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 2; ++x) b[static_cast<size_t>(y * 2 + x)] = dots.At(c * 2 + x, r * 4 + y);
    }
    return b;
  };
  // Cells of one colour are blanks in it; cells whose dots are those of the last frame keep their
  // symbol; the others go to chafa, side by side in rows of 80.
  std::vector<int> pending;
  std::vector<Block> blocks(static_cast<size_t>(kRows * kCols));
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const size_t i = static_cast<size_t>(r * kCols + c);
      blocks[i] = blockOf(r, c);
      const Block& b = blocks[i];
      OutCell& out = grid.At(r, c);
      if (std::all_of(b.begin(), b.end(), [&](uint8_t v) { return v == b[0]; })) {
        out.bg = b[0];
      } else if (chafa_->cached.size() == blocks.size() && chafa_->cachedBlocks[i] == b) {
        out = chafa_->cached[i];
      } else {
        pending.push_back(static_cast<int>(i));
      }
    }
  }
  if (!pending.empty()) {
    const int rows = static_cast<int>((pending.size() + kCols - 1) / kCols);
    ColourImage strip{kCols * kCell, rows * kCell, {}};
    strip.colours.assign(static_cast<size_t>(strip.width) * strip.height, background);
    for (size_t k = 0; k < pending.size(); ++k) {
      const Block& b = blocks[static_cast<size_t>(pending[k])];
      const int x0 = static_cast<int>(k % kCols) * kCell, y0 = static_cast<int>(k / kCols) * kCell;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
          const uint8_t v = b[static_cast<size_t>(y * 2 + x)];
          if (v == background) continue;
          for (int dy = 0; dy < 2; ++dy) {
            uint8_t* p = strip.colours.data() + static_cast<size_t>(y0 + y * 2 + dy) * strip.width + x0 + x * 4;
            p[1] = p[2] = v;
          }
        }
      }
    }
    const RgbImage rgb = ToRgb(strip);
    ChafaCanvas* canvas = chafa_->CanvasFor(CHAFA_PIXEL_MODE_SYMBOLS, kCols, rows, kCell, kCell);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.rgb.data(), rgb.width, rgb.height, rgb.width * 3);
    auto pc = [](gint packed) {
      return static_cast<uint8_t>(NearestPcColour(static_cast<uint8_t>((packed >> 16) & 0xFF),
                                                  static_cast<uint8_t>((packed >> 8) & 0xFF),
                                                  static_cast<uint8_t>(packed & 0xFF)));
    };
    for (size_t k = 0; k < pending.size(); ++k) {
      const int x = static_cast<int>(k % kCols), y = static_cast<int>(k / kCols);
      OutCell& out = grid.cells[static_cast<size_t>(pending[k])];
      gint fg = 0, bg = 0;
      chafa_canvas_get_colors_at(canvas, x, y, &fg, &bg);
      const gunichar ch = chafa_canvas_get_char_at(canvas, x, y);
      out.ch = ch == 0 || ch == 0x2800 ? U' ' : static_cast<char32_t>(ch);
      out.fg = fg < 0 ? background : pc(fg);
      out.bg = bg < 0 ? background : pc(bg);
      if (out.fg == out.bg) out.ch = U' ';  // one colour: a blank says the same
      if (out.ch == U' ') out.fg = 7;
    }
  }
  chafa_->cached = grid.cells;
  chafa_->cachedBlocks = std::move(blocks);
  OverlayShadow(grid, frame);
  return grid;
}

std::string PictureEncoder::RemovePictures() const {
  if (protocol_ == GraphicsProtocol::kKitty) return "\x1b_Ga=d\x1b\\";
  return {};
}

}  // namespace tlx::frontend
