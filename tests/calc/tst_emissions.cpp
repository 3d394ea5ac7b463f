// Emissions and emission allowances of the voyage result, worked by hand on the real working
// tables and real reference tables (fuel types with their factors, ports, countries with
// their flag). Sea fuel 20 t a day (laden and ballast), port fuel 4 t a day.

#include <gtest/gtest.h>

#include "calc/results.h"
#include "calc_fixture.h"
#include "util/numbers.h"

using namespace calc;
using calc_testing::CalcSeat;
using calc_testing::Fields;

namespace {

// Checks how a voyage's fuel turns into CO2, how much of it falls in scope and what the allowances
// cost. The constructor fills the reference tables and then the voyage; a test adds route points
// with call(), overrides voyage fields through voy() and reads the figures from result(). Each
// result() runs a new Resultsm over the same estimate, so a field changed between two calls shows
// in the second result and leaves the first as it was. A port is in scope through its country's
// flag.
struct Seat : CalcSeat {
    Seat() {
        tables.append("OILTYPE", {{"kod", "OIL"}, {"name", "CO2 ONLY"}, {"co2", 3.0}});
        // The same CO2 factor as OIL, so switching to GAS changes only what CH4 and N2O add.
        tables.append("OILTYPE", {{"kod", "GAS"}, {"name", "ALL GASES"}, {"co2", 3.0}, {"ch4", 0.001}, {"n2o", 0.001}});
        for (const auto& [code, eu] : std::vector<std::pair<std::string, bool>>{{"SI", true}, {"ES", true}, {"EG", false}, {"TR", false}})
            tables.append("KLASVAL", {{"kod_count", code}, {"kod_val", "EUR"}, {"eu_ets", eu}});
        for (const auto& [code, country] : std::vector<std::pair<std::string, std::string>>{
                 {"KOPR", "SI"}, {"LPAL", "ES"}, {"SUEZ", "EG"}, {"IZMR", "TR"}, {"MERS", "TR"}})
            tables.append("PORTS", {{"kod_port", code}, {"name_port", code}, {"kod_cntry", country}});
        fix_rate("EUR", 1.1);
        voy({{"z_cl1", 20.0}, {"z_cb1", 20.0}, {"z_con1", 4.0}, {"z_bunktyp", "OIL"}, {"z_eua_pr", 80.0}});
    }
    // A route point at `port`, reached in `year`.
    void call(int num, const std::string& port, const std::string& stat, double sea, double berth, int year = 2026) {
        // The point number doubles as the day of March, so arrivals follow the route order; the
        // sea days do not enter into the date.
        point(num, {{"mport", port}, {"stat", stat}, {"dssea", sea}, {"isl", true}, {"dsport", berth},
                    {"arr", util::make_datetime(year, 3, num, 0, 0)}});
    }
    VoyageResult result() {
        Resultsm r(*est, "RESULTS");
        // EXPECT, because ASSERT returns without a value and does not compile in a function that
        // returns a result.
        EXPECT_TRUE(r.resultsm());
        return r.result;
    }
};

}  // namespace

TEST(Emissions, FromOutsideToAPortInScopeHalfThePassageAllTheBerth) {
    Seat seat;
    seat.call(1, "IZMR", "L", 0, 2);   // 8 t at berth outside: 0
    seat.call(2, "KOPR", "D", 10, 3);  // 200 t at sea, half; 12 t at berth, all
    const VoyageResult r = seat.result();
    const Emissions& e = r.emissions;
    // 10 sea days x 20 t + 5 port days x 4 t; at 3 t of CO2 a tonne that makes 660.
    EXPECT_EQ(e.fuel, 220);
    EXPECT_EQ(e.co2, 660);
    EXPECT_EQ(e.fuel_in_scope, 112);
    EXPECT_EQ(e.co2_in_scope, 336);
    EXPECT_EQ(e.allowances, 336);
    EXPECT_EQ(e.points[0].allowances, 0);
    EXPECT_EQ(e.points[1].fuel_in_scope, 112);
    EXPECT_EQ(e.cost, 29568);  // 336 x EUR 80 x 1.10
    EXPECT_TRUE(e.counted);

    // Left out of the voyage costs, the cost changes nothing else.
    seat.voy({{"z_eua_exc", true}});
    const VoyageResult out = seat.result();
    EXPECT_EQ(out.emissions.cost, 29568);
    EXPECT_FALSE(out.emissions.counted);
    // The Results window shows the cost beside the other costs only while it is counted.
    EXPECT_EQ(results_view(r, nullptr).TxtEtsCost, 29568);
    EXPECT_EQ(results_view(out, nullptr).TxtEtsCost, 0);
    EXPECT_DOUBLE_EQ(r.totals.voyage_costs, out.totals.voyage_costs + 29568);
    EXPECT_DOUBLE_EQ(r.totals.gross_surplus, out.totals.gross_surplus - 29568);
    // The daily figures move by the cost spread over the voyage days, and the days of the first
    // result serve both sides.
    EXPECT_DOUBLE_EQ(r.totals.tc_equiv, out.totals.tc_equiv - 29568 / r.totals.total_days);
    EXPECT_DOUBLE_EQ(r.totals.daily_net, out.totals.daily_net - 29568 / r.totals.total_days);
}

