// The reference data of a first installation, as `kovran-data init` lays it down: one data
// directory is made from data/seed/ for the whole suite, then read table by table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "data/access.h"
#include "data/cp1251.h"
#include "data/layouts.h"
#include "data/testing/fake_interaction.h"
#include "datatool/commands.h"
#include "engine/workspace.h"
#include "files.h"
#include "support/temp_dir.h"
#include "seed/csv.h"
#include "seed/seed.h"

using seedtest::read_rows;
using seedtest::Row;

namespace {

class SeededDirectory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir();
        std::ostringstream out, err;
        std::istringstream in;
        init_rc_ = datatool::run({"init", data_dir(), "--seed", KOVRAN_SEED_DIR}, in, out, err);
        init_out_ = out.str() + err.str();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static std::string data_dir() { return dir_->file("CLASS"); }
    static std::string path(const std::string& file) { return data_dir() + "/" + file; }
    static std::vector<Row> rows(const std::string& logical) {
        auto layout = data::find_data_table(logical);
        return read_rows(path(layout->file));
    }
    static std::string yearly() { return "PEXP" + std::to_string(seed::current_year()); }

    static testsupport::TempDir* dir_;
    static int init_rc_;
    static std::string init_out_;
};

testsupport::TempDir* SeededDirectory::dir_ = nullptr;
int SeededDirectory::init_rc_ = -1;
std::string SeededDirectory::init_out_;

double number(const std::string& raw) { return raw.empty() ? 0 : std::stod(raw); }

std::string cp1251(const std::string& utf8) { return data::utf8_to_cp1251(utf8).bytes; }

// The code of the record whose `name_field` is `name`.
std::string code_of(const std::vector<Row>& rows, const std::string& name_field, const std::string& name,
                    const std::string& code_field) {
    for (const auto& r : rows)
        if (r.at(name_field) == name) return r.at(code_field);
    return "";
}

TEST_F(SeededDirectory, InitFillsEveryTableAndCheckFindsNoFault) {
    ASSERT_EQ(init_rc_, 0) << init_out_;
    for (const auto& file : seed::seed_files(seed::current_year()))
        EXPECT_NE(init_out_.find("seeded   " + file), std::string::npos) << file << "\n" << init_out_;

    std::ostringstream out, err;
    std::istringstream in;
    EXPECT_EQ(datatool::run({"check", data_dir()}, in, out, err), 0) << out.str() << err.str();
    for (const char* fault : {"DAMAGED", "MISSING", "note "})
        EXPECT_EQ(out.str().find(fault), std::string::npos) << out.str();
}

TEST_F(SeededDirectory, CodesAndNamesAreUnique) {
    struct Key {
        const char* table;
        const char* field;
    };
    for (Key k : {Key{"PORTS", "kod_port"}, Key{"PORTS", "name_port"}, Key{"CARGO", "kod_cargo"},
                  Key{"CARGO", "name_cargo"}, Key{"ESTMTYP", "kod"}, Key{"ESTMTYP", "name"},
                  Key{"ESTVCOST", "kod_line"}, Key{"ESTVOY", "kod_est"}, Key{"KLASVAL", "kod_count"},
                  Key{"KLASVAL", "name_count"}, Key{"VESSEL", "shipname"}, Key{"TERMS", "kod"}, Key{"EDG", "kod"},
                  Key{"FRED", "kod"}, Key{"LDRED", "kod"}, Key{"OILTYPE", "kod"}, Key{"NAMDOW", "kod"}}) {
        auto all = rows(k.table);
        EXPECT_FALSE(all.empty()) << k.table;
        std::set<std::string> seen;
        for (const auto& r : all) {
            EXPECT_FALSE(r.at(k.field).empty()) << k.table << "." << k.field;
            EXPECT_TRUE(seen.insert(r.at(k.field)).second) << k.table << "." << k.field << " twice: " << r.at(k.field);
        }
    }
    // Counter codes are 4 bytes, each from 15 up and never a blank or a quote.
    for (Key k : {Key{"PORTS", "kod_port"}, Key{"CARGO", "kod_cargo"}, Key{"ESTMTYP", "kod"},
                  Key{"ESTVCOST", "kod_line"}, Key{"ESTVOY", "kod_est"}}) {
        for (const auto& r : rows(k.table)) {
            const std::string& code = r.at(k.field);
            ASSERT_EQ(code.size(), 4u) << k.table;
            for (unsigned char b : code) EXPECT_TRUE(b >= 15 && b != 32 && b != 34 && b != 39) << k.table << " " << int(b);
        }
    }
}

