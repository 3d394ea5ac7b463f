// The browser's rules on real tables: the incremental search, the tabs and their buttons,
// ADD with a counter's code, the CANCEL question, the open and save modes of the estimates
// list, the port-expense year, and what each identifier lets a person do.
#include <gtest/gtest.h>

#include "reference/browser_fixture.h"
#include "util/datetime.h"

using reference::Browser;
using reference::Tab;
using testing_support::Installation;
using testing_support::Seat;

namespace {

// Drives a Browser the way its window would, with no window: a test opens an identifier on small
// real tables, types, changes tabs or sets record fields, then ends with ok() or cancel(). The
// outcome is read from three places: the browser's own state, the tables read back through
// inst.records(), and the messages collected in seat.ui. An edit goes activate(), record().set(),
// check_save(), ok(), and answers to questions must be queued in seat.ui.answers before the call
// that asks. The seat is built on inst, so inst has to stay declared first.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::add_reference_rows(inst); }
    // Uses EXPECT rather than ASSERT because a fatal assertion cannot return from a function with
    // a result; a browser that failed to open is still handed back, with its id in the failure
    // text.
    std::unique_ptr<Browser> open(const std::string& id, const std::string& start = "", bool doselect = false) {
        auto b = std::make_unique<Browser>(seat.access, id, testing_support::browser_settings());
        EXPECT_TRUE(b->open(start, 0, doselect)) << id;
        return b;
    }
    std::string current_name(Browser& b) { return b.rows().cell(b.current_row(), 0); }
    Installation inst{"browser"};
    Seat seat{inst};
};

// Search works on the list in name order, where ODENSE comes before ODESSA and OSLO.
TEST_F(BrowserTest, TypingSearchesAsOneTypesAndBackspaceGoesBack) {
    auto b = open("V_NPORTS");
    EXPECT_EQ(b->caption(), "Ports");
    struct Step {
        char key;  // 0: Backspace
        bool moved;
        std::string find, name;
    };
    // O, OD and ODE all stop at ODENSE; S makes ODES, which only ODESSA begins with. Q fits
    // nothing, so text and row both stay. Backspace to ODE returns to ODENSE although ODESSA fits
    // too: the shortened text is searched afresh from the top.
    const Step steps[] = {
        {'o', true, "O", "ODENSE"}, {'D', true, "OD", "ODENSE"}, {'e', true, "ODE", "ODENSE"},
        {'S', true, "ODES", "ODESSA"}, {'Q', false, "ODES", "ODESSA"}, {0, true, "ODE", "ODENSE"},
        {0, true, "OD", "ODENSE"},
    };
    for (const Step& s : steps) {
        const bool moved = s.key ? b->search_char(s.key) : b->search_backspace();
        EXPECT_EQ(moved, s.moved) << s.find;
        EXPECT_EQ(b->find_text(), s.find);
        EXPECT_EQ(current_name(*b), s.name) << s.find;
    }
    // Cyrillic letters are found in either case.
    EXPECT_FALSE(b->search_char('\xEE'));  // small о: after "OD" that is no match ...
    // Without this the next letter would be added to the leftover "OD" and fail again.
    b->moving_key();
    EXPECT_EQ(b->find_text(), "");
    EXPECT_TRUE(b->search_char('\xEE'));  // ... alone it is
    EXPECT_TRUE(b->search_char('\xE4'));
    // The keys were the lower-case Windows-1251 bytes EE and E4, the stored name begins with the
    // capitals CE and C4.
    EXPECT_EQ(current_name(*b), "\xCE\xC4\xC5\xD1\xD1\xC0");
}

