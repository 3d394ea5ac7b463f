/*
 * Shows two lists, ports and cargoes, each with entry fields for its current row, and passes edits
 * to model_. Lookups write their code through var_code, the other boxes when they are left.
 * Lookups and cargo numbers are then shown again from the model, so the boxes follow what it
 * holds. Choosing, adding and deleting rows likewise change the model first and the fields after.
 * refresh_list has the model reload before it fills everything, and runs at the end of the
 * constructor and on a full refresh of the estimate.
 */
#include "windows/car_ld_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include "util/numbers.h"
#include "util/text.h"

namespace windows {

namespace {

QToolButton* add_button(const char* name, const char* tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    // A tool button by default takes focus from Tab alone. Taking it on a click too makes the
    // field being edited lose focus, and so hand over its value, before clicked is handled.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// Fields left to right, each under its caption; {nullptr, nullptr} starts the next line.
void add_lines(QVBoxLayout* v, const std::vector<std::pair<const char*, QWidget*>>& items, QWidget* parent) {
    QHBoxLayout* line = nullptr;
    for (const auto& [text, w] : items) {
        // Both the first item and a null widget open a line; the null one has nothing to place and
        // goes on to the next item.
        if (!line || !w) {
            // The stretch takes up the spare width at the right, so the fields stay together at
            // the left.
            if (line) line->addStretch();
            line = new QHBoxLayout;
            line->setSpacing(6);
            v->addLayout(line);
            if (!w) continue;
        }
        auto* pair = new QVBoxLayout;
        pair->setSpacing(1);
        // A field's own accessible name wins over the label: TxtCqty stays "Cargo Qtty" under the
        // label "Qtty". Only a field without one takes the label's text.
        const QString accessible = w->accessibleName();
        pair->addWidget(caption(text, w, parent));
        w->setAccessibleName(accessible.isEmpty() ? QString(text).trimmed() : accessible);
        pair->addWidget(w, 0, Qt::AlignLeft);
        line->addLayout(pair);
    }
    if (line) line->addStretch();
}

// What a lookup's box shows of the row: the name or code as stored, without its padding.
void show_code(reference::ui::ref_call* f, const std::string& text) {
    f->model().text = util::rtrim(text);
    f->redraw();
    // With the cursor at the start, a text longer than the box shows its beginning.
    f->ref_name()->setCursorPosition(0);
}

}  // namespace

// Builds a lookup bound to one code of the model: `get` is asked whenever the control wants the
// current code, `set` receives an accepted or cleared one. Both are copied into the lambdas, since
// the parameters are gone once this returns.
car_ld_window::Lookup* car_ld_window::lookup(const char* name, const char* nkl, const QString& accessible, int chars,
                                             std::function<std::string()> get,
                                             std::function<void(const std::string&, const std::string&)> set) {
    auto* f = new Lookup(host_.access, nkl, this);
    f->setObjectName(name);
    f->set_caption(accessible);
    f->ref_name()->set_upper(true);
    f->ref_name()->set_width(chars);
    // The box may take up to `chars` characters but is drawn for 16 at most, so a 20 character
    // name can scroll.
    f->fit_chars(std::min(chars, 16));
    auto& m = f->model();
    // Units, terms and currencies show their code; ports and cargoes their name.
    m.iscode_name = chars <= 9;
    m.var_code = {[get] { return engine::Value(get()); },
                  [f, set](const engine::Value& v) {
                      // Padding goes first, so that a code of blanks alone is treated as empty in
                      // the test that follows.
                      const std::string code = util::rtrim(v.text());
                      // A typed value the reference does not hold keeps what the row has; an
                      // emptied box (or a pick cancelled on it) clears it.
                      if (code.empty() && !f->model().shown_text().empty()) return;
                      set(code, f->model().shown_text());
                  }};
    // Port and cargo lookups are both built here, so both sides are shown. This also puts the
    // model's text back over a typed value that was refused.
    connect(f, &Lookup::stored, this, [this] {
        show_port_fields();
        show_cargo_fields();
    });
    return f;
}

// host_ is declared before model_ and so is built first; the model must take the estimate from
// host_, as the parameter has been moved from.
car_ld_window::car_ld_window(Host host, QWidget* parent) : QWidget(parent), host_(std::move(host)), model_(host_.est) {
    setObjectName("car_ld");
    setWindowTitle(q(model_.caption()));
    setAccessibleName(windowTitle());
    // The route window is looked up at each call, because it may not be open; then nothing
    // happens. refresh_route is called by its name in a string, so the compiler does not notice if
    // it is renamed or its argument changes.
    model_.route_refresh = [this](bool rebuild) {
        if (QWidget* w = host_.window("route_t")) QMetaObject::invokeMethod(w, "refresh_route", Q_ARG(bool, rebuild));
    };
    auto* v = new QVBoxLayout(this);
    v->setSpacing(4);

    ListPort = new ListView("ListPort", "Load and discharge ports", this);
    // A view does not own its model, so the unique_ptr member keeps it for as long as the window
    // lives.
    ports_ = std::make_unique<app::RowTableModel>(model_.ports());
    ListPort->setModel(ports_.get());
    // The stretch factor gives spare height to the port list; the cargo list below has a fixed
    // height.
    v->addWidget(ListPort, 1);

    auto& m = model_;
    // The getters below keep this reference after the constructor ends. They rely on port()
    // handing out one lasting object whose contents change with the chosen row.
    const auto& p = model_.port();
    ref_callPort = lookup("ref_callPort", "V_NPORTS", "Port", 20, [&p] { return p.mkod_port; },
                          [&m](const std::string& c, const std::string& n) { m.set_port(c, n); });
    TxtStat = new TextField("TxtStat", "L/D", 1, true, this);
    // Replaces the width set by the constructor, which measures two X, with one that measures two
    // W.
    TxtStat->setFixedWidth(TxtStat->fontMetrics().horizontalAdvance("WW") + 12);
    TxtQty = new NumField("TxtQty", "Qtty", 10, 3, this);
    Ref_callUnit = lookup("Ref_callUnit", "V_NEDG", "Unit", 2, [&p] { return p.munit; },
                          [&m](const std::string& c, const std::string&) { m.set_unit(c); });
    TxtLDrate = new NumField("TxtLDrate", "L / D  Rate", 8, 2, this);
    Ref_callLDRed = lookup("Ref_callLDRed", "V_NLDRED", "Rate unit", 5, [&p] { return p.mldred; },
                           [&m](const std::string& c, const std::string&) { m.set_ldred(c); });
    Ref_callLterm = lookup("Ref_callLterm", "V_NTERMS", "LayTIME", 9, [&p] { return p.mlterm; },
                           [&m](const std::string& c, const std::string&) { m.set_lterm(c); });
    // Not built with lookup(), since this box holds an amount and not a code: its getter and
    // setter pass a number, and the setter adds `picked` as it stands at that moment.
    Ref_callPEXP = new Lookup(host_.access, "V_NPEXP", this);
    Ref_callPEXP->setObjectName("Ref_callPEXP");
    amount_box(Ref_callPEXP, "PortExpenses");
    Ref_callPEXP->model().var_code = {[&p] { return engine::Value(p.mpexp_am); },
                                      [this](const engine::Value& v) {
                                          model_.set_pexp(v.number(), Ref_callPEXP->model().picked);
                                      }};
    connect(Ref_callPEXP, &Lookup::stored, this, [this] { show_port_fields(); });
    Ref_callcur = lookup("Ref_callcur", "V_NVAL", "Currency", 3, [&p] { return p.mcur; },
                         [&m](const std::string& c, const std::string&) { m.set_cur(c); });
    ComAddPort = add_button("ComAddPort", "ADD Load / Disch Port", this);
    // Two lines of fields, so that every field keeps its width in the window's 700 units.
    add_lines(v, {{"PORT ", ref_callPort}, {"L/D", TxtStat}, {"Qtty", TxtQty}, {" Unit", Ref_callUnit},
                  {"L / D  Rate", TxtLDrate}, {"", Ref_callLDRed}, {nullptr, nullptr},
                  {"LayTIME", Ref_callLterm}, {"PortExpenses", Ref_callPEXP}, {"Currency", Ref_callcur},
                  {"", ComAddPort}},
              this);

    ListCargo = new ListView("ListCargo", "Cargoes", this);
    cargoes_ = std::make_unique<app::RowTableModel>(model_.cargoes());
    ListCargo->setModel(cargoes_.get());
    ListCargo->setFixedHeight(rows_height(ListCargo, 3));
    v->addWidget(ListCargo);

    // Held by the cargo getters in the same way as the port reference above.
    const auto& c = model_.cargo();
    Ref_callCARGO = lookup("Ref_callCARGO", "V_NCARG", "Cargo", 20, [&c] { return c.mcarg; },
                           [&m](const std::string& code, const std::string& n) { m.set_cargo(code, n); });
    TxtCqty = new NumField("TxtCqty", "Cargo Qtty", 10, 3, this);
    Ref_callCunit = lookup("Ref_callCunit", "V_NEDG", "Cargo unit", 2, [&c] { return c.mcunit; },
                           [&m](const std::string& code, const std::string&) { m.set_cunit(code); });
    Ref_callFRTCUR = lookup("Ref_callFRTCUR", "V_NVAL", "Freight currency", 3, [&c] { return c.mfrtcur; },
                            [&m](const std::string& code, const std::string&) { m.set_frtcur(code); });
    TxtFrtRat = new NumField("TxtFrtRat", "Freight RATE", 12, 2, this);
    Ref_callFRTUN = lookup("Ref_callFRTUN", "V_NFRED", "Freight unit", 2, [&c] { return c.mfrtun; },
                           [&m](const std::string& code, const std::string&) { m.set_frtun(code); });
    TxtGrFrt = new NumField("TxtGrFrt", "GROSS Freight", 12, 2, this);
    // Display only: show_cargo_fields fills it from the model, and it is left out of the tab order
    // below.
    TxtGrFrt->setEnabled(false);
    TxtComPct = new NumField("TxtComPct", "% Comm", 5, 2, this);
    ComAddCargo = add_button("ComAddCargo", "ADD Cargo", this);
    add_lines(v, {{"Cargo", Ref_callCARGO}, {"Qtty", TxtCqty}, {" Unit", Ref_callCunit}, {"Currency", Ref_callFRTCUR},
                  {nullptr, nullptr}, {"Freight RATE", TxtFrtRat}, {" Unit", Ref_callFRTUN},
                  {"GROSS Freight", TxtGrFrt}, {"% Comm", TxtComPct}, {"", ComAddCargo}},
              this);

    // Reading order: the port list, its fields left to right (a lookup's box, then its R),
    // then the cargo side.
    std::vector<QWidget*> order;
    // A lookup is replaced by its box and its button, the parts that take the focus. The 20
    // widgets, 10 of them lookups, make 30 stops.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ListPort, ref_callPort, TxtStat, TxtQty, Ref_callUnit, TxtLDrate, Ref_callLDRed, Ref_callLterm,
             Ref_callPEXP, Ref_callcur, ComAddPort, ListCargo, Ref_callCARGO, TxtCqty, Ref_callCunit,
             Ref_callFRTCUR, TxtFrtRat, Ref_callFRTUN, TxtComPct, ComAddCargo}) {
        if (auto* f = qobject_cast<Lookup*>(w)) {
            order.push_back(f->ref_name());
            order.push_back(f->ref_comm());
        } else {
            order.push_back(w);
        }
    }
    // Each call links one pair, so going through neighbours in order gives one unbroken chain: 30
    // stops take 29 calls.
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // show_port_fields selects the same row again, but with the list's signals blocked, so this
    // does not call itself in a circle.
    connect(ListPort, &ListView::row_chosen, this, [this](int row) {
        model_.select_port(row);
        show_port_fields();
    });
    connect(ListCargo, &ListView::row_chosen, this, [this](int row) {
        model_.select_cargo(row);
        show_cargo_fields();
    });
    // The row is -1 when the list has no current row.
    connect(ListPort, &ListView::delete_pressed, this, [this](int row) {
        if (model_.delete_port(row)) show_port_fields();
    });
    connect(ListCargo, &ListView::delete_pressed, this, [this](int row) {
        // Removing a cargo shows both sides again, removing a port just the port side.
        if (model_.delete_cargo(row)) {
            show_port_fields();
            show_cargo_fields();
        }
    });
    connect(TxtStat, &Field::left, this, [this] {
        // A refused entry is replaced by the value the model still holds; an accepted one stays as
        // typed.
        if (!model_.valid_stat(TxtStat->text().toStdString())) TxtStat->show_text(q(model_.port().stat));
    });
    // Runs when the cursor comes in. If enter_qty returns true, quantity and unit are shown anew
    // from the model.
    connect(TxtQty, &Field::entered, this, [this] {
        if (model_.enter_qty()) {
            TxtQty->set_value(model_.port().qty);
            Ref_callUnit->ref_name()->set_value(model_.port().munit);
            // Values shown by the program do not count as edits, and finish() does nothing without
            // this flag. Setting it makes valid_qty run on leaving even if nothing is typed.
            TxtQty->waschanged = true;
            Ref_callUnit->ref_name()->waschanged = true;
        }
    });
    connect(TxtQty, &Field::left, this, [this] { model_.valid_qty(TxtQty->value()); });
    connect(TxtLDrate, &Field::left, this, [this] { model_.valid_ldrate(TxtLDrate->value()); });
    // Ties a number box to a setter of the model. All cargo fields are shown afterwards, so the
    // gross freight box follows a new quantity, rate or percentage.
    const auto cargo_number = [this](NumField* f, void (car_ld::*set)(double)) {
        connect(f, &Field::left, this, [this, f, set] {
            (model_.*set)(f->value());
            show_cargo_fields();
        });
    };
    cargo_number(TxtCqty, &car_ld::valid_cqty);
    cargo_number(TxtFrtRat, &car_ld::valid_frtrat);
    cargo_number(TxtComPct, &car_ld::valid_compct);
    connect(ComAddPort, &QToolButton::clicked, this, [this] {
        model_.add_port();
        after_add();
    });
    connect(ComAddCargo, &QToolButton::clicked, this, [this] {
        model_.add_cargo();
        after_add();
    });

