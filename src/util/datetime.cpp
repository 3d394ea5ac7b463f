/*
 * Converts between calendar dates, Julian day numbers, milliseconds of the day and their printed
 * forms. Calendar work goes through days since 1970, and a constant offset links that count to the
 * Julian day. Constructors answer impossible input with the empty value, and the parsers build on
 * them, so a text naming a day that does not exist is refused there. Arithmetic joins day and
 * milliseconds into one 64-bit count and splits it again afterwards.
 */
#include "util/datetime.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "util/text.h"
#include "engine/platform.h"

namespace util {

namespace {

constexpr int32_t kJdnOf1970 = 2440588;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar
// algorithms).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    // January and February belong to the year before, so the counted year starts in March and the
    // leap day falls at its very end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor. An era
    // is 400 years, or 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March as 0: 1 January has month index 10 and gives (153 * 10
    // + 2) / 5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant makes 1970-01-01 day 0: era 4 and day 135080 within it give 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365, so the last day of a leap
    // year does not spill into the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index with March as 0; 10 and 11 are January and February, which get the year added
    // back below.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void two_digits(std::string& out, int v) {
    // Keeps the last two digits only, so a four-digit year is written as two calls.
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// Reads exactly `n` digits at `pos`.
bool read_digits(std::string_view s, size_t& pos, size_t n, int& out) {
    // On failure pos stays where it was, but out may already hold part of the number.
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
}

}  // namespace

Date make_date(int year, int month, int day) {
    // The month is checked before days_in_month, which uses it as an array index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > days_in_month(year, month))
        return Date{};
    return Date{static_cast<int32_t>(days_from_civil(year, static_cast<unsigned>(month),
                                                     static_cast<unsigned>(day)) +
                                     kJdnOf1970)};
}

void date_parts(Date date, int& year, int& month, int& day) {
    if (date.empty()) {
        year = month = day = 0;
        return;
    }
    civil_from_days(static_cast<int64_t>(date.jdn) - kJdnOf1970, year, month, day);
}

DateTime make_datetime(Date date, int hour, int minute, int second) {
    if (date.empty() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return DateTime{};
    // The largest result, 23:59:59, is 86399000 and fits 32 bits.
    return DateTime{date.jdn, ((hour * 60 + minute) * 60 + second) * 1000};
}

DateTime make_datetime(int year, int month, int day, int hour, int minute, int second) {
    return make_datetime(make_date(year, month, day), hour, minute, second);
}

Date date_of(DateTime dt) { return Date{dt.jdn}; }

int weekday(Date date) {
    if (date.empty()) return 0;
    // Julian day 0 was a Monday.
    return static_cast<int>((static_cast<int64_t>(date.jdn) + 1) % 7) + 1;
}

std::string weekday_text(Date date) {
    int d = weekday(date);
    return d == 0 ? std::string() : std::string(kDayNames[d - 1]);
}

std::string weekday_text(DateTime dt) { return weekday_text(date_of(dt)); }

int weekday_of_code(std::string_view code) {
    std::string c = to_upper(trim(code));
    if (c.size() < 3) return 0;
    c.resize(3);
    for (int i = 0; i < 7; ++i)
        if (kWeekdayCodes.substr(static_cast<size_t>(i) * 4, 3) == c) return i + 1;
    return 0;
}

std::string date_text(Date date) {
    if (date.empty()) return {};
    int y, m, d;
    date_parts(date, y, m, d);
    std::string out;
    two_digits(out, d);
    out += '.';
    two_digits(out, m);
    out += '.';
    two_digits(out, y / 100);
    two_digits(out, y % 100);
    return out;
}

std::string datetime_text(DateTime dt) {
    if (dt.empty()) return {};
    std::string out = date_text(date_of(dt));
    // Integer division drops seconds: 59999 ms prints as 00:00.
    const int minutes = dt.ms / kMsPerMinute;
    out += ' ';
    two_digits(out, minutes / 60);
    out += ':';
    two_digits(out, minutes % 60);
    return out;
}

std::optional<Date> parse_date(std::string_view text) {
    std::string t = trim(text);
    // Blank text succeeds with an empty date, while nullopt means unreadable text; callers have to
    // tell the two apart.
    if (t.empty()) return Date{};
    size_t pos = 0;
    int d, m, y;
    // The length test comes before t[pos++], so the separator is never read past the end.
    if (!read_digits(t, pos, 2, d) || pos >= t.size() || t[pos++] != '.') return std::nullopt;
    if (!read_digits(t, pos, 2, m) || pos >= t.size() || t[pos++] != '.') return std::nullopt;
    if (!read_digits(t, pos, 4, y) || pos != t.size()) return std::nullopt;
    Date date = make_date(y, m, d);
    if (date.empty()) return std::nullopt;
    return date;
}

std::optional<DateTime> parse_datetime(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return DateTime{};
    std::string_view datepart = std::string_view(t).substr(0, 10);
    auto date = parse_date(datepart);
    if (!date || date->empty()) return std::nullopt;
    std::string rest = trim(std::string_view(t).substr(datepart.size()));
    int h = 0, mi = 0;
    if (!rest.empty()) {
        size_t pos = 0;
        if (!read_digits(rest, pos, 2, h) || pos >= rest.size() || rest[pos++] != ':' ||
            !read_digits(rest, pos, 2, mi) || pos != rest.size())
            return std::nullopt;
    }
    // Digits alone allow 24:00 or 12:75; make_datetime returns empty for them, which becomes
    // nullopt.
    DateTime dt = make_datetime(*date, h, mi);
    if (dt.empty()) return std::nullopt;
    return dt;
}

DateTime add_days(DateTime dt, double days) {
    if (dt.empty() || !std::isfinite(days)) return dt;
    // Present-day Julian days times 86400000 are around 2 * 10^14, hence the 64-bit sum.
    const int64_t total = static_cast<int64_t>(dt.jdn) * kMsPerDay + dt.ms +
                          static_cast<int64_t>(std::llround(days * kMsPerDay));
    int64_t jdn = total / kMsPerDay;
    int64_t ms = total % kMsPerDay;
    // The remainder takes the sign of a negative total; borrowing a day brings it back into 0 to
    // 86399999.
    if (ms < 0) {
        ms += kMsPerDay;
        --jdn;
    }
    // Day 0 means empty, so a result that far back cannot be represented and becomes the empty
    // value.
    if (jdn <= 0) return DateTime{};
    return DateTime{static_cast<int32_t>(jdn), static_cast<int32_t>(ms)};
}

// Going through days is harmless to the minute, as add_days rounds to the millisecond: 90 minutes
// are 0.0625 days, or 5400000 ms.
DateTime add_minutes(DateTime dt, double minutes) { return add_days(dt, minutes / kMinutesPerDay); }

double days_between(DateTime from, DateTime to) {
    if (from.empty() || to.empty()) return 0;
    // The time part may be negative: 23:00 to 01:00 the next day is 86400000 - 79200000 = 7200000
    // ms, a twelfth of a day.
    const int64_t ms = (static_cast<int64_t>(to.jdn) - from.jdn) * kMsPerDay + (to.ms - from.ms);
    return static_cast<double>(ms) / kMsPerDay;
}

double minute_of_day(DateTime dt) { return static_cast<double>(dt.ms) / kMsPerMinute; }

Date today() { return date_of(now()); }

DateTime now() {
    std::time_t t = std::time(nullptr);
    const std::tm local = engine::local_time(t);
    // tm counts years from 1900 and months from 0. A leap second of 60 is held at 59, as
    // make_datetime would otherwise return an empty value.
    return make_datetime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

}  // namespace util
