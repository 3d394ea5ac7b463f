// Days to load or discharge, unit conversions, gross freight, the laytime multiplier and
// laytime counted through the week, on real reference tables.

#include <gtest/gtest.h>

#include <filesystem>

#include "calc/laytime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc_fixture.h"

using namespace calc;
using calc_testing::CalcSeat;

namespace {

// Friday 8 March 2024 and the days around it.
DateTime at(int day, int hour, int minute = 0) { return make_datetime(2024, 3, day, hour, minute); }

class LaytimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        seat.add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
        seat.add_terms("SHINC", "", 0, "", 0);
        seat.add_terms("SUNONLY", "SUN", 0, "SUN", 24);
        seat.add_terms("ALLWEEK", "SUN", 0, "SAT", 24);
        seat.add_terms("SHEX", "SAT", 17.5, "MON", 8);
        seat.add_terms("SHEXUU", "SAT", 12, "MON", 8);
        seat.add_terms("SUNBACK", "SUN", 20, "SUN", 8);  // ends before it begins: excepts nothing
        seat.add_unit("CM", 0.8);
        seat.add_unit("CF", 0.02);
        seat.add_unit("LT", 1.016047);
        seat.add_unit("BU", 0);  // a unit without a tonne factor
        seat.add_unit(std::string(cyr::M3), 0.5);
    }
    CalcSeat seat;
    Laytime lt{seat.ctx};
};

}  // namespace

TEST_F(LaytimeTest, DaysToLoadOrDischarge) {
    struct Case {
        double qty;
        std::string unit;
        double rate;
        std::string rate_unit;
        double days;
    } cases[] = {
        {12000, "MT", 8000, "MT/D", 1.5},
        {12000, "MT", 0, "MT/D", 0},          // no rate
        {12000, "MT", 8000, "", 0},           // no rate unit
        {12000, "MT", 8000, "XX/D", 0},       // a code nobody knows
        {5000, "MT", 36, "TTLH", 1.5},        // total hours, whatever the quantity
        {5000, "MT", 3.25, "DS", 3.25},       // total days
        {5000, "MT", 2.5, "TTLD", 2.5},
        {5000, "MT", 48, "HRS", 2},
        {4800, "MT", 100, "MT/H", 2},         // the quantity's own unit per hour
        {8000, "CM", 1000, "CM/D", 8},        // own unit per day before the cubic-metre row
        {10000, "CM", 2000, "T/D", 4},        // 10,000 CM x 0.8 = 8,000 t
        {10000, "CM", 100, "T/H", 8.0 / 2.4}, // 8,000 t / 100 / 24 = 3.333.. -> 3.33
        {10000, "BU", 2000, "T/D", 0},        // no factor: 0, never a negative number
        {10000, "MT", 2500, "CM/D", 5},       // 10,000 t / 0.8 = 12,500 CM
        {1000, "MT", 2500, "CF/D", 20},       // 1,000 t / 0.02 = 50,000 CF
        {999994, "MT", 1000, "MT/D", 999.99}, // 999.994 days
        {999995, "MT", 1000, "MT/D", 0},      // 999.995 days show as 1000.00: too many
        {1000000, "MT", 1000, "MT/D", 0},     // 1000 days or more
        // A rate in another unit: the quantity is put into the rate's unit first.
        {10000, "LT", 5000, "MT/D", 10000 * 1.016047 / 5000},  // 2.03
        {10000, "MT", 5000, "LT/D", 10000 / 1.016047 / 5000},  // 1.97
        {2400, "CM", 100, "LT/H", 2400 * 0.8 / 1.016047 / 100 / 24},
        {10000, "BU", 5000, "LT/D", 0},       // no conversion, no laytime
        {12350, "MT", 10000, "MT/D", 1.24},   // 1.235: the half goes up
        {12250, "MT", 10000, "MT/D", 1.23},   // 1.225
        // Cyrillic codes, Windows-1251 bytes
        {3, "MT", 3, std::string(cyr::SUT), 3},
        {5000, "MT", 12, std::string(cyr::CH), 0.5},
        {6000, std::string(cyr::T), 2000, std::string(cyr::T_SUT), 3},
        {4800, "MT", 100, std::string(cyr::T_CH), 2},
        {3000, "MT", 1000, std::string(cyr::M3_S), 6},   // 3,000 t / 0.5 = 6,000 m3
        {2400, std::string(cyr::M3), 50, std::string(cyr::M3_CH), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qty << " " << c.unit << " at " << c.rate << " " << c.rate_unit);
        EXPECT_DOUBLE_EQ(lt.PRVD_LDR(c.qty, c.unit, c.rate, c.rate_unit), round_to(c.days, 2));
    }
}

