// The vessel running cost window with its line editor, and the Distances window.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/kovran.h"
#include "app/ui/tab_order.h"
#include "print/program/register.h"
#include "estimate/table_rows.h"
#include "reference/ui/edit_form.h"
#include "reference/ui/ref_call.h"
#include "tools/ui/tool_windows.h"
#include "util/numbers.h"
#include "util/text.h"

namespace tools::ui {

namespace {

// Both windows use this for text they only display. The chars argument sets the width on screen
// and does not limit the text put into the field.
reference::ui::txtview* view_field(const char* name, const QString& caption, int chars, QWidget* parent) {
    auto* f = new reference::ui::txtview(parent);
    f->setObjectName(name);
    f->setAccessibleName(caption);
    f->fit_chars(chars);
    return f;
}

}  // namespace

// ---- ves_cost ----------------------------------------------------------------------------

ves_cost::ves_cost(app::kovran& app, const std::string& vessel, QWidget* parent)
    : QWidget(parent),
      app_(app),
      model_(app.current_estimate().context(), vessel, util::trim(app.settings().text("spr_cur"))) {
    setObjectName("ves_cost");
    setWindowTitle("Estimated Running Cost");
    auto* grid = new QGridLayout(this);
    Ref_callVes = view_field("Ref_callVes", "Vessel", 20, this);
    Ref_callVes->set_value(model_.mves());
    Ref_callVes->setEnabled(false);
    grid->addWidget(caption_for("Vessel", Ref_callVes, this), 0, 0);
    grid->addWidget(Ref_callVes, 0, 1, 1, 2);
    tabs = new QTabBar(this);
    tabs->setObjectName("tabs");
    tabs->addTab("List");
    tabs->addTab(" Edit ");
    tabs->addTab(" Add ");
    tabs->setAccessibleName("Pages");
    grid->addWidget(tabs, 1, 0, 1, 4);
    ListPayments = list_view("ListPayments", "Payments", model_.model(), this);
    ListPayments->setMinimumHeight(180);
    ListPayments->installEventFilter(this);
    grid->addWidget(ListPayments, 2, 0, 1, 4);
    TxtTotAmo = number_field("TxtTotAmo", "Total", 12, this, true);
    TxtTotAmo->setEnabled(false);
    grid->addWidget(caption_for("Total", TxtTotAmo, this), 3, 0);
    grid->addWidget(TxtTotAmo, 3, 1);
    // The one field of this window that can be edited. The total and the running cost are views
    // filled from the model, so a change of days reaches them through set_days and show_fields.
    TxtTotDs = number_field("TxtTotDs", "RUNNING Days", 3, this);
    grid->addWidget(caption_for("RUNNING Days", TxtTotDs, this), 4, 0);
    grid->addWidget(TxtTotDs, 4, 1);
    TxtRunCost = number_field("TxtRunCost", "Runing Cost", 12, this, true);
    TxtRunCost->setEnabled(false);
    grid->addWidget(caption_for("Runing Cost", TxtRunCost, this), 5, 0);
    grid->addWidget(TxtRunCost, 5, 1);
    TxtCur = view_field("TxtCur", "Currency", 10, this);
    TxtCur->set_value(util::trim(app.settings().text("spr_cur")) + " / day");
    grid->addWidget(TxtCur, 5, 2);
    ComSave = new QToolButton(this);
    ComSave->setObjectName("ComSave");
    ComSave->setToolTip("Copy To Vessel Details");
    ComSave->setAccessibleName("Copy To Vessel Details");
    ComSave->setIcon(app.picture("save.bmp"));
    ComSave->setIconSize(QSize(24, 24));
    print.buttons = new print::print_com(this);
    print.buttons->filrep = "VESCOST";
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ComSave);
    buttons->addWidget(print.buttons);
    grid->addLayout(buttons, 6, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    // Runs when the print buttons ask for data. The figures come from the model and not from the
    // fields, with the same widths and decimals as show_fields, so paper and screen agree. An
    // empty result means the print table could not be made, and ensure has already told the user.
    print.buttons->fill = [this]() -> std::optional<print::Printout> {
        print::print_bas* pb = print.ensure(app_.run_values().dir_tmp, app_.ui());
        if (!pb) return std::nullopt;
        model_.print_lines(*pb);
        print::Values v = print::program_values(app_, model_.mves());
        v.insert({{"total", util::trim(util::fmt(model_.TxtTotAmo, 12, 2))}, {"days", util::trim(util::fmt(model_.TxtTotDs, 3, 0))},
                  {"runcost", util::trim(util::fmt(model_.TxtRunCost, 12, 2))},
                  {"cur", util::trim(app_.settings().text("spr_cur"))}});
        return print::Printout{"VESCOST", pb->lines(), v};
    };
    // The default editor is modal and returns the code of the line, or an empty string, which
    // edit_line and add_line take as nothing to reload. A replacement must keep to that.
    run_editor = [this](const std::string& what_do, const std::string& code) {
        return ed_rcost(app_, this, what_do, model_.mves(), code);
    };
    // tabBarClicked comes from the mouse only, so the setCurrentIndex(0) calls in edit_line and
    // add_line do not lead back here. A click on the current tab still counts, and index 0 or a
    // click beside the tabs (-1) does nothing.
    connect(tabs, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i == 1) edit_line();
        if (i == 2) add_line();
    });
    connect(ComSave, &QToolButton::clicked, this, [this] { model_.copy_to_vessel(); });
    // Fires on Enter and on loss of focus. An empty field passes 0 to set_days, and show_fields
    // then writes the model's own figures back over the typed text.
    connect(TxtTotDs, &QLineEdit::editingFinished, this, [this] {
        model_.set_days(number_of(TxtTotDs));
        show_fields();
    });
    // Keeps model_.selected in step with the list, with -1 for no current row. Editing and
    // deleting take their line from this value and not from the view.
    connect(ListPayments->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { model_.selected = i.isValid() ? i.row() : -1; });
    app::tab_order(
        {ListPayments, TxtTotDs, ComSave, print.buttons->ComPrint, print.buttons->ComPreview});
    // The model has to be loaded before show_fields, which copies its totals and its selected row
    // to the screen.
    model_.refresh_exp();
    show_fields();
}

