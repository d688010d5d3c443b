#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace tlx::platform {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct TextCase {
  float value;
  const char* text;
};

TEST(NumberTextTest, FixedAndExponentForms) {
  const TextCase cases[] = {
      {7.0f, " 7"},
      {-7.0f, "-7"},
      {0.5f, " .5"},
      {0.05f, " .05"},
      {12.5f, " 12.5"},
      {250.0f, " 250"},
      {3.0f, " 3"},
      {100.0f, " 100"},
      {0.0f, " 0"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {-0.25f, "-.25"},
      {123456.7f, " 123456.7"},
      // Seven digits stay fixed, eight switch to the exponent form.
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {9999999.0f, " 9999999"},
      {9999999.5f, " 1E+07"},  // the nearest float is 10000000
      {10000000.0f, " 1E+07"},
      {12345670.0f, " 1.234567E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {1e10f, " 1E+10"},
      {1e38f, " 1E+38"},
      // Small values: the last digit's exponent must not go below -7.
      {0.0000001f, " .0000001"},
      {0.0000012f, " .0000012"},
      {0.00000001f, " 1E-08"},
      {0.00000012f, " 1.2E-07"},
      {-1e-10f, "-1E-10"},
      {0.1234567f, " .1234567"},       // last digit at 10^-7: fixed
      {0.0123456f, " .0123456"},
      {0.01234567f, " 1.234567E-02"},  // last digit at 10^-8: exponent form
      {1234567.0f / 8.0f, " 154320.9"},
      // Extremes of the single-precision range.
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {FLT_MIN, " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {-0.0f, " 0"},
      {kInf, " Inf"},
      {-kInf, "-Inf"},
      {std::numeric_limits<float>::quiet_NaN(), " NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberTextTest, RoundsHalfUpFromTheDecimalDigits) {
  const TextCase cases[] = {
      {0.45f, " .45"},            // held as 0.449999988: seven digits .4500000
      {1234566.5f, " 1234567"},   // exact tie: half up, not to even
      {-1234566.5f, "-1234567"},  // half up in magnitude
      {1234567.5f, " 1234568"},
      {1234567.25f, " 1234567"},
      {0.999999940f, " .9999999"},  // largest float below 1: 0.99999994039...
      {16777215.0f, " 1.677722E+07"},
      // 1.00484549999237...: a print to nine digits shows 1.00484550, which must not round up again.
      {std::bit_cast<float>(0x3f809ec7u), " 1.004845"},
      {12345665.0f, " 1.234567E+07"},  // exact tie at the eighth digit, one decade up
      {-12345665.0f, "-1.234567E+07"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberTextTest, CarryThroughAllSevenDigits) {
  // Values whose first seven digits are 9999999 and whose eighth is 5 or more round up to a one,
  // one decade higher, in every form and in every range of the conversion.
  const TextCase cases[] = {
      {std::bit_cast<float>(0x3c23d70au), " .01"},      // 0.00999999977648...
      {std::bit_cast<float>(0x38d1b717u), " .0001"},    // 9.99999974737e-05
      {std::bit_cast<float>(0x358637bdu), " .000001"},  // 9.99999997475e-07
      {std::bit_cast<float>(0x322bcc77u), " 1E-08"},    // 9.99999993922e-09
      {std::bit_cast<float>(0x2d2febffu), " 1E-11"},
      {std::bit_cast<float>(0x0a4fb11eu), " 1E-32"},    // 9.99999950273e-33
      {std::bit_cast<float>(0x02081ceau), " 1E-37"},
      {std::bit_cast<float>(0x51ba43b7u), " 1E+11"},    // 99999997952
      {-std::bit_cast<float>(0x551184e7u), "-1E+13"},
      {std::bit_cast<float>(0x7e967699u), " 1E+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberTextTest, BareFormAndPrintedForm) {
  const TextCase cases[] = {
      {128.0f, "128"}, {9.0f, "9"}, {0.25f, ".25"}, {-1.0f, "-1"}, {0.0f, "0"},
      {0.5f, ".5"},    {12345678.0f, "1.234568E+07"}, {-0.0f, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberTextBare(c.value), c.text) << "value " << c.value;
  EXPECT_EQ(PrintedNumber(7.0f), " 7 ");
  EXPECT_EQ(PrintedNumber(-7.0f), "-7 ");
  EXPECT_EQ(PrintedNumber(1234567.0f), " 1234567 ");
  EXPECT_EQ(PrintedNumber(12345678.0f), " 1.234568E+07 ");
  EXPECT_EQ(PrintedNumber(0.0000001f), " .0000001 ");
  EXPECT_EQ(PrintedNumber(0.00000001f), " 1E-08 ");
  // File names are built from the last characters of a number's text.
  EXPECT_EQ(NumberText(100.0f).substr(NumberText(100.0f).size() - 2), "00");
  EXPECT_EQ(NumberText(1.0f).back(), '1');
}

// The rule written the plain way: the exact decimal expansion from the C library, cut after seven
// digits and rounded up when the eighth is 5 or more.
double SevenDigitReference(float f) {
  char exact[200];
  std::snprintf(exact, sizeof exact, "%.150e", std::fabs(static_cast<double>(f)));
  std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 6);
  long n = std::stol(digits) + (exact[8] >= '5' ? 1 : 0);
  int exponent = std::atoi(std::strchr(exact, 'e') + 1) - 6;
  return std::copysign(std::strtod((std::to_string(n) + "e" + std::to_string(exponent)).c_str(), nullptr),
                       static_cast<double>(f));
}

TEST(NumberTextTest, AgreesWithTheExactDecimalDigits) {
  std::vector<float> values;
  std::mt19937 rng(12345);
  // Every bit pattern is equally likely: all exponents, denormals included.
  std::uniform_int_distribution<uint32_t> bits(0, 0xffffffffu);
  for (int i = 0; i < 10000; ++i) values.push_back(std::bit_cast<float>(bits(rng)));
  // Prices, averages and ratios: magnitudes 1E-04 .. 1E+08, many with short fractions.
  std::uniform_real_distribution<double> decade(-4.0, 8.0);
  for (int i = 0; i < 10000; ++i) {
    float v = static_cast<float>(std::pow(10.0, decade(rng)));
    values.push_back(i % 2 ? v : std::round(v * 8.0f) / 8.0f);
  }
  // Exact ties at the eighth digit: halves of seven-digit numbers, odd eight-digit integers.
  for (uint32_t n = 1000000; n < 8388608; n += 65537) values.push_back(static_cast<float>(n) + 0.5f);
  for (uint32_t n = 10000001; n < 16777216; n += 131071) values.push_back(static_cast<float>(n | 1));
  for (float f : values) {
    if (!std::isfinite(f) || f == 0.0f) continue;
    ASSERT_EQ(std::strtod(NumberText(f).c_str(), nullptr), SevenDigitReference(f))
        << std::bit_cast<uint32_t>(f) << " " << NumberText(f);
  }
}

struct PatternCase {
  const char* pattern;
  float value;
  const char* text;
};

TEST(FormatUsingTest, PatternsInUse) {
  const PatternCase cases[] = {
      {"####.#", 12.34f, "  12.3"},
      {"####.#", 0.04f, "   0.0"},
      {"####.#", -3.5f, "  -3.5"},
      {"####.#", 12345.6f, "%12345.6"},
      {"#####.#", 123.25f, "  123.3"},
      {"#####.#", 0.5f, "    0.5"},
      {"#####.#  ", 7.0f, "    7.0  "},
      {"######.#  ", 1500.0f, "  1500.0  "},
      {"#####.#         ", -42.75f, "  -42.8         "},
      {"#####", 123.6f, "  124"},
      {"#####", 123456.0f, "%123456"},
      {" #.##", 0.5f, " 0.50"},
      {" #.##", 1.234f, " 1.23"},
      {" #.##", -0.5f, " -.50"},
      {" #.##", 12.3f, " %12.30"},
      {"#.##", 0.5f, "0.50"},
      {"#.##", 9.999f, "%10.00"},
      {"#.##", -0.5f, "-.50"},
      {"##.##", 0.78f, " 0.78"},
      {"##.####      ", 1.5f, " 1.5000      "},
      {"###.######", 1.5f, "  1.500000"},
      {"####.##", 12.5f, "  12.50"},
      {"    ##.##  ", 1.25f, "     1.25  "},
      {"    ##.##  ", 0.5f, "     0.50  "},
      {"####.#_%", 12.5f, "  12.5%"},
      {"####_%", 12.0f, "  12%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUsing(c.pattern, c.value), c.text) << '"' << c.pattern << "\" with " << c.value;
}

TEST(FormatUsingTest, RoundingHalfUpOnTheSevenDigitForm) {
  const PatternCase cases[] = {
      {"#", 0.5f, "1"},
      {"#", 2.5f, "3"},
      {"##", 2.5f, " 3"},
      {"##", -2.5f, "-3"},
      {"##.#", 12.25f, "12.3"},
      {"#.#", 0.45f, "0.5"},   // the number text .45 rounded, not the held 0.4499999881
      {"#.#", -0.45f, "-.5"},
      {"##.#", -0.45f, "-0.5"},
      {"#.##", 1.005f, "1.01"},  // held as 1.00499999523, seven digits 1.005000
      {"##.#", 99.96f, "%100.0"},
      {"###.#", 99.96f, "100.0"},
      // Digits beyond the seventh significant digit are zeros.
      {"###.######", 123.4567f, "123.456700"},
      {"###.######", 0.1f, "  0.100000"},
      {"###.######", 1.0f / 3.0f, "  0.333333"},
      // Values that round to zero lose their sign.
      {"####.#", -0.04f, "   0.0"},
      {"####.#", -0.0f, "   0.0"},
      {"#.##", -1e-30f, "0.00"},
      {"#.##", std::numeric_limits<float>::denorm_min(), "0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUsing(c.pattern, c.value), c.text) << '"' << c.pattern << "\" with " << c.value;
}

TEST(FormatUsingTest, ZeroBeforeThePointAndSignPosition) {
  const PatternCase cases[] = {
      {"#.##", 0.25f, "0.25"},   // one free position: "0"
      {".##", 0.25f, ".25"},     // no position before the point
      {"#####", 0.3f, "    0"},  // no point: the integer 0 is written
      {"#", 0.4f, "0"},
      {"##.#", -0.25f, "-0.3"},  // the sign takes one of two positions, one is left for "0"
      {"##", -5.0f, "-5"},
      {"#", -5.0f, "%-5"},       // no room for the sign
      {".##", -0.5f, "%-.50"},
      {"##.", 5.0f, " 5."},      // a point without decimal places
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUsing(c.pattern, c.value), c.text) << '"' << c.pattern << "\" with " << c.value;
}

TEST(FormatUsingTest, OverflowGrowsTheSlotOrSwitchesToExponentForm) {
  const PatternCase cases[] = {
      {"##", 123.0f, "%123"},                 // grows by 1
      {"#", 12345.0f, "%12345"},              // grows by 4: still in full
      {"#", 123456.0f, "%1.23456E+05"},       // grows by 5: exponent form
      {"#.#", 12345.6f, "%12345.6"},          // grows by 4 with the decimals
      {"#.#", 123456.7f, "%1.234567E+05"},    // grows by 5
      {"#", 99999.5f, "%1E+05"},              // the rounded value is written
      {"#", -1234.0f, "%-1234"},              // the sign counts in the growth
      {"#", -12345.0f, "%-1.2345E+04"},
      {"####.#", 1e10f, "%1E+10"},
      {"####.#", 12345678.0f, "%12345680.0"},      // grows by 4: the seven digits, then zeros
      {"####.#", 123456789.0f, "%1.234568E+08"},   // grows by 5
      {"#", FLT_MAX, "%3.402823E+38"},
      {"#####.#  ", 1e20f, "%1E+20  "},       // literals after the field are kept
      {"###", kInf, "%Inf"},
      {"###", -kInf, "%-Inf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUsing(c.pattern, c.value), c.text) << '"' << c.pattern << "\" with " << c.value;
}

TEST(FormatUsingTest, LiteralsAndEscapes) {
  const PatternCase cases[] = {
      {"Total: ###", 5.0f, "Total:   5"},
      {"_#_#", 5.0f, "##"},            // escaped digit positions are literals
      {"_##", 5.0f, "#5"},
      {"##_", 5.0f, " 5_"},            // a final "_" is printed
      {"no digits", 5.0f, "no digits"},
      {"", 5.0f, ""},
      {"ab. ##", 5.0f, "ab.  5"},      // a point not followed by "#" is a literal
      {"(##.#)", 2.0f, "( 2.0)"},
      {"## and ##", 5.0f, " 5 and "},  // one number: output stops at a second field
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUsing(c.pattern, c.value), c.text) << '"' << c.pattern << "\" with " << c.value;
}

TEST(FormatUsingTest, OnePatternForSeveralNumbers) {
  const struct {
    const char* pattern;
    std::vector<float> values;
    const char* text;
  } cases[] = {
      {"#####.#  ", {7.0f, -1.25f, 1e9f}, "    7.0     -1.3  %1E+09  "},  // used again from its start
      {"## and ##", {5.0f, 6.0f}, " 5 and  6"},
      {"## and ##", {5.0f, 6.0f, 7.0f}, " 5 and  6 7 and "},
      {"Total ##", {}, "Total "},
      {"no digits", {1.0f, 2.0f}, "no digits"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUsing(c.pattern, std::span<const float>(c.values)), c.text) << '"' << c.pattern << '"';
}

struct ParseCase {
  const char* text;
  std::optional<float> value;
};

TEST(ParseNumberTest, AcceptsWholeNumbersOnly) {
  const ParseCase cases[] = {
      {"", 0.0f},
      {"   ", 0.0f},
      {"12", 12.0f},
      {"  12  ", 12.0f},
      {"\t1.5 ", 1.5f},
      {"-7", -7.0f},
      {"+3", 3.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-.5", -0.5f},
      {".", 0.0f},
      {"00012.50", 12.5f},
      {"1E3", 1000.0f},
      {"1e-3", 0.001f},
      {"2.5D2", 250.0f},
      {"2.5d+2", 250.0f},
      {"-1.5E+07", -15000000.0f},
      {".5e1", 5.0f},
      {"5.e1", 50.0f},
      {"0.45", 0.45f},
      {"0e999", 0.0f},
      {"1e-50", 0.0f},  // below the smallest float
      {"1.401298E-45", std::numeric_limits<float>::denorm_min()},
      {"3.4028234E+38", FLT_MAX},
      // Correct rounding to the nearest float (ties to even).
      {"16777217", 16777216.0f},
      {"16777219", 16777220.0f},
      {"0.1", 0.1f},
      // Refused answers.
      {"12,5", std::nullopt},
      {"12 5", std::nullopt},
      {"abc", std::nullopt},
      {"12x", std::nullopt},
      {"1E", std::nullopt},
      {"1E+", std::nullopt},
      {"E5", std::nullopt},
      {".E5", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"-", std::nullopt},
      {"1e39", std::nullopt},
      {"-1e39", std::nullopt},
      {"1e100000000000", std::nullopt},
      {"Inf", std::nullopt},
      {"NaN", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadLeadingNumberTest, DataLineReading) {
  const struct {
    const char* line;
    float value;
  } cases[] = {
      {"128", 128.0f},      {"9", 9.0f},          {".25", 0.25f},       {"-1", -1.0f},
      {"0", 0.0f},          {"  42", 42.0f},      {".25\r", 0.25f},     {"", 0.0f},
      {"   ", 0.0f},        {"12x", 12.0f},       {"12,5", 12.0f},      {"12 5", 12.0f},
      {"abc", 0.0f},        {",7", 0.0f},         {"-", 0.0f},          {"1E5x", 100000.0f},
      {"1E", 1.0f},         {"2D3", 2000.0f},     {"1.5E-07", 1.5e-7f}, {"1e39", FLT_MAX},
      {"-1e39", -FLT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLeadingNumber(c.line), c.value) << '"' << c.line << '"';
}

TEST(NumberTextRoundTripTest, DataLineTextReadsBackToTheSameText) {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, 0.45f, 128.0f, -1.0f, FLT_MAX, -FLT_MAX, FLT_MIN,
                               std::numeric_limits<float>::denorm_min(), 9999999.0f, 12345678.0f};
  for (int exponent = -45; exponent <= 38; ++exponent)
    for (float mantissa : {1.0f, 1.2345678f, 3.1415927f, 5.5f, 9.999999f})
      values.push_back(mantissa * std::pow(10.0f, static_cast<float>(exponent)));
  std::mt19937 rng(2024);
  std::uniform_int_distribution<uint32_t> bits(0, 0xffffffffu);
  for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<float>(bits(rng)));
  for (float x : values) {
    // Denormals hold fewer than seven digits: their text does not always name them again.
    if (!std::isfinite(x) || (x != 0.0f && std::fabs(x) < FLT_MIN)) continue;
    std::string line = NumberTextBare(x);
    std::optional<float> back = ParseNumber(line);
    ASSERT_TRUE(back.has_value()) << line;
    ASSERT_EQ(NumberText(*back), NumberText(x)) << line;
    ASSERT_EQ(NumberText(ReadLeadingNumber(line)), NumberText(x)) << line;
  }
}

}  // namespace
}  // namespace tlx::platform
