// A reference grid over a table: rows in a tag's order read a block at a time, the
// tag's filter and a key prefix applied, a seek turned into a row, and another seat's
// writes shown after a refresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engine/table.h"
#include "estimate/table_rows.h"
#include "support/heard_rows.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

std::string code(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "P%03d", n);
    return b;
}

// Distances from 40 ports to 50 ports each, appended in an order unlike the tag's; every
// seventh distance is blank, which the tag "known" (filter !EMPTY(note)) leaves out.
std::unique_ptr<Table> make_table(const std::string& path) {
    EXPECT_TRUE(Table::create(path, {{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 7, 1}, {"note", 'C', 6, 0}},
                              {{"dist12", "kodp1+kodp2", ""}, {"known", "kodp1+kodp2", "!EMPTY(note)"}})
                    .is_ok());
    auto t = Table::open(path);
    EXPECT_TRUE(t.is_ok());
    for (int i = 0; i < 2000; ++i) {
        const int from = (i * 7) % 40, to = i / 40;
        EXPECT_TRUE((*t)->append_blank().is_ok());
        EXPECT_TRUE((*t)->replace({{"kodp1", Value(code(from))},
                                   {"kodp2", Value(code(to))},
                                   {"dist", Value(from * 100 + to + 0.5)},
                                   {"note", Value(i % 7 ? "sea" : "")}})
                        .is_ok());
    }
    return std::move(*t);
}

std::vector<estimate::TableColumn> columns() {
    return {{"kodp1", "From", {}}, {"kodp2", "To", {}}, {"dist", "Miles", {}}};
}

}  // namespace

TEST(TableRows, ShowsTheTagsOrderReadingOnlyTheBlocksShown) {
    testsupport::TempDir dir{"rows"};
    auto t = make_table(dir.file("dist.dbf"));
    estimate::TableRowModel m(*t, "dist12", columns(), 40, 4);
    testsupport::HeardRows obs;
    m.add_observer(&obs);
    ASSERT_TRUE(m.refresh().is_ok());
    EXPECT_EQ(obs.count("reset"), 1);
    ASSERT_EQ(m.row_count(), 2000);
    EXPECT_EQ(m.column_count(), 3);
    EXPECT_EQ(m.header(2), "Miles");
    EXPECT_EQ(m.align(2), util::Align::right);
    EXPECT_EQ(m.align(0), util::Align::left);
    // Row r is from port r / 50 to port r % 50.
    for (int r : {0, 1, 49, 50, 1234, 1999}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(m.cell(r, 0), code(r / 50));
        EXPECT_EQ(m.cell(r, 1), code(r % 50));
        EXPECT_EQ(m.cell(r, 2), std::to_string((r / 50) * 100 + r % 50) + ".5");
    }
    EXPECT_EQ(m.cell(2000, 0), "");
    const long before = m.blocks_read();
    for (int r = 1000; r < 1040; ++r) (void)m.cell(r, 0);  // one screenful: one block
    EXPECT_EQ(m.blocks_read() - before, 1);
    for (int r = 1000; r < 1040; ++r) (void)m.cell(r, 1);  // cached
    EXPECT_EQ(m.blocks_read() - before, 1);
    EXPECT_TRUE(m.last_error().is_ok());

    // A seek as a row, and a row as the current record.
    auto row = m.row_of_key(code(17) + code(3));
    ASSERT_TRUE(row.is_ok());
    EXPECT_EQ(*row, 17 * 50 + 3);
    ASSERT_TRUE(m.go_row(*row).is_ok());
    EXPECT_EQ(t->get("kodp2")->text(), code(3));
    auto back = m.row_of_current();
    ASSERT_TRUE(back.is_ok());
    EXPECT_EQ(*back, *row);
    EXPECT_EQ(m.recno(*row), t->recno());
    EXPECT_EQ(*m.row_of_key("Z"), 2000);
}