    listen(host_, *this, *this, estimate::Listener::lists);
    // 700 is the least width; the layout's own minimum wins where it is larger, for instance with
    // a wide font.
    setMinimumWidth(std::max(700, layout()->minimumSize().width()));
    ListPort->setMinimumHeight(rows_height(ListPort, 3));
    // Comes last because it fills widgets of both sides and may move the focus, so they must all
    // exist.
    refresh_list(true);
}

// The order matters: the model reloads, then the fields read its current rows, then the columns
// are fitted to the new contents.
void car_ld_window::refresh_list(bool refr_cargo) {
    model_.refresh_list(refr_cargo);
    show_port_fields();
    show_cargo_fields();
    ListPort->fit_columns();
    ListCargo->fit_columns();
    // The model can ask for the focus after a reload too, not just after an added row.
    if (model_.focus() != car_ld::Focus::none) after_add();
}

void car_ld_window::show_port_fields() {
    const PortFields& p = model_.port();
    // select_row blocks the list's signals, so showing a row is not taken for the user choosing
    // one.
    ListPort->select_row(model_.port_row());
    show_code(ref_callPort, p.port_name);
    TxtStat->show_text(q(p.stat));
    TxtQty->set_value(p.qty);
    show_code(Ref_callUnit, p.munit);
    TxtLDrate->set_value(p.ldrate);
    show_code(Ref_callLDRed, p.mldred);
    show_code(Ref_callLterm, p.mlterm);
    // This control shows an amount, so its number is set where the other lookups get a text.
    Ref_callPEXP->model().number = p.mpexp_am;
    Ref_callPEXP->redraw();
    show_code(Ref_callcur, p.mcur);
}

void car_ld_window::show_cargo_fields() {
    const CargoFields& c = model_.cargo();
    ListCargo->select_row(model_.cargo_row());
    show_code(Ref_callCARGO, c.cargo_name);
    TxtCqty->set_value(c.cqty);
    show_code(Ref_callCunit, c.mcunit);
    show_code(Ref_callFRTCUR, c.mfrtcur);
    TxtFrtRat->set_value(c.frtrat);
    show_code(Ref_callFRTUN, c.mfrtun);
    TxtGrFrt->set_value(c.grfrt);
    TxtComPct->set_value(c.compct);
}

// Shows the fields before moving the focus, so that the box which receives it already holds the
// current row. With Focus::none the focus stays where it is.
void car_ld_window::after_add() {
    show_port_fields();
    show_cargo_fields();
    if (model_.focus() == car_ld::Focus::port) ref_callPort->ref_name()->setFocus();
    else if (model_.focus() == car_ld::Focus::cargo) Ref_callCARGO->ref_name()->setFocus();
}

}  // namespace windows
