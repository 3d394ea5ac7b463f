// Tables as one seat sees them: the file written, values, navigation, tags and seeks.
#include <cstring>

#include "engine/table.h"
#include "helpers.h"
#include "support/text.h"

using namespace engine;
using namespace enginetest;
using testsupport::TempDir;

namespace {

// The record comes to 1 + 10 + 10 + 8 + 8 + 8 + 1 + 4 = 50 bytes: name at 1, qty at 11, rate at
// 21, day at 29, stamp at 37, ok at 45, num at 46. The layout test spells such offsets out, so a
// changed order or width breaks it.
std::vector<FieldDef> all_types() {
    return {{"name", 'C', 10, 0}, {"qty", 'N', 10, 3}, {"rate", 'F', 8, 2}, {"day", 'D', 8, 0},
            {"stamp", 'T', 8, 0}, {"ok", 'L', 1, 0},  {"num", 'I', 4, 0}};
}

// Each byte passes through uint8_t because char may be signed: 0xC9 would otherwise spread its
// sign bit over the higher bytes. The top byte is widened to uint32_t before its shift, so it does
// not land in the sign bit of an int.
uint32_t u32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t u16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

}  // namespace

// The table goes out of scope with the inner block before the file is read, so the bytes checked
// are the ones left on disk. Just name is filled; the other fields show what append_blank puts
// there.
TEST(TableFile, NewTableHasTheLayoutOtherReadersExpect) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, all_types()));
    {
        auto t = open_table(path);
        ASSERT_TRUE(t);
        ASSERT_OK(t->append_blank());
        ASSERT_OK(t->replace("name", Value("abc")));
    }
    const std::string b = read_bytes(path);
    const size_t n = all_types().size();
    EXPECT_EQ(uint8_t(b[0]), 0x30);
    EXPECT_EQ(u32(b, 4), 1u);
    // 32 + 1 + 263 bytes surround the descriptors, so seven fields give 296 + 224 = 520.
    EXPECT_EQ(u16(b, 8), 296 + 32 * n);
    EXPECT_EQ(u16(b, 10), 1 + 10 + 10 + 8 + 8 + 8 + 1 + 4);
    EXPECT_EQ(uint8_t(b[28]), 0) << "the compound-index flag must stay clear";
    EXPECT_EQ(uint8_t(b[29]), 0xC9);
    EXPECT_EQ(uint8_t(b[32 + 32 * n]), 0x0D);
    for (size_t i = 33 + 32 * n; i < 296 + 32 * n; ++i) ASSERT_EQ(b[i], 0) << "backlink byte " << i;
    EXPECT_EQ(b.size(), 296 + 32 * n + u16(b, 10) + 1);
    EXPECT_EQ(uint8_t(b.back()), 0x1A);
    // Field descriptors: name, type, displacement, length, decimals.
    EXPECT_EQ(std::string(b.data() + 32 + 32, 3), "qty");
    EXPECT_EQ(b[32 + 32 + 11], 'N');
    // The second field starts after the flag byte and the ten bytes of name, so a displacement is
    // counted from the flag byte.
    EXPECT_EQ(u32(b, 32 + 32 + 12), 11u);
    EXPECT_EQ(uint8_t(b[32 + 32 + 16]), 10);
    EXPECT_EQ(uint8_t(b[32 + 32 + 17]), 3);
    // The record: live flag, text blank-padded, empty date blanks, empty date-time zeros.
    const size_t r = 296 + 32 * n;
    EXPECT_EQ(b[r], ' ');
    EXPECT_EQ(b.substr(r + 1, 10), "abc       ");
    EXPECT_EQ(b.substr(r + 1 + 10 + 10 + 8, 8), "        ");
    EXPECT_EQ(b.substr(r + 1 + 10 + 10 + 8 + 8, 8), std::string(8, '\0'));
    // Last update: YY MM DD with YY = year - 1900, a plausible date.
    EXPECT_GE(uint8_t(b[1]), 120);
    EXPECT_GE(uint8_t(b[2]), 1);
    EXPECT_LE(uint8_t(b[2]), 12);
}

TEST(TableFile, CodepageMarkIsKeptAsFound) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    CreateOptions o;
    o.codepage_mark = 0x03;
    ASSERT_OK(Table::create(path, {{"a", 'C', 3, 0}}, {}, o));
    {
        auto t = open_table(path);
        EXPECT_EQ(t->codepage_mark(), 0x03);
        // These bytes lie outside ASCII, where a conversion between codepages could alter them.
        // They fill the three bytes of the field, so no padding enters the comparison.
        add(*t, {{"a", Value("\xC0\xC1\xC2")}});
        auto v = t->get("a");
        EXPECT_EQ(v->text(), "\xC0\xC1\xC2") << "text is bytes, never converted";
    }
    EXPECT_EQ(uint8_t(read_bytes(path)[29]), 0x03);
}

