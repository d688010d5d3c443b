#include "platform/vga_font.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <cstdlib>
#include <vector>

#include "platform/cp437.h"
#include "platform/zlib_library.h"

namespace tlx::platform {
namespace {

// A font file bigger than this is not a console font.
constexpr size_t kMaxFileBytes = 4u << 20;

constexpr const char* kFont8 = "Uni2-VGA8.psf.gz";
constexpr const char* kFont14 = "Uni2-VGA14.psf.gz";
constexpr const char* kCannotOpen = "cannot be opened";

// The one line that names the fonts that could not be had (`missing`: each file and why), or
// nothing when none is missing.
std::string ProblemLine(const std::string& missing) {
  if (missing.empty()) return {};
  return "tlx: the PC fonts for text over graphics are missing (" + missing + "): install the Debian package " +
         VgaFonts::kPackage + "; until then such text shows as boxes";
}

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool Fail(std::string* error, const char* what) {
  if (error != nullptr) *error = what;
  return false;
}

// Decodes one UTF-8 character of a version 2 Unicode table; 0 when the bytes are broken.
char32_t NextUtf8(std::span<const uint8_t> b, size_t& i, size_t end) {
  const uint8_t lead = b[i++];
  int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return 0;
  char32_t cp = more == 0 ? lead : lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= end || (b[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b[i++] & 0x3F);
  }
  return cp;
}

// The header of a PC Screen Font (version 1 or 2): where its glyphs are, their size, and whether a
// Unicode table follows them.
struct FontHeader {
  size_t glyphCount = 0, glyphBytes = 0, glyphStart = 0;
  int height = 0, width = 8;
  bool hasTable = false, version2 = false;
};

// The header of an 8-pixel-wide font of at least 256 characters whose glyphs are all in `bytes`;
// nothing (and `error` says why) for any other file.
std::optional<FontHeader> ReadFontHeader(std::span<const uint8_t> bytes, std::string* error) {
  FontHeader h;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    const uint8_t mode = bytes[2];
    h.glyphCount = (mode & 0x01) != 0 ? 512 : 256;
    h.hasTable = (mode & 0x06) != 0;
    h.height = bytes[3];
    h.glyphBytes = static_cast<size_t>(h.height);
    h.glyphStart = 4;
  } else if (bytes.size() >= 32 && Le32(bytes, 0) == 0x864AB572u) {
    h.version2 = true;
    h.glyphStart = Le32(bytes, 8);
    h.hasTable = (Le32(bytes, 12) & 1u) != 0;
    h.glyphCount = Le32(bytes, 16);
    h.glyphBytes = Le32(bytes, 20);
    h.height = static_cast<int>(Le32(bytes, 24));
    h.width = static_cast<int>(Le32(bytes, 28));
  } else {
    Fail(error, "not a PC Screen Font");
    return std::nullopt;
  }
  if (h.width != BitmapFont::kWidth || h.height < 1 || h.height > BitmapFont::kMaxHeight ||
      h.glyphBytes != static_cast<size_t>(h.height) || h.glyphCount < 256 || h.glyphCount > 65536 ||
      h.glyphStart > bytes.size() || (bytes.size() - h.glyphStart) / h.glyphBytes < h.glyphCount) {
    Fail(error, "not an 8-pixel-wide font of at least 256 characters");
    return std::nullopt;
  }
  return h;
}

constexpr size_t kNoGlyph = SIZE_MAX;

// The code points of the 256 CP437 characters (a NUL shows as a blank), and the glyphs a font's
// Unicode table gives them: which glyph shows each code point (the first that lists it), and the
// first code point each glyph lists (the character it was drawn for; the others it stands in for).
class Cp437Glyphs {
 public:
  explicit Cp437Glyphs(size_t glyphCount) : firstOf_(glyphCount, 0), listsOne_(glyphCount, false) {
    for (int b = 0; b < 256; ++b) {
      codeOf_[static_cast<size_t>(b)] = b == 0 ? U' ' : Cp437ToUnicode(static_cast<uint8_t>(b));
    }
    wanted_ = codeOf_;
    std::sort(wanted_.begin(), wanted_.end());
    wantedEnd_ = static_cast<size_t>(std::unique(wanted_.begin(), wanted_.end()) - wanted_.begin());
    glyphOf_.fill(kNoGlyph);
  }

