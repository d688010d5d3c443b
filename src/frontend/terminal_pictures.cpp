#include "frontend/terminal_pictures.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "platform/cp437.h"
#include "platform/frame.h"
#include "platform/shared_library.h"
#include "platform/text_screen.h"

extern char** environ;

namespace tlx::frontend {
namespace {

// The chafa library, loaded once when a terminal's picture way is first chosen from its terminal
// database (it and GLib would be most of what the dynamic linker does at every start otherwise);
// nothing when it cannot be loaded.
struct Chafa {
#define TLX_CHAFA_FUNCTIONS(F) \
  F(chafa_term_db_get_default) F(chafa_term_db_detect) F(chafa_term_info_have_seq) F(chafa_term_info_unref)
  TLX_CHAFA_FUNCTIONS(TLX_LIBRARY_POINTER)

  static const Chafa* Get() {
    static const std::optional<Chafa> chafa = Load();
    return chafa ? &*chafa : nullptr;
  }

 private:
  static std::optional<Chafa> Load() {
    platform::SharedLibrary lib("libchafa.so.0");
    Chafa table;
    if (lib.Loaded() TLX_CHAFA_FUNCTIONS(TLX_LIBRARY_RESOLVE)) return table;
    return std::nullopt;
  }
};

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

std::optional<KnownSequences> ChafaTerminalDatabase(const Environment& env) {
  const Chafa* chafa = Chafa::Get();
  if (chafa == nullptr) return std::nullopt;
  EnvArray envp(env);
  ChafaTermInfo* info = chafa->chafa_term_db_detect(chafa->chafa_term_db_get_default(), envp.Get());
  if (info == nullptr) return KnownSequences{};
  KnownSequences known;
  known.kitty = chafa->chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  known.iterm2 = chafa->chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  known.sixel = chafa->chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  chafa->chafa_term_info_unref(info);
  return known;
}

GraphicsProtocol ChooseGraphicsProtocol(const Environment& env, const TerminalAnswers& answers,
                                        GraphicsProtocol option, TerminalDatabase database) {
  if (option != GraphicsProtocol::kAuto) return option;
  if (auto named = ParseGraphicsProtocol(Get(env, "TLX_GRAPHICS")); named && *named != GraphicsProtocol::kAuto) {
    return *named;
  }
  const std::string term = Get(env, "TERM");
  if (!Get(env, "TMUX").empty() || term.starts_with("screen") || term.starts_with("tmux")) {
    return GraphicsProtocol::kSymbols;
  }
  // Without the database nothing is known of the terminal but its answers.
  const KnownSequences known = database(env).value_or(KnownSequences{});
  if (known.kitty) return GraphicsProtocol::kKitty;
  if (known.iterm2) return GraphicsProtocol::kIterm2;
  const bool sixel = answers.deviceAttributes
                         ? std::find(answers.deviceAttributes->begin(), answers.deviceAttributes->end(), 4) !=
                               answers.deviceAttributes->end()
                         : known.sixel;
  return sixel ? GraphicsProtocol::kSixel : GraphicsProtocol::kSymbols;
}

namespace {

constexpr int kCols = platform::TextScreen::kCols;
constexpr int kRows = platform::TextScreen::kRows;
// The id of the one kitty picture, and of its one placement.
constexpr const char* kKittyIds = "i=1,p=1";

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 | uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += kBase64[(v >> k) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
    if (i + 1 < bytes.size()) v |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A kitty graphics command whose data goes in chunks of at most 4096 base64 characters (the
// protocol's limit): the keys go with the first chunk, the others say only whether more follow.
std::string KittyCommand(const std::string& keys, std::string_view data) {
  const std::string encoded = Base64(data);
  constexpr size_t kChunk = 4096;
  std::string out;
  size_t at = 0;
  do {
    const size_t n = std::min(kChunk, encoded.size() - at);
    const bool more = at + n < encoded.size();
    out += "\x1b_G";
    out += at == 0 ? keys + "," : std::string("q=2,");
    out += more ? "m=1;" : "m=0;";
    out.append(encoded, at, n);
    out += "\x1b\\";
    at += n;
  } while (at < encoded.size());
  return out;
}

ColourImage Crop(const ColourImage& image, const PictureEncoder::Rect& r) {
  ColourImage out{r.w, r.h, {}};
  out.colours.reserve(static_cast<size_t>(r.w) * r.h);
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto row = image.colours.begin() + static_cast<std::ptrdiff_t>(y) * image.width + r.x;
    out.colours.insert(out.colours.end(), row, row + r.w);
  }
  return out;
}

std::string CursorTo(int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; }

}  // namespace

PictureEncoder::PictureEncoder(GraphicsProtocol protocol)
    : protocol_(protocol == GraphicsProtocol::kAuto ? GraphicsProtocol::kSymbols : protocol) {}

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

ColourImage PictureEncoder::Scaled(const platform::Frame& frame, CellSize cell) const {
  const int cw = std::max(cell.width, 1), ch = std::max(cell.height, 1);
  return ScaleKeepingLines(FrameColours(frame, TerminalStyle()), kCols * cw, kRows * ch,
                           frame.Graphics().DisplayColour(0));
}

std::vector<PictureEncoder::Rect> PictureEncoder::ChangedRects(const ColourImage& now, CellSize cell) const {
  // Each text row's band of pixel rows: the runs of columns holding changed pixels (runs less than
  // two cells apart taken as one). Runs one under the other whose columns overlap make one
  // rectangle, so that a vertical line moved by a few pixels is one narrow rectangle, a changed
  // row of text beside it another, and a line moved far two narrow ones.
  const int cw = std::max(cell.width, 1), ch = std::max(cell.height, 1);
  const int join = 2 * cw;
  std::vector<Rect> rects;
  std::vector<size_t> open;  // the rectangles that reach the band before
  std::vector<uint8_t> changed(static_cast<size_t>(now.width));
  for (int band = 0; band < kRows; ++band) {
    std::fill(changed.begin(), changed.end(), 0);
    int y0 = -1, y1 = -1;
    for (int y = band * ch; y < (band + 1) * ch; ++y) {
      const uint8_t* a = now.colours.data() + static_cast<size_t>(y) * now.width;
      const uint8_t* b = shown_.colours.data() + static_cast<size_t>(y) * now.width;
      if (std::memcmp(a, b, static_cast<size_t>(now.width)) == 0) continue;
      for (int x = 0; x < now.width; ++x) changed[static_cast<size_t>(x)] |= a[x] != b[x];
      if (y0 < 0) y0 = y;
      y1 = y;
    }
    std::vector<size_t> reaching;
    if (y0 >= 0) {
      for (int x = 0; x < now.width;) {
        if (!changed[static_cast<size_t>(x)]) {
          ++x;
          continue;
        }
        int x1 = x, gap = 0;
        for (int k = x + 1; k < now.width && gap <= join; ++k) {
          if (changed[static_cast<size_t>(k)]) {
            x1 = k;
            gap = 0;
          } else {
            ++gap;
          }
        }
        Rect run{x, y0, x1 - x + 1, y1 - y0 + 1};
        bool merged = false;
        for (size_t i : open) {
          Rect& r = rects[i];
          if (run.x <= r.x + r.w + join && r.x <= run.x + run.w + join) {
            const int left = std::min(r.x, run.x), right = std::max(r.x + r.w, run.x + run.w);
            r = {left, r.y, right - left, y1 + 1 - r.y};
            if (std::find(reaching.begin(), reaching.end(), i) == reaching.end()) reaching.push_back(i);
            merged = true;
            break;
          }
        }
        if (!merged) {
          rects.push_back(run);
          reaching.push_back(rects.size() - 1);
        }
        x = x1 + 1;
      }
    }
    open = std::move(reaching);
  }
  return rects;
}

std::string PictureEncoder::Whole(const ColourImage& scaled, bool lastLineScrolls) const {
  std::string out = CursorTo(0, 0);
  switch (protocol_) {
    case GraphicsProtocol::kSixel:
      // Sixel display mode draws at the top left and does not scroll when the picture reaches the
      // last line.
      if (lastLineScrolls) return "\x1b[?80h" + out + EncodeSixel(scaled) + "\x1b[?80l";
      return out + EncodeSixel(scaled);
    case GraphicsProtocol::kKitty:
      // The same id replaces the picture in place; C=1 leaves the cursor where it is, so that a
      // picture over the whole screen does not scroll it.
      return out + KittyCommand(std::string("a=T,f=100,") + kKittyIds + ",q=2,C=1,c=80,r=25", EncodePng(scaled));
    case GraphicsProtocol::kIterm2: {
      const std::string png = EncodePng(scaled);
      return out + "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
             ";width=80;height=" + std::to_string(kRows) + ";preserveAspectRatio=0:" + Base64(png) + "\x07";
    }
    default: return {};
  }
}

std::string PictureEncoder::Picture(const platform::Frame& frame, CellSize cell, bool lastLineScrolls) {
  if (!frame.InGraphics() || !IsPixelProtocol()) return {};
  shown_ = Scaled(frame, cell);
  shownCell_ = cell;
  return Whole(shown_, lastLineScrolls);
}

std::string PictureEncoder::Update(const platform::Frame& frame, CellSize cell, bool lastLineScrolls) {
  if (!frame.InGraphics() || !IsPixelProtocol()) return {};
  if (shown_.colours.empty() || cell.width != shownCell_.width || cell.height != shownCell_.height) {
    return Picture(frame, cell, lastLineScrolls);
  }
  ColourImage now = Scaled(frame, cell);
  const std::vector<Rect> rects = ChangedRects(now, cell);
  const int cw = std::max(cell.width, 1), ch = std::max(cell.height, 1);
  std::string out;
  for (const Rect& r : rects) {
    switch (protocol_) {
      case GraphicsProtocol::kSixel: {
        // The text cells the rectangle touches, painted whole (not every terminal leaves a
        // sixel picture's unpainted pixels alone). A rectangle that reaches the last line of a
        // terminal without a line below would scroll it: the whole picture goes, in sixel display
        // mode.
        const int col0 = r.x / cw, row0 = r.y / ch;
        const int col1 = (r.x + r.w - 1) / cw, row1 = (r.y + r.h - 1) / ch;
        if (lastLineScrolls && row1 == kRows - 1) {
          shown_ = std::move(now);
          return Whole(shown_, true);
        }
        out += CursorTo(row0, col0) + EncodeSixel(Crop(now, Rect{col0 * cw, row0 * ch, (col1 - col0 + 1) * cw,
                                                                  (row1 - row0 + 1) * ch}));
        break;
      }
      case GraphicsProtocol::kKitty:
        // The changed rectangle written over the picture's own pixels (its root frame), in place.
        out += KittyCommand("a=f,i=1,r=1,X=1,f=100,q=2,x=" + std::to_string(r.x) + ",y=" + std::to_string(r.y),
                            EncodePng(Crop(now, r)));
        break;
      case GraphicsProtocol::kIterm2: {
        // Whole text rows: an inline picture stands at the cursor, one text row and more high.
        const int row0 = r.y / ch, row1 = (r.y + r.h - 1) / ch;
        const std::string png = EncodePng(Crop(now, Rect{0, row0 * ch, now.width, (row1 - row0 + 1) * ch}));
        out += CursorTo(row0, 0) + "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
               ";width=80;height=" + std::to_string(row1 - row0 + 1) + ";preserveAspectRatio=0:" + Base64(png) +
               "\x07";
        break;
      }
      default: break;
    }
  }
  shown_ = std::move(now);
  return out;
}

void PictureEncoder::Forget() {
  shown_ = {};
}

namespace {

// The glyphs standing on the screen (figures, point-and-figure crosses and rings) as their
// characters in their own colours over the symbols. A glyph goes in the row of the middle of its lit
// pixels. Across the screen, the glyphs with one middle (one digit place of the figures, one column
// of a chart) keep one text column, in the order of their middles: in the cell of their middle
// where that is free, and where places stand closer together than cells are wide (the digits of a
// figure, the columns of a chart) the run of them spread over the cells around their middles, each
// as near its own as the run allows (the units of a figure at their place).
void OverlayGlyphs(OutGrid& grid, const platform::Frame& frame,
                   const std::vector<platform::GraphicsScreen::Glyph>& glyphs, int cellW, int cellH) {
  if (glyphs.empty() || cellW <= 0 || cellH <= 0) return;
  // Middles in half pixels; the places are the runs of middles less than three pixels apart.
  std::vector<int> middles;
  for (const auto& g : glyphs) middles.push_back(g.left + g.right);
  std::sort(middles.begin(), middles.end());
  struct Place {
    int first, last, col;
  };
  std::vector<Place> places;
  for (int m : middles) {
    if (places.empty() || m - places.back().last >= 6) places.push_back({m, m, 0});
    places.back().last = m;
  }
  // Runs of places in consecutive cells, from the left: a run starts at `start`; each place's cell
  // less its index in the run lies between `low` and `high`. A run that reaches the next is joined
  // with it, and the joined run starts half way between its extremes (rounded to the left).
  struct Run {
    int start, count, low, high;
  };
  std::vector<Run> runs;
  for (const Place& p : places) {
    const int natural = std::clamp((p.first + p.last) / 4 / cellW, 0, kCols - 1);
    runs.push_back({natural, 1, natural, natural});
    while (runs.size() > 1 && runs[runs.size() - 2].start + runs[runs.size() - 2].count > runs.back().start) {
      const Run right = runs.back();
      runs.pop_back();
      Run& left = runs.back();
      left.low = std::min(left.low, right.low - left.count);
      left.high = std::max(left.high, right.high - left.count);
      left.count += right.count;
      left.start = std::clamp((left.low + left.high) / 2, 0, std::max(kCols - left.count, 0));
    }
  }
  size_t at = 0;
  for (const Run& run : runs) {
    for (int k = 0; k < run.count; ++k) places[at++].col = run.start + k;
  }
  const uint8_t background = frame.Graphics().DisplayColour(0);
  for (const auto& g : glyphs) {
    const int middle = g.left + g.right;
    const auto p = std::lower_bound(places.begin(), places.end(), middle,
                                    [](const Place& place, int m) { return place.last < m; });
    const int row = (g.top + g.bottom) / 2 / cellH;
    if (p == places.end() || p->col >= kCols || row < 0 || row >= kRows) continue;
    OutCell& out = grid.At(row, p->col);
    out.ch = static_cast<char32_t>(static_cast<unsigned char>(g.ch));
    out.fg = frame.Graphics().DisplayColour(g.colour);
    out.bg = background;
    out.blink = false;
  }
}

}  // namespace

OutGrid PictureEncoder::Symbols(const platform::Frame& frame) const {
  OutGrid grid(kRows, kCols);
  if (!frame.InGraphics()) return grid;
  const uint8_t background = frame.Graphics().DisplayColour(0);
  ColourImage pixels = FrameColours(frame, TerminalStyle());
  // The glyphs are shown as characters: their pixels make no symbols (in the cells beside theirs).
  const std::vector<platform::GraphicsScreen::Glyph> glyphs = frame.Glyphs();
  for (const auto& g : glyphs) {
    for (size_t at : g.pixels) {
      if (at < pixels.colours.size()) pixels.colours[at] = background;
    }
  }
  // The screen brought down to the 2 x 4 dots of a braille cell, keeping thin lines.
  const ColourImage dots = ScaleKeepingLines(pixels, kCols * 2, kRows * 4, background);
  const int cellW = pixels.width / kCols, cellH = pixels.height / kRows;
  // Braille's dot bits, by dot (x + 2 y).
  static constexpr uint8_t kBrailleBit[8] = {0x01, 0x08, 0x02, 0x10, 0x04, 0x20, 0x40, 0x80};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      OutCell& out = grid.At(r, c);
      // The cell's colours by how many of its pixels show them.
      std::array<int, 16> count{};
      for (int y = r * cellH; y < (r + 1) * cellH; ++y) {
        for (int x = c * cellW; x < (c + 1) * cellW; ++x) ++count[pixels.At(x, y) & 15];
      }
      std::array<uint8_t, 8> dot;
      for (int k = 0; k < 8; ++k) dot[static_cast<size_t>(k)] = dots.At(c * 2 + k % 2, r * 4 + k / 2);
      const SymbolColours colours = ChooseSymbolColours(count, dot, background);
      out.bg = colours.bg;
      out.fg = colours.fg;
      uint8_t mask = 0;
      if (colours.fg == colours.bg) continue;  // one colour: a blank in it
      for (int k = 0; k < 8; ++k) {
        const uint8_t v = dot[static_cast<size_t>(k)];
        // Dots of the foreground, and, over the background, every lit dot.
        if (v == colours.fg || (colours.bg == background && v != background)) mask |= kBrailleBit[k];
      }
      out.ch = SymbolFor(mask);
    }
  }
  OverlayGlyphs(grid, frame, glyphs, cellW, cellH);
  OverlayShadow(grid, frame);
  return grid;
}

SymbolColours ChooseSymbolColours(const std::array<int, 16>& pixelCount, const std::array<uint8_t, 8>& dots,
                                  uint8_t background) {
  // The foreground: the colour covering most of the cell's lit pixels (a dot's colour where the
  // pixels tie or a thin line lost all its pixels to the count); the background the rest, or,
  // where no pixel of the cell shows the background, the colour covering most of the others.
  int fg = -1, bg = background;
  for (int c = 0; c < 16; ++c) {
    if (c == background || pixelCount[static_cast<size_t>(c)] == 0) continue;
    if (fg < 0 || pixelCount[static_cast<size_t>(c)] > pixelCount[static_cast<size_t>(fg)]) fg = c;
  }
  if (fg < 0) {
    for (uint8_t d : dots) {
      if (d != background) fg = d;
    }
  }
  if (fg < 0) return {background, background};
  if (pixelCount[background] == 0) {
    int second = -1;
    for (int c = 0; c < 16; ++c) {
      if (c == fg || pixelCount[static_cast<size_t>(c)] == 0) continue;
      if (second < 0 || pixelCount[static_cast<size_t>(c)] > pixelCount[static_cast<size_t>(second)]) second = c;
    }
    bg = second < 0 ? fg : second;
  }
  return {static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};
}

char32_t SymbolFor(uint8_t brailleMask) {
  switch (brailleMask) {
    case 0x00: return U' ';
    case 0xFF: return U'\u2588';  // full block
    case 0x1B: return U'\u2580';  // upper half block: the dots of the top two rows
    case 0xE4: return U'\u2584';  // lower half block
    case 0x47: return U'\u258C';  // left half block
    case 0xB8: return U'\u2590';  // right half block
    default: return static_cast<char32_t>(0x2800 + brailleMask);
  }
}

std::string PictureEncoder::RemovePictures() const {
  if (protocol_ == GraphicsProtocol::kKitty) return "\x1b_Ga=d,q=2\x1b\\";
  return {};
}

}  // namespace tlx::frontend