TEST(TableValues, EveryTypeReadsBackWhatWasWritten) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, all_types()));
    const Date day = Date::from_ymd(2024, 3, 5);
    // A date-time is a day number plus milliseconds since midnight: 10:30 is 36000000 + 1800000 =
    // 37800000.
    const DateTime when{Date::from_ymd(2024, 3, 5).jdn, 10 * 3600000 + 30 * 60000};
    {
        auto t = open_table(path);
        add(*t, {{"name", Value("Odessa")}, {"qty", Value(12345.678)}, {"rate", Value(-2.5)}, {"day", Value(day)},
                 {"stamp", Value(when)}, {"ok", Value(true)}, {"num", Value(int32_t(-7))}});
        add(*t, {});
    }
    auto t = open_table(path);
    ASSERT_OK(t->go_to(1));
    EXPECT_EQ(t->get("NAME")->text(), "Odessa    ") << "field names in any case; text keeps its blanks";
    EXPECT_DOUBLE_EQ(t->get("qty")->number(), 12345.678);
    EXPECT_DOUBLE_EQ(t->get("rate")->number(), -2.5);
    EXPECT_EQ(t->get("day")->date(), day);
    EXPECT_EQ(t->get("stamp")->datetime(), when);
    EXPECT_TRUE(t->get("ok")->logical());
    EXPECT_EQ(t->get("num")->integer(), -7);
    EXPECT_EQ(*t->get_raw("qty"), " 12345.678");
    ASSERT_OK(t->go_to(2));
    EXPECT_EQ(t->get("qty")->number(), 0);
    EXPECT_TRUE(t->get("day")->date().empty());
    EXPECT_TRUE(t->get("stamp")->datetime().empty());
    // An unfilled logical reads as null, while an unfilled number reads as 0, so a blank field
    // does not mean the same for both types.
    EXPECT_TRUE(t->get("ok")->is_null());
    // Past the end the blank record is seen: every text empty, every number zero.
    ASSERT_OK(t->go_bottom());
    ASSERT_OK(t->skip(1));
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->get("name")->text(), std::string(10, ' '));
    EXPECT_EQ(t->get("qty")->number(), 0);
}

TEST(TableValues, NumbersAreRoundedHalfAwayFromZeroOnTheirDecimalText) {
    struct Case {
        double value;
        int width, decimals;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {2.675, 6, 2, "  2.68"},  {-2.675, 6, 2, " -2.68"}, {1.005, 5, 2, " 1.01"}, {0.5, 3, 0, "  1"},
        {-0.5, 3, 0, " -1"},      {-0.004, 5, 2, " 0.00"},  {99.995, 6, 2, "100.00"}, {12.5, 6, 3, "12.500"},
        {12345, 5, 0, "12345"},   {123456, 5, 0, nullptr},  {99.995, 5, 2, "100.0"}, {99.995, 4, 2, " 100"}, {999.995, 3, 1, nullptr}, {1e300, 20, 2, nullptr},
        {0.1 + 0.2, 5, 2, " 0.30"}, {7, 7, 3, "  7.000"}, {12.5, 5, 3, "12.50"}, {12.25, 5, 3, "12.25"},
        {12.125, 5, 3, nullptr},  {100, 5, 3, "100.0"}, {1000, 5, 3, " 1000"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file(testsupport::cat("n", c.width, "_", c.decimals, ".dbf"));
        // Cases of equal width and decimals share one file, and each appends its own record there.
        if (!std::filesystem::exists(path)) {
            ASSERT_OK(Table::create(path, {{"v", 'N', c.width, c.decimals}}));
        }
        auto t = open_table(path);
        ASSERT_OK(t->append_blank());
        Status s = t->replace("v", Value(c.value));
        if (!c.stored) {
            EXPECT_EQ(s.code(), Code::invalid) << c.value << " in N(" << c.width << "," << c.decimals << ")";
            // The record was appended just before and is still blank, so blanks here mean that the
            // refused value wrote nothing.
            EXPECT_EQ(*t->get_raw("v"), std::string(size_t(c.width), ' ')) << "a refused value leaves the field";
            continue;
        }
        ASSERT_OK(s);
        EXPECT_EQ(*t->get_raw("v"), c.stored) << c.value;
    }
}

// 1234567.12345678901 has 18 significant digits, more than the 15 a double is sure to keep, so
// replace_raw has to take the text as it stands rather than go through a double.
TEST(TableValues, RawNumberTextKeepsEveryDigit) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, {{"big", 'N', 19, 11}, {"small", 'N', 5, 0}, {"code", 'C', 4, 0}}));
    auto t = open_table(path);
    ASSERT_OK(t->append_blank());
    struct Case {
        const char* field;
        const char* text;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"big", "1234567.12345678901", "1234567.12345678901"},
        {"big", "-0.5", "               -0.5"},
        {"big", "  42  ", "                 42"},
        {"big", "", "                   "},
        {"big", "1.123456789012", nullptr},  // more decimals than the field
        {"big", "12a", nullptr},
        {"big", "-", nullptr},
        {"big", "1e5", nullptr},
        {"small", "99999", "99999"},
        {"small", "123456", nullptr},
        {"small", "1.5", nullptr},
        {"code", "\x0F\x0F\x0F\x10", "\x0F\x0F\x0F\x10"},
        {"code", "ab", "ab  "},
        {"code", "abcde", nullptr},
    };
    // Number text is trimmed and right-aligned, character text is left-aligned and padded. An
    // exponent such as 1e5 is refused on this way in, although decode_checked accepts one that a
    // field already holds.
    for (const Case& c : cases) {
        // The cases share one record, so a refused one must leave what the last accepted case
        // stored, not a blank field.
        const std::string before = *t->get_raw(c.field);
        Status s = t->replace_raw(c.field, c.text);
        if (!c.stored) {
            EXPECT_EQ(s.code(), Code::invalid) << c.field << " \"" << c.text << "\"";
            EXPECT_EQ(*t->get_raw(c.field), before);
            continue;
        }
        ASSERT_OK(s) << c.field << " \"" << c.text << "\"";
        EXPECT_EQ(*t->get_raw(c.field), c.stored);
    }
    EXPECT_EQ(t->replace_raw("nosuch", "1").code(), Code::not_found);
}

