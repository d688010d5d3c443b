#include "frontend/charset.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"

namespace tlx::frontend {
namespace {

std::string Folded(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c != '-' && c != '_') r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return r;
}

struct Nearest {
  char32_t ch;
  char ascii;
};

// The characters of the PC's set outside the box lines and blocks, with the nearest ASCII ones.
constexpr Nearest kNearest[] = {
    {U'£', 'L'}, {U'¥', 'Y'}, {U'₧', 'P'}, {U'ƒ', 'f'}, {U'¢', 'c'}, {U'°', 'o'}, {U'±', '+'},
    {U'·', '.'}, {U'∙', '.'}, {U'•', '*'}, {U'²', '2'}, {U'ⁿ', 'n'}, {U'√', 'v'}, {U'÷', '/'},
    {U'≈', '~'}, {U'≡', '='}, {U'≥', '>'}, {U'≤', '<'}, {U'∞', '8'}, {U'∩', 'n'}, {U'⌐', '-'},
    {U'¬', '-'}, {U'½', '2'}, {U'¼', '4'}, {U'¡', '!'}, {U'¿', '?'}, {U'«', '<'}, {U'»', '>'},
    {U'ª', 'a'}, {U'º', 'o'}, {U'α', 'a'}, {U'ß', 's'}, {U'Γ', 'G'}, {U'π', 'p'}, {U'Σ', 'S'},
    {U'σ', 's'}, {U'µ', 'u'}, {U'τ', 't'}, {U'Φ', 'F'}, {U'Θ', 'O'}, {U'Ω', 'O'}, {U'δ', 'd'},
    {U'φ', 'f'}, {U'ε', 'e'}, {U'⌠', '('}, {U'⌡', ')'}, {U'■', '#'}, {U'\u00a0', ' '},
    {U'☺', 'o'}, {U'☻', 'o'}, {U'♥', '*'}, {U'♦', '*'}, {U'♣', '*'}, {U'♠', '*'}, {U'◘', '#'},
    {U'○', 'o'}, {U'◙', 'o'}, {U'♂', 'm'}, {U'♀', 'f'}, {U'♪', 'd'}, {U'♫', 'd'}, {U'☼', '*'},
    {U'►', '>'}, {U'◄', '<'}, {U'↕', '|'}, {U'‼', '!'}, {U'¶', 'P'}, {U'§', 'S'}, {U'▬', '-'},
    {U'↨', '|'}, {U'↑', '^'}, {U'↓', 'v'}, {U'→', '>'}, {U'←', '<'}, {U'∟', 'L'}, {U'↔', '-'},
    {U'▲', '^'}, {U'▼', 'v'}, {U'⌂', '^'},
};

// Accented Latin letters, by their letter.
constexpr std::string_view kLatinUpper = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs";  // U+00C0..U+00DF
constexpr std::string_view kLatinLower = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0..U+00FF

// A box-drawing character: its arms (up, down, left, right) and whether a horizontal arm is double.
char BoxAscii(char32_t ch) {
  // ─ ━ │ ┃ and the dashed forms; then corners, tees and crosses of every weight: only the shape matters.
  switch (ch) {
    case U'─': case U'━': case U'┄': case U'┅': case U'┈': case U'┉': case U'╌': case U'╍': return '-';
    case U'═': return '=';
    case U'│': case U'┃': case U'┆': case U'┇': case U'┊': case U'┋': case U'╎': case U'╏': case U'║': return '|';
    default: return '+';
  }
}

}  // namespace

Charset CharsetOfCodeset(std::string_view codeset) {
  const std::string c = Folded(codeset);
  if (c == "utf8") return Charset::kUtf8;
  if (c == "iso88591" || c == "iso885915" || c == "latin1" || c == "latin9" || c == "cp1252") return Charset::kLatin1;
  return Charset::kAscii;
}

Charset CharsetOfLocaleName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    std::string_view codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    return CharsetOfCodeset(codeset);
  }
  if (name.empty() || name == "C" || name == "POSIX") return Charset::kAscii;
  return Charset::kLatin1;
}

Charset UserCharset() {
  std::string name = "C";
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  if (locale_t l = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0))) {
    const Charset c = CharsetOfCodeset(nl_langinfo_l(CODESET, l));
    freelocale(l);
    return c;
  }
  return CharsetOfLocaleName(name);
}

char NearestAscii(char32_t ch) {
  if (ch < 0x80) return static_cast<char>(ch);
  if (ch >= 0x2500 && ch <= 0x257f) return BoxAscii(ch);
  if (ch >= 0x2580 && ch <= 0x259f) return ch == U'░' ? ':' : '#';
  // Braille cells of the graphics screens: by how many of their dots are set.
  if (ch >= 0x2800 && ch <= 0x28ff) {
    const int dots = __builtin_popcount(static_cast<unsigned>(ch - 0x2800));
    return dots == 0 ? ' ' : dots <= 2 ? '.' : dots <= 5 ? '+' : '#';
  }
  for (const auto& n : kNearest) {
    if (n.ch == ch) return n.ascii;
  }
  if (ch >= 0xc0 && ch <= 0xdf) return kLatinUpper[ch - 0xc0];
  if (ch >= 0xe0 && ch <= 0xff) return kLatinLower[ch - 0xe0];
  return '?';
}

char LineDrawingFor(char32_t ch, const LineDrawing& lines) {
  // The VT100 special graphics character that shows the character, single and double lines alike.
  char vt = 0;
  switch (ch) {
    case U'─': case U'═': case U'━': vt = 'q'; break;
    case U'│': case U'║': case U'┃': vt = 'x'; break;
    case U'┌': case U'╔': case U'╓': case U'╒': vt = 'l'; break;
    case U'┐': case U'╗': case U'╖': case U'╕': vt = 'k'; break;
    case U'└': case U'╚': case U'╙': case U'╘': vt = 'm'; break;
    case U'┘': case U'╝': case U'╜': case U'╛': vt = 'j'; break;
    case U'├': case U'╠': case U'╟': case U'╞': vt = 't'; break;
    case U'┤': case U'╣': case U'╢': case U'╡': vt = 'u'; break;
    case U'┬': case U'╦': case U'╥': case U'╤': vt = 'w'; break;
    case U'┴': case U'╩': case U'╨': case U'╧': vt = 'v'; break;
    case U'┼': case U'╬': case U'╫': case U'╪': vt = 'n'; break;
    case U'░': vt = 'h'; break;
    case U'▒': case U'▓': vt = 'a'; break;
    case U'█': vt = '0'; break;
    case U'°': vt = 'f'; break;
    case U'±': vt = 'g'; break;
    case U'·': case U'∙': vt = '~'; break;
    case U'≤': vt = 'y'; break;
    case U'≥': vt = 'z'; break;
    case U'π': vt = '{'; break;
    case U'£': vt = '}'; break;
    default: return 0;
  }
  for (size_t i = 0; i + 1 < lines.acsc.size(); i += 2) {
    if (lines.acsc[i] == vt) return lines.acsc[i + 1];
  }
  return 0;
}

void AppendForCharset(std::string& out, char32_t ch, Charset charset) {
  switch (charset) {
    case Charset::kUtf8:
      platform::AppendUtf8(out, ch);
      return;
    case Charset::kLatin1:
      if (ch >= 0xa0 && ch <= 0xff) {
        out += static_cast<char>(ch);
        return;
      }
      break;
    case Charset::kAscii:
      break;
  }
  out += NearestAscii(ch);
}

}  // namespace tlx::frontend
