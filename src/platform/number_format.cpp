#include "platform/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tlx::platform {

namespace {

constexpr int kSignificantDigits = 7;
constexpr uint32_t kSevenDigitLow = 1'000'000;
constexpr uint32_t kSevenDigitHigh = 10'000'000;

__extension__ typedef unsigned __int128 Wide;

// Powers of ten that fit in 128 bits (10^38 < 2^128).
constexpr std::array<Wide, 39> MakePowersOfTen() {
  std::array<Wide, 39> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}
constexpr std::array<Wide, 39> kPowersOfTen = MakePowersOfTen();

// A decimal number: digits x 10^exponent, the digits without leading or trailing zeros (empty for
// zero); exponent is the exponent of the last digit.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// Strips trailing zeros (moving the exponent) and leading zeros of a digit string.
void Normalise(Decimal& d) {
  size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  d.digits.erase(0, first);
  size_t last = d.digits.find_last_not_of('0');
  d.exponent += static_cast<int>(d.digits.size() - 1 - last);
  d.digits.erase(last + 1);
}

// Sets d to n x 10^exponent (n > 0), normalised.
void SetFromInteger(Decimal& d, uint32_t n, int exponent) {
  while (n % 10 == 0) {
    n /= 10;
    ++exponent;
  }
  char buf[12];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  d.digits.assign(buf, res.ptr);
  d.exponent = exponent;
}

// The slow, plainly correct way: print the exact decimal expansion of the value (every float has at
// most 112 significant decimal digits, so 150 digits after the point leave nothing to round) and
// round it half up at the seventh digit.
void SevenDigitsFromExpansion(double magnitude, Decimal& d) {
  char buf[200];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 150);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  size_t ePos = text.find('e');
  int firstExponent = 0;
  std::string_view expText = text.substr(ePos + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), firstExponent);
  // text is d.ddd...e±xx: the first digit, then the digits after the point.
  uint32_t n = static_cast<uint32_t>(text[0] - '0');
  for (size_t i = 2; i < 2 + kSignificantDigits - 1; ++i) n = n * 10 + static_cast<uint32_t>(text[i] - '0');
  if (text[2 + kSignificantDigits - 1] >= '5') ++n;
  if (n == kSevenDigitHigh) {
    n = kSevenDigitLow;
    ++firstExponent;
  }
  SetFromInteger(d, n, firstExponent - (kSignificantDigits - 1));
}

// The fast way, exact as well: with the value = m x 2^k, the seven leading digits are the integer
// part of m x 2^k x 10^s for the right power s, and the rounding decision is whether its fraction
// is at least one half, all in 128-bit integers. Returns false where the numbers do not fit (values
// below about 1E-25), leaving those to the expansion.
bool SevenDigitsFromBinary(float magnitude, Decimal& d) {
  uint32_t bits = std::bit_cast<uint32_t>(magnitude);
  uint32_t biased = bits >> 23;
  uint32_t m = bits & 0x7fffffu;
  int k;
  if (biased == 0) {
    k = -149;
  } else {
    m |= 0x800000u;
    k = static_cast<int>(biased) - 150;
  }
  // Exponent of the first significant digit; the estimate is corrected below when it is off by one.
  int first = static_cast<int>(std::floor(std::log10(static_cast<double>(magnitude))));
  for (int attempt = 0; attempt < 3; ++attempt) {
    int s = kSignificantDigits - 1 - first;
    Wide q;
    bool up;
    if (s >= 0) {
      if (s > 31) return false;  // m x 10^s must stay below 2^128
      Wide num = static_cast<Wide>(m) * kPowersOfTen[static_cast<size_t>(s)];
      if (k >= 0) {
        if (k > 24) return false;
        q = num << k;
        up = false;
      } else {
        int shift = -k;
        if (shift > 127) return false;
        q = num >> shift;
        up = ((num >> (shift - 1)) & 1) != 0;
      }
    } else {
      if (k < 0 || -s > 38) return false;
      Wide num = static_cast<Wide>(m) << k;  // k <= 104, m < 2^24: below 2^128
      Wide p = kPowersOfTen[static_cast<size_t>(-s)];
      q = num / p;
      up = 2 * (num % p) >= p;
    }
    if (q >= kSevenDigitHigh) {
      ++first;
      continue;
    }
    if (q < kSevenDigitLow) {
      --first;
      continue;
    }
    uint32_t n = static_cast<uint32_t>(q) + (up ? 1 : 0);
    if (n == kSevenDigitHigh) {
      n = kSevenDigitLow;
      ++first;
    }
    SetFromInteger(d, n, first - (kSignificantDigits - 1));
    return true;
  }
  return false;
}

// The 7-significant-digit decimal form of a finite value: its exact decimal expansion rounded half
// up in magnitude at the seventh digit.
Decimal SevenDigits(float value) {
  Decimal d;
  d.negative = std::signbit(value) && value != 0.0f;
  float magnitude = std::fabs(value);
  if (magnitude == 0.0f) return d;
  if (magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
    SetFromInteger(d, static_cast<uint32_t>(magnitude), 0);  // at most seven digits: nothing to round
    return d;
  }
  if (!SevenDigitsFromBinary(magnitude, d)) SevenDigitsFromExpansion(static_cast<double>(magnitude), d);
  return d;
}

