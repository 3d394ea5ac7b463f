// The layout renderer without any paper: template rows, the layout files' syntax and their
// faults, and how lines fall onto pages.
#include <gtest/gtest.h>

#include "print/layout.h"
#include "print/report_lines.h"
#include "support/text.h"

namespace {

using print::Layout;
using print::Values;
using printtest::L;

// A failed parse is recorded and an empty layout handed back, because gtest's ASSERT macros cannot
// be used in a function that returns a value. The test then runs on without reading an absent
// layout.
Layout parse(const std::string& text) {
    auto r = print::parse_layout(text, "TEST");
    EXPECT_TRUE(r.layout) << r.error;
    return r.layout ? *r.layout : Layout{};
}

// Keeps just the text of each row, so a page can be compared with a list of strings; the bold flag
// is checked separately.
std::vector<std::string> texts(const print::Page& page) {
    std::vector<std::string> out;
    for (const auto& r : page) out.push_back(r.text);
    return out;
}

TEST(Layout, FieldsAreFilledAsTheRowSays) {
    // The columns count from one in a row's text: {text1} is the first of these strings and
    // {text3} is a place nobody filled, which prints as nothing.
    const auto line = L(20, "ROU_DET", "L", "  800", {"  2.381", "13.01.2027"}, "TABONEO");
    const Values values = {{"company", "NORTHWIND"}, {"table", "a\r\nbb\r\nccc\r\n"}};
    // Each case pairs a template row with all the rows it should become. For {text1:>9} the seven
    // characters of "  2.381" get two more blanks in front. In the table case the second and third
    // rows have no text, and the blank after the bracket is trimmed with it.
    struct Case {
        const char* row;
        std::vector<std::string> rows;
    } cases[] = {
        {"{text}|{zag}|{amo}", {"TABONEO|L|  800"}},
        {"{text:10}|", {"TABONEO   |"}},
        {"{text:>10}|", {"   TABONEO|"}},
        {"{text:3}|{text1:>9}", {"TAB|    2.381"}},      // a narrower place cuts the text
        {"{$company} {nm} {id}", {"NORTHWIND 20 ROU_DET"}},
        {"{$missing:4}|", {"    |"}},
        {"[{$table:>3}] {text}", {"[  a] TABONEO", "[ bb]", "[ccc]"}},  // one row per line, fields on the first
        {"{text3}   ", {""}},                           // trailing blanks go
        {"a {b c", {"a {b c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(print::fill_row(c.row, &line, values), c.rows) << c.row;
}

// Each text holds one fault and the error must contain the given words. Lines count from one. A
// missing "end" and a heading that is no band are reported without a line number being expected
// here.
TEST(Layout, FaultsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"band X\n| {text11}\nend\n", "line 2: no field \"text11\""},
        {"band X\n| {amo:>x}\nend\n", "line 2: cannot read {amo:>x}"},
        {"band X\n| {amo\nend\n", "line 2: a '{' without its '}'"},
        {"| row\n", "line 1: a row outside a block"},
        {"band X\n| a\n", "the last block has no \"end\""},
        {"band X heading=Y\n| a\nend\n", "band X has the heading Y, which is no band"},
        {"band X sideways\nend\n", "line 1: unknown option \"sideways\""},
        {"width 5\n", "line 1: width wants 10 to 400"},
        {"colour red\n", "line 1: unknown word \"colour\""},
    };
    for (const auto& c : cases) {
        const auto r = print::parse_layout(c.text, "TEST");
        EXPECT_FALSE(r.layout) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // rfind from position 0 matches at the very start, so the message has to open with the
        // layout's name.
        EXPECT_EQ(r.error.rfind("Layout TEST", 0), 0u) << r.error;
    }
    // A file that cannot be opened must be named by its full path.
    EXPECT_NE(print::load_layout("/nonexistent/ESTIMAT.lay", "ESTIMAT").error.find("/nonexistent/ESTIMAT.lay"),
              std::string::npos);
}

TEST(Layout, EveryShippedLayoutReadsAndFitsItsWidth) {
    // The widest each field can be: the print table's column widths.
    for (const char* name : {"ESTIMAT", "RATES", "BANK", "VESCOST"}) {
        // The real layout files are read here, so a fault in one of them fails with the parser's
        // own message.
        const auto r = print::load_layout(print::layout_path("", name), name);
        ASSERT_TRUE(r.layout) << r.error;
        const Layout& l = *r.layout;
        // One check serves the bands, the page header and the page footer; the second argument
        // just tells in a failure where the row stands.
        auto check = [&](const std::string& row, const std::string& where) {
            // Placeholders with a width take that width; literal text counts as it is.
            const auto filled = print::fill_row(row, nullptr, {});
            // A row may fill out to several, so each is measured.
            for (const auto& f : filled) EXPECT_LE(static_cast<int>(f.size()), l.width) << name << " " << where << ": " << row;
        };
        for (const auto& [id, band] : l.bands)
            for (const auto& row : band.rows) check(row, id);
        for (const auto& row : l.page_header) check(row, "page header");
        for (const auto& row : l.page_footer) check(row, "page footer");
    }
}

// Header and footer take one row each, which leaves the page length less two for the body. D names
// H as its heading, H is bold, T is marked to stay with what follows it, and X has no options.
const char* kSmall = R"(width 20
page-header
| HEAD {$page}/{$pages}
end
page-footer
| FOOT
end
band H bold
| -- heading --
end
band D heading=H
| {text}
end
band T keep
| total
end
band X
| x
end
)";

TEST(Layout, APageHoldsItsRowsWithHeaderAndFooter) {
    const Layout l = parse(kSmall);
    std::vector<print::PrintLine> lines = {L(0, "H", "", "", {}, "")};
    for (int i = 1; i <= 8; ++i) lines.push_back(L(0, "D", "", "", {}, testsupport::cat("d", i)));
    lines.push_back(L(0, "T", "", "", {}, ""));
    lines.push_back(L(0, "X", "", "", {}, ""));
    // The small layout has no band of this id, and such a line takes up no row on the page.
    lines.push_back(L(0, "UNKNOWN", "", "", {}, "never printed"));
    // 6 rows a page: header, four of the body, footer.
    const auto pages = print::paginate(l, lines, {}, 6);
    // Stops the test here if the count is off, since the checks below index the pages directly.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(texts(pages[0]), (std::vector<std::string>{"HEAD 1/4", "-- heading --", "d1", "d2", "d3", "FOOT"}));
    // The detail band starting a page has its heading above it again.
    EXPECT_EQ(texts(pages[1]), (std::vector<std::string>{"HEAD 2/4", "-- heading --", "d4", "d5", "d6", "FOOT"}));
    // "total" keeps with "x", so both move on when only one row is left.
    EXPECT_EQ(texts(pages[2]), (std::vector<std::string>{"HEAD 3/4", "-- heading --", "d7", "d8", "", "FOOT"}));
    // A short page is filled with blank rows so that the footer stays on its last row.
    EXPECT_EQ(texts(pages[3]), (std::vector<std::string>{"HEAD 4/4", "total", "x", "", "", "FOOT"}));
    // Row 1 of the second page is the repeated heading, which must keep its band's bold; the
    // detail row under it must not pick it up.
    EXPECT_TRUE(pages[1][1].bold);
    EXPECT_FALSE(pages[1][2].bold);
}

TEST(Layout, AHeadingNoLineBringsComesAboveTheFirstLine) {
    const Layout l = parse(kSmall);
    // No H line is passed, so the heading can come only from the heading=H of band D. It stands
    // once, above "a" and not again above "b".
    const auto pages = print::paginate(l, {L(0, "D", "", "", {}, "a"), L(0, "D", "", "", {}, "b")}, {}, 10);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(pages[0])[1], "-- heading --");
    EXPECT_EQ(texts(pages[0])[2], "a");
    EXPECT_EQ(texts(pages[0])[3], "b");
}

