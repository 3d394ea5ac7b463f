// A whole estimate, end to end, through the classes the windows use: a vessel, a load and a
// discharge port with laytime terms, a canal whose transit comes from this year's port
// expenses, a port expense and the freight in a foreign currency, extra days, demurrage and
// despatch. Every figure below is worked out by hand in the comments.
//
// The voyage (calendar mode, start Monday 05.01.2026 08:00):
//   1 NOVOROSSIYSK "L"  672 mi ballast at 14 kn = 48 h -> arrives Wed 07.01 08:00.
//                       60,000 MT at 20,000 MT/D = 3 days of laytime under SATPMSHEX
//                       (Saturday 12:00 to Monday 08:00 excepted): Wed 16 h + Thu 24 +
//                       Fri 24 + Sat 8 -> departs Sat 10.01 08:00; 3.000 days in port.
//                       Port expenses 45,000.00 EUR at 1.08 = 48,600.00.
//   2 SUEZ CANAL   "C"  1,512 mi laden at 13.5 kn = 112 h -> arrives Thu 15.01 00:00; the
//                       transit 0 d 18 h 30 min = 0.771 days and 250,000.00 come from
//                       PEXP2026 for this vessel -> departs 15.01 18:30.
//   3 SINGAPORE    "D"  5,022 mi laden = 372 h = 15.500 days -> arrives Sat 31.01 06:30.
//                       60,000 MT at 15,000 MT/D = 4 days: Sat 06:30-12:00 5.5 h, Sun none,
//                       Mon 16 h, Tue 24, Wed 24, Thu 24, Fri 2.5 h -> departs Fri 06.02
//                       02:30; 5.833 days in port. Port expenses 38,000.00 USD.
//   Cargo: 60,000 MT WHEAT at 42.50 EUR per MT = 2,550,000.00 EUR x 1.08 = 2,754,000.00;
//   commission 3.75 % = 103,275.00.
//   Extra days: 1.000 at sea, 0.500 in port. Demurrage 15,000.00, despatch 4,000.00, extra
//   expenses 2,500.00. Running cost 5,000 EUR a day = 5,400.00.
//
// Days: ballast 2.000, laden 4.667 + 15.500 = 20.167, canal 0.771, load 3.000, discharge
// 5.833, extra 1.500: total 33.271.
// First fuel VLSFO at 560.00: sea 2 x 26 + 20.167 x 30 = 657.010; port (3 + 0.771 + 5.833)
// x 3 = 28.812; extra 30 + 1.5: 717.322 t = 401,700.32.
// Second fuel MGO at 820.00: sea 22.167 x 0.1 = 2.2167; port 9.604 x 0.2 = 1.9208; extra
// 0.1 + 0.1: 4.3375 -> 4.338 t (the half goes up on the decimal value) = 3,557.16.
// Gross expenses 401,700.32 + 3,557.16 + 86,600.00 + 250,000.00 + 2,500.00 = 744,357.48.
// Voyage costs 744,357.48 + 103,275.00 + 4,000.00 = 851,632.48. Income 2,769,000.00.
// Gross surplus 1,917,367.52 / 33.271 days = T/C equivalent 57,628.79; daily net 52,228.79.

#include <gtest/gtest.h>

#include "util/numbers.h"
#include "util/text.h"
#include "print/table/print_bas.h"
#include "calc/results.h"
#include "calc/route.h"
#include "calc/tch_frt.h"
#include "calc_fixture.h"

using namespace calc;
using calc_testing::CalcSeat;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        out.push_back(text.substr(pos, end - pos));
    return out;
}

