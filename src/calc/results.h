#pragma once
// The voyage result: one pass over the route points and the cargoes of the current estimate
// gives miles, days, fuel, port and canal costs, freight and commission; a few sums and one
// division give the time-charter equivalent. Each window that needs the result owns a
// calculator and says through `namf` what it receives:
//
//   "RESULTS"   the Results window's fields and lists (`results`)
//   "TCH_FRT"   income, total days and voyage costs for the freight/TCE tables (`tch`)
//   "CREDIT"    T/C equivalent, daily net and 30-day net of the credit calculator (`credit`)
//   "TOOLEST"   the estimate printout's route, bunker, cargo, totals and result lines,
//               written into a print table (`print_est` adds the header and closing lines)
//   "LIST_BUNK" only the bunker list of the Route window (`res_bunk`)
//
// Every amount is in the base currency, converted at the estimate's rates for today.

#include <functional>
#include <string>
#include <vector>

#include "util/datetime.h"
#include "calc/emissions.h"
#include "calc/laytime.h"
#include "estimate/current_estimate.h"
#include "print/table/print_bas.h"

namespace calc {

using namespace util;

// The calculation writes the estimate printout straight into a print table.
using print::Col;
using print::print_bas;
using print::PrintLine;

// The rate of exchange of a currency for a day, as the estimate fixes it: 1 for the base
// currency, 0 when there is none (the lookup may ask the person).
using RateLookup = std::function<double(const std::string& currency, Date day)>;

// One route point and one cargo as the calculation reads them.
struct RoutePoint {
    std::string mport, cport, stat, warr, wdep, pexp_cur, unit, ldred, lterm;
    bool isl = false;
    double dist = 0, dssea = 0, dsport = 0, pexp_am = 0, qty = 0, ldrate = 0;
    DateTime arr, dep;
};
struct CargoLine {
    int num_point = 0;
    std::string ccarg, cunit, frtcur, frtun;
    double cqty = 0, frtrat = 0, grfrt = 0, compct = 0;
};
// The route points in route order and the cargoes in cargo order; the tables' positions
// are left where they were.
std::vector<RoutePoint> read_points(estimate::CurrentEstimate& est);
std::vector<CargoLine> read_cargoes(estimate::CurrentEstimate& est);

// Totals of one pass, rounded as the result shows them.
struct VoyageTotals {
    double ballast_miles = 0, laden_miles = 0;
    double ballast_days = 0, laden_days = 0, canal_days = 0, other_days = 0;
    double allowed_load = 0, allowed_disch = 0;
    double estim_load = 0, estim_disch = 0;
    double counted_load = 0, counted_disch = 0;
    double port_costs = 0, canal_costs = 0;
    double fuel1_total = 0, fuel2_total = 0, fuel1_cost = 0, fuel2_cost = 0;
    double gross_freight = 0, commission = 0;
    double qty_total = 0;
    std::string qty_unit;
    double extra_days = 0;  // extrads + extraseads
    double income = 0, gross_expenses = 0, voyage_costs = 0, total_days = 0;
    double gross_surplus = 0, tc_equiv = 0, daily_net = 0;
};

// A list row: its columns as the list shows them.
using ListRow = std::vector<std::string>;

// What the Results window shows (its fields by name, its lists by name).
struct ResultsView {
    double TxtMiles = 0, TxtTotDs = 0, TxtExtraSeaDs = 0, TxtExtraDs = 0;
    double TxtBunkCost = 0, TxtPortCost = 0, TxtCanalCost = 0, TxtExtraCost = 0;
    double TxtEtsCost = 0;  // the allowances' cost when it is counted in the voyage costs, else 0
    double TxtGrossExp = 0, TxtGrFrt = 0, TxtComm = 0, TxtDes = 0, TxtDem = 0;
    double TxtGrossSplus = 0, TxtEquiv = 0, TxtRun = 0, TxtDailyNet = 0;
    // The emissions group: tonnes of the voyage and in scope, allowances to surrender, the
    // estimate's allowance price (EUR a tonne), the allowances' cost whether counted or not,
    // and whether it is counted in the voyage costs.
    double TxtEmFuel = 0, TxtEmCo2 = 0, TxtEmCo2e = 0, TxtEmFuelScope = 0, TxtEmCo2eScope = 0;
    double TxtEuaQty = 0, TxtEuaPr = 0, TxtEuaCost = 0;
    bool ChkEuaCounted = true;
    std::vector<ListRow> ListMiles, ListSCds, ListAllow, ListLDds, ListCostDay;
    std::vector<ListRow> ListBunkCost, ListPortCost;
};

// What the freight rate and T/C equivalent window receives.
struct TchInputs {
    double tmp_inc = 0;   // gross freight + demurrage
    double tmp_day = 0;   // total days
    double voy_cost = 0;  // gross expenses + commission + despatch
};

// The credit calculator's figures; `TxtRun` is the window's own running-cost field.
struct CreditFields {
    double TxtEquiv = 0, TxtRun = 0, TxtDailyNet = 0, TxtNet30 = 0;
};

// The Route window's bunker list and its totals.
struct BunkerList {
    // 9 columns: the eight of the fuel burnt, then the tonnes of fuel in scope of the
    // emissions trading (the extra days lie on no passage: none).
    std::vector<ListRow> ListBunk;
    double TxtDs = 0, TxtDp = 0;    // sea days, port days
    std::string TxtCs, TxtSs;       // sea consumption, sea costs ("x/y")
    std::string TxtCp, TxtSp;       // port consumption, port costs
    double TxtScope = 0;            // fuel in scope, tonnes
};

// The Route window's laytime list and its totals.
struct LaytimeList {
    std::vector<ListRow> ListDS;  // 6 columns
    double TxtAllow = 0;
    std::string TxtEst;
    double TxtPEXP = 0;
};

// Fuel burnt on a leg and stay (or the extra days): at sea and in port, each fuel, with costs.
struct FuelBurn {
    double sea1 = 0, sea2 = 0, port1 = 0, port2 = 0;
    double sea1_cost = 0, sea2_cost = 0, port1_cost = 0, port2_cost = 0;
    void add(const FuelBurn& o);
};

// A route point with what the pass found for it.
struct PointResult {
    RoutePoint point;
    double rate = 0;      // of its port expenses' currency today; 0 without a currency
    double expenses = 0;  // port expenses in base currency, 2 decimals
    double allowed = 0;   // allowed laytime (PRVD_LDR)
    // Counted laytime as each route mode counts it: from the dates ("C"), or the port days
    // through the terms' multiplier ("D", 0 when the multiplier is 0).
    double counted_calendar = 0, counted_days = 0;
    FuelBurn fuel;
    double counted(bool calendar) const { return calendar ? counted_calendar : counted_days; }
};

// A cargo with its freight in base currency.
struct CargoResult {
    CargoLine cargo;
    double rate = 0;
    double freight = 0;  // grfrt x rate, not rounded
};

// One pass over the current estimate: everything every consumer shows comes from this.
struct VoyageResult {
    estimate::Record voy;       // the header as the pass read it
    std::string base_currency;  // spr_cur
    std::vector<PointResult> points;
    std::vector<CargoResult> cargoes;
    double extra_sea = 0, extra_port = 0;
    FuelBurn extra;  // the extra days' fuel (laden rates at sea)
    VoyageTotals totals;
    // The running cost per day in base currency: the estimate's own, or while that is 0 the
    // vessel's (z_costqty at today's rate of z_costval), which the Results window then keeps.
    double running_cost = 0;
    bool running_cost_from_vessel = false;
    // Tonnes given off and allowances to surrender; with a price and the cost counted,
    // `totals.voyage_costs` and what follows from it include their cost.
    Emissions emissions;
};

// What a pass reads: the whole voyage, or only the route points (no cargoes, no running
// cost) for the Route window's lists.
enum class Pass { voyage, route };

// The voyage computed once. Reads the estimate and asks `roe` for each currency once;
// writes nothing.
VoyageResult voyage_result(estimate::CurrentEstimate& est, const RateLookup& roe, Pass pass = Pass::voyage);

// The Results window's figures in its order, the emissions group last: object name, caption
// (one ending in ", " is followed by the base currency), the width and decimals of its mask,
// the header field an input is kept in ("" for a figure worked out), and where it is.
struct ResultFigure {
    const char* caption;
    const char* name;
    int width;
    int decimals;
    const char* bound;
    bool emissions;
    double ResultsView::*value;
};
const std::vector<ResultFigure>& result_figures();
// The figure of that name (null for a name that is none).
const ResultFigure* result_figure(const std::string& name);
// The caption as shown, with the base currency where it ends in ", ".
std::string figure_caption(const ResultFigure& f, const std::string& currency);

// The consumers' figures, each from the one result. `before`: the Results window's lists
// as it shows them now (their rows are made once and then keep their captions).
ResultsView results_view(const VoyageResult& r, const ResultsView* before = nullptr);
TchInputs tch_inputs(const VoyageResult& r);
// `run_field`: the credit calculator's own running-cost field.
CreditFields credit_fields(const VoyageResult& r, double run_field);
BunkerList bunker_list(const VoyageResult& r);
// `mode`: the route mode the Route window shows ("C" counts from the dates, "D" through
// the multiplier).
LaytimeList laytime_list(const VoyageResult& r, const std::string& mode);
// The route, bunker, cargo, totals and result lines of the printout.
void write_result_lines(const VoyageResult& r, print_bas& pb);
// The whole estimate printout: the print table emptied, the header lines, the result
// lines, the closing lines. The first write that failed, if one did.
engine::Status write_printout(const VoyageResult& r, print_bas& pb);

// The Results window keeps the running cost it showed: when the estimate's is 0 and the
// result took the vessel's, the header takes it. True when it changed the header.
bool keep_running_cost(estimate::CurrentEstimate& est, const VoyageResult& r);

// A lookup that knows no rate and asks nobody (for lists that convert nothing).
RateLookup no_rates();

// A consuming window's calculator: one pass (voyage_result) delivered as `namf` says.
class Resultsm {
public:
    // Without a rate lookup the estimate's own (`get_roe`) is used.
    Resultsm(estimate::CurrentEstimate& est, std::string namf, RateLookup roe = {});

    std::string namf;

    // Computes the result and delivers it as `namf` says; true. `ali_print` is the print
    // table, used only for "TOOLEST". Writes nothing into the estimate.
    bool resultsm(print_bas* ali_print = nullptr);
    // Computes the result and writes the whole printout into `ali_rp`; false (the person
    // told) when a line could not be written.
    bool print_est(print_bas& ali_rp);
    // The bunker list of the route, per point and with an "extra" row.
    void res_bunk();

    // What the consumers receive.
    VoyageResult result;
    VoyageTotals totals;
    ResultsView results;
    TchInputs tch;
    CreditFields credit;
    BunkerList bunk;

private:
    estimate::CurrentEstimate& est_;
    RateLookup roe_;
};

// The laytime list of the Route window; `mode` is the route mode the window shows ("C" or
// "D"), which decides how the counted days are found.
LaytimeList laytime_list(estimate::CurrentEstimate& est, const std::string& mode, RateLookup roe = {});

// The estimate's own rate lookup (`get_roe` for the current estimate).
RateLookup estimate_rates(estimate::CurrentEstimate& est);

// A port name as the printout shows it: "PORTO " written "P.".
std::string print_port_name(const std::string& cport);

}  // namespace calc
