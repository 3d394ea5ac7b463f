// The freight rate / T/C equivalent window and the credit calculator.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/kovran.h"
#include "app/ui/tab_order.h"
#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "print/program/register.h"
#include "tools/ui/tool_windows.h"

namespace tools::ui {

namespace {

// Enter (the cursor then stays in the field) and leaving the field after a change: `act`.
class EnterActs : public QObject {
public:
    // The field is the parent, so this object is deleted with it and the plain pointer to the
    // field needs no ownership.
    EnterActs(reference::ui::txt* f, std::function<void()> act) : QObject(f), f_(f), act_(std::move(act)) {
        f->installEventFilter(this);
        QObject::connect(f, &QLineEdit::editingFinished, this, [this] {
            // Leaving an unchanged field does nothing. The flag is cleared before the action, so
            // one change is acted on once.
            if (!f_->waschanged) return;
            f_->waschanged = false;
            act_();
        });
    }

protected:
    // Enter acts even when nothing was typed. Returning true keeps the key from QLineEdit, which
    // would otherwise emit editingFinished as well; with the flag cleared, leaving the field
    // afterwards does not repeat the action. Other keys pass through to the field.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        f_->waschanged = false;
        act_();
        f_->selectAll();
        return true;
    }

private:
    reference::ui::txt* f_;
    std::function<void()> act_;
};

// The result of new is not kept because the field owns the object.
void on_enter_or_change(reference::ui::txt* f, std::function<void()> act) { new EnterActs(f, std::move(act)); }

QString q(const std::string& cp1251) { return reference::ui::from_table(cp1251); }

}  // namespace

// ---- tch_frt -----------------------------------------------------------------------------

tch_frt::tch_frt(app::kovran& app, QWidget* parent)
    : QWidget(parent), app_(app), model_(app.current_estimate()) {
    setObjectName("tch_frt");
    setWindowTitle("Freight Rate <<  >> T/CH Equiv");
    auto* grid = new QGridLayout(this);
    ListCargo = list_view("ListCargo", "Cargoes", model_.cargo_model, this);
    ListCargo->horizontalHeader()->hide();
    ListCargo->setMinimumHeight(ListCargo->verticalHeader()->defaultSectionSize() * 4 + 6);
    grid->addWidget(ListCargo, 0, 0, 1, 4);

    TxtF = number_field("TxtF", "FRT Rate", 12, this);
    TxtStepF = number_field("TxtStepF", "Step", 8, this);
    TxtT = number_field("TxtT", "T/CH Equiv", 11, this);
    TxtStepT = number_field("TxtStepT", "Step", 12, this);
    TxtFcur1 = number_field("TxtFcur1", "Freight currency", 3, this, true);
    TxtFcur2 = number_field("TxtFcur2", "Base currency", 3, this, true);
    // Both step fields carry the caption "Step", so a screen reader could not tell them apart
    // without names of their own.
    TxtStepT->setAccessibleName("Step of the T/C table");
    TxtStepF->setAccessibleName("Step of the freight table");

    // Builds one half of the window: heading, start value with currency and step, then the table.
    // The table pointer is taken by reference because the view is created here and has to reach
    // the member. Each half spans two of the four grid columns that the cargo list covers.
    auto side = [&](int col, const char* heading, reference::ui::txt* start, reference::ui::txt* cur,
                    reference::ui::txt* step, QTableView*& table, util::RowModel& rows, const char* name) {
        auto* box = new QVBoxLayout;
        auto* h = new reference::ui::labfields(heading, this);
        box->addWidget(h);
        auto* row = new QHBoxLayout;
        row->addWidget(start);
        row->addWidget(cur);
        row->addWidget(caption_for("Step", step, this));
        row->addWidget(step);
        row->addStretch();
        box->addLayout(row);
        table = list_view(name, heading, rows, this);
        table->setMinimumHeight(table->verticalHeader()->defaultSectionSize() * 12 + table->horizontalHeader()->sizeHint().height() + 4);
        box->addWidget(table);
        grid->addLayout(box, 1, col, 1, 2);
    };
    side(0, "FRT Rate >> T/CH Equiv", TxtF, TxtFcur1, TxtStepF, EdF_T, model_.freight_table, "EdF_T");
    side(2, "T/CH Equiv >> FRT Rate ", TxtT, TxtFcur2, TxtStepT, EdT_F, model_.tce_table, "EdT_F");

    print.buttons = new print::print_com(this);
    print.buttons->filrep = "RATES";
    // Runs when a printout is wanted, not at construction, so the lines and values come from the
    // model as it stands then. Without a print_bas there is no printout.
    print.buttons->fill = [this]() -> std::optional<print::Printout> {
        print::print_bas* pb = print.ensure(app_.run_values().dir_tmp, app_.ui());
        if (!pb) return std::nullopt;
        const std::string name = app_.current_estimate().mname_est;
        model_.do_rep(*pb, name);
        print::Values v = print::program_values(app_, model_.mname);
        v["EdF_T"] = model_.EdF_T;
        v["EdT_F"] = model_.EdT_F;
        v["cur1"] = model_.TxtFcur1;
        v["cur2"] = model_.TxtFcur2;
        return print::Printout{"RATES", pb->lines(), v};
    };
    grid->addWidget(print.buttons, 2, 3, Qt::AlignRight);

    connect(ListCargo->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // View rows count from 0 and the model's selection from 1, so row 0 is cargo 1. A row the
        // model already holds as selected is not chosen again.
        if (!i.isValid() || i.row() + 1 == model_.selected) return;
        model_.choose(i.row() + 1);
        show_fields();
    });
    // The two fields of the freight side recompute with "FT" and the two of the T/C side with
    // "TF", so the side last edited is the one the calculation starts from.
    on_enter_or_change(TxtF, [this] { run("FT"); });
    on_enter_or_change(TxtStepF, [this] { run("FT"); });
    on_enter_or_change(TxtT, [this] { run("TF"); });
    on_enter_or_change(TxtStepT, [this] { run("TF"); });
    app::tab_order({ListCargo, TxtF, TxtStepF, EdF_T, TxtT, TxtStepT, EdT_F, print.buttons->ComPrint,
                    print.buttons->ComPreview});

    app.listen(*this, *this, estimate::Listener::lists);
    // The first fill comes last, since it writes to fields and tables that must all exist by then.
    refresh_list();
}