class WholeEstimate : public ::testing::Test {
protected:
    void SetUp() override {
        seat.add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
        seat.add_port("NOVO", "NOVOROSSIYSK");
        seat.add_port("SUEZ", "SUEZ CANAL");
        seat.add_port("SING", "SINGAPORE");
        seat.add_distance("NOVO", "SUEZ", 1512);
        seat.add_distance("SING", "SUEZ", 5022);
        seat.add_rate("EUR", seat.today, 1.08);
        seat.tables.append("PEXP2026", {{"d_port", "SUEZ CANAL"}, {"d_vessel", "AURORA"},
                                        {"d_ds", 0.0}, {"d_hs", 18.0}, {"d_min", 30.0},
                                        {"d_am_dm", 250000.0}});

        // The Vessel Details window copies the vessel into the estimate.
        seat.voy({{"z_vessel", "AURORA"}, {"z_sl1", 13.5}, {"z_sb1", 14.0}, {"z_cl1", 30.0},
                  {"z_cb1", 26.0}, {"z_cl2", 0.1}, {"z_cb2", 0.1}, {"z_con1", 3.0}, {"z_con2", 0.2},
                  {"z_bunktyp", "VLSFO"}, {"z_gastyp", "MGO"}, {"z_costqty", 5000.0},
                  {"z_costval", "EUR"}});
        // The bunker list takes the prices, the Route window the start, the Results window
        // the extras.
        seat.voy({{"z_bunk_pr", 560.0}, {"z_gas_pr", 820.0}, {"z_start", make_datetime(2026, 1, 5, 8, 0)},
                  {"extraseads", 1.0}, {"extrads", 0.5}, {"dem", 15000.0}, {"des", 4000.0},
                  {"extracost", 2500.0}});
        // The Cargo window writes the load and discharge ports and the cargo.
        seat.point(1, {{"mport", "NOVO"}, {"cport", "NOVOROSSIYSK"}, {"stat", "L"}, {"qty", 60000.0},
                       {"unit", "MT"}, {"ldrate", 20000.0}, {"ldred", "MT/D"}, {"lterm", "SATPMSHEX"},
                       {"pexp_am", 45000.0}, {"pexp_cur", "EUR"}});
        seat.point(2, {{"mport", "SING"}, {"cport", "SINGAPORE"}, {"stat", "D"}, {"qty", 60000.0},
                       {"unit", "MT"}, {"ldrate", 15000.0}, {"ldred", "MT/D"}, {"lterm", "SATPMSHEX"},
                       {"pexp_am", 38000.0}, {"pexp_cur", "USD"}});
        seat.cargo(1, {{"mcarg", "WHEA"}, {"ccarg", "WHEAT"}, {"cqty", 60000.0}, {"cunit", "MT"},
                       {"frtcur", "EUR"}, {"frtrat", 42.5}, {"frtun", "MT"},
                       {"grfrt", 2550000.0}, {"compct", 3.75}});

        // The Route window: the first leg's distance, the canal added, moved between the
        // two ports and made a canal, then the route recalculated from the start.
        list_route route(*seat.est);
        route.refresh_list(false);
        route.select(1);
        route.valid_dist(672);
        route.add_port();
        route.set_port("SUEZ", "SUEZ CANAL");
        route.move_row(3, 2);
        route.select(2);
        route.valid_stat("C");
        route.recalc_route();
    }
    CalcSeat seat;
};

}  // namespace

TEST_F(WholeEstimate, RouteTimes) {
    const auto points = read_points(*seat.est);
    ASSERT_EQ(points.size(), 3u);
    const char* expect[3][5] = {
        {"L", "07.01.2026 08:00", "Wed", "10.01.2026 08:00", "Sat"},
        {"C", "15.01.2026 00:00", "Thu", "15.01.2026 18:30", "Thu"},
        {"D", "31.01.2026 06:30", "Sat", "06.02.2026 02:30", "Fri"},
    };
    const double dssea[3] = {2.0, 4.667, 15.5}, dsport[3] = {3.0, 0.771, 5.833};
    const bool laden[3] = {false, true, true};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(points[static_cast<size_t>(i)].cport);
        const RoutePoint& p = points[static_cast<size_t>(i)];
        EXPECT_EQ(p.stat, expect[i][0]);
        EXPECT_EQ(datetime_text(p.arr), expect[i][1]);
        EXPECT_EQ(p.warr, expect[i][2]);
        EXPECT_EQ(datetime_text(p.dep), expect[i][3]);
        EXPECT_EQ(p.wdep, expect[i][4]);
        EXPECT_EQ(p.dssea, dssea[i]);
        EXPECT_EQ(p.dsport, dsport[i]);
        EXPECT_EQ(p.isl, laden[i]);
    }
    EXPECT_EQ(points[1].pexp_am, 250000);
    EXPECT_EQ(points[1].pexp_cur, "USD");
}

