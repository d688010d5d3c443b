// What the terminal's character set can show. Screens are CP437 characters, sent as UTF-8 where the
// locale says UTF-8; a terminal in another locale (LANG=C, a Latin-1 locale) gets the nearest
// characters it has instead of the bytes of UTF-8, which it would show as mojibake: Latin-1 keeps its
// own characters (the pound sign, accented letters, the degree sign ...), and everything else
// becomes plain ASCII (box lines as - = | and +, shades and blocks as #, the pound sign as L).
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

}  // namespace tlx::frontend