  // Reads the Unicode table that follows the glyphs.
  void ReadTable(std::span<const uint8_t> bytes, const FontHeader& h) {
    size_t i = h.glyphStart + h.glyphCount * h.glyphBytes;
    for (size_t g = 0; g < h.glyphCount && i < bytes.size(); ++g) {
      bool inSequence = false;
      if (h.version2) {
        while (i < bytes.size() && bytes[i] != 0xFF) {
          if (bytes[i] == 0xFE) {
            inSequence = true;
            ++i;
            continue;
          }
          char32_t cp = NextUtf8(bytes, i, bytes.size());
          if (!inSequence && cp != 0) Listed(cp, g);
        }
        ++i;
      } else {
        while (i + 1 < bytes.size()) {
          const char32_t cp = static_cast<char32_t>(bytes[i] | bytes[i + 1] << 8);
          i += 2;
          if (cp == 0xFFFF) break;
          if (cp == 0xFFFE) inSequence = true;
          else if (!inSequence) Listed(cp, g);
        }
      }
    }
  }

  char32_t CodeOf(size_t b) const { return codeOf_[b]; }
  // The glyph the table gives a code point, or kNoGlyph.
  size_t GlyphFor(char32_t cp) const {
    const auto w = WantedAt(cp);
    return w ? glyphOf_[*w] : kNoGlyph;
  }
  // The first code point glyph `g` lists; 0 for a glyph that lists none.
  char32_t FirstOf(size_t g) const { return firstOf_[g]; }

 private:
  std::optional<size_t> WantedAt(char32_t cp) const {
    const auto end = wanted_.begin() + static_cast<std::ptrdiff_t>(wantedEnd_);
    const auto it = std::lower_bound(wanted_.begin(), end, cp);
    if (it == end || *it != cp) return std::nullopt;
    return static_cast<size_t>(it - wanted_.begin());
  }
  void Listed(char32_t cp, size_t g) {
    if (auto w = WantedAt(cp); w && glyphOf_[*w] == kNoGlyph) glyphOf_[*w] = g;
    if (!listsOne_[g]) {
      listsOne_[g] = true;
      firstOf_[g] = cp;
    }
  }

  std::array<char32_t, 256> codeOf_{};
  std::array<char32_t, 256> wanted_{};  // the code points, each once, sorted, up to wantedEnd_
  size_t wantedEnd_ = 0;
  std::array<size_t, 256> glyphOf_{};
  std::vector<char32_t> firstOf_;
  std::vector<bool> listsOne_;
};

}  // namespace

std::optional<BitmapFont> BitmapFont::Parse(std::span<const uint8_t> bytes, std::string* error) {
  const std::optional<FontHeader> header = ReadFontHeader(bytes, error);
  if (!header) return std::nullopt;
  const FontHeader& h = *header;
  Cp437Glyphs table(h.hasTable ? h.glyphCount : 0);
  if (h.hasTable) table.ReadTable(bytes, h);

  BitmapFont font;
  font.height_ = h.height;
  std::array<size_t, 256> glyphIndex{};
  std::vector<int> users(h.glyphCount, 0);
  for (int b = 0; b < 256; ++b) {
    size_t g = static_cast<size_t>(b);
    if (h.hasTable) {
      const char32_t cp = table.CodeOf(static_cast<size_t>(b));
      g = table.GlyphFor(cp);
      if (g == kNoGlyph && cp == 0x00A0) g = table.GlyphFor(U' ');
      if (g == kNoGlyph) continue;  // left blank
    }
    glyphIndex[static_cast<size_t>(b)] = g;
    font.source_[static_cast<size_t>(b)] = Source::kOwn;
    if (b != 0 && b != 255) ++users[g];
    for (int y = 0; y < h.height; ++y) {
      font.glyphs_[static_cast<size_t>(b)][static_cast<size_t>(y)] =
          bytes[h.glyphStart + g * h.glyphBytes + static_cast<size_t>(y)];
    }
  }
  for (int b = 1; b < 255; ++b) {
    const size_t i = static_cast<size_t>(b);
    if (font.source_[i] == Source::kOwn && users[glyphIndex[i]] > 1 && table.FirstOf(glyphIndex[i]) != table.CodeOf(i)) {
      font.source_[i] = Source::kShared;
    }
  }
  return font;
}