TEST(Emissions, BetweenTwoPortsInScopeACanalAndABunkeringCallOnTheWayAreInFull) {
    Seat seat;
    seat.call(1, "KOPR", "L", 0, 1);
    seat.call(2, "SUEZ", "C", 5, 1);
    seat.call(3, "IZMR", "B", 2, 0.5);
    seat.call(4, "LPAL", "D", 3, 2);
    const Emissions e = seat.result().emissions;
    EXPECT_EQ(e.fuel, 218);  // 10 sea days x 20 + 4.5 port days x 4
    EXPECT_EQ(e.fuel_in_scope, 218);
    // All 218 t x 3; halving a leg because SUEZ or IZMR lies outside would give less.
    EXPECT_EQ(e.allowances, 654);
}

TEST(Emissions, NothingInScopeWithoutAPortOfCallInTheArea) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, std::string, double, double>> calls;
    };
    for (const auto& c : std::vector<Case>{
             {"no port in scope", {{"IZMR", "L", 0, 2}, {"SUEZ", "C", 4, 1}, {"MERS", "D", 3, 2}}},
             {"a bunkering call in scope only", {{"IZMR", "L", 0, 2}, {"LPAL", "B", 4, 1}, {"MERS", "D", 3, 2}}},
         }) {
        // A new seat for each case, so no route point of the previous one remains.
        Seat seat;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const auto& [port, stat, sea, berth] = c.calls[i];
            seat.call(static_cast<int>(i) + 1, port, stat, sea, berth);
        }
        const VoyageResult r = seat.result();
        // Both routes burn the same: 7 sea days x 20 t + 5 port days x 4 t.
        EXPECT_EQ(r.emissions.fuel, 160) << c.what;
        EXPECT_EQ(r.emissions.fuel_in_scope, 0) << c.what;
        EXPECT_EQ(r.emissions.allowances, 0) << c.what;
        EXPECT_EQ(r.emissions.cost, 0) << c.what;
        // With no allowances to pay for, the user must not be asked for a rate.
        EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::ask_rate), 0) << c.what;
    }
}

TEST(Emissions, ThePhaseInOfTheYearAndTheOtherGasesFrom2026) {
    // CO2e a tonne of GAS: 3 + 0.001 x 28 + 0.001 x 265 = 3.293.
    for (const auto& [year, allowances] : std::vector<std::pair<int, double>>{
             {2023, 0}, {2024, 134.4}, {2025, 235.2}, {2026, 368.816}, {2031, 368.816}}) {
        Seat seat;
        seat.voy({{"z_bunktyp", "GAS"}});
        seat.call(1, "IZMR", "L", 0, 2, year);
        seat.call(2, "KOPR", "D", 10, 3, year);
        const Emissions e = seat.result().emissions;
        // In scope are 100 t at sea and 12 t at berth: 112 x 3 = 336 and 112 x 3.293 = 368.816,
        // whatever the year. The year acts on the allowances alone: 40% of the CO2 in 2024, 70% in
        // 2025, the whole CO2e from 2026.
        EXPECT_EQ(e.co2_in_scope, 336) << year;
        EXPECT_EQ(e.co2e_in_scope, 368.816) << year;
        EXPECT_EQ(e.allowances, allowances) << year;
        // Rounded to two decimals: for 2026, 368.816 x 80 x 1.1 = 32,455.808 becomes 32,455.81.
        EXPECT_EQ(e.cost, util::round_to(allowances * 80 * 1.1, 2)) << year;
    }
}

TEST(Emissions, WithoutAPriceEveryFigureIsTodaysExactly) {
    CalcSeat plain;
    calc_testing::worked_example(plain);
    Resultsm before(*plain.est, "RESULTS");
    ASSERT_TRUE(before.resultsm());

    // The same estimate with factors, ports in scope and no price.
    Seat seat;
    calc_testing::worked_example(seat);
    // Set after the worked example so that these values stand; the 4 t of port fuel from the
    // constructor goes back to 0.
    seat.voy({{"z_eua_pr", 0.0}, {"z_bunktyp", "OIL"}, {"z_con1", 0.0}});
    seat.point(1, {{"mport", "KOPR"}});
    seat.point(2, {{"mport", "LPAL"}});
    Resultsm after(*seat.est, "RESULTS");
    ASSERT_TRUE(after.resultsm());
    // Allowances must arise here, or the zero cost could come from the scope and not from the
    // missing price.
    EXPECT_GT(after.result.emissions.allowances, 0);
    EXPECT_EQ(after.result.emissions.cost, 0);
    EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::ask_rate), 0);
    const VoyageTotals &a = before.totals, &b = after.totals;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {a.voyage_costs, b.voyage_costs}, {a.gross_expenses, b.gross_expenses}, {a.gross_surplus, b.gross_surplus},
             {a.tc_equiv, b.tc_equiv}, {a.daily_net, b.daily_net}, {a.income, b.income}, {a.total_days, b.total_days}})
        EXPECT_EQ(x, y);
    EXPECT_EQ(b.voyage_costs, 235000.00);
    EXPECT_EQ(b.tc_equiv, 765000.00 / 38);
}
