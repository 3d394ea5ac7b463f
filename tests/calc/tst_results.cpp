// The voyage result pass and what each consumer receives, on the real working tables of the
// current estimate and real reference tables.

#include <gtest/gtest.h>

#include <map>

#include "calc/lists.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc/results.h"
#include "calc_fixture.h"

using namespace calc;
using calc_testing::CalcSeat;

using calc_testing::worked_example;

TEST(Results, WorkedExample) {
    CalcSeat seat;
    worked_example(seat);
    Resultsm r(*seat.est, "RESULTS");
    ASSERT_TRUE(r.resultsm());
    const VoyageTotals& t = r.totals;
    EXPECT_EQ(t.income, 1000000.00);
    EXPECT_EQ(t.commission, 25000.00);
    EXPECT_EQ(t.fuel1_cost, 150000.00);
    EXPECT_EQ(t.port_costs, 60000.00);
    EXPECT_EQ(t.gross_expenses, 210000.00);
    EXPECT_EQ(t.voyage_costs, 235000.00);
    EXPECT_EQ(t.total_days, 38);
    EXPECT_EQ(fmt(t.tc_equiv, 12, 2), "    20131.58");  // 765,000.00 / 38
    EXPECT_EQ(t.allowed_load, 4);
    EXPECT_EQ(t.allowed_disch, 5);
    EXPECT_EQ(t.estim_load + t.estim_disch, 8);
}

TEST(Results, ResultsWindowFiguresAndLists) {
    CalcSeat seat;
    worked_example(seat);
    seat.voy({{"z_costqty", 5000.0}, {"z_costval", "EUR"}});
    seat.fix_rate("EUR", 1.1);
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    const ResultsView& v = r.results;
    EXPECT_EQ(v.TxtMiles, 7200);
    EXPECT_EQ(v.TxtTotDs, 38);
    EXPECT_EQ(v.TxtBunkCost, 150000);
    EXPECT_EQ(v.TxtPortCost, 60000);
    EXPECT_EQ(v.TxtCanalCost, 0);
    EXPECT_EQ(v.TxtGrossExp, 210000);
    EXPECT_EQ(v.TxtGrFrt, 1000000);
    EXPECT_EQ(v.TxtComm, 25000);
    EXPECT_EQ(v.TxtGrossSplus, 765000);
    // The running cost comes from the vessel at the estimate's rate: 5,000 EUR x 1.1.
    EXPECT_EQ(v.TxtRun, 5500);
    // Computing writes nothing into the estimate; the window keeps what it showed.
    EXPECT_EQ(seat.est->voy.number("run"), 0);
    EXPECT_TRUE(r.result.running_cost_from_vessel);
    EXPECT_TRUE(calc::keep_running_cost(*seat.est, r.result));
    EXPECT_EQ(seat.est->voy.number("run"), 5500);
    EXPECT_FALSE(calc::keep_running_cost(*seat.est, r.result)) << "kept once, a typed one is never overwritten";
    EXPECT_DOUBLE_EQ(v.TxtDailyNet, 765000.0 / 38 - 5500);

    using Rows = std::vector<ListRow>;
    EXPECT_EQ(v.ListMiles, (Rows{{"Ballast", " 2400"}, {"Laden", " 4800"}}));
    EXPECT_EQ(v.ListSCds, (Rows{{"Ballast", " 10.000"}, {"Laden", " 20.000"}, {"Canal", "  0.000"},
                                {"Other", "  0.000"}}));
    EXPECT_EQ(v.ListAllow, (Rows{{"LOAD (Allowed)", " 4.000"}, {"DISCH(Allowed)", " 5.000"}}));
    // Counted \ estimated: SHINC counts every day; the calendar mode counts from the dates,
    // which this route has not got, so 0.
    EXPECT_EQ(v.ListLDds, (Rows{{"LOAD (Estim)", " 0.000\\ 4.000"}, {"DISCH(Estim)", " 0.000\\ 4.000"}}));
    EXPECT_EQ(v.ListCostDay, (Rows{{"Cost/MT", "    4.20"}, {"Cost/pday", " 5526.32"}}));
    EXPECT_EQ(v.ListBunkCost, (Rows{{"IFO380", " 750.000mt", "150000.0"}}));
    EXPECT_EQ(v.ListPortCost, (Rows{{"Santos              ", " 30000.00"}, {"Rotterdam           ", " 30000.00"}}));
}

