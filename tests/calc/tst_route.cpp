// The route list: laden legs and numbering, the laytime walk, the forward recalculation
// in both modes, and the reordering of points.

#include <gtest/gtest.h>

#include "calc/route.h"
#include "estimate/route_fixture.h"

namespace {

using namespace testing_support;
using calc::list_route;
using engine::Value;

// Shared setup for the route tests: three sets of laytime terms, a fixed voyage start and a
// counter of result refreshes. A test writes its points with set_route, lets a list_route work on
// them, then reads the stored points back with route(est()), so what is checked is mostly the
// stored point and not just the list's own rows.
class Route : public RouteTest {
protected:
    Route() {
        // Saturday 12:00 to Monday 08:00 excepts 44 of the week's 168 hours and leaves 124 that
        // count. The last argument, 168 / 124, is the factor by which days mode stretches laytime
        // instead of walking the calendar.
        inst.add_terms("SATPMSHEX", "SAT", 12, "MON", 8, 168.0 / 124.0);
        inst.add_terms("SHINC", "", 0, "", 0, 1);
        // Sunday 00:00 to Saturday 24:00 leaves no minute that counts. A walk that simply waited
        // for the next countable minute would never end on these terms.
        inst.add_terms("ALLWEEK", "SUN", 0, "SAT", 24, 0);
        // The first leg has no earlier point to sail from, so its arrival is reckoned from this
        // start.
        voy().set("z_start", Value(at(2026, 4, 16, 10, 0)));  // a Thursday
        est().subscribe(estimate::Listener::results, [this](estimate::Refresh r) {
            if (r == estimate::Refresh::res) ++results_refreshed;
        });
    }
    // Counts Refresh::res alone, so an exact value shows how often a recalculation reported new
    // results, whatever other refreshes were sent.
    int results_refreshed = 0;
};

// IsL belongs to the leg that ends at the point, so the entry for a load port describes the
// passage towards it. In L, D, L, D the second load port is reached in ballast and gives false,
// true, false, true.
TEST_F(Route, LadenLegsFollowTheStatusLetters) {
    struct Case {
        std::vector<std::string> stats;
        std::vector<bool> laden;
    };
    // Whether a canal leg is laden depends on what follows it: in L, D, C the ship is empty after
    // D, but in L, D, C, D a later discharge port keeps cargo on board through the canal.
    const Case cases[] = {
        {{"L", "D"}, {false, true}},
        {{"L", "D", "L", "D"}, {false, true, false, true}},
        {{"L", "C", "D"}, {false, true, true}},
        {{"L", "D", "C"}, {false, true, false}},       // no discharge port after the canal
        {{"L", "D", "C", "D"}, {false, true, true, true}},
        {{"L", "D", "B"}, {false, true, false}},
        {{"L", "D", "T"}, {false, true, true}},        // a "T" call never ends the passage
        {{"L", " ", "D"}, {false, false, false}},      // a call without status makes it ballast
        {{"B", "L", "T", "D", "L"}, {false, false, true, true, false}},
    };
    for (const auto& k : cases) {
        // The label names the failing case in the test output; a blank status is written as an
        // underscore so that it can be seen there.
        std::string label;
        for (const auto& s : k.stats) label += s == " " ? "_" : s;
        SCOPED_TRACE(label);
        std::vector<P> points;
        for (const auto& s : k.stats) points.push_back({.stat = s});
        set_route(est(), points);
        list_route list(est());
        list.refresh_list(false);
        auto r = route(est());
        ASSERT_EQ(r.size(), k.laden.size());
        for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].logical("IsL"), k.laden[i]) << "leg " << i + 1;
        EXPECT_EQ(list.rows().size(), k.stats.size());
    }
}

// Gaps in the numbering are closed in route order, so 1, 5, 7 becomes 1, 2, 3. Point 1 already has
// its right number and therefore gives no notice.
TEST_F(Route, PointsAreRenumberedWithANotice) {
    set_route(est(), {{.cport = "SANTOS", .stat = "L", .num = 1},
                      {.cport = "SUEZ", .stat = "C", .num = 5},
                      {.cport = "ANTWERP", .stat = "D", .num = 7}});
    list_route list(est());
    list.refresh_list(false);
    auto r = route(est());
    ASSERT_EQ(r.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[size_t(i)].number("num_point"), i + 1);
    EXPECT_EQ(util::trim(r[2].text("cport")), "ANTWERP");
    EXPECT_EQ(seat.ui.notices, (std::vector<std::string>{"NUM_POINT   5->  2", "NUM_POINT   7->  3"}));
    // selected() counts rows from 1, while rows() is indexed from 0: row 1 is SANTOS and rows()[1]
    // is SUEZ.
    EXPECT_EQ(list.selected(), 1);
    EXPECT_EQ(util::trim(list.fields().port_name), "SANTOS");
    EXPECT_EQ(util::trim(list.rows()[1][calc::kColName]), "SUEZ");
}