TEST_F(WholeEstimate, ResultsWindow) {
    Resultsm r(*seat.est, "RESULTS");
    r.resultsm();
    const ResultsView& v = r.results;
    EXPECT_EQ(v.TxtMiles, 7206);
    EXPECT_EQ(fmt(v.TxtTotDs, 7, 3), " 33.271");
    EXPECT_EQ(fmt(v.TxtBunkCost, 9, 2), "405257.48");
    EXPECT_EQ(v.TxtPortCost, 86600);
    EXPECT_EQ(v.TxtCanalCost, 250000);
    EXPECT_EQ(fmt(v.TxtGrossExp, 12, 2), "   744357.48");
    EXPECT_EQ(v.TxtGrFrt, 2754000);
    EXPECT_EQ(v.TxtComm, 103275);
    EXPECT_EQ(fmt(v.TxtGrossSplus, 12, 2), "  1917367.52");
    EXPECT_EQ(fmt(v.TxtEquiv, 11, 2), "   57628.79");
    EXPECT_EQ(v.TxtRun, 5400);
    EXPECT_EQ(fmt(v.TxtDailyNet, 11, 2), "   52228.79");

    using Rows = std::vector<ListRow>;
    EXPECT_EQ(v.ListMiles, (Rows{{"Ballast", "  672"}, {"Laden", " 6534"}}));
    EXPECT_EQ(v.ListSCds, (Rows{{"Ballast", "  2.000"}, {"Laden", " 20.167"}, {"Canal", "  0.771"},
                                {"Other", "  0.000"}}));
    EXPECT_EQ(v.ListAllow, (Rows{{"LOAD (Allowed)", " 3.000"}, {"DISCH(Allowed)", " 4.000"}}));
    EXPECT_EQ(v.ListLDds, (Rows{{"LOAD (Estim)", " 3.000\\ 3.000"}, {"DISCH(Estim)", " 4.000\\ 5.833"}}));
    // 744,357.48 / 60,000 = 12.41 a tonne; / 33.271 = 22,372.56 a day.
    EXPECT_EQ(v.ListCostDay, (Rows{{"Cost/MT", "   12.41"}, {"Cost/pday", "22372.56"}}));
    // 401,700.32 is too wide for 8.2: it shows with one decimal.
    EXPECT_EQ(v.ListBunkCost, (Rows{{"VLSFO", " 717.322mt", "401700.3"}, {"MGO", "   4.338mt", " 3557.16"}}));
    EXPECT_EQ(v.ListPortCost, (Rows{{"Novorossiysk        ", " 48600.00"},
                                    {"Suez canal          ", "250000.00"},
                                    {"Singapore           ", " 38000.00"}}));
    // The rate of EUR was taken from the day's rate and fixed; nobody was asked.
    EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::ask_rate), 0);
}