TEST_F(SeededDirectory, EveryReferenceResolves) {
    struct Reference {
        std::string table, field, target, target_field;
    };
    const std::vector<Reference> refs = {
        {"PORTS", "kod_cntry", "KLASVAL", "kod_count"},
        {"DISTPORT", "kodp1", "PORTS", "kod_port"},
        {"DISTPORT", "kodp2", "PORTS", "kod_port"},
        {"ESTVCOST", "vessel", "VESSEL", "shipname"},
        {"ESTVCOST", "kod_exp", "ESTMTYP", "kod"},
        {"VESSEL", "flag", "KLASVAL", "kod_count"},
        {"VESSEL", "vescostval", "KLASVAL", "kod_val"},
        {"VESSEL", "bunktyp1", "OILTYPE", "kod"},
        {"VESSEL", "bunktyp2", "OILTYPE", "kod"},
        {"CURVAL", "val_name", "KLASVAL", "kod_val"},
        {yearly(), "d_port", "PORTS", "name_port"},
        {yearly(), "d_vessel", "VESSEL", "shipname"},
        {yearly(), "d_cargo", "CARGO", "name_cargo"},
        {yearly(), "d_unit", "EDG", "kod"},
        {"ESTVOY", "z_vessel", "VESSEL", "shipname"},
        {"ESTVOY", "z_bunktyp", "OILTYPE", "kod"},
        {"ESTVOY", "z_gastyp", "OILTYPE", "kod"},
        {"ESTPORT", "kod_est", "ESTVOY", "kod_est"},
        {"ESTPORT", "mport", "PORTS", "kod_port"},
        {"ESTPORT", "unit", "EDG", "kod"},
        {"ESTPORT", "ldred", "LDRED", "kod"},
        {"ESTPORT", "lterm", "TERMS", "kod"},
        {"ESTCARGO", "kod_est", "ESTVOY", "kod_est"},
        {"ESTCARGO", "mcarg", "CARGO", "kod_cargo"},
        {"ESTCARGO", "frtun", "FRED", "kod"},
    };
    for (const auto& ref : refs) {
        std::set<std::string> targets;
        for (const auto& r : rows(ref.target)) targets.insert(r.at(ref.target_field));
        int checked = 0;
        for (const auto& r : rows(ref.table)) {
            const std::string& v = r.at(ref.field);
            if (v.empty()) continue;  // an optional reference left blank
            ++checked;
            EXPECT_TRUE(targets.count(v)) << ref.table << "." << ref.field << " = " << data::cp1251_to_utf8(v)
                                          << " is not in " << ref.target;
        }
        EXPECT_GT(checked, 0) << ref.table << "." << ref.field << " holds nothing to check";
    }
    // A route point's port name is the name of its port code.
    auto ports = rows("PORTS");
    for (const auto& p : rows("ESTPORT"))
        EXPECT_EQ(code_of(ports, "kod_port", p.at("mport"), "name_port"), p.at("cport"));
}