void AppendExponent(std::string& out, int exponent) {
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int a = std::abs(exponent);
  if (a < 10) out += '0';
  char buf[8];
  auto res = std::to_chars(buf, buf + sizeof buf, a);
  out.append(buf, res.ptr);
}

// d1.d2..dN E+xx, without sign.
void AppendExponentForm(std::string& out, const Decimal& d) {
  if (d.digits.empty()) {
    out += "0E+00";
    return;
  }
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  AppendExponent(out, d.exponent + static_cast<int>(d.digits.size()) - 1);
}

// The unsigned text of a normalised decimal in the number-text rules.
void AppendDigitsText(std::string& out, const Decimal& d) {
  if (d.digits.empty()) {
    out += '0';
    return;
  }
  int n = static_cast<int>(d.digits.size());
  int e = d.exponent;
  if (e < -7 || e > 7 || n + e > kSignificantDigits) {
    AppendExponentForm(out, d);
  } else if (n + e <= 0) {
    out += '.';
    out.append(static_cast<size_t>(-(n + e)), '0');
    out += d.digits;
  } else if (e >= 0) {
    out += d.digits;
    out.append(static_cast<size_t>(e), '0');
  } else {
    out.append(d.digits, 0, static_cast<size_t>(n + e));
    out += '.';
    out.append(d.digits, static_cast<size_t>(n + e));
  }
}

void AppendSignedText(std::string& out, float value, bool leadingBlank) {
  if (!std::isfinite(value)) {
    bool negative = !std::isnan(value) && value < 0.0f;
    if (negative)
      out += '-';
    else if (leadingBlank)
      out += ' ';
    out += std::isnan(value) ? "NaN" : "Inf";
    return;
  }
  Decimal d = SevenDigits(value);
  if (d.negative)
    out += '-';
  else if (leadingBlank)
    out += ' ';
  AppendDigitsText(out, d);
}

std::string SignedText(float value, bool leadingBlank) {
  std::string out;
  AppendSignedText(out, value, leadingBlank);
  return out;
}

// A decimal rounded half up to a number of decimal places: integer digits without leading zeros
// (empty for an integer part of 0) and exactly `places` fraction digits.
struct Rounded {
  std::string integer;
  std::string fraction;
  bool IsZero() const {
    return integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  }
};

Rounded RoundToPlaces(const Decimal& d, int places) {
  int n = static_cast<int>(d.digits.size());
  auto digitAt = [&](int power) -> int {
    int index = d.exponent + n - 1 - power;
    return (index >= 0 && index < n) ? d.digits[static_cast<size_t>(index)] - '0' : 0;
  };
  int high = std::max(n == 0 ? 0 : d.exponent + n - 1, 0);
  // Digits at powers high .. -places, most significant first.
  std::string kept;
  kept.reserve(static_cast<size_t>(high + places + 2));
  for (int power = high; power >= -places; --power) kept += static_cast<char>('0' + digitAt(power));
  if (digitAt(-places - 1) >= 5) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<size_t>(i)];
  }
  Rounded r;
  size_t integerLength = kept.size() - static_cast<size_t>(places);
  size_t first = kept.find_first_not_of('0');
  if (first == std::string::npos || first > integerLength) first = integerLength;
  r.integer = kept.substr(first, integerLength - first);
  r.fraction = kept.substr(integerLength);
  return r;
}

struct DigitField {
  int integerPositions = 0;
  bool hasPoint = false;
  int decimals = 0;
  int Width() const { return integerPositions + (hasPoint ? 1 : 0) + decimals; }
};

bool StartsField(std::string_view pattern, size_t i) {
  return pattern[i] == '#' || (pattern[i] == '.' && i + 1 < pattern.size() && pattern[i + 1] == '#');
}

// Reads the digit field starting at i; returns the index after it.
size_t ReadField(std::string_view pattern, size_t i, DigitField& field) {
  while (i < pattern.size() && pattern[i] == '#') ++field.integerPositions, ++i;
  if (i < pattern.size() && pattern[i] == '.') {
    field.hasPoint = true;
    ++i;
    while (i < pattern.size() && pattern[i] == '#') ++field.decimals, ++i;
  }
  return i;
}

void AppendField(std::string& out, const DigitField& field, float value) {
  if (!std::isfinite(value)) {
    out += '%';
    AppendSignedText(out, value, false);
    return;
  }
  Decimal d = SevenDigits(value);
  Rounded r = RoundToPlaces(d, field.decimals);
  bool negative = d.negative && !r.IsZero();
  int needed = static_cast<int>(r.integer.size()) + (negative ? 1 : 0);
  std::string text;
  if (negative) text += '-';
  if (needed <= field.integerPositions) {
    if (r.integer.empty() && needed < field.integerPositions)
      text += '0';
    else
      text += r.integer;
    if (field.hasPoint) {
      text += '.';
      text += r.fraction;
    }
    out.append(static_cast<size_t>(field.Width()) - text.size(), ' ');
    out += text;
    return;
  }
  // Overflow: "%" and the number in full; in exponent form when the number is more than four
  // characters wider than the field (the "%" not counted).
  out += '%';
  text += r.integer;
  if (field.hasPoint) {
    text += '.';
    text += r.fraction;
  }
  if (static_cast<int>(text.size()) - field.Width() > 4) {
    Decimal rounded;
    rounded.digits = r.integer + r.fraction;
    rounded.exponent = -field.decimals;
    Normalise(rounded);
    if (negative) out += '-';
    AppendExponentForm(out, rounded);
  } else {
    out += text;
  }
}

