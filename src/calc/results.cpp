#include "calc/results.h"

#include <cmath>

#include "calc/field.h"
#include "calc/numbers.h"
#include "calc/roe.h"
#include "estimate/layouts.h"

namespace calc {

namespace {

using engine::Table;

std::string str(const Table& t, const char* f) { return field(t, f).text(); }
double num(const Table& t, const char* f) { return field(t, f).number(); }

// The route and cargo tables are always read in point order; the caller's position stays.
template <typename Fn>
void for_each_record(Table& t, Fn fn) {
    const uint32_t here = t.recno();
    const std::string order = t.order();
    (void)t.set_order(estimate::kPointTag);
    for (t.go_top(); !t.eof(); t.skip()) fn(t);
    (void)t.set_order(order);
    (void)t.go_to(here);
}

bool is_ld(const std::string& stat) { return stat == "L" || stat == "D"; }

// A name that shows: the fuel has a name, a total or a cost.
bool fuel_shows(const std::string& name, double total, double cost) {
    return !trim(name).empty() || total != 0 || cost != 0;
}

// The Results window's port-cost line: first letter upper case, the next 19 lower case.
std::string port_cost_name(const std::string& cport) {
    std::string n = pad_right(cport, 20);
    return to_upper(n.substr(0, 1)) + to_lower(n.substr(1));
}

// "ldrate with one decimal, no leading blanks and any .0 removed".
std::string rate_text(double ldrate) {
    std::string s = fmt_trim(ldrate, 1);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// A fuel name as the header stores it: six characters.
std::string stored_fuel(const std::string& name) { return pad_right(rtrim(name), 6); }

struct Fuel {
    double sea1 = 0, sea2 = 0, port1 = 0, port2 = 0;
    double sea1_cost = 0, sea2_cost = 0, port1_cost = 0, port2_cost = 0;
    void add(const Fuel& o) {
        sea1 += o.sea1, sea2 += o.sea2, port1 += o.port1, port2 += o.port2;
        sea1_cost += o.sea1_cost, sea2_cost += o.sea2_cost;
        port1_cost += o.port1_cost, port2_cost += o.port2_cost;
    }
};

// Consumption and cost of the two fuels: `sea_days` at the laden or ballast rates,
// `port_days` at the port rates.
Fuel burn(const estimate::Record& voy, double sea_days, bool laden, double port_days) {
    Fuel f;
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

// The four fuel columns of a "BUN_DET" / "BUN_TOT" line.
void write_fuel(print_bas& pb, const Fuel& f) {
    pb.new_plist("", "", {}, fmt_pair_or_blank(f.sea1, f.sea2, 7, 3),
                 fmt_pair_or_blank(f.sea1_cost, f.sea2_cost, 8, 2),
                 fmt_pair_or_blank(f.port1, f.port2, 7, 3),
                 fmt_pair_or_blank(f.port1_cost, f.port2_cost, 8, 2));
}

// Joins two texts with "/" as the bunker list shows quantities and costs.
std::string pair(const std::string& a, const std::string& b) { return a + "/" + b; }

}  // namespace

std::string print_port_name(const std::string& cport) {
    return replace_all(rtrim(cport), "PORTO ", "P.");
}

std::vector<RoutePoint> read_points(estimate::CurrentEstimate& est) {
    std::vector<RoutePoint> out;
    if (!est.has_tables()) return out;
    for_each_record(est.tmp_est(), [&](Table& t) {
        RoutePoint p;
        p.cport = str(t, "cport");
        p.stat = trim(str(t, "stat"));
        p.warr = trim(str(t, "warr"));
        p.wdep = trim(str(t, "wdep"));
        p.pexp_cur = trim(str(t, "pexp_cur"));
        p.unit = str(t, "unit");
        p.ldred = str(t, "ldred");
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
    for_each_record(est.tmp_cargo(), [&](Table& t) {
        CargoLine c;
        c.num_point = field(t, "num_point").integer();
        c.ccarg = str(t, "ccarg");
        c.cunit = str(t, "cunit");
        c.frtcur = trim(str(t, "frtcur"));
        c.frtun = str(t, "frtun");
        c.cqty = num(t, "cqty");
        c.frtrat = num(t, "frtrat");
        c.grfrt = num(t, "grfrt");
        c.compct = num(t, "compct");
        out.push_back(std::move(c));
    });
    return out;
}

RateLookup estimate_rates(estimate::CurrentEstimate& est) {
    return [&est](const std::string& cc, Date dd) { return get_roe(est, cc, dd); };
}

Resultsm::Resultsm(estimate::CurrentEstimate& est, std::string namf_, RateLookup roe)
    : namf(std::move(namf_)), est_(est), roe_(roe ? std::move(roe) : estimate_rates(est)) {}

double Resultsm::rate(const std::string& currency) {
    // An amount without a currency counts 0 without a question.
    const std::string cur = trim(currency);
    if (cur.empty() || !roe_) return 0;
    if (auto it = pass_rates_.find(cur); it != pass_rates_.end()) return it->second;
    auto& ctx = est_.context();
    const double r = roe_(cur, ctx.today ? ctx.today() : today());
    pass_rates_[cur] = r;
    return r;
}

bool Resultsm::resultsm(print_bas* ali_print) {
    if (namf == "LIST_BUNK") {
        res_bunk();
        return true;
    }
    estimate::Record& voy = est_.voy;
    estimate::Context& ctx = est_.context();
    pass_rates_.clear();
    const bool calendar = trim(voy.text("z_cal_ds")) != "D";
    print_bas* pb = namf == "TOOLEST" ? ali_print : nullptr;
    Laytime lt(ctx);
    VoyageTotals t;
    std::vector<ListRow> port_lines;
    Fuel bunker_tot;
    double expenses_tot = 0;

    // 1. The route points.
    for (const RoutePoint& p : read_points(est_)) {
        if (p.isl) {
            t.laden_miles += p.dist;
            t.laden_days += p.dssea;
        } else {
            t.ballast_miles += p.dist;
            t.ballast_days += p.dssea;
        }
        const double r = rate(p.pexp_cur);
        const double expenses = round_to(p.pexp_am * r, 2);
        port_lines.push_back({port_cost_name(p.cport), fmt(expenses, 9, 2)});

        if (is_ld(p.stat)) {
            t.port_costs += expenses;
            const double allowed = lt.PRVD_LDR(p.qty, p.unit, p.ldrate, p.ldred);
            double counted;
            if (calendar) {
                counted = lt.NINA_LAYC(p.arr, p.dep, p.lterm);
            } else {
                const double mult = lt.NINA_LAY(p.lterm);
                counted = mult != 0 ? p.dsport / mult : 0;
            }
            if (p.stat == "L") {
                t.allowed_load += allowed, t.estim_load += p.dsport, t.counted_load += counted;
            } else {
                t.allowed_disch += allowed, t.estim_disch += p.dsport, t.counted_disch += counted;
            }
        } else if (p.stat == "C") {
            t.canal_days += p.dsport;
            t.canal_costs += expenses;
        } else {
            t.other_days += p.dsport;
            t.port_costs += expenses;
        }

        const Fuel f = burn(voy, p.dssea, p.isl, p.dsport);
        t.fuel1_total += f.sea1 + f.port1;
        t.fuel2_total += f.sea2 + f.port2;

        if (pb) {
            const std::string name = print_port_name(p.cport);
            pb->new_pnam("ROU_DET", 20);
            const bool ld = is_ld(p.stat);
            pb->new_plist(name, "", p.stat, fmt(p.dist, 5, 0), fmt(p.dssea, 7, 3),
                          rtrim(datetime_text(p.arr) + " " + p.warr),
                          ld ? Col(fmt(p.qty, 9, 3) + " " + to_lower(trim(p.unit))) : Col(),
                          ld ? Col(rate_text(p.ldrate) + " " + to_lower(trim(p.ldred)) + " " +
                                   rtrim(p.lterm))
                             : Col(),
                          rtrim(datetime_text(p.dep) + " " + p.wdep), fmt(p.dsport, 7, 3));
            pb->new_pnam("BUN_DET", 60);
            pb->new_plist(name, "", p.stat);
            write_fuel(*pb, f);
            pb->new_plist("", "", {}, {}, {}, {}, {},
                          fmt(p.pexp_am, 12, 2) + " " + p.pexp_cur, fmt(r, 11, 5),
                          fmt(expenses, 12, 2));
            bunker_tot.add(f);
            expenses_tot += expenses;
        }
    }

    // 2. Extra days: sea days at the laden rates, port days at the port rates.
    const double extra_sea = voy.number("extraseads"), extra_port = voy.number("extrads");
    t.extra_days = extra_sea + extra_port;
    if (t.extra_days != 0) {
        const Fuel f = burn(voy, extra_sea, true, extra_port);
        t.fuel1_total += f.sea1 + f.port1;
        t.fuel2_total += f.sea2 + f.port2;
        if (pb) {
            pb->new_pnam("BUN_DET", 60);
            pb->new_plist("extra", "", std::string());
            write_fuel(*pb, f);
            bunker_tot.add(f);
        }
    }

    // 3. The cargoes.
    for (const CargoLine& c : read_cargoes(est_)) {
        const double r = rate(c.frtcur);
        const double freight = c.grfrt * r;
        t.gross_freight += freight;
        t.commission += freight * c.compct / 100;
        if (trim(t.qty_unit).empty()) {
            t.qty_total = c.cqty;
            t.qty_unit = trim(c.cunit);
        } else {
            const double q = lt.PRVD_EDG(c.cqty, c.cunit, t.qty_unit);
            if (q >= 0) t.qty_total += q;
        }
        if (pb) {
            pb->new_pnam("CAR_DET", 40);
            pb->new_plist(rtrim(c.ccarg), "", std::string(), fmt(c.cqty, 9, 3) + " " + trim(c.cunit),
                          c.frtcur, fmt(c.frtrat, 12, 2) + " " + trim(c.frtun),
                          fmt(c.compct, 5, 2) + " %", fmt(c.grfrt, 12, 2), fmt(r, 11, 5),
                          fmt(freight, 12, 2));
        }
    }

    // 4. Rounding.
    t.ballast_miles = round_to(t.ballast_miles, 0);
    t.laden_miles = round_to(t.laden_miles, 0);
    for (double* d : {&t.ballast_days, &t.laden_days, &t.canal_days, &t.other_days,
                      &t.fuel1_total, &t.fuel2_total})
        *d = round_to(*d, 3);
    t.port_costs = round_to(t.port_costs, 2);
    t.canal_costs = round_to(t.canal_costs, 2);
    t.fuel1_cost = round_to(t.fuel1_total * voy.number("z_bunk_pr"), 2);
    t.fuel2_cost = round_to(t.fuel2_total * voy.number("z_gas_pr"), 2);
    t.gross_freight = round_to(t.gross_freight, 2);
    t.commission = round_to(t.commission, 2);

    // 5. The result.
    const double dem = voy.number("dem"), des = voy.number("des");
    const double extracost = voy.number("extracost");
    t.income = t.gross_freight + dem;
    t.gross_expenses = t.fuel1_cost + t.fuel2_cost + t.port_costs + t.canal_costs + extracost;
    t.voyage_costs = t.gross_expenses + t.commission + des;
    t.total_days = t.ballast_days + t.laden_days + t.canal_days + t.other_days + t.estim_load +
                   t.estim_disch + extra_port + extra_sea;
    t.gross_surplus = t.income - t.voyage_costs;
    t.tc_equiv = t.total_days != 0 ? t.gross_surplus / t.total_days : 0;
    t.daily_net = t.tc_equiv - voy.number("run");
    totals = t;

    // 6. Delivery.
    if (namf == "RESULTS") {
        ResultsView& v = results;
        if (voy.number("run") == 0) {
            const double run = round_to(voy.number("z_costqty") * rate(voy.text("z_costval")), 2);
            voy.set("run", engine::Value(run));
        }
        v.TxtRun = voy.number("run");
        v.TxtExtraSeaDs = extra_sea;
        v.TxtExtraDs = extra_port;
        v.TxtExtraCost = extracost;
        v.TxtDes = des;
        v.TxtDem = dem;

        v.ListBunkCost.clear();
        const std::string f1 = voy.text("z_bunktyp"), f2 = voy.text("z_gastyp");
        if (fuel_shows(f1, t.fuel1_total, t.fuel1_cost))
            v.ListBunkCost.push_back({rtrim(f1), fmt(t.fuel1_total, 8, 3) + "mt", fmt(t.fuel1_cost, 8, 2)});
        if (fuel_shows(f2, t.fuel2_total, t.fuel2_cost))
            v.ListBunkCost.push_back({rtrim(f2), fmt(t.fuel2_total, 8, 3) + "mt", fmt(t.fuel2_cost, 8, 2)});
        v.ListPortCost = port_lines;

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
        fill(v.ListAllow, {{"LOAD (Allowed)", fmt(t.allowed_load, 6, 3)},
                           {"DISCH(Allowed)", fmt(t.allowed_disch, 6, 3)}});
        fill(v.ListLDds, {{"LOAD (Estim)", fmt(t.counted_load, 6, 3) + "\\" + fmt(t.estim_load, 6, 3)},
                          {"DISCH(Estim)", fmt(t.counted_disch, 6, 3) + "\\" + fmt(t.estim_disch, 6, 3)}});
        fill(v.ListCostDay,
             {{"Cost/" + t.qty_unit, t.qty_total != 0 ? fmt(t.gross_expenses / t.qty_total, 8, 2) : ""},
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
    } else if (namf == "TCH_FRT") {
        tch.tmp_inc = t.income;
        tch.tmp_day = t.total_days;
        tch.voy_cost = t.voyage_costs;
    } else if (namf == "CREDIT") {
        credit.TxtEquiv = round_to(t.tc_equiv, 2);
        credit.TxtDailyNet = credit.TxtEquiv - credit.TxtRun;
        credit.TxtNet30 = credit.TxtDailyNet * 30;
    } else if (pb) {
        pb->new_pnam("ROU_TOT", 25);
        pb->new_plist("", "", std::string(), fmt(t.ballast_miles + t.laden_miles, 5, 0),
                      fmt(t.ballast_days + t.laden_days, 7, 3), std::string(), std::string(),
                      std::string(), std::string(),
                      fmt(t.canal_days + t.other_days + t.estim_load + t.estim_disch, 7, 3));
        pb->new_pnam("BUN_TOT", 60);
        pb->new_plist("", "", std::string());
        write_fuel(*pb, bunker_tot);
        pb->new_plist("", "", {}, {}, {}, {}, {}, std::string(), std::string(),
                      fmt(expenses_tot, 12, 2));
        write_totals_lines(*pb);
    }
    return true;
}

void Resultsm::write_totals_lines(print_bas& pb) {
    const VoyageTotals& t = totals;
    const estimate::Record& voy = est_.voy;
    const std::string base = est_.context().settings.spr_cur;

    pb.new_pnam("MIL_ZAG", 26);
    pb.new_plist("", "", std::string("MILES"));
    pb.new_pnam("MIL_DET", 26);
    pb.new_plist(fmt(t.ballast_miles, 6, 0), "", fmt(t.laden_miles, 6, 0),
                 fmt(t.ballast_miles + t.laden_miles, 6, 0));

    pb.new_pnam("DAY_ZAG", 27);
    pb.new_plist("", "", std::string("DAYS"));
    pb.new_pnam("DAY_DET", 27);
    pb.new_plist(fmt(t.ballast_days, 7, 3), "", fmt(t.laden_days, 7, 3), fmt(t.canal_days, 7, 3),
                 fmt(t.other_days, 7, 3), fmt(t.allowed_load, 6, 3), fmt(t.counted_load, 6, 3),
                 fmt(t.estim_load, 6, 3), fmt(t.allowed_disch, 6, 3), fmt(t.counted_disch, 6, 3),
                 fmt(t.estim_disch, 6, 3), fmt(t.extra_days, 6, 3), fmt(t.total_days, 6, 3));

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
    const struct {
        const char* label;
        double amount;
        bool income;
    } optional_lines[] = {
        {"COMMISSION", t.commission, false},     {"DEMURRAGE", voy.number("dem"), true},
        {"PORTEXPENSES", t.port_costs, false},   {"CANAL EXPENSES", t.canal_costs, false},
        {"DESPATCH", voy.number("des"), false},  {"EXTRA EXPENSES", voy.number("extracost"), false},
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
    for (const auto& f : fuels)
        if (fuel_shows(f.name, f.total, f.cost))
            line(to_lower(stored_fuel(f.name)) + " cons " + fmt_trim(f.total, 3) + "mt at " +
                     fmt_trim(f.price, 2) + base,
                 f.cost, false);
    // The last result line carries the column headings of the totals line.
    pb.set("id", "RES_DET2");
    pb.new_plist("", "", std::string(), std::string(), {}, {}, std::string("Net Revenue"),
                 std::string("Voy Dur"), std::string("T/CH Equiv"));

    pb.new_pnam("RES_TOT", 90);
    pb.new_plist("", "", {}, {}, fmt(t.voyage_costs, 12, 2), fmt(t.income, 12, 2),
                 fmt(t.gross_surplus, 12, 2), fmt(t.total_days, 7, 3), fmt(t.tc_equiv, 12, 2));

    pb.new_pnam("RES_ZAG", 90);
    pb.new_plist("", "", "VOYAGE PROFIT, " + base + "/day");
    const double run = voy.number("run");
    pb.new_pnam("RES_TCH", 90);
    pb.new_plist(fmt(t.tc_equiv, 12, 2), "", std::string("T/CH EQUIV"));
    pb.new_pnam("RES_TCH", 90);
    pb.new_plist(fmt(run, 12, 2), "", std::string("RUNNING COST"));
    pb.new_pnam("RES_TCH", 90);
    pb.new_plist(fmt(t.tc_equiv - run, 12, 2), "", std::string("VOYAGE PROFIT"));
}

bool Resultsm::print_est(print_bas& pb) {
    const estimate::Record& voy = est_.voy;
    pb.zap_print_rp();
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
        if (trim(voy.text(f.name)).empty() && cl == 0 && cb == 0 && cp == 0) continue;
        pb.new_pnam(f.id, 10);
        pb.new_plist(first_written ? "" : vessel, "", rtrim(voy.text(f.name)), {}, fmt(cl, 6, 3),
                     fmt(cb, 6, 3), fmt(cp, 6, 3));
        first_written = true;
    }
    pb.new_pnam("START", 10);
    pb.new_pnam("ROU_ZAG", 10);

    const std::string saved = namf;
    namf = "TOOLEST";
    resultsm(&pb);
    namf = saved;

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
    return true;
}

void Resultsm::res_bunk() {
    const estimate::Record& voy = est_.voy;
    BunkerList b;
    Fuel tot;
    double sea_days = 0, port_days = 0;
    auto row = [&](const std::string& name, const std::string& stat, double ds_sea, bool laden,
                   double ds_port) {
        const Fuel f = burn(voy, ds_sea, laden, ds_port);
        b.ListBunk.push_back({rtrim(name), stat, fmt(ds_sea, 6, 2), pair(fmt(f.sea1, 7, 3), fmt(f.sea2, 7, 3)),
                              pair(fmt_trim(f.sea1_cost, 2), fmt_trim(f.sea2_cost, 2)), fmt(ds_port, 6, 2),
                              pair(fmt(f.port1, 7, 3), fmt(f.port2, 7, 3)),
                              pair(fmt_trim(f.port1_cost, 2), fmt_trim(f.port2_cost, 2))});
        tot.add(f);
        sea_days += ds_sea;
        port_days += ds_port;
    };
    for (const RoutePoint& p : read_points(est_)) row(p.cport, p.stat, p.dssea, p.isl, p.dsport);
    const double extra_sea = voy.number("extraseads"), extra_port = voy.number("extrads");
    if (extra_sea + extra_port != 0) row("extra", "", extra_sea, true, extra_port);
    b.TxtDs = sea_days;
    b.TxtDp = port_days;
    b.TxtCs = pair(fmt(tot.sea1, 7, 3), fmt(tot.sea2, 7, 3));
    b.TxtCp = pair(fmt(tot.port1, 7, 3), fmt(tot.port2, 7, 3));
    b.TxtSs = pair(fmt(tot.sea1_cost, 8, 2), fmt(tot.sea2_cost, 8, 2));
    b.TxtSp = pair(fmt(tot.port1_cost, 8, 2), fmt(tot.port2_cost, 8, 2));
    bunk = std::move(b);
}

LaytimeList laytime_list(estimate::CurrentEstimate& est, const std::string& mode, RateLookup roe) {
    if (!roe) roe = estimate_rates(est);
    estimate::Context& ctx = est.context();
    Laytime lt(ctx);
    LaytimeList l;
    double counted_sum = 0, dsport_sum = 0;
    std::map<std::string, double> rates;
    const Date day = ctx.today ? ctx.today() : today();
    for (const RoutePoint& p : read_points(est)) {
        const double allowed = lt.PRVD_LDR(p.qty, p.unit, p.ldrate, p.ldred);
        double counted;
        if (trim(mode) == "C") {
            counted = lt.NINA_LAYC(p.arr, p.dep, p.lterm);
        } else {
            const double mult = lt.NINA_LAY(p.lterm);
            counted = mult != 0 ? p.dsport / mult : 0;
        }
        // Each currency once per list, as in the result pass.
        auto known = rates.find(p.pexp_cur);
        const double r = p.pexp_cur.empty() ? 0
                         : known != rates.end() ? known->second
                                                : (rates[p.pexp_cur] = roe(p.pexp_cur, day));
        l.ListDS.push_back({rtrim(p.cport), fmt(allowed, 6, 2),
                            (counted == 0 ? std::string(6, ' ') : fmt(counted, 7, 3)) + " / " +
                                fmt(p.dsport, 7, 3),
                            fmt(p.pexp_am, 9, 2), p.pexp_cur, fmt(p.pexp_am * r, 9, 2)});
        l.TxtAllow += allowed;
        counted_sum += counted;
        dsport_sum += p.dsport;
        l.TxtPEXP += round_to(p.pexp_am * r, 2);
    }
    l.TxtEst = fmt(counted_sum, 7, 3) + " / " + fmt(dsport_sum, 7, 3);
    l.TxtPEXP = round_to(l.TxtPEXP, 2);
    return l;
}

}  // namespace calc