// A result is the four-character code followed directly by the name. It is already filled by the
// start record, and only ok() replaces it with the highlighted row.
TEST_F(BrowserTest, APickReturnsCodeAndNameAndCancelTheStartRecord) {
    auto b = open("V_NPORTS", "SANTOS");
    EXPECT_EQ(b->result_text().substr(0, 4), "P005");
    b->search_char('R');
    EXPECT_TRUE(b->cancel());
    EXPECT_EQ(b->result_text().substr(0, 10), "P005SANTOS");  // moving does not change it

    // A start text that matches nothing still highlights a row, but that row is no pick:
    // cancelling gives an empty result, not ODENSE.
    auto c = open("V_NPORTS", "NOWHERE");
    EXPECT_EQ(current_name(*c), "ODENSE");  // the first record in name order
    EXPECT_TRUE(c->cancel());
    EXPECT_EQ(c->result_text(), "");

    auto d = open("V_NPORTS", "NOWHERE");
    d->search_char('R');
    EXPECT_TRUE(d->ok());
    // The name keeps its padding: 9 letters and 11 blanks make 20, after the 4 of the code.
    EXPECT_EQ(d->result_text(), "P001ROTTERDAM" + std::string(11, ' '));
}

// With doselect the person must choose, unless there is a start record that CANCEL can fall back
// on; EUR is such a record, the empty text is not.
TEST_F(BrowserTest, DoselectDisablesCancelOnlyWhenTheStartMatchesNothing) {
    EXPECT_FALSE(open("V_NVAL", "", true)->cancel_enabled());
    EXPECT_TRUE(open("V_NVAL", "EUR", true)->cancel_enabled());
}

// The identifier is given in lower case here, so its case must not matter. ok() itself refuses,
// besides the button being disabled.
TEST_F(BrowserTest, ShowModeNeitherPicksNorStopsEditing) {
    auto b = open("v_nports<SHOW>");
    EXPECT_TRUE(b->only_show());
    EXPECT_FALSE(b->ok_enabled());
    EXPECT_FALSE(b->ok());
    EXPECT_TRUE(b->tab_enabled(Tab::edit));
    EXPECT_TRUE(b->tab_enabled(Tab::add));
    EXPECT_FALSE(b->tab_enabled(Tab::del));
}

TEST_F(BrowserTest, AddedPortsTakeTheCountersNextCodeOnceTheyHaveAName) {
    auto b = open("V_NPORTS<SHOW>");
    ASSERT_TRUE(b->activate(Tab::add));
    EXPECT_EQ(b->ok_caption(), "SAVE");
    // A new record starts without a name, so there is nothing to save until check_save() has seen
    // one.
    EXPECT_FALSE(b->ok_enabled());
    EXPECT_FALSE(b->tab_enabled(Tab::list));
    b->record().set("name_port", std::string("GDANSK"));
    b->check_save();
    ASSERT_TRUE(b->ok_enabled());
    EXPECT_FALSE(b->ok());  // SAVE keeps the window open, on LIST
    EXPECT_EQ(b->tab(), Tab::list);
    EXPECT_EQ(current_name(*b), "GDANSK");
    ASSERT_TRUE(b->activate(Tab::add));
    b->record().set("name_port", std::string("GDYNIA"));
    b->check_save();
    b->ok();
    auto ports = inst.records("ports.dbf");
    ASSERT_EQ(ports.size(), 8u);
    // The fixture lays out six ports, so the two added ones are records 6 and 7, in the order they
    // were saved.
    const std::string first = ports[6].text("kod_port"), second = ports[7].text("kod_port");
    EXPECT_EQ(first.size(), 4u);
    EXPECT_LT(first, second);
    // The counter's codes are its own: not the typed or any existing code.
    EXPECT_NE(first.substr(0, 1), "P");
}

// Both answers to the question bring the person out of the editor; only Yes writes. The false from
// cancel() means that the window stays open, here back on LIST.
TEST_F(BrowserTest, CancelAfterAChangeAsksAndNoLeavesTheRecord) {
    auto b = open("V_NPORTS", "OSLO");
    ASSERT_TRUE(b->activate(Tab::edit));
    // Unlike ADD, EDIT starts from a complete record, so OK is enabled before any change.
    EXPECT_TRUE(b->ok_enabled());
    b->record().set("name_port", std::string("OSLOFJORD"));
    b->check_save();
    seat.ui.answers = {data::Answer::no};
    EXPECT_FALSE(b->cancel());
    EXPECT_EQ(seat.ui.last_message()->text, "Do You Want To Save Edition?");
    EXPECT_EQ(seat.ui.last_message()->title, "Ports");
    EXPECT_EQ(b->tab(), Tab::list);
    // The blank after OSLO matters: without it OSLOFJORD would pass as well.
    EXPECT_EQ(inst.records("ports.dbf")[3].text("name_port").substr(0, 5), "OSLO ");

    ASSERT_TRUE(b->activate(Tab::edit));
    b->record().set("name_port", std::string("OSLOFJORD"));
    b->check_save();
    seat.ui.answers = {data::Answer::yes};
    b->cancel();
    EXPECT_EQ(inst.records("ports.dbf")[3].text("name_port").substr(0, 9), "OSLOFJORD");
}

