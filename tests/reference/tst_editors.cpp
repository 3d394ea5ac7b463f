// The editors' own rules: the laytime multiplier and the excepted period, SAVE for each
// editor, the emission factors of the fuel types and the EU ETS flag of the countries as the
// calculation then takes them, the analog vessel and the vessel's description.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/calc_fixture.h"
#include "calc/results.h"
#include "reference/browser_fixture.h"
#include "reference/editors.h"
#include "util/text.h"

using reference::Browser;
using reference::Tab;
using testing_support::Installation;
using testing_support::Seat;

namespace {

TEST(Terms, TheMultiplierOfTheExceptedPeriod) {
    struct Case {
        const char *from, *to;
        double hfrom, hto;
        double mult;
    };
    const Case cases[] = {
        {"SAT", "MON", 12, 8, 168.0 / 124},
        {"FRI", "MON", 17, 8, 1.6},
        {"   ", "MON", 0, 8, 1},    // no from-day: no period
        {"SAT", "   ", 12, 0, 1},   // a from-day without a to-day
        {"MON", "MON", 8, 12, 168.0 / 164},
        {"MON", "MON", 12, 8, 168.0 / 4},  // ends before it starts: round the week
    };
    for (const Case& c : cases) {
        auto m = reference::terms_multiplier(c.from, c.hfrom, c.to, c.hto);
        ASSERT_TRUE(m) << c.from << c.to;
        EXPECT_NEAR(*m, c.mult, 1e-12) << c.from << c.hfrom << c.to << c.hto;
    }
    // The whole week excepted: no laytime would ever count, and the terms cannot be saved.
    EXPECT_FALSE(reference::terms_multiplier("MON", 0, "SUN", 24));
    estimate::Record r({{"kod", 'C', 9}, {"exd_from", 'C', 3}, {"exh_from", 'N', 5, 2}, {"exd_to", 'C', 3},
                        {"exh_to", 'N', 5, 2}});
    r.set("kod", std::string("SHEX"));
    r.set("exd_from", std::string("MON"));
    r.set("exd_to", std::string("SUN"));
    r.set("exh_to", 24.0);
    EXPECT_EQ(reference::terms_problem(r), "The Excepted Period Covers The Whole Week");
    r.set("exh_to", 30.0);
    EXPECT_EQ(reference::terms_problem(r), "Hours Are From 0 To 24");
    // Emptying the from-day empties the rest of the period.
    r.set("exh_from", 5.0);
    r.set("exd_from", std::string(""));
    reference::from_day_stored(r);
    EXPECT_EQ(r.text("exd_to"), "   ");
    EXPECT_EQ(r.number("exh_to"), 0);
    EXPECT_EQ(r.number("exh_from"), 0);
}

TEST(Editors, SaveIsAllowedWhenTheirFieldsAreFilled) {
    auto setup = [](const char* id) { return *reference::browser_setup(id, "USD", 2026); };
    estimate::Record pexp({{"d_port", 'C', 20}, {"d_vessel", 'C', 20}, {"d_am_dm", 'N', 12, 2}});
    pexp.set("d_port", std::string("ROTTERDAM"));
    pexp.set("d_vessel", std::string("ANNA"));
    EXPECT_FALSE(reference::editor_allows_save(setup("V_NPEXP"), pexp));
    pexp.set("d_am_dm", 10.0);
    EXPECT_TRUE(reference::editor_allows_save(setup("V_NPEXP"), pexp));
    estimate::Record country({{"kod_count", 'C', 2}, {"name_count", 'C', 40}});
    country.set("kod_count", std::string("NL"));
    EXPECT_FALSE(reference::editor_allows_save(setup("V_NSTRAN"), country));
    country.set("name_count", std::string("NETHERLANDS"));
    EXPECT_TRUE(reference::editor_allows_save(setup("V_NVAL"), country));
    estimate::Record cost({{"kod", 'C', 4}, {"name", 'C', 20}});
    EXPECT_FALSE(reference::editor_allows_save(setup("V_NSTYP"), cost));
    cost.set("name", std::string("CREW"));
    EXPECT_TRUE(reference::editor_allows_save(setup("V_NSTYP"), cost));
}

TEST(FuelTypes, WhatIsTypedIntoAFactorIsRefusedUntilAFuelCouldGiveItOff) {
    struct Typed {
        const char* text;
        double value;  // NaN: no number
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Typed& t : {Typed{"3.114", 3.114}, Typed{" 3,151 ", 3.151}, Typed{"-1", -1}, Typed{"+.5", 0.5},
                           Typed{"", 0}, Typed{"abc", nan}, Typed{"1.2.3", nan}, Typed{"-", nan}, Typed{"1e3", nan},
                           Typed{"inf", nan}, Typed{"3 114", nan}}) {
        const double v = reference::typed_number(t.text);
        if (std::isnan(t.value))
            EXPECT_TRUE(std::isnan(v)) << t.text;
        else
            EXPECT_EQ(v, t.value) << t.text;
    }

    // The fields as the fuel types table has them: CO2 to 3 decimals, CH4 and N2O to 5.
    estimate::Record r({{"kod", 'C', 6}, {"name", 'C', 20}, {"co2", 'N', 6, 3}, {"ch4", 'N', 8, 5}, {"n2o", 'N', 8, 5}});
    auto setup = *reference::browser_setup("V_NOILTYPE", "USD", 2026);
    r.set("kod", std::string("HFO"));
    struct Case {
        const char* field;
        double value;
        const char* problem;
    };
    const Case cases[] = {
        {"co2", 3.114, ""},
        {"co2", reference::kMaxCo2, ""},  // all of it carbon
        {"co2", 3.668, "A Tonne Of Fuel Gives At Most 3.667 t Of CO2"},
        {"co2", 31.14, "A Tonne Of Fuel Gives At Most 3.667 t Of CO2"},  // the point in the wrong place
        {"co2", -3.114, "CO2 Cannot Be Negative"},
        {"co2", 3.1145, "CO2 Takes At Most 3 Decimals"},
        {"co2", nan, "CO2 Must Be A Number, Tonnes Per Tonne Of Fuel"},
        {"ch4", 0.00005, ""},
        {"ch4", 0.031, ""},  // the highest methane slip of a gas engine
        {"ch4", 0.5, "A Tonne Of Fuel Gives At Most 0.1 t Of CH4"},
        {"ch4", 0.000051, "CH4 Takes At Most 5 Decimals"},
        {"n2o", 0.00018, ""},
        {"n2o", -0.00001, "N2O Cannot Be Negative"},
        {"n2o", 0.018, "A Tonne Of Fuel Gives At Most 0.01 t Of N2O"},
    };
    for (const Case& c : cases) {
        estimate::Record e = r;
        e.set(c.field, c.value);
        EXPECT_EQ(reference::oil_problem(e), c.problem) << c.field << " " << c.value;
        EXPECT_EQ(reference::editor_allows_save(setup, e), std::string(c.problem).empty()) << c.field << " " << c.value;
    }
    // Without a code nothing is saved, whatever the factors; a table from before the factors
    // has none to check.
    estimate::Record no_code = r;
    no_code.set("kod", std::string("  "));
    EXPECT_FALSE(reference::editor_allows_save(setup, no_code));
    estimate::Record older({{"kod", 'C', 6}, {"name", 'C', 20}});
    older.set("kod", std::string("HFO"));
    EXPECT_TRUE(reference::editor_allows_save(setup, older));
    EXPECT_EQ(reference::oil_factors(older).co2e(), 0);
}

class References : public ::testing::Test {
protected:
    void SetUp() override { testing_support::add_reference_rows(inst); }
    std::unique_ptr<Browser> open(const std::string& id) {
        auto b = std::make_unique<Browser>(seat.access, id, testing_support::browser_settings());
        EXPECT_TRUE(b->open("")) << id;
        return b;
    }
    // The row showing `name` in the first column, -1 when none does.
    static int row_of(Browser& b, const std::string& name) {
        for (int r = 0; r < b.rows().row_count(); ++r)
            if (util::trim(b.rows().cell(r, 0)) == name) return r;
        return -1;
    }
    Installation inst{"editors"};
    Seat seat{inst};
};

// VLSFO: 3.114 + 28 x 0.00005 + 265 x 0.00018 = 3.16310 t CO2 equivalent a tonne; at
// 3.206 t CO2 it is 3.25510.
TEST_F(References, AFactorEditedInTheFuelTypesIsWhatTheCalculationTakes) {
    inst.add("oiltype.dbf", {{"kod", "VLSFO"}, {"name", "FUEL OIL 0.50% S"}, {"co2", 3.114}, {"ch4", 0.00005},
                             {"n2o", 0.00018}});
    inst.add("oiltype.dbf", {{"kod", "LNG"}, {"name", "LIQUEFIED NAT GAS"}, {"co2", 2.75}, {"n2o", 0.00011}});
    auto b = open("V_NOILTYPE<SHOW>");
    const auto& cols = b->setup().columns;
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[4].header, "CO2 Equiv, t/t");
    const int row = row_of(*b, "VLSFO");
    ASSERT_GE(row, 0);
    EXPECT_EQ(util::trim(b->rows().cell(row, 1)), "3.114");
    EXPECT_EQ(util::trim(b->rows().cell(row, 4)), "3.16310");
    EXPECT_EQ(util::trim(b->rows().cell(row_of(*b, "LNG"), 4)), "2.77915");
    EXPECT_EQ(b->rows().align(4), util::Align::right);