// The syntax of a number at the start of text: optional sign, digits with an optional point,
// optional exponent marker with optional sign and digits.
struct NumberSyntax {
  size_t length = 0;           // characters taken
  bool negative = false;
  std::string mantissa;        // digits and point, as typed
  int mantissaDigits = 0;
  bool hasExponent = false;
  bool exponentNegative = false;
  std::string exponentDigits;
  bool exponentMarkerWithoutDigits = false;  // "1E" or "1E+": marker present, no digits
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

NumberSyntax ScanNumber(std::string_view text) {
  NumberSyntax s;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) s.negative = text[i++] == '-';
  bool point = false;
  while (i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point))) {
    if (text[i] == '.')
      point = true;
    else
      ++s.mantissaDigits;
    s.mantissa += text[i++];
  }
  s.length = i;
  if (s.mantissaDigits == 0) return s;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    size_t digitsStart = j;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j > digitsStart) {
      s.hasExponent = true;
      s.exponentNegative = negative;
      s.exponentDigits = std::string(text.substr(digitsStart, j - digitsStart));
      s.length = j;
    } else {
      s.exponentMarkerWithoutDigits = true;
    }
  }
  return s;
}

// The value of a scanned number, rounded to the nearest float. Overflow gives nothing; underflow
// gives a zero of the number's sign.
std::optional<float> ConvertNumber(const NumberSyntax& s) {
  if (s.mantissaDigits == 0) return s.negative ? -0.0f : 0.0f;
  // Exponent value, clamped far outside the float range so that it cannot overflow an int.
  long exponent = 0;
  for (char c : s.exponentDigits) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
  if (s.exponentNegative) exponent = -exponent;
  std::string text = s.mantissa;
  text += 'e';
  text += std::to_string(exponent);
  float value = 0.0f;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Decimal exponent of the first significant digit decides between overflow and underflow.
    size_t point = s.mantissa.find('.');
    long integerLength = static_cast<long>(point == std::string::npos ? s.mantissa.size() : point);
    size_t first = s.mantissa.find_first_of("123456789");
    long firstPower = static_cast<long>(first) < integerLength ? integerLength - 1 - static_cast<long>(first)
                                                               : integerLength - static_cast<long>(first);
    if (firstPower + exponent >= 0) return std::nullopt;
    value = 0.0f;
  }
  return s.negative ? -value : value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Writes the pattern with the values in its digit fields, from the start of the pattern again for
// every value once the fields are used up; output ends where a field is reached with no value left.
std::string FormatValues(std::string_view pattern, const float* values, size_t count) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  bool anyField = false;
  for (;;) {
    if (i >= pattern.size()) {
      if (next >= count || !anyField) break;
      i = 0;  // values left: the pattern again from its start
    }
    if (pattern[i] == '_') {
      out += i + 1 < pattern.size() ? pattern[i + 1] : '_';
      i += 2;
    } else if (StartsField(pattern, i)) {
      if (next >= count) break;
      anyField = true;
      DigitField field;
      i = ReadField(pattern, i, field);
      AppendField(out, field, values[next++]);
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

}  // namespace

std::string NumberText(float value) { return SignedText(value, true); }

std::string NumberTextBare(float value) { return SignedText(value, false); }

std::string PrintedNumber(float value) {
  std::string out;
  AppendSignedText(out, value, true);
  out += ' ';
  return out;
}

std::string FormatUsing(std::string_view pattern, float value) { return FormatValues(pattern, &value, 1); }

std::string FormatUsing(std::string_view pattern, std::span<const float> values) {
  return FormatValues(pattern, values.data(), values.size());
}

std::optional<float> ParseNumber(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
  if (text.empty()) return 0.0f;
  NumberSyntax s = ScanNumber(text);
  if (s.length != text.size()) return std::nullopt;
  if (s.mantissaDigits == 0 && s.mantissa != ".") return std::nullopt;
  return ConvertNumber(s);
}

float ReadLeadingNumber(std::string_view line) {
  size_t begin = 0;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  NumberSyntax s = ScanNumber(line.substr(begin));
  std::optional<float> value = ConvertNumber(s);
  if (value) return *value;
  return s.negative ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
}

bool IsNumberText(std::string_view line) {
  size_t begin = 0, end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  const NumberSyntax s = ScanNumber(line.substr(begin, end - begin));
  return s.mantissaDigits > 0 && s.length == end - begin;
}

}  // namespace tlx::platform