// The lists watch the window's models: they go first.
tch_frt::~tch_frt() { qDeleteAll(findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)); }

// The kind of refresh is not looked at: the model is read anew for each one.
void tch_frt::refresh(estimate::Refresh) { refresh_list(); }

void tch_frt::refresh_list() {
    model_.refresh_list();
    show_fields();
}

// All four fields are read whichever side was edited, because show_fields() writes all four back
// and would overwrite a typed value the model had not taken.
void tch_frt::run(const std::string& what_do) {
    model_.TxtF = number_of(TxtF);
    model_.TxtStepF = number_of(TxtStepF);
    model_.TxtT = number_of(TxtT);
    model_.TxtStepT = number_of(TxtStepT);
    model_.tch_frt(what_do);
    show_fields();
}

void tch_frt::show_fields() {
    show_number(TxtF, model_.TxtF, 12, 2);
    show_number(TxtStepF, model_.TxtStepF, 8, 2);
    show_number(TxtT, model_.TxtT, 11, 2);
    show_number(TxtStepT, model_.TxtStepT, 12, 2);
    TxtFcur1->set_value(model_.TxtFcur1);
    TxtFcur2->set_value(model_.TxtFcur2);
    // A selection of 0 means no cargo, and the row count guards against a selection beyond the
    // rows the list now has.
    if (model_.selected > 0 && ListCargo->model()->rowCount() >= model_.selected) {
        // Signals are held until the end of this block, so a row selected by the code is not taken
        // for the person's choice and does not lead back into choose().
        const QSignalBlocker block(ListCargo->selectionModel());
        ListCargo->selectRow(model_.selected - 1);
    }
    ListCargo->resizeColumnsToContents();
    EdF_T->resizeColumnsToContents();
    EdT_F->resizeColumnsToContents();
}

// ---- credit ------------------------------------------------------------------------------