TEST_F(Route, AnEmptyRouteGetsItsFirstPoint) {
    ASSERT_TRUE(est().tmp_est().zap());
    // The key is set before the refresh because the point that the refresh creates must carry it
    // as its kod_est.
    est().mkod_est = std::string("\x10\x10\x10\x20");
    list_route list(est());
    list.refresh_list(false);
    auto r = route(est());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].number("num_point"), 1);
    EXPECT_EQ(util::trim(r[0].text("stat")), "");
    EXPECT_EQ(r[0].text("kod_est"), est().mkod_est);
    EXPECT_EQ(list.selected(), 1);
    EXPECT_TRUE(list.focus_port());
}

TEST_F(Route, LayAddWalksTheLaytimeThroughTheWeek) {
    list_route list(est());
    const auto fri10 = at(2026, 4, 17, 10, 0);
    struct Case {
        const char* name;
        engine::DateTime from;
        std::string terms;
        double days;
        engine::DateTime expect;
    };
    // Each case gives a start, a terms code and the days to use up. Ending exactly at Saturday
    // 12:00 stays there: 840 minutes on Friday and 720 on Saturday make the 1560, so the walk must
    // not jump on to Monday 08:00. The 0.001 day is 1.44 minutes, of which one counts. A missing
    // or unknown input gives an empty departure.
    const Case cases[] = {
        // 840 minutes on Friday, 720 on Saturday, none on Sunday, the last 600 from 08:00.
        {"over the week-end", fri10, "SATPMSHEX", 1.5, at(2026, 4, 20, 18, 0)},
        {"inside the excepted period", at(2026, 4, 18, 15, 0), "SATPMSHEX", 0.5, at(2026, 4, 20, 20, 0)},
        {"no excepted period", fri10, "SHINC", 1.5, at(2026, 4, 18, 22, 0)},
        {"ends at midnight", fri10, "SHINC", 14.0 / 24, at(2026, 4, 18, 0, 0)},
        {"ends where the excepted period starts", fri10, "SATPMSHEX", 1560.0 / 1440, at(2026, 4, 18, 12, 0)},
        {"a fraction of a minute is dropped", fri10, "SHINC", 0.001, at(2026, 4, 17, 10, 1)},
        {"terms code padded as a point keeps it", fri10, "SHINC    ", 1, at(2026, 4, 18, 10, 0)},
        {"no days", fri10, "SHINC", 0, {}},
        {"no start", {}, "SHINC", 1, {}},
        {"no terms code", fri10, "", 1, {}},
        {"unknown terms", fri10, "NOSUCH", 1, {}},
        // Nothing of the week counts: the walk ends at once with no departure.
        {"the whole week excepted", fri10, "ALLWEEK", 1, {}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(list.lay_add(k.from, k.terms, k.days), k.expect)
            << k.name << ": " << util::datetime_text(list.lay_add(k.from, k.terms, k.days));
    }
    // The start is taken to the nearest whole minute.
    EXPECT_EQ(list.lay_add(util::make_datetime(2026, 4, 17, 10, 0, 40), "SHINC", 1), at(2026, 4, 18, 10, 1));
}

// Each departure feeds the next arrival, so an error in one point moves every later date. The load
// port has 12000 / 8000 = 1.5 days to walk; the discharge port has the same quantity and rate, but
// without a terms code these are not used.
TEST_F(Route, CalendarModeWalksLaytimeAndKeepsAStayWithoutTerms) {
    inst.add_distance(A, B, 1200);
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dist = 240, .qty = 12000, .unit = "MT",
                       .ldrate = 8000, .ldred = "MT/D", .lterm = "SATPMSHEX"},
                      {.mport = B, .cport = "ANTWERP", .stat = "D", .arr = at(2026, 4, 25, 0, 0),
                       .dep = at(2026, 4, 27, 0, 0), .qty = 12000, .unit = "MT", .ldrate = 8000, .ldred = "MT/D"}});
    list_route list(est());
    list.refresh_list(false);
    list.recalc_route();
    // The points are read again here because the recalculation changes the stored ones.
    auto r = route(est());
    ASSERT_EQ(r.size(), 2u);
    // 240 miles at 10 knots from Thursday 10:00.
    EXPECT_EQ(r[0].datetime("arr"), at(2026, 4, 17, 10, 0));
    EXPECT_EQ(util::trim(r[0].text("warr")), "Fri");
    EXPECT_DOUBLE_EQ(r[0].number("dssea"), 1);
    // 1.5 days of laytime excepting Saturday 12:00 to Monday 08:00.
    EXPECT_EQ(r[0].datetime("dep"), at(2026, 4, 20, 18, 0));
    EXPECT_EQ(util::trim(r[0].text("wdep")), "Mon");
    // The days in port are the calendar time from arrival to departure, excepted hours included:
    // 80 hours, or 3.333 days, for 1.5 days of laytime.
    EXPECT_DOUBLE_EQ(r[0].number("dsport"), 3.333);
    // 1200 miles laden at 12 knots: 100 hours.
    EXPECT_DOUBLE_EQ(r[1].number("dist"), 1200);
    EXPECT_EQ(r[1].datetime("arr"), at(2026, 4, 24, 22, 0));
    EXPECT_DOUBLE_EQ(r[1].number("dssea"), 4.167);
    // No terms: the discharge port keeps its earlier stay of two days.
    EXPECT_EQ(r[1].datetime("dep"), at(2026, 4, 26, 22, 0));
    EXPECT_EQ(util::trim(r[1].text("wdep")), "Sun");
    EXPECT_DOUBLE_EQ(r[1].number("dsport"), 2);
    // The whole recalculation is reported once, not once for each point.
    EXPECT_EQ(results_refreshed, 1);
    EXPECT_EQ(list.rows()[1][calc::kColArr], "24.04.2026 22:00");
    EXPECT_EQ(list.rows()[1][calc::kColDsSea], "  4.167");
    // The stored distance answers the lookup, so the person is not asked.
    EXPECT_TRUE(seat.ui.distance_requests.empty());
}

