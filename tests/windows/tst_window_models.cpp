// The rules of the estimate windows without their widgets, on real working tables: the
// Cargo & L/D Ports lists and their edits, the vessel copied into the header, the Route
// window's views and start, the Results inputs, and the free-entry distance window.

#include <algorithm>

#include <gtest/gtest.h>

#include "calc/dist.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc/results.h"
#include "calc_fixture.h"
#include "estimate/layouts.h"
#include "windows/model/ask_dist.h"
#include "windows/model/cargo_ld.h"
#include "windows/model/results_model.h"
#include "windows/model/route_t.h"
#include "windows/model/ves_d.h"

using calc_testing::CalcSeat;
using data::testing::FakeInteraction;

namespace {

// Route points as (number, status, port name), in number order.
std::vector<std::tuple<int, std::string, std::string>> points(CalcSeat& seat) {
    // Each tuple is one route point. The texts are trimmed on the right so that padding in the
    // stored fields does not break comparison with plain literals.
    std::vector<std::tuple<int, std::string, std::string>> out;
    // A reference to the estimate's own working table, not a copy: the walk changes its order and
    // leaves it past the last record. A caller that needs a certain record afterwards has to
    // position the table again.
    auto& t = seat.est->tmp_est();
    (void)t.set_order(estimate::kPointTag);
    // The loop stops at the end of the table or at the first step that fails. A failed read
    // therefore gives a shorter list, which shows up as a mismatch in the caller's comparison.
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1))
        out.emplace_back(static_cast<int>(t.get("num_point")->number()), util::rtrim(t.get("stat")->text()),
                         util::rtrim(t.get("cport")->text()));
    return out;
}

// Collects the cargo numbers in number order and returns how many there are. What `out` held
// before is dropped, so one vector can serve several calls.
int cargo_numbers(CalcSeat& seat, std::vector<int>* out) {
    auto& t = seat.est->tmp_cargo();
    (void)t.set_order(estimate::kPointTag);
    out->clear();
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) out->push_back(static_cast<int>(t.get("num_point")->number()));
    return static_cast<int>(out->size());
}

}  // namespace

// ---- Cargo & L/D Ports ----------------------------------------------------------------------

TEST(CargoWindow, OpeningAddsWhatIsMissingAndNewPortsAreDischarge) {
    CalcSeat seat;
    // A route without a load or discharge port, and no cargo at all.
    seat.point(1, {{"stat", "C"}, {"cport", "SUEZ CANAL"}});
    // With the table emptied first, the cargo found below can only have been added by the window.
    ASSERT_TRUE(seat.est->tmp_cargo().zap());
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    // The canal keeps number 1, and the load port that was lacking is appended after it with an
    // empty name.
    EXPECT_EQ(points(seat), (std::vector<std::tuple<int, std::string, std::string>>{{1, "C", "SUEZ CANAL"}, {2, "L", ""}}));
    std::vector<int> cargo;
    EXPECT_EQ(cargo_numbers(seat, &cargo), 1);
    EXPECT_EQ(cargo, std::vector<int>{1});
    // The route has two points but the list one row: a point with status C is not a load or
    // discharge port and is left out.
    EXPECT_EQ(w.ports().row_count(), 1);
    w.add_port();
    EXPECT_EQ(w.ports().cell(1, windows::kPStat), "D");
    // List rows and route numbers run apart. The new port is row 1 of the list but number 3 of the
    // route, after the canal (1) and the load port (2).
    EXPECT_EQ(w.port_number(1), 3);
    EXPECT_EQ(w.focus(), windows::car_ld::Focus::port);
}

TEST(CargoWindow, CargoNumberFollowsTheLastOne) {
    CalcSeat seat;
    seat.cargo(3, {{"ccarg", "COAL"}});
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    ASSERT_EQ(w.cargoes().row_count(), 2);  // 1 and 3: cargo 2 was deleted
    w.add_cargo();
    // The number is the last one plus one, 3 + 1 = 4. Counting the rows instead would give 2 + 1 =
    // 3, which a cargo already holds.
    EXPECT_EQ(w.cargo_number(2), 4);
}

