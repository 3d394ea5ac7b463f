// The lists as row models: what each change of the route list tells a view (rows changed
// in place, a rebuild, a row added, removed or moved), the weekend marks and the captions,
// and the other lists kept current by their owners.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "calc/credit.h"
#include "calc/list_models.h"
#include "calc/route.h"
#include "calc/voycur.h"
#include "estimate/route_fixture.h"
#include "support/heard_rows.h"

namespace {

using namespace testing_support;
using calc::list_route;
using engine::Value;

using Heard = testsupport::HeardRows;

// Checks that list changes reach a view as the fitting notice, and that captions, marks and hidden
// columns come out right. The fixture writes a three-point route into the estimate; a list_route
// built on it fills its model at refresh_list(), and an observer on the model keeps each notice as
// text. The route test clears those notes before a step, then reads what that step alone said.
// Point numbers given to the list count from 1, while rows in the notices and the model count from
// 0.
class ListModels : public RouteTest {
protected:
    ListModels() {
        voy().set("z_start", Value(at(2026, 4, 16, 10, 0)));  // a Thursday
        set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dist = 240, .dsport = 1},
                          {.mport = B, .cport = "ANTWERP", .stat = "D", .dist = 5380, .dsport = 1},
                          {.mport = C, .cport = "HAMBURG", .stat = "T", .dist = 300, .dsport = 1}});
    }
    // Trailing blanks are cut so that names compare with plain text; a point just added gives an
    // empty string.
    std::vector<std::string> names(util::RowModel& m) {
        std::vector<std::string> out;
        for (int r = 0; r < m.row_count(); ++r) out.push_back(util::rtrim(m.cell(r, calc::kColName)));
        return out;
    }
};

TEST_F(ListModels, TheRouteListTellsEachChangeAsWhatItIs) {
    list_route list(est());
    Heard heard;
    list.model().add_observer(&heard);
    list.refresh_list(false);
    EXPECT_EQ(heard.said, std::vector<std::string>{"reset"});
    EXPECT_EQ(names(list.model()), (std::vector<std::string>{"SANTOS", "ANTWERP", "HAMBURG"}));

    // Rewritten in place: nothing changed, nothing told; one point changed, its row alone.
    heard.said.clear();
    // With true the rows are rewritten in place and only differences are told; with false, as
    // above, the view hears a reset.
    list.refresh_list(true);
    EXPECT_TRUE(heard.said.empty());
    list.select(2);
    list.set_pexp(1500, false);
    // Point 2 is row 1, and the notice names the first and last row changed.
    EXPECT_EQ(heard.said, std::vector<std::string>{"changed 1-1"});
    EXPECT_EQ(list.model().cell(1, calc::kColPexp), "  1500.00");

    // The recalculation rewrites in place: dates and days change, the rows stay.
    heard.said.clear();
    list.recalc_route();
    ASSERT_FALSE(heard.said.empty());
    // rfind at position 0 tests the beginning of the text: whatever rows are named, each notice
    // must be a change, not a reset or a move.
    for (const auto& s : heard.said) EXPECT_EQ(s.rfind("changed", 0), 0u) << s;

    heard.said.clear();
    list.add_port();
    // One row inserted at row 3, behind the three existing points.
    EXPECT_EQ(heard.said, std::vector<std::string>{"insert 3+1"});
    EXPECT_EQ(list.model().row_count(), 4);

    heard.said.clear();
    list.move_row(1, 3);  // SANTOS after HAMBURG
    ASSERT_FALSE(heard.said.empty());
    // One row from row 0 goes before row 3, counted while it is still in its old place, so SANTOS
    // ends up at row 2. Only the first notice is fixed here; others may follow it.
    EXPECT_EQ(heard.said[0], "move 0+1>3");
    EXPECT_EQ(names(list.model()), (std::vector<std::string>{"ANTWERP", "HAMBURG", "SANTOS", ""}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(list.model().cell(r, calc::kColName), list.rows()[static_cast<size_t>(r)][calc::kColName]);

    heard.said.clear();
    // The deletion asks for confirmation, so the answer must be waiting before the call.
    seat.ui.answers = {data::Answer::yes};
    EXPECT_TRUE(list.delete_row(2));
    ASSERT_FALSE(heard.said.empty());
    EXPECT_EQ(heard.said[0], "remove 1+1");
    EXPECT_EQ(names(list.model()), (std::vector<std::string>{"ANTWERP", "SANTOS", ""}));
    // heard is destroyed before list, so it is taken off while the model still exists.
    list.model().remove_observer(&heard);
}

TEST_F(ListModels, TheRouteListMarksWeekendsAndCaptionsItsColumns) {
    list_route list(est());
    list.refresh_list(false);
    list.recalc_route();
    auto& m = list.model();
    bool red_seen = false;
    for (int r = 0; r < m.row_count(); ++r)
        for (int c : {calc::kColWArr, calc::kColWDep}) {
            const std::string day = util::trim(m.cell(r, c));
            const bool weekend = day == "Sun" || day == "Sat";
            // Remembers that a weekend came up at all; without one the comparison below would pass
            // with no red mark ever tested.
            red_seen = red_seen || weekend;
            EXPECT_EQ(m.mark(r, c) == util::CellMark::red, weekend) << r << " " << day;
        }
    EXPECT_TRUE(red_seen) << "the fixture's route should reach a weekend";
    EXPECT_EQ(m.mark(0, calc::kColName), util::CellMark::none);
    EXPECT_EQ(m.column_count(), calc::kRouteColumns);
    EXPECT_TRUE(m.hidden(calc::kColPort));
    EXPECT_EQ(m.header(calc::kColArr), "ARRIVAL");
    std::vector<std::string> shown;
    for (int c = 0; c < m.column_count(); ++c)
        if (!m.header(c).empty()) shown.push_back(m.header(c));
    // headers() must give the captions of the model from left to right, without the columns that
    // have none.
    EXPECT_EQ(shown, list_route::headers());
    const auto spans = m.header_spans();
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1].first, calc::kColArr);
    // The ARRIVAL caption stands over two columns, beginning at the arrival itself.
    EXPECT_EQ(spans[1].span, 2);
}