TEST(Results, RunningCostTypedByTheUserStays) {
    CalcSeat seat;
    worked_example(seat);
    seat.voy({{"z_costqty", 5000.0}, {"z_costval", "USD"}, {"run", 6200.0}});
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(r.results.TxtRun, 6200);
    EXPECT_DOUBLE_EQ(r.results.TxtDailyNet, 765000.0 / 38 - 6200);
    // Back to 0: the next computation takes the vessel's again.
    seat.voy({{"run", 0.0}});
    r.resultsm();
    EXPECT_EQ(r.results.TxtRun, 5000);
}

TEST(Results, CostCaptionKeepsTheFirstUnit) {
    CalcSeat seat;
    worked_example(seat);
    seat.add_unit("LT", 1.016047);
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    seat.cargo(1, {{"cunit", "LT"}});
    r.resultsm();
    EXPECT_EQ(r.results.ListCostDay[0][0], "Cost/MT");
    EXPECT_EQ(r.results.ListCostDay[0][1], "    4.20");  // the value follows the new quantity
    EXPECT_EQ(r.totals.qty_unit, "LT");
}

TEST(Results, QuantityTotalInTheFirstCargosUnit) {
    CalcSeat seat;
    worked_example(seat);
    seat.add_unit("LT", 1.016047);
    seat.add_unit("BU", 0);
    seat.cargo(2, {{"ccarg", "CORN"}, {"cqty", 1000.0}, {"cunit", "LT"}});
    seat.cargo(3, {{"ccarg", "OATS"}, {"cqty", 999.0}, {"cunit", "BU"}});  // cannot be converted
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_NEAR(r.totals.qty_total, 51016.047, 1e-9);
    EXPECT_EQ(r.totals.qty_unit, "MT");
}

TEST(Results, ExtraDaysBurnLadenAndPortRates) {
    CalcSeat seat;
    seat.voy({{"z_cl1", 30.0}, {"z_cb1", 20.0}, {"z_cl2", 2.0}, {"z_cb2", 1.0}, {"z_con1", 3.0},
              {"z_con2", 0.5}, {"extraseads", 2.0}, {"extrads", 1.0}});
    seat.point(1, {{"stat", "B"}, {"dssea", 5.0}, {"isl", false}});  // no laden leg at all
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(r.totals.fuel1_total, 5 * 20 + 2 * 30 + 1 * 3);
    EXPECT_EQ(r.totals.fuel2_total, 5 * 1 + 2 * 2 + 1 * 0.5);
    EXPECT_EQ(r.totals.total_days, 5 + 2 + 1);
}

TEST(Results, CanalAndOtherCalls) {
    CalcSeat seat;
    // A Cyrillic port name (Windows-1251 bytes) takes its case in the port-cost list too.
    seat.point(1, {{"cport", "\xCD\xCE\xC2\xCE\xD0\xCE\xD1\xD1\xC8\xC9\xD1\xCA"}, {"stat", "L"},
                   {"dsport", 2.0}, {"pexp_am", 1000.0}, {"pexp_cur", "USD"}});
    seat.point(2, {{"stat", "C"}, {"dsport", 1.5}, {"pexp_am", 80000.0}, {"pexp_cur", "USD"}});
    seat.point(3, {{"stat", "T"}, {"dsport", 0.5}, {"pexp_am", 700.0}, {"pexp_cur", "USD"}});
    seat.point(4, {{"stat", ""}, {"dsport", 0.25}, {"pexp_am", 300.0}, {"pexp_cur", "USD"}});
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(r.totals.canal_days, 1.5);
    EXPECT_EQ(r.totals.canal_costs, 80000);
    EXPECT_EQ(r.totals.other_days, 0.75);
    EXPECT_EQ(r.totals.port_costs, 2000);
    EXPECT_EQ(r.totals.estim_load, 2);
    EXPECT_EQ(r.results.ListPortCost[0][0], "\xCD\xEE\xE2\xEE\xF0\xEE\xF1\xF1\xE8\xE9\xF1\xEA        ");
}