// The amount is rate times quantity once the rate, the quantity and both units are in: 12.5 x 1000
// = 12,500. With LM as the freight unit the quantity drops out and the amount is the rate itself,
// 12.5.
TEST(CargoWindow, GrossFreightNeedsAllFourTermsAndLumpSumIsTheRate) {
    CalcSeat seat;
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    w.valid_frtrat(12.5);
    w.valid_cqty(1000);
    w.set_cunit("MT");
    EXPECT_EQ(w.cargo().grfrt, 0);  // no freight unit yet
    // Amount cells are text set to the right in a width of 12, so the leading blanks are part of
    // the expected value.
    EXPECT_EQ(w.cargoes().cell(0, windows::kCGrFrt), "        0.00");
    w.set_frtun("MT");
    EXPECT_EQ(w.cargo().grfrt, 12500);
    EXPECT_EQ(w.cargoes().cell(0, windows::kCGrFrt), "    12500.00");
    w.set_frtun("LM");
    EXPECT_EQ(w.cargo().grfrt, 12.5);
    EXPECT_EQ(calc::read_cargoes(*seat.est)[0].grfrt, 12.5);  // the record has it too
}

// The second argument of set_pexp tells a picked amount (true) from a typed one (false). From EUR
// 100, typing 250 keeps EUR, picking the same 250 changes nothing, and picking 300 puts the base
// currency in the record and in the list.
TEST(CargoWindow, PortExpensesPickedTakeTheBaseCurrencyTypedKeepIt) {
    CalcSeat seat;
    seat.point(1, {{"pexp_cur", "EUR"}, {"pexp_am", 100.0}});
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    w.set_pexp(250, false);
    EXPECT_EQ(calc::read_points(*seat.est)[0].pexp_cur, "EUR");
    w.set_pexp(250, true);  // the same amount picked: nothing changes
    EXPECT_EQ(calc::read_points(*seat.est)[0].pexp_cur, "EUR");
    w.set_pexp(300, true);
    EXPECT_EQ(calc::read_points(*seat.est)[0].pexp_cur, calc_testing::kBase);
    EXPECT_EQ(w.ports().cell(0, windows::kPCur), calc_testing::kBase);
}

TEST(CargoWindow, AForeignCurrencyAsksForARateOnceTheBaseNever) {
    CalcSeat seat;
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    w.set_cur(calc_testing::kBase);
    EXPECT_EQ(seat.ui.count(FakeInteraction::Kind::ask_rate), 0);
    // Two answers are queued for three foreign choices. GBP takes the first and EUR the second;
    // the return to GBP must find its rate in the estimate, so the count stays at 2.
    seat.ui.rates = {{0.92, false}, {1.08, false}};
    w.set_cur("GBP");
    EXPECT_EQ(seat.ui.count(FakeInteraction::Kind::ask_rate), 1);
    w.set_cur("EUR");
    w.set_cur("GBP");  // fixed for the estimate now
    EXPECT_EQ(seat.ui.count(FakeInteraction::Kind::ask_rate), 2);
}

// enter_qty returns true when it fills an empty quantity from the selected cargo, taking the unit
// along. The proposed figure is then passed to valid_qty, as on leaving the field, and after that
// the record holds it and entering again proposes nothing.
TEST(CargoWindow, AnEmptyQuantityProposesTheSelectedCargos) {
    CalcSeat seat;
    seat.cargo(1, {{"cqty", 25000.0}, {"cunit", "LT"}});
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    EXPECT_TRUE(w.enter_qty());
    EXPECT_EQ(w.port().qty, 25000);
    EXPECT_EQ(w.port().munit, "LT");
    w.valid_qty(w.port().qty);
    EXPECT_FALSE(w.enter_qty());  // not empty any more
    EXPECT_EQ(calc::read_points(*seat.est)[0].qty, 25000);
}