TEST_F(SeededDirectory, CountersArePastEverySeededCode) {
    std::map<std::string, std::string> keys;
    for (const auto& r : read_rows(path(data::counters_table().file))) keys[r.at("typ_inf")] = r.at("cur_key");
    for (const auto& c : seed::kCounters) EXPECT_TRUE(keys.count(c)) << "ACC_INF has no counter " << c;

    struct Drawn {
        const char* counter;
        const char* table;
        const char* field;
    };
    engine::Workspace ws;
    data::testing::FakeInteraction ui;
    data::TableAccess access(ws, ui, data_dir());
    for (Drawn d : {Drawn{"PORT", "PORTS", "kod_port"}, Drawn{"CARG", "CARGO", "kod_cargo"},
                    Drawn{"ESMT", "ESTMTYP", "kod"}, Drawn{"ESVC", "ESTVCOST", "kod_line"},
                    Drawn{"ESTP", "ESTVOY", "kod_est"}}) {
        std::set<std::string> codes;
        for (const auto& r : rows(d.table)) codes.insert(r.at(d.field));
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(keys[d.counter], *codes.rbegin()) << d.counter << ": the last code issued is the highest seeded";
        std::string next = access.new_name(d.counter);
        EXPECT_FALSE(codes.count(next)) << d.counter << " issues a code already in " << d.table;
        EXPECT_GT(next, *codes.rbegin()) << d.counter;
    }
}

TEST_F(SeededDirectory, TermsMultipliersFollowTheirExceptedPeriods) {
    const std::map<std::string, double> expected = {
        {"SHINC", 1.0}, {"ATUTC", 1.0}, {"SHEX", 168.0 / 129}, {"SATPMSHEX", 168.0 / 124},
        {"SSHEX", 1.5}, {"FHEX", 168.0 / 124}, {"SHEXUU", 168.0 / 129},
    };
    auto terms = rows("TERMS");
    std::map<std::string, Row> by_code;
    for (const auto& t : terms) by_code[t.at("kod")] = t;
    for (const auto& [code, mult] : expected) {
        ASSERT_TRUE(by_code.count(code)) << code;
        EXPECT_NEAR(number(by_code[code].at("mult")), mult, 5e-7) << code;
    }
    // Every record's multiplier is the rule of the terms editor applied to its period.
    const std::string days = "SUNMONTUEWEDTHUFRISAT";
    for (const auto& t : terms) {
        double mult = 1;
        if (!t.at("exd_from").empty() && !t.at("exd_to").empty()) {
            int d = static_cast<int>(days.find(t.at("exd_from"))) / 3 + 1;
            int to = static_cast<int>(days.find(t.at("exd_to"))) / 3 + 1;
            double excluded = -number(t.at("exh_from"));
            while (d != to) {
                excluded += 24;
                d = d % 7 + 1;
            }
            excluded += number(t.at("exh_to"));
            mult = 168 / (168 - excluded);
        }
        EXPECT_NEAR(number(t.at("mult")), mult, 5e-7) << t.at("kod");
    }
}

TEST_F(SeededDirectory, UnitsCarryTheirTonneFactors) {
    const std::map<std::string, double> expected = {
        {"MT", 1},           {"LT", 1.016047},    {"ST", 0.907185},    {"KG", 0.001},     {"LB", 0.000453592},
        {"BW", 0.0272155},   {"BS", 0.0272155},   {"BC", 0.0254012},   {"BB", 0.0217724}, {"CM", 0},
        {"CF", 0},           {"BL", 0},           {cp1251("М3"), 0},   {cp1251("Т"), 1},
    };
    std::map<std::string, double> factors;
    for (const auto& r : rows("EDG")) factors[r.at("kod")] = number(r.at("edg_t"));
    for (const auto& [code, f] : expected) {
        ASSERT_TRUE(factors.count(code)) << data::cp1251_to_utf8(code);
        EXPECT_DOUBLE_EQ(factors[code], f) << data::cp1251_to_utf8(code);
    }
    // A code beginning with a Latin T or a Cyrillic Т is taken for tonnes without a look-up:
    // the table must not give one another factor.
    for (const auto& [code, f] : factors) {
        if (code[0] == 'T' || code[0] == cp1251("Т")[0]) {
            EXPECT_EQ(f, 1) << data::cp1251_to_utf8(code);
        }
    }
    // Freight units are units of quantity, or the lump sum.
    for (const auto& r : rows("FRED"))
        EXPECT_TRUE(r.at("kod") == "LM" || factors.count(r.at("kod"))) << r.at("kod");
}

