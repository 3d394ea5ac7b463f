// The record editor's SAVE and CANCEL on a real table: new records take the counter's next
// code, a record another seat deleted is not written, and the CANCEL question's three
// answers.
#include <gtest/gtest.h>

#include "estimate/estimate_fixture.h"
#include "reference/edit_form.h"

using testing_support::Installation;
using testing_support::Seat;
using Outcome = reference::EditForm::Outcome;

namespace {

// GoogleTest builds a new fixture object for each test. Keep inst declared before seat: members
// are initialised in declaration order, and seat is built from inst.
class EditFormTest : public ::testing::Test {
protected:
    // Returns a form for a new record, already through init_memvar(). That check is an EXPECT
    // because an ASSERT returns without a value and would not compile in a function that returns a
    // form.
    reference::EditForm adding() {
        reference::EditForm f(seat.access, "ESTMTYP", "estmtyp", "ADD");
        f.ali_tag = "kod";
        f.ali_add = "ESMT";
        f.ali_add_fld = "kod";
        EXPECT_TRUE(f.init_memvar());
        return f;
    }
    Installation inst{"editform"};
    Seat seat{inst};
};

TEST_F(EditFormTest, TheRecordObjectStartsEmptyAndAddDrawsTheNextCodes) {
    auto f = adding();
    EXPECT_EQ(f.record.text("name"), "");
    f.record.set("name", std::string("CREW"));
    f.check_save();
    ASSERT_EQ(f.save(), Outcome::saved);
    const std::string first = f.mp_kod;
    EXPECT_EQ(first.size(), 4u);

    auto g = adding();
    g.record.set("name", std::string("INSURANCE"));
    g.check_save();
    ASSERT_EQ(g.save(), Outcome::saved);
    EXPECT_NE(g.mp_kod, first);
    EXPECT_GT(g.mp_kod, first);  // codes count upwards as text

    auto rows = inst.records("estmtyp.dbf");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("kod"), first);
    // The stored name may carry padding up to the field's width, so only its first nine characters
    // are compared.
    EXPECT_EQ(rows[1].text("name").substr(0, 9), "INSURANCE");
}

TEST_F(EditFormTest, EditOfARecordDeletedMeanwhileWritesNothingAndStaysOpen) {
    inst.add("estmtyp.dbf", {{"kod", "AAAA"}, {"name", "FUEL"}});
    reference::EditForm f(seat.access, "ESTMTYP", "estmtyp", "EDIT");
    f.ali_tag = "kod";
    f.ali_code = "AAAA";
    ASSERT_TRUE(f.init_memvar());
    ASSERT_TRUE(f.load("AAAA"));
    EXPECT_EQ(f.record.text("name").substr(0, 4), "FUEL");
    {
        // Plays the other seat: the only row is deleted through a separate handle after the form
        // has loaded it. The block releases the handle before the form saves.
        auto t = engine::Table::open(inst.path("estmtyp.dbf"));
        ASSERT_TRUE(t);
        ASSERT_TRUE((*t)->delete_record());
    }
    f.record.set("name", std::string("LUBES"));
    f.check_save();
    EXPECT_EQ(f.save(), Outcome::stays);
    ASSERT_NE(seat.ui.last_message(), nullptr);
    EXPECT_EQ(seat.ui.last_message()->text, "Source Was Not Found ...");
    EXPECT_EQ(seat.ui.last_message()->title, "Brinmoor");
    EXPECT_EQ(seat.ui.last_message()->icon, data::Icon::stop);
    // No row left means two things: the deletion stands, and the edited record was not appended as
    // a new one.
    EXPECT_TRUE(inst.records("estmtyp.dbf").empty());
}

TEST_F(EditFormTest, CancelAsksOnlyAfterAChangeAndHonoursEachAnswer) {
    {
        auto f = adding();
        f.check_save();
        EXPECT_EQ(f.cancel(), Outcome::closed_without_saving);  // nothing changed: no question
        EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::message), 0);
        EXPECT_EQ(f.mp_kod, "");
    }
    struct Case {
        data::Answer answer;
        Outcome outcome;
        size_t records;
    };
    // The order matters because the three cases share one table. Cancel and no leave it at 0
    // records, and yes then brings it to 1; with yes first, the later counts of 0 would fail.
    for (const Case& c : {Case{data::Answer::cancel, Outcome::stays, 0}, Case{data::Answer::no, Outcome::closed_without_saving, 0},
                          Case{data::Answer::yes, Outcome::saved, 1}}) {
        auto f = adding();
        f.record.set("name", std::string("PORT DUES"));
        f.changed();
        f.check_save();
        // The answer has to be in place before cancel(), which puts the question and acts on the
        // reply within the same call.
        seat.ui.answers = {c.answer};
        EXPECT_EQ(f.cancel(), c.outcome);
        const auto* asked = seat.ui.last_message();
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->text, "Do You Want To Save Edition?");
        EXPECT_EQ(asked->buttons, data::Buttons::yes_no_cancel);
        EXPECT_EQ(asked->icon, data::Icon::question);
        EXPECT_EQ(inst.records("estmtyp.dbf").size(), c.records);
        // When the form stays open the typed name must survive. Otherwise mp_kod tells the two
        // endings apart: four characters after a save, empty after closing without one.
        if (c.outcome == Outcome::stays) {
            EXPECT_EQ(f.record.text("name").substr(0, 9), "PORT DUES");
        } else {
            EXPECT_EQ(f.mp_kod.size(), c.outcome == Outcome::saved ? 4u : 0u);
        }
    }
}

}  // namespace