// The canal in the middle makes list rows and point numbers differ, so an edit that used the row
// as a number, or a number from before the deletion, would reach the wrong point.
TEST(CargoWindow, DeletingAPortRenumbersSoLaterEditsAndAddsHitTheRightPoint) {
    CalcSeat seat;
    seat.point(1, {{"stat", "L"}, {"cport", "A"}});
    seat.point(2, {{"stat", "C"}, {"cport", "CANAL"}});
    seat.point(3, {{"stat", "D"}, {"cport", "B"}});
    seat.point(4, {{"stat", "D"}, {"cport", "C"}});
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    // The deletion asks for confirmation, so the answer has to be queued before the call.
    seat.ui.answers = {data::Answer::yes};
    ASSERT_TRUE(w.delete_port(0));  // A goes; the Route window is closed
    EXPECT_EQ(points(seat), (std::vector<std::tuple<int, std::string, std::string>>{
                                {1, "C", "CANAL"}, {2, "D", "B"}, {3, "D", "C"}}));
    ASSERT_EQ(w.ports().row_count(), 2);
    // Row 1 is now C. Its number went from 4 to 3, so the quantity must land in the third record,
    // index 2 below.
    w.select_port(1);
    w.valid_qty(7);  // reaches C, now number 3
    EXPECT_EQ(calc::read_points(*seat.est)[2].qty, 7);
    w.add_port();  // number 4, held by no other point
    // The last number is 3 after the renumbering, so the new point gets 4. Checking the size as
    // well shows that one point was added and none was overwritten.
    EXPECT_EQ(std::get<0>(points(seat).back()), 4);
    EXPECT_EQ(points(seat).size(), 4u);
}

TEST(CargoWindow, ARowWhoseRecordIsGoneWritesNothing) {
    CalcSeat seat;
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    // The records go while the window still lists its row, so the next edit has a row to work from
    // but nothing to write to.
    ASSERT_TRUE(seat.est->tmp_est().zap());
    w.valid_ldrate(5000);
    // The notice names the number of the point that was looked for, here 1. The typed figure still
    // appears in the list row, although no record took it.
    EXPECT_EQ(seat.ui.texts(FakeInteraction::Kind::wait_notice), std::vector<std::string>{"1 NOT FOUND ... "});
    EXPECT_EQ(w.ports().cell(0, windows::kPLdRate), " 5000.00");
}

TEST(CargoWindow, ANameLongerThanItsFieldIsToldNotStoredSilently) {
    CalcSeat seat;
    seat.cargo(1, {{"ccarg", "COAL"}});
    windows::car_ld w(*seat.est);
    w.refresh_list(true);
    // One character more than the cargo name field can hold.
    const std::string name21(21, 'W');
    w.set_cargo("WHEA", name21);
    const auto* m = seat.ui.last_message();
    ASSERT_NE(m, nullptr);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with these words. The next check wants the refused field named in it.
    EXPECT_EQ(m->text.rfind("Not stored: ", 0), 0u) << m->text;
    EXPECT_NE(m->text.find("ccarg"), std::string::npos) << m->text;
    auto& t = seat.est->tmp_cargo();
    ASSERT_TRUE(t.go_top());
    EXPECT_EQ(util::rtrim(t.get("ccarg")->text()), "COAL");
    // Code and name are stored together or not at all. A new code beside the old name would leave
    // a record that says two different things.
    EXPECT_EQ(util::rtrim(*t.get_raw("mcarg")), "");  // the code did not go in without its name
    // The row and the edit fields show what is stored at once, not the name refused.
    EXPECT_EQ(util::rtrim(w.cargoes().cell(0, windows::kCName)), "COAL");
    EXPECT_EQ(util::rtrim(w.cargo().cargo_name), "COAL");
    EXPECT_EQ(util::rtrim(w.cargo().mcarg), "");
    // A later edit of the row writes against the stored code, not the refused one.
    w.set_cargo("WHEA", "WHEAT");
    EXPECT_EQ(util::rtrim(w.cargoes().cell(0, windows::kCName)), "WHEAT");
    ASSERT_TRUE(t.go_top());
    EXPECT_EQ(util::rtrim(*t.get_raw("mcarg")), "WHEA");
}