TEST_F(LaytimeTest, UnitConversions) {
    EXPECT_DOUBLE_EQ(lt.PRVD_EDG(100, "CM", "MT"), 80);
    EXPECT_DOUBLE_EQ(lt.PRVD_EDG(80, "MT", "CM"), 100);
    EXPECT_NEAR(lt.PRVD_EDG(100, "LT", "CM"), 101.6047 / 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(lt.PRVD_EDG(100, "TN", "MT"), 100);  // every "T..." code is tonnes
    EXPECT_DOUBLE_EQ(lt.PRVD_EDG(100, std::string(cyr::T), "CM"), 125);
    EXPECT_EQ(lt.PRVD_EDG(100, "BU", "MT"), -1);  // factor 0
    EXPECT_EQ(lt.PRVD_EDG(100, "MT", "BU"), -1);
    EXPECT_EQ(lt.PRVD_EDG(100, "ZZ", "MT"), -1);  // not in the table
    EXPECT_EQ(lt.PRVD_EDG(100, "", "MT"), -1);
}

TEST(LaytimeTables, EqualCodesNeedNoTable) {
    CalcSeat seat;
    EXPECT_EQ(PRVD_EDG(seat.ctx, 123.5, "ZZ", "ZZ"), 123.5);
    EXPECT_EQ(seat.tables.opens["EDG"], 0);
    EXPECT_EQ(PRVD_EDG(seat.ctx, 7, "MT", "TN"), 7);  // tonnes both ways: no lookup either
    EXPECT_EQ(seat.tables.opens["EDG"], 0);
}

TEST_F(LaytimeTest, GrossFreight) {
    EXPECT_DOUBLE_EQ(lt.FRT_ACC(20, "MT", 50000, "MT"), 1000000);
    EXPECT_DOUBLE_EQ(lt.FRT_ACC(150000, "LM", 50000, "MT"), 150000);  // lump sum
    EXPECT_DOUBLE_EQ(lt.FRT_ACC(150000, "LM", 0, "BU"), 150000);
    EXPECT_DOUBLE_EQ(lt.FRT_ACC(10, "MT", 1000, "CM"), 8000);  // 1,000 CM = 800 t
    EXPECT_EQ(lt.FRT_ACC(10, "MT", 1000, "BU"), 0);          // unconvertible: 0, not negative
    EXPECT_EQ(lt.FRT_ACC(-5, "LM", 0, "MT"), 0);
}

TEST_F(LaytimeTest, MultiplierOfTheTerms) {
    EXPECT_NEAR(lt.NINA_LAY("SATPMSHEX"), 168.0 / 124, 1e-6);
    EXPECT_NEAR(round_to(lt.NINA_LAY("SATPMSHEX"), 4), 1.3548, 1e-12);
    EXPECT_EQ(lt.NINA_LAY("SHINC"), 1);
    EXPECT_EQ(lt.NINA_LAY("NOSUCH"), 0);
    EXPECT_EQ(lt.NINA_LAY(""), 0);
    // A code as a route point keeps it, blank-padded to 9, finds the same record; a code
    // that is only the beginning of another does not find it.
    EXPECT_NEAR(lt.NINA_LAY("SHEX     "), 168.0 / (168 - 38.5), 1e-6);
    EXPECT_EQ(lt.NINA_LAY("SATPM"), 0);
    // Multiplier from the week table: the whole week excepted counts no hours.
    EXPECT_EQ(terms_multiplier({"X", "", "SUN", 0, "SAT", 24, 0}), 0);
    EXPECT_DOUBLE_EQ(terms_multiplier({"X", "", "FRI", 17, "MON", 8, 0}), 1.6);
}

TEST_F(LaytimeTest, CountedLaytimeWorkedExample) {
    // Friday 10:00 to Monday 10:00, excepted Saturday 12:00 to Monday 08:00:
    // Friday 840 + Saturday 720 + Sunday 0 + Monday 120 = 1680 minutes.
    const double days = lt.NINA_LAYC(at(8, 10), at(11, 10), "SATPMSHEX");
    EXPECT_DOUBLE_EQ(days, 1680.0 / 1440);
    EXPECT_EQ(fmt(days, 6, 4), "1.1667");
}

TEST_F(LaytimeTest, CountedLaytimeCases) {
    struct Case {
        const char* terms;
        DateTime from, to;
        double minutes;
    } cases[] = {
        {"SATPMSHEX", at(8, 0), at(15, 0), 7 * 1440 - 44 * 60},  // a whole week: 5.1667 days
        {"SHINC", at(8, 0), at(15, 0), 7 * 1440},                // no excepted period
        {"SUNONLY", at(8, 0), at(15, 0), 6 * 1440},              // only that one day goes
        {"SUNONLY", at(10, 6), at(10, 18), 0},                   // within the Sunday
        {"SUNBACK", at(8, 0), at(15, 0), 7 * 1440},              // no minute counted twice
        {"SATPMSHEX", at(9, 11), at(9, 13), 60},                 // Saturday 11:00-13:00
        {"SATPMSHEX", at(9, 13), at(10, 23), 0},                 // inside the period
        {"SATPMSHEX", at(11, 7), at(11, 9), 60},                 // Monday 07:00-09:00
        {"SATPMSHEX", at(8, 10), at(8, 10, 30), 30},             // the same day
        {"SHEX", at(9, 17), at(9, 18), 30},                      // a half hour: 17:30
        {"ALLWEEK", at(8, 0), at(22, 0), 0},                     // nothing ever counts
        {"SATPMSHEX", at(11, 10), at(8, 10), 0},                 // end before the start
        {"SATPMSHEX", at(8, 10), at(8, 10), 0},                  // end not after the start
        {"NOSUCH", at(8, 10), at(11, 10), 0},                    // terms not found
        {"SATPMSHEX", DateTime{}, at(11, 10), 0},                // an empty date-time
        {"SATPMSHEX", at(8, 10), DateTime{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.terms << " " << datetime_text(c.from) << " - "
                                        << datetime_text(c.to));
        EXPECT_NEAR(lt.NINA_LAYC(c.from, c.to, c.terms), c.minutes / 1440, 1e-12);
    }
    EXPECT_EQ(fmt(lt.NINA_LAYC(at(8, 0), at(15, 0), "SATPMSHEX"), 6, 4), "5.1667");
}

TEST(WeekTable, MarksOfTheExceptedPeriod) {
    const WeekTable w = week_table({"X", "", "SAT", 12, "MON", 8, 0});
    ASSERT_TRUE(w.has_period);
    EXPECT_EQ(w.begin[7], 720);  // Saturday counts up to 12:00
    EXPECT_EQ(w.end[7], 1440);
    EXPECT_EQ(w.begin[1], 0);    // Sunday counts nothing
    EXPECT_EQ(w.end[1], 1440);
    EXPECT_EQ(w.begin[2], 0);    // Monday from 08:00
    EXPECT_EQ(w.end[2], 480);
    for (int d = 3; d <= 6; ++d) EXPECT_EQ(w.begin[d] + w.end[d], 0) << d;
    EXPECT_DOUBLE_EQ(counted_hours_per_week(w), 124);

    // Wrapping from Saturday to Sunday, and one-day periods.
    const WeekTable thu = week_table({"X", "", "THU", 17, "SAT", 8, 0});
    EXPECT_EQ(thu.begin[5], 17 * 60);
    EXPECT_EQ(thu.end[6], 1440);
    EXPECT_EQ(thu.end[7], 480);
    EXPECT_FALSE(week_table({"X", "", "SAT", 12, "", 8, 0}).has_period);
    EXPECT_FALSE(week_table({"X", "", "XYZ", 12, "MON", 8, 0}).has_period);
}

TEST(Codes, TonnesCodes) {
    for (const char* yes : {"MT", "T", "TN", "TM", "\xD2", "\xD2\xCD"}) EXPECT_TRUE(is_tonnes_code(yes)) << yes;
    for (const char* no : {"", "CM", "M", "LT", "KG"}) EXPECT_FALSE(is_tonnes_code(no)) << no;
}

TEST(LaytimeTables, AnOlderTermsTableWithoutItsMultiplier) {
    // A terms table of an earlier layout, without `mult`: the multiplier reads as 0 (no
    // laytime through it) and the week still counts; nothing fails.
    CalcSeat seat;
    const std::string path = seat.data_dir.file("terms.dbf");
    for (const char* ext : {".dbf", ".cdx", ".CDX"})
        std::filesystem::remove(std::filesystem::path(path).replace_extension(ext));
    ASSERT_TRUE(engine::Table::create(path,
                                      {{"kod", 'C', 9, 0}, {"name", 'C', 30, 0}, {"exd_from", 'C', 3, 0},
                                       {"exh_from", 'N', 5, 2}, {"exd_to", 'C', 3, 0}, {"exh_to", 'N', 5, 2}},
                                      {{"terms", "kod", ""}}));
    seat.tables.append("TERMS", {{"kod", "SATPMSHEX"}, {"exd_from", "SAT"}, {"exh_from", 12.0},
                                 {"exd_to", "MON"}, {"exh_to", 8.0}});
    Laytime lt(seat.ctx);
    EXPECT_EQ(lt.NINA_LAY("SATPMSHEX"), 0);
    EXPECT_DOUBLE_EQ(lt.NINA_LAYC(at(8, 10), at(11, 10), "SATPMSHEX"), 1680.0 / 1440);
}
