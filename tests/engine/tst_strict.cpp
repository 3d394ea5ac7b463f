// Damaged tables read strictly: a header length that does not fit the field list, too many
// fields, records the count does not name, dates that do not exist, number fields that
// hold no number. Each is refused or flagged with the file, the record and the field.
#include <cstring>
#include <filesystem>

#include "helpers.h"
#include "engine/dbf.h"
#include "support/text.h"

using namespace engine;
using namespace enginetest;
using testsupport::TempDir;

namespace {

// The low byte goes first and is written in place: 424 is 0x01A8, so A8 lands at the offset and 01
// right after it. The string must already reach at + 2, since nothing here grows it.
void put_u16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put_u32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// ports-like: kod C4, name C10, dist N5, day D: a header of 32 + 4 * 32 + 1 + 263 = 424.
void make(const std::string& path, int rows) {
    ASSERT_OK(Table::create(path, {{"kod", 'C', 4, 0}, {"name", 'C', 10, 0}, {"dist", 'N', 5, 0}, {"day", 'D', 8, 0}},
                            {{"kod", "kod", ""}}));
    auto t = open_table(path);
    // Record i + 1 carries the number i and day 1 + i of January 2026, so rows must stay at 31 or
    // below for the dates to exist.
    for (int i = 0; i < rows; ++i)
        add(*t, {{"kod", Value(testsupport::cat("K", i))}, {"name", Value(testsupport::cat("N", i))},
                 {"dist", Value(double(i))}, {"day", Value(Date::from_ymd(2026, 1, 1 + i))}});
}

// Both hold for the four fields of make() alone; a field added there shifts them. The record is
// one flag byte plus the widths, 28 bytes.
constexpr size_t kHeader = 424, kRecord = 1 + 4 + 10 + 5 + 8;

// Hands back the status alone. A table that did open is destroyed on return, so the next
// write_bytes does not meet a handle still held by this check.
Status open_status(const std::string& path, OpenMode mode = OpenMode::shared) {
    OpenOptions o;
    o.mode = mode;
    auto t = Table::open(path, o);
    return t.status();
}

}  // namespace

TEST(Strict, AHeaderLengthThatDoesNotFitTheFieldListIsRefused) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    make(path, 2);
    const std::string good = read_bytes(path);
    // Gives 423, 425, 161 and 456. The 161 is the header without its last 263 bytes and 456 has
    // room for one more descriptor; both look plausible, yet disagree with the four fields. Each
    // round starts from the good bytes, so the damage does not add up.
    for (int delta : {-1, +1, -263, +32}) {
        std::string b = good;
        put_u16(b, 8, uint16_t(int(kHeader) + delta));
        write_bytes(path, b);
        Status s = open_status(path);
        EXPECT_EQ(s.code(), Code::corrupt) << delta;
        EXPECT_NE(s.message().find("header length " + std::to_string(int(kHeader) + delta) + " does not match"),
                  std::string::npos) << s.message();
        EXPECT_NE(s.message().find(path), std::string::npos);
    }
    // A dBase III header: records right after the end mark, or one byte later.
    std::string b = good;
    b[0] = 0x03;
    put_u16(b, 8, uint16_t(kHeader - 263));
    // The 263 bytes are cut out as well as the length lowered, so the records really begin at 161,
    // where the header says.
    write_bytes(path, b.substr(0, kHeader - 263) + b.substr(kHeader));
    auto t = Table::open(path);
    ASSERT_OK(t);
    EXPECT_EQ((*t)->get("name")->text().substr(0, 2), "N0");
}

TEST(Strict, MoreThan255FieldsAreRefusedAnd255Open) {
    TempDir dir;
    // Even 2000 fields make a header of 32 + 64000 + 1 + 263 = 64296 bytes, which still fits 16
    // bits. The stated length is thus right in each round, and the refusal has to come from the
    // field count.
    for (size_t n : {size_t(255), size_t(256), size_t(2000)}) {
        const std::string path = dir.file(testsupport::cat("f", n, ".dbf"));
        std::string b(32 + 32 * n + 1 + 263, '\0');
        b[0] = 0x30;
        put_u16(b, 8, uint16_t(b.size() & 0xFFFF));
        put_u16(b, 10, uint16_t(1 + n));
        for (size_t i = 0; i < n; ++i) {
            const std::string name = testsupport::cat("F", i);
            std::memcpy(&b[32 + 32 * i], name.data(), name.size());
            b[32 + 32 * i + 11] = 'C';
            b[32 + 32 * i + 16] = 1;
        }
        b[32 + 32 * n] = 0x0D;
        b.push_back(0x1A);
        write_bytes(path, b);
        Status s = open_status(path);
        if (n == 255) {
            EXPECT_OK(s);
        } else {
            EXPECT_EQ(s.code(), Code::corrupt) << n << ": " << s.message();
        }
    }
}