// ---- Vessel Details ------------------------------------------------------------------------

class VesselWindow : public ::testing::Test {
protected:
    // The second vessel leaves out most of the fields that the first one fills. That lets the
    // tests see whether a change of vessel clears old values or leaves them behind.
    void SetUp() override {
        seat.tables.append("VESSEL", {{"shipname", "AURORA"}, {"sl1", 13.5}, {"sb1", 14.0}, {"cl1", 30.0},
                                      {"cb1", 26.0}, {"conprt1", 3.0}, {"bunktyp1", "VLSFO"}, {"bunktyp2", "MGO"},
                                      {"vescostqty", 5000.0}, {"vescostval", "EUR"}});
        seat.tables.append("VESSEL", {{"shipname", "BOREAS"}, {"sl1", 12.0}, {"bunktyp1", "HSFO"}});
    }
    // The framework builds a new fixture object for each test, so each starts with its own tables
    // and SetUp adds the two vessels to a fresh seat.
    CalcSeat seat;
};

// set_vessel returns whether it copied anything. The vessel already in the header gives false and
// keeps the speed of 12.8 set by hand; another vessel gives true and replaces the copied fields,
// including those it has no value for.
TEST_F(VesselWindow, SameVesselKeepsHandChangesAnotherOverwritesAll) {
    windows::ves_d w(*seat.est);
    ASSERT_TRUE(w.set_vessel("AURORA"));
    EXPECT_EQ(w.vessel(), "AURORA");
    EXPECT_EQ(w.number("z_sl1"), 13.5);
    EXPECT_EQ(w.text("z_bunktyp"), "VLSFO");
    EXPECT_EQ(w.number("z_costqty"), 5000);
    w.set_value("z_sl1", 12.8);
    EXPECT_FALSE(w.set_vessel("AURORA"));
    EXPECT_EQ(w.number("z_sl1"), 12.8);
    ASSERT_TRUE(w.set_vessel("BOREAS"));
    EXPECT_EQ(w.number("z_sl1"), 12);
    // BOREAS has no cl1 and no vescostval, so AURORA's 30 and EUR must give way to zero and empty
    // text.
    EXPECT_EQ(w.number("z_cl1"), 0);
    EXPECT_EQ(w.text("z_costval"), "");
}

TEST_F(VesselWindow, ANameNotInTheReferenceEmptiesEverything) {
    windows::ves_d w(*seat.est);
    w.set_vessel("AURORA");
    // Going from a named vessel to an empty name is a change too, so the result is true.
    ASSERT_TRUE(w.set_vessel(""));
    EXPECT_EQ(w.vessel(), "");
    // The pairs give a vessel field and the header field it goes to. Each target is read both as a
    // number and as text, so the check holds whichever kind the field is.
    for (const auto& [from, to] : windows::ves_d::copied_fields()) {
        EXPECT_EQ(w.number(to), 0) << to;
        EXPECT_EQ(w.text(to), "") << to;
    }
}

// ---- Route window ---------------------------------------------------------------------------

TEST(RouteWindow, OpensInTheEstimatesModeAndSwitchingChangesNoFigure) {
    CalcSeat seat;
    calc_testing::worked_example(seat);
    seat.voy({{"z_cal_ds", "D"}});
    windows::route_t w(*seat.est);
    w.refresh_list(true);
    EXPECT_EQ(w.typ_list(), "D");
    EXPECT_EQ(w.caption(), "ROUTE (Days In Sea & Ports )");
    EXPECT_TRUE(w.button_checked(windows::RouteButton::OpDays));
    EXPECT_FALSE(w.route().column_visible(calc::kColArr));
    // This is a copy of the rows, not a reference. A reference would follow the table through the
    // switches and the comparison below would prove nothing.
    const auto before = w.route().rows();
    // The first argument picks the view and the second the mode. The result tells whether either
    // changed, and a new mode is also written to the estimate's header.
    ASSERT_TRUE(w.swi_typlist("R", "C"));
    EXPECT_EQ(w.caption(), "ROUTE (Calendar )");
    EXPECT_EQ(util::trim(seat.est->voy.text("z_cal_ds")), "C");
    w.swi_typlist("R", "D");
    EXPECT_EQ(w.route().rows(), before);
    EXPECT_FALSE(w.swi_typlist("R", "D"));  // the same view in the same mode
}