TEST_F(BrowserTest, AnEditOfARecordAnotherSeatDeletedWritesNothing) {
    auto b = open("V_NPORTS", "OSLO");
    ASSERT_TRUE(b->activate(Tab::edit));
    {
        // The other seat's deletion happens while the editor is already open. Records are numbered
        // from 1 here, so go_to(4) is the OSLO that inst.records() has at index 3. The braces drop
        // this second handle before the browser saves.
        auto t = engine::Table::open(inst.path("ports.dbf"));
        ASSERT_TRUE((*t)->go_to(4));
        ASSERT_TRUE((*t)->delete_record());
    }
    b->record().set("name_port", std::string("OSLOFJORD"));
    b->check_save();
    // ok() also gives false after a successful SAVE, so the message and the tab are what show the
    // failure: a saved record would have led back to LIST.
    EXPECT_FALSE(b->ok());
    EXPECT_EQ(seat.ui.last_message()->text, "Source Was Not Found ...");
    EXPECT_EQ(b->tab(), Tab::edit);
    for (const auto& p : inst.records("ports.dbf")) EXPECT_NE(p.text("name_port").substr(0, 5), "OSLOF");
}

// The width of a number is not examined by check_save(), so SAVE is offered and the failure comes
// only while writing. By then the currency and date could already be in the table, hence the check
// that it is still empty.
TEST_F(BrowserTest, ARecordThatCannotBeWrittenWholeIsNotLeftBehind) {
    auto b = open("V_NCURV<SHOW>");
    ASSERT_TRUE(b->activate(Tab::add));
    b->record().set("val_name", std::string("EUR"));
    b->record().set("val_date", util::make_date(2026, 4, 1));
    b->record().set("val_cur", 1e25);  // more digits than the rate field holds
    b->check_save();
    ASSERT_TRUE(b->ok_enabled());
    EXPECT_FALSE(b->ok());
    EXPECT_EQ(b->tab(), Tab::add);  // the editor stays with its values
    ASSERT_NE(seat.ui.last_message(), nullptr);
    EXPECT_EQ(seat.ui.last_message()->icon, data::Icon::stop);
    EXPECT_TRUE(inst.records("curval.dbf").empty());
}

