// Code page 437 and Unicode: one table used both ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlx::platform {

// The Unicode code point that shows CP437 byte `b` (0 shows as a blank, control bytes as the PC's glyphs).
char32_t Cp437ToUnicode(uint8_t b);
// The CP437 byte for a code point; 0 when the code point has no CP437 form.
uint8_t UnicodeToCp437(char32_t cp);

void AppendUtf8(std::string& out, char32_t cp);
// UTF-8 text to CP437 bytes; characters without a CP437 form become '?'.
std::string Utf8ToCp437(std::string_view utf8);
// CP437 bytes to UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace tlx::platform
