// The Distances window's and the running cost window's rules on real tables.
#include <gtest/gtest.h>

#include "calc/calc_fixture.h"
#include "calc/dist.h"
#include "tools/model/distanc.h"
#include "tools/model/ves_cost.h"

namespace {

using calc_testing::CalcSeat;

// Ports AAAA..DDDD; A-B 100 stored as (A,B), B-C 250 stored as (C,B), C-D none.
struct Chain : ::testing::Test {
    // Must stay declared before d, whose initialiser uses seat.ctx.
    CalcSeat seat;
    tools::Distanc d{seat.ctx};
    void SetUp() override {
        seat.add_port("AAAA", "ANTWERP");
        seat.add_port("BBBB", "BREMEN");
        seat.add_port("CCCC", "CADIZ");
        seat.add_port("DDDD", "DOVER");
        seat.add_distance("AAAA", "BBBB", 100);
        seat.add_distance("CCCC", "BBBB", 250);
    }
    // The leg held by each row runs from the port above it, so the first row's is expected to be
    // 0.
    std::vector<double> miles() const {
        std::vector<double> m;
        for (const auto& p : d.chain()) m.push_back(p.miles);
        return m;
    }
};

TEST_F(Chain, LegsComeFromEitherOrderAndAMissingOneIsZeroWithoutAsking) {
    for (auto [c, n] : {std::pair{"AAAA", "ANTWERP"}, {"BBBB", "BREMEN"}, {"CCCC", "CADIZ"}, {"CCCC", "CADIZ"}, {"DDDD", "DOVER"}})
        d.add_port(c, n);
    // A-B gives 100, B-C gives 250 although it is stored as (C,B), and C-D has no record and gives
    // 0, so the total is 350.
    EXPECT_EQ(miles(), (std::vector<double>{0, 100, 250, 0, 0}));  // the same port twice: 0
    EXPECT_EQ(d.total(), 350);
    EXPECT_TRUE(seat.ui.events.empty());
    // The port added last becomes the selected row, and the From and To texts name the row above
    // it and the row itself.
    EXPECT_EQ(d.selected(), 4);
    EXPECT_EQ(d.TxtviewFrom(), "CADIZ");
    EXPECT_EQ(d.TxtviewTo(), "DOVER");
    EXPECT_EQ(d.chain_model().cell(1, 1), "   100");
}

TEST_F(Chain, RemovingTheFirstPortMakesTheNewFirstLegZero) {
    d.add_port("AAAA", "ANTWERP");
    d.add_port("BBBB", "BREMEN");
    d.add_port("CCCC", "CADIZ");
    d.remove(0);
    // With ANTWERP gone, BREMEN has no port before it and its 100 drops to 0, while CADIZ keeps
    // its 250 from BREMEN.
    EXPECT_EQ(miles(), (std::vector<double>{0, 250}));
    EXPECT_EQ(d.total(), 250);
    EXPECT_EQ(d.selected(), 0);
    d.move(1, 0);  // dragged: CADIZ first
    EXPECT_EQ(d.chain()[0].name, "CADIZ");
    // The legs are worked out again after the move: BREMEN now follows CADIZ and takes the 250,
    // and CADIZ as first row takes 0.
    EXPECT_EQ(miles(), (std::vector<double>{0, 250}));
}

TEST_F(Chain, ALegIsStoredOnYesOnlyAndNeverOnTheFirstRow) {
    d.add_port("CCCC", "CADIZ");
    d.add_port("DDDD", "DOVER");
    seat.ui.answers = {data::Answer::no};
    // The selected row is DOVER, so 321 would be the CADIZ-DOVER leg; after No, the lookup still
    // finds 0.
    EXPECT_FALSE(d.leave_miles(321));
    EXPECT_EQ(calc::DISP12(seat.ctx, "CCCC", "DDDD"), 0);
    ASSERT_EQ(seat.ui.events.size(), 1u);
    EXPECT_EQ(seat.ui.events[0].text, "Save Distance ?");
    EXPECT_EQ(seat.ui.events[0].title, "Brinmoor");
    seat.ui.answers = {data::Answer::yes};
    EXPECT_TRUE(d.leave_miles(321));
    // Read back with the ports swapped, which shows that the stored distance serves both
    // directions.
    EXPECT_EQ(calc::DISP12(seat.ctx, "DDDD", "CCCC"), 321);
    EXPECT_EQ(d.total(), 321);
    d.select(0);
    EXPECT_FALSE(d.leave_miles(5));
    EXPECT_EQ(seat.ui.events.size(), 2u);  // no question for the first row
}

TEST_F(Chain, TheGroupListsEveryStoredPairInNameOrderAndFollowsTheCheckBox) {
    seat.add_distance("BBBB", "AAAA", 101);  // the pair in both orders: listed twice
    seat.add_distance("BBBB", "ZZZZ", 5);    // a port no longer in the reference: not listed
    d.add_port("BBBB", "BREMEN");
    // Four stored pairs involve BBBB: (A,B), (C,B), (B,A) and (B,Z). The last is dropped because
    // ZZZZ has no port record, which leaves three.
    ASSERT_EQ(d.group().size(), 3u);
    // Only the start of the name is compared, so whatever follows it in the field does not matter
    // here.
    EXPECT_EQ(d.group()[0].name.substr(0, 7), "ANTWERP");
    EXPECT_EQ(d.group()[1].name.substr(0, 7), "ANTWERP");
    EXPECT_EQ(d.group()[2].name.substr(0, 5), "CADIZ");
    EXPECT_EQ(d.group_heading(), "From BREMEN");
    // With the box off, adding a port leaves the group on the port it was last filled for.
    d.ChGroup = false;
    d.add_port("DDDD", "DOVER");
    EXPECT_EQ(d.group_heading(), "From BREMEN");
    d.disp_group();  // "Recalculate" still refills it
    EXPECT_EQ(d.group_heading(), "From DOVER");
    // DOVER has no stored distance, so the refilled group is empty although the heading has
    // changed.
    EXPECT_TRUE(d.group().empty());
}

struct Costs : ::testing::Test {
    CalcSeat seat;
    void line(const std::string& code, const std::string& type, double amo) {
        seat.tables.append("ESTVCOST", {{"kod_line", code}, {"vessel", "SUPRAMAX 58"}, {"kod_exp", type}, {"amo", amo}});
    }
    void SetUp() override {
        // INSURANCE is added before CREW, and its cost line comes first too, so a list left in
        // entry order would fail the order check below.
        seat.tables.append("ESTMTYP", {{"kod", "T002"}, {"name", "INSURANCE"}});
        seat.tables.append("ESTMTYP", {{"kod", "T001"}, {"name", "CREW"}});
        seat.tables.append("VESSEL", {{"shipname", "SUPRAMAX 58"}});
        line("L001", "T002", 200);
        line("L002", "T001", 300);
        line("L003", "T009", 100);  // its type was deleted
        // Another vessel's cost: if it leaked in, the list would have four lines and the total
        // would be 1599.
        seat.tables.append("ESTVCOST", {{"kod_line", "L004"}, {"vessel", "OTHER"}, {"kod_exp", "T001"}, {"amo", 999.0}});
    }
};

TEST_F(Costs, LinesInTypeOrderTotalAndDailyCost) {
    tools::VesCost v(seat.ctx, "SUPRAMAX 58", "USD");
    v.refresh_exp();
    ASSERT_EQ(v.lines().size(), 3u);
    EXPECT_EQ(v.model().cell(0, 0), "CREW");
    EXPECT_EQ(v.model().cell(1, 0), "INSURANCE");
    // The line whose type is gone comes last with a blank name, but its 100 still counts in the
    // total of 600.
    EXPECT_EQ(v.model().cell(2, 0), "");
    EXPECT_EQ(v.model().cell(2, 1), "      100.00");
    EXPECT_EQ(v.TxtTotAmo, 600);
    // 600 over the 30 days in force before set_days is called gives 20 a day.
    EXPECT_EQ(v.TxtRunCost, 20);
    EXPECT_EQ(v.selected, 0);
    v.set_days(31);
    // 600 / 31 = 19.3548..., kept to two decimals.
    EXPECT_DOUBLE_EQ(v.TxtRunCost, 19.35);
    v.set_days(0);  // no daily cost can be worked out: 0 is shown
    EXPECT_EQ(v.TxtRunCost, 0);
    v.select_code("L003");
    // The line is found by its own code, and L003 stands third in type order.
    EXPECT_EQ(v.selected, 2);
}

TEST_F(Costs, DeleteAsksAndCopyWritesTheVessel) {
    tools::VesCost v(seat.ctx, "SUPRAMAX 58", "USD");
    v.refresh_exp();
    // The answers are used up in order: the first delete_line gets No and keeps the line, the
    // second gets Yes.
    seat.ui.answers = {data::Answer::no, data::Answer::yes};
    EXPECT_FALSE(v.delete_line(1));
    EXPECT_EQ(seat.ui.events.back().text, "Delete INSURANCE ?");
    EXPECT_TRUE(v.delete_line(1));
    EXPECT_EQ(v.lines().size(), 2u);
    // Row 1 is INSURANCE with 200, so 600 falls to 400 without another refresh_exp call.
    EXPECT_EQ(v.TxtTotAmo, 400);
    seat.ui.answers = {data::Answer::yes};
    EXPECT_TRUE(v.copy_to_vessel());
    EXPECT_EQ(seat.ui.events.back().text, "Running Cost Was Saved ...");
    auto ships = seat.ctx.tables->open("VESSEL");
    ASSERT_TRUE(ships);
    ASSERT_TRUE(*ships->seek("SUPRAMAX 58"));
    // 400 / 30 = 13.333...; the tight tolerance shows that the figure rounded to two decimals is
    // what gets written.
    EXPECT_NEAR(ships->get("vescostqty")->number(), 13.33, 1e-9);
    EXPECT_EQ(ships->get("vescostval")->text(), "USD");
    // A vessel not in the reference: nothing written, no message.
    tools::VesCost gone(seat.ctx, "NO SUCH SHIP", "USD");
    seat.ui.answers = {data::Answer::yes};
    const size_t before = seat.ui.events.size();
    // Even after Yes the result is false, because the vessel has no record to write to.
    EXPECT_FALSE(gone.copy_to_vessel());
    EXPECT_EQ(seat.ui.events.size(), before + 1);  // the question only
    // A name made only of blanks counts as no vessel selected.
    EXPECT_FALSE(tools::VesCost::may_open("   ", seat.ui));
    EXPECT_EQ(seat.ui.events.back().text, "Select Vessel, Please ...");
}

}  // namespace