TEST(TableValues, RefusedReplaceChangesNothing) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, all_types()));
    auto t = open_table(path);
    add(*t, {{"name", Value("keep")}, {"qty", Value(1.0)}});
    // "eleven char" has 11 characters for a field of 10. The next three values do not match the
    // type of their field and are not converted, not even a T for a logical.
    struct Case {
        const char* field;
        Value value;
        Code code;
    } cases[] = {
        {"name", Value("eleven char"), Code::invalid},
        {"qty", Value("text"), Code::invalid},
        {"day", Value(3.0), Code::invalid},
        {"ok", Value("T"), Code::invalid},
        {"nosuch", Value(1.0), Code::not_found},
    };
    for (const Case& c : cases) {
        // The valid qty comes first in the list. If fields were written one by one, 2.0 would be
        // in the record before the bad field was met.
        Status s = t->replace({{"qty", Value(2.0)}, {c.field, c.value}});
        EXPECT_EQ(s.code(), c.code) << c.field;
    }
    auto again = open_table(path);
    EXPECT_EQ(again->get("name")->text(), "keep      ");
    EXPECT_EQ(again->get("qty")->number(), 1.0) << "no part of a refused replace is written";
    // Trailing blanks beyond the width are not content.
    EXPECT_OK(t->replace("name", Value("ten chars!   ")));
}

TEST(TableNavigation, DeletedRecordsAreInvisibleInRecordOrder) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, {{"n", 'N', 3, 0}}));
    auto t = open_table(path);
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof()) << "an empty table is at both ends";
    // EOF sits one past the last record, so an empty table stands at 1 and the table of six below
    // reaches EOF at 7.
    EXPECT_EQ(t->recno(), 1u);
    for (int i = 1; i <= 6; ++i) add(*t, {{"n", Value(double(i))}});
    // These are the first, a middle and the last record, so that going to the top, stepping and
    // going to the bottom each have a deleted record to pass over.
    for (uint32_t r : {1u, 3u, 6u}) {
        ASSERT_OK(t->go_to(r));
        ASSERT_OK(t->delete_record());
        EXPECT_TRUE(t->deleted());
    }
    // count() leaves deleted records out; record_count() includes them, as they still take room in
    // the file.
    EXPECT_EQ(*t->count(), 3u);
    EXPECT_EQ(t->record_count(), 6u);
    ASSERT_OK(t->go_top());
    EXPECT_EQ(t->recno(), 2u);
    ASSERT_OK(t->skip(1));
    EXPECT_EQ(t->recno(), 4u);
    ASSERT_OK(t->skip(1));
    EXPECT_EQ(t->recno(), 5u);
    ASSERT_OK(t->skip(1));
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 7u);
    ASSERT_OK(t->skip(-1));
    EXPECT_EQ(t->recno(), 5u);
    ASSERT_OK(t->go_bottom());
    EXPECT_EQ(t->recno(), 5u);
    // Before record 5 just 4 and 2 are live, so five steps back run out: BOF is set and the
    // position stays on 2, the first live record.
    ASSERT_OK(t->skip(-5));
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 2u);
    ASSERT_OK(t->skip(1));
    EXPECT_EQ(t->recno(), 2u) << "from BOF a step forward is the first record";
    // A bookmark's way back lands even on a deleted record; recall brings it back.
    ASSERT_OK(t->go_to(3));
    EXPECT_TRUE(t->deleted());
    ASSERT_OK(t->recall());
    EXPECT_EQ(*t->count(), 4u);
    ASSERT_OK(t->go_to(99));
    EXPECT_TRUE(t->eof());
    // A table opens on its first live record, also when the first ones are deleted.
    ASSERT_OK(t->go_to(1));
    ASSERT_OK(t->delete_record());
    auto again = open_table(path);
    EXPECT_FALSE(again->eof());
    EXPECT_EQ(again->recno(), 2u);
    EXPECT_EQ(again->get("n")->number(), 2);
    auto other = open_table(path);
    ASSERT_OK(other->skip(1));
    EXPECT_EQ(other->recno(), 3u) << "a skip right after opening starts from the first record";
}