TEST(RouteWindow, ANewEstimateTakesItsModeFromTheSetting) {
    for (bool days : {false, true}) {
        CalcSeat seat;
        seat.ctx.settings.spr_isroefix = days;
        // An empty mode in the header is what makes the window turn to the setting: true gives
        // days (D), false gives calendar (C). A mode already stored would be taken as it is.
        seat.voy({{"z_cal_ds", ""}});
        windows::route_t w(*seat.est);
        w.refresh_list(true);
        EXPECT_EQ(w.typ_list(), days ? "D" : "C");
    }
}

TEST(RouteWindow, TheBunkerViewOfADaysRouteOffersOnlyTheDaysButton) {
    CalcSeat seat;
    seat.voy({{"z_cal_ds", "D"}});
    windows::route_t w(*seat.est);
    w.refresh_list(true);
    // Passing the current mode back changes the view alone. In the bunker view the route and
    // calendar buttons go, and the days button stays as the way back.
    w.swi_typlist("B", w.typ_list());
    using B = windows::RouteButton;
    EXPECT_FALSE(w.button_visible(B::OpRoute));
    EXPECT_FALSE(w.button_visible(B::OpCalend));
    EXPECT_TRUE(w.button_visible(B::OpDays));
    EXPECT_TRUE(w.button_visible(B::OpResBunk));
    EXPECT_TRUE(w.button_visible(B::OpResDs));
    EXPECT_TRUE(w.button_checked(B::OpResBunk));
    w.swi_typlist("S", w.typ_list());
    EXPECT_TRUE(w.button_checked(B::OpResDs));
    w.swi_typlist("R", "D");
    // The calendar button is hidden only while another view is shown; returning to the route view
    // brings it back, so the mode can be switched again.
    EXPECT_TRUE(w.button_visible(B::OpCalend));
}

TEST(RouteWindow, AStartTypedInCalendarModeFillsAnEmptyFirstArrival) {
    CalcSeat seat;
    seat.voy({{"z_cal_ds", "C"}});
    windows::route_t w(*seat.est);
    w.refresh_list(true);
    const util::DateTime start = util::make_datetime(2026, 3, 7, 9, 30);  // a Saturday
    // The first arrival is empty, so it takes the start itself with its weekday. Arrival and start
    // are then equal, which makes the first leg 0 days.
    w.valid_start(start);
    EXPECT_EQ(w.start_weekday(), "Sat");
    const auto p = calc::read_points(*seat.est)[0];
    EXPECT_EQ(util::datetime_text(p.arr), "07.03.2026 09:30");
    EXPECT_EQ(p.warr, "Sat");
    EXPECT_EQ(p.dssea, 0);
    EXPECT_EQ(w.route_rows().cell(0, calc::kColArr), "07.03.2026 09:30");
    EXPECT_EQ(w.route_rows().mark(0, calc::kColWArr), util::CellMark::red);
    // A start a day earlier leaves the arrival and makes the first leg one day.
    w.valid_start(util::make_datetime(2026, 3, 6, 9, 30));
    EXPECT_EQ(calc::read_points(*seat.est)[0].dssea, 1);
}

TEST(RouteWindow, DaysModeStartChangesOnlyTheStart) {
    CalcSeat seat;
    seat.voy({{"z_cal_ds", "D"}});
    windows::route_t w(*seat.est);
    w.refresh_list(true);
    w.valid_start(util::make_datetime(2026, 3, 7, 9, 30));
    // In days mode a typed start does not count as an arrival, so the first point stays without
    // one.
    EXPECT_TRUE(calc::read_points(*seat.est)[0].arr.empty());
}

