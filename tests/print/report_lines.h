/*
 * Builds by hand the two inputs a layout is rendered from, an ordered list of print lines and a
 * set of named values, as pairs for the ESTIMAT, RATES, BANK and VESCOST layouts. A line's id
 * picks the band that draws it, and the order of the list is the order on paper. Amounts in the
 * lines are ready-made strings, padding included, so a changed figure has to be carried by hand
 * into its totals and into the golden page text. The functions share no state and give the same
 * result for the same arguments.
 */
#pragma once
// Fixed report lines for the layouts' tests: those the program writes for the seed's demo
// estimate (a route of any length made from its legs), for a freight/T/C table, a credit
// schedule and a vessel's running cost.

#include <string>
#include <vector>

#include "print/layout.h"
#include "support/text.h"

namespace printtest {

// The columns land in t[0] to t[9], which the layouts' rows call text1 to text10. Columns past the
// tenth are dropped, and a shorter list leaves the remaining places as a new PrintLine has them.
inline print::PrintLine L(int nm, const std::string& id, const std::string& zag, const std::string& amo,
                          std::vector<std::string> cols, const std::string& text) {
    print::PrintLine l;
    l.id = id;
    l.nm = nm;
    l.zag = zag;
    l.amo = amo;
    for (size_t i = 0; i < cols.size() && i < 10; ++i) l.t[i] = cols[i];
    l.text = text;
    return l;
}

// Pads to two digits, so 3 gives "03" and 12 gives "12"; port names then keep one length up to 99.
inline std::string two(int i) { return testsupport::cat(i < 10 ? "0" : "", i); }

// The demo estimate's printout; with `points` above 4 the route repeats the laden leg
// through numbered ports, so a long route can be printed.
inline std::vector<print::PrintLine> estimate_lines(int points = 4, const std::string& first_port = "SINGAPORE") {
    // Five opening lines, before any port. The Cyrillic test finds a route line by its distance
    // from the end of the whole list, so lines added or removed in this function can move its
    // target.
    std::vector<print::PrintLine> v = {
        L(10, "VES_ZAG", "SUPRAMAX 58", "", {" 14.0", " 14.0"}, ""),
        L(10, "VES_DET1", "VLSFO", "", {"30.000", "28.000", " 4.000"}, "SUPRAMAX 58"),
        L(10, "VES_DET2", "LSMGO", "", {" 0.100", " 0.100", " 0.100"}, ""),
        L(10, "START", "", "", {}, ""),
        L(10, "ROU_ZAG", "", "", {}, ""),
    };
    // Each port gives a route line and a bunker line, but the bunker list is printed after the
    // totals and the cargo. Filling two lists side by side keeps the ports in the same order in
    // both.
    std::vector<print::PrintLine> route, bunker;
    route.push_back(L(20, "ROU_DET", "", "    0", {"  0.000", "11.01.2027 08:00 Mon", "", "", "11.01.2027 08:00 Mon", "  0.000"}, first_port));
    bunker.push_back(L(60, "BUN_DET", "", "       /", {"        /", "       /", "        /", "        0.00", "    0.00000", "        0.00"}, first_port));
    route.push_back(L(20, "ROU_DET", "L", "  800", {"  2.381", "13.01.2027 17:08 Wed", "55000.000 mt", "8000 mt/d SHINC", "20.01.2027 14:16 Wed", "  6.880"}, "TABONEO"));
    bunker.push_back(L(60, "BUN_DET", "L", " 66.668/  0.238", {"37334.08/  178.58", " 27.520/  0.688", "15411.20/  516.00", "    25000.00 USD", "    1.00000", "    25000.00"}, "TABONEO"));
    // The default of 4 makes one pass, WAYPOINT 03. With 60 the ports run from 03 to 59, which is
    // 57 lines, and with the first, loading and last ports the route has 60.
    for (int i = 3; i < points; ++i) {
        route.push_back(L(20, "ROU_DET", "C", "  120", {"  0.357", "14.01.2027 02:00 Thu", "", "", "14.01.2027 08:00 Thu", "  0.250"}, "WAYPOINT " + two(i)));
        bunker.push_back(L(60, "BUN_DET", "C", " 10.714/  0.036", {" 5999.84/   27.00", "  1.000/  0.025", "  560.00/   18.75", "     1500.00 USD", "    1.00000", "     1500.00"}, "WAYPOINT " + two(i)));
    }
    // The canal belongs to the short route alone; above 4 points the waypoints take its place.
    if (points <= 4) {
        route.push_back(L(20, "ROU_DET", "C", " 5794", {" 17.244", "06.02.2027 20:07 Sat", "", "", "07.02.2027 20:07 Sun", "  1.000"}, "SUEZ CANAL"));
        bunker.push_back(L(60, "BUN_DET", "C", "517.320/  1.724", {"289699.2/ 1293.30", "  4.000/  0.100", " 2240.00/   75.00", "   210000.00 USD", "    1.00000", "   210000.00"}, "SUEZ CANAL"));
    }
    route.push_back(L(20, "ROU_DET", "D", " 1371", {"  4.080", "11.02.2027 22:03 Thu", "55000.000 mt", "20000 mt/d SHEX", "16.02.2027 07:03 Tue", "  4.375"}, "KOPER"));
    bunker.push_back(L(60, "BUN_DET", "D", "122.400/  0.408", {"68544.00/  306.00", " 17.500/  0.438", " 9800.00/  328.13", "    52000.00 USD", "    1.00000", "    52000.00"}, "KOPER"));
    v.insert(v.end(), route.begin(), route.end());
    // These totals are fixed text and stay the same whatever the number of points. The days add up
    // as 23.705 at sea and 12.255 in port, together the 35.960 in DAY_DET.
    const std::vector<print::PrintLine> rest = {
        L(25, "ROU_TOT", "", " 7965", {" 23.705", "", "", "", "", " 12.255"}, ""),
        L(26, "MIL_ZAG", "MILES", "", {}, ""),
        L(26, "MIL_DET", "  7165", "  7965", {}, "   800"),
        L(27, "DAY_ZAG", "DAYS", "", {}, ""),
        L(27, "DAY_DET", " 21.324", "  1.000", {"  0.000", " 6.880", " 6.880", " 6.880", " 2.750", " 2.750", " 4.375", " 0.000", "35.960"}, "  2.381"),
        L(30, "CAR_ZAG", "FREIGHT", "", {}, ""),
        L(30, "CAR_LIN", "", "", {}, ""),
        L(40, "CAR_DET", "", "55000.000 MT", {"USD", "       24.50 MT", " 3.75 %", "  1347500.00", "    1.00000", "  1347500.00"}, "STEAM COAL"),
        L(45, "EXP_ZAG", "EXPENSES", "", {}, "VLSFO 560.00 /mt \\ LSMGO 750.00 /mt"),
        L(46, "BUN_PR", "", "", {}, ""),
        L(50, "BUN_ZAG", "BUNKER CONSUMPTION", "", {}, ""),
    };
    v.insert(v.end(), rest.begin(), rest.end());
    v.insert(v.end(), bunker.begin(), bunker.end());
    // The costs stand in the first column and the freight in the second. The costs from commission
    // to lsmgo add to 763256.73, the freight of 1347500.00 less that leaves 584243.27, and over
    // 35.960 days this is 16247.03 a day. Less the running cost of 5500.00 it gives the profit of
    // 10747.03.
    const std::vector<print::PrintLine> results = {
        L(60, "BUN_TOT", "", "706.388/  2.371", {"395577.3/ 1777.88", " 49.020/  1.226", "27451.20/  919.13", "", "", "   287000.00"}, ""),
        L(90, "RES_ZAG", "RESULTS, USD", "", {}, ""),
        L(90, "RES_DET", "", "", {"", "  1347500.00"}, "FREIGHT"),
        L(90, "RES_DET", "", "", {"    50531.25"}, "COMMISSION"),
        L(90, "RES_DET", "", "", {"    77000.00"}, "PORTEXPENSES"),
        L(90, "RES_DET", "", "", {"   210000.00"}, "CANAL EXPENSES"),
        L(90, "RES_DET", "", "", {"   423028.48"}, "vlsfo  cons 755.408mt at 560.00USD"),
        L(90, "RES_DET2", "", "", {"     2697.00", "", "Net Revenue", "Voy Dur", "T/CH Equiv"}, "lsmgo  cons 3.596mt at 750.00USD"),
        L(90, "RES_TOT", "", "", {"   763256.73", "  1347500.00", "   584243.27", " 35.960", "    16247.03"}, ""),
        L(90, "RES_ZAG", "VOYAGE PROFIT, USD/day", "", {}, ""),
        L(90, "RES_TCH", "T/CH EQUIV", "", {}, "    16247.03"),
        L(90, "RES_TCH", "RUNNING COST", "", {}, "     5500.00"),
        L(90, "RES_TCH", "VOYAGE PROFIT", "", {}, "    10747.03"),
    };
    v.insert(v.end(), results.begin(), results.end());
    return v;
}

// The angle brackets in the title have to reach the paper as they are, not be taken for markup.
inline print::Values estimate_values() {
    return print::report_values("NORTHWIND SHIPPING LTD", "SUPRAMAX 58 <steam coal> TABONEO-KOPER", "05.03.2027");
}

// Two cargoes in different currencies under different ids: 55000 at 24.50 is 1347500.00 USD, and
// 20000 at 14.00 is 280000.00 EUR.
inline std::vector<print::PrintLine> rates_lines() {
    return {
        L(0, "C_OTH", "", "  1347500.00", {"55000.000", "MT", "USD", "       24.50", "MT"}, "STEAM COAL"),
        L(0, "C_CUR", "", "   280000.00", {"20000.000", "MT", "EUR", "       14.00", "MT"}, "WHEAT"),
    };
}

// The two tables are single values of twelve lines each. A placeholder that names such a value
// makes its row repeat once per line, and the "\r\n" after the last line adds no empty row.
inline print::Values rates_values() {
    auto v = print::report_values("NORTHWIND SHIPPING LTD", "SUPRAMAX 58 <steam coal> TABONEO-KOPER", "05.03.2027");
    std::string ft, tf;
    for (int k = 0; k < 12; ++k) {
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%12.2f %10.2f\r\n", 14.0 + 0.25 * k, 16247.03 + 130.12 * k);
        std::snprintf(b, sizeof b, "%10.2f %12.2f\r\n", 200.0 * k, 1.5 + 0.77 * k);
        ft += a;
        tf += b;
    }
    v["EdF_T"] = ft;
    v["EdT_F"] = tf;
    v["cur1"] = "EUR";
    v["cur2"] = "USD";
    return v;
}

// A credit of 900.00 paid off by 225.00 a month. January's 9.00 is one percent of the full 900.00,
// and its 234.00 taken from the month's 300.00 leaves 66.00.
inline std::vector<print::PrintLine> bank_lines() {
    return {
        L(0, "C_CUR", "", "", {"January", "2027", "      225.00", "      675.00", "        9.00", "      234.00", "       66.00"}, ""),
        L(0, "C_CUR", "", "", {"February", "2027", "      225.00", "      450.00", "        6.75", "      231.75", "       68.25"}, ""),
        L(0, "C_CUR", "", "", {"March", "2027", "      225.00", "      225.00", "        4.50", "      229.50", "       70.50"}, ""),
        L(0, "C_CUR", "", "", {"April", "2027", "      225.00", "        0.00", "        0.00", "      225.00", "       75.00"}, ""),
    };
}

// The sums follow from bank_lines: 9.00, 6.75 and 4.50 make 20.25, and the last column adds to
// 279.75. The daily 10.00 is equiv less run, and thirty days of it are net30.
inline print::Values bank_values() {
    auto v = print::report_values("NORTHWIND SHIPPING LTD", "SUPRAMAX 58 <steam coal> TABONEO-KOPER", "05.03.2027");
    v.insert({{"equiv", "16247.03"}, {"run", "16237.03"}, {"daily", "10.00"}, {"net30", "300.00"},
              {"credit", "900.00"}, {"percent", "12.0000"}, {"years", "0.33"}, {"cur", "USD"},
              {"tot_payment", "900.00"}, {"tot_percent", "20.25"}, {"tot_total", "920.25"},
              {"tot_balance", "279.75"}});
    return v;
}

// The last line has an amount without a name, so the layout is also tried with an empty first
// column.
inline std::vector<print::PrintLine> vescost_lines() {
    return {
        L(0, "C_CUR", "", "", {"CREW", "      300.00"}, ""),
        L(0, "C_CUR", "", "", {"INSURANCE", "      200.00"}, ""),
        L(0, "C_CUR", "", "", {"", "      100.00"}, ""),
    };
}

// The total is 300.00 + 200.00 + 100.00, and 600.00 over 30 days gives the 20.00.
inline print::Values vescost_values() {
    auto v = print::report_values("NORTHWIND SHIPPING LTD", "SUPRAMAX 58", "05.03.2027");
    v.insert({{"total", "600.00"}, {"days", "30"}, {"runcost", "20.00"}, {"cur", "USD"}});
    return v;
}

}  // namespace printtest