TEST_F(SeededDirectory, RateUnitsHoldEveryCodeTheLaytimeRuleKnowsInWindows1251) {
    std::set<std::string> codes;
    for (const auto& r : rows("LDRED")) codes.insert(r.at("kod"));
    for (const char* utf8 : {"DS", "TTLD", "СУТ", "HRS", "TTLH", "Ч", "MT/D", "MT/H", "T/D", "Т/СУТ", "T/H", "Т/Ч",
                             "CM/D", "М3/С", "CM/H", "М3/Ч", "CF/D"})
        EXPECT_TRUE(codes.count(cp1251(utf8))) << utf8;
    // One byte per Cyrillic letter: Т/СУТ is D2 2F D1 D3 D2.
    EXPECT_TRUE(codes.count(std::string("\xD2/\xD1\xD3\xD2")));
}

TEST_F(SeededDirectory, DistancesAreFoundBothWays) {
    auto ports = rows("PORTS");
    auto code = [&](const std::string& name) { return code_of(ports, "name_port", name, "kod_port"); };
    auto layout = *data::catalogue_entry("DISTPORT");
    auto opened = engine::Table::open(path(layout.file));
    ASSERT_TRUE(opened);
    auto& t = **opened;
    // The distance of a pair by one tag, looking up A+B and then B+A as the lookup does.
    auto find = [&](const std::string& tag, const std::string& a, const std::string& b) -> double {
        EXPECT_TRUE(t.set_order(tag));
        for (const auto& key : {a + b, b + a})
            if (*t.seek(key)) return t.get("distance")->number();
        return -1;
    };
    struct Pair {
        const char* from;
        const char* to;
        double low, high;  // published figures, less a few per cent, plus a few
    };
    for (Pair p : {Pair{"ROTTERDAM", "NEW YORK", 3250, 3500}, Pair{"SINGAPORE", "ROTTERDAM", 8150, 8550},
                   Pair{"LOS ANGELES", "YOKOHAMA", 4750, 5050}, Pair{"SHANGHAI", "SINGAPORE", 2100, 2350},
                   Pair{"GIBRALTAR", "PORT SAID", 1850, 2000}, Pair{"SUEZ CANAL", "KOPER", 1250, 1450},
                   // through the canal, not out to an anchorage north of Port Said first
                   Pair{"PORT SAID", "SUEZ", 85, 100}, Pair{"SUEZ CANAL", "PORT SAID", 40, 55},
                   // neighbours along a coast the network keeps far out from
                   Pair{"FUJAIRAH", "KHOR FAKKAN", 10, 30}, Pair{"GDANSK", "GDYNIA", 5, 20},
                   Pair{"VANCOUVER", "YOKOHAMA", 4150, 4450}, Pair{"TEMA", "LOME", 70, 110},
                   // round Sinai, not across it; inside a gulf the network does not enter
                   Pair{"AQABA", "SUEZ", 260, 330}, Pair{"KANDLA", "MUNDRA", 20, 50}}) {
        std::string a = code(p.from), b = code(p.to);
        ASSERT_EQ(a.size(), 4u) << p.from;
        ASSERT_EQ(b.size(), 4u) << p.to;
        double ab = find("dist12", a, b), ba = find("dist12", b, a);
        EXPECT_EQ(ab, ba) << p.from << " - " << p.to;
        EXPECT_EQ(find("dist21", a, b), ab) << p.from << " - " << p.to;
        EXPECT_GE(ab, p.low) << p.from << " - " << p.to;
        EXPECT_LE(ab, p.high) << p.from << " - " << p.to;
    }
    EXPECT_TRUE(t.close().is_ok());

    // Every pair of distinct ports once, none of them zero (a stored 0 counts as unknown).
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& r : rows("DISTPORT")) {
        auto key = std::minmax(r.at("kodp1"), r.at("kodp2"));
        EXPECT_NE(key.first, key.second);
        EXPECT_TRUE(pairs.insert(key).second);
        EXPECT_GT(number(r.at("distance")), 0);
    }
    EXPECT_EQ(pairs.size(), ports.size() * (ports.size() - 1) / 2);
}