TEST(TableTags, SeekFindsTheFirstKeyThatBeginsWithTheText) {
    TempDir dir;
    const std::string path = dir.file("distport.dbf");
    ASSERT_OK(Table::create(path, distport_fields(), distport_tags()));
    auto t = open_table(path);
    ASSERT_FALSE(t->index_missing());
    // In dist12 order the keys are AAAABBBB (3), AAAACCCC (2), AAABZZZZ (5), BBBBAAAA (1),
    // CCCCAAAA (4). dist21 compares kodp2 first, so records 1 and 4 lead there with AAAA.
    const char* pairs[][2] = {{"BBBB", "AAAA"}, {"AAAA", "CCCC"}, {"AAAA", "BBBB"}, {"CCCC", "AAAA"}, {"AAAB", "ZZZZ"}};
    double d = 100;
    for (auto& p : pairs) add(*t, {{"kodp1", Value(p[0])}, {"kodp2", Value(p[1])}, {"dist", Value(d++)}});
    EXPECT_EQ(walk(*t, "dist12"), (std::vector<uint32_t>{3, 2, 5, 1, 4}));
    EXPECT_EQ(walk(*t, "DIST21"), (std::vector<uint32_t>{1, 4, 3, 2, 5}));

    ASSERT_OK(t->set_order("dist12"));
    struct Case {
        std::string text;
        uint32_t recno;  // 0: not found
    } cases[] = {{"AAAA", 3}, {"AAAACCCC", 2}, {"AAAB", 5}, {"A", 3}, {"CCCCAAAA", 4}, {"AAAC", 0},
                 {"DDDD", 0}, {"", 3},        {"AAAACCCCX", 0}};
    // Record numbers start at 1, which leaves 0 free for not found. The nine-character text cannot
    // begin an eight-character key, so it misses although AAAACCCC is there.
    for (const Case& c : cases) {
        auto found = t->seek(c.text);
        ASSERT_OK(found);
        EXPECT_EQ(*found, c.recno != 0) << c.text;
        if (c.recno) EXPECT_EQ(t->recno(), c.recno) << c.text;
        else EXPECT_TRUE(t->eof()) << "a failed seek leaves the table at EOF: " << c.text;
    }
    // Deleted records are passed over by seeks.
    ASSERT_TRUE(*t->seek("AAAABBBB"));
    ASSERT_OK(t->delete_record());
    // Record 3 had the lowest key that begins with AAAA; with it deleted, the seek goes on to 2.
    ASSERT_TRUE(*t->seek("AAAA"));
    EXPECT_EQ(t->recno(), 2u);
    EXPECT_FALSE(*t->seek("AAAABBBB"));
    EXPECT_EQ(walk(*t, "dist12"), (std::vector<uint32_t>{2, 5, 1, 4}));
    ASSERT_OK(t->set_order("dist12"));
    EXPECT_EQ(*t->count(), 4u);
}

TEST(TableTags, ReplacingAKeyFieldMovesTheRecordInEveryTag) {
    TempDir dir;
    const std::string path = dir.file("distport.dbf");
    ASSERT_OK(Table::create(path, distport_fields(), distport_tags()));
    auto t = open_table(path);
    add(*t, {{"kodp1", Value("AAAA")}, {"kodp2", Value("BBBB")}});
    add(*t, {{"kodp1", Value("CCCC")}, {"kodp2", Value("DDDD")}});
    ASSERT_OK(t->set_order("dist12"));
    ASSERT_TRUE(*t->seek("AAAA"));
    // The key changes while its own tag is the active order: the old entry AAAABBBB must go and
    // ZZZZBBBB must come. A leftover entry would make the next seek for AAAA succeed.
    ASSERT_OK(t->replace("kodp1", Value("ZZZZ")));
    EXPECT_FALSE(*t->seek("AAAA"));
    ASSERT_TRUE(*t->seek("ZZZZBBBB"));
    EXPECT_EQ(t->recno(), 1u);
    // dist21 was not the active order during the replace, yet its entry BBBBAAAA must have become
    // BBBBZZZZ.
    ASSERT_OK(t->set_order("dist21"));
    ASSERT_TRUE(*t->seek("BBBBZZZZ"));
    EXPECT_EQ(walk(*t, "dist12"), (std::vector<uint32_t>{2, 1}));
    // Another open of the table (another seat) sees the same.
    auto other = open_table(path);
    ASSERT_OK(other->set_order("dist12"));
    EXPECT_TRUE(*other->seek("ZZZZ"));
}