// A disk that takes no more: the working table cannot grow, so ADD Port has no point to
// show and the list gets no row.
TEST_F(ListModels, AddPortAddsNoRowWhenThePointCannotBeAdded) {
    list_route list(est());
    list.refresh_list(false);
    Heard heard;
    // Added after the first refresh, so its reset is not heard and an empty record below means
    // that add_port() told nothing.
    list.model().add_observer(&heard);
    const auto dbf = est().tmp_est().path();
    const auto size = std::filesystem::file_size(dbf);
    // By default this signal ends the process when a write passes the file size limit; ignored, it
    // lets the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // The limit is the table's present size, so one more record cannot fit. Only the soft limit is
    // lowered, which allows it to be raised again afterwards.
    tight.rlim_cur = size;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    list.add_port();
    // The limit holds for the whole process, so it is restored before any check that could leave
    // the test early.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(list.model().row_count(), 3);
    EXPECT_TRUE(heard.said.empty());
    ASSERT_NE(seat.ui.last_message(), nullptr);
    EXPECT_EQ(seat.ui.last_message()->text.rfind("Not stored: ", 0), 0u);
    list.model().remove_observer(&heard);
}

TEST_F(ListModels, TheRatesAndCreditListsFollowTheirOwners) {
    inst.add("curvest.dbf", {{"val_estvoy", std::string("    ")}, {"val_name", std::string("EUR")}, {"val_cur", 1.08}});
    calc::VoyCurList rates(est());
    Heard heard;
    rates.model().add_observer(&heard);
    rates.refresh_list();
    ASSERT_EQ(rates.model().row_count(), 1);
    EXPECT_EQ(rates.model().cell(0, 1), "      1.08000000000");
    EXPECT_TRUE(rates.change_rate(1.1));
    EXPECT_EQ(rates.model().cell(0, 1), "      1.10000000000");
    // Only the last notice is read, since the refresh before it was heard as well.
    EXPECT_EQ(heard.said.back(), "changed 0-0");
    rates.model().remove_observer(&heard);

    calc::CreditCalc credit;
    credit.tot_credit = 1200;
    credit.years = 1;
    credit.net30 = 500;
    ASSERT_TRUE(credit.calc_credit(engine::Date::from_ymd(2026, 4, 15)));
    // One year gives twelve monthly rows, and a start in April puts May first.
    ASSERT_EQ(credit.model().row_count(), 12);
    EXPECT_EQ(credit.model().cell(0, 0), "May");
    EXPECT_EQ(credit.model().cell(0, 2), credit.row_text(0)[2]);
    EXPECT_EQ(credit.model().header(5), "Total Payment");
    credit.years = 0;
    EXPECT_FALSE(credit.calc_credit(engine::Date::from_ymd(2026, 4, 15)));
    // A failed calculation also empties the model, so the twelve rows from before do not stay on
    // view.
    EXPECT_EQ(credit.model().row_count(), 0);
}

// The Cargo window's lists and the distances chain: their captions over the columns shown,
// a caption spanning a rate and its unit, the codes and record numbers hidden.
TEST(ListModelColumns, CargoPortsCargoesAndTheChain) {
    struct Case {
        calc::ListModel model;
        int columns;
        std::vector<int> hidden;
        std::vector<std::string> captions;
    } cases[] = {
        {calc::cargo_ports_model(), 11, {0, 10},
         {"PORT ", "L/D", "Qtty", " Unit", "L / D  Rate", "LayTIME", "PortExpenses", "Currency"}},
        {calc::cargo_list_model(), 10, {0, 8},
         {"Cargo", "Qtty", " Unit", "Currency", "Freight RATE", " Unit", "GROSS Freight", "% Comm"}},
        {calc::distance_chain_model(), 3, {2}, {"Port", "Miles"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.captions[0]);
        EXPECT_EQ(c.model.column_count(), c.columns);
        std::vector<int> hidden;
        std::vector<std::string> captions;
        for (int col = 0; col < c.model.column_count(); ++col) {
            if (c.model.hidden(col)) hidden.push_back(col);
            // A column under a spanning caption has none of its own: the ports list has 11
            // columns, 2 hidden and 9 shown, but 8 captions.
            if (!c.model.header(col).empty()) captions.push_back(c.model.header(col));
        }
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(captions, c.captions);
    }
    const auto spans = cases[0].model.header_spans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].caption, "L / D  Rate");
    // The span covers columns 5 and 6, the rate and its unit.
    EXPECT_EQ(spans[0].first, 5);
    EXPECT_EQ(spans[0].span, 2);
}

}  // namespace
