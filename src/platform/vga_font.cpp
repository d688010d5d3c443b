#include "platform/vga_font.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <cstdlib>
#include <vector>

#include "platform/cp437.h"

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

}  // namespace

std::optional<BitmapFont> BitmapFont::Parse(std::span<const uint8_t> bytes, std::string* error) {
  size_t glyphCount = 0, glyphBytes = 0, glyphStart = 0;
  int height = 0, width = 8;
  bool hasTable = false, version2 = false;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    const uint8_t mode = bytes[2];
    glyphCount = (mode & 0x01) != 0 ? 512 : 256;
    hasTable = (mode & 0x06) != 0;
    height = bytes[3];
    glyphBytes = static_cast<size_t>(height);
    glyphStart = 4;
  } else if (bytes.size() >= 32 && Le32(bytes, 0) == 0x864AB572u) {
    version2 = true;
    glyphStart = Le32(bytes, 8);
    hasTable = (Le32(bytes, 12) & 1u) != 0;
    glyphCount = Le32(bytes, 16);
    glyphBytes = Le32(bytes, 20);
    height = static_cast<int>(Le32(bytes, 24));
    width = static_cast<int>(Le32(bytes, 28));
  } else {
    Fail(error, "not a PC Screen Font");
    return std::nullopt;
  }
  if (width != kWidth || height < 1 || height > kMaxHeight || glyphBytes != static_cast<size_t>(height) ||
      glyphCount < 256 || glyphCount > 65536 || glyphStart > bytes.size() ||
      (bytes.size() - glyphStart) / glyphBytes < glyphCount) {
    Fail(error, "not an 8-pixel-wide font of at least 256 characters");
    return std::nullopt;
  }

  // The code points of the 256 CP437 characters (a NUL shows as a blank), each once, sorted.
  std::array<char32_t, 256> codeOf{};
  for (int b = 0; b < 256; ++b) {
    codeOf[static_cast<size_t>(b)] = b == 0 ? U' ' : Cp437ToUnicode(static_cast<uint8_t>(b));
  }
  std::array<char32_t, 256> wanted = codeOf;
  std::sort(wanted.begin(), wanted.end());
  const auto wantedEnd = std::unique(wanted.begin(), wanted.end());
  const auto wantedAt = [&](char32_t cp) -> std::optional<size_t> {
    const auto it = std::lower_bound(wanted.begin(), wantedEnd, cp);
    if (it == wantedEnd || *it != cp) return std::nullopt;
    return static_cast<size_t>(it - wanted.begin());
  };
  // Which glyph shows each of those code points (the first that lists it), and the first code point
  // each glyph lists (the character it was drawn for; the others it stands in for).
  constexpr size_t kNone = SIZE_MAX;
  std::array<size_t, 256> glyphOf;
  glyphOf.fill(kNone);
  std::vector<char32_t> firstOf(hasTable ? glyphCount : 0, 0);  // 0 for a glyph that lists none
  std::vector<bool> listsOne(firstOf.size(), false);
  const auto listed = [&](char32_t cp, size_t g) {
    if (auto w = wantedAt(cp); w && glyphOf[*w] == kNone) glyphOf[*w] = g;
    if (!listsOne[g]) {
      listsOne[g] = true;
      firstOf[g] = cp;
    }
  };
  if (hasTable) {
    size_t i = glyphStart + glyphCount * glyphBytes;
    for (size_t g = 0; g < glyphCount && i < bytes.size(); ++g) {
      bool inSequence = false;
      if (version2) {
        while (i < bytes.size() && bytes[i] != 0xFF) {
          if (bytes[i] == 0xFE) {
            inSequence = true;
            ++i;
            continue;
          }
          char32_t cp = NextUtf8(bytes, i, bytes.size());
          if (!inSequence && cp != 0) listed(cp, g);
        }
        ++i;
      } else {
        while (i + 1 < bytes.size()) {
          const char32_t cp = static_cast<char32_t>(bytes[i] | bytes[i + 1] << 8);
          i += 2;
          if (cp == 0xFFFF) break;
          if (cp == 0xFFFE) inSequence = true;
          else if (!inSequence) listed(cp, g);
        }
      }
    }
  }
  const auto glyphFor = [&](char32_t cp) {
    const auto w = wantedAt(cp);
    return w ? glyphOf[*w] : kNone;
  };

  BitmapFont font;
  font.height_ = height;
  std::array<size_t, 256> glyphIndex{};
  std::vector<int> users(glyphCount, 0);
  for (int b = 0; b < 256; ++b) {
    size_t g = static_cast<size_t>(b);
    if (hasTable) {
      const char32_t cp = codeOf[static_cast<size_t>(b)];
      g = glyphFor(cp);
      if (g == kNone && cp == 0x00A0) g = glyphFor(U' ');
      if (g == kNone) continue;  // left blank
    }
    glyphIndex[static_cast<size_t>(b)] = g;
    font.source_[static_cast<size_t>(b)] = Source::kOwn;
    if (b != 0 && b != 255) ++users[g];
    for (int y = 0; y < height; ++y) {
      font.glyphs_[static_cast<size_t>(b)][static_cast<size_t>(y)] = bytes[glyphStart + g * glyphBytes + static_cast<size_t>(y)];
    }
  }
  for (int b = 1; b < 255; ++b) {
    const size_t i = static_cast<size_t>(b);
    if (font.source_[i] == Source::kOwn && users[glyphIndex[i]] > 1 && firstOf[glyphIndex[i]] != codeOf[i]) {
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
  gzFile in = gzopen(file.c_str(), "rb");
  if (in == nullptr) {
    Fail(error, kCannotOpen);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[8192];
  int n = 0;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > kMaxFileBytes) break;
  }
  const bool broken = n < 0 || bytes.size() > kMaxFileBytes;
  gzclose(in);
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
