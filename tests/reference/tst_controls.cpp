// The shared controls under the real Qt, driven with key clicks: Enter moves on, Esc keeps
// the typed value and closes nothing, only the person's edits count as changes, characters
// the code page cannot hold are refused; the record editor's SAVE and CANCEL; the lookup
// field's typed names and picks.
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QVBoxLayout>

#include "estimate/estimate_fixture.h"
#include "reference/qt_main.h"
#include "reference/ui/controls.h"
#include "reference/ui/edit_form.h"
#include "reference/ui/ref_call.h"

using reference::ui::txt;
using testing_support::Installation;
using testing_support::Seat;

namespace {

// Works the real widgets by keys, clicks and focus moves, and checks what reaches the screen, the
// bound values and the tables. Plain text fields are tried in a bare two-field dialog, the record
// editor on a form built over an expense type table, and the lookup field on a window whose port
// code lives in the test itself. Each of these windows is made active before a field takes the
// focus, since the checks on focus depend on it. Handlers set through static functions outlast a
// test, so a test that sets one clears it again.
struct TwoFields {
    QDialog dialog;
    txt* first = new txt(&dialog);
    txt* second = new txt(&dialog);
    TwoFields() {
        auto* lay = new QVBoxLayout(&dialog);
        lay->addWidget(first);
        lay->addWidget(second);
        show_active(&dialog);
        first->setFocus();
    }
};

// A QDialog by itself closes on Esc, so its staying visible shows that the field keeps the key to
// itself.
TEST(Txt, EnterMovesOnAndEscKeepsTheValueAndTheWindow) {
    TwoFields w;
    QTest::keyClicks(w.first, "ABC");
    QTest::keyClick(w.first, Qt::Key_Escape);
    EXPECT_EQ(w.first->text(), "ABC");
    EXPECT_TRUE(w.dialog.isVisible());
    QTest::keyClick(w.first, Qt::Key_Return);
    EXPECT_TRUE(w.second->hasFocus());
    EXPECT_TRUE(w.dialog.isVisible());
}

TEST(Txt, OnlyThePersonsEditsCountAsChanges) {
    TwoFields w;
    // Loading a value drops the trailing blanks of a fixed-width field and must not mark it as
    // changed, or merely opening a record would look like an edit.
    w.first->set_value("ROTTERDAM   ");
    EXPECT_FALSE(w.first->waschanged);
    EXPECT_EQ(w.first->text(), "ROTTERDAM");
    // Puts the caret behind the last letter, so that Backspace has something to delete.
    QTest::keyClick(w.first, Qt::Key_End);
    QTest::keyClick(w.first, Qt::Key_Backspace);
    EXPECT_TRUE(w.first->waschanged);
}

TEST(Txt, CharactersOutsideTheCodePageAreRefusedByName) {
    TwoFields w;
    QString told;
    // The handler is shared by all such fields and writes to a local here, so it has to be cleared
    // before the test returns.
    reference::ui::txt::set_refusal_handler([&](QWidget*, const QString& m) { told = m; });
    type_text(w.first, QString::fromUtf8("\xD0\x9E\xD0\x94"));  // ОД, which Windows-1251 holds
    type_text(w.first, QString::fromUtf8("\xE2\x82\xAC"));      // € is there too
    type_text(w.first, QString::fromUtf8("\xE4\xB8\xAD"));      // 中 is not
    EXPECT_EQ(w.first->text(), QString::fromUtf8("\xD0\x9E\xD0\x94\xE2\x82\xAC"));
    EXPECT_FALSE(told.isEmpty());
    // The message may show the character itself or its code point; either tells the person which
    // one was refused.
    EXPECT_TRUE(told.contains(QString::fromUtf8("\xE4\xB8\xAD")) || told.contains("U+4E2D")) << told.toStdString();
    // value() gives Windows-1251, one byte a character: CE and C4 for the letters, 88 for the euro
    // sign.
    EXPECT_EQ(w.first->value(), "\xCE\xC4\x88");
    w.first->set_upper(true);
    QTest::keyClicks(w.first, "x");
    EXPECT_TRUE(w.first->text().endsWith("X"));
    reference::ui::txt::set_refusal_handler({});
}

TEST(DoubleLabel, BothLabelsTakeTheCaptionAndTheCellFitsIt) {
    reference::ui::double_label cell("Sea Days");
    EXPECT_EQ(cell.LabOrig()->text(), "Sea Days");
    // The cell is never shown, so plain isVisible() would be false for any label; isVisibleTo()
    // asks whether this one would appear along with its cell.
    EXPECT_FALSE(cell.LabShade()->isVisibleTo(&cell));
    cell.set_caption("Port Days");
    EXPECT_EQ(cell.LabShade()->text(), "Port Days");
    EXPECT_EQ(cell.height(), cell.LabOrig()->sizeHint().height() + 5);
}

class Editor : public ::testing::Test {
protected:
    // A running-cost expense type editor, as the tools build them on edit_form.
    std::unique_ptr<reference::ui::edit_form> open_editor() {
        auto f = std::make_unique<reference::ui::edit_form>(seat.access, "ESTMTYP", "estmtyp", "ADD");
        // These tell the form which tag to use and where a new record gets its code: the test
        // types only a name, yet the saved record comes back with a four-character code.
        f->form().ali_tag = "kod";
        f->form().ali_add = "ESMT";
        f->form().ali_add_fld = "kod";
        name = new txt(f.get());
        name->setObjectName("TxtName");
        f->body()->addWidget(name, 0, 0);
        f->bind(name, "name");
        // This link is what enables SAVE as the person types. The raw pointer is captured because
        // the unique_ptr is moved out to the caller.
        QObject::connect(name, &txt::edited, f.get(), [e = f.get()] { e->check_save(); });
        // Records the calls made to the window behind the editor: false while the editor is open,
        // true once it is gone.
        f->prev_close = [this](bool enable) { prev_close_calls.push_back(enable); };
        f->init_form();
        f->open();
        show_active(f.get());
        name->setFocus();
        return f;
    }
    Installation inst{"editor"};
    Seat seat{inst};
    // Owned by the form, so not to be used after the form is destroyed.
    txt* name = nullptr;
    std::vector<bool> prev_close_calls;
};

TEST_F(Editor, SaveIsEnabledByTheFirstChangeAndWritesTheRecordWithItsCode) {
    auto f = open_editor();
    auto* save = f->findChild<QPushButton*>("SAVE");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    QTest::keyClicks(name, "crew");
    EXPECT_TRUE(save->isEnabled());
    QString returned;
    QObject::connect(f.get(), &reference::ui::edit_form::finished_with, [&](const QString& k) { returned = k; });
    save->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(returned.size(), 4);
    auto rows = inst.records("estmtyp.dbf");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("name").substr(0, 4), "crew");
    // Destroys the form first, so that the list holds its whole life: one false, then one true.
    f.reset();
    EXPECT_EQ(prev_close_calls, (std::vector<bool>{false, true}));
}