// The lists watch the window's models: they go first.
ves_cost::~ves_cost() { qDeleteAll(findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)); }

// Goes one way, from model to screen. Days typed but not yet handed to set_days are overwritten,
// so store the input before calling this.
void ves_cost::show_fields() {
    show_number(TxtTotAmo, model_.TxtTotAmo, 12, 2);
    show_number(TxtTotDs, model_.TxtTotDs, 3, 0);
    show_number(TxtRunCost, model_.TxtRunCost, 12, 2);
    select_row();
    ListPayments->resizeColumnsToContents();
}

// Brings the view to the model's row. A selected value of -1, or one at or past the row count,
// leaves the view as it is: with 3 rows, only 0 to 2 are applied.
void ves_cost::select_row() {
    if (model_.selected >= 0 && model_.selected < ListPayments->model()->rowCount()) {
        // Without the block, selectRow would fire currentRowChanged and write to model_.selected
        // while the model is the source. It mutes every listener of the selection model until the
        // end of this scope.
        const QSignalBlocker block(ListPayments->selectionModel());
        ListPayments->selectRow(model_.selected);
    }
}

void ves_cost::edit_line() {
    if (!model_.lines().empty() && model_.selected >= 0) {
        // List rows and lines() share one index, so the selected row gives the line directly. The
        // test for >= 0 must come first, since -1 cast to size_t would become a huge index.
        const std::string code = model_.lines()[static_cast<size_t>(model_.selected)].kod_line;
        if (!run_editor("EDIT", code).empty()) model_.refresh_exp(true);
        show_fields();
    }
    tabs->setCurrentIndex(0);
}