TEST(Layout, ABandLongerThanAPageIsSplitAndNoLinesGiveOnePage) {
    const Layout l = parse("width 20\nband B\n| {$rows}\nend\n");
    // One line whose value has five rows, on pages of two rows without header or footer: they
    // split as 2, 2 and 1. The last page is not filled up here, as there is no footer to push
    // down.
    const auto pages = print::paginate(l, {L(0, "B", "", "", {}, "")}, {{"rows", "1\n2\n3\n4\n5"}}, 2);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(texts(pages[2]), (std::vector<std::string>{"5"}));
    // An empty report still gives one page.
    EXPECT_EQ(print::paginate(l, {}, {}, 40).size(), 1u);
}

TEST(Layout, ALongRouteRepeatsItsHeadingsOnEveryPage) {
    const auto r = print::load_layout(print::layout_path("", "ESTIMAT"), "ESTIMAT");
    ASSERT_TRUE(r.layout) << r.error;
    // Sixty ports at 30 rows a page force both the route and the bunker list across page ends.
    const auto pages = print::paginate(*r.layout, printtest::estimate_lines(60), printtest::estimate_values(), 30);
    ASSERT_GE(pages.size(), 3u);
    int route_pages = 0, bunker_pages = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto t = texts(pages[p]);
        EXPECT_EQ(t[0].rfind("NORTHWIND SHIPPING LTD", 0), 0u);
        EXPECT_NE(t.back().find("Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size())),
                  std::string::npos) << t.back();
        // The first body row of a page that continues a list is that list's heading.
        const std::string& first = t[3];
        // The header takes rows 0 to 2, so row 3 opens the body. A route page counts when its
        // heading is there with the column titles directly below.
        if (t[4].rfind("Port                 St Miles", 0) == 0 && first == "ROUTE") ++route_pages;
        if (first == "BUNKER CONSUMPTION") ++bunker_pages;
    }
    EXPECT_GE(route_pages, 2);
    EXPECT_GE(bunker_pages, 1);
}

}  // namespace
