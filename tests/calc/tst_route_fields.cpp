// The field rules of the route list: what an edit of one field of the selected row does to
// the others, to its route point and to the rest of the estimate.

#include <gtest/gtest.h>

#include "calc/results.h"
#include "calc/route.h"
#include "data/layouts.h"
#include "estimate/route_fixture.h"

namespace {

using namespace testing_support;
using calc::list_route;
using engine::Value;

const std::string S = std::string("\x10\x10\x10\x53");

class RouteFields : public RouteTest {
protected:
    RouteFields() {
        inst.add_terms("SHINC", "", 0, "", 0, 1);
        est().voy.set("z_vessel", Value(std::string("OCEAN STAR")));
    }
    // This year's port expenses with one canal transit for the vessel.
    void add_canal_transit(const std::string& vessel) {
        const auto layout = data::port_expenses_table(2026);
        ASSERT_TRUE(engine::Table::create(inst.path(layout.file), layout.fields));
        inst.add(layout.file, {{"d_port", std::string("SUEZ")}, {"d_vessel", vessel}, {"d_ds", 0.0},
                               {"d_hs", 14.0}, {"d_min", 30.0}, {"d_am_dm", 250000.0}});
    }
};

TEST_F(RouteFields, ACanalTakesItsTransitFromThisYearsPortExpenses) {
    add_canal_transit("OCEAN STAR");
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L"},
                      {.mport = S, .cport = "SUEZ", .stat = " ", .arr = at(2026, 4, 20, 6, 0)}});
    list_route list(est());
    list.refresh_list(false);
    list.select(2);
    EXPECT_TRUE(list.stat_enabled());
    list.valid_stat("C");
    auto r = route(est());
    EXPECT_EQ(r[1].text("stat"), "C");
    EXPECT_DOUBLE_EQ(r[1].number("dsport"), 0.604);  // 14 hours 30 minutes
    EXPECT_DOUBLE_EQ(r[1].number("pexp_am"), 250000);
    EXPECT_EQ(r[1].text("pexp_cur"), "USD");
    EXPECT_EQ(r[1].datetime("dep"), at(2026, 4, 20, 20, 30));
    EXPECT_EQ(r[1].text("wdep"), "Mon");
    EXPECT_EQ(list.rows()[1][calc::kColPexp], "250000.00");
    EXPECT_EQ(list.fields().mcur, "USD");
}

TEST_F(RouteFields, ACanalWithoutATransitForTheVesselDepartsOnArrival) {
    add_canal_transit("OTHER SHIP");
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L"},
                      {.mport = S, .cport = "SUEZ", .stat = " ", .arr = at(2026, 4, 20, 6, 0)}});
    list_route list(est());
    list.refresh_list(false);
    list.select(2);
    list.valid_stat("c");
    auto r = route(est());
    EXPECT_EQ(r[1].text("stat"), "C");
    EXPECT_EQ(r[1].number("dsport"), 0);
    EXPECT_EQ(r[1].number("pexp_am"), 0);
    EXPECT_EQ(r[1].datetime("dep"), at(2026, 4, 20, 6, 0));
}

TEST_F(RouteFields, TheFirstArrivalSetsTheStartOrTheFirstLeg) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dist = 240, .dep = at(2026, 4, 20, 18, 0)}});
    list_route list(est());
    list.refresh_list(false);

    // No start: the start is put the leg's sailing time before the arrival (240 miles at
    // 10 knots), and the leg's sea days are that day, so the result counts its fuel at once.
    est().voy.set("z_start", Value(engine::DateTime{}));
    est().voy.set("z_cb1", Value(20.0));
    list.valid_arr(at(2026, 4, 17, 10, 0));
    EXPECT_EQ(est().voy.datetime("z_start"), at(2026, 4, 16, 10, 0));
    auto r = route(est());
    EXPECT_EQ(r[0].number("dssea"), 1);
    const calc::VoyageResult result = calc::voyage_result(est(), calc::no_rates(), calc::Pass::route);
    EXPECT_EQ(result.totals.ballast_days, 1);
    EXPECT_EQ(result.totals.fuel1_total, 20);
    EXPECT_EQ(r[0].text("warr"), "Fri");
    EXPECT_DOUBLE_EQ(r[0].number("dsport"), 3.333);
    EXPECT_EQ(list.rows()[0][calc::kColDist], "   240");  // six wide when the arrival writes it

    // With a start: the sea days follow, and the distance from them.
    list.valid_arr(at(2026, 4, 18, 10, 0));
    r = route(est());
    EXPECT_DOUBLE_EQ(r[0].number("dssea"), 2);
    EXPECT_DOUBLE_EQ(r[0].number("dist"), 480);
    // A distance the field cannot hold is dropped: 46 days at 99.9 knots.
    est().voy.set("z_sb1", Value(99.9));
    list.valid_arr(at(2026, 6, 1, 10, 0));
    EXPECT_DOUBLE_EQ(route(est())[0].number("dssea"), 46);
    EXPECT_EQ(route(est())[0].number("dist"), 0);
}