credit::credit(app::kovran& app, QWidget* parent) : QWidget(parent), app_(app), model_(&app.ui()) {
    setObjectName("credit");
    setWindowTitle("Repayment of Credits");
    const QString cur = q(util::trim(app.settings().text("spr_cur")));
    auto* grid = new QGridLayout(this);
    // Lays out an amount as caption, field and currency in three neighbouring columns. The
    // percentage and the period are placed by hand below because they are not amounts of money.
    auto field = [&](const char* name, const QString& caption, int width, int row, int col, bool ro = false) {
        auto* f = number_field(name, caption, width, this, ro);
        grid->addWidget(caption_for(caption, f, this), row, col);
        grid->addWidget(f, row, col + 1);
        grid->addWidget(new QLabel(cur, this), row, col + 2);
        return f;
    };
    TxtEquiv = field("TxtEquiv", "T/CH Equiv", 11, 0, 0);
    TxtRun = field("TxtRun", "RUNNING Cost", 11, 1, 0);
    TxtDailyNet = field("TxtDailyNet", "DAILY Net", 11, 2, 0, true);
    TxtNet30 = field("TxtNet30", "DAILY Net * 30", 11, 3, 0, true);
    TxtTotCredit = field("TxtTotCredit", "CreditAmount", 13, 0, 3);
    TxtPercent = number_field("TxtPercent", "Credit % (per year)", 7, this);
    grid->addWidget(caption_for("Credit % (per year)", TxtPercent, this), 1, 3);
    grid->addWidget(TxtPercent, 1, 4);
    TxtYear = number_field("TxtYear", "CreditPeriod", 6, this);
    grid->addWidget(caption_for("CreditPeriod", TxtYear, this), 2, 3);
    grid->addWidget(TxtYear, 2, 4);
    grid->addWidget(new QLabel("Years", this), 2, 5);
    auto* modes = new QWidget(this);
    modes->setObjectName("OpGr");
    auto* mb = new QHBoxLayout(modes);
    mb->setContentsMargins(0, 0, 0, 0);
    OptPeriod = new QRadioButton("Period", modes);
    OptPeriod->setObjectName("Option1");
    OptMax = new QRadioButton("MaxPayment", modes);
    OptMax->setObjectName("Option2");
    mb->addWidget(OptPeriod);
    mb->addWidget(OptMax);
    // Checked before the toggled handler is connected: that handler reads and writes all the
    // fields, and the totals do not exist yet.
    OptPeriod->setChecked(true);
    grid->addWidget(modes, 3, 3, 1, 2);
    ComRecalk = new QToolButton(this);
    ComRecalk->setObjectName("ComRecalk");
    ComRecalk->setToolTip("Calculate");
    ComRecalk->setAccessibleName("Calculate");
    ComRecalk->setIcon(app.picture("calc.bmp"));
    ComRecalk->setIconSize(QSize(24, 24));
    grid->addWidget(ComRecalk, 3, 5);
    print.buttons = new print::print_com(this);
    print.buttons->filrep = "BANK";
    grid->addWidget(print.buttons, 3, 6, Qt::AlignRight);

    ListCredit = list_view("ListCredit", "Schedule", model_.model(), this);
    ListCredit->setMinimumHeight(200);
    grid->addWidget(ListCredit, 4, 0, 1, 7);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    // The totals are read-only, and read_fields() accordingly leaves them out.
    auto total = [&](const char* name, const char* caption) {
        auto* f = number_field(name, caption, 13, this, true);
        totals->addWidget(f);
        return f;
    };
    TxtTotPayment = total("TxtTotPayment", "Total of payments");
    TxtTotPercent = total("TxtTotPercent", "Total of interest");
    TxtTotTotal = total("TxtTotTotal", "Total of total payments");
    TxtTotBalance = total("TxtTotBalance", "Total of balances");
    grid->addLayout(totals, 5, 0, 1, 7);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(6, 1);

    // The values come from the model and not from the fields, so a printout shows what the model
    // last took or calculated, and text typed since then is not in it.
    print.buttons->fill = [this]() -> std::optional<print::Printout> {
        print::print_bas* pb = print.ensure(app_.run_values().dir_tmp, app_.ui());
        if (!pb) return std::nullopt;
        (void)model_.print_lines(*pb);
        print::Values v = print::program_values(app_, app_.current_estimate().mname_est);
        const std::string c = util::trim(app_.settings().text("spr_cur"));
        // Formatted to a fixed width and then trimmed, so the values carry no padding into the
        // report. The percentage gets four decimals, as in its field; the others get two.
        auto f = [](double x, int d) { return util::trim(util::fmt(x, 14, d)); };
        v.insert({{"equiv", f(model_.equiv, 2)}, {"run", f(model_.run, 2)}, {"daily", f(model_.daily_net, 2)},
                  {"net30", f(model_.net30, 2)}, {"credit", f(model_.tot_credit, 2)}, {"percent", f(model_.percent, 4)},
                  {"years", f(model_.years, 2)}, {"cur", c}, {"tot_payment", f(model_.tot_payment, 2)},
                  {"tot_percent", f(model_.tot_percent, 2)}, {"tot_total", f(model_.tot_total, 2)},
                  {"tot_balance", f(model_.tot_balance, 2)}});
        return print::Printout{"BANK", pb->lines(), v};
    };
    connect(ComRecalk, &QToolButton::clicked, this, [this] { calculate(); });
    // The fields are read before the calculation because show_fields() afterwards rewrites every
    // one of them, including a credit amount or period just typed.
    auto nets = [this] {
        read_fields();
        model_.calk_res();
        show_fields();
    };
    // Only these two inputs act when left. The credit amount, percentage and period wait for the
    // next read_fields(), for example on Calculate.
    connect(TxtEquiv, &QLineEdit::editingFinished, this, nets);
    connect(TxtRun, &QLineEdit::editingFinished, this, nets);
    // The two buttons share a parent and exclude each other, so this one's signal covers both
    // directions: on selects max_payment, off selects period.
    connect(OptMax, &QRadioButton::toggled, this, [this](bool on) {
        read_fields();
        model_.set_mode(on ? calc::CreditCalc::Mode::max_payment : calc::CreditCalc::Mode::period);
        show_fields();
    });
    app::tab_order({TxtEquiv, TxtRun, TxtTotCredit, TxtPercent, TxtYear, OptPeriod, ComRecalk,
                    print.buttons->ComPrint, print.buttons->ComPreview, ListCredit});
    // Kept at the end because it reads and then rewrites the fields, the totals and the schedule,
    // which all have to exist. True marks the first fill; a later recompute from the toolbar
    // passes false.
    take_voyage(true);
}