TEST(TableTags, CatalogueKeysAndFilters) {
    TempDir dir;
    // estpww's key: a code followed by a number as 3-character right-aligned text.
    const std::string est = dir.file("estpww.dbf");
    ASSERT_OK(Table::create(est, {{"kod_est", 'C', 4, 0}, {"num_point", 'N', 3, 0}},
                            {{"kod_est", "kod_est+STR(num_point,3)", ""}}));
    // curval's key: within a currency the newest date first.
    const std::string cur = dir.file("curval.dbf");
    ASSERT_OK(Table::create(cur, {{"val_name", 'C', 3, 0}, {"val_date", 'D', 8, 0}, {"rate", 'N', 12, 4}},
                            {{"val_name", "val_name+STR({^2095-01-01}-val_date,5)", ""}}));
    // klasval's kod_val: only records whose val_engnam is filled in.
    const std::string kl = dir.file("klasval.dbf");
    ASSERT_OK(Table::create(kl, {{"kod_val", 'C', 3, 0}, {"val_engnam", 'C', 20, 0}},
                            {{"kod_val", "kod_val", "!EMPTY(val_engnam)"}}));
    {
        auto t = open_table(est);
        // Added as 10, 2, 1 and walked as 1, 2, 10, because STR pads each number on the left to
        // three characters and a blank sorts below a digit. Unpadded, 10 would come before 2.
        for (double n : {10.0, 2.0, 1.0}) add(*t, {{"kod_est", Value("\x0F\x0F\x0F\x10")}, {"num_point", Value(n)}});
        add(*t, {{"kod_est", Value("\x0F\x0F\x0F\x0F")}, {"num_point", Value(5.0)}});
        EXPECT_EQ(walk(*t, "kod_est"), (std::vector<uint32_t>{4, 3, 2, 1}));
        ASSERT_OK(t->set_order("kod_est"));
        ASSERT_TRUE(*t->seek(std::string("\x0F\x0F\x0F\x10", 4) + " 10"));
        EXPECT_EQ(t->recno(), 1u);
    }
    {
        auto t = open_table(cur);
        // The days left until 2095 shrink as the date grows: 25781 for 2024-06-01, 25934 for
        // 2023-12-31, 26298 for 2023-01-01. Ascending keys therefore run from newest to oldest,
        // and a seek for the currency alone lands on its newest record.
        add(*t, {{"val_name", Value("USD")}, {"val_date", Value(Date::from_ymd(2023, 1, 1))}});
        add(*t, {{"val_name", Value("EUR")}, {"val_date", Value(Date::from_ymd(2024, 6, 1))}});
        add(*t, {{"val_name", Value("USD")}, {"val_date", Value(Date::from_ymd(2024, 6, 1))}});
        add(*t, {{"val_name", Value("USD")}, {"val_date", Value(Date::from_ymd(2023, 12, 31))}});
        EXPECT_EQ(walk(*t, "val_name"), (std::vector<uint32_t>{2, 3, 4, 1}));
        ASSERT_OK(t->set_order("val_name"));
        ASSERT_TRUE(*t->seek("USD"));
        EXPECT_EQ(t->recno(), 3u) << "the newest rate of a currency comes first";
    }
    {
        auto t = open_table(kl);
        add(*t, {{"kod_val", Value("USD")}, {"val_engnam", Value("US Dollar")}});
        add(*t, {{"kod_val", Value("XXX")}});
        add(*t, {{"kod_val", Value("EUR")}, {"val_engnam", Value("Euro")}});
        EXPECT_EQ(walk(*t, "kod_val"), (std::vector<uint32_t>{3, 1}));
        ASSERT_OK(t->set_order("kod_val"));
        // Under a filtered order count() also leaves out record 2, whose val_engnam is blank,
        // though it is not deleted.
        EXPECT_EQ(*t->count(), 2u);
        EXPECT_FALSE(*t->seek("XXX"));
        // Filling the name in brings the record into the tag.
        ASSERT_OK(t->go_to(2));
        // val_engnam belongs to the filter and not to the key, so a replace has to test the filter
        // again even when the key stays the same.
        ASSERT_OK(t->replace("val_engnam", Value("Unknown")));
        EXPECT_TRUE(*t->seek("XXX"));
    }
}