// In save mode the name box decides, not the highlighted row: a name already in the list gives
// that estimate's code, any other name gives four blanks in place of a code, followed by the name.
TEST_F(BrowserTest, SaveModeGivesTheHighlightedEstimateOrANewName) {
    auto b = open("V_NESTVOY<SAVE>", "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    EXPECT_EQ(b->caption(), "Save Voyage Description");
    EXPECT_EQ(b->name_box, "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    EXPECT_FALSE(b->tab_enabled(Tab::edit));
    ASSERT_TRUE(b->ok());
    EXPECT_EQ(b->result_text().substr(0, 4), "E001");

    auto c = open("V_NESTVOY<SAVE>", "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    c->name_box = "NEW ONE";
    ASSERT_TRUE(c->ok());
    EXPECT_EQ(c->result_text(), "    NEW ONE");

    auto d = open("V_NESTVOY<SAVE>", "SOMETHING");
    d->set_current_row(1);  // moving through the list takes the row's name
    EXPECT_EQ(d->name_box, "BALTIC STAR <grain> ODESSA-ALEXANDRIA");
    EXPECT_TRUE(d->cancel());
    EXPECT_EQ(d->result_text(), "");
}

// "Delete Voyage" as start text is a switch, not a name to look for: it changes the caption and
// leaves the name box empty.
TEST_F(BrowserTest, OpenModeForDeletingHasItsCaptionAndNoStartName) {
    auto b = open("V_NESTVOY<OPEN>", "Delete Voyage");
    EXPECT_EQ(b->caption(), "Delete Voyage Description");
    EXPECT_EQ(b->name_box, "");
    auto o = open("V_NESTVOY<OPEN>", "BALTIC STAR <grain> ODESSA-ALEXANDRIA");
    EXPECT_EQ(o->caption(), "Open Voyage Description");
    EXPECT_EQ(o->name_box, "BALTIC STAR <grain> ODESSA-ALEXANDRIA");
}

TEST_F(BrowserTest, WhatEachReferenceLetsAPersonDo) {
    auto cur = open("V_NVAL");
    // Antarctica has no currency code, which leaves two of the three countries.
    EXPECT_EQ(cur->rows().row_count(), 2);  // only countries with a currency, by currency code
    EXPECT_EQ(cur->rows().cell(0, 0), "EUR");
    EXPECT_EQ(cur->rows().cell(1, 1), "US DOLLAR");
    EXPECT_FALSE(cur->tab_enabled(Tab::add));
    EXPECT_TRUE(cur->tab_enabled(Tab::edit));
    auto dow = open("V_NAMDOW");
    EXPECT_FALSE(dow->tab_enabled(Tab::add) || dow->tab_enabled(Tab::edit));
    // EDIT on an empty table has no record to edit.
    auto oil = open("V_NOILTYPE");
    EXPECT_FALSE(oil->tab_enabled(Tab::edit));
    EXPECT_TRUE(oil->tab_enabled(Tab::add));
    // Built directly, because the fixture's open() counts a failed opening as a test failure.
    Browser odd(seat.access, "V_NNOTHING", testing_support::browser_settings());
    EXPECT_FALSE(odd.open(""));
    EXPECT_EQ(seat.ui.texts(data::testing::FakeInteraction::Kind::wait_notice).back(),
              "<formclas.init> ERROR!! reference id not founded! V_NNOTHING");
}

// Expenses are kept in one table per year. 2026 has a row, 2024 has a table without rows, 2019 has
// no table: only the last is refused, so an empty year can still be chosen.
TEST_F(BrowserTest, PortExpensesPickTheAmountAndRefuseYearsWithoutData) {
    const auto layout = data::port_expenses_table(2026);
    ASSERT_TRUE(engine::Table::create(inst.path("PEXP2026.dbf"), layout.fields, layout.tags));
    inst.add("PEXP2026.dbf", {{"d_port", "ROTTERDAM"}, {"d_vessel", "ANNA MARIA"}, {"d_am_dm", 12500.5}});
    ASSERT_TRUE(engine::Table::create(inst.path("PEXP2024.dbf"), layout.fields, layout.tags));
    auto b = open("V_NPEXP<SHOW>");
    EXPECT_EQ(b->caption(), "PortExpenses 2026");
    EXPECT_EQ(util::trim(b->rows().cell(0, 5)), "12500.50");
    EXPECT_EQ(b->rows().align(5), util::Align::right);
    EXPECT_FALSE(b->choose_year(2019));
    EXPECT_EQ(seat.ui.texts(data::testing::FakeInteraction::Kind::wait_notice).back(), "No Data For 2019");
    // A refused year leaves the one on show in place.
    EXPECT_EQ(b->year(), 2026);
    EXPECT_TRUE(b->choose_year(2024));
    EXPECT_EQ(b->caption(), "PortExpenses 2024");
    EXPECT_EQ(b->rows().row_count(), 0);

    // Without <SHOW> the same list can be picked from, and the pick gives the amount as a number
    // besides any text.
    auto pick = open("V_NPEXP");
    ASSERT_TRUE(pick->ok());
    EXPECT_DOUBLE_EQ(pick->result_number(), 12500.5);
}

}  // namespace