// The refresh comes before select_code so that the new line is already among the lines when its
// code is looked up. show_fields then moves the view to it. An empty code skips both steps, but
// the fields are still shown again.
void ves_cost::add_line() {
    const std::string code = run_editor("ADD", "");
    if (!code.empty()) {
        model_.refresh_exp();
        model_.select_code(code);
    }
    show_fields();
    tabs->setCurrentIndex(0);
}

bool ves_cost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListPayments && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The key is consumed whether or not a line was deleted, so the table never handles Delete
        // itself. The fields are redrawn only when delete_line reports success.
        if (model_.delete_line(model_.selected)) show_fields();
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        !qobject_cast<reference::ui::txt*>(watched)) {
        ComSave->click();  // the cancel button of the window
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Builds the form on the stack, binds its controls to the form's record and blocks in exec until
// it is closed. The lambdas capture the form by reference, which holds because the form outlives
// exec. The result is whatever code the form has at the end.
std::string ed_rcost(app::kovran& app, QWidget* over, const std::string& what_do, const std::string& vessel,
                     const std::string& code) {
    auto& access = app.session().access();
    reference::ui::edit_form form(access, "ESTVCOST", "estvcost", what_do, over);
    form.setObjectName("ed_rcost");
    form.setWindowTitle(QString::fromStdString(" << " + what_do + " >> EXPENSES"));
    form.prev_close = [&app](bool e) { app.prev_close(e); };
    auto& f = form.form();
    f.ali_tag = "kod_line";
    f.ali_code = code;
    f.ali_add = "ESVC";
    f.ali_add_fld = "kod_line";
    // Editing fetches the existing line by its code. Any other what_do starts from the form's
    // record as it stands and sets only the vessel, which ties the new line to it.
    if (what_do == "EDIT") f.load(code);
    else form.record().set("vessel", engine::Value(vessel));
    auto* exp = new reference::ui::ref_call(access, "V_NSTYP", &form);
    exp->setObjectName("Ref_callExp");
    exp->set_caption("Expenses");
    // The picker reads and writes kod_exp directly in the form's record through this pair, so
    // there is no separate step that copies the chosen expense when saving.
    exp->model().var_code = {[&form] { return form.record().get("kod_exp"); },
                             [&form](const engine::Value& v) { form.record().set("kod_exp", v); }};
    // Storing through the picker does not pass through the form's own fields, so the form is told
    // here that it changed and checks again whether it can be saved.
    exp->model().after_store = [&form](reference::RefCall&) {
        form.form().changed();
        form.check_save();
    };
    auto* amo = number_field("TxtAmo", "Amount", 12, &form);
    // Must follow the load above, because the amount is read from the record once, here. Later
    // edits go the other way, from the field to the record.
    show_number(amo, form.record().number("amo"), 12, 2);
    QObject::connect(amo, &reference::ui::txt::edited, &form, [&form, amo] {
        form.record().set("amo", engine::Value(number_of(amo)));
        form.form().changed();
    });
    form.body()->addWidget(caption_for("Expenses", exp->ref_name(), &form), 0, 0);
    form.body()->addWidget(exp, 0, 1, 1, 2);
    form.body()->addWidget(caption_for("Amount", amo, &form), 1, 0);
    form.body()->addWidget(amo, 1, 1);
    form.body()->addWidget(new QLabel(reference::ui::from_table(util::trim(app.settings().text("spr_cur"))), &form), 1, 2);
    exp->initname();
    form.init_form();
    form.check_save();
    // The offset counts from the inner top left corner of the calling window: if that corner is at
    // (100, 200) on the screen, the form goes to (116, 281). Without a calling window the position
    // is left to the system.
    if (over) form.move(over->mapToGlobal(QPoint(16, 81)));
    form.exec();
    return form.mp_kod();
}

// ---- distanc -----------------------------------------------------------------------------

distanc::distanc(app::kovran& app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      app_(app),
      model_(app.current_estimate().context()) {
    setObjectName("distanc");
    setWindowTitle("Distances");
    setModal(true);
    // The table may fail to open. The window still comes up then, with port_rows_ left null, and
    // pick_port and search test for that before they use it.
    ports_ = app.current_estimate().context().tables->open("PORTS");
    if (ports_) (void)ports_->set_order("ports2");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new reference::ui::labfields("Region", this), 0, 0);
    ref_find = view_field("ref_find", "Search", 20, this);
    ref_find->setEnabled(false);
    grid->addWidget(ref_find, 1, 0);
    if (ports_) {
        // The rows use the same order, ports2, that was set on the table above. search depends on
        // it, as it looks up the typed text as a key.
        port_rows_ = std::make_unique<estimate::TableRowModel>(
            *ports_, "ports2", std::vector<estimate::TableColumn>{{"name_port", "Ports", {}}});
        (void)port_rows_->refresh();
        grid_kls1 = list_view("grid_kls1", "Ports", *port_rows_, this);
    } else {
        // An empty view stands in for the port list, so the event filter, layout and tab order
        // below need no null checks.
        grid_kls1 = new QTableView(this);
        grid_kls1->setObjectName("grid_kls1");
    }
    // The filter sees keys before the table does, which lets typed letters drive search instead of
    // the table's built-in keyboard search.
    grid_kls1->installEventFilter(this);
    grid_kls1->setMinimumWidth(grid_kls1->fontMetrics().averageCharWidth() * 24);
    grid->addWidget(grid_kls1, 2, 0, 6, 1);

    ListPorts = list_view("ListPorts", "Chain of ports", model_.chain_model(), this);
    ListPorts->installEventFilter(this);
    ListPorts->setDragDropMode(QAbstractItemView::NoDragDrop);
    grid->addWidget(ListPorts, 0, 1, 8, 1);

    auto* fields = new QGridLayout;
    TxtviewFrom = view_field("TxtviewFrom", "FROM", 20, this);
    TxtviewTo = view_field("TxtviewTo", "TO", 20, this);
    TxtMiles = number_field("TxtMiles", "Miles", 5, this);
    TxtviewSum = number_field("TxtviewSum", "Total miles", 9, this, true);
    fields->addWidget(caption_for("FROM", TxtviewFrom, this), 0, 0);
    fields->addWidget(TxtviewFrom, 0, 1);
    fields->addWidget(caption_for("TO", TxtviewTo, this), 1, 0);
    fields->addWidget(TxtviewTo, 1, 1);
    fields->addWidget(caption_for("Miles", TxtMiles, this), 2, 0);
    fields->addWidget(TxtMiles, 2, 1, Qt::AlignLeft);
    fields->addWidget(caption_for("Total", TxtviewSum, this), 3, 0);
    fields->addWidget(TxtviewSum, 3, 1, Qt::AlignLeft);
    grid->addLayout(fields, 0, 2, 4, 1);
    TxtviewList = view_field("TxtviewList", "Port of the list", 20, this);
    ChGroup = new QCheckBox("List", this);
    ChGroup->setObjectName("ChGroup");
    ChGroup->setChecked(true);
    ComSaldo = new QPushButton("Recalculate", this);
    ComSaldo->setObjectName("ComSaldo");
    auto* gl = new QHBoxLayout;
    gl->addWidget(TxtviewList);
    gl->addWidget(ChGroup);
    gl->addWidget(ComSaldo);
    grid->addLayout(gl, 4, 2);
    Grid1 = list_view("Grid1", "Distances from the port", model_.group_model(), this);
    grid->addWidget(Grid1, 5, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(7, 1);  // the fields keep their height; the lists take the rest

    connect(grid_kls1, &QTableView::doubleClicked, this, [this] { pick_port(); });
    connect(ListPorts->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // A row that the model already has selected is ignored, so only a real move by the user
        // reaches select and the refresh.
        if (!i.isValid() || i.row() == model_.selected()) return;
        model_.select(i.row());
        show_selected();
    });
    connect(TxtMiles, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the field is merely left, so unchanged miles are not
        // stored. The flag is cleared first, so a further signal for the same edit is ignored.
        if (!TxtMiles->waschanged) return;
        TxtMiles->waschanged = false;
        model_.leave_miles(number_of(TxtMiles));
        show_selected();
    });
    connect(ChGroup, &QCheckBox::toggled, this, [this](bool on) { model_.ChGroup = on; });
    connect(ComSaldo, &QPushButton::clicked, this, [this] {
        model_.disp_group();
        show_selected();
    });
    app::tab_order({grid_kls1, ListPorts, TxtMiles, ChGroup, ComSaldo, Grid1});
    resize(900, 520);
    show_selected();
}

