// Calendar, weekdays, the "dd.mm.yyyy hh:mm" text form and empty date-times.

#include <gtest/gtest.h>

#include "util/datetime.h"

using namespace util;

TEST(Calendar, JulianDayNumbersAndParts) {
    // Dates are held as Julian day numbers, so subtracting two of them gives the days between.
    EXPECT_EQ(make_date(1970, 1, 1).jdn, 2440588);
    EXPECT_EQ(make_date(2000, 3, 1).jdn - make_date(2000, 2, 28).jdn, 2);  // 2000 is leap
    EXPECT_EQ(make_date(1900, 3, 1).jdn - make_date(1900, 2, 28).jdn, 1);  // 1900 is not
    // A day or month that does not exist gives an empty date; it is not carried over into the next
    // month or year.
    EXPECT_TRUE(make_date(2023, 2, 29).empty());
    EXPECT_TRUE(make_date(2024, 13, 1).empty());
    EXPECT_TRUE(make_date(2024, 4, 31).empty());
    int y, m, d;
    date_parts(make_date(2095, 1, 1), y, m, d);
    // Packing the three parts into one number checks them with a single comparison.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20950101);
    date_parts(make_date(2024, 2, 29), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
}

TEST(Calendar, Weekdays) {
    struct Case {
        int y, m, d;
        int number;
        const char* text;
    } cases[] = {
        {1970, 1, 1, 5, "Thu"}, {2024, 3, 5, 3, "Tue"}, {2024, 3, 3, 1, "Sun"},
        {2024, 3, 9, 7, "Sat"}, {2000, 1, 1, 7, "Sat"}, {2026, 12, 21, 2, "Mon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // Weekdays run from 1 for Sunday to 7 for Saturday, which leaves 0 free to mean no date or
        // an unknown code.
        EXPECT_EQ(weekday(make_date(c.y, c.m, c.d)), c.number);
        // One minute before midnight must still give the same day's name.
        EXPECT_EQ(weekday_text(make_datetime(c.y, c.m, c.d, 23, 59)), c.text);
    }
    EXPECT_EQ(weekday(Date{}), 0);
    EXPECT_EQ(weekday_text(DateTime{}), "");
}

TEST(Calendar, WeekdayCodes) {
    EXPECT_EQ(weekday_of_code("SUN"), 1);
    EXPECT_EQ(weekday_of_code("sat"), 7);
    EXPECT_EQ(weekday_of_code("WED"), 4);
    EXPECT_EQ(weekday_of_code(""), 0);
    EXPECT_EQ(weekday_of_code("XYZ"), 0);
    // A code cut short is unknown; it does not match SUN by its beginning.
    EXPECT_EQ(weekday_of_code("SU"), 0);
}

TEST(TextForm, WriteAndRead) {
    DateTime dt = make_datetime(2024, 3, 5, 14, 30);
    EXPECT_EQ(datetime_text(dt), "05.03.2024 14:30");
    // Seconds are dropped, not rounded: 14:30:59 stays 14:30.
    EXPECT_EQ(datetime_text(make_datetime(2024, 3, 5, 14, 30, 59)), "05.03.2024 14:30");
    EXPECT_EQ(datetime_text(DateTime{}), "");
    EXPECT_EQ(date_text(make_date(987, 1, 2)), "02.01.0987");

    EXPECT_EQ(*parse_datetime("05.03.2024 14:30"), dt);
    EXPECT_EQ(*parse_datetime("  05.03.2024 14:30 "), dt);
    EXPECT_EQ(*parse_datetime("05.03.2024"), make_datetime(2024, 3, 5, 0, 0));
    // Blank text is read successfully as an empty date-time, whereas malformed text gives no value
    // at all, so callers can tell the two apart.
    EXPECT_TRUE(parse_datetime("   ")->empty());
    EXPECT_TRUE(parse_datetime("")->empty());
    // These fail for an impossible day, a short year, hour 24, minute 60, missing leading zeros,
    // wrong separators, a missing colon and an entry mask left unfilled.
    for (const char* bad : {"31.02.2024 10:00", "05.03.24 10:00", "05.03.2024 24:00",
                            "05.03.2024 10:60", "5.3.2024", "05-03-2024", "05.03.2024 1030",
                            "  .  .       :  "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_datetime(bad).has_value());
    }
}

TEST(Arithmetic, EmptyValuesAndIntervals) {
    DateTime fri = make_datetime(2024, 3, 8, 10, 0);
    DateTime mon = make_datetime(2024, 3, 11, 18, 0);
    // From the 8th at 10:00 to the 11th at 18:00 is three days and eight hours.
    EXPECT_DOUBLE_EQ(days_between(fri, mon), 3 + 8.0 / 24);
    EXPECT_DOUBLE_EQ(days_between(mon, fri), -(3 + 8.0 / 24));
    EXPECT_EQ(days_between(DateTime{}, mon), 0);
    EXPECT_EQ(days_between(fri, DateTime{}), 0);

    EXPECT_EQ(add_days(fri, 3 + 8.0 / 24), mon);
    // Twelve hours back from 10:00 crosses midnight, so the day number drops by one and the time
    // becomes 22:00.
    EXPECT_EQ(add_days(fri, -0.5), make_datetime(2024, 3, 7, 22, 0));
    EXPECT_TRUE(add_days(DateTime{}, 2).empty());
    EXPECT_EQ(add_minutes(make_datetime(2024, 3, 8, 23, 0), 60), make_datetime(2024, 3, 9, 0, 0));
    EXPECT_DOUBLE_EQ(minute_of_day(make_datetime(2024, 3, 8, 10, 30, 30)), 630.5);

    // A fraction of a day comes to the nearest millisecond, not a truncated one.
    DateTime d = add_days(fri, 2.7097);
    // 2.7097 x 86,400,000 = 234,118,080 ms. Added to 10:00 this passes midnight a third time, so
    // the day difference is 3 and d.ms is smaller than fri.ms.
    EXPECT_EQ(int64_t(d.jdn - fri.jdn) * 86400000 + d.ms - fri.ms, 234118080);
}