    b->set_current_row(row);
    ASSERT_TRUE(b->activate(Tab::edit));
    // A wrong figure keeps SAVE off; put right, it is saved.
    b->record().set("co2", -3.206);
    b->check_save();
    EXPECT_FALSE(b->ok_enabled());
    b->record().set("co2", 3.206);
    b->check_save();
    EXPECT_TRUE(b->ok_enabled());
    EXPECT_FALSE(b->ok());
    EXPECT_EQ(b->tab(), Tab::list);
    EXPECT_EQ(util::trim(b->rows().cell(row_of(*b, "VLSFO"), 4)), "3.25510");

    const calc::EmissionFactors f = calc::fuel_factors(&seat.source, "VLSFO");
    EXPECT_EQ(f.co2, 3.206);
    EXPECT_NEAR(f.co2e(), 3.2551, 1e-12);
    EXPECT_NEAR(calc::fuel_factors(&seat.source, "LNG").co2e(), 2.77915, 1e-12);
}

TEST_F(References, ACountryFlaggedInTheEditorBringsItsPortsIntoScope) {
    inst.add("ports.dbf", {{"kod_port", "P010"}, {"name_port", "MCMURDO"}, {"kod_cntry", "AQ"}});
    inst.add("ports.dbf", {{"kod_port", "P011"}, {"name_port", "ROTTERDAM"}, {"kod_cntry", "NL"}});
    EXPECT_EQ(calc::ports_in_area(&seat.source, {"P010", "P011"}), (std::vector<bool>{false, false}));

    auto b = open("V_NSTRAN<SHOW>");
    ASSERT_EQ(b->setup().columns.size(), 2u);
    EXPECT_EQ(b->setup().columns[1].header, "EU ETS");
    for (const char* name : {"NETHERLANDS", "ANTARCTICA"}) {
        const int row = row_of(*b, name);
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(b->rows().cell(row, 1), "") << name;
        b->set_current_row(row);
        ASSERT_TRUE(b->activate(Tab::edit));
        b->record().set("eu_ets", true);
        b->check_save();
        EXPECT_FALSE(b->ok());
        EXPECT_EQ(b->rows().cell(row_of(*b, name), 1), "Yes");
    }
    EXPECT_EQ(calc::ports_in_area(&seat.source, {"P010", "P011"}), (std::vector<bool>{true, true}));

    // Taken off again, the port is outside; the others keep theirs.
    b->set_current_row(row_of(*b, "ANTARCTICA"));
    ASSERT_TRUE(b->activate(Tab::edit));
    b->record().set("eu_ets", false);
    b->check_save();
    EXPECT_FALSE(b->ok());
    EXPECT_EQ(calc::ports_in_area(&seat.source, {"P010", "P011"}), (std::vector<bool>{false, true}));
    EXPECT_EQ(b->rows().cell(row_of(*b, "UNITED STATES"), 1), "");
}