TEST_F(RouteFields, ADepartureGivesThePortDaysAndTheNextLegsSeaDays) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .arr = at(2026, 4, 17, 10, 0)},
                      {.mport = B, .cport = "ANTWERP", .stat = "D", .arr = at(2026, 4, 30, 0, 0)}});
    list_route list(est());
    list.refresh_list(false);
    list.valid_dep(at(2026, 4, 19, 16, 0));
    auto r = route(est());
    EXPECT_DOUBLE_EQ(r[0].number("dsport"), 2.25);
    EXPECT_EQ(r[0].text("wdep"), "Sun");
    EXPECT_DOUBLE_EQ(r[1].number("dssea"), 10.333);
    EXPECT_EQ(list.rows()[1][calc::kColDsSea], " 10.333");
}

TEST_F(RouteFields, EnteringAnEmptyDepartureOfALoadPortWalksItsLaytime) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .arr = at(2026, 4, 17, 10, 0), .qty = 36,
                       .unit = "MT", .ldrate = 36, .ldred = "TTLH", .lterm = "SHINC"},
                      {.mport = B, .cport = "ANTWERP", .stat = "B", .arr = at(2026, 4, 30, 0, 0), .dsport = 0.5}});
    list_route list(est());
    list.refresh_list(false);
    list.enter_dep();
    EXPECT_EQ(route(est())[0].datetime("dep"), at(2026, 4, 18, 22, 0));  // 36 hours in total
    list.select(2);
    list.enter_dep();
    EXPECT_EQ(route(est())[1].datetime("dep"), at(2026, 4, 30, 12, 0));
}

TEST_F(RouteFields, EnteringAnEmptyArrivalLooksUpTheLeg) {
    inst.add_distance(B, A, 1200);
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dep = at(2026, 4, 20, 18, 0)},
                      {.mport = B, .cport = "ANTWERP", .stat = "D"}});
    list_route list(est());
    list.refresh_list(false);
    list.select(2);
    list.enter_arr();
    auto r = route(est());
    EXPECT_EQ(r[1].number("dist"), 1200);
    EXPECT_EQ(r[1].datetime("arr"), at(2026, 4, 24, 22, 0));  // laden at 12 knots
    EXPECT_DOUBLE_EQ(r[1].number("dssea"), 4.167);
}

TEST_F(RouteFields, DaysModeFieldsFillEachOther) {
    est().voy.set("z_cal_ds", Value(std::string("D")));
    inst.add_terms("SATPMSHEX", "SAT", 12, "MON", 8, 168.0 / 124.0);
    inst.add_distance(A, B, 1200);
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .qty = 16000, .unit = "MT", .ldrate = 8000,
                       .ldred = "MT/D", .lterm = "SATPMSHEX"},
                      {.mport = B, .cport = "ANTWERP", .stat = "D"}});
    list_route list(est());
    list.refresh_list(false);
    EXPECT_TRUE(list.dist_enabled());
    list.valid_dist(240);
    EXPECT_DOUBLE_EQ(route(est())[0].number("dssea"), 1);
    list.valid_dssea(1.5);
    EXPECT_DOUBLE_EQ(route(est())[0].number("dist"), 360);
    list.enter_dsport();
    EXPECT_DOUBLE_EQ(route(est())[0].number("dsport"), 2.71);

    list.select(2);
    EXPECT_FALSE(list.dist_enabled());
    EXPECT_FALSE(list.stat_enabled());
    list.enter_dssea();
    EXPECT_DOUBLE_EQ(route(est())[1].number("dssea"), 4.167);
    EXPECT_DOUBLE_EQ(route(est())[1].number("dist"), 1200);
}

