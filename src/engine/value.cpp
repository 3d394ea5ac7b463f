/*
 * Converts calendar dates to and from Julian day numbers, and reads a Value as the type a caller
 * wants. Both date conversions start the year in March, which puts the leap day last, and count in
 * 400-year eras of 146097 days. The accessors never fail, so a caller who must tell a stored 0
 * from no number asks is_number() first.
 */
#include "engine/value.h"

#include <cmath>

namespace engine {

// Civil calendar <-> Julian day number (proleptic Gregorian), after the well-known
// days-from-civil algorithm; 1970-01-01 is JDN 2440588.
Date Date::from_ymd(int year, int month, int day) {
    // For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306; doe is 135080, and 584388 + 135080 -
    // 719468 gives day 0. The parts are not checked: 31 April gives the number of 1 May.
    const int y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first: -1 belongs to era -1.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days_since_epoch = int64_t(era) * 146097 + doe - 719468;
    return Date{int32_t(days_since_epoch + 2440588)};
}

void Date::to_ymd(int& year, int& month, int& day) const {
    const int64_t z = int64_t(jdn) - 2440588 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::string Value::text() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return {};
}

double Value::number() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    return 0;
}

int32_t Value::integer() const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        const double r = std::round(*d);  // half away from zero
        // Written as a negation so that NaN gives 0 too; converting an out-of-range double to
        // int32_t is undefined.
        if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
        return int32_t(r);
    }
    return 0;
}

bool Value::logical() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return false;
}

Date Value::date() const {
    if (auto* d = std::get_if<Date>(&v_)) return *d;
    if (auto* t = std::get_if<DateTime>(&v_)) return Date{t->jdn};
    return {};
}

DateTime Value::datetime() const {
    if (auto* t = std::get_if<DateTime>(&v_)) return *t;
    if (auto* d = std::get_if<Date>(&v_)) return DateTime{d->jdn, 0};
    return {};
}

}  // namespace engine
