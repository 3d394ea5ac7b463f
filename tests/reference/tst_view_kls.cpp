// The browser window and the References List under the real (offscreen) Qt, driven with key
// clicks on real tables; and the estimates window behind Open, Save As and Delete.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include "util/datetime.h"
#include "reference/browser_fixture.h"
#include "reference/estimates.h"
#include "reference/qt_main.h"
#include "reference/ui/controls.h"
#include "reference/ui/ref_call.h"
#include "reference/ui/ref_list_window.h"
#include "reference/ui/view_kls.h"
#include "util/text.h"

using reference::ui::txt;
using reference::ui::view_kls;
using testing_support::Installation;
using testing_support::Seat;

namespace {

// Every test gets a new fixture object, so it starts from its own installation and seat and may
// write to the tables freely. The tests find widgets by object name, drive them with keys or
// clicks, then read the tables back through inst to see what was really stored.
class Window : public ::testing::Test {
protected:
    // Ports go in as ROTTERDAM, ODESSA, ODENSE, OSLO, SANTOS and one Cyrillic name. Tests below
    // index records in that stored order, so OSLO is record [3] and a port added later is [6].
    void SetUp() override { testing_support::add_reference_rows(inst); }
    // The start text goes in before the window is shown, and the grid gets the focus last because
    // the tests type into it at once. The check is EXPECT and not ASSERT, as gtest's ASSERT macros
    // return without a value and this function returns the window.
    std::unique_ptr<view_kls> open(const std::string& id, const std::string& start = "") {
        auto w = std::make_unique<view_kls>(seat.access, id, testing_support::browser_settings());
        EXPECT_TRUE(w->start(start));
        w->open();
        show_active(w.get());
        w->grid()->setFocus();
        return w;
    }
    // Needs a window that has a TxtFind box: findChild gives null for an unknown name, and the
    // result is used directly. button() below leaves that check to its caller.
    QString find_text(view_kls& w) { return w.findChild<txt*>("TxtFind")->text(); }
    // Reads the current cell, so it gives the name as long as the current column is the first.
    // With no current cell the index is invalid and the text comes out empty.
    QString current(view_kls& w) { return w.grid()->currentIndex().data().toString(); }
    QPushButton* button(view_kls& w, const char* name) { return w.findChild<QPushButton*>(name); }
    Installation inst{"viewkls"};
    // Declared after inst because it is built from it; members are destroyed in reverse order, so
    // the seat goes before the installation it works on.
    Seat seat{inst};
};

TEST_F(Window, TypingOdeAndBackspaceMovesTheGridAndTheFindBox) {
    auto w = open("V_NPORTS");
    EXPECT_EQ(w->windowTitle(), "Ports");
    struct Step {
        Qt::Key key;
        const char* find;
        const char* row;
    };
    // Each letter narrows the search to the first match in name order: ODE stops at ODENSE, ODES
    // moves on to ODESSA. Z would make ODESZ, which no port has, so both text and row stay.
    // Backspace searches again from the top, so ODE goes back to ODENSE although ODESSA matches it
    // too.
    for (const Step& s : {Step{Qt::Key_O, "O", "ODENSE"}, Step{Qt::Key_D, "OD", "ODENSE"}, Step{Qt::Key_E, "ODE", "ODENSE"},
                          Step{Qt::Key_S, "ODES", "ODESSA"}, Step{Qt::Key_Z, "ODES", "ODESSA"},
                          Step{Qt::Key_Backspace, "ODE", "ODENSE"}}) {
        QTest::keyClick(w->grid(), s.key);
        EXPECT_EQ(find_text(*w), s.find);
        EXPECT_EQ(current(*w), s.row) << s.find;
    }
    // Cyrillic letters as the keyboard gives them.
    QTest::keyClick(w->grid(), Qt::Key_Home);
    // Home emptied the find text, so the letters typed next begin a new search instead of
    // extending ODE.
    EXPECT_EQ(find_text(*w), "");
    type_text(w->grid(), QString::fromUtf8("\xD0\xBE\xD0\xB4"));  // од
    EXPECT_EQ(current(*w), QString::fromUtf8("\xD0\x9E\xD0\x94\xD0\x95\xD0\xA1\xD0\xA1\xD0\x90"));
    QTest::keyClick(w->grid(), Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    // The result text starts with the four-character code of the picked record and the name
    // follows it, which is why only the first four characters are compared.
    EXPECT_EQ(w->browser().result_text().substr(0, 4), "P006");
}

TEST_F(Window, ShowModeIgnoresEnterOnTheListAndAddsPortsWithTheCountersCode) {
    // The id is in lower case here and in capitals elsewhere; both must open the ports.
    auto w = open("v_nports<SHOW>");
    auto* ok = button(*w, "OK");
    // In show mode there is nothing to pick for a caller, so OK is off on the list and Enter must
    // leave the window open.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClick(w->grid(), Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    auto* tabs = w->findChild<QTabBar*>("PageFrame1");
    EXPECT_FALSE(tabs->isTabEnabled(3));  // DELETE
    // Tabs count from 0: list, EDIT, ADD, DELETE. On ADD the OK button turns into SAVE and stays
    // off until a name is typed.
    tabs->setCurrentIndex(2);             // ADD
    EXPECT_EQ(ok->text(), "&SAVE");
    EXPECT_FALSE(ok->isEnabled());
    // The list tab is shut while a record is being added, so a click on it cannot drop a
    // half-typed one.
    EXPECT_FALSE(tabs->isTabEnabled(0));
    auto* name = w->findChild<txt*>("TxtPortName");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisible());
    QTest::keyClicks(name, "gdansk");
    EXPECT_EQ(name->text(), "GDANSK");
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    // Saving goes back to the list and highlights the new record, wherever its name sorts.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(current(*w), "GDANSK");
    auto ports = inst.records("ports.dbf");
    // Six ports were there before, so the new one is the seventh record, index 6.
    ASSERT_EQ(ports.size(), 7u);
    EXPECT_EQ(ports[6].text("kod_port").size(), 4u);
    // The codes the fixture lays down begin with P. Another first character shows that the code
    // was drawn from the counter and not built in the fixture's pattern.
    EXPECT_NE(ports[6].text("kod_port").substr(0, 1), "P");
    EXPECT_EQ(ports[6].text("name_port").substr(0, 6), "GDANSK");
}

TEST_F(Window, CancelOfAChangedEditAsksAndNoKeepsTheRecord) {
    auto w = open("V_NPORTS", "OSLO");
    auto* tabs = w->findChild<QTabBar*>("PageFrame1");
    tabs->setCurrentIndex(1);  // EDIT
    auto* name = w->findChild<txt*>("TxtPortName");
    EXPECT_EQ(name->text(), "OSLO");
    name->setFocus();
    // End puts the caret behind OSLO, so that the letters are appended and the box holds
    // OSLOFJORD.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "FJORD");
    // The question is asked while click() is still running, so its answer has to be queued
    // beforehand.
    seat.ui.answers = {data::Answer::no};
    button(*w, "CANCEL")->click();
    EXPECT_EQ(seat.ui.last_message()->text, "Do You Want To Save Edition?");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(current(*w), "OSLO");
    // The fifth character settles it: an unsaved record reads "OSLO " with a padding blank, while
    // a saved edit would read "OSLOF".
    EXPECT_EQ(inst.records("ports.dbf")[3].text("name_port").substr(0, 5), "OSLO ");
}

// Two ways out of the save window: a name left as proposed gives the code of the estimate it
// belongs to, and a name that no row has gives a result without a code. The first window sits in a
// block of its own so that it is destroyed before the second opens.
TEST_F(Window, SaveModeHighlightsTheProposedEstimateAndTakesANewName) {
    {
        auto w = open("V_NESTVOY<SAVE>", "ANNA MARIA <coal> ROTTERDAM-SANTOS");
        EXPECT_EQ(w->windowTitle(), "Save Voyage Description");
        EXPECT_FALSE(w->findChild<QTabBar*>("PageFrame1")->isVisible());
        EXPECT_EQ(current(*w), "ANNA MARIA <coal> ROTTERDAM-SANTOS");
        auto* box = w->findChild<txt*>("TxtName");
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->text(), "ANNA MARIA <coal> ROTTERDAM-SANTOS");
        button(*w, "OK")->click();
        EXPECT_EQ(w->browser().result_text().substr(0, 4), "E001");
    }
    auto w = open("V_NESTVOY<SAVE>", "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    auto* box = w->findChild<txt*>("TxtName");
    QTest::keyClick(w->grid(), Qt::Key_Down);  // moving takes the row's name
    EXPECT_EQ(box->text(), "BALTIC STAR <grain> ODESSA-ALEXANDRIA");
    // So does a row a screen reader selects, which moves no current row itself.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w->grid());
    ASSERT_TRUE(grid && grid->tableInterface());
    grid->tableInterface()->selectRow(0);
    EXPECT_EQ(box->text(), "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    EXPECT_EQ(current(*w), "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    // BALTIC STAR is highlighted before a new name is typed, so that a code kept from the
    // highlighted row would show in the result.
    grid->tableInterface()->selectRow(1);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "NEW ONE");
    button(*w, "OK")->click();
    // Four blanks stand where the code would be, which marks the name as new. Keeping the
    // highlighted row's code would have given E002 there.
    EXPECT_EQ(w->browser().result_text(), "    NEW ONE");
}

TEST_F(Window, DeleteModeHasItsCaptionAndAnEmptyNameBox) {
    // Here the start text is no estimate to highlight: with the OPEN id, "Delete Voyage" switches
    // the window to its delete caption. The name box must stay empty, or those words would pass
    // for an estimate's name.
    auto w = open("V_NESTVOY<OPEN>", "Delete Voyage");
    EXPECT_EQ(w->windowTitle(), "Delete Voyage Description");
    EXPECT_EQ(w->findChild<txt*>("TxtName")->text(), "");
    EXPECT_FALSE(w->findChild<txt*>("TxtName")->isEnabled());
}

TEST_F(Window, AYearWithoutPortExpensesIsRefusedAndTheSpinnerGoesBack) {
    const auto layout = data::port_expenses_table(2026);
    // Each year's expenses have a table of their own, named PEXP and the year. There is none for
    // 2019 or 2018, so those years must be refused.
    ASSERT_TRUE(engine::Table::create(inst.path("PEXP2026.dbf"), layout.fields, layout.tags));
    auto w = open("V_NPEXP<SHOW>");
    EXPECT_EQ(w->windowTitle(), "PortExpenses 2026");
    auto* year = w->findChild<QSpinBox*>("pexp_year");
    ASSERT_NE(year, nullptr);
    year->setFocus();
    year->setValue(2019);
    // With the focus in the box the year is taken on Return. After a refusal the box goes back to
    // 2026, the year whose rows the grid still shows.
    QTest::keyClick(year, Qt::Key_Return);
    EXPECT_EQ(seat.ui.texts(data::testing::FakeInteraction::Kind::wait_notice).back(), "No Data For 2019");
    EXPECT_EQ(year->value(), 2026);

    // Set through the accessibility interface, without the focus in the box: chosen at once.
    ASSERT_TRUE(engine::Table::create(inst.path("PEXP2025.dbf"), data::port_expenses_table(2025).fields,
                                      data::port_expenses_table(2025).tags));
    // Moves the focus out of the year box, which is the condition this half tests: no Return will
    // follow to confirm the value.
    w->grid()->setFocus();
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(year);
    ASSERT_TRUE(spin && spin->valueInterface());
    spin->valueInterface()->setCurrentValue(2018);
    EXPECT_EQ(seat.ui.texts(data::testing::FakeInteraction::Kind::wait_notice).back(), "No Data For 2018");
    EXPECT_EQ(year->value(), 2026);
    // The 2025 table was made above while the window was already open, so the year must be looked
    // up when it is chosen and not from a list made at opening.
    spin->valueInterface()->setCurrentValue(2025);
    EXPECT_EQ(w->windowTitle(), "PortExpenses 2025");
    EXPECT_EQ(year->value(), 2025);
}

TEST_F(Window, AnAnalogVesselFillsTheParticularsAndTheNameBeingEditedStays) {
    // The vessel to copy from has to be stored before the window opens and the name is looked up.
    inst.add("shipfile.dbf", {{"shipname", "ANNA MARIA"}, {"type", "BULK CARRIER"}, {"dwt", 56000.0}, {"sl1", 13.5}});
    auto w = open("V_NSHIP<SHOW>");
    w->findChild<QTabBar*>("PageFrame1")->setCurrentIndex(2);  // ADD
    auto* name = w->findChild<txt*>("TxtShipName");
    auto* analog = w->findChild<txt*>("TxtAnalog");
    auto* dwt = w->findChild<txt*>("Txt_dwt");
    ASSERT_TRUE(name && analog && dwt);
    name->setFocus();
    QTest::keyClicks(name, "anna sofia");
    EXPECT_TRUE(button(*w, "OK")->isEnabled());
    analog->setFocus();
    QTest::keyClicks(analog, "anna maria");
    // Queued before Return, because the question comes up while that key is being handled.
    seat.ui.answers = {data::Answer::yes};
    QTest::keyClick(analog, Qt::Key_Return);  // leaving the box looks the analog up
    EXPECT_EQ(seat.ui.last_message()->text, "Append Analog Vessel Details ?");
    // The copied record has a ship name as well; it must fill the other particulars without
    // replacing the name typed for the new vessel.
    EXPECT_EQ(name->text(), "ANNA SOFIA");
    EXPECT_EQ(analog->text(), "ANNA MARIA");
    EXPECT_EQ(dwt->text(), "56000");
    EXPECT_EQ(w->findChild<txt*>("Txt_type")->text(), "BULK CARRIER");
    button(*w, "OK")->click();
    auto ships = inst.records("shipfile.dbf", "shipfile");
    ASSERT_EQ(ships.size(), 2u);
    EXPECT_EQ(util::rtrim(ships[1].text("shipname")), "ANNA SOFIA");
    // This figure was not checked on the form, so it shows that the copied particulars reach the
    // table too.
    EXPECT_EQ(ships[1].number("sl1"), 13.5);
}

TEST_F(Window, TermsGetTheirMultiplierAndAnEmptyFromDayEmptiesThePeriod) {
    auto w = open("V_NTERMS<SHOW>");
    w->findChild<QTabBar*>("PageFrame1")->setCurrentIndex(2);  // ADD
    auto* term = w->findChild<txt*>("TxtTerm");
    auto* from = w->findChild<reference::ui::ref_call*>("Ref_callFrom");
    auto* to = w->findChild<reference::ui::ref_call*>("Ref_callTo");
    auto* hfrom = w->findChild<txt*>("TxtHoursFrom");
    auto* hto = w->findChild<txt*>("TxtHoursTo");
    ASSERT_TRUE(term && from && to && hfrom && hto);
    term->setFocus();
    QTest::keyClicks(term, "shex");
    // The end of the period stays shut until there is a starting day.
    EXPECT_FALSE(to->isEnabled());
    from->ref_name()->setFocus();
    QTest::keyClicks(from->ref_name(), "sat");
    // Return makes the box look up what was typed, so "sat" becomes the day SAT that is stored
    // below.
    QTest::keyClick(from->ref_name(), Qt::Key_Return);
    EXPECT_TRUE(to->isEnabled());
    hfrom->setFocus();
    QTest::keyClicks(hfrom, "12");
    to->ref_name()->setFocus();
    QTest::keyClicks(to->ref_name(), "mon");
    QTest::keyClick(to->ref_name(), Qt::Key_Return);
    hto->setFocus();
    QTest::keyClicks(hto, "8");
    button(*w, "OK")->click();
    auto terms = inst.records("terms.dbf");
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0].text("exd_from"), "SAT");
    // Saturday 12:00 to Monday 8:00 takes 12 hours of Saturday, 24 of Sunday and 8 of Monday, 44
    // in all, out of the 168 hours of a week. That leaves 124, and the multiplier is 168 / 124,
    // about 1.355.
    EXPECT_NEAR(terms[0].number("mult"), 168.0 / 124, 1e-6);

    // The record just saved is the current one, so EDIT opens it. The same boxes serve ADD and
    // EDIT, which is why the pointers taken above still hold.
    w->findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);  // EDIT
    from->ref_name()->setFocus();
    from->ref_name()->selectAll();
    QTest::keyClick(from->ref_name(), Qt::Key_Delete);
    // Deleting the text is not enough: Return makes the box take the empty value, and that shuts
    // and empties the rest of the period.
    QTest::keyClick(from->ref_name(), Qt::Key_Return);
    EXPECT_FALSE(to->isEnabled());
    EXPECT_FALSE(hfrom->isEnabled());
    EXPECT_EQ(to->ref_name()->text(), "");
    button(*w, "OK")->click();
    terms = inst.records("terms.dbf");
    // With no period nothing is taken out of the week, so the multiplier is 168 / 168 = 1.
    EXPECT_EQ(terms[0].number("mult"), 1);
    EXPECT_EQ(util::trim(terms[0].text("exd_to")), "");
}