TEST_F(SeededDirectory, RunningCostLinesAddUpToTheDailyCost) {
    std::map<std::string, double> totals;
    for (const auto& r : rows("ESTVCOST")) totals[r.at("vessel")] += number(r.at("amo"));
    auto vessels = rows("VESSEL");
    EXPECT_GE(vessels.size(), 10u);
    for (const auto& v : vessels) {
        // The running cost window divides the lines by its 30 running days.
        EXPECT_NEAR(totals[v.at("shipname")] / 30, number(v.at("vescostqty")), 0.005) << v.at("shipname");
        EXPECT_GT(number(v.at("sl1")), 0);
        EXPECT_GT(number(v.at("cl1")), 0);
    }
}

// The typical ships carry the particulars of their class as published for benchmark
// vessels (deadweight, speeds and consumptions at sea and in port, running cost): a slip
// of a digit in a vessel's row prices every voyage on it wrongly.
TEST_F(SeededDirectory, VesselsCarryTheParticularsOfTheirClass) {
    struct Band {
        double low, high;
    };
    struct Class {
        const char* ship;
        Band dwt, laden_kn, laden_t, ballast_kn, ballast_t, port_t, cost;
    };
    const std::vector<Class> classes = {
        {"HANDYSIZE 38", {28000, 40000}, {13, 14.5}, {22, 25}, {13.5, 14.5}, {20, 22}, {2.5, 5}, {4500, 5500}},
        {"SUPRAMAX 58", {56000, 64000}, {13.5, 14.5}, {29, 33}, {13.5, 14.5}, {25, 32}, {3, 5}, {5000, 6000}},
        {"PANAMAX 76", {74000, 83000}, {11.5, 14}, {22, 33}, {13, 14.5}, {24, 31}, {3, 4}, {5500, 6500}},
        {"KAMSARMAX 82", {76000, 83000}, {11.5, 14}, {22, 33}, {13, 14.5}, {24, 31}, {3, 4}, {5500, 6500}},
        {"CAPESIZE 180", {170000, 185000}, {12, 14}, {36, 52}, {12, 14.5}, {34, 44}, {4, 5}, {5600, 7000}},
    };
    std::map<std::string, Row> vessels;
    for (const auto& v : rows("VESSEL")) vessels[v.at("shipname")] = v;
    for (const auto& c : classes) {
        ASSERT_TRUE(vessels.count(c.ship)) << c.ship;
        const Row& v = vessels[c.ship];
        struct Check {
            const char* field;
            Band band;
        };
        for (Check k : {Check{"dwt", c.dwt}, Check{"sl1", c.laden_kn}, Check{"cl1", c.laden_t},
                        Check{"sb1", c.ballast_kn}, Check{"cb1", c.ballast_t}, Check{"conprt1", c.port_t},
                        Check{"vescostqty", c.cost}}) {
            EXPECT_GE(number(v.at(k.field)), k.band.low) << c.ship << " " << k.field;
            EXPECT_LE(number(v.at(k.field)), k.band.high) << c.ship << " " << k.field;
        }
    }
    // Every ship: the deadweight all told above the cargo capacity, the second fuel a
    // gasoil grade burnt at a fraction of a tonne a day at sea.
    for (const auto& [name, v] : vessels) {
        EXPECT_GT(number(v.at("dwt")), number(v.at("dwcc"))) << name;
        EXPECT_LT(number(v.at("cl2")), 1) << name;
        EXPECT_TRUE(v.at("bunktyp2") == "LSMGO" || v.at("bunktyp2") == "MGO" || v.at("bunktyp2") == "MDO") << name;
    }
}