TEST(Results, CurrenciesAtTheEstimatesRates) {
    CalcSeat seat;
    seat.fix_rate("EUR", 1.08);
    // 1,234.56 EUR x 1.08 = 1,333.3248 -> 1,333.32; an amount without a currency counts 0
    // without a question; a currency without any rate is asked for, and 0 left counts 0.
    seat.point(1, {{"stat", "L"}, {"pexp_am", 1234.56}, {"pexp_cur", "EUR"}});
    seat.point(2, {{"stat", "D"}, {"pexp_am", 500.0}, {"pexp_cur", ""}});
    seat.point(3, {{"stat", "B"}, {"pexp_am", 800.0}, {"pexp_cur", "NOK"}});
    seat.point(4, {{"stat", "B"}, {"pexp_am", 900.0}, {"pexp_cur", "NOK"}});  // asked once a pass
    seat.cargo(1, {{"grfrt", 100000.0}, {"frtcur", "EUR"}, {"compct", 3.75}});
    seat.ui.rates = {{0, false}};
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::ask_rate), 1);
    EXPECT_EQ(r.totals.port_costs, 1333.32);
    EXPECT_EQ(r.totals.gross_freight, 108000);
    EXPECT_EQ(r.totals.commission, 4050);
    EXPECT_EQ(r.results.ListPortCost[2][1], "     0.00");
    // The next pass asks again: nothing was fixed for NOK.
    seat.ui.rates = {{10.5, false}};
    r.resultsm();
    EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::ask_rate), 2);
    EXPECT_EQ(r.totals.port_costs, 1333.32 + 800 * 10.5 + 900 * 10.5);
}

TEST(Results, NoDaysNoQuantity) {
    CalcSeat seat;
    seat.point(1, {{"pexp_am", 100.0}, {"pexp_cur", "USD"}});
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(r.totals.tc_equiv, 0);
    EXPECT_EQ(r.results.ListCostDay, (std::vector<ListRow>{{"Cost/", ""}, {"Cost/pday", ""}}));
}

TEST(Results, FreightTceAndCreditConsumers) {
    CalcSeat seat;
    worked_example(seat);
    Resultsm tch(*seat.est, "TCH_FRT");
    tch.resultsm();
    EXPECT_EQ(tch.tch.tmp_inc, 1000000);
    EXPECT_EQ(tch.tch.tmp_day, 38);
    EXPECT_EQ(tch.tch.voy_cost, 235000);

    Resultsm credit(*seat.est, "CREDIT");
    credit.credit.TxtRun = 5000;
    credit.resultsm();
    EXPECT_EQ(credit.credit.TxtEquiv, 20131.58);
    EXPECT_DOUBLE_EQ(credit.credit.TxtDailyNet, 15131.58);
    EXPECT_DOUBLE_EQ(credit.credit.TxtNet30, 15131.58 * 30);
    // Neither touches the estimate's running cost.
    EXPECT_EQ(seat.est->voy.number("run"), 0);
}

TEST(Results, DemurrageAndDespatch) {
    CalcSeat seat;
    worked_example(seat);
    seat.voy({{"dem", 12000.0}, {"des", 4000.0}});
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(r.results.TxtGrossSplus, 765000 + 12000 - 4000);
    EXPECT_EQ(r.results.TxtGrossExp, 210000);  // neither is a voyage cost of the window
}

// --- The bunker list

TEST(BunkerList, LadenLegColumns) {
    CalcSeat seat;
    seat.voy({{"z_cl1", 30.0}, {"z_cl2", 2.0}, {"z_bunk_pr", 300.0}, {"z_gas_pr", 600.0}});
    seat.point(1, {{"cport", "SANTOS"}, {"stat", "L"}, {"dssea", 0.0}, {"dsport", 0.0}});
    seat.point(2, {{"cport", "ROTTERDAM"}, {"stat", "D"}, {"dssea", 10.0}, {"isl", true}});
    Resultsm r(*seat.est, "LIST_BUNK");
    r.resultsm();
    ASSERT_EQ(r.bunk.ListBunk.size(), 2u);
    EXPECT_EQ(r.bunk.ListBunk[1], (ListRow{"ROTTERDAM", "D", " 10.00", "300.000/ 20.000", "90000.00/12000.00",
                                           "  0.00", "  0.000/  0.000", "0.00/0.00", "  0.000"}));
    EXPECT_EQ(r.bunk.TxtDs, 10);
    EXPECT_EQ(r.bunk.TxtCs, "300.000/ 20.000");
    EXPECT_EQ(r.bunk.TxtSs, "90000.00/12000.00");
    EXPECT_EQ(r.bunk.TxtSp, "    0.00/    0.00");

}