// In this mode the laytime is multiplied by the factor of the terms rather than walked through the
// week. The 9 days entered for the load port must give way to the computed value, while the
// discharge port, having no laytime, keeps its 1.25.
TEST_F(Route, DaysModeMultipliesTheLaytime) {
    voy().set("z_cal_ds", Value(std::string("D")));
    inst.add_distance(A, B, 1200);
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dist = 240, .dsport = 9, .qty = 16000,
                       .unit = "MT", .ldrate = 8000, .ldred = "MT/D", .lterm = "SATPMSHEX"},
                      {.mport = B, .cport = "ANTWERP", .stat = "D", .dsport = 1.25}});
    list_route list(est());
    list.refresh_list(false);
    // The arrival column is hidden, yet arrivals and departures are still stored, as the checks on
    // their difference below show.
    EXPECT_FALSE(list.column_visible(calc::kColArr));
    EXPECT_TRUE(list.dsport_enabled());
    list.recalc_route();
    auto r = route(est());
    // 2.00 days allowed times 168 / 124: 2.7097 days, stored as 2.710.
    EXPECT_DOUBLE_EQ(r[0].number("dsport"), 2.71);
    // The departure follows from the unrounded 2.70968 days. Taking the stored 2.710 would put it
    // about 28 seconds later, well outside this tolerance of roughly one second.
    EXPECT_NEAR(util::days_between(r[0].datetime("arr"), r[0].datetime("dep")), 2 * 168.0 / 124.0, 1e-5);
    // Without laytime the entered days in port stay.
    EXPECT_DOUBLE_EQ(r[1].number("dsport"), 1.25);
    EXPECT_NEAR(util::days_between(r[1].datetime("arr"), r[1].datetime("dep")), 1.25, 1e-6);
}