TEST_F(SeededDirectory, CanalTransitsAreFoundByPortAndVessel) {
    auto layout = data::port_expenses_table(seed::current_year());
    auto opened = engine::Table::open(path(layout.file));
    ASSERT_TRUE(opened);
    auto& t = **opened;
    ASSERT_TRUE(t.set_order("d_port"));
    auto pad = [](std::string s) {
        s.resize(20, ' ');
        return s;
    };
    for (const char* canal : {"SUEZ CANAL", "PANAMA CANAL"}) {
        ASSERT_TRUE(*t.seek(pad(canal) + "SUPRAMAX 58")) << canal;
        EXPECT_GT(t.get("d_am_dm")->number(), 0);
        EXPECT_GT(t.get("d_ds")->number() * 24 + t.get("d_hs")->number(), 0);
    }
    EXPECT_TRUE(t.close().is_ok());
}

TEST_F(SeededDirectory, DemoEstimateAgreesWithTheTables) {
    auto header = rows("ESTVOY");
    ASSERT_EQ(header.size(), 1u);
    const Row& voy = header[0];
    auto points = rows("ESTPORT");
    ASSERT_GE(points.size(), 3u);
    // Its legs are the distances of the table, its sea days the legs at the vessel's speeds.
    auto ports = rows("PORTS");
    std::map<std::pair<std::string, std::string>, double> dist;
    for (const auto& r : rows("DISTPORT")) dist[std::minmax(r.at("kodp1"), r.at("kodp2"))] = number(r.at("distance"));
    bool laden_seen = false;
    for (size_t i = 1; i < points.size(); ++i) {
        const Row& p = points[i];
        EXPECT_EQ(number(p.at("dist")), dist[std::minmax(points[i - 1].at("mport"), p.at("mport"))]) << p.at("cport");
        double speed = number(voy.at(p.at("isl") == "T" ? "z_sl1" : "z_sb1"));
        EXPECT_NEAR(number(p.at("dssea")), number(p.at("dist")) / speed / 24, 0.0006) << p.at("cport");
        laden_seen |= p.at("isl") == "T";
    }
    EXPECT_TRUE(laden_seen);
    std::set<std::string> stats;
    for (const auto& p : points) stats.insert(p.at("stat"));
    for (const char* s : {"L", "C", "D"}) EXPECT_TRUE(stats.count(s)) << s;
    for (const auto& c : rows("ESTCARGO"))
        EXPECT_NEAR(number(c.at("grfrt")), number(c.at("cqty")) * number(c.at("frtrat")), 0.005);
}

// The stored demo estimate is what the program's own route calculation makes of it: a
// copy of the seeded directory is recalculated from the voyage start ("Recalculate
// Route") and stored, and every field of every route point and of the header must come
// out as seeded, to the millisecond and the last decimal.
TEST_F(SeededDirectory, DemoEstimateIsWhatTheRouteCalculationGives) {
    // Date-times are stored as binary day and millisecond numbers: shown in hex.
    auto shown = [](const std::string& raw) {
        if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; }))
            return data::cp1251_to_utf8(raw);
        std::string hex;
        for (unsigned char c : raw) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
        return hex;
    };
    testsupport::TempDir copy;
    const std::string dir = copy.file("CLASS");
    std::filesystem::copy(data_dir(), dir, std::filesystem::copy_options::recursive);
    std::ostringstream out, err;
    std::istringstream in;
    ASSERT_EQ(datatool::run({"results", dir, "SUPRAMAX 58 <steam coal>", "--recalc"}, in, out, err), 0)
        << out.str() << err.str();
    for (const char* table : {"ESTPORT", "ESTVOY", "ESTCARGO"}) {
        const std::string file = data::find_data_table(table)->file;
        const auto seeded = rows(table);
        const auto recalculated = read_rows(dir + "/" + file);
        ASSERT_EQ(recalculated.size(), seeded.size()) << table;
        for (size_t i = 0; i < seeded.size(); ++i)
            for (const auto& [field, value] : seeded[i]) {
                const std::string& computed = recalculated[i].at(field);
                if (value == computed) continue;
                ADD_FAILURE() << table << " record " << i + 1 << " " << field << ": seeded " << shown(value)
                              << ", the calculation gives " << shown(computed);
            }
    }
}

