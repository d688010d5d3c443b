// Number text, formatted-number patterns and number reading: the one place where numbers become
// text and text becomes numbers, for the screen, the printer and PARAM.T alike.
//
// Rounding. Every number is first reduced to its 7-significant-digit decimal form: the exact decimal
// expansion of the single-precision value is rounded half up in magnitude at the seventh significant
// digit (0.45 is held as 0.449999988..., whose seven digits are .4500000, so it reads .45). Both the
// number text and the patterns work on that form, so a pattern never contradicts the number text:
// "#.#" gives 0.5 for 0.45 (the number text's .45 rounded half up), not 0.4 (the held value).
// Digits a pattern asks for beyond the seventh significant digit ("###.######" with 123.4567) are
// zeros: 123.456700, the digits of the number text, not the held value's 123.456703.
//
// Speed. The number text is made in progress lines of long routines, hundreds of thousands of times:
// whole numbers below 1E+07 are written directly, other values take their seven digits from 128-bit
// integer arithmetic on the binary value (exact, no second rounding); only values below about 1E-25
// go through the full decimal expansion.
//
// Values without a decimal form: infinities are written "Inf" ("-Inf"), not-a-number "NaN", with the
// usual sign or leading blank; a pattern writes them as an overflow ("%Inf"). They are never read
// back as numbers. Negative zero is written as zero (" 0").
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tlx::platform {

// The text form of a number: 7 significant digits (rounded half up from the decimal digits of the
// single-precision value), trailing zeros dropped, fixed or exponent form, "-" or a leading blank.
//   7 -> " 7", -7 -> "-7", 0.5 -> " .5", 12345678 -> " 1.234568E+07", 1E-08 -> " 1E-08".
// Fixed form while the last digit's exponent is within -7..7 and the number has at most 7 digits
// before its point; exponent form (at least two exponent digits) otherwise.
std::string NumberText(float value);

// The same without the leading blank of a non-negative value: the form of a PARAM.T line.
std::string NumberTextBare(float value);

// A number as printed: its text form followed by one blank (" 7 ").
std::string PrintedNumber(float value);

// One number formatted with a pattern of digit positions ("####.#", " #.##", "####.#_%", ...),
// literal characters of the pattern included. Overflowing numbers get a leading "%".
//   "#" is a digit position, "." the point (the "#" after it are the decimal places), "_" prints the
//   next character unchanged, every other character is printed unchanged. The digit field starts at
//   the first "#" (or at a "." directly followed by "#"); the value, rounded half up to the decimal
//   places, is right-aligned in the field. A "-" takes one position before the point; a "0" is
//   written before the point when the integer part is 0 and a position is free. A number needing
//   more positions gets "%" in front and is written in full with the pattern's decimals; when the
//   number so written (the "%" not counted) is more than four characters wider than the field, the
//   rounded number is written after the "%" in exponent form instead ("%1.234568E+07").
// Choices of this implementation:
//   - A negative value that rounds to zero at the pattern's decimals is written without its "-"
//     ("####.#" with -0.04 gives "   0.0").
//   - A pattern without "#" just prints its literals. A pattern with one value stops where a second
//     digit field would begin ("## and ##" with 5 gives " 5 and ").
//   - A "_" at the very end of a pattern is printed as it is.
std::string FormatUsing(std::string_view pattern, float value);

// Several numbers with one pattern: each digit field takes the next number, and once the pattern's
// fields are used up it is used again from its start, literals included ("##;" with 1, 2 gives
// " 1; 2;"). Output ends where a digit field is reached with no number left.
std::string FormatUsing(std::string_view pattern, std::span<const float> values);

// Reads a whole answer as a number: blanks around it are ignored; the empty answer is 0. Accepts an
// optional sign, digits with an optional point, and an optional exponent (E or D, either case, an
// optional sign and at least one digit). Returns nothing when the text is not a number (letters,
// two numbers, a comma, an exponent without digits) or when its magnitude is beyond the largest
// single-precision value. A point alone (".", "-.") reads as 0. The decimal value is rounded to the
// nearest single-precision value; values below the smallest one read as 0.
std::optional<float> ParseNumber(std::string_view text);

// Reads a number the lenient way of a data line: leading blanks skipped, the number ends at a comma,
// a blank or the end of the line; an empty or unreadable entry reads as 0 (as far as it is a number:
// "12x" reads as 12). A value beyond the single-precision range reads as the largest value of its
// sign.
float ReadLeadingNumber(std::string_view line);
// True when the line, blanks before and after aside, is one number and nothing else ("12", "-0.5",
// "1.5E+07"); false for an empty line, text ("abc", "NaN") or a number followed by anything.
bool IsNumberText(std::string_view line);

}  // namespace tlx::platform
