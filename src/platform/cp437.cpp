/*
 * Converts text between code page 437 and Unicode, with UTF-8 as the outer form. Both directions
 * draw on one pair of tables built from the glyph strings, so a glyph changed there changes both.
 * Whole strings go through the single-character functions.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace tlx::platform {
namespace {

// The glyphs of bytes 0..31, 127 and 128..255 as the PC shows them.
constexpr std::u32string_view kLow =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u32string_view kHigh =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

struct Tables {
  std::array<char32_t, 256> toUnicode{};
  std::unordered_map<char32_t, uint8_t> fromUnicode;
  Tables() {
    static_assert(kLow.size() == 32 && kHigh.size() == 128);
    for (int b = 0; b < 256; ++b) {
      char32_t cp;
      if (b < 32) cp = kLow[b];
      else if (b == 127) cp = U'⌂';
      else if (b < 128) cp = static_cast<char32_t>(b);
      else cp = kHigh[b - 128];
      toUnicode[b] = cp;
    }
    // Byte 0 is left out because it shows as a blank and would compete with byte 32. It also
    // leaves 0 free to mean "no CP437 form" in UnicodeToCp437.
    for (int b = 255; b >= 1; --b) fromUnicode[toUnicode[b]] = static_cast<uint8_t>(b);
    fromUnicode[U' '] = ' ';
  }
};

// Built on the first call, so it is ready even for callers that run during static initialization.
const Tables& T() {
  static const Tables t;
  return t;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t b) { return T().toUnicode[b]; }

uint8_t UnicodeToCp437(char32_t cp) {
  if (cp < 128 && cp >= 32) return static_cast<uint8_t>(cp);
  auto it = T().fromUnicode.find(cp);
  return it == T().fromUnicode.end() ? 0 : it->second;
}

// Splits the code point into 6-bit groups after a lead byte that tells the length: U+00E9 becomes
// C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8ToCp437(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int len;
    // The lead byte gives the length and the top bits. A byte that cannot start a character yields
    // one '?' and is skipped alone.
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else if ((c >> 3) == 30) { cp = c & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    // A character cut off at the end of the text becomes a single '?'.
    if (i + len > s.size()) { out += '?'; break; }
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    // ASCII passes unchanged, control characters such as line feeds included.
    if (cp < 128) { out += static_cast<char>(cp); continue; }
    uint8_t b = UnicodeToCp437(cp);
    out += b ? static_cast<char>(b) : '?';
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    // These three keep their meaning as layout; other control bytes become glyphs, so byte 1 turns
    // into ☺.
    if (b == '\n' || b == '\r' || b == '\t') out += c;
    else AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

}  // namespace tlx::platform