TEST_F(WholeEstimate, BunkerAndLaytimeLists) {
    Resultsm b(*seat.est, "LIST_BUNK");
    b.resultsm();
    ASSERT_EQ(b.bunk.ListBunk.size(), 4u);
    // Ballast leg: 2 x 26 = 52 t and 0.2 t; in port 3 x 3 = 9 t and 0.6 t. No port of the
    // voyage is in the emissions trading: nothing in scope.
    EXPECT_EQ(b.bunk.ListBunk[0], (ListRow{"NOVOROSSIYSK", "L", "  2.00", " 52.000/  0.200", "29120.00/164.00",
                                           "  3.00", "  9.000/  0.600", "5040.00/492.00", "  0.000"}));
    // The canal: 4.667 x 30 = 140.01 t; 0.771 x 3 = 2.313 t in port.
    EXPECT_EQ(b.bunk.ListBunk[1], (ListRow{"SUEZ CANAL", "C", "  4.67", "140.010/  0.467", "78405.60/382.69",
                                           "  0.77", "  2.313/  0.154", "1295.28/126.44", "  0.000"}));
    EXPECT_EQ(b.bunk.ListBunk[3], (ListRow{"extra", "", "  1.00", " 30.000/  0.100", "16800.00/82.00",
                                           "  0.50", "  1.500/  0.100", "840.00/82.00", "  0.000"}));
    EXPECT_DOUBLE_EQ(b.bunk.TxtDs, 23.167);
    EXPECT_DOUBLE_EQ(b.bunk.TxtDp, 10.104);
    EXPECT_EQ(b.bunk.TxtCs, "687.010/  2.317");  // 657.010 + 30; 2.2167 + 0.1
    EXPECT_EQ(b.bunk.TxtCp, " 30.312/  2.021");  // 28.812 + 1.5; 1.9208 + 0.1

    const LaytimeList l = laytime_list(*seat.est, "C");
    using Rows = std::vector<ListRow>;
    EXPECT_EQ(l.ListDS, (Rows{{"NOVOROSSIYSK", "  3.00", "  3.000 /   3.000", " 45000.00", "EUR", " 48600.00"},
                              {"SUEZ CANAL", "  0.00", "        /   0.771", "250000.00", "USD", "250000.00"},
                              {"SINGAPORE", "  4.00", "  4.000 /   5.833", " 38000.00", "USD", " 38000.00"}}));
    EXPECT_EQ(l.TxtAllow, 7);
    EXPECT_EQ(l.TxtEst, "  7.000 /   9.604");
    EXPECT_EQ(l.TxtPEXP, 336600);
}

TEST_F(WholeEstimate, FreightAndTceTables) {
    TchFrt w(*seat.est);
    w.refresh_list();
    EXPECT_EQ(w.TxtFcur1, "EUR");
    // S = 2,769,000.00 - 851,632.48 - 2,754,000.00 x 0.9625 = -733,357.48; at 42.50 the
    // cargo nets 2,650,725.00: 1,917,367.52 / 33.271 = 57,628.79. Each step of 0.25 adds
    // 60,000 x 0.25 x 1.08 x 0.9625 / 33.271 = 468.65.
    const auto ft = lines_of(w.EdF_T);
    ASSERT_EQ(ft.size(), 12u);
    EXPECT_EQ(ft[0], "       42.50   57628.79");
    EXPECT_EQ(ft[1], "       42.75   58097.44");
    EXPECT_EQ(ft[11], "       45.25   62783.96");
    // The rate a T/C equivalent needs: (851,632.48 + T x 33.271 - 118,275.00) / 0.9625 /
    // 1.08 / 60,000: 11.76 at 0, 11.86 at 200.
    const auto tf = lines_of(w.EdT_F);
    ASSERT_EQ(tf.size(), 12u);
    EXPECT_EQ(tf[0], "      0.00        11.76");
    EXPECT_EQ(tf[1], "    200.00        11.86");
    w.TxtT = 57628.79;
    w.tch_frt("TF");
    EXPECT_EQ(lines_of(w.EdT_F)[0], "  57628.79        42.50");
}

