#include "core/csv_values.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tlx::csv {

namespace {

// Whole digits of `text` from `pos` (1 to `maxDigits` of them); -1 when there are none.
int Digits(std::string_view text, size_t& pos, int maxDigits) {
  int v = 0, n = 0;
  while (pos < text.size() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    v = v * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  return n == 0 ? -1 : v;
}

std::string_view Stripped(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// d/m/y with the given number of year digits (exactly), nothing else in the text.
std::optional<Day> DayMonthYear(std::string_view text, int yearDigits) {
  size_t pos = 0;
  int d = Digits(text, pos, 2);
  if (d < 0 || pos >= text.size() || text[pos++] != '/') return std::nullopt;
  int m = Digits(text, pos, 2);
  if (m < 0 || pos >= text.size() || text[pos++] != '/') return std::nullopt;
  size_t start = pos;
  int y = Digits(text, pos, yearDigits);
  if (y < 0 || pos - start != static_cast<size_t>(yearDigits) || pos != text.size()) return std::nullopt;
  if (yearDigits == 2) y += y >= 80 ? 1900 : 2000;
  return DayOf(y, m, d);
}

}  // namespace

std::optional<Day> DayOf(int year, int month, int day) {
  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  if (month < 1 || month > 12 || day < 1 || day > 31 || !ymd.ok()) return std::nullopt;
  return sys_days(ymd).time_since_epoch().count();
}

void YearMonthDay(Day d, int& year, int& month, int& day) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{d}}};
  year = static_cast<int>(ymd.year());
  month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

std::optional<Day> DayOfPeriodDate(std::string_view text) { return DayMonthYear(Stripped(text), 2); }

std::string PeriodDateText(Day d) {
  int y = 0, m = 0, dd = 0;
  YearMonthDay(d, y, m, dd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", dd, m, y % 100);
  return buf;
}

std::string IsoText(Day d) {
  int y = 0, m = 0, dd = 0;
  YearMonthDay(d, y, m, dd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
  return buf;
}

namespace {
// y<sep>m<sep>d with a four-digit year first.
std::optional<Day> YearFirst(std::string_view text, char sep) {
  size_t pos = 0;
  int y = Digits(text, pos, 4);
  if (pos != 4 || pos >= text.size() || text[pos++] != sep) return std::nullopt;
  int m = Digits(text, pos, 2);
  if (m < 0 || pos >= text.size() || text[pos++] != sep) return std::nullopt;
  int d = Digits(text, pos, 2);
  if (d < 0 || pos != text.size()) return std::nullopt;
  return DayOf(y, m, d);
}
}  // namespace

bool OrderedByDateOrder(std::string_view text) {
  text = Stripped(text);
  const size_t slash = text.find('/');
  return slash != std::string_view::npos && slash < 3;
}

std::optional<Day> DayOfQuoteDate(std::string_view text, DateOrder order) {
  text = Stripped(text);
  if (text.find('-') != std::string_view::npos) return YearFirst(text, '-');
  if (text.find('.') != std::string_view::npos) {
    std::string slashed(text);
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    return DayMonthYear(slashed, 4);
  }
  if (text.size() > 4 && text[4] == '/') return YearFirst(text, '/');
  if (order == DateOrder::kMonthFirst) {
    // mm/dd/yyyy: the same fields with day and month the other way round.
    size_t pos = 0;
    int m = Digits(text, pos, 2);
    if (m < 0 || pos >= text.size() || text[pos++] != '/') return std::nullopt;
    int d = Digits(text, pos, 2);
    if (d < 0 || pos >= text.size() || text[pos++] != '/') return std::nullopt;
    return DayMonthYear(std::to_string(d) + "/" + std::to_string(m) + "/" + std::string(text.substr(pos)), 4);
  }
  if (order == DateOrder::kYearFirst) return std::nullopt;
  return DayMonthYear(text, 4);
}

int YearOf(Day d) {
  int y = 0, m = 0, dd = 0;
  YearMonthDay(d, y, m, dd);
  return y;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

std::string TenthsText(int64_t tenths) {
  const bool negative = tenths < 0;
  const uint64_t a = negative ? static_cast<uint64_t>(-tenths) : static_cast<uint64_t>(tenths);
  return (negative ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

std::optional<int64_t> ParseTenths(std::string_view text, int scale, std::string& reason, bool decimalComma) {
  text = Stripped(text);
  std::string plain;
  if (decimalComma && text.find(',') != std::string_view::npos) {
    // "1.234,5": the points (each before a group of three digits) dropped, the comma a point.
    const size_t comma = text.find(',');
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '.' && i < comma) {
        const size_t next = text.find('.', i + 1);
        const size_t groupEnd = next != std::string_view::npos && next < comma ? next : comma;
        if (groupEnd - i != 4 || i == 0) {
          reason = "not a number";
          return std::nullopt;
        }
        continue;
      }
      plain += c == ',' ? '.' : c;
    }
    text = plain;
  }
  if (!text.empty() && text.front() == '-') {
    reason = "a negative price";
    return std::nullopt;
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // The number as digits and the count of decimals; more than 15 significant digits is not a price.
  int64_t digits = 0;
  int decimals = 0, count = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (digits == 0 && c == '0' && !point) continue;
      if (++count > 15) {
        reason = "not a price (too many digits)";
        return std::nullopt;
      }
      digits = digits * 10 + (c - '0');
      if (point) ++decimals;
    } else {
      reason = "not a number";
      return std::nullopt;
    }
  }
  if (text.empty() || text == "." ) {
    reason = "not a number";
    return std::nullopt;
  }
  // value x scale x 10 = digits x scale x 10 / 10^decimals.
  int64_t numerator = digits * scale * 10;
  int64_t divisor = 1;
  for (int i = 0; i < decimals; ++i) divisor *= 10;
  int64_t q = numerator / divisor, rem = numerator % divisor;
  if (2 * rem > divisor || (2 * rem == divisor && (q % 2) == 1)) ++q;
  return q;
}

}  // namespace tlx::csv
