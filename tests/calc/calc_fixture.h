#pragma once
// A seat for the calculation's tests: a temporary data directory holding real reference
// tables laid out as the catalogue lays them out, a temporary directory with the current
// estimate's real working tables, a scripted person and a fixed today.
//
//   CalcSeat seat;                               // new estimate: one "L" point, one cargo
//   seat.add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
//   seat.point(1, {{"qty", 12000.0}, {"unit", "MT"}});
//   seat.add_point({{"stat", "D"}, ...});        // appended as the next point

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "util/datetime.h"
#include "calc/laytime.h"
#include "data/access.h"
#include "data/layouts.h"
#include "data/testing/fake_interaction.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "estimate/catalogue_source.h"
#include "estimate/context.h"
#include "estimate/current_estimate.h"
#include "estimate/layouts.h"
#include "support/data_directory.h"
#include "support/temp_dir.h"

namespace calc_testing {

using Fields = std::vector<std::pair<std::string, engine::Value>>;

using testsupport::TempDir;

// The stored tables of the seat, through the real catalogue and access layer, counting the
// opens by logical name so a test can tell that a table was not read.
class CountingTables : public estimate::TableSource {
public:
    explicit CountingTables(estimate::TableSource& inner) : inner_(inner) {}

    estimate::TablePtr open(const std::string& logical, bool exclusive = false) override {
        ++opens[logical];
        return inner_.open(logical, exclusive);
    }
    bool rec_lock(engine::Table& t) override { return inner_.rec_lock(t); }
    bool add_rec(engine::Table& t) override { return inner_.add_rec(t); }
    bool add_rec(engine::Table& t, const engine::Table::NewRecord& r) override { return inner_.add_rec(t, r); }

    // Appends one record to the table of a logical name.
    void append(const std::string& logical, const Fields& values) {
        auto t = inner_.open(logical, false);
        ASSERT_TRUE(t) << logical;
        ASSERT_TRUE(inner_.add_rec(*t));
        for (const auto& [f, v] : values) {
            auto s = t->replace(f, v);
            ASSERT_TRUE(s) << logical << "." << f << ": " << s.message();
        }
        (void)t->unlock();
    }
    std::map<std::string, int> opens;

private:
    estimate::TableSource& inner_;
};

inline constexpr const char* kBase = "USD";

class CalcSeat {
public:
    CalcSeat() : access(ws, ui, data_dir.str()), source(access), tables(source) {
        testsupport::lay_out_data_directory(data_dir.str());
        ctx.settings.dir_tmp = tmp_dir.str();
        ctx.settings.spr_cur = kBase;
        ctx.tables = &tables;
        ctx.ui = &ui;
        ctx.today = [this] { return today; };
        est = std::make_unique<estimate::CurrentEstimate>(ctx);
        auto s = est->create_tmpdbf();
        EXPECT_TRUE(s) << s.message();
        est->new_voy(false);
        tables.opens.clear();
    }

    // --- Reference data
    void add_terms(const std::string& kod, const std::string& from_day, double from_hour,
                   const std::string& to_day, double to_hour) {
        calc::Terms t{kod, kod, from_day, from_hour, to_day, to_hour, 0};
        tables.append("TERMS", {{"kod", kod}, {"name", kod}, {"exd_from", from_day},
                                {"exh_from", from_hour}, {"exd_to", to_day}, {"exh_to", to_hour},
                                {"mult", calc::terms_multiplier(t)}});
    }
    void add_unit(const std::string& kod, double edg_t) {
        tables.append("EDG", {{"kod", kod}, {"name", kod}, {"edg_t", edg_t}});
    }
    void add_port(const std::string& code, const std::string& name) {
        tables.append("PORTS", {{"kod_port", code}, {"name_port", name}});
    }
    void add_distance(const std::string& p1, const std::string& p2, double miles) {
        tables.append("DISTPORT", {{"kodp1", p1}, {"kodp2", p2}, {"distance", miles}});
    }
    // A dated rate of the rates table.
    void add_rate(const std::string& cur, engine::Date date, double rate) {
        tables.append("CURVAL", {{"val_name", cur}, {"val_date", date}, {"val_cur", rate}});
    }
    // A rate fixed for the (unsaved) estimate, as a first lookup would have fixed it.
    void fix_rate(const std::string& cur, double rate) {
        tables.append("CURVEST", {{"val_estvoy", "    "}, {"val_name", cur}, {"val_cur", rate}});
    }

    // --- The estimate
    void voy(const Fields& values) {
        for (const auto& [f, v] : values) ASSERT_TRUE(est->voy.set(f, v)) << f;
    }
    // Sets fields of route point `num` (1 = the first); appends points up to `num`.
    void point(int num, const Fields& values) { put(est->tmp_est(), num, values); }
    void cargo(int num, const Fields& values) { put(est->tmp_cargo(), num, values); }