// The lists watch the window's models: they go first.
credit::~credit() { qDeleteAll(findChildren<QTableView*>(QString(), Qt::FindDirectChildrenOnly)); }

// Takes just the five values a person can type. The daily net, its 30-day figure and the totals
// are results and flow only from the model to the window.
void credit::read_fields() {
    model_.equiv = number_of(TxtEquiv);
    model_.run = number_of(TxtRun);
    model_.tot_credit = number_of(TxtTotCredit);
    model_.percent = number_of(TxtPercent);
    model_.years = number_of(TxtYear);
}

void credit::show_fields() {
    show_number(TxtEquiv, model_.equiv, 11, 2);
    show_number(TxtRun, model_.run, 11, 2);
    show_number(TxtDailyNet, model_.daily_net, 11, 2);
    show_number(TxtNet30, model_.net30, 11, 2);
    show_number(TxtTotCredit, model_.tot_credit, 13, 2);
    show_number(TxtPercent, model_.percent, 7, 4);
    show_number(TxtYear, model_.years, 6, 2);
    // The period can be edited only while the model's mode allows it, so this has to follow each
    // change of mode; set_mode() is followed by show_fields() for that reason.
    TxtYear->setEnabled(model_.period_enabled());
    show_number(TxtTotPayment, model_.tot_payment, 13, 2);
    show_number(TxtTotPercent, model_.tot_percent, 13, 2);
    show_number(TxtTotTotal, model_.tot_total, 13, 2);
    show_number(TxtTotBalance, model_.tot_balance, 13, 2);
    // Widths are fitted last, as the schedule's contents may have changed along with the fields.
    ListCredit->resizeColumnsToContents();
}

// The typed values go into the model first, so those the voyage does not replace survive the
// rewrite of the fields.
void credit::take_voyage(bool at_opening) {
    read_fields();
    model_.take_voyage(app_.current_estimate(), at_opening);
    show_fields();
}

// The model gets the current estimate and today's date as arguments and looks up neither in the
// window. Reading the fields first makes the calculation use what is on the screen, even in a
// field that has no handler of its own.
void credit::calculate() {
    read_fields();
    model_.calculate(app_.current_estimate(), util::today());
    show_fields();
}

}  // namespace tools::ui
