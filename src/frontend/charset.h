// What the terminal's character set can show. Screens are CP437 characters, sent as UTF-8 where the
// locale says UTF-8; a terminal in another locale (LANG=C, a Latin-1 locale) gets the nearest
// characters it has instead of the bytes of UTF-8, which it would show as mojibake: the terminal's
// line-drawing set where it has one (see LineDrawing), Latin-1's own characters (the pound sign,
// accented letters, the degree sign ...), and for everything else plain ASCII (box lines as - = | and
// +, shades and blocks as #, the pound sign as L).
#pragma once

#include <string>
#include <string_view>

namespace tlx::frontend {

enum class Charset : uint8_t { kUtf8, kLatin1, kAscii };

// The charset of a locale's codeset name (nl_langinfo(CODESET)): "UTF-8" and its spellings, the
// ISO 8859-1 and -15 names, anything else ASCII.
Charset CharsetOfCodeset(std::string_view codeset);

// The charset of a locale name ("en_GB.UTF-8", "de_DE.ISO-8859-1", "C"): its codeset, or for a
// name without one, ASCII for C and POSIX and Latin-1 for the others (their traditional codeset).
Charset CharsetOfLocaleName(std::string_view name);

// The charset of the user's character locale (LC_ALL, else LC_CTYPE, else LANG; C when none is set):
// its codeset when the locale is installed, else what its name says.
Charset UserCharset();

// Appends the character as the terminal of that charset can show it.
void AppendForCharset(std::string& out, char32_t ch, Charset charset);

// The nearest ASCII character.
char NearestAscii(char32_t ch);

// The terminal's line-drawing characters (terminfo's smacs, rmacs and acsc): where a terminal that is
// not UTF-8 has them, box lines, shades, blocks and a few signs (the pound sign among them) are
// drawn with them rather than with ASCII.
struct LineDrawing {
  std::string on;    // smacs
  std::string off;   // rmacs
  std::string acsc;  // pairs: the VT100 character, then what the terminal wants for it
  bool Usable() const { return !on.empty() && !off.empty() && !acsc.empty(); }
};

// The byte that draws `ch` in the terminal's line-drawing set, or 0 when the set has nothing for it.
char LineDrawingFor(char32_t ch, const LineDrawing& lines);

}  // namespace tlx::frontend
