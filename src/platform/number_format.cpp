#include "platform/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tlx::platform {

namespace {

constexpr int kSignificantDigits = 7;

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

// The 7-significant-digit decimal form of a finite value: its exact decimal expansion rounded half
// up in magnitude at the seventh digit.
Decimal SevenDigits(float value) {
  Decimal d;
  d.negative = std::signbit(value) && value != 0.0f;
  double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) return d;
  // Every float has at most 112 significant decimal digits, so 150 digits after the point print the
  // exact expansion with nothing left to round.
  char buf[200];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 150);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  size_t ePos = text.find('e');
  std::string all;
  all += text[0];
  all.append(text.substr(2, ePos - 2));
  int firstExponent = 0;
  std::string_view expText = text.substr(ePos + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), firstExponent);

  d.digits = all.substr(0, kSignificantDigits);
  bool roundUp = all[kSignificantDigits] >= '5';
  if (roundUp) {
    int i = kSignificantDigits - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++firstExponent;
    } else {
      ++d.digits[static_cast<size_t>(i)];
    }
  }
  d.exponent = firstExponent - (kSignificantDigits - 1);
  Normalise(d);
  return d;
}

std::string TwoDigitExponent(int exponent) {
  std::string text = exponent < 0 ? "-" : "+";
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return text + digits;
}

// d1.d2..dN E+xx, without sign.
std::string ExponentForm(const Decimal& d) {
  if (d.digits.empty()) return "0E+00";
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  int firstExponent = d.exponent + static_cast<int>(d.digits.size()) - 1;
  return text + "E" + TwoDigitExponent(firstExponent);
}

// The unsigned text of a normalised decimal in the number-text rules.
std::string DigitsText(const Decimal& d) {
  if (d.digits.empty()) return "0";
  int n = static_cast<int>(d.digits.size());
  int e = d.exponent;
  if (e < -7 || e > 7 || n + e > kSignificantDigits) return ExponentForm(d);
  if (n + e <= 0) return "." + std::string(static_cast<size_t>(-(n + e)), '0') + d.digits;
  if (e >= 0) return d.digits + std::string(static_cast<size_t>(e), '0');
  return d.digits.substr(0, static_cast<size_t>(n + e)) + "." + d.digits.substr(static_cast<size_t>(n + e));
}

std::string NonFiniteText(float value) { return std::isnan(value) ? "NaN" : "Inf"; }

std::string SignedText(float value, bool leadingBlank) {
  std::string body;
  bool negative;
  if (!std::isfinite(value)) {
    body = NonFiniteText(value);
    negative = !std::isnan(value) && value < 0.0f;
  } else {
    Decimal d = SevenDigits(value);
    body = DigitsText(d);
    negative = d.negative;
  }
  if (negative) return "-" + body;
  return leadingBlank ? " " + body : body;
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
  r.integer = kept.substr(0, integerLength);
  r.fraction = kept.substr(integerLength);
  size_t first = r.integer.find_first_not_of('0');
  r.integer.erase(0, first == std::string::npos ? r.integer.size() : first);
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

std::string FormatField(const DigitField& field, float value) {
  if (!std::isfinite(value)) return "%" + SignedText(value, false);
  Decimal d = SevenDigits(value);
  Rounded r = RoundToPlaces(d, field.decimals);
  bool negative = d.negative && !r.IsZero();
  int needed = static_cast<int>(r.integer.size()) + (negative ? 1 : 0);
  std::string fraction = field.hasPoint ? "." + r.fraction : "";
  std::string sign = negative ? "-" : "";
  if (needed <= field.integerPositions) {
    std::string integer = r.integer;
    if (integer.empty() && needed < field.integerPositions) integer = "0";
    std::string text = sign + integer + fraction;
    return std::string(static_cast<size_t>(field.Width()) - text.size(), ' ') + text;
  }
  std::string text = sign + r.integer + fraction;
  if (static_cast<int>(text.size()) - field.Width() > 4) {
    Decimal rounded;
    rounded.digits = r.integer + r.fraction;
    rounded.exponent = -field.decimals;
    Normalise(rounded);
    text = sign + ExponentForm(rounded);
  }
  return "%" + text;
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

}  // namespace

std::string NumberText(float value) { return SignedText(value, true); }

std::string NumberTextBare(float value) { return SignedText(value, false); }

std::string FormatUsing(std::string_view pattern, float value) {
  std::string out;
  bool fieldDone = false;
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] == '_') {
      out += i + 1 < pattern.size() ? pattern[i + 1] : '_';
      i += 2;
    } else if (StartsField(pattern, i)) {
      if (fieldDone) break;
      DigitField field;
      i = ReadField(pattern, i, field);
      out += FormatField(field, value);
      fieldDone = true;
    } else {
      out += pattern[i++];
    }
  }
  return out;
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

}  // namespace tlx::platform
