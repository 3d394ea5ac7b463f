// Rounding on the decimal value, "w.d" formatting and what a too-wide value shows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/numbers.h"
#include "util/text.h"

using namespace util;

namespace {

struct RoundCase {
    double value;
    int decimals;
    double expected;
};

// Halves go away from zero on the decimal digits, not on the binary value: 2.675 and 1.005
// are stored below their decimal value, 0.125 exactly, 8.345 above.
const RoundCase kRoundCases[] = {
    {2.675, 2, 2.68},       {-2.675, 2, -2.68},     {1.005, 2, 1.01},
    {-1.005, 2, -1.01},     {0.125, 2, 0.13},       {0.135, 2, 0.14},
    {8.345, 2, 8.35},       {2.5, 0, 3},            {-2.5, 0, -3},
    {0.5, 0, 1},            {0.49999, 0, 0},        {1.0005, 3, 1.001},
    {999.994, 2, 999.99},   {999.995, 2, 1000.00},  {99.9995, 3, 100.0},
    {1.1666666666, 4, 1.1667}, {20131.578947368, 2, 20131.58},
    {0.1 + 0.2, 2, 0.30},   {1234567.125, 2, 1234567.13},
    {2.7096774193548, 3, 2.710}, {0.004, 2, 0.0},   {-0.004, 2, 0.0},
    {12.0, 2, 12.0},        {0.0, 2, 0.0},          {1e-20, 2, 0.0},
    {123456789.995, 2, 123456790.00},
};

}  // namespace

TEST(Rounding, HalfAwayFromZeroOnTheDecimalValue) {
    for (const auto& c : kRoundCases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(round_to(c.value, c.decimals), c.expected);
    }
}

TEST(Rounding, ZeroHasNoSign) {
    EXPECT_FALSE(std::signbit(round_to(-0.004, 2)));
    EXPECT_FALSE(std::signbit(round_to(-0.0, 2)));
}

TEST(Rounding, AComputedValueJustBelowAHalfStillRoundsUp) {
    // 1.15 * 100 is 114.99999999999999 in binary; the user sees 115.
    EXPECT_EQ(round_to(1.15 * 100, 0), 115);
    // 50,000 x 0.25 x 0.975 / 38 = 320.7236842...: an ordinary figure keeps its rounding.
    EXPECT_EQ(round_to(50000 * 0.25 * 0.975 / 38, 2), 320.72);
}

namespace {

struct FmtCase {
    double value;
    int width;
    int decimals;
    const char* expected;
};

const FmtCase kFmtCases[] = {
    // right-aligned, fixed decimals
    {12.5, 7, 3, " 12.500"},
    {0, 7, 3, "  0.000"},
    {300, 7, 3, "300.000"},
    {20, 7, 3, " 20.000"},
    {90000, 8, 2, "90000.00"},
    {1, 5, 0, "    1"},
    {1234, 5, 0, " 1234"},
    // halves
    {2.675, 6, 2, "  2.68"},
    {-2.675, 6, 2, " -2.68"},
    {2.5, 3, 0, "  3"},
    {-0.5, 3, 0, " -1"},
    {1.0005, 7, 3, "  1.001"},
    {0.0049, 5, 2, " 0.00"},
    {-0.0049, 5, 2, " 0.00"},  // no "-0.00"
    // exactly fills the width
    {999.999, 7, 3, "999.999"},
    {99999, 5, 0, "99999"},
    {-99.999, 7, 3, "-99.999"},
    {999999999.99, 12, 2, "999999999.99"},
    // too wide for its decimals: fewer decimals, rounded again from the value
    {1000, 7, 3, "1000.00"},
    {999.9996, 7, 3, "1000.00"},   // rounds up to 1000.000 first
    {150000, 8, 2, "150000.0"},
    {150000, 7, 2, " 150000"},
    {-999.999, 7, 3, "-1000.0"},
    {1234567890.5, 12, 2, "1234567890.5"},
    {12345.65, 7, 2, "12345.7"},   // the half goes up again at one decimal
    {99999.96, 7, 2, " 100000"},   // 100000.0 at one decimal is still too wide
    // too wide even without decimals: asterisks across the width, never a figure cut short
    {100000, 5, 0, "*****"},
    {12345678, 7, 2, "*******"},
    {-123456, 6, 0, "******"},
    {123.456, 2, 0, "**"},
};

}  // namespace