// Cancel as an answer returns to the editor with the typed text intact, No closes it and writes
// nothing. Yes is not tried here.
TEST_F(Editor, EscInAFieldDoesNothingAndCancelAsksWithThreeAnswers) {
    auto f = open_editor();
    QTest::keyClicks(name, "FUEL");
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(seat.ui.count(data::testing::FakeInteraction::Kind::message), 0);
    auto* cancel = f->findChild<QPushButton*>("CANCEL");
    seat.ui.answers = {data::Answer::cancel};
    cancel->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(name->text(), "FUEL");
    ASSERT_NE(seat.ui.last_message(), nullptr);
    EXPECT_EQ(seat.ui.last_message()->text, "Do You Want To Save Edition?");
    seat.ui.answers = {data::Answer::no};
    // Inside the text field Esc would be swallowed, as above, so the focus has to leave it first.
    cancel->setFocus();
    QTest::keyClick(f.get(), Qt::Key_Escape);  // Esc outside a text field presses CANCEL
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->mp_kod(), "");
    EXPECT_TRUE(inst.records("estmtyp.dbf").empty());
}

class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        inst.add_port("P001", "ROTTERDAM");
        inst.add_port("P002", "SANTOS");
        auto* lay = new QVBoxLayout(&window);
        port = new reference::ui::ref_call(seat.access, "V_NPORTS", &window);
        port->setObjectName("Ref_callPort");
        // The field keeps no code of its own for the caller: it reads and writes the test's
        // variable through this pair, where four blanks stand for no port.
        port->model().var_code = {[this] { return code; }, [this](const engine::Value& v) { code = v; }};
        after = new txt(&window);
        lay->addWidget(port);
        lay->addWidget(after);
        show_active(&window);
        port->ref_name()->setFocus();
    }
    Installation inst{"refcall"};
    Seat seat{inst};
    QWidget window;
    reference::ui::ref_call* port = nullptr;
    txt* after = nullptr;
    engine::Value code{std::string("    ")};
};