TEST(BunkerList, PricesAndCaptions) {
    CalcSeat seat;
    seat.voy({{"z_cl1", 30.0}, {"z_cl2", 2.0}, {"z_bunk_pr", 300.0}, {"z_gas_pr", 600.0},
              {"z_bunktyp", "IFO380"}, {"z_gastyp", "MGO"}});
    seat.point(1, {{"cport", "SANTOS"}, {"stat", "L"}, {"dsport", 1.0}});
    seat.point(2, {{"cport", "ROTTERDAM"}, {"stat", "D"}, {"dssea", 10.0}, {"isl", true}});
    list_bunk l(*seat.est);
    l.refresh_list();
    EXPECT_EQ(l.bunk_caption, "IFO380 Price");
    EXPECT_EQ(l.gas_caption, "MGO Price");
    EXPECT_EQ(l.unit_caption, "USD/mt");
    EXPECT_EQ(l.TxtBunk_pr, 300);
    EXPECT_EQ(l.selected, 1);
    EXPECT_EQ(list_bunk::headers().size(), 9u);
    // A new price of the first fuel is stored and re-costs every row and the totals at once.
    l.valid_bunk_pr(310);
    EXPECT_EQ(seat.est->voy.number("z_bunk_pr"), 310);
    EXPECT_EQ(l.list().ListBunk[1][4], "93000.00/12000.00");
    EXPECT_EQ(l.list().TxtSs, "93000.00/12000.00");
    EXPECT_EQ(l.list().TxtSp, "    0.00/    0.00");  // no port fuel at port rates of 0
    // The Results window takes the new price at its next computation.
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(r.totals.fuel1_cost, 300 * 310);
}

TEST(BunkerList, ExtraRowAtLadenRates) {
    CalcSeat seat;
    seat.voy({{"z_cl1", 30.0}, {"z_cb1", 20.0}, {"z_con1", 4.0}, {"z_bunk_pr", 100.0}, {"extraseads", 2.0}});
    seat.point(1, {{"cport", "A"}, {"stat", "B"}, {"dssea", 1.0}});
    Resultsm r(*seat.est, "LIST_BUNK");
    r.res_bunk();
    ASSERT_EQ(r.bunk.ListBunk.size(), 2u);
    EXPECT_EQ(r.bunk.ListBunk[1], (ListRow{"extra", "", "  2.00", " 60.000/  0.000", "6000.00/0.00", "  0.00",
                                           "  0.000/  0.000", "0.00/0.00", "  0.000"}));
    EXPECT_EQ(r.bunk.TxtDs, 3);
    EXPECT_EQ(r.bunk.TxtCs, " 80.000/  0.000");
}

// --- The laytime list

TEST(LaytimeListTest, DaysModeCountsThroughTheMultiplier) {
    CalcSeat seat;
    seat.add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
    seat.point(1, {{"cport", "SANTOS"}, {"stat", "L"}, {"dsport", 2.71}, {"qty", 16000.0},
                   {"unit", "MT"}, {"ldrate", 8000.0}, {"ldred", "MT/D"}, {"lterm", "SATPMSHEX"},
                   {"pexp_am", 1500.0}, {"pexp_cur", "USD"}});
    seat.point(2, {{"cport", "GIBRALTAR"}, {"stat", "B"}, {"dsport", 0.5}});
    list_ds window(*seat.est);
    window.refresh_list("D");
    EXPECT_EQ(window.headers().back(), "PortExp(USD)");
    const LaytimeList& l = window.list();
    ASSERT_EQ(l.ListDS.size(), 2u);
    // 2.710 / 1.3548 = 2.0002, shown as 2.000.
    EXPECT_EQ(l.ListDS[0], (ListRow{"SANTOS", "  2.00", "  2.000 /   2.710", "  1500.00", "USD", "  1500.00"}));
    // Not a load or discharge port: 0.00 allowed, blank counted, no expenses in both columns.
    EXPECT_EQ(l.ListDS[1], (ListRow{"GIBRALTAR", "  0.00", "        /   0.500", "     0.00", "", "     0.00"}));
    // A blank count is as wide as a number: the " / " of every row stands in one column.
    EXPECT_EQ(l.ListDS[1][2].find(" / "), l.ListDS[0][2].find(" / "));
    EXPECT_EQ(l.TxtAllow, 2);
    EXPECT_EQ(l.TxtEst, "  2.000 /   3.210");
    EXPECT_EQ(l.TxtPEXP, 1500);
}