// The lists watch the window's models: they go first.
distanc::~distanc() { qDeleteAll(findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)); }

// Adds the current port of the grid to the chain. Nothing happens without a port table, without a
// current row, or when the code or name cannot be read.
void distanc::pick_port() {
    if (!port_rows_) return;
    const QModelIndex i = grid_kls1->currentIndex();
    // go_row moves ports_ to the record of that row, and the two reads below depend on that
    // position.
    if (!i.isValid() || !port_rows_->go_row(i.row())) return;
    auto code = ports_->get_raw("kod_port");
    auto name = ports_->get("name_port");
    if (!code || !name) return;
    model_.add_port(*code, name->text());
    // The search text is dropped after a pick, so the next letter starts a new search instead of
    // extending the old one.
    typed_.clear();
    ref_find->set_value("");
    show_selected();
}

// Copies the model's state to the screen and is called after each change to the chain, the miles
// or the group. With no selected port (-1), the list selection is left alone.
void distanc::show_selected() {
    TxtviewFrom->set_value(model_.TxtviewFrom());
    TxtviewTo->set_value(model_.TxtviewTo());
    TxtviewList->set_value(model_.TxtviewList());
    show_number(TxtMiles, model_.TxtMiles(), 5, 0);
    show_number(TxtviewSum, model_.total(), 9, 0);
    if (model_.selected() >= 0) {
        const QSignalBlocker block(ListPorts->selectionModel());
        ListPorts->selectRow(model_.selected());
    }
    ListPorts->resizeColumnsToContents();
    Grid1->resizeColumnsToContents();
}