    TempDir data_dir{"calc"}, tmp_dir{"calc"};
    data::testing::FakeInteraction ui;
    engine::Workspace ws;
    data::TableAccess access;
    estimate::CatalogueSource source;
    CountingTables tables;
    estimate::Context ctx;
    engine::Date today = util::make_date(2026, 12, 21);
    std::unique_ptr<estimate::CurrentEstimate> est;

private:
    static void put(engine::Table& t, int num, const Fields& values) {
        (void)t.set_order(estimate::kPointTag);
        bool found = false;
        // A failed move ends at EOF: the point is then not found, which the test reports.
        for ((void)t.go_top(); !t.eof(); (void)t.skip())
            if (t.get("num_point")->integer() == num) {
                found = true;
                break;
            }
        if (!found) {
            ASSERT_TRUE(t.append_blank());
            ASSERT_TRUE(t.replace("num_point", engine::Value(static_cast<double>(num))));
        }
        for (const auto& [f, v] : values) {
            auto s = t.replace(f, v);
            ASSERT_TRUE(s) << f << ": " << s.message();
        }
    }
};

// The voyage of the worked example: one cargo of 50,000 MT at 20.00 per MT in the base
// currency with 2.5 % commission; 10 ballast and 20 laden sea days, 4 days at the load
// and 4 at the discharge port; 25 t a day of the first fuel at sea at 200.00 a tonne, so
// 750 t and 150,000.00; port expenses 30,000.00 at each port. Income 1,000,000.00, voyage
// costs 235,000.00, 38 days.
inline void worked_example(CalcSeat& seat) {
    seat.add_terms("SHINC", "", 0, "", 0);
    seat.voy({{"z_cl1", 25.0}, {"z_cb1", 25.0}, {"z_bunk_pr", 200.0}, {"z_bunktyp", "IFO380"}});
    seat.point(1, {{"cport", "SANTOS"}, {"stat", "L"}, {"dist", 2400.0}, {"dssea", 10.0},
                   {"isl", false}, {"dsport", 4.0}, {"pexp_am", 30000.0}, {"pexp_cur", "USD"},
                   {"qty", 50000.0}, {"unit", "MT"}, {"ldrate", 12500.0}, {"ldred", "MT/D"},
                   {"lterm", "SHINC"}});
    seat.point(2, {{"cport", "ROTTERDAM"}, {"stat", "D"}, {"dist", 4800.0}, {"dssea", 20.0},
                   {"isl", true}, {"dsport", 4.0}, {"pexp_am", 30000.0}, {"pexp_cur", "USD"},
                   {"qty", 50000.0}, {"unit", "MT"}, {"ldrate", 10000.0}, {"ldred", "MT/D"},
                   {"lterm", "SHINC"}});
    seat.cargo(1, {{"ccarg", "SOYBEANS"}, {"cqty", 50000.0}, {"cunit", "MT"}, {"frtcur", "USD"},
                   {"frtrat", 20.0}, {"frtun", "MT"}, {"grfrt", 1000000.0}, {"compct", 2.5}});
}

}  // namespace calc_testing

namespace calc_testing {

// A voyage like the seed's demo estimate, on the same reference figures: SUPRAMAX 58 from
// Singapore in ballast to Taboneo (load 55,000 MT of steam coal), laden through the Suez
// Canal to Koper (discharge), calling in 2027. VLSFO 30 t a day laden, 28 ballast, 4 in
// port at 560.00; LSMGO 0.1 t a day throughout at 750.00. Freight 1,347,500.00 with
// 3.75 % commission; port expenses 25,000.00, 52,000.00 and the canal 210,000.00; running
// cost 5,500.00; 35.960 days. EUR at the estimate's own 1.1744994, allowances at EUR 75.00.
//
// Fuel 755.408 t VLSFO + 3.596 t LSMGO = 759.004 t; CO2 755.408 x 3.114 + 3.596 x 3.206 =
// 2,363.869 t; CO2e with CH4 0.00005 and N2O 0.00018 a tonne (x 28 and x 265) 2,401.136 t.
// Koper alone is in the EU's trading: half the passage from Taboneo (the canal lies on it,
// 519.044 + 4.100 t) and half the passage to Koper (122.808 t), all of Koper's 17.938 t at
// berth: 340.914 t of fuel, 1,078.487 t CO2e, which from 2027 are the allowances. Their
// cost 1,078.487 x 75.00 x 1.1744994 = 95,001.18. Voyage costs 763,256.73 without it,
// surplus 584,243.27, T/C equivalent 16,247.03 a day; counted, 489,242.09 and 13,605.17.
// The references of that voyage: the two fuel types with their factors, the four ports
// and their countries (Slovenia in the EU's emissions trading), the estimate's EUR rate.
inline void demo_references(CalcSeat& seat) {
    seat.tables.append("OILTYPE", {{"kod", "VLSFO"}, {"name", "FUEL OIL 0.50% S"}, {"co2", 3.114}, {"ch4", 0.00005},
                                   {"n2o", 0.00018}});
    seat.tables.append("OILTYPE", {{"kod", "LSMGO"}, {"name", "MARINE GASOIL 0.1% S"}, {"co2", 3.206},
                                   {"ch4", 0.00005}, {"n2o", 0.00018}});
    for (const auto& [country, currency, eu] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"SG", "SGD", false}, {"ID", "IDR", false}, {"EG", "EGP", false}, {"SI", "EUR", true}})
        seat.tables.append("KLASVAL", {{"kod_count", country}, {"kod_val", currency}, {"eu_ets", eu}});
    for (const auto& [code, name, country] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"SING", "SINGAPORE", "SG"}, {"TABO", "TABONEO", "ID"}, {"SUEZ", "SUEZ CANAL", "EG"}, {"KOPE", "KOPER", "SI"}})
        seat.tables.append("PORTS", {{"kod_port", code}, {"name_port", name}, {"kod_cntry", country}});
    seat.fix_rate("EUR", 1.1744994);
}

