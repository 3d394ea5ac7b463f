// The editors' own rules: the laytime multiplier and the excepted period, SAVE for each
// editor, the analog vessel and the vessel's description.
#include <gtest/gtest.h>

#include "reference/browser_fixture.h"
#include "reference/editors.h"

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