// The fuel types' editor from the keyboard: Tab from the code to the factors, a figure no fuel
// could give off told beside the boxes with SAVE off, the CO2 equivalent following the
// figures as they are typed, SAVE pressed from the keyboard writing the table and the list.
TEST_F(Window, AFuelTypesFactorsAreTypedCheckedAndSavedFromTheKeyboard) {
    inst.add("oiltype.dbf", {{"kod", "VLSFO"}, {"name", "FUEL OIL 0.50% S"}, {"co2", 3.114}, {"ch4", 0.00005},
                             {"n2o", 0.00018}});
    auto w = open("V_NOILTYPE<SHOW>");
    EXPECT_EQ(w->grid()->model()->headerData(4, Qt::Horizontal).toString(), "CO2 Equiv, t/t");
    // With these CH4 and N2O figures the equivalent is the CO2 figure plus 0.0491: 3.114 gives
    // 3.16310 here, and below 3.206 gives 3.25510 and 3.151 gives 3.20010.
    EXPECT_EQ(w->grid()->model()->index(0, 4).data().toString().trimmed(), "3.16310");
    w->findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);  // EDIT
    auto* co2 = w->findChild<txt*>("Txt_co2");
    auto* co2e = w->findChild<txt*>("TxtCo2e");
    auto* problem = w->findChild<QLabel*>("LabProblem");
    ASSERT_TRUE(co2 && co2e && problem);
    EXPECT_EQ(co2->text(), "3.114");
    // Small factors must show as plain decimals; a general number format would write this one as
    // 5e-05.
    EXPECT_EQ(w->findChild<txt*>("Txt_ch4")->text(), "0.00005");
    EXPECT_EQ(co2e->text(), "3.16310");
    EXPECT_EQ(co2->accessibleName(), "CO2");
    EXPECT_EQ(co2e->accessibleName(), "CO2 Equiv");
    EXPECT_FALSE(co2e->focusPolicy() & Qt::TabFocus);  // worked out, not typed

    // Reading order: code, note, CO2, CH4, N2O.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Text1");
    // The key goes to whichever widget has the focus, so each Tab sets out from where the last one
    // landed and a wrong stop shows at once.
    for (const char* next : {"Text2", "Txt_co2", "Txt_ch4", "Txt_n2o"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
    // Two steps back from N2O, over CH4, to CO2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), co2);
    auto* ok = button(*w, "OK");
    struct Typed {
        const char* text;
        const char* problem;
        const char* co2e;
    };
    // Each of the first four texts breaks a different rule: sign, number of decimals, upper limit,
    // not a number. A refused figure also empties the equivalent, so no stale one stays on view.
    // The last has a decimal comma and must be read as 3.206.
    for (const Typed& t : {Typed{"-3.206", "CO2 Cannot Be Negative", ""},
                           Typed{"3.2065", "CO2 Takes At Most 3 Decimals", ""},
                           Typed{"32.06", "A Tonne Of Fuel Gives At Most 3.667 t Of CO2", ""},
                           Typed{"3.2x", "CO2 Must Be A Number, Tonnes Per Tonne Of Fuel", ""},
                           Typed{"3,206", "", "3.25510"}}) {
        co2->selectAll();
        QTest::keyClicks(co2, t.text);
        EXPECT_EQ(problem->text(), t.problem) << t.text;
        EXPECT_EQ(co2e->text(), t.co2e) << t.text;
        // SAVE is on exactly when there is no message.
        EXPECT_EQ(ok->isEnabled(), std::string(t.problem).empty()) << t.text;
    }
    // A screen reader or an acceptance script sets the text without typing a key: the editor
    // takes it all the same.
    QAccessibleInterface* typed = QAccessible::queryAccessibleInterface(co2);
    ASSERT_TRUE(typed && typed->editableTextInterface());
    typed->editableTextInterface()->replaceText(0, co2->text().size(), "3.151");
    EXPECT_EQ(co2e->text(), "3.20010");
    // The checks must run on this path as well, or a bad figure set without keys could be saved.
    typed->editableTextInterface()->replaceText(0, co2->text().size(), "-1");
    EXPECT_EQ(problem->text(), "CO2 Cannot Be Negative");
    EXPECT_FALSE(ok->isEnabled());
    co2->selectAll();
    QTest::keyClicks(co2, "3.206");
    EXPECT_EQ(co2e->text(), "3.25510");
    // On from the last factor to SAVE, and Space presses it.
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Three Tabs from CO2 pass CH4 and N2O and land here, because the worked-out equivalent is not
    // a stop.
    ASSERT_EQ(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Space);
    EXPECT_EQ(w->browser().tab(), reference::Tab::list);
    // Compared without a tolerance: the figure stored in the table must read back as the very
    // number typed.
    EXPECT_EQ(inst.records("oiltype.dbf")[0].number("co2"), 3.206);
    EXPECT_EQ(w->grid()->model()->index(0, 4).data().toString().trimmed(), "3.25510");
}

// The countries' editor: the flag is a check box reached with Tab and set with Space; the
// list shows "Yes" for the countries in scope.
TEST_F(Window, ACountrysEuEtsFlagIsSetFromTheKeyboard) {
    auto w = open("V_NSTRAN<SHOW>");
    EXPECT_EQ(w->grid()->model()->headerData(1, Qt::Horizontal).toString(), "EU ETS");
    QTest::keyClicks(w->grid(), "ANT");
    EXPECT_EQ(current(*w), "ANTARCTICA");
    // A country out of scope shows a blank, not "No". The row is taken from the grid because the
    // search decides where it is.
    EXPECT_EQ(w->grid()->model()->index(w->grid()->currentIndex().row(), 1).data().toString(), "");
    w->findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);  // EDIT
    auto* ets = w->findChild<QCheckBox*>("Chk_eu_ets");
    ASSERT_TRUE(ets);
    EXPECT_EQ(ets->accessibleName(), "Ports In EU ETS Scope");
    EXPECT_FALSE(ets->isChecked());
    // The flag is four stops after the box that has the focus when EDIT opens; a field put in
    // between changes this count.
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ets);
    QTest::keyClick(ets, Qt::Key_Space);
    EXPECT_TRUE(ets->isChecked());
    QTest::keyClick(ets, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button(*w, "OK"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(w->browser().tab(), reference::Tab::list);
    EXPECT_EQ(current(*w), "ANTARCTICA");
    EXPECT_EQ(w->grid()->model()->index(w->grid()->currentIndex().row(), 1).data().toString(), "Yes");
    // One comparison checks both directions: Antarctica, code AQ, must have the flag, and no other
    // country may have gained it.
    for (const auto& r : inst.records("klasval.dbf"))
        EXPECT_EQ(r.logical("eu_ets"), util::trim(r.text("kod_count")) == "AQ") << r.text("kod_count");

    // Taken off again as a screen reader toggles the box, without a click: CANCEL's question
    // saves it on Yes.
    w->findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);
    EXPECT_TRUE(ets->isChecked());
    // In Qt toggle() emits toggled but not clicked. An editor that listened for clicks would see
    // no change here, and CANCEL would close without asking.
    ets->toggle();
    seat.ui.answers = {data::Answer::yes};
    button(*w, "CANCEL")->click();
    EXPECT_EQ(seat.ui.last_message()->text, "Do You Want To Save Edition?");
    for (const auto& r : inst.records("klasval.dbf")) EXPECT_FALSE(r.logical("eu_ets")) << r.text("kod_count");
}