TEST_F(SeededDirectory, CountriesAndRates) {
    auto countries = rows("KLASVAL");
    EXPECT_EQ(countries.size(), 249u);  // every country of ISO 3166-1
    std::set<std::string> currencies;
    for (const auto& c : countries) {
        EXPECT_EQ(c.at("kod_count").size(), 2u);
        for (const char* f : {"kod_count", "kod_val", "name_count", "val_engnam"})
            for (unsigned char ch : c.at(f)) EXPECT_FALSE(std::islower(ch)) << c.at(f);
        if (!c.at("kod_val").empty()) currencies.insert(c.at("kod_val"));
    }
    for (const char* cur : {"USD", "EUR", "GBP", "JPY", "NOK", "SGD", "CNY", "BRL", "INR", "AUD"})
        EXPECT_TRUE(currencies.count(cur)) << cur;
    // Dated rates for the currencies a desk meets most, a year of them for the euro.
    std::map<std::string, int> dated;
    for (const auto& r : rows("CURVAL")) {
        ++dated[r.at("val_name")];
        EXPECT_GT(number(r.at("val_cur")), 0);
    }
    EXPECT_GE(dated["EUR"], 12);
    for (const char* cur : {"GBP", "JPY", "NOK", "SGD", "CNY", "BRL", "INR", "AUD"}) EXPECT_GE(dated[cur], 4) << cur;
}

// Every seeded rate is the arithmetic of the published quote kept beside it in curval.csv:
// IMF "SDR a per XXX; SDR b per USD" gives a / b dollars, ECB "XXX a per EUR; USD b per
// EUR" gives b / a, "USD a per EUR" is the euro's rate itself. A rate typed over by hand,
// or a quote read the wrong way up, shows here.
TEST_F(SeededDirectory, RatesAreWorkedOutFromTheirQuotes) {
    seed::CsvFile file;
    std::string error;
    ASSERT_TRUE(seed::read_csv(std::string(KOVRAN_SEED_DIR) + "/curval.csv", file, error)) << error;
    const int name = file.column("val_name"), date = file.column("val_date"), quote = file.column("quote");
    ASSERT_TRUE(name >= 0 && date >= 0 && quote >= 0);
    std::map<std::pair<std::string, std::string>, double> seeded;
    for (const auto& r : rows("CURVAL")) seeded[{r.at("val_name"), r.at("val_date")}] = number(r.at("val_cur"));
    ASSERT_EQ(seeded.size(), file.rows.size());

    struct Quote {
        std::string unit, of;
        double amount = 0;
    };
    auto parse = [](std::string text) {
        std::vector<Quote> quotes;
        std::istringstream parts(text);
        for (std::string part; std::getline(parts, part, ';');) {
            std::istringstream words(part);
            Quote q;
            std::string per;
            words >> q.unit >> q.amount >> per >> q.of;
            EXPECT_EQ(per, "per") << text;
            quotes.push_back(q);
        }
        return quotes;
    };
    for (const auto& row : file.rows) {
        const std::string& cur = row.cells[name];
        const auto q = parse(row.cells[quote]);
        double expected = 0;
        if (q.size() == 1 && q[0].unit == "USD" && q[0].of == cur) {
            expected = q[0].amount;
        } else if (q.size() == 2 && q[0].unit == "SDR" && q[0].of == cur && q[1].unit == "SDR" && q[1].of == "USD") {
            expected = q[0].amount / q[1].amount;
        } else if (q.size() == 2 && q[0].unit == cur && q[1].unit == "USD" && q[0].of == q[1].of) {
            expected = q[1].amount / q[0].amount;
        } else {
            ADD_FAILURE() << "curval.csv:" << row.line << ": the quote does not give " << cur << " in USD";
            continue;
        }
        std::string day = row.cells[date];
        day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
        auto it = seeded.find({cur, day});
        ASSERT_NE(it, seeded.end()) << "curval.csv:" << row.line;
        // Rates keep 8 significant digits of quotes that have 5 or 6.
        EXPECT_NEAR(it->second, expected, expected * 1e-7) << "curval.csv:" << row.line << " " << cur;
    }
}

}  // namespace