// Takes the whole search text, not one added character. The field shows it as typed, but the
// lookup uses capitals: "ro" is searched as "RO".
void distanc::search(const QString& typed) {
    typed_ = typed;
    ref_find->set_value(reference::ui::to_table(typed_));
    if (!ports_ || !port_rows_) return;
    const auto row_found = port_rows_->row_of_key(util::to_upper(reference::ui::to_table(typed_)));
    // A result equal to the row count or above it points past the last row and counts as no match:
    // with 300 rows, 299 is accepted and 300 becomes -1. The grid then keeps its current row.
    const int row = row_found && *row_found < port_rows_->row_count() ? *row_found : -1;
    if (row >= 0) grid_kls1->selectRow(row);
}

bool distanc::eventFilter(QObject* watched, QEvent* event) {
    // Only a KeyPress may be cast to QKeyEvent below, so other events leave here first.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_kls1) {
        // Return and the keypad's Enter are separate keys. Consuming them keeps the dialog from
        // treating Enter as a press of a default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pick_port();
            return true;
        }
        // Shortens the search by one character, from "ROT" to "RO", and searches again. With
        // nothing typed, the key goes on to the normal handling.
        if (key->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
            search(typed_.left(typed_.size() - 1));
            return true;
        }
        const QString t = key->text();
        // Arrow and function keys carry no text, so they fail the size test and still move through
        // the grid. Dot and space are accepted because they can be part of a search text.
        if (t.size() == 1 && (t[0].isLetterOrNumber() || t[0] == '.' || t[0] == ' ')) {
            search(typed_ + t);
            return true;
        }
    }
    // Delete is taken only when the chain has a selected port. show_selected follows because the
    // removal may change the selection and the total.
    if (watched == ListPorts && key->key() == Qt::Key_Delete && model_.selected() >= 0) {
        model_.remove(model_.selected());
        show_selected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tools::ui