TEST_F(WholeEstimate, PrintoutLines) {
    auto pb = print_bas::create(seat.tmp_dir.str());
    ASSERT_TRUE(pb);
    Resultsm r(*seat.est, "TOOLEST");
    r.print_est(**pb);
    std::vector<PrintLine> rou, bun, res;
    PrintLine car, rou_tot, day_det, res_tot, exp_zag;
    for (const auto& l : (*pb)->lines()) {
        if (l.id == "ROU_DET") rou.push_back(l);
        if (l.id == "BUN_DET") bun.push_back(l);
        if (l.id.rfind("RES_DET", 0) == 0) res.push_back(l);
        if (l.id == "CAR_DET") car = l;
        if (l.id == "ROU_TOT") rou_tot = l;
        if (l.id == "DAY_DET") day_det = l;
        if (l.id == "RES_TOT") res_tot = l;
        if (l.id == "EXP_ZAG") exp_zag = l;
    }
    ASSERT_EQ(rou.size(), 3u);
    EXPECT_EQ(rou[0].text + "|" + rou[0].zag + "|" + rou[0].amo, "NOVOROSSIYSK|L|  672");
    EXPECT_EQ(rou[0].col(2), "07.01.2026 08:00 Wed");
    EXPECT_EQ(rou[0].col(3), "60000.000 mt");
    EXPECT_EQ(rou[0].col(4), "20000 mt/d SATPMSHEX");
    EXPECT_EQ(rou[0].col(5), "10.01.2026 08:00 Sat");
    EXPECT_EQ(rou[1].text + "|" + rou[1].zag + "|" + rou[1].amo + "|" + rou[1].col(1), "SUEZ CANAL|C| 1512|  4.667");
    EXPECT_EQ(rou[1].col(3), "");  // not a load or discharge port
    EXPECT_EQ(rou[1].col(6), "  0.771");
    EXPECT_EQ(rou[2].col(5), "06.02.2026 02:30 Fri");

    ASSERT_EQ(bun.size(), 4u);
    EXPECT_EQ(bun[0].col(4), "    45000.00 EUR");
    EXPECT_EQ(bun[0].col(5), "    1.08000");
    EXPECT_EQ(bun[0].col(6), "    48600.00");
    EXPECT_EQ(bun[3].text, "extra");
    EXPECT_EQ(rou_tot.amo, " 7206");
    EXPECT_EQ(rou_tot.col(1), " 22.167");
    EXPECT_EQ(rou_tot.col(6), "  9.604");
    EXPECT_EQ(day_det.col(8), " 1.500");
    EXPECT_EQ(day_det.col(9), "33.271");

    EXPECT_EQ(car.text, "WHEAT");
    EXPECT_EQ(car.amo, "60000.000 MT");
    EXPECT_EQ(car.col(2), "       42.50 MT");
    EXPECT_EQ(car.col(4), "  2550000.00");
    EXPECT_EQ(car.col(5), "    1.08000");
    EXPECT_EQ(car.col(6), "  2754000.00");
    EXPECT_EQ(exp_zag.text, "VLSFO  560.00 /mt \\ MGO    820.00 /mt");

    std::vector<std::string> res_text;
    for (const auto& l : res) res_text.push_back(l.text + "=" + l.col(1) + l.col(2));
    EXPECT_EQ(res_text, (std::vector<std::string>{
                            "FREIGHT=  2754000.00",
                            "COMMISSION=   103275.00",
                            "DEMURRAGE=    15000.00",
                            "PORTEXPENSES=    86600.00",
                            "CANAL EXPENSES=   250000.00",
                            "DESPATCH=     4000.00",
                            "EXTRA EXPENSES=     2500.00",
                            "vlsfo  cons 717.322mt at 560.00USD=   401700.32",
                            "mgo    cons 4.338mt at 820.00USD=     3557.16",
                        }));
    EXPECT_EQ(res.back().id, "RES_DET2");
    EXPECT_EQ(res_tot.col(1), "   851632.48");
    EXPECT_EQ(res_tot.col(2), "  2769000.00");
    EXPECT_EQ(res_tot.col(3), "  1917367.52");
    EXPECT_EQ(res_tot.col(4), " 33.271");
    EXPECT_EQ(res_tot.col(5), "    57628.79");
}