// ---- Results --------------------------------------------------------------------------------

TEST(ResultsWindow, InputsRecomputeAndTheRunningCostIsKept) {
    CalcSeat seat;
    calc_testing::worked_example(seat);
    // The running cost comes from the vessel's cost fields in the header. It is given in USD, the
    // base currency here, and so goes through as 8000 without conversion.
    seat.voy({{"z_costqty", 8000.0}, {"z_costval", "USD"}});
    windows::ResultsModel r(*seat.est);
    r.resultsm();
    EXPECT_EQ(r.text("TxtTotDs"), " 38.000");
    EXPECT_EQ(r.value("TxtRun"), 8000);
    EXPECT_EQ(seat.est->voy.number("run"), 8000);  // saved with the estimate
    const double equiv = r.value("TxtEquiv");
    // Two extra sea days lengthen the voyage from 38 to 40 days and add 2 x 25 x 200 = 10,000 of
    // fuel, 160,000 in all. A smaller surplus over more days lowers the daily figure.
    r.set_input("TxtExtraSeaDs", 2);
    EXPECT_EQ(r.text("TxtTotDs"), " 40.000");
    EXPECT_EQ(r.value("TxtBunkCost"), 150000 + 2 * 25 * 200);
    EXPECT_LT(r.value("TxtEquiv"), equiv);
    // Both are taken after the extra days went in, so the next steps measure only their own
    // effect. TxtDem adds 5,000 to the surplus and TxtDes takes 1,000 off, a net 4,000, while the
    // costs stay as they were.
    const double costs = r.value("TxtGrossExp"), surplus = r.value("TxtGrossSplus");
    r.set_input("TxtDem", 5000);
    EXPECT_EQ(r.value("TxtGrossSplus"), surplus + 5000);
    r.set_input("TxtDes", 1000);
    EXPECT_EQ(r.value("TxtGrossSplus"), surplus + 4000);
    EXPECT_EQ(r.value("TxtGrossExp"), costs);
    r.set_input("TxtRun", 6000);
    // TxtEquiv is the daily result before the running cost, so a new running cost moves only the
    // net figure.
    EXPECT_EQ(r.value("TxtDailyNet"), r.value("TxtEquiv") - 6000);
    EXPECT_EQ(r.list("ListMiles").cell(1, 0), "Laden");
    EXPECT_EQ(r.field_caption(windows::ResultsModel::fields()[4]), "BunkCosts, USD");
}

