// The lookup field's rules on real tables: typed names found in any case, unknown names
// leaving blanks of the code's width, picks and cancelled picks, the amount field, and the
// printing flag that stops every check.
#include <gtest/gtest.h>

#include "estimate/estimate_fixture.h"
#include "reference/catalogue.h"
#include "reference/lookup.h"

using testing_support::Installation;
using testing_support::Seat;

namespace {

// Stands in for the variable a lookup is bound to. Both lambdas of slot() capture this, so the
// Field must outlive the RefCall that holds the slot and must not be moved once slot() has been
// called.
struct Field {
    engine::Value code;
    reference::CodeSlot slot() {
        return {[this] { return code; }, [this](const engine::Value& v) { code = v; }};
    }
};

class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        inst.add_port("P001", "ROTTERDAM");
        inst.add_port("P002", "SANTOS");
        // Windows-1251 bytes. The small letters typed in the test below lie 0x20 higher, 0xCE
        // against 0xEE for the first, so the match needs case folding beyond ASCII.
        inst.add_port("P003", "\xCE\xC4\xC5\xD1\xD1\xC0");  // ОДЕССА
        inst.add("klasval.dbf", {{"kod_count", "NL"}, {"kod_val", "EUR"}, {"name_count", "NETHERLANDS"},
                                 {"val_engnam", "EURO"}});
        inst.add("edg.dbf", {{"kod", "MT"}, {"name", "METRIC TONNES"}});
    }
    Installation inst{"lookup"};
    Seat seat{inst};
};

TEST_F(Lookup, TypedNamesAreFoundInAnyCaseAndUnknownOnesLeaveBlanks) {
    struct Case {
        std::string typed, code, shown;
        bool accepted;
    };
    const Case cases[] = {
        {"rotterdam", "P001", "ROTTERDAM", true},
        {"Santos", "P002", "SANTOS", true},
        {"\xEE\xe4\xe5\xf1\xf1\xe0", "P003", "\xCE\xC4\xC5\xD1\xD1\xC0", true},  // одесса in small letters
        {"NOWHERE", "    ", "", false},
        {"", "    ", "", true},
    };
    for (const Case& c : cases) {
        // Starts from a valid code, so the blanks expected for an unknown or empty name prove that
        // the old code was overwritten and not merely left alone.
        Field f{std::string("P002")};
        reference::RefCall port(seat.access, "V_NPORTS");
        port.var_code = f.slot();
        std::string seen_by_override;
        // The hook runs inside leave() and copies the text at that moment, which is the only way
        // to see it before an unknown name is cleared.
        port.after_store = [&](reference::RefCall& r) { seen_by_override = r.text; };
        port.text = c.typed;
        port.leave(9);
        EXPECT_EQ(f.code.text(), c.code) << c.typed;
        EXPECT_EQ(port.shown_text(), c.shown) << c.typed;
        // The window's own handling ran with the typed text before the box was emptied.
        if (!c.accepted) {
            // Only NOWHERE gets here. The empty entry also ends as four blanks, but it counts as
            // accepted.
            EXPECT_EQ(seen_by_override, c.typed);
        }
    }
}

TEST_F(Lookup, NamesOfCodesAndCodesShownAsCodes) {
    Field country{std::string("NL")};
    reference::RefCall flag(seat.access, "v_nstran");
    flag.var_code = country.slot();
    flag.initname();
    EXPECT_EQ(flag.shown_text(), "NETHERLANDS");

    Field unit{std::string("MT")};
    reference::RefCall qty(seat.access, "V_NEDG");
    // With this flag the box shows the code itself, MT, where the name would have been METRIC
    // TONNES.
    qty.iscode_name = true;
    qty.var_code = unit.slot();
    qty.initname();
    EXPECT_EQ(qty.shown_text(), "MT");

    Field empty{std::string("  ")};
    flag.var_code = empty.slot();
    flag.initname();
    // A blank code is not looked up as a name: the box is filled with 30 spaces. The raw text is
    // compared so that the width is checked too.
    EXPECT_EQ(flag.text, std::string(30, ' '));
}

TEST_F(Lookup, PicksSplitTheBrowsersAnswerAndCancelEmpties) {
    Field f{std::string("P001")};
    reference::RefCall port(seat.access, "V_NPORTS");
    port.var_code = f.slot();
    port.text = "rott";
    reference::BrowseRequest asked;
    port.browse = [&](const reference::BrowseRequest& r) {
        // The answer is one string, code first and name after it. For ports the first four
        // characters, P002, go to the slot, and the rest is shown without its trailing blanks.
        asked = r;
        return reference::BrowseResult{"P002SANTOS              "};
    };
    // A value that is neither empty nor Y, so the Y expected below can only have been set by
    // call().
    port.ischanged = "?";
    EXPECT_EQ(port.call(), reference::FocusMove::next);
    EXPECT_EQ(asked.start_text, "ROTT");
    EXPECT_EQ(f.code.text(), "P002");
    EXPECT_EQ(port.shown_text(), "SANTOS");
    EXPECT_EQ(port.ischanged, "Y");

    // A default result stands for a cancelled pick. It empties the code to a string of no length,
    // unlike the four blanks an unknown typed name leaves, and sends the focus back to the box.
    port.browse = [](const reference::BrowseRequest&) { return reference::BrowseResult{}; };
    EXPECT_EQ(port.call(), reference::FocusMove::back_to_box);
    EXPECT_EQ(f.code.text(), "");
    EXPECT_EQ(port.shown_text(), "");
}

