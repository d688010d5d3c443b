// The values of the CSV files: calendar dates in the system's dd/mm/yy form, in ISO 8601 form and in
// the forms quote sites give, and prices as exact tenths of a penny.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tlx::csv {

// A calendar date as a day number (days since 1970-01-01), so that dates compare and count.
using Day = int64_t;

// The day of year, month and day; nothing when they are not a date of the calendar.
std::optional<Day> DayOf(int year, int month, int day);
void YearMonthDay(Day d, int& year, int& month, int& day);

// A period date as the system stores it, "dd/mm/yy" (blanks around it ignored; one-digit day or
// month accepted); years 80..99 are 1980..1999, 00..79 are 2000..2079.
std::optional<Day> DayOfPeriodDate(std::string_view text);
// The stored form of a day: "dd/mm/yy".
std::string PeriodDateText(Day d);
// "YYYY-MM-DD".
std::string IsoText(Day d);
// A quote site's date: "YYYY-MM-DD" or "dd/mm/yyyy" (one-digit day or month accepted).
std::optional<Day> DayOfQuoteDate(std::string_view text);

// A stored text with its trailing blanks (and NUL bytes) removed.
std::string Trimmed(std::string_view text);

// Tenths of a penny as a price text with its tenth: 1234 -> "123.4", 1230 -> "123.0", -5 -> "-0.5".
std::string TenthsText(int64_t tenths);

// A price text (digits with an optional point and decimals, blanks around it ignored) times
// `scale` (1 for pence, 100 for pounds) in tenths of a penny, rounded to the nearest tenth (halves to
// even). Nothing, with `reason` set, when it is not such a number or is negative.
std::optional<int64_t> ParseTenths(std::string_view text, int scale, std::string& reason);

}  // namespace tlx::csv