// Typing in lower case finds the capitals in the table, and the field then shows the name as
// stored. Enter skips the R button, which otherwise comes next.
TEST_F(Lookup, ATypedNameIsFoundOnEnterAndFocusMovesPastTheButton) {
    EXPECT_EQ(port->ref_comm()->text(), "R");
    EXPECT_EQ(port->ref_comm()->toolTip(), "Call Reference ");
    port->set_caption("Port");
    EXPECT_EQ(port->ref_comm()->accessibleName(), "Call Reference Port");
    QTest::keyClicks(port->ref_name(), "santos");
    QTest::keyClick(port->ref_name(), Qt::Key_Return);
    EXPECT_EQ(code.text(), "P002");
    EXPECT_EQ(port->ref_name()->text(), "SANTOS");
    EXPECT_TRUE(after->hasFocus());

    // Leaving the field looks the name up just as Enter does. An unknown name is not kept: both
    // the code and the text go back to blank.
    port->ref_name()->setFocus();
    port->ref_name()->selectAll();
    QTest::keyClicks(port->ref_name(), "NOWHERE");
    after->setFocus();
    EXPECT_EQ(code.text(), "    ");
    EXPECT_EQ(port->ref_name()->text(), "");
}

TEST_F(Lookup, AltF1OpensTheBrowserAndAPickLandsOnTheNextControl) {
    std::string start;
    // Stands in for the browser window, so a pick can be given without opening one. The first four
    // characters become the code and the rest, trimmed, the name.
    port->model().browse = [&](const reference::BrowseRequest& r) {
        start = r.start_text;
        return reference::BrowseResult{"P001ROTTERDAM           "};
    };
    QTest::keyClicks(port->ref_name(), "ro");
    QTest::keyClick(port->ref_name(), Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(code.text(), "P001");
    EXPECT_EQ(port->ref_name()->text(), "ROTTERDAM");
    EXPECT_TRUE(after->hasFocus());
    int helped = 0;
    // Plain F1 is for help and only Alt+F1 opens the browser. This handler is shared too, and is
    // cleared below because it counts in a local.
    reference::ui::ref_call::set_help([&] { ++helped; });
    port->ref_name()->setFocus();
    QTest::keyClick(port->ref_name(), Qt::Key_F1);
    EXPECT_EQ(helped, 1);
    reference::ui::ref_call::set_help({});
    // An empty result is a browser closed without a pick: the name is cleared and the focus
    // returns to the field instead of moving on.
    port->model().browse = [](const reference::BrowseRequest&) { return reference::BrowseResult{}; };
    port->ref_comm()->click();
    EXPECT_EQ(port->ref_name()->text(), "");
    EXPECT_TRUE(port->ref_name()->hasFocus());
}

// The browser opens beside the field's own window: in the main window's work area that is
// the estimate window, not the main window around it.
TEST(LookupPlace, TheFieldsOwnWindowIsTheSubWindowsWidget) {
    Installation inst{"refcall_form"};
    Seat seat{inst};
    QMdiArea area;
    auto* form = new QWidget;
    // A container in between, so that the field has to look further than its direct parent.
    auto* box = new QWidget(form);
    auto* field = new reference::ui::ref_call(seat.access, "V_NPORTS", box);
    // The area wraps the form in a QMdiSubWindow; the search must stop at the form inside it,
    // neither at the wrapper nor at the area.
    area.addSubWindow(form);
    EXPECT_EQ(field->form(), form);
    // Outside a work area the field's window is simply the top-level one.
    QWidget alone;
    auto* other = new reference::ui::ref_call(seat.access, "V_NPORTS", &alone);
    EXPECT_EQ(other->form(), &alone);
}

}  // namespace

// GoogleTest's own main would not create the QApplication that must exist before any widget is
// built.
KOVRAN_QT_TEST_MAIN