TEST_F(Lookup, DoselectMakesAnEmptyEntryARefusalAndIsPassedToTheBrowser) {
    Field f{std::string("EUR")};
    reference::RefCall cur(seat.access, "V_NVAL");
    cur.doselect = true;
    cur.var_code = f.slot();
    cur.text = "";
    // The refusal does not protect the old value: storclas() returns false, yet EUR has been
    // emptied from the slot.
    EXPECT_FALSE(cur.storclas("CHECK"));
    EXPECT_EQ(f.code.text(), "");
    bool doselect_asked = false;
    cur.browse = [&](const reference::BrowseRequest& r) {
        doselect_asked = r.doselect;
        // Here the code takes three characters, so EUREURO splits into EUR and EURO. The split
        // follows the reference's own code width, four for the ports.
        return reference::BrowseResult{"EUREURO"};
    };
    cur.call();
    EXPECT_TRUE(doselect_asked);
    EXPECT_EQ(f.code.text(), "EUR");
}

TEST_F(Lookup, TheAmountFieldStoresNumbersAndNoCheckRunsWhilePrinting) {
    Field f{0.0};
    reference::RefCall amount(seat.access, "V_NPEXP");
    amount.var_code = f.slot();
    amount.number = 1250.5;
    amount.leave(13);
    EXPECT_DOUBLE_EQ(f.code.number(), 1250.5);
    // For an amount the pick travels in the second member. The empty string beside it does not
    // make this a cancelled pick, and 777 replaces 1250.5.
    amount.browse = [](const reference::BrowseRequest&) { return reference::BrowseResult{"", 777}; };
    amount.call();
    EXPECT_DOUBLE_EQ(f.code.number(), 777);

    Field p{std::string("P001")};
    reference::RefCall port(seat.access, "V_NPORTS");
    port.var_code = p.slot();
    bool printing = true;
    // The flag is a callback, so it is asked when needed and not fixed at setup. While it returns
    // true, leave() must not touch the slot; otherwise NOWHERE would turn P001 into blanks.
    port.isstartrep = [&] { return printing; };
    port.text = "NOWHERE";
    port.leave(9);
    EXPECT_EQ(p.code.text(), "P001");
}

TEST_F(Lookup, InAnEditorEveryStoreMarksTheWindowChanged) {
    Field f{std::string("  ")};
    reference::RefCall country(seat.access, "V_NSTRAN");
    country.var_code = f.slot();
    country.isinedform = true;
    int told = 0;
    country.edform_changed = [&] { ++told; };
    country.text = "netherlands";
    country.leave(9);
    EXPECT_EQ(f.code.text(), "NL");
    // Exactly one call for one store: a second notification from the same leave() would fail here
    // as well.
    EXPECT_EQ(told, 1);
}

TEST_F(Lookup, AnUnknownIdentifierIsToldAndTheFieldFindsNothing) {
    Field f{std::string("X")};
    reference::RefCall odd(seat.access, "V_NWHAT");
    EXPECT_FALSE(odd.known());
    // The notice is already there before any lookup is tried. The ASSERT guards back(), which is
    // undefined on an empty container.
    ASSERT_FALSE(seat.ui.texts(data::testing::FakeInteraction::Kind::wait_notice).empty());
    EXPECT_EQ(seat.ui.texts(data::testing::FakeInteraction::Kind::wait_notice).back(),
              "<ref_call.init> ERROR!! reference id not founded! V_NWHAT");
    odd.var_code = f.slot();
    odd.text = "ANY";
    // With an unknown identifier call() moves no focus and leaves X in the slot, even though text
    // was typed.
    EXPECT_EQ(odd.call(), reference::FocusMove::none);
    EXPECT_EQ(f.code.text(), "X");
}

TEST(ReferenceIds, MarkersAndCaseAreTakenOffAndEveryIdentifierIsKnown) {
    // The marker is cut off and becomes the mode, and the remaining identifier is put in capitals,
    // so v_nports<SHOW> gives V_NPORTS in show mode.
    const auto id = reference::parse_browser_id("v_nports<SHOW>");
    EXPECT_EQ(id.nkl, "V_NPORTS");
    EXPECT_EQ(id.mode, reference::Mode::show);
    EXPECT_EQ(reference::parse_browser_id("V_NESTVOY<SAVE>").mode, reference::Mode::save);
    for (const char* nkl : {"V_NCURV", "V_NPORTS", "V_NSHIP", "V_NCARG", "V_NSTRAN", "V_NVAL", "V_NEDG", "V_NFRED",
                            "V_NLDRED", "V_NAMDOW", "V_NTERMS", "V_NOILTYPE", "V_NPEXP", "V_NESTVOY", "V_NSTYP"}) {
        auto setup = reference::browser_setup(nkl, "USD", 2026);
        // Must be an ASSERT, since the lines after it dereference setup.
        ASSERT_TRUE(setup) << nkl;
        EXPECT_FALSE(setup->dodel) << nkl;
        // Every table it names is in the table catalogue.
        EXPECT_TRUE(data::catalogue_entry(setup->nam_bd)) << nkl;
    }
    EXPECT_FALSE(reference::browser_setup("V_NVAL", "USD", 2026)->doadd);
    auto dow = reference::browser_setup("V_NAMDOW", "USD", 2026);
    EXPECT_FALSE(dow->doadd || dow->doedit);
    // The second argument ends up in the caption, and the third, the year, in the name of the port
    // expenses table: 2024 gives PEXP2024.
    EXPECT_EQ(reference::browser_setup("V_NCURV", "EUR", 2026)->caption, "Currency Rates of Exchange to EUR");
    EXPECT_EQ(reference::browser_setup("V_NPEXP", "USD", 2024)->nam_bd, "PEXP2024");
    EXPECT_FALSE(reference::browser_setup("V_NX", "USD", 2026));
}

}  // namespace
