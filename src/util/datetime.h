#pragma once
// Dates and date-times of the estimate: the engine's own types (a Julian day number, and
// for a date-time the milliseconds since midnight; day 0 is empty), with the calendar,
// weekday and text-form rules that route timing, laytime and the printouts share.
//
// Empty values: an interval that involves an empty date-time is 0, and an empty date-time
// plus an interval stays empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/value.h"

namespace util {

using engine::Date;
using engine::DateTime;

inline constexpr int32_t kMsPerMinute = 60 * 1000;
inline constexpr int32_t kMsPerDay = 24 * 60 * kMsPerMinute;
inline constexpr int kMinutesPerDay = 24 * 60;

// The date of a calendar day; empty when the day does not exist (31.02, month 13 ...).
// Years 1 to 9999.
Date make_date(int year, int month, int day);
void date_parts(Date date, int& year, int& month, int& day);
// A date-time at hour:minute:second of a day; empty when the date is empty or a part is
// out of range.
DateTime make_datetime(Date date, int hour, int minute, int second = 0);
DateTime make_datetime(int year, int month, int day, int hour, int minute, int second = 0);
Date date_of(DateTime dt);

// Weekday number 1 (Sunday) to 7 (Saturday); 0 for an empty date.
int weekday(Date date);
// The first three letters of the English day name, "Sun" to "Sat"; blank for an empty value.
std::string weekday_text(DateTime dt);
std::string weekday_text(Date date);
// Weekday codes of the laytime terms: "SUN" .. "SAT" numbered 1 .. 7; 0 when `code` is none
// of them (compared on its first three characters, upper case).
int weekday_of_code(std::string_view code);
// "SUN MON TUE WED THU FRI SAT": the order of the weekday codes.
inline constexpr std::string_view kWeekdayCodes = "SUN MON TUE WED THU FRI SAT";

// "dd.mm.yyyy hh:mm"; "" for an empty date-time. Seconds are not shown (dropped, not rounded).
std::string datetime_text(DateTime dt);
// "dd.mm.yyyy"; "" for an empty date.
std::string date_text(Date date);
// Reads "dd.mm.yyyy hh:mm" (also without the time, which is then 00:00). A blank text is the
// empty date-time; a text that is not a date-time gives nothing.
std::optional<DateTime> parse_datetime(std::string_view text);
std::optional<Date> parse_date(std::string_view text);

// `dt` moved by a number of days, to the nearest millisecond; empty stays empty.
DateTime add_days(DateTime dt, double days);
DateTime add_minutes(DateTime dt, double minutes);
// `to` - `from` in days; 0 when either is empty.
double days_between(DateTime from, DateTime to);
// Minutes after midnight, with their fraction.
double minute_of_day(DateTime dt);

// Today's date and the time now, by the computer's local clock.
Date today();
DateTime now();

}  // namespace util