void BitmapFont::Supplement(const BitmapFont& other) {
  if (other.height_ != height_) return;
  for (size_t b = 0; b < 256; ++b) {
    if (source_[b] != Source::kOwn && other.source_[b] == Source::kOwn) {
      glyphs_[b] = other.glyphs_[b];
      source_[b] = Source::kOwn;
    }
  }
}

std::optional<BitmapFont> BitmapFont::Load(const std::filesystem::path& file, std::string* error) {
  const ZlibLibrary* z = ZlibLibrary::Get();
  if (z == nullptr) {
    Fail(error, "cannot be read without the zlib library (libz.so.1)");
    return std::nullopt;
  }
  gzFile in = z->gzopen(file.c_str(), "rb");
  if (in == nullptr) {
    Fail(error, kCannotOpen);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[8192];
  int n = 0;
  while ((n = z->gzread(in, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > kMaxFileBytes) break;
  }
  const bool broken = n < 0 || bytes.size() > kMaxFileBytes;
  z->gzclose(in);
  if (broken) {
    Fail(error, "cannot be read");
    return std::nullopt;
  }
  return Parse(bytes, error);
}

uint8_t GlyphRow(const BitmapFont* font, uint8_t ch, int y, int height) {
  if (font != nullptr) return font->Row(ch, y);
  if (ch == ' ' || ch == 0 || ch == 255 || y < 1 || y >= height - 1) return 0;
  return y == 1 || y == height - 2 ? 0x7E : 0x42;
}

VgaFonts VgaFonts::Load(const std::filesystem::path& dir) {
  VgaFonts fonts;
  std::string missing;
  auto one = [&](const char* name, std::optional<BitmapFont>& into, int height) {
    std::string why;
    into = BitmapFont::Load(dir / name, &why);
    if (into && into->Height() != height) {
      into.reset();
      why = "has the wrong cell height";
    }
    if (!into) missing += (missing.empty() ? "" : ", ") + (dir / name).string() + " " + why;
  };
  auto supplement = [&](const char* name, std::optional<BitmapFont>& font) {
    if (!font) return;
    if (auto more = BitmapFont::Load(dir / name)) font->Supplement(*more);
  };
  one(kFont8, fonts.font8_, 8);
  one(kFont14, fonts.font14_, 14);
  supplement("FullGreek-VGA8.psf.gz", fonts.font8_);
  supplement("FullGreek-VGA14.psf.gz", fonts.font14_);
  fonts.problem_ = ProblemLine(missing);
  return fonts;
}

std::string VgaFonts::MissingProblem(const std::filesystem::path& dir) {
  std::string missing;
  for (const char* name : {kFont8, kFont14}) {
    if (::access((dir / name).c_str(), R_OK) != 0) {
      missing += (missing.empty() ? "" : ", ") + (dir / name).string() + " " + kCannotOpen;
    }
  }
  return ProblemLine(missing);
}

std::filesystem::path VgaFonts::SystemDir() {
  const char* dir = std::getenv("TLX_FONT_DIR");
  return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::path(kDefaultDir);
}

namespace {
std::atomic<bool> systemLoaded{false};
}  // namespace

const VgaFonts& VgaFonts::System() {
  static const VgaFonts fonts = [] {
    VgaFonts f = Load(SystemDir());
    systemLoaded.store(true);
    return f;
  }();
  return fonts;
}

bool VgaFonts::SystemLoaded() { return systemLoaded.load(); }

const BitmapFont* VgaFonts::ForHeight(int height) const {
  const auto& f = height >= 14 ? font14_ : font8_;
  return f ? &*f : nullptr;
}

}  // namespace tlx::platform