// The emissions group of a voyage like the demo's (its figures worked in the fixture).
TEST(ResultsWindow, EmissionsGroupAndItsTwoInputsRecomputeAtOnce) {
    CalcSeat seat;
    calc_testing::demo_like(seat);
    windows::ResultsModel r(*seat.est);
    r.resultsm();
    // The figures hang together: 1,078.487 x 75.00 x 1.1744994 = 95,001.18 for the allowances,
    // 489,242.09 / 35.960 = 13,605.17 a day, and 5,500 a day of running cost leaves 8,105.17.
    const std::vector<std::pair<const char*, const char*>> shown = {
        {"TxtEmFuel", "  759.004"},      {"TxtEmCo2", " 2363.869"},  {"TxtEmCo2e", " 2401.136"},
        {"TxtEmFuelScope", "  340.914"}, {"TxtEmCo2eScope", " 1078.487"}, {"TxtEuaQty", " 1078.487"},
        {"TxtEuaPr", "   75.00"},        {"TxtEuaCost", " 95001.18"}, {"TxtEtsCost", " 95001.18"},
        {"TxtTotDs", " 35.960"},         {"TxtGrossSplus", "   489242.09"}, {"TxtEquiv", "   13605.17"},
        {"TxtDailyNet", "    8105.17"},
    };
    for (const auto& [name, text] : shown) EXPECT_EQ(r.text(name), text) << name;
    EXPECT_TRUE(r.counted());
    EXPECT_EQ(r.emission_fields().front(), "TxtEmFuel");
    EXPECT_EQ(r.field_caption(windows::ResultsModel::fields().back()), "Allowances Cost, USD");

    // Not counted: the cost still shows in the group, every other figure is as without it.
    r.set_counted(false);
    // The stored flag means excluded, the reverse of counted().
    EXPECT_TRUE(seat.est->voy.logical("z_eua_exc"));  // saved with the estimate
    EXPECT_FALSE(r.counted());
    EXPECT_EQ(r.text("TxtEuaCost"), " 95001.18");
    EXPECT_EQ(r.value("TxtEtsCost"), 0);
    // The surplus gets the whole cost back: 489,242.09 + 95,001.18 = 584,243.27, and over 35.960
    // days that is 16,247.03.
    EXPECT_EQ(r.text("TxtGrossSplus"), "   584243.27");
    EXPECT_EQ(r.text("TxtEquiv"), "   16247.03");
    r.set_counted(true);
    EXPECT_EQ(r.text("TxtEquiv"), "   13605.17");

    // A new price: stored, the cost and everything after it at once; EUR 80.00 makes
    // 1,078.487 x 80.00 x 1.1744994 = 101,334.59.
    r.set_input("TxtEuaPr", 80);
    EXPECT_EQ(seat.est->voy.number("z_eua_pr"), 80);
    EXPECT_EQ(r.text("TxtEuaCost"), "101334.59");
    // 584,243.27 less the new cost of 101,334.59 leaves 482,908.68, and over 35.960 days that is
    // 13,429.05.
    EXPECT_EQ(r.text("TxtEquiv"), "   13429.05");
    EXPECT_EQ(seat.ui.count(FakeInteraction::Kind::ask_rate), 0);  // the estimate's own EUR rate

    // A negative price is told and changes nothing.
    r.set_input("TxtEuaPr", -5);
    // Checked before use, since without a message the next line would read through a null pointer.
    ASSERT_NE(seat.ui.last_message(), nullptr);
    EXPECT_EQ(seat.ui.last_message()->text, "The allowance price cannot be negative: -5.00");
    EXPECT_EQ(seat.est->voy.number("z_eua_pr"), 80);
    EXPECT_EQ(r.text("TxtEuaCost"), "101334.59");
}

// With no allowance price the Results window shows what it showed before emissions were
// priced, to the cent, though the voyage has tonnes in scope.
TEST(ResultsWindow, NoPriceShowsTheFiguresOfAnEstimateWithoutEmissions) {
    CalcSeat plain;
    calc_testing::worked_example(plain);
    windows::ResultsModel before(*plain.est);
    before.resultsm();

    // The same voyage from Taboneo to Koper, its fuel with emission factors.
    CalcSeat seat;
    calc_testing::demo_references(seat);
    seat.tables.append("OILTYPE", {{"kod", "IFO380"}, {"name", "IFO 380 CST"}, {"co2", 3.114}});
    calc_testing::worked_example(seat);
    seat.voy({{"z_eua_pr", 0.0}});
    seat.point(1, {{"mport", "TABO"}});
    seat.point(2, {{"mport", "KOPE"}});
    windows::ResultsModel after(*seat.est);
    after.resultsm();
    // Without tonnes in scope the two estimates would agree for a trivial reason. This shows that
    // the price of zero is what keeps the cost out.
    EXPECT_GT(after.value("TxtEuaQty"), 0);
    EXPECT_EQ(after.value("TxtEuaCost"), 0);
    EXPECT_EQ(after.value("TxtEtsCost"), 0);
    const auto& emissions = windows::ResultsModel::emission_fields();
    for (const auto& f : windows::ResultsModel::fields()) {
        // The emission figures differ by design, so they are passed over; the remaining fields
        // must match as shown text.
        if (std::find(emissions.begin(), emissions.end(), f.name) != emissions.end()) continue;
        EXPECT_EQ(after.text(f.name), before.text(f.name)) << f.name;
    }
    for (const auto& name : windows::ResultsModel::list_names())
        for (int row = 0; row < before.list(name).row_count(); ++row)
            EXPECT_EQ(after.list(name).cell(row, 1), before.list(name).cell(row, 1)) << name << " " << row;
    // A fixed figure, so that the two estimates cannot pass by being wrong in the same way.
    EXPECT_EQ(before.text("TxtEquiv"), "   20131.58");
    EXPECT_EQ(seat.ui.count(FakeInteraction::Kind::ask_rate), 0);
}

