/*
 * Works out the full result of a voyage estimate and shapes it for windows, lists and the
 * printout. voyage_result reads the header, route points and cargoes, converts money through a
 * rate lookup and fills one VoyageResult; the shaping functions after it take their figures from
 * that object and do not go back to the tables. Resultsm ties the two halves together and picks
 * the shape by `namf`. The calculation does not write to the estimate's header: a running cost
 * taken from the vessel is stored only when keep_running_cost is called.
 */
#include "calc/results.h"

#include <cmath>
#include <map>

#include "calc/field.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc/roe.h"
#include "estimate/layouts.h"

namespace calc {

using namespace util;

namespace {

using engine::Table;

std::string str(const Table& t, const char* f) { return field(t, f).text(); }
double num(const Table& t, const char* f) { return field(t, f).number(); }

// The route and cargo tables are always read in point order; the caller's position stays.
// A read that fails ends the walk and is told to the person.
template <typename Fn>
void for_each_record(Table& t, data::Interaction* ui, Fn fn) {
    // The table is the estimate's own working table and not a private copy, so its order and
    // record number are noted before the walk disturbs them.
    const uint32_t here = t.recno();
    const std::string order = t.order();
    (void)t.set_order(estimate::kPointTag);  // the working tables always carry it
    // go_top must follow set_order to land on the first record in point order. `fn` may read
    // fields but must not move the table, since skip continues from wherever it is left.
    for ((void)t.go_top(); !t.eof(); (void)t.skip()) fn(t);  // a failed move ends at EOF, told below
    (void)walked_through(t, ui);
    (void)t.set_order(order);  // the caller's own order, set before
    (void)t.go_to(here);  // back where it was; a failure there shows at the caller's next move
}

bool is_ld(const std::string& stat) { return stat == "L" || stat == "D"; }

// A name that shows: the fuel has a name, a total or a cost.
bool fuel_shows(const std::string& name, double total, double cost) {
    // A fuel without a name still shows when it has tonnes or a cost, so the lines shown add up to
    // the totals.
    return !trim(name).empty() || total != 0 || cost != 0;
}

// The Results window's port-cost line: first letter upper case, the next 19 lower case.
std::string port_cost_name(const std::string& cport) {
    // Padding to 20 also cuts longer names. "PORT SAID" becomes "Port said" with blanks up to 20:
    // later words lose their capitals too.
    std::string n = pad_right(cport, 20);
    return to_upper(n.substr(0, 1)) + to_lower(n.substr(1));
}

// Consumption and cost of the two fuels: `sea_days` at the laden or ballast rates,
// `port_days` at the port rates.
FuelBurn burn(const estimate::Record& voy, double sea_days, bool laden, double port_days) {
    // Nothing is rounded here; totals are rounded once after all points are added. For one fuel, 2
    // sea days at 20 t and 1 port day at 3 t with a price of 500 give 40 t for 20000 and 3 t for
    // 1500. The `laden` flag picks only the sea rates.
    FuelBurn f;
    f.sea1 = sea_days * voy.number(laden ? "z_cl1" : "z_cb1");
    f.sea2 = sea_days * voy.number(laden ? "z_cl2" : "z_cb2");
    f.port1 = port_days * voy.number("z_con1");
    f.port2 = port_days * voy.number("z_con2");
    const double p1 = voy.number("z_bunk_pr"), p2 = voy.number("z_gas_pr");
    f.sea1_cost = f.sea1 * p1;
    f.sea2_cost = f.sea2 * p2;
    f.port1_cost = f.port1 * p1;
    f.port2_cost = f.port2 * p2;
    return f;
}

// "ldrate with one decimal, no leading blanks and any .0 removed".
std::string rate_text(double ldrate) {
    std::string s = fmt_trim(ldrate, 1);
    // 5000 is formatted as "5000.0" and shown as "5000", while 1250.5 stays. The size test keeps
    // size() - 2 from wrapping on the single "*" of a number that is not finite.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// A fuel name as the header stores it: six characters.
std::string stored_fuel(const std::string& name) { return pad_right(rtrim(name), 6); }

// The four fuel columns of a "BUN_DET" / "BUN_TOT" line.
void write_fuel(print_bas& pb, const FuelBurn& f) {
    // Names no line of its own, so the caller has to open the "BUN_DET" or "BUN_TOT" line with
    // new_pnam first.
    pb.new_plist("", "", {}, fmt_pair_or_blank(f.sea1, f.sea2, 7, 3), fmt_pair_or_blank(f.sea1_cost, f.sea2_cost, 8, 2),
                 fmt_pair_or_blank(f.port1, f.port2, 7, 3), fmt_pair_or_blank(f.port1_cost, f.port2_cost, 8, 2));
}

// Joins two texts with "/" as the bunker list shows quantities and costs.
std::string pair(const std::string& a, const std::string& b) { return a + "/" + b; }

}  // namespace

void FuelBurn::add(const FuelBurn& o) {
    sea1 += o.sea1, sea2 += o.sea2, port1 += o.port1, port2 += o.port2;
    sea1_cost += o.sea1_cost, sea2_cost += o.sea2_cost;
    port1_cost += o.port1_cost, port2_cost += o.port2_cost;
}

std::vector<RoutePoint> read_points(estimate::CurrentEstimate& est) {
    std::vector<RoutePoint> out;
    // Without tables the list is empty, and voyage_result then works from the header alone.
    if (!est.has_tables()) return out;
    for_each_record(est.tmp_est(), est.context().ui, [&](Table& t) {
        RoutePoint p;
        p.mport = str(t, "mport");
        p.cport = str(t, "cport");
        // Trimmed because it is compared with one-letter codes such as "L"; a trailing blank would
        // send a loading port to the other days.
        p.stat = trim(str(t, "stat"));
        p.warr = trim(str(t, "warr"));
        p.wdep = trim(str(t, "wdep"));
        p.pexp_cur = trim(str(t, "pexp_cur"));
        p.unit = str(t, "unit");
        p.ldred = str(t, "ldred");
        // Left as stored: the terms are looked up by the code in the blank-padded form a route
        // point keeps.
        p.lterm = str(t, "lterm");
        p.isl = field(t, "isl").logical();
        p.dist = num(t, "dist");
        p.dssea = num(t, "dssea");
        p.dsport = num(t, "dsport");
        p.pexp_am = num(t, "pexp_am");
        p.qty = num(t, "qty");
        p.ldrate = num(t, "ldrate");
        p.arr = field(t, "arr").datetime();
        p.dep = field(t, "dep").datetime();
        out.push_back(std::move(p));
    });
    return out;
}

std::vector<CargoLine> read_cargoes(estimate::CurrentEstimate& est) {
    std::vector<CargoLine> out;
    if (!est.has_tables()) return out;
    for_each_record(est.tmp_cargo(), est.context().ui, [&](Table& t) {
        CargoLine c;
        c.num_point = field(t, "num_point").integer();
        c.ccarg = str(t, "ccarg");
        c.cunit = str(t, "cunit");
        c.frtcur = trim(str(t, "frtcur"));
        c.frtun = str(t, "frtun");
        c.cqty = num(t, "cqty");
        c.frtrat = num(t, "frtrat");
        // The freight is taken as stored with the cargo and not worked out again from quantity and
        // rate; voyage_result only converts its currency.
        c.grfrt = num(t, "grfrt");
        c.compct = num(t, "compct");
        out.push_back(std::move(c));
    });
    return out;
}

// The lookup holds a reference to the estimate, so the estimate must outlive it and whatever keeps
// it.
RateLookup estimate_rates(estimate::CurrentEstimate& est) {
    return [&est](const std::string& cc, Date dd) { return get_roe(est, cc, dd); };
}

// "PORTO ALEGRE" prints as "P.ALEGRE". The pattern includes the blank, so after trimming a name
// that ends in "PORTO" keeps that word.
std::string print_port_name(const std::string& cport) { return replace_all(rtrim(cport), "PORTO ", "P."); }

// Answers 0 for every currency without asking anyone; for passes whose output shows no converted
// money.
RateLookup no_rates() {
    return [](const std::string&, Date) { return 0.0; };
}

// Pass::route leaves out the cargoes, the vessel's running cost and the price of the allowances,
// so it asks only for the currencies of the port expenses. Points must come first, as later steps
// use their totals and fuel burns. The header is copied into the result, so the views describe the
// same state the figures came from.
VoyageResult voyage_result(estimate::CurrentEstimate& est, const RateLookup& roe, Pass pass) {
    VoyageResult r;
    r.voy = est.voy;
    const estimate::Record& voy = r.voy;
    estimate::Context& ctx = est.context();
    r.base_currency = ctx.settings.spr_cur;
    const Date day = ctx.today ? ctx.today() : today();
    // Each currency is looked up once a pass: one the person was asked for and left at 0
    // is not asked again for every point of the same pass.
    std::map<std::string, double> rates;
    auto rate = [&](const std::string& currency) {
        const std::string cur = trim(currency);
        // A blank currency or a missing lookup counts as rate 0, so the amount converts to 0.
        if (cur.empty() || !roe) return 0.0;
        if (auto it = rates.find(cur); it != rates.end()) return it->second;
        return rates[cur] = roe(cur, day);
    };
    // Every value other than "D", a blank included, counts laytime from the dates.
    const bool calendar = trim(voy.text("z_cal_ds")) != "D";
    Laytime lt(ctx);
    VoyageTotals& t = r.totals;

    // 1. The route points.
    for (RoutePoint& p : read_points(est)) {
        PointResult pr;
        pr.rate = rate(p.pexp_cur);
        // Rounded per point, so the port costs are the sum of the amounts printed for the ports
        // and not of hidden fractions.
        pr.expenses = round_to(p.pexp_am * pr.rate, 2);
        pr.allowed = lt.PRVD_LDR(p.qty, p.unit, p.ldrate, p.ldred);
        pr.counted_calendar = lt.NINA_LAYC(p.arr, p.dep, p.lterm);
        const double mult = lt.NINA_LAY(p.lterm);
        // The multiplier is 168 divided by the counted hours of a week, so dividing by it scales
        // calendar days to counted ones. With 120 counted hours it is 1.4, and 7 days in port
        // count as 5. A multiplier of 0 means the terms were not found.
        pr.counted_days = mult != 0 ? p.dsport / mult : 0;
        pr.fuel = burn(voy, p.dssea, p.isl, p.dsport);

        // The same flag chose the burn rates above, so miles, sea days and fuel of a leg always
        // fall on the same side.
        if (p.isl) {
            t.laden_miles += p.dist;
            t.laden_days += p.dssea;
        } else {
            t.ballast_miles += p.dist;
            t.ballast_days += p.dssea;
        }
        // Each point's days and expenses go into one group only. Loading, discharging and other
        // points share `port_costs`, while a canal has its own sum; voyage costs add both, so a
        // point counted in two groups would be paid twice.
        if (is_ld(p.stat)) {
            t.port_costs += pr.expenses;
            const double counted = pr.counted(calendar);
            if (p.stat == "L") {
                t.allowed_load += pr.allowed, t.estim_load += p.dsport, t.counted_load += counted;
            } else {
                t.allowed_disch += pr.allowed, t.estim_disch += p.dsport, t.counted_disch += counted;
            }
        } else if (p.stat == "C") {
            t.canal_days += p.dsport;
            t.canal_costs += pr.expenses;
        } else {
            t.other_days += p.dsport;
            t.port_costs += pr.expenses;
        }
        t.fuel1_total += pr.fuel.sea1 + pr.fuel.port1;
        t.fuel2_total += pr.fuel.sea2 + pr.fuel.port2;
        // `p` is moved from here, so every use of its fields must stand above this line.
        pr.point = std::move(p);
        r.points.push_back(std::move(pr));
    }

    // 2. Extra days: sea days at the laden rates, port days at the port rates.
    r.extra_sea = voy.number("extraseads");
    r.extra_port = voy.number("extrads");
    t.extra_days = r.extra_sea + r.extra_port;
    // When the days are 0, `r.extra` stays all zeros, which the emissions step below relies on
    // when it adds the extra fuel.
    if (t.extra_days != 0) {
        r.extra = burn(voy, r.extra_sea, true, r.extra_port);
        t.fuel1_total += r.extra.sea1 + r.extra.port1;
        t.fuel2_total += r.extra.sea2 + r.extra.port2;
    }

    // 3. The cargoes.
    if (pass == Pass::voyage) {
        for (CargoLine& c : read_cargoes(est)) {
            CargoResult cr;
            cr.rate = rate(c.frtcur);
            cr.freight = c.grfrt * cr.rate;
            t.gross_freight += cr.freight;
            // Commission is taken on the converted freight: 200000 at 3.75 % adds 7500.
            t.commission += cr.freight * c.compct / 100;
            // The first cargo with a unit sets the unit of the total, and later ones are converted
            // to it.
            if (trim(t.qty_unit).empty()) {
                t.qty_total = c.cqty;
                t.qty_unit = trim(c.cunit);
            } else {
                const double q = lt.PRVD_EDG(c.cqty, c.cunit, t.qty_unit);
                // A conversion that fails returns -1; that cargo's quantity is left out while its
                // freight still counts.
                if (q >= 0) t.qty_total += q;
            }
            cr.cargo = std::move(c);
            r.cargoes.push_back(std::move(cr));
        }
    }

    // 4. Rounding.
    t.ballast_miles = round_to(t.ballast_miles, 0);
    t.laden_miles = round_to(t.laden_miles, 0);
    for (double* d : {&t.ballast_days, &t.laden_days, &t.canal_days, &t.other_days, &t.fuel1_total, &t.fuel2_total})
        *d = round_to(*d, 3);
    t.port_costs = round_to(t.port_costs, 2);
    t.canal_costs = round_to(t.canal_costs, 2);
    // The cost comes from the rounded tonnes, so it can be checked by hand against the figures
    // shown: 123.4567 t becomes 123.457, which at 500 costs 61728.50. It may therefore differ by
    // cents from the sum of the unrounded costs per point.
    t.fuel1_cost = round_to(t.fuel1_total * voy.number("z_bunk_pr"), 2);
    t.fuel2_cost = round_to(t.fuel2_total * voy.number("z_gas_pr"), 2);
    t.gross_freight = round_to(t.gross_freight, 2);
    t.commission = round_to(t.commission, 2);

    // 5. The running cost: the estimate's, or while it is 0 the vessel's at today's rate.
    r.running_cost = voy.number("run");
    if (pass == Pass::voyage && r.running_cost == 0 && voy.number("z_costqty") != 0) {
        // A missing rate leaves the cost at 0 and the flag false, so keep_running_cost will not
        // store a zero.
        r.running_cost = round_to(voy.number("z_costqty") * rate(voy.text("z_costval")), 2);
        r.running_cost_from_vessel = r.running_cost != 0;
    }

    // 6. The emissions. The rate of EUR is looked up (and perhaps asked for) only when
    // there is a price to convert, so an estimate without one reads as it always did.
    {
        std::vector<std::string> codes;
        // One code per point, in point order.
        for (const PointResult& p : r.points) codes.push_back(p.point.mport);
        int start_year = 0, m = 0, d = 0;
        // The year comes from the voyage start, or from the day of the calculation while no start
        // is entered.
        const DateTime start = voy.datetime("z_start");
        if (start.empty()) day.to_ymd(start_year, m, d);
        else engine::Date{start.jdn}.to_ymd(start_year, m, d);
        r.emissions = emissions_of(r.points, ports_in_area(ctx.tables, codes), r.extra.sea1 + r.extra.port1,
                                   r.extra.sea2 + r.extra.port2, fuel_factors(ctx.tables, voy.text("z_bunktyp")),
                                   fuel_factors(ctx.tables, voy.text("z_gastyp")), start_year);
        Emissions& e = r.emissions;
        e.price = voy.number("z_eua_pr");
        // The cost is worked out even when the person has excluded it, so the views can still show
        // it; `counted` decides below whether it enters the voyage costs. For example, 10
        // allowances at 70 with a rate of 1.1 cost 770.
        if (pass == Pass::voyage && e.price != 0 && e.allowances != 0) {
            e.rate = rate("EUR");
            e.cost = round_to(e.allowances * e.price * e.rate, 2);
        }
        e.counted = !voy.logical("z_eua_exc");
    }

    // 7. The result.
    const double dem = voy.number("dem"), des = voy.number("des");
    // Freight 500000 and demurrage 10000 give income 510000. Expenses of 300000 with commission
    // 12500 make voyage costs 312500, so the surplus is 197500; over 25 days that is 7900 a day,
    // and a running cost of 5000 leaves 2900.
    t.income = t.gross_freight + dem;
    // Commission, despatch and allowances stay out of this sum, so they do not affect the cost per
    // tonne or per day in results_view.
    t.gross_expenses = t.fuel1_cost + t.fuel2_cost + t.port_costs + t.canal_costs + voy.number("extracost");
    t.voyage_costs = t.gross_expenses + t.commission + des;
    if (r.emissions.counted) t.voyage_costs += r.emissions.cost;
    // Uses the estimated days in port; allowed and counted laytime are for comparison and do not
    // lengthen the voyage.
    t.total_days = t.ballast_days + t.laden_days + t.canal_days + t.other_days + t.estim_load + t.estim_disch +
                   r.extra_port + r.extra_sea;
    t.gross_surplus = t.income - t.voyage_costs;
    // A voyage without days gives 0 here, and the daily net is then the running cost with a minus
    // sign.
    t.tc_equiv = t.total_days != 0 ? t.gross_surplus / t.total_days : 0;
    t.daily_net = t.tc_equiv - r.running_cost;
    return r;
}

bool keep_running_cost(estimate::CurrentEstimate& est, const VoyageResult& r) {
    // Looks at the live header and not the copy in `r`, so a running cost entered since the
    // calculation is not overwritten.
    if (!r.running_cost_from_vessel || est.voy.number("run") != 0) return false;
    return est.voy.set("run", engine::Value(r.running_cost));
}

const std::vector<ResultFigure>& result_figures() {
    using V = ResultsView;
    // Built once and kept for the whole run, so pointers handed out by result_figure stay valid. A
    // caption that ends in ", " gets the base currency added by figure_caption. The fifth entry
    // names the header field for figures that come from the header and is empty for calculated
    // ones; the sixth is true for the emission figures.
    static const std::vector<ResultFigure> f = {
        {"TOTAL , Miles", "TxtMiles", 5, 0, "", false, &V::TxtMiles},
        {"TOTAL , Days", "TxtTotDs", 7, 3, "", false, &V::TxtTotDs},
        {"Extra SEA Days", "TxtExtraSeaDs", 7, 3, "extraseads", false, &V::TxtExtraSeaDs},
        {"Extra PRT Days", "TxtExtraDs", 7, 3, "extrads", false, &V::TxtExtraDs},
        {"BunkCosts, ", "TxtBunkCost", 9, 2, "", false, &V::TxtBunkCost},
        {"PortCosts, ", "TxtPortCost", 9, 2, "", false, &V::TxtPortCost},
        {"CanalCosts, ", "TxtCanalCost", 9, 2, "", false, &V::TxtCanalCost},
        {"ExtraCosts, ", "TxtExtraCost", 9, 2, "extracost", false, &V::TxtExtraCost},
        {"EU ETS, ", "TxtEtsCost", 9, 2, "", false, &V::TxtEtsCost},
        {"Voyage Costs, ", "TxtGrossExp", 12, 2, "", false, &V::TxtGrossExp},
        {"GROSS Freight, ", "TxtGrFrt", 12, 2, "", false, &V::TxtGrFrt},
        {"Commission, ", "TxtComm", 12, 2, "", false, &V::TxtComm},
        {"Despatch, ", "TxtDes", 12, 2, "des", false, &V::TxtDes},
        {"Demurrage, ", "TxtDem", 12, 2, "dem", false, &V::TxtDem},
        {"GROSS Surplus, ", "TxtGrossSplus", 12, 2, "", false, &V::TxtGrossSplus},
        {"T / CH Equiv", "TxtEquiv", 11, 2, "", false, &V::TxtEquiv},
        {"RUNNING Cost, ", "TxtRun", 9, 2, "run", false, &V::TxtRun},
        {"DAILY Net, ", "TxtDailyNet", 11, 2, "", false, &V::TxtDailyNet},
        {"FUEL, t", "TxtEmFuel", 9, 3, "", true, &V::TxtEmFuel},
        {"CO2, t", "TxtEmCo2", 9, 3, "", true, &V::TxtEmCo2},
        {"CO2 Equiv, t", "TxtEmCo2e", 9, 3, "", true, &V::TxtEmCo2e},
        {"FUEL In Scope, t", "TxtEmFuelScope", 9, 3, "", true, &V::TxtEmFuelScope},
        {"CO2 Equiv In Scope, t", "TxtEmCo2eScope", 9, 3, "", true, &V::TxtEmCo2eScope},
        {"ALLOWANCES, t", "TxtEuaQty", 9, 3, "", true, &V::TxtEuaQty},
        {"Allowance Price, EUR/t", "TxtEuaPr", 8, 2, "z_eua_pr", true, &V::TxtEuaPr},
        {"Allowances Cost, ", "TxtEuaCost", 9, 2, "", true, &V::TxtEuaCost},
    };
    return f;
}

const ResultFigure* result_figure(const std::string& name) {
    for (const auto& f : result_figures())
        if (name == f.name) return &f;
    // An unknown name gives a null pointer, which the caller has to test.
    return nullptr;
}

std::string figure_caption(const ResultFigure& f, const std::string& currency) {
    std::string c = f.caption;
    // "GROSS Freight, " with USD becomes "GROSS Freight, USD"; "TOTAL , Miles" has its comma
    // elsewhere and stays as it is.
    if (c.size() >= 2 && c.compare(c.size() - 2, 2, ", ") == 0) c += util::trim(currency);
    return c;
}

ResultsView results_view(const VoyageResult& r, const ResultsView* before) {
    const VoyageTotals& t = r.totals;
    const estimate::Record& voy = r.voy;
    ResultsView v;
    // Starting from the earlier view carries over the lists whose rows are kept; with no earlier
    // view they start empty and are filled whole.
    if (before) v = *before;
    v.TxtRun = r.running_cost;
    v.TxtExtraSeaDs = r.extra_sea;
    v.TxtExtraDs = r.extra_port;
    v.TxtExtraCost = voy.number("extracost");
    const Emissions& e = r.emissions;
    v.TxtEtsCost = e.counted ? e.cost : 0;
    v.TxtEmFuel = e.fuel;
    v.TxtEmCo2 = e.co2;
    v.TxtEmCo2e = e.co2e;
    v.TxtEmFuelScope = e.fuel_in_scope;
    v.TxtEmCo2eScope = e.co2e_in_scope;
    v.TxtEuaQty = e.allowances;
    v.TxtEuaPr = e.price;
    v.TxtEuaCost = e.cost;
    v.ChkEuaCounted = e.counted;
    v.TxtDes = voy.number("des");
    v.TxtDem = voy.number("dem");

    // Cleared and built again, unlike the lists below, because the number of fuels and ports can
    // change between calculations.
    v.ListBunkCost.clear();
    const std::string f1 = voy.text("z_bunktyp"), f2 = voy.text("z_gastyp");
    if (fuel_shows(f1, t.fuel1_total, t.fuel1_cost))
        v.ListBunkCost.push_back({rtrim(f1), fmt(t.fuel1_total, 8, 3) + "mt", fmt(t.fuel1_cost, 8, 2)});
    if (fuel_shows(f2, t.fuel2_total, t.fuel2_cost))
        v.ListBunkCost.push_back({rtrim(f2), fmt(t.fuel2_total, 8, 3) + "mt", fmt(t.fuel2_cost, 8, 2)});
    v.ListPortCost.clear();
    for (const PointResult& p : r.points) v.ListPortCost.push_back({port_cost_name(p.point.cport), fmt(p.expenses, 9, 2)});

    // These lists keep their rows once made; only the values change.
    auto fill = [](std::vector<ListRow>& list, std::vector<ListRow> rows) {
        if (list.size() != rows.size()) {
            list = std::move(rows);
            return;
        }
        for (size_t i = 0; i < rows.size(); ++i) list[i][1] = rows[i][1];
    };
    fill(v.ListMiles, {{"Ballast", fmt(t.ballast_miles, 5, 0)}, {"Laden", fmt(t.laden_miles, 5, 0)}});
    fill(v.ListSCds, {{"Ballast", fmt(t.ballast_days, 7, 3)},
                      {"Laden", fmt(t.laden_days, 7, 3)},
                      {"Canal", fmt(t.canal_days, 7, 3)},
                      {"Other", fmt(t.other_days, 7, 3)}});
    fill(v.ListAllow, {{"LOAD (Allowed)", fmt(t.allowed_load, 6, 3)}, {"DISCH(Allowed)", fmt(t.allowed_disch, 6, 3)}});
    fill(v.ListLDds, {{"LOAD (Estim)", fmt(t.counted_load, 6, 3) + "\\" + fmt(t.estim_load, 6, 3)},
                      {"DISCH(Estim)", fmt(t.counted_disch, 6, 3) + "\\" + fmt(t.estim_disch, 6, 3)}});
    // The text stays empty when there is no quantity or no days, which also avoids a division by
    // zero.
    fill(v.ListCostDay, {{"Cost/" + t.qty_unit, t.qty_total != 0 ? fmt(t.gross_expenses / t.qty_total, 8, 2) : ""},
                         {"Cost/pday", t.total_days != 0 ? fmt(t.gross_expenses / t.total_days, 8, 2) : ""}});

    v.TxtMiles = t.ballast_miles + t.laden_miles;
    v.TxtTotDs = t.total_days;
    v.TxtBunkCost = t.fuel1_cost + t.fuel2_cost;
    v.TxtPortCost = t.port_costs;
    v.TxtCanalCost = t.canal_costs;
    v.TxtGrFrt = t.gross_freight;
    v.TxtComm = t.commission;
    v.TxtGrossExp = t.gross_expenses;
    v.TxtGrossSplus = t.gross_surplus;
    v.TxtEquiv = t.tc_equiv;
    v.TxtDailyNet = t.tc_equiv - v.TxtRun;
    return v;
}

TchInputs tch_inputs(const VoyageResult& r) {
    // Filled by position, so the order income, days, costs must match the fields of TchInputs.
    return {r.totals.income, r.totals.total_days, r.totals.voyage_costs};
}

// Takes the running cost from the window's field and not from the result. The equivalent is
// rounded before the subtraction so the figures agree as shown: 7900.126 becomes 7900.13, less
// 5000 is 2900.13, and 30 days make 87003.90.
CreditFields credit_fields(const VoyageResult& r, double run_field) {
    CreditFields c;
    c.TxtRun = run_field;
    c.TxtEquiv = round_to(r.totals.tc_equiv, 2);
    c.TxtDailyNet = c.TxtEquiv - c.TxtRun;
    c.TxtNet30 = c.TxtDailyNet * 30;
    return c;
}

BunkerList bunker_list(const VoyageResult& r) {
    BunkerList b;
    FuelBurn tot;
    double sea_days = 0, port_days = 0;
    // Each call adds both a row and its share of the totals, so the bottom line covers exactly the
    // rows listed, the extra one included. The totals add unrounded values and may differ in the
    // last digit from the rounded rows.
    auto row = [&](const std::string& name, const std::string& stat, double ds_sea, double ds_port, const FuelBurn& f,
                   double in_scope) {
        b.ListBunk.push_back({rtrim(name), stat, fmt(ds_sea, 6, 2), pair(fmt(f.sea1, 7, 3), fmt(f.sea2, 7, 3)),
                              pair(fmt_trim(f.sea1_cost, 2), fmt_trim(f.sea2_cost, 2)), fmt(ds_port, 6, 2),
                              pair(fmt(f.port1, 7, 3), fmt(f.port2, 7, 3)),
                              pair(fmt_trim(f.port1_cost, 2), fmt_trim(f.port2_cost, 2)), fmt(in_scope, 7, 3)});
        tot.add(f);
        sea_days += ds_sea;
        port_days += ds_port;
    };
    // Matched to the points by index; a point beyond the end of this list shows 0 in scope.
    const std::vector<PointEmissions>& scope = r.emissions.points;
    for (size_t i = 0; i < r.points.size(); ++i) {
        const PointResult& p = r.points[i];
        row(p.point.cport, p.point.stat, p.point.dssea, p.point.dsport, p.fuel,
            i < scope.size() ? scope[i].fuel_in_scope : 0);
    }
    // The extra days belong to no port, so their row shows 0 in scope; the total below is taken
    // from the emissions and not summed from the rows.
    if (r.extra_sea + r.extra_port != 0) row("extra", "", r.extra_sea, r.extra_port, r.extra, 0);
    b.TxtScope = r.emissions.fuel_in_scope;
    b.TxtDs = sea_days;
    b.TxtDp = port_days;
    b.TxtCs = pair(fmt(tot.sea1, 7, 3), fmt(tot.sea2, 7, 3));
    b.TxtCp = pair(fmt(tot.port1, 7, 3), fmt(tot.port2, 7, 3));
    b.TxtSs = pair(fmt(tot.sea1_cost, 8, 2), fmt(tot.sea2_cost, 8, 2));
    b.TxtSp = pair(fmt(tot.port1_cost, 8, 2), fmt(tot.port2_cost, 8, 2));
    return b;
}

LaytimeList laytime_list(const VoyageResult& r, const std::string& mode) {
    // Only "C" counts from the dates; any other mode uses the days found through the terms
    // multiplier.
    const bool calendar = trim(mode) == "C";
    LaytimeList l;
    double counted_sum = 0, dsport_sum = 0;
    for (const PointResult& pr : r.points) {
        const RoutePoint& p = pr.point;
        const double counted = pr.counted(calendar);
        // A point without counted days shows blanks as wide as the number would be.
        l.ListDS.push_back({rtrim(p.cport), fmt(pr.allowed, 6, 2),
                            (counted == 0 ? std::string(7, ' ') : fmt(counted, 7, 3)) + " / " + fmt(p.dsport, 7, 3),
                            fmt(p.pexp_am, 9, 2), p.pexp_cur, fmt(p.pexp_am * pr.rate, 9, 2)});
        l.TxtAllow += pr.allowed;
        counted_sum += counted;
        dsport_sum += p.dsport;
        // Adds the amounts already rounded per point, the same ones that make up the port and
        // canal costs.
        l.TxtPEXP += pr.expenses;
    }
    l.TxtEst = fmt(counted_sum, 7, 3) + " / " + fmt(dsport_sum, 7, 3);
    // Adding amounts with cents leaves a binary tail, as 0.1 + 0.2 does, so the sum is rounded
    // once more.
    l.TxtPEXP = round_to(l.TxtPEXP, 2);
    return l;
}

LaytimeList laytime_list(estimate::CurrentEstimate& est, const std::string& mode, RateLookup roe) {
    // Port expenses are converted in this pass, so a lookup is needed even though the cargoes are
    // skipped.
    if (!roe) roe = estimate_rates(est);
    return laytime_list(voyage_result(est, roe, Pass::route), mode);
}

Resultsm::Resultsm(estimate::CurrentEstimate& est, std::string namf_, RateLookup roe)
    : namf(std::move(namf_)), est_(est), roe_(roe ? std::move(roe) : estimate_rates(est)) {}

// Returns true on every path. A `namf` that matches none of the names still recalculates `result`
// and `totals` but shapes nothing.
bool Resultsm::resultsm(print_bas* ali_print) {
    // Leaves before the full pass, since the bunker list needs no exchange rates and the person
    // should not be asked for them.
    if (namf == "LIST_BUNK") {
        res_bunk();
        return true;
    }
    result = voyage_result(est_, roe_);
    // The earlier view and the entered running cost are passed back in below, so kept rows and the
    // person's entry survive a recalculation.
    totals = result.totals;
    if (namf == "RESULTS")
        results = results_view(result, &results);
    else if (namf == "TCH_FRT")
        tch = tch_inputs(result);
    else if (namf == "CREDIT")
        credit = credit_fields(result, credit.TxtRun);
    else if (namf == "TOOLEST" && ali_print)
        write_result_lines(result, *ali_print);
    return true;
}

bool Resultsm::print_est(print_bas& pb) {
    result = voyage_result(est_, roe_);
    totals = result.totals;
    // Failures while writing lines are collected and come back in this one status; without a user
    // interface the return value alone reports them.
    const engine::Status st = write_printout(result, pb);
    if (!st && est_.context().ui)
        est_.context().ui->message("Can't Write The Printout: " + st.message() + " (" + std::to_string(st.errnum()) + " )",
                                   data::Buttons::ok, data::Icon::stop, "Kovran");
    return st.is_ok();
}

// Replaces `result` with a route pass that has no rates, cargoes or freight, but leaves `totals`
// as it was. Code that needs money figures must call resultsm or print_est again afterwards.
void Resultsm::res_bunk() {
    result = voyage_result(est_, no_rates(), Pass::route);
    bunk = bunker_list(result);
}

// Writes the lines for points, cargoes, totals, results and emissions into `pb` without emptying
// it first. Statuses are not checked line by line; the caller reads pb.error() at the end.
void write_result_lines(const VoyageResult& r, print_bas& pb) {
    const VoyageTotals& t = r.totals;
    const estimate::Record& voy = r.voy;
    const std::string& base = r.base_currency;
    // Summed here from the unrounded burns, including the extra days, to match the bunker lines
    // above the total.
    FuelBurn bunker_tot;
    double expenses_tot = 0;
    for (const PointResult& pr : r.points) {
        const RoutePoint& p = pr.point;
        const std::string name = print_port_name(p.cport);
        const bool ld = is_ld(p.stat);
        pb.new_pnam("ROU_DET", 20);
        pb.new_plist(name, "", p.stat, fmt(p.dist, 5, 0), fmt(p.dssea, 7, 3), rtrim(datetime_text(p.arr) + " " + p.warr),
                     ld ? Col(fmt(p.qty, 9, 3) + " " + to_lower(trim(p.unit))) : Col(),
                     ld ? Col(rate_text(p.ldrate) + " " + to_lower(trim(p.ldred)) + " " + rtrim(p.lterm)) : Col(),
                     rtrim(datetime_text(p.dep) + " " + p.wdep), fmt(p.dsport, 7, 3));
        pb.new_pnam("BUN_DET", 60);
        pb.new_plist(name, "", p.stat);
        write_fuel(pb, pr.fuel);
        pb.new_plist("", "", {}, {}, {}, {}, {}, fmt(p.pexp_am, 12, 2) + " " + p.pexp_cur, fmt(pr.rate, 11, 5),
                     fmt(pr.expenses, 12, 2));
        bunker_tot.add(pr.fuel);
        // Covers ports and canals alike, so this total equals port costs plus canal costs.
        expenses_tot += pr.expenses;
    }
    if (t.extra_days != 0) {
        pb.new_pnam("BUN_DET", 60);
        pb.new_plist("extra", "", std::string());
        write_fuel(pb, r.extra);
        bunker_tot.add(r.extra);
    }
    for (const CargoResult& cr : r.cargoes) {
        const CargoLine& c = cr.cargo;
        pb.new_pnam("CAR_DET", 40);
        pb.new_plist(rtrim(c.ccarg), "", std::string(), fmt(c.cqty, 9, 3) + " " + trim(c.cunit), c.frtcur,
                     fmt(c.frtrat, 12, 2) + " " + trim(c.frtun), fmt(c.compct, 5, 2) + " %", fmt(c.grfrt, 12, 2),
                     fmt(cr.rate, 11, 5), fmt(cr.freight, 12, 2));
    }

    pb.new_pnam("ROU_TOT", 25);
    // The extra days are not part of this line; they stand in the "DAY_DET" line together with the
    // full voyage duration.
    pb.new_plist("", "", std::string(), fmt(t.ballast_miles + t.laden_miles, 5, 0),
                 fmt(t.ballast_days + t.laden_days, 7, 3), std::string(), std::string(), std::string(), std::string(),
                 fmt(t.canal_days + t.other_days + t.estim_load + t.estim_disch, 7, 3));
    pb.new_pnam("BUN_TOT", 60);
    pb.new_plist("", "", std::string());
    write_fuel(pb, bunker_tot);
    pb.new_plist("", "", {}, {}, {}, {}, {}, std::string(), std::string(), fmt(expenses_tot, 12, 2));

    pb.new_pnam("MIL_ZAG", 26);
    pb.new_plist("", "", std::string("MILES"));
    pb.new_pnam("MIL_DET", 26);
    pb.new_plist(fmt(t.ballast_miles, 6, 0), "", fmt(t.laden_miles, 6, 0), fmt(t.ballast_miles + t.laden_miles, 6, 0));

    pb.new_pnam("DAY_ZAG", 27);
    pb.new_plist("", "", std::string("DAYS"));
    pb.new_pnam("DAY_DET", 27);
    pb.new_plist(fmt(t.ballast_days, 7, 3), "", fmt(t.laden_days, 7, 3), fmt(t.canal_days, 7, 3),
                 fmt(t.other_days, 7, 3), fmt(t.allowed_load, 6, 3), fmt(t.counted_load, 6, 3), fmt(t.estim_load, 6, 3),
                 fmt(t.allowed_disch, 6, 3), fmt(t.counted_disch, 6, 3), fmt(t.estim_disch, 6, 3),
                 fmt(t.extra_days, 6, 3), fmt(t.total_days, 6, 3));

    pb.new_pnam("RES_ZAG", 90);
    pb.new_plist("", "", "RESULTS, " + base);

    // Result lines: income in text2, expenses in text1; all but FREIGHT only when not 0.
    auto line = [&](const std::string& label, double amount, bool income) {
        pb.new_pnam("RES_DET", 90);
        if (income)
            pb.new_plist(label, "", {}, {}, {}, fmt(amount, 12, 2));
        else
            pb.new_plist(label, "", {}, {}, fmt(amount, 12, 2));
    };
    line("FREIGHT", t.gross_freight, true);
    // With the fuel and allowance lines that follow, these make up the totals line: the expense
    // entries add up to `voyage_costs`, and freight plus demurrage to `income`. A cost added to
    // voyage_result needs a line here as well.
    const struct {
        const char* label;
        double amount;
        bool income;
    } optional_lines[] = {
        {"COMMISSION", t.commission, false},    {"DEMURRAGE", voy.number("dem"), true},
        {"PORTEXPENSES", t.port_costs, false},  {"CANAL EXPENSES", t.canal_costs, false},
        {"DESPATCH", voy.number("des"), false}, {"EXTRA EXPENSES", voy.number("extracost"), false},
    };
    for (const auto& l : optional_lines)
        if (l.amount != 0) line(l.label, l.amount, l.income);
    const struct {
        std::string name;
        double total, price, cost;
    } fuels[] = {
        {voy.text("z_bunktyp"), t.fuel1_total, voy.number("z_bunk_pr"), t.fuel1_cost},
        {voy.text("z_gastyp"), t.fuel2_total, voy.number("z_gas_pr"), t.fuel2_cost},
    };
    // The label uses the six-character name, so 123.457 t of "IFO" at 500 reads "ifo    cons
    // 123.457mt at 500.00USD".
    for (const auto& f : fuels)
        if (fuel_shows(f.name, f.total, f.cost))
            line(to_lower(stored_fuel(f.name)) + " cons " + fmt_trim(f.total, 3) + "mt at " + fmt_trim(f.price, 2) + base,
                 f.cost, false);
    const Emissions& e = r.emissions;
    // Shown only when counted, because a line outside the voyage costs would break the sum.
    if (e.counted && e.cost != 0)
        line("EU ETS " + fmt_trim(e.allowances, 3) + "t at " + fmt_trim(e.price, 2) + "EUR", e.cost, false);
    // The last result line carries the column headings of the totals line.
    (void)pb.set("id", "RES_DET2");  // a failure stays in pb.error(), read at the end
    pb.new_plist("", "", std::string(), std::string(), {}, {}, std::string("Net Revenue"), std::string("Voy Dur"),
                 std::string("T/CH Equiv"));

    pb.new_pnam("RES_TOT", 90);
    pb.new_plist("", "", {}, {}, fmt(t.voyage_costs, 12, 2), fmt(t.income, 12, 2), fmt(t.gross_surplus, 12, 2),
                 fmt(t.total_days, 7, 3), fmt(t.tc_equiv, 12, 2));

    // The running cost and profit are the ones the Results window shows for this result.
    pb.new_pnam("RES_ZAG", 90);
    pb.new_plist("", "", "VOYAGE PROFIT, " + base + "/day");
    pb.new_pnam("RES_TCH", 90);
    pb.new_plist(fmt(t.tc_equiv, 12, 2), "", std::string("T/CH EQUIV"));
    pb.new_pnam("RES_TCH", 90);
    pb.new_plist(fmt(r.running_cost, 12, 2), "", std::string("RUNNING COST"));
    pb.new_pnam("RES_TCH", 90);
    pb.new_plist(fmt(t.daily_net, 12, 2), "", std::string("VOYAGE PROFIT"));

    // The emissions section: only for a voyage whose fuels have emission factors.
    if (e.co2e != 0) {
        pb.new_pnam("RES_ZAG", 90);
        pb.new_plist("", "", std::string("EMISSIONS AND EU ETS ALLOWANCES, t"));
        const std::pair<const char*, double> tonnes[] = {
            {"FUEL", e.fuel},
            {"CO2", e.co2},
            {"CO2 EQUIV", e.co2e},
            {"FUEL IN SCOPE", e.fuel_in_scope},
            {"CO2 EQUIV IN SCOPE", e.co2e_in_scope},
            {"ALLOWANCES", e.allowances},
        };
        for (const auto& [label, amount] : tonnes) {
            pb.new_pnam("RES_TCH", 90);
            pb.new_plist(fmt(amount, 12, 3), "", std::string(label));
        }
        // The cost is shown here even when it is excluded, with a note that says so, which keeps
        // it visible without changing the totals.
        if (e.price != 0) {
            pb.new_pnam("RES_TCH", 90);
            pb.new_plist(fmt(e.price, 12, 2), "", std::string("PRICE, EUR/t"));
            pb.new_pnam("RES_TCH", 90);
            pb.new_plist(fmt(e.cost, 12, 2), "",
                         "COST, " + base + (e.counted ? "" : " (NOT IN THE VOYAGE COSTS)"));
        }
    }
}

// Writes a complete printout: vessel and fuel lines, the result lines, then the freight and
// expense headings. The first failure in emptying the print table ends it at once, because new
// lines would otherwise join those of an earlier printout.
engine::Status write_printout(const VoyageResult& r, print_bas& pb) {
    const estimate::Record& voy = r.voy;
    if (auto st = pb.zap_print_rp(); !st) return st;
    const std::string vessel = rtrim(voy.text("z_vessel"));
    pb.new_pnam("VES_ZAG", 10);
    pb.new_plist("", "", vessel, {}, fmt(voy.number("z_sl1"), 5, 1), fmt(voy.number("z_sb1"), 5, 1));

    // A fuel line: its name and its laden, ballast and port consumptions.
    bool first_written = false;
    const struct {
        const char* id;
        const char* name;
        const char* laden;
        const char* ballast;
        const char* port;
    } fuels[] = {{"VES_DET1", "z_bunktyp", "z_cl1", "z_cb1", "z_con1"},
                 {"VES_DET2", "z_gastyp", "z_cl2", "z_cb2", "z_con2"}};
    for (const auto& f : fuels) {
        const double cl = voy.number(f.laden), cb = voy.number(f.ballast), cp = voy.number(f.port);
        // A fuel with no name and no consumption is skipped, so the vessel's name goes on
        // whichever fuel line is written first, even if that is the second fuel.
        if (trim(voy.text(f.name)).empty() && cl == 0 && cb == 0 && cp == 0) continue;
        pb.new_pnam(f.id, 10);
        pb.new_plist(first_written ? "" : vessel, "", rtrim(voy.text(f.name)), {}, fmt(cl, 6, 3), fmt(cb, 6, 3),
                     fmt(cp, 6, 3));
        first_written = true;
    }
    pb.new_pnam("START", 10);
    pb.new_pnam("ROU_ZAG", 10);

    write_result_lines(r, pb);

    pb.new_pnam("CAR_ZAG", 30);
    pb.new_plist("", "", std::string("FREIGHT"));
    pb.new_pnam("CAR_LIN", 30);
    std::string prices;
    const struct {
        const char* name;
        const char* price;
    } price_parts[] = {{"z_bunktyp", "z_bunk_pr"}, {"z_gastyp", "z_gas_pr"}};
    for (const auto& p : price_parts) {
        const std::string name = voy.text(p.name);
        const double price = voy.number(p.price);
        if (trim(name).empty() && price == 0) continue;
        if (!prices.empty()) prices += " \\ ";
        prices += stored_fuel(name) + " " + fmt_trim(price, 2) + " /mt";
    }
    pb.new_pnam("EXP_ZAG", 45);
    pb.new_plist(prices, "", std::string("EXPENSES"));
    pb.new_pnam("BUN_PR", 46);
    pb.new_pnam("BUN_ZAG", 50);
    pb.new_plist("", "", std::string("BUNKER CONSUMPTION"));
    // The calls above do not stop at a failure, so this is where it reaches the caller.
    return pb.error();
}

}  // namespace calc