TEST(Strict, RecordsBeyondTheCountAreDamageNeverWrittenOverAndCanBeTakenBack) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    make(path, 3);
    std::string b = read_bytes(path);
    put_u32(b, 4, 0);
    write_bytes(path, b);
    Status s = open_status(path);
    EXPECT_EQ(s.code(), Code::corrupt);
    EXPECT_NE(s.message().find("counts 0 records, but the file holds 3 more after them"), std::string::npos) << s.message();

    // Damage that comes while a seat has the table open: its next append refuses.
    put_u32(b, 4, 3);
    write_bytes(path, b);
    {
        auto t = open_table(path);
        // The table was opened while the count was right, so the append must read the count from
        // disk again to notice that it now says 1.
        put_u32(b, 4, 1);
        write_bytes(path, b);
        Status a = t->append_blank();
        EXPECT_EQ(a.code(), Code::corrupt) << a.message();
    }
    EXPECT_EQ(read_bytes(path), b) << "nothing may be written over the records beyond the count";

    OpenOptions o;
    o.mode = OpenMode::exclusive;
    // The disk still says 1 at this point; the option raises the count to the 3 records that are
    // there. The plain open further down proves that the new count was stored.
    o.take_back_records = true;
    {
        auto t = Table::open(path, o);
        ASSERT_OK(t);
        EXPECT_EQ((*t)->record_count(), 3u);
    }
    auto t = open_table(path);
    ASSERT_OK(t->set_order("kod"));
    ASSERT_TRUE(*t->seek("K2"));
    EXPECT_EQ(t->get("dist")->number(), 2.0);
    EXPECT_EQ(walk(*t, "kod").size(), 3u);
}

TEST(Strict, TheBlankRecordOfAKilledAppendIsNoDamage) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    make(path, 2);
    std::string b = read_bytes(path);
    b.pop_back();  // the end mark
    std::string blank(kRecord, ' ');
    // The file grows by a third record while the count in the header stays 2, as when an append
    // stops between writing the record and the count.
    b += blank + "\x1A";
    write_bytes(path, b);
    auto t = open_table(path);
    ASSERT_TRUE(t);
    add(*t, {{"kod", Value("K9")}});
    EXPECT_EQ(t->record_count(), 3u);
    // The new record takes the place of the blank one: 424 + 3 * 28 + 1 = 509 bytes, the same size
    // as before the add.
    EXPECT_EQ(std::filesystem::file_size(path), kHeader + 3 * kRecord + 1);
}

TEST(Strict, ImpossibleDatesAndNumberFieldsWithoutANumberNameFileRecordAndField) {
    struct Case {
        size_t offset;  // inside the record
        std::string bytes;
        const char* field;
        const char* what;
    };
    const Case cases[] = {
        {1 + 4 + 10 + 5, "20260230", "day", "not a date"},
        {1 + 4 + 10 + 5, "20261301", "day", "not a date"},
        {1 + 4 + 10 + 5, "2026-1-1", "day", "not a date"},
        {1 + 4 + 10, std::string("\xFF\xFF\xFF\xFF\xFF", 5), "dist", "not a number"},
        {1 + 4 + 10, std::string("  1\0" "2", 5), "dist", "not a number"},
        {1 + 4 + 10, "*****", "dist", "not a number"},
        {1 + 4 + 10, " 1-2 ", "dist", "not a number"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("t.dbf");
        make(path, 2);
        std::string b = read_bytes(path);
        // Record 2 begins at 424 + 28 = 452, so its day is at 472 and its dist at 467. The
        // replacement is as long as the field, so nothing behind it moves.
        b.replace(kHeader + kRecord + c.offset, c.bytes.size(), c.bytes);
        write_bytes(path, b);
        auto t = open_table(path);
        ASSERT_OK(t->go_to(2));
        auto v = t->get(c.field);
        ASSERT_FALSE(v) << c.bytes;
        EXPECT_EQ(v.status().code(), Code::corrupt);
        const std::string& m = v.status().message();
        EXPECT_NE(m.find(path), std::string::npos) << m;
        EXPECT_NE(m.find("record 2, field " + std::string(c.field)), std::string::npos) << m;
        EXPECT_NE(m.find(c.what), std::string::npos) << m;
        if (std::string(c.field) == "dist") {
            EXPECT_FALSE(t->get_raw(c.field)) << "raw bytes of a damaged number must not pass either";
        }
        // The other fields of the record, and the other records, read as before.
        EXPECT_EQ(t->get("kod")->text().substr(0, 2), "K1");
        ASSERT_OK(t->go_to(1));
        EXPECT_OK(t->get(c.field));
    }
    // Blank, zero and float forms are values.
    for (const char* ok : {"     ", "  1.5", "-0.25", "1E+03", "   +7"}) {
        const FieldDef f{"x", 'N', 5, 2};
        EXPECT_TRUE(dbf::decode_checked(f, ok)) << ok;
    }
    // Eight blanks and eight zeros pass without naming a day, and 2024 is a leap year. The same 29
    // February in 2023 is refused below.
    for (const char* ok : {"        ", "00000000", "20240229"}) {
        const FieldDef f{"d", 'D', 8, 0};
        EXPECT_TRUE(dbf::decode_checked(f, ok)) << ok;
    }
    EXPECT_FALSE(dbf::decode_checked(FieldDef{"d", 'D', 8, 0}, "20230229"));
}