// The bunker view's last column: the tonnes of fuel in scope per route point, from the
// same pass as the rest of the row; the total under it.
TEST(RouteWindow, TheBunkerViewShowsTheTonnesInScopePerPoint) {
    CalcSeat seat;
    calc_testing::demo_like(seat);
    // The extra sea day belongs to no route point and gets a row of its own, so the four points
    // make five rows.
    seat.voy({{"extraseads", 1.0}});
    windows::route_t w(*seat.est);
    w.refresh_list(true);
    w.swi_typlist("B", w.typ_list());
    auto& rows = w.bunk_rows();
    ASSERT_EQ(rows.column_count(), 9);
    EXPECT_EQ(rows.header(8), "Cons In ETS Scope");
    ASSERT_EQ(rows.row_count(), 5);
    const char* expect[] = {"  0.000", "  0.000", "261.572", " 79.342", "  0.000"};  // the extra day: none
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows.cell(i, 8), expect[i]) << i;
    EXPECT_EQ(rows.cell(4, 0), "extra");
    // The total is the sum of the column: 261.572 + 79.342 = 340.914.
    EXPECT_EQ(w.bunk().list().TxtScope, 340.914);
}

// ---- Distances New --------------------------------------------------------------------------

TEST(DistanceWindow, FreeEntryShowsTheStoredPairAndSavesOnlyAWholePair) {
    CalcSeat seat;
    seat.add_port("ROTT", "ROTTERDAM");
    seat.add_port("HAMB", "HAMBURG");
    seat.add_distance("HAMB", "ROTT", 305);
    const data::DistanceRequest request = calc::free_distance_entry(seat.ctx);
    windows::ask_dist w(request);
    EXPECT_EQ(w.caption(), "New Distances");
    EXPECT_EQ(w.close_caption(), "CLOSE");
    w.set_port1("ROTT", "ROTTERDAM");
    // With one port there is no pair to look up yet, so the distance stays 0.
    EXPECT_EQ(w.dist, 0);
    w.dist = 999;
    EXPECT_FALSE(w.save());  // one port only: nothing stored
    w.set_port2("HAMB", "HAMBURG");
    EXPECT_EQ(w.dist, 305);  // stored the other way round
    w.dist = 310;
    // Saving finds the pair in either direction. The record stored from HAMB to ROTT gets the new
    // figure, and the count below shows that no second record was added for the reverse.
    EXPECT_TRUE(w.save());
    EXPECT_EQ(calc::DISP12(seat.ctx, "HAMB", "ROTT"), 310);
    auto t = seat.tables.open("DISTPORT");
    EXPECT_EQ(*t->count(), 1u);  // changed in place
    t.reset();
    w.set_port2("ROTT", "ROTTERDAM");
    EXPECT_EQ(w.dist, 0);
    EXPECT_FALSE(w.save());  // the same port twice

    // A request that brings both port codes is a question from the calculation: the ports are
    // fixed and the closing button reads OK, unlike the free entry above.
    data::DistanceRequest ask;
    ask.from_code = "ROTT";
    ask.to_code = "HAMB";
    windows::ask_dist asking(ask);
    EXPECT_EQ(asking.caption(), "Ports Distances ");
    EXPECT_EQ(asking.close_caption(), "OK");
    EXPECT_FALSE(asking.ports_enabled());
}