TEST_F(Window, ReferencesListOpensTheChosenReferenceInShowMode) {
    std::vector<std::string> opened;
    // The callback notes the ids instead of opening windows, so the test can compare what was
    // asked for and in which order.
    reference::ui::ref_list list([&](const std::string& id) { opened.push_back(id); });
    show_active(&list);
    EXPECT_EQ(list.windowTitle(), "References List");
    EXPECT_EQ(list.list()->count(), 11);
    list.findChild<QPushButton*>("ComView")->click();  // nothing highlighted: nothing opens
    EXPECT_TRUE(opened.empty());
    list.list()->setFocus();
    // Rows count from 0, so this is the last of the eleven.
    list.list()->setCurrentRow(10);
    EXPECT_EQ(list.list()->currentItem()->text(), "  Bunker Types");
    QTest::keyClick(list.list(), Qt::Key_Return);
    list.list()->setCurrentRow(0);
    list.findChild<QPushButton*>("ComView")->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"V_NOILTYPE<SHOW>", "V_NCURV<SHOW>"}));
    // Opening a reference must leave the highlight where it was, ready for the next choice.
    EXPECT_EQ(list.list()->currentRow(), 0);

    auto w = open("V_NOILTYPE<SHOW>");
    EXPECT_EQ(w->windowTitle(), "Types Of Oil");
    EXPECT_FALSE(button(*w, "OK")->isEnabled());
    EXPECT_TRUE(w->findChild<QTabBar*>("PageFrame1")->isTabEnabled(2));
    auto rates = open("V_NCURV<SHOW>");
    EXPECT_EQ(rates->windowTitle(), "Currency Rates of Exchange to USD");
}