TEST(Formatting, FixedWidthTable) {
    for (const auto& c : kFmtCases) {
        SCOPED_TRACE(testing::Message() << c.value << " as " << c.width << "." << c.decimals);
        EXPECT_EQ(fmt(c.value, c.width, c.decimals), c.expected);
    }
}

TEST(Formatting, NotAFigureShowsAsterisks) {
    EXPECT_EQ(fmt(std::numeric_limits<double>::quiet_NaN(), 6, 2), "******");
    EXPECT_EQ(fmt(std::numeric_limits<double>::infinity(), 4, 0), "****");
}

TEST(Formatting, TrimmedAndBlankForms) {
    EXPECT_EQ(fmt_trim(90000, 2), "90000.00");
    EXPECT_EQ(fmt_trim(-12.345, 2), "-12.35");
    EXPECT_EQ(fmt_trim(1234567890123.0, 2), "1234567890123.00");
    EXPECT_EQ(fmt_or_blank(0, 7, 3), "       ");
    EXPECT_EQ(fmt_pair_or_blank(300, 0, 7, 3), "300.000/       ");
    EXPECT_EQ(fmt_pair_or_blank(0, 20, 7, 3), "       / 20.000");
}

TEST(Text, Windows1251CaseAndPadding) {
    // "Порт" in Windows-1251 upper-cased and lower-cased; Latin letters and digits alike.
    const std::string cyr_mixed = "\xCF\xEE\xF0\xF2 5a";
    EXPECT_EQ(to_upper(cyr_mixed), "\xCF\xCE\xD0\xD2 5A");
    EXPECT_EQ(to_lower(cyr_mixed), "\xEF\xEE\xF0\xF2 5a");
    EXPECT_EQ(to_upper("\xB8"), "\xA8");  // yo
    EXPECT_EQ(pad_right("ab", 4), "ab  ");
    EXPECT_EQ(pad_right("abcdef", 4), "abcd");
    EXPECT_EQ(pad_left("ab", 4), "  ab");
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_TRUE(begins_with("MT/D", "MT"));
    EXPECT_FALSE(begins_with("M", "MT"));
    EXPECT_EQ(replace_all("PORTO ALEGRE PORTO X", "PORTO ", "P."), "P.ALEGRE P.X");
}

TEST(Text, BlanksAndPadding) {
    EXPECT_EQ(rtrim("  a  "), "  a");
    EXPECT_EQ(ltrim("  a  "), "a  ");
    EXPECT_EQ(trim("      "), "");
    // A tab or a NUL is text, not a blank: trim leaves it, only rtrim_padding takes NULs.
    EXPECT_EQ(trim("\ta\t"), "\ta\t");
    EXPECT_EQ(rtrim(std::string("ab \0\0", 5)), std::string("ab \0\0", 5));
    EXPECT_EQ(rtrim_padding(std::string("ab \0 \0", 6)), "ab");
    EXPECT_TRUE(blank(""));
    EXPECT_TRUE(blank("   "));
    EXPECT_FALSE(blank(" x "));
}

TEST(Text, NamesChangeOnlyAsciiLetters) {
    // "/home/инна" as UTF-8: the Cyrillic bytes stay as they are, where the Windows-1251
    // case change would turn the second byte of "и" (0xB8, small yo there) into another.
    const std::string path = "/home/\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xB0/shipfile.dbf";
    EXPECT_EQ(ascii_upper(path), "/HOME/\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xB0/SHIPFILE.DBF");
    EXPECT_EQ(ascii_lower("ShipFile.DBF"), "shipfile.dbf");
    EXPECT_NE(to_upper(path), ascii_upper(path));
    EXPECT_TRUE(same_name("SHIPFILE.dbf", "shipfile.DBF"));
    EXPECT_FALSE(same_name("shipfile", "shipfile2"));
}