TEST(TableTags, NumberKeysSortByValue) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, {{"n", 'N', 8, 2}, {"d", 'D', 8, 0}}, {{"n", "n", ""}, {"d", "d", ""}}));
    auto t = open_table(path);
    const double values[] = {10, -3.5, 2, -100, 0, 7.25};
    // The years come out as 2010, 2046, 2002, 2000, 2000 and 2007. 2010 occurs once, which makes
    // record 1 the one answer to the date seek below.
    for (double v : values) add(*t, {{"n", Value(v)}, {"d", Value(Date::from_ymd(2000 + int(v + 100) % 50, 1, 1))}});
    // Compared as right-aligned text, -100 would come last, since its minus sign stands further
    // left, where the others have blanks.
    EXPECT_EQ(walk(*t, "n"), (std::vector<uint32_t>{4, 2, 5, 3, 6, 1}));
    ASSERT_OK(t->set_order("n"));
    ASSERT_TRUE(*t->seek(Value(7.25)));
    EXPECT_EQ(t->recno(), 6u);
    // A number seek is exact: 7.25 does not answer for 7 the way a longer text key answers for its
    // beginning.
    EXPECT_FALSE(*t->seek(Value(7.0)));
    EXPECT_TRUE(t->eof());
    ASSERT_OK(t->set_order("d"));
    ASSERT_TRUE(*t->seek(Value(Date::from_ymd(2000 + 110 % 50, 1, 1))));
    EXPECT_EQ(t->recno(), 1u);
}

TEST(TableTags, ExpressionsOutsideTheLanguageAreRefused) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, {{"a", 'C', 4, 0}, {"n", 'N', 5, 0}, {"d", 'D', 8, 0}, {"l", 'L', 1, 0}}));
    // create_tag needs the table exclusively, or it answers access_denied even for a valid key.
    auto t = open_table(path, OpenMode::exclusive);
    struct Case {
        const char* key;
        const char* filter;
    } refused[] = {
        {"UPPER(a)", ""}, {"a+n", ""},        {"a+", ""},          {"nosuch", ""},        {"", ""},
        {"a+d", ""},      {"STR(a,3)", ""},   {"STR(n,30)", ""},   {"{^2095-13-01}-d", ""}, {"l", ""},
        {"a", "EMPTY(a)"}, {"a", "!EMPTY(x)"}, {"a", "n > 3"},     {"a;n", ""},           {"STR(d,5)", ""},
    };
    // The grounds differ: a function outside the language, text added to a number or a date, a
    // logical as key, a width of 30, month 13, a filter that is not of the !EMPTY form. One code
    // covers them, and the message names the table.
    for (const Case& c : refused) {
        Status s = t->create_tag({"x", c.key, c.filter});
        EXPECT_EQ(s.code(), Code::unsupported) << "key \"" << c.key << "\" filter \"" << c.filter << "\"";
        EXPECT_NE(s.message().find(path), std::string::npos);
    }
    // The tag x is made again in each round, so creating a tag under a name that exists has to
    // succeed.
    for (const char* ok : {"a", "n", "a+STR(n,5)", "a + STR( DATE(2095,1,1) - d , 5)", "STR(d-{^2000/01/01})", "d"})
        EXPECT_OK(t->create_tag({"x", ok, ""}));
    EXPECT_EQ(t->create_tag({"bad name", "a", ""}).code(), Code::invalid);
    EXPECT_EQ(t->create_tag({"elevenchars", "a", ""}).code(), Code::invalid);
}

TEST(TableExclusive, PackZapAndTagsNeedTheTableExclusively) {
    TempDir dir;
    const std::string path = dir.file("distport.dbf");
    ASSERT_OK(Table::create(path, distport_fields(), distport_tags()));
    auto t = open_table(path);
    // The list is built before the loop starts, so the four calls run one after another on the
    // same shared handle, and each has to refuse by itself.
    for (Status s : {t->pack(), t->zap(), t->create_tag({"x", "kodp1", ""}), t->change_structure(distport_fields())}) {
        EXPECT_EQ(s.code(), Code::access_denied);
        EXPECT_EQ(s.errnum(), 1705);
    }
}