// The demo voyage (calc_fixture.h: Singapore in ballast to Taboneo, laden through Suez to
// Koper in 2027) worked out again after its references were edited in their editors.
class DemoVoyage : public ::testing::Test {
protected:
    void SetUp() override { calc_testing::demo_like(seat); }
    calc::VoyageResult result() {
        calc::Resultsm r(*seat.est, "RESULTS");
        EXPECT_TRUE(r.resultsm());
        equiv = r.results.TxtEquiv;
        return r.result;
    }
    // Edits the record `code` of `id` (its code field `field`) with `edit`, and saves it.
    void edit(const std::string& id, const std::string& field, const std::string& code,
              const std::function<void(estimate::Record&)>& change) {
        Browser b(seat.access, id, testing_support::browser_settings());
        ASSERT_TRUE(b.open(""));
        for (int row = 0; row < b.rows().row_count(); ++row) {
            b.set_current_row(row);
            ASSERT_TRUE(b.activate(Tab::edit));
            if (util::trim(b.record().text(field)) != code) {
                EXPECT_FALSE(b.cancel());
                continue;
            }
            change(b.record());
            b.check_save();
            ASSERT_TRUE(b.ok_enabled()) << code;
            EXPECT_FALSE(b.ok());
            EXPECT_EQ(b.tab(), Tab::list);
            return;
        }
        FAIL() << code << " is not in " << id;
    }
    calc_testing::CalcSeat seat;
    double equiv = 0;
};