TEST_F(RouteFields, PortExpensesCurrencyAndPort) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L"}, {.mport = B, .cport = "ANTWERP", .stat = "T"}});
    inst.add_rate("EUR", util::make_date(2026, 4, 15), 1.08);
    int cargo_told = 0;
    list_route list(est());
    list.cargo_refresh = [&] { ++cargo_told; };
    list.refresh_list(false);
    list.select(2);

    list.set_pexp(12500.5, false);
    list.set_cur("EUR");
    auto r = route(est());
    EXPECT_DOUBLE_EQ(r[1].number("pexp_am"), 12500.5);
    EXPECT_EQ(r[1].text("pexp_cur"), "EUR");
    EXPECT_EQ(inst.records("curvest.dbf").size(), 1u);  // the rate is fixed at once
    EXPECT_EQ(cargo_told, 2);
    // Picked from the reference: the amount is in the base currency.
    list.set_pexp(9000, true);
    EXPECT_EQ(route(est())[1].text("pexp_cur"), "USD");
    EXPECT_EQ(list.rows()[1][calc::kColCur], "USD");
    // The same amount again changes nothing.
    list.set_pexp(9000, false);
    EXPECT_EQ(cargo_told, 3);

    // A new port on a load port tells the Cargo window; on an other call it does not.
    list.set_port(S, "ROTTERDAM");
    EXPECT_EQ(route(est())[1].text("mport"), S);
    EXPECT_EQ(util::trim(route(est())[1].text("cport")), "ROTTERDAM");
    EXPECT_EQ(cargo_told, 3);
    list.select(1);
    list.set_port(S, "ROTTERDAM");
    EXPECT_EQ(cargo_told, 4);
}

TEST_F(RouteFields, AddPortAndDelete) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L"}, {.mport = B, .cport = "ANTWERP", .stat = "D"}});
    est().mkod_est = std::string("\x10\x10\x10\x20");
    list_route list(est());
    list.refresh_list(false);
    list.add_port();
    EXPECT_EQ(list.selected(), 3);
    EXPECT_TRUE(list.focus_port());
    auto r = route(est());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].number("num_point"), 3);
    EXPECT_EQ(r[2].text("kod_est"), est().mkod_est);
    EXPECT_EQ(util::trim(r[2].text("stat")), "");

    // The Cargo window finds its ports by their numbers: when it is told, the points after
    // the deleted one must already carry their new numbers, or its rows would edit the
    // wrong points.
    std::vector<double> cargo_saw;
    list.cargo_refresh = [&] {
        cargo_saw.clear();
        for (const auto& p : route(est())) cargo_saw.push_back(p.number("num_point"));
    };
    seat.ui.answers = {data::Answer::no, data::Answer::yes};
    EXPECT_FALSE(list.delete_row(1));
    EXPECT_EQ(route(est()).size(), 3u);
    EXPECT_TRUE(cargo_saw.empty());
    EXPECT_TRUE(list.delete_row(1));
    EXPECT_EQ(seat.ui.messages.back().text, "Delete SANTOS ?");
    EXPECT_EQ(seat.ui.messages.back().title, "Brinmoor ** Delete **");
    r = route(est());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(util::trim(r[0].text("cport")), "ANTWERP");
    EXPECT_EQ(r[0].number("num_point"), 1);
    EXPECT_EQ(r[1].number("num_point"), 2);
    EXPECT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(cargo_saw, (std::vector<double>{1, 2}));
}