inline void demo_like(CalcSeat& seat) {
    demo_references(seat);
    seat.voy({{"z_vessel", "SUPRAMAX 58"}, {"z_start", util::make_datetime(2027, 1, 11, 8, 0)}, {"z_cal_ds", "C"},
              {"z_sl1", 14.0}, {"z_sb1", 14.0}, {"z_cl1", 30.0}, {"z_cl2", 0.1}, {"z_cb1", 28.0}, {"z_cb2", 0.1},
              {"z_con1", 4.0}, {"z_con2", 0.1}, {"z_bunktyp", "VLSFO"}, {"z_gastyp", "LSMGO"}, {"z_bunk_pr", 560.0},
              {"z_gas_pr", 750.0}, {"run", 5500.0}, {"z_eua_pr", 75.0}, {"z_eua_exc", false}});
    const struct {
        const char *code, *name, *stat;
        double dist, dssea, dsport, pexp;
        bool laden;
        int month, day;
    } route[] = {{"SING", "SINGAPORE", "", 0, 0, 0, 0, false, 1, 11},
                 {"TABO", "TABONEO", "L", 800, 2.381, 6.880, 25000, false, 1, 13},
                 {"SUEZ", "SUEZ CANAL", "C", 5794, 17.244, 1.000, 210000, true, 2, 6},
                 {"KOPE", "KOPER", "D", 1371, 4.080, 4.375, 52000, true, 2, 11}};
    int num = 0;
    for (const auto& p : route)
        seat.point(++num, {{"mport", p.code}, {"cport", p.name}, {"stat", p.stat}, {"dist", p.dist},
                           {"dssea", p.dssea}, {"dsport", p.dsport}, {"isl", p.laden}, {"pexp_am", p.pexp},
                           {"pexp_cur", p.pexp != 0 ? "USD" : ""}, {"arr", util::make_datetime(2027, p.month, p.day, 8, 0)}});
    seat.cargo(1, {{"ccarg", "STEAM COAL"}, {"cqty", 55000.0}, {"cunit", "MT"}, {"frtcur", "USD"}, {"frtrat", 24.5},
                   {"frtun", "MT"}, {"grfrt", 1347500.0}, {"compct", 3.75}});
}

// A long route for the benchmarks: POINTS calls from 5 January 2026, the stations in turn
// L, T, C, B, D; 1 to 5.5 sea days between them at 240 miles a day, 2.5 days at a load or
// discharge port and 0.4 elsewhere; port expenses in USD, EUR and GBP in turn, and at each
// call 25,000 MT at 10,000 MT a day under SATPMSHEX (which the seat must hold). With
// `mark_laden` the passages between a load and a discharge port are marked laden, as the
// route window leaves them.
inline void long_route(CalcSeat& seat, int points, bool mark_laden) {
    const char* stats = "LTCBD";
    const char* curs[] = {"USD", "EUR", "GBP"};
    engine::DateTime t = util::make_datetime(2026, 1, 5, 8, 0);
    bool laden = false;
    for (int i = 1; i <= points; ++i) {
        const std::string stat(1, stats[(i - 1) % 5]);
        const double sea = 1.0 + (i % 7) * 0.75;
        const double port = stat == "L" || stat == "D" ? 2.5 : 0.4;
        const engine::DateTime arr = util::add_days(t, sea);
        const engine::DateTime dep = util::add_days(arr, port);
        Fields fields = {{"cport", "PORT " + std::to_string(i)}, {"stat", stat}, {"dist", 240.0 * sea},
                         {"dssea", sea}, {"arr", arr}, {"warr", util::weekday_text(arr)}, {"dep", dep},
                         {"wdep", util::weekday_text(dep)}, {"dsport", port}, {"pexp_am", 1000.0 + i * 37.5},
                         {"pexp_cur", curs[i % 3]}, {"qty", 25000.0}, {"unit", "MT"}, {"ldrate", 10000.0},
                         {"ldred", "MT/D"}, {"lterm", "SATPMSHEX"}};
        if (mark_laden) fields.push_back({"isl", laden});
        seat.point(i, fields);
        if (stat == "L") laden = true;
        if (stat == "D") laden = false;
        t = dep;
    }
}

}  // namespace calc_testing