// Indonesia flagged as well: the laden passage Taboneo - Koper is in scope in full (519.044 +
// 4.100 + 122.808 t), the days at Taboneo too (28.208 t), the ballast passage from Singapore
// half (66.906 / 2 t), Koper's berth as before (17.938 t): 725.551 t of fuel, 2,295.310 t CO2e.
// Both flags off: nothing in scope, and the T/C equivalent is 16,247.03 as without the cost.
TEST_F(DemoVoyage, ACountryFlaggedInItsEditorBringsItsPortIntoScope) {
    calc::Emissions e = result().emissions;
    EXPECT_EQ(e.fuel_in_scope, 340.914);
    EXPECT_EQ(e.allowances, 1078.487);
    EXPECT_NEAR(equiv, 13605.17, 0.005);

    edit("V_NSTRAN<SHOW>", "kod_count", "ID", [](estimate::Record& r) {
        r.set("name_count", std::string("INDONESIA"));
        r.set("eu_ets", true);
    });
    e = result().emissions;
    EXPECT_NEAR(e.fuel_in_scope, 725.551, 0.0005);
    EXPECT_NEAR(e.allowances, 2295.310, 0.0005);
    EXPECT_NEAR(e.cost, e.allowances * 75 * 1.1744994, 0.005);
    EXPECT_NEAR(equiv, (584243.27 - e.cost) / 35.960, 0.005);

    for (const char* code : {"ID", "SI"})
        edit("V_NSTRAN<SHOW>", "kod_count", code, [code](estimate::Record& r) {
            r.set("name_count", std::string(code));
            r.set("eu_ets", false);
        });
    e = result().emissions;
    EXPECT_EQ(e.fuel_in_scope, 0);
    EXPECT_EQ(e.allowances, 0);
    EXPECT_EQ(e.cost, 0);
    EXPECT_NEAR(equiv, 16247.03, 0.005);
}

// VLSFO at 3.206 t CO2 like the gas oil: 759.004 t x 3.206 = 2,433.367 t of CO2; the CO2
// equivalent follows with the factor (3.25510 a tonne of either fuel).
TEST_F(DemoVoyage, AFactorEditedInItsEditorIsWhatTheVoyageGivesOff) {
    edit("V_NOILTYPE<SHOW>", "kod", "VLSFO", [](estimate::Record& r) { r.set("co2", 3.206); });
    const calc::Emissions e = result().emissions;
    EXPECT_NEAR(e.co2, 2433.367, 0.0005);
    EXPECT_NEAR(e.co2e, 759.004 * 3.2551, 0.002);
    EXPECT_NEAR(e.allowances, 340.914 * 3.2551, 0.002);
}

TEST(Vessels, AnAnalogFillsEveryParticularAndTheDescriptionReadsAsWritten) {
    Installation inst{"vessels"};
    Seat seat{inst};
    inst.add("shipfile.dbf", {{"shipname", "ANNA MARIA"}, {"type", "BULK CARRIER"}, {"blt", "2011"}, {"flag", "NL"},
                              {"dwt", 56000.0}, {"dwcc", 54000.0}, {"ccgr", "2,400,000 cbft grain capacity"},
                              {"grt", 31000.0}, {"nrt", 18000.0}, {"loa", 190.0}, {"beam", 32.26}, {"draft", 12.8},
                              {"tanktop", "18 mt/sqm"}, {"ho", "5"}, {"ha", "5"}, {"gear", "4 x 30 mt cranes"},
                              {"sl1", 13.5}, {"cl1", 28.0}});
    inst.add("klasval.dbf", {{"kod_count", "NL"}, {"name_count", "NETHERLANDS"}});
    auto analog = reference::find_vessel(seat.access, "anna maria");
    ASSERT_TRUE(analog);
    estimate::Record edited = *analog;
    edited = estimate::Record(analog->fields());
    edited.set("shipname", std::string("ANNA SOFIA"));
    reference::take_analog(edited, *analog);
    EXPECT_EQ(edited.text("shipname").substr(0, 10), "ANNA SOFIA");
    EXPECT_EQ(edited.text("shiptyp").substr(0, 10), "ANNA MARIA");
    EXPECT_EQ(edited.number("dwt"), 56000);
    EXPECT_EQ(edited.number("sl1"), 13.5);
    EXPECT_FALSE(reference::find_vessel(seat.access, "NO SUCH SHIP"));

    const std::string flag = reference::country_name(seat.access, "NL");
    EXPECT_EQ(util::trim(flag), "NETHERLANDS");
    const std::string text = reference::vessel_description(*analog, flag);
    const std::string expected =
        "          M/V ANNA MARIA          \r\n"
        "blt 2011, NETHER flag\r\n"
        "BULK CARRIER, 56000mts DWT\r\n"
        "54000mts DWCC, \r\n"
        "2,400,000 cbft grain capacity' grain capacity\r\n"
        "31000mts GRT, 18000mts NRT,\r\n"
        "190.00m loa, 32.26m beam\r\n"
        "drft 12.80m, 18 mt/sqm\r\n"
        "5 holds/5 hatches\r\n"
        "4 x 30 mt cranes\r\n";
    EXPECT_EQ(text, expected);
}

}  // namespace