TEST_F(RouteFields, ARowWhosePointIsGoneStoresNothing) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L"}, {.mport = B, .cport = "ANTWERP", .stat = "D"}});
    list_route list(est());
    list.refresh_list(false);
    list.select(2);
    // The point behind row 2 was renumbered behind the list's back.
    auto& t = est().tmp_est();
    ASSERT_TRUE(t.go_bottom());
    ASSERT_TRUE(t.replace("num_point", Value(9.0)));
    list.valid_dsport(3);
    ASSERT_FALSE(seat.ui.notices.empty());
    EXPECT_EQ(seat.ui.notices.back(), "         2 NOT FOUND ... ");
    EXPECT_EQ(route(est())[1].number("dsport"), 0);
}

TEST_F(RouteFields, TheStatusFieldMakesNoLoadOrDischargePorts) {
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L"}, {.mport = B, .cport = "ANTWERP", .stat = "T"}});
    list_route list(est());
    list.refresh_list(false);
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {{"b", "B"}, {"L", "B"}, {"D", "B"}, {"X", "B"}, {"T", "T"}, {"", " "}, {"C", "C"}};
    list.select(2);
    for (const auto& k : cases) {
        list.valid_stat(k.typed);
        EXPECT_EQ(route(est())[1].text("stat"), k.stored) << "typed " << k.typed;
    }
    // A load port's status is not the Route window's to change.
    list.select(1);
    EXPECT_FALSE(list.stat_enabled());
    list.valid_stat("T");
    EXPECT_EQ(route(est())[0].text("stat"), "L");
}

TEST_F(RouteFields, AStatusChangeReworksTheLadenLegsBeforeTheRouteIsTimed) {
    // L - T - D: both legs after the load port are laden. A call without status in the
    // middle makes the legs into it and after it ballast, at the ballast speed.
    const std::string C = std::string("\x10\x10\x10\x43");
    inst.add_distance(A, B, 1200);
    inst.add_distance(B, C, 600);
    for (const char* how : {"typed in the status field", "written by another window"}) {
        SCOPED_TRACE(how);
        set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .dist = 240, .dsport = 1},
                          {.mport = B, .cport = "LAS PALMAS", .stat = "T", .dsport = 1},
                          {.mport = C, .cport = "ANTWERP", .stat = "D", .dsport = 1}});
        list_route list(est());
        list.refresh_list(false);
        ASSERT_TRUE(route(est())[2].logical("IsL"));
        if (std::string(how) == "typed in the status field") {
            list.select(2);
            list.valid_stat("");
            EXPECT_FALSE(route(est())[1].logical("IsL"));
            EXPECT_FALSE(route(est())[2].logical("IsL"));
        } else {
            auto& t = est().tmp_est();
            ASSERT_TRUE(t.seek(Value(2.0)));
            ASSERT_TRUE(t.replace("stat", Value(std::string(" "))));
        }
        list.recalc_route();
        // 600 miles at 10 knots: 60 hours, not the 50 of the laden speed.
        EXPECT_DOUBLE_EQ(route(est())[2].number("dssea"), 2.5);
        EXPECT_FALSE(route(est())[2].logical("IsL"));
    }
}

TEST_F(RouteFields, AValueThePointCannotHoldIsRefusedAndTheListShowsThePoint) {
    // A departure typed a year before the arrival: -364.958 days in port do not fit 7.3.
    set_route(est(), {{.mport = A, .cport = "SANTOS", .stat = "L", .arr = at(2026, 4, 17, 10, 0),
                       .dep = at(2026, 4, 19, 10, 0), .dsport = 2}});
    list_route list(est());
    list.refresh_list(false);
    list.valid_dep(at(2025, 4, 17, 11, 0));
    ASSERT_EQ(seat.ui.messages.size(), 1u);
    EXPECT_EQ(seat.ui.messages[0].text.rfind("Not stored: ", 0), 0u) << seat.ui.messages[0].text;
    auto r = route(est());
    EXPECT_EQ(r[0].datetime("dep"), at(2026, 4, 19, 10, 0));
    EXPECT_DOUBLE_EQ(r[0].number("dsport"), 2);
    EXPECT_EQ(list.rows()[0][calc::kColDep], "19.04.2026 10:00");
    EXPECT_EQ(list.fields().dep, at(2026, 4, 19, 10, 0));
}

}  // namespace