TEST_F(Route, RecalculatingFromAPointLeavesTheEarlierOnesAlone) {
    inst.add_distance(A, B, 1200);
    // Stored from C to B but needed for the leg from B to C: a distance serves both directions.
    inst.add_distance(C, B, 600);
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dist = 999, .arr = at(2026, 4, 1, 0, 0),
                       .dep = at(2026, 4, 3, 6, 0), .dsport = 2.25},
                      {.mport = B, .cport = "ANTWERP", .stat = "D", .arr = at(2026, 4, 10, 0, 0),
                       .dep = at(2026, 4, 11, 0, 0), .dsport = 1},
                      {.mport = C, .cport = "HAMBURG", .stat = "B", .dsport = 0.5}});
    list_route list(est());
    list.refresh_list(false);
    // Taken after the refresh, so that the comparison shows the effect of the recalculation alone.
    const auto before = route(est());

    // From the arrival of point 2: its departure and everything after follow.
    list.select(2);
    list.recalc_from_arrival();
    auto r = route(est());
    EXPECT_EQ(r[0].datetime("arr"), before[0].datetime("arr"));
    EXPECT_EQ(r[0].datetime("dep"), before[0].datetime("dep"));
    EXPECT_EQ(r[0].number("dist"), 999);
    // The entered arrival is the starting point and is not recomputed; sailing 100 hours from the
    // departure of point 1 would have given 7 April 10:00.
    EXPECT_EQ(r[1].datetime("arr"), at(2026, 4, 10, 0, 0));
    EXPECT_EQ(r[1].datetime("dep"), at(2026, 4, 11, 0, 0));
    // 600 miles in ballast after the discharge port at 10 knots: 60 hours.
    EXPECT_EQ(r[2].datetime("arr"), at(2026, 4, 13, 12, 0));
    EXPECT_EQ(r[2].datetime("dep"), at(2026, 4, 14, 0, 0));

    // From the departure of point 1: the next arrival follows from it.
    list.select(1);
    list.recalc_from_departure();
    r = route(est());
    EXPECT_EQ(r[0].datetime("dep"), at(2026, 4, 3, 6, 0));
    EXPECT_EQ(r[1].datetime("arr"), at(2026, 4, 7, 10, 0));  // 100 hours laden
    EXPECT_EQ(r[1].datetime("dep"), at(2026, 4, 8, 10, 0));  // its stay of one day carries over
    EXPECT_EQ(results_refreshed, 2);
}

TEST_F(Route, AnUnknownDistanceIsAskedAndAZeroLegArrivesAtTheDeparture) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dist = 240, .dsport = 1},
                      {.mport = B, .cport = "ANTWERP", .stat = "D", .dsport = 1},
                      {.mport = C, .cport = "HAMBURG", .stat = "T", .dsport = 1}});
    inst.add_port(A, "SANTOS");
    inst.add_port(B, "ANTWERP");
    // Answers for the two legs that have no stored distance. The first leg needs none, as it has
    // no port before it and keeps its entered 240 miles.
    seat.ui.distances = {{1200, false}, {0, false}};
    list_route list(est());
    list.refresh_list(false);
    list.recalc_route();
    auto r = route(est());
    ASSERT_EQ(seat.ui.distance_requests.size(), 2u);
    EXPECT_EQ(seat.ui.distance_requests[0].from_name, "SANTOS");
    EXPECT_EQ(r[1].number("dist"), 1200);
    EXPECT_EQ(r[2].number("dist"), 0);
    EXPECT_EQ(r[2].number("dssea"), 0);
    EXPECT_EQ(r[2].datetime("arr"), r[1].datetime("dep"));
    // Both answers were given with false, so neither distance is added to the table.
    EXPECT_TRUE(inst.records("distport.dbf").empty());
}

TEST_F(Route, DraggingTheThirdRowToTheTopRenumbersAndRecomputesTheLegs) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L"},
                      {.mport = B, .cport = "ANTWERP", .stat = "D"},
                      {.mport = C, .cport = "LAS PALMAS", .stat = " "}});
    int cargo_told = 0;
    list_route list(est());
    list.cargo_refresh = [&] { ++cargo_told; };
    list.refresh_list(false);
    list.select(3);
    // Rows are counted from 1 here as well. The order L, D, blank becomes blank, L, D, so the
    // laden leg has to move along with ANTWERP.
    list.move_row(3, 1);
    auto r = route(est());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(util::trim(r[0].text("cport")), "LAS PALMAS");
    EXPECT_EQ(util::trim(r[1].text("cport")), "SANTOS");
    EXPECT_EQ(util::trim(r[2].text("cport")), "ANTWERP");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[size_t(i)].number("num_point"), i + 1);
    EXPECT_FALSE(r[1].logical("IsL"));
    EXPECT_TRUE(r[2].logical("IsL"));
    EXPECT_EQ(util::trim(list.rows()[0][calc::kColName]), "LAS PALMAS");
    // The selection follows the moved point to its new row instead of staying on row 3.
    EXPECT_EQ(list.selected(), 1);
    EXPECT_EQ(util::trim(list.fields().port_name), "LAS PALMAS");
    // The refresh, the selection and the move together call the callback once.
    EXPECT_EQ(cargo_told, 1);
}

}  // namespace