TEST(LaytimeListTest, CalendarModeCountsTheDates) {
    CalcSeat seat;
    seat.add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
    seat.point(1, {{"cport", "SANTOS"}, {"stat", "L"}, {"lterm", "SATPMSHEX"},
                   {"arr", make_datetime(2024, 3, 8, 10, 0)}, {"dep", make_datetime(2024, 3, 11, 10, 0)},
                   {"dsport", 3.0}});
    LaytimeList l = laytime_list(*seat.est, "C");
    EXPECT_EQ(l.ListDS[0][2], "  1.167 /   3.000");
}

TEST(Results, LaytimeThatCannotBeWorkedOut) {
    CalcSeat seat;
    seat.voy({{"z_cal_ds", "D"}});
    // An unknown rate unit gives no allowed days; unknown terms give no counted days; the
    // estimated days are the port days all the same.
    seat.point(1, {{"stat", "L"}, {"dsport", 2.5}, {"qty", 1000.0}, {"unit", "MT"}, {"ldrate", 500.0},
                   {"ldred", "XX/D"}, {"lterm", "NOSUCH"}});
    seat.point(2, {{"stat", "D"}, {"dsport", 1.25}, {"qty", 1000.0}, {"unit", "MT"}, {"ldrate", 500.0},
                   {"ldred", "MT/D"}, {"lterm", ""}});
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    EXPECT_EQ(r.totals.allowed_load, 0);
    EXPECT_EQ(r.totals.counted_load, 0);
    EXPECT_EQ(r.totals.estim_load, 2.5);
    EXPECT_EQ(r.totals.allowed_disch, 2);
    EXPECT_EQ(r.totals.counted_disch, 0);
    EXPECT_EQ(r.totals.estim_disch, 1.25);
    EXPECT_EQ(r.totals.total_days, 3.75);
}

// --- One pass, delivered apart

// The figures of every consumer come from the one result: computing it writes nothing into
// the estimate, later changes of the estimate do not reach it, and the printout's running
// cost and profit are the Results window's.
TEST(Results, OneResultServesEveryConsumer) {
    CalcSeat seat;
    worked_example(seat);
    seat.voy({{"z_costqty", 5000.0}, {"z_costval", "EUR"}});
    seat.fix_rate("EUR", 1.1);
    const VoyageResult r = voyage_result(*seat.est, estimate_rates(*seat.est));
    EXPECT_EQ(seat.est->voy.number("run"), 0);
    EXPECT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.cargoes.size(), 1u);
    EXPECT_EQ(r.running_cost, 5500);

    seat.voy({{"dem", 99999.0}});
    const ResultsView v = results_view(r);
    EXPECT_EQ(v.TxtDem, 0);
    EXPECT_EQ(v.TxtRun, 5500);
    EXPECT_DOUBLE_EQ(v.TxtDailyNet, r.totals.daily_net);
    EXPECT_EQ(tch_inputs(r).tmp_day, 38);
    EXPECT_EQ(credit_fields(r, 5000).TxtEquiv, 20131.58);
    EXPECT_EQ(bunker_list(r).ListBunk.size(), r.points.size());
    EXPECT_EQ(laytime_list(r, "D").ListDS.size(), r.points.size());

    auto pb = print_bas::create(seat.tmp_dir.str(), [] { return std::string("0000001"); });
    ASSERT_TRUE(pb);
    ASSERT_TRUE(write_printout(r, **pb));
    std::map<std::string, std::string> tch;
    for (const auto& l : (*pb)->lines())
        if (l.id == "RES_TCH") tch[util::trim(l.zag)] = l.text;
    EXPECT_EQ(tch["RUNNING COST"], fmt(v.TxtRun, 12, 2));
    EXPECT_EQ(tch["VOYAGE PROFIT"], fmt(v.TxtDailyNet, 12, 2));
}

// The Route window's bunker list converts nothing: it asks for no rate, even of a currency
// the estimate has none for.
TEST(Results, TheBunkerListAsksForNoRate) {
    CalcSeat seat;
    worked_example(seat);
    seat.point(1, {{"pexp_cur", "NOK"}});
    seat.cargo(1, {{"frtcur", "NOK"}});
    list_bunk bunkers(*seat.est);
    bunkers.refresh_list();
    EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::ask_rate), 0);
    EXPECT_EQ(bunkers.model().row_count(), 2);
}