// --- The estimates window behind Open, Save As and Delete, on the stored tables.
class Estimates : public Window {
protected:
    // This override replaces the base SetUp, so it has to call it: the rows must be in the tables
    // before the seat starts.
    void SetUp() override {
        Window::SetUp();
        seat.start();
    }
    // Acts on the browser once it is up as a modal window.
    void when_shown(std::function<void(view_kls&)> act) {
        // Call this before the store call it serves. The browser runs its own event loop until it
        // closes, so the store call does not return and nothing after it could act on the window;
        // the timer fires inside that loop. The action must close the window, or the store call
        // never returns.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            // The cast gives null while no modal window is up or when it is of another kind, and
            // the timer then tries again 5 ms later.
            if (auto* w = qobject_cast<view_kls*>(QApplication::activeModalWidget())) {
                // Stopped before the action runs, because the action may spin the event loop and
                // would otherwise be started twice. deleteLater is used since the timer is still
                // emitting its signal.
                timer->stop();
                timer->deleteLater();
                act(*w);
            }
        });
        timer->start();
    }
    // Runs the real browser as a modal window and hands back its result text, so the store gets
    // what a user's choice would give it.
    reference::EstimatesWindow window{[this](const std::string& id, const std::string& start) {
        reference::BrowseRequest r;
        r.nkl = id;
        r.start_text = start;
        return view_kls::run(seat.access, testing_support::browser_settings(), r, nullptr, QPoint(50, 30)).text;
    }};
    // Declared after window because it is built with it. The last argument draws new codes from
    // the seat's counters.
    estimate::EstimateStore store{*seat.est, seat.source, window,
                                  [this](const std::string& c) { return seat.access.new_name(c); }};
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // Read through the name_est tag, so the names come in name order, not in the order they
        // were added.
        for (const auto& r : inst.records("estvww.dbf", "name_est")) out.push_back(util::rtrim(r.text("name_est")));
        return out;
    }
};

