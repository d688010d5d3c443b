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
// How a slashed date with the year last is read: day first (dd/mm/yyyy), month first (mm/dd/yyyy,
// as US sites write), or year first (yyyy/mm/dd, told by its four digits whatever the order).
enum class DateOrder { kDayFirst, kMonthFirst, kYearFirst };
// A quote site's date: "YYYY-MM-DD", "dd.mm.yyyy", "yyyy/mm/dd", or a slashed date with the year last
// read in `order` (one-digit day or month accepted).
std::optional<Day> DayOfQuoteDate(std::string_view text, DateOrder order = DateOrder::kDayFirst);
// A slashed date with the year last, which reads by the date order ("03/04/2025").
bool OrderedByDateOrder(std::string_view text);
// The years the system's calendar holds ("dd/mm/yy": 1980 to 2079).
constexpr int kFirstCalendarYear = 1980;
constexpr int kLastCalendarYear = 2079;
int YearOf(Day d);

// A stored text with its trailing blanks (and NUL bytes) removed.
std::string Trimmed(std::string_view text);

// Tenths of a penny as a price text with its tenth: 1234 -> "123.4", 1230 -> "123.0", -5 -> "-0.5".
std::string TenthsText(int64_t tenths);

// A price text (digits with an optional point and decimals, blanks around it ignored) times
// `scale` (1 for pence, 100 for pounds) in tenths of a penny, rounded to the nearest tenth (halves to
// even). Nothing, with `reason` set, when it is not such a number or is negative. With
// `decimalComma` (files separated by ';') the decimal mark is a comma and points may group the
// thousands ("1.234,5"); a point with no comma is still a decimal point.
std::optional<int64_t> ParseTenths(std::string_view text, int scale, std::string& reason, bool decimalComma = false);

}  // namespace tlx::csv