TEST(TableExclusive, PackRemovesDeletedRecordsAndKeepsTags) {
    TempDir dir;
    const std::string path = dir.file("distport.dbf");
    ASSERT_OK(Table::create(path, distport_fields(), distport_tags()));
    {
        auto t = open_table(path);
        // kodp1 rises with i while kodp2 falls, so the two tags order the records in opposite
        // ways. The records with i = 0, 3, up to 48 are deleted, 17 of 50, which leaves 33.
        for (int i = 0; i < 50; ++i) {
            char a[5], b[5];
            std::snprintf(a, sizeof a, "A%03d", i);
            std::snprintf(b, sizeof b, "B%03d", 49 - i);
            add(*t, {{"kodp1", Value(a)}, {"kodp2", Value(b)}, {"dist", Value(double(i))}});
            if (i % 3 == 0) {
                ASSERT_OK(t->delete_record());
            }
        }
    }
    auto t = open_table(path, OpenMode::exclusive);
    ASSERT_OK(t->pack());
    EXPECT_EQ(t->record_count(), 33u);
    EXPECT_EQ(*t->count(), 33u);
    EXPECT_EQ(uint8_t(read_bytes(path).back()), 0x1A);
    ASSERT_OK(t->set_order("dist21"));
    // B000 belongs to i = 49, which survives. It was record 50 and pack moves it down, so dist21
    // must lead to its new number.
    ASSERT_TRUE(*t->seek("B000"));
    EXPECT_EQ(t->get("dist")->number(), 49);
    EXPECT_FALSE(*t->seek("B049")) << "the record of i = 0 was deleted";
    EXPECT_TRUE(*t->seek("B048"));
    EXPECT_EQ(walk(*t, "dist12").size(), 33u);
    ASSERT_OK(t->close());
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    auto again = open_table(path);
    EXPECT_EQ(*again->count(), 33u);

    again.reset();
    auto ex = open_table(path, OpenMode::exclusive);
    ASSERT_OK(ex->zap());
    EXPECT_EQ(ex->record_count(), 0u);
    EXPECT_TRUE(ex->eof());
    // zap empties the tags but keeps them: the order can still be set, and the seek finds nothing.
    ASSERT_OK(ex->set_order("dist12"));
    EXPECT_FALSE(*ex->seek("A"));
}

TEST(TableExclusive, WideningAndAddingFieldsKeepsEveryValue) {
    TempDir dir;
    const std::string path = dir.file("shipfile.dbf");
    ASSERT_OK(Table::create(path, {{"shipname", 'C', 20, 0}, {"conprt1", 'N', 5, 3}, {"mark", 'L', 1, 0}},
                            {{"shipfile", "shipname", ""}}));
    {
        auto t = open_table(path);
        add(*t, {{"shipname", Value("NORD")}, {"conprt1", Value(12.5)}, {"mark", Value(true)}});
        add(*t, {{"shipname", Value("ALPHA")}, {"conprt1", Value(-1.25)}});
        ASSERT_OK(t->delete_record());
    }
    auto t = open_table(path, OpenMode::exclusive);
    // conprt1 gains one character and its numbers are formatted again for the new width, so 12.50
    // becomes 12.500; grt and nrt are new.
    ASSERT_OK(t->change_structure({{"shipname", 'C', 20, 0}, {"conprt1", 'N', 6, 3}, {"mark", 'L', 1, 0},
                                   {"grt", 'N', 7, 0}, {"nrt", 'N', 7, 0}}));
    EXPECT_EQ(t->field("conprt1")->length, 6);
    ASSERT_OK(t->go_to(1));
    EXPECT_EQ(*t->get_raw("conprt1"), "12.500") << "12.5 was held as 12.50 in the 5-wide field";
    EXPECT_TRUE(t->get("mark")->logical());
    // Unlike append_blank, which leaves number fields blank, a structure change fills a new number
    // field with a written zero.
    EXPECT_EQ(*t->get_raw("grt"), "      0") << "an added number is 0 in every existing record";
    ASSERT_OK(t->go_to(2));
    EXPECT_TRUE(t->deleted()) << "a structure change is not a pack";
    EXPECT_DOUBLE_EQ(t->get("conprt1")->number(), -1.25);
    ASSERT_OK(t->set_order("shipfile"));
    EXPECT_TRUE(*t->seek("NORD"));
    EXPECT_EQ(t->tags().size(), 1u);
    ASSERT_OK(t->close());
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(TableExclusive, AStructureChangeThatCannotKeepAValueLeavesTheTableAsItWas) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, {{"name", 'C', 10, 0}, {"qty", 'N', 8, 2}}, {{"name", "name", ""}}));
    {
        auto t = open_table(path);
        add(*t, {{"name", Value("short")}, {"qty", Value(1.5)}});
        add(*t, {{"name", Value("longer one")}, {"qty", Value(12345.67)}});
    }
    const std::string before = read_bytes(path);
    auto t = open_table(path, OpenMode::exclusive);
    struct Case {
        std::vector<FieldDef> target;
        Code code;
    } cases[] = {
        {{{"name", 'C', 5, 0}, {"qty", 'N', 8, 2}}, Code::invalid},      // text would be cut
        {{{"name", 'C', 10, 0}, {"qty", 'N', 6, 2}}, Code::invalid},     // 12345.67 does not fit
        {{{"name", 'C', 10, 0}, {"qty", 'D', 8, 0}}, Code::unsupported}, // no such conversion
        {{{"qty", 'N', 8, 2}}, Code::unsupported},                       // the tag needs name
        {{{"name", 'C', 10, 0}, {"memo", 'M', 10, 0}}, Code::unsupported},
    };
    // The refusals run on one handle, so each also shows that the one before left it usable. In
    // N(6,2) the value 12345.67 would fit just by giving up the 67, and digits other than zero are
    // not dropped.
    for (const Case& c : cases) EXPECT_EQ(t->change_structure(c.target).code(), c.code);
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    ASSERT_OK(t->set_order("name"));
    EXPECT_TRUE(*t->seek("longer"));
}