TEST_F(Estimates, SaveAsANewNameThenOverwriteAfterYesThenOpenAndDelete) {
    seat.est->voy.set("z_vessel", std::string("CORAL SEA"));
    when_shown([](view_kls& w) {
        auto* box = w.findChild<txt*>("TxtName");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "CORAL SEA TRIAL");
        w.findChild<QPushButton*>("OK")->click();
    });
    // Everything the window needs was queued above; by the time this returns it has been shown,
    // filled in and closed.
    ASSERT_TRUE(store.save_voy("SAVE_AS"));
    EXPECT_EQ(seat.est->mname_est, "CORAL SEA TRIAL");
    EXPECT_EQ(names(), (std::vector<std::string>{"ANNA MARIA <coal> ROTTERDAM-SANTOS",
                                                 "BALTIC STAR <grain> ODESSA-ALEXANDRIA", "CORAL SEA TRIAL"}));
    // A save leaves the estimate in memory counted as unchanged, which is what lets the next edit
    // show up as a change.
    EXPECT_FALSE(seat.est->has_changes());

    // Over an existing one: asked first, and written after Yes.
    seat.est->voy.set("z_vessel", std::string("CORAL SEA II"));
    EXPECT_TRUE(seat.est->has_changes());
    when_shown([](view_kls& w) {
        // Home goes to the first row, ANNA MARIA, so OK names an estimate that exists already and
        // the store has to ask.
        QTest::keyClick(w.grid(), Qt::Key_Home);
        w.findChild<QPushButton*>("OK")->click();
    });
    seat.ui.answers = {data::Answer::yes};
    ASSERT_TRUE(store.save_voy("SAVE_AS"));
    // Long names are cut in the question: the first 20 characters, "ANNA MARIA <coal> RO", then
    // two dots.
    EXPECT_EQ(seat.ui.last_message()->text, "Overwrite Voyage <<ANNA MARIA <coal> RO..>> ?");
    EXPECT_EQ(util::rtrim(inst.records("estvww.dbf")[0].text("z_vessel")), "CORAL SEA II");
    // Still three names: the record was overwritten in place and no second one added.
    EXPECT_EQ(names().size(), 3u);

    // Open with changes never saved: asked, and Cancel keeps them.
    seat.est->voy.set("z_vessel", std::string("UNSAVED"));
    seat.ui.answers = {data::Answer::cancel};
    // No when_shown here: after Cancel the browser must not open at all.
    EXPECT_FALSE(reference::open_asking_first(*seat.est, store, seat.ui));
    EXPECT_EQ(util::rtrim(seat.est->voy.text("z_vessel")), "UNSAVED");
    EXPECT_EQ(seat.ui.last_message()->buttons, data::Buttons::yes_no_cancel);
    // No drops them and opens the picked one.
    seat.ui.answers = {data::Answer::no};
    when_shown([](view_kls& w) {
        QTest::keyClicks(w.grid(), "BAL");
        QTest::keyClick(w.grid(), Qt::Key_Return);
    });
    ASSERT_TRUE(reference::open_asking_first(*seat.est, store, seat.ui));
    EXPECT_EQ(seat.est->mkod_est, "E002");
    EXPECT_EQ(util::rtrim(seat.est->mname_est), "BALTIC STAR <grain> ODESSA-ALEXANDRIA");
    EXPECT_FALSE(seat.est->has_changes());

    // Delete: the window in its delete caption, the question, and the estimate is gone.
    QString caption;
    when_shown([&](view_kls& w) {
        // Noted while the window is up, since it is gone once del_voy returns. The string is
        // captured by reference, so it has to outlive that call.
        caption = w.windowTitle();
        // C is enough to find CORAL SEA TRIAL, the one name that starts with it.
        QTest::keyClicks(w.grid(), "C");
        w.findChild<QPushButton*>("OK")->click();
    });
    seat.ui.answers = {data::Answer::yes};
    ASSERT_TRUE(store.del_voy());
    EXPECT_EQ(caption, "Delete Voyage Description");
    EXPECT_EQ(names(), (std::vector<std::string>{"ANNA MARIA <coal> ROTTERDAM-SANTOS",
                                                 "BALTIC STAR <grain> ODESSA-ALEXANDRIA"}));
}

TEST_F(Estimates, CancellingTheWindowDoesNothing) {
    // Escape gives the store an empty choice: it must report false and add no estimate, so the two
    // the fixture laid down remain.
    when_shown([](view_kls& w) { QTest::keyClick(w.grid(), Qt::Key_Escape); });
    EXPECT_FALSE(store.save_voy("SAVE_AS"));
    EXPECT_EQ(names().size(), 2u);
}

}  // namespace

KOVRAN_QT_TEST_MAIN