TEST(TableRows, FilterPrefixAndAnotherSeatsWrites) {
    testsupport::TempDir dir{"rows"};
    const std::string path = dir.file("dist.dbf");
    auto t = make_table(path);
    estimate::TableRowModel known(*t, "known", columns());
    ASSERT_TRUE(known.refresh().is_ok());
    EXPECT_EQ(known.row_count(), 2000 - 2000 / 7 - 1);  // i = 0, 7, ... 1995 have no note

    // Only the distances from one port.
    estimate::TableRowModel from(*t, "dist12", columns(), 16, 2);
    ASSERT_TRUE(from.set_prefix(code(12)).is_ok());
    ASSERT_EQ(from.row_count(), 50);
    for (int r = 0; r < 50; ++r) {
        ASSERT_EQ(from.cell(r, 0), code(12));
        ASSERT_EQ(from.cell(r, 1), code(r));
    }
    EXPECT_EQ(*from.row_of_key(code(12) + code(20)), 20);
    EXPECT_EQ(*from.row_of_key(code(11)), 0);
    EXPECT_EQ(*from.row_of_key(code(13)), 50);

    // Another seat adds a distance from that port and deletes one: seen after a refresh.
    {
        auto other = Table::open(path);
        ASSERT_TRUE(other.is_ok());
        ASSERT_TRUE((*other)->append_blank().is_ok());
        ASSERT_TRUE((*other)->replace({{"kodp1", Value(code(12))}, {"kodp2", Value("P999")}, {"note", Value("x")}}).is_ok());
        ASSERT_TRUE((*other)->set_order("dist12").is_ok());
        ASSERT_TRUE(*(*other)->seek(code(12) + code(0)));
        ASSERT_TRUE((*other)->delete_record().is_ok());
    }
    ASSERT_TRUE(from.refresh().is_ok());
    ASSERT_EQ(from.row_count(), 50);
    EXPECT_EQ(from.cell(0, 1), code(1));
    EXPECT_EQ(from.cell(49, 1), "P999");
}

TEST(TableRows, AColumnOfNoFieldIsReported) {
    testsupport::TempDir dir{"rows"};
    auto t = make_table(dir.file("dist.dbf"));
    estimate::TableRowModel m(*t, "dist12", {{"kodp1", "From", {}}, {"nosuch", "?", {}}});
    auto s = m.refresh();
    EXPECT_EQ(s.code(), Code::not_found);
    EXPECT_NE(s.message().find("nosuch"), std::string::npos);
    EXPECT_EQ(m.cell(0, 1), "");
    estimate::TableRowModel bad_tag(*t, "notag", columns());
    EXPECT_FALSE(bad_tag.refresh().is_ok());
    EXPECT_EQ(bad_tag.row_count(), 0);
}

// A reread while the count stays tells the grid only that its rows changed, so that it keeps
// its place; a count that moved resets it. A column worked out of the whole row needs no
// field of its own.
TEST(TableRows, AReadAgainKeepsTheGridsPlaceWhileTheCountStays) {
    testsupport::TempDir dir{"rows"};
    const std::string path = dir.file("dist.dbf");
    auto t = make_table(path);
    auto cols = columns();
    cols.push_back({"", "Leg", {}, [&](const Table::Row& r) { return r.values[0].text() + ">" + r.values[1].text(); },
                    util::Align::right});
    estimate::TableRowModel m(*t, "dist12", cols, 16, 2);
    ASSERT_TRUE(m.refresh().is_ok());
    testsupport::HeardRows heard;
    m.add_observer(&heard);
    EXPECT_EQ(m.cell(0, 3), code(0) + ">" + code(0));
    EXPECT_EQ(m.align(3), util::Align::right);
    EXPECT_EQ(m.cell(0, 2), "0.5");

    auto other = Table::open(path);
    ASSERT_TRUE(other.is_ok());
    ASSERT_TRUE((*other)->set_order("dist12").is_ok());
    ASSERT_TRUE(*(*other)->seek(code(0) + code(0)));
    ASSERT_TRUE((*other)->replace("dist", Value(7.5)).is_ok());
    ASSERT_TRUE(m.reread().is_ok());
    EXPECT_EQ(heard.said, std::vector<std::string>{"changed 0-1999"});
    EXPECT_EQ(m.cell(0, 2), "7.5");

    ASSERT_TRUE((*other)->append_blank().is_ok());
    ASSERT_TRUE(m.reread().is_ok());
    EXPECT_EQ(heard.said, (std::vector<std::string>{"changed 0-1999", "reset"}));
    EXPECT_EQ(m.row_count(), 2001);
    m.remove_observer(&heard);
}