TEST(TableFiles, CreateRefusesAnExistingTableAndCopyTakesTheTableFileOnly) {
    TempDir dir;
    const std::string path = dir.file("portexp.dbf");
    ASSERT_OK(Table::create(path, {{"d_kodvoy", 'C', 4, 0}, {"d_port", 'C', 4, 0}}, {{"d_port", "d_port", ""}}));
    EXPECT_EQ(Table::create(path, {{"x", 'C', 1, 0}}).code(), Code::invalid);
    {
        auto t = open_table(path);
        add(*t, {{"d_kodvoy", Value("abcd")}});
    }
    const std::string copy = dir.file("PEXP2031.dbf");
    ASSERT_OK(Table::copy_file(path, copy));
    EXPECT_EQ(Table::copy_file(path, copy).code(), Code::invalid);
    // The source has an index, made with its tag d_port, but the copy comes without one. It opens
    // in spite of that and reports index_missing.
    EXPECT_FALSE(std::filesystem::exists(dir.file("PEXP2031.cdx")));
    auto t = open_table(copy);
    EXPECT_TRUE(t->index_missing());
    EXPECT_EQ(t->get("d_kodvoy")->text(), "abcd");
    EXPECT_EQ(Table::copy_file(dir.file("none.dbf"), dir.file("x.dbf")).code(), Code::not_found);
}

TEST(TableFiles, ANewFileNeverReplacesOneThatAppearedMeanwhile) {
    TempDir dir;
    write_bytes(dir.file("a"), "first");
    write_bytes(dir.file("b"), "second");
    // A plain rename may silently replace its target, as it does on POSIX. rename_new must refuse
    // instead and leave both files as they were.
    EXPECT_EQ(FileSystem::os().rename_new(dir.file("b"), dir.file("a")).code(), Code::invalid);
    EXPECT_EQ(read_bytes(dir.file("a")), "first");
    EXPECT_EQ(read_bytes(dir.file("b")), "second");
    EXPECT_OK(FileSystem::os().rename_new(dir.file("b"), dir.file("c")));
    EXPECT_EQ(read_bytes(dir.file("c")), "second");
    EXPECT_FALSE(std::filesystem::exists(dir.file("b")));
    // Creating and copying leave no work files behind.
    ASSERT_OK(Table::create(dir.file("t.dbf"), {{"a", 'C', 1, 0}}, {{"a", "a", ""}}));
    ASSERT_OK(Table::copy_file(dir.file("t.dbf"), dir.file("u.dbf")));
    // The total would also catch a leftover file whose name does not contain .new.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().string().find(".new"), std::string::npos) << e.path();
        ++files;
    }
    EXPECT_EQ(files, 5u);  // a, c, t.dbf, t.cdx, u.dbf
}

TEST(TableFiles, ATableWithoutIndexOpensInRecordOrder) {
    TempDir dir;
    const std::string path = dir.file("ports.dbf");
    ASSERT_OK(Table::create(path, {{"kod_port", 'C', 4, 0}, {"name_port", 'C', 20, 0}}));
    {
        auto t = open_table(path);
        EXPECT_TRUE(t->index_missing());
        EXPECT_EQ(t->set_order("ports").code(), Code::not_found);
        add(*t, {{"kod_port", Value("B")}});
        add(*t, {{"kod_port", Value("A")}});
    }
    auto t = open_table(path, OpenMode::exclusive);
    // No index exists until here; these two calls bring ports.cdx into being, and the later open
    // finds both tags in it.
    ASSERT_OK(t->create_tag({"ports", "kod_port", ""}));
    ASSERT_OK(t->create_tag({"ports2", "name_port", ""}));
    EXPECT_FALSE(t->index_missing());
    EXPECT_EQ(walk(*t, "ports"), (std::vector<uint32_t>{2, 1}));
    ASSERT_OK(t->close());
    EXPECT_TRUE(std::filesystem::exists(dir.file("ports.cdx")));
    auto again = open_table(path);
    EXPECT_EQ(again->tags().size(), 2u);
    // A closed table refuses every call and does not crash.
    ASSERT_OK(again->close());
    EXPECT_EQ(again->go_top().code(), Code::invalid);
    EXPECT_EQ(again->append_blank().code(), Code::invalid);
    EXPECT_EQ(again->lock_record().code(), Code::invalid);
    // seek returns a result rather than a plain status, so the refusal is read with is_ok() and
    // the value is not touched.
    EXPECT_FALSE(again->seek("A").is_ok());
    EXPECT_TRUE(again->eof());
    // A second close is accepted, so a caller need not remember whether the table was closed
    // before.
    EXPECT_OK(again->close());
}
