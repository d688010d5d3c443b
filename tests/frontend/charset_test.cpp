// Screens on terminals that are not UTF-8: the nearest characters they can show.
#include "frontend/charset.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace tlx::frontend {
namespace {

std::string Shown(std::string_view utf8, Charset charset) {
  std::string out;
  const std::string cp = platform::Utf8ToCp437(utf8);
  for (char b : cp) AppendForCharset(out, platform::Cp437ToUnicode(static_cast<uint8_t>(b)), charset);
  return out;
}

TEST(CharsetTest, TheNearestCharactersOfTheTerminal) {
  struct Case {
    const char* screen;
    Charset charset;
    std::string shown;
  };
  const Case cases[] = {
      {"╔══╗ ┌─┐", Charset::kAscii, "+==+ +-+"},
      {"║ │ ╟─╢ ╪", Charset::kAscii, "| | +-+ +"},
      {"£12.50 ░▒▓█▄", Charset::kAscii, "L12.50 :####"},
      {"Café ü ß µ π ±", Charset::kAscii, "Cafe u s u p +"},
      {"£12.50 é ° ±", Charset::kLatin1, "\xa3" "12.50 \xe9 \xb0 \xb1"},
      {"╔═╗ π", Charset::kLatin1, "+=+ p"},
      {"╔═╗ £", Charset::kUtf8, "╔═╗ £"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.screen, c.charset), c.shown) << c.screen;
}

TEST(CharsetTest, EveryPcCharacterHasAnAsciiForm) {
  for (int b = 1; b < 256; ++b) {
    const char a = NearestAscii(platform::Cp437ToUnicode(static_cast<uint8_t>(b)));
    EXPECT_TRUE(a >= 32 && a < 127) << "CP437 byte " << b;
  }
}

TEST(CharsetTest, CodesetNames) {
  EXPECT_EQ(CharsetOfCodeset("UTF-8"), Charset::kUtf8);
  EXPECT_EQ(CharsetOfCodeset("utf8"), Charset::kUtf8);
  EXPECT_EQ(CharsetOfCodeset("ISO-8859-1"), Charset::kLatin1);
  EXPECT_EQ(CharsetOfCodeset("ISO-8859-15"), Charset::kLatin1);
  EXPECT_EQ(CharsetOfCodeset("ANSI_X3.4-1968"), Charset::kAscii);
  EXPECT_EQ(CharsetOfLocaleName("en_GB.UTF-8"), Charset::kUtf8);
  EXPECT_EQ(CharsetOfLocaleName("C.utf8"), Charset::kUtf8);
  EXPECT_EQ(CharsetOfLocaleName("de_DE.ISO-8859-15@euro"), Charset::kLatin1);
  EXPECT_EQ(CharsetOfLocaleName("en_GB"), Charset::kLatin1);
  EXPECT_EQ(CharsetOfLocaleName("C"), Charset::kAscii);
  EXPECT_EQ(CharsetOfLocaleName("POSIX"), Charset::kAscii);
}

}  // namespace
}  // namespace tlx::frontend
