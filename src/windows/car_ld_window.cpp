#include "windows/car_ld_window.h"

#include <QGridLayout>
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
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

}  // namespace

CodeField* car_ld_window::code_field(const char* name, const char* accessible, Reference ref,
                                     std::function<void(const Coded&)> set) {
    const int width = static_cast<int>(ref == Reference::port || ref == Reference::cargo ? 20 : code_width(ref));
    auto* f = new CodeField(name, accessible, width, true, this);
    connect(f, &Field::left, this, [this, f, ref, set, accessible] {
        auto& ctx = host_.est.context();
        auto typed = cp(ctx.ui, f->text());
        if (!typed) return;
        auto found = resolve(ctx, ref, *typed);
        if (!found) {
            not_in_reference(ctx.ui, accessible, f->text());
            show_port_fields();
            show_cargo_fields();
            return;
        }
        set(*found);
        show_port_fields();
        show_cargo_fields();
    });
    return f;
}

car_ld_window::car_ld_window(Host host, QWidget* parent) : QWidget(parent), host_(std::move(host)), model_(host_.est) {
    setObjectName("car_ld");
    setWindowTitle(q(model_.caption()));
    setAccessibleName(windowTitle());
    model_.route_refresh = [this](bool rebuild) {
        if (QWidget* w = host_.window("route_t")) QMetaObject::invokeMethod(w, "refresh_route", Q_ARG(bool, rebuild));
    };
    auto* v = new QVBoxLayout(this);
    v->setSpacing(4);

    ListPort = new ListView("ListPort", "Load and discharge ports", this);
    ports_ = std::make_unique<app::RowTableModel>(model_.ports());
    ListPort->setModel(ports_.get());
    v->addWidget(ListPort, 1);

    auto& m = model_;
    auto* pg = new QGridLayout;
    pg->setVerticalSpacing(2);
    ref_callPort = code_field("ref_callPort", "Port", Reference::port, [&m](const Coded& c) { m.set_port(c.code, c.shown); });
    TxtStat = new CodeField("TxtStat", "L/D", 1, true, this);
    TxtStat->setMaximumWidth(TxtStat->fontMetrics().horizontalAdvance("WW") + 12);
    TxtQty = new NumField("TxtQty", "Qtty", 10, 3, this);
    Ref_callUnit = code_field("Ref_callUnit", "Unit", Reference::unit, [&m](const Coded& c) { m.set_unit(c.code); });
    TxtLDrate = new NumField("TxtLDrate", "L / D  Rate", 8, 2, this);
    Ref_callLDRed = code_field("Ref_callLDRed", "Rate unit", Reference::ldrate_unit,
                               [&m](const Coded& c) { m.set_ldred(c.code); });
    Ref_callLterm = code_field("Ref_callLterm", "LayTIME", Reference::terms, [&m](const Coded& c) { m.set_lterm(c.code); });
    Ref_callPEXP = new NumField("Ref_callPEXP", "PortExpenses", 9, 2, this);
    Ref_callcur = code_field("Ref_callcur", "Currency", Reference::currency, [&m](const Coded& c) { m.set_cur(c.code); });
    ComAddPort = add_button("ComAddPort", "ADD Load / Disch Port", this);
    const std::vector<std::pair<const char*, QWidget*>> port_line = {
        {"PORT ", ref_callPort}, {"L/D", TxtStat},  {"Qtty", TxtQty},          {" Unit", Ref_callUnit},
        {"L / D  Rate", TxtLDrate}, {"", Ref_callLDRed}, {"LayTIME", Ref_callLterm}, {"PortExpenses", Ref_callPEXP},
        {"Currency", Ref_callcur}};
    for (size_t i = 0; i < port_line.size(); ++i) {
        const int col = static_cast<int>(i);
        auto* l = caption(port_line[i].first, port_line[i].second, this);
        pg->addWidget(l, 0, col);
        pg->addWidget(port_line[i].second, 1, col);
    }
    pg->addWidget(ComAddPort, 1, static_cast<int>(port_line.size()));
    v->addLayout(pg);

    ListCargo = new ListView("ListCargo", "Cargoes", this);
    cargoes_ = std::make_unique<app::RowTableModel>(model_.cargoes());
    ListCargo->setModel(cargoes_.get());
    ListCargo->setFixedHeight(rows_height(ListCargo, 3));
    v->addWidget(ListCargo);

    auto* cg = new QGridLayout;
    cg->setVerticalSpacing(2);
    Ref_callCARGO = code_field("Ref_callCARGO", "Cargo", Reference::cargo, [&m](const Coded& c) { m.set_cargo(c.code, c.shown); });
    TxtCqty = new NumField("TxtCqty", "Cargo Qtty", 10, 3, this);
    Ref_callCunit = code_field("Ref_callCunit", "Cargo unit", Reference::unit, [&m](const Coded& c) { m.set_cunit(c.code); });
    Ref_callFRTCUR = code_field("Ref_callFRTCUR", "Freight currency", Reference::currency,
                                [&m](const Coded& c) { m.set_frtcur(c.code); });
    TxtFrtRat = new NumField("TxtFrtRat", "Freight RATE", 12, 2, this);
    Ref_callFRTUN = code_field("Ref_callFRTUN", "Freight unit", Reference::freight_unit,
                               [&m](const Coded& c) { m.set_frtun(c.code); });
    TxtGrFrt = new NumField("TxtGrFrt", "GROSS Freight", 12, 2, this);
    TxtGrFrt->setEnabled(false);
    TxtComPct = new NumField("TxtComPct", "% Comm", 5, 2, this);
    ComAddCargo = add_button("ComAddCargo", "ADD Cargo", this);
    const std::vector<std::pair<const char*, QWidget*>> cargo_line = {
        {"Cargo", Ref_callCARGO},   {"Qtty", TxtCqty},      {" Unit", Ref_callCunit},     {"Currency", Ref_callFRTCUR},
        {"Freight RATE", TxtFrtRat}, {" Unit", Ref_callFRTUN}, {"GROSS Freight", TxtGrFrt}, {"% Comm", TxtComPct}};
    for (size_t i = 0; i < cargo_line.size(); ++i) {
        const int col = static_cast<int>(i);
        auto* w = cargo_line[i].second;
        const QString acc = w->accessibleName();
        cg->addWidget(caption(cargo_line[i].first, w, this), 0, col);
        w->setAccessibleName(acc);
        cg->addWidget(w, 1, col);
    }
    cg->addWidget(ComAddCargo, 1, static_cast<int>(cargo_line.size()));
    v->addLayout(cg);

    // Reading order: the port list, its fields left to right, then the cargo side.
    QWidget* order[] = {ListPort, ref_callPort, TxtStat, TxtQty, Ref_callUnit, TxtLDrate, Ref_callLDRed,
                        Ref_callLterm, Ref_callPEXP, Ref_callcur, ComAddPort, ListCargo, Ref_callCARGO,
                        TxtCqty, Ref_callCunit, Ref_callFRTCUR, TxtFrtRat, Ref_callFRTUN, TxtComPct, ComAddCargo};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(ListPort, &ListView::row_chosen, this, [this](int row) {
        model_.select_port(row);
        show_port_fields();
    });
    connect(ListCargo, &ListView::row_chosen, this, [this](int row) {
        model_.select_cargo(row);
        show_cargo_fields();
    });
    connect(ListPort, &ListView::delete_pressed, this, [this](int row) {
        if (model_.delete_port(row)) show_port_fields();
    });
    connect(ListCargo, &ListView::delete_pressed, this, [this](int row) {
        if (model_.delete_cargo(row)) {
            show_port_fields();
            show_cargo_fields();
        }
    });
    connect(TxtStat, &Field::left, this, [this] {
        if (!model_.valid_stat(TxtStat->text().toStdString())) TxtStat->show_text(q(model_.port().stat));
    });
    connect(TxtQty, &Field::entered, this, [this] {
        if (model_.enter_qty()) {
            TxtQty->set_value(model_.port().qty);
            Ref_callUnit->show_text(q(model_.port().munit));
            TxtQty->waschanged = true;
            Ref_callUnit->waschanged = true;
        }
    });
    connect(TxtQty, &Field::left, this, [this] { model_.valid_qty(TxtQty->value()); });
    connect(TxtLDrate, &Field::left, this, [this] { model_.valid_ldrate(TxtLDrate->value()); });
    connect(Ref_callPEXP, &Field::left, this, [this] { model_.set_pexp(Ref_callPEXP->value(), false); show_port_fields(); });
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
    setMinimumWidth(700);
    ListPort->setMinimumHeight(rows_height(ListPort, 3));
    refresh_list(true);
}

void car_ld_window::refresh_list(bool refr_cargo) {
    model_.refresh_list(refr_cargo);
    show_port_fields();
    show_cargo_fields();
    ListPort->fit_columns();
    ListCargo->fit_columns();
    if (model_.focus() != car_ld::Focus::none) after_add();
}

void car_ld_window::show_port_fields() {
    const PortFields& p = model_.port();
    ListPort->select_row(model_.port_row());
    ref_callPort->show_text(q(p.port_name));
    TxtStat->show_text(q(p.stat));
    TxtQty->set_value(p.qty);
    Ref_callUnit->show_text(q(p.munit));
    TxtLDrate->set_value(p.ldrate);
    Ref_callLDRed->show_text(q(p.mldred));
    Ref_callLterm->show_text(q(p.mlterm));
    Ref_callPEXP->set_value(p.mpexp_am);
    Ref_callcur->show_text(q(p.mcur));
}

void car_ld_window::show_cargo_fields() {
    const CargoFields& c = model_.cargo();
    ListCargo->select_row(model_.cargo_row());
    Ref_callCARGO->show_text(q(c.cargo_name));
    TxtCqty->set_value(c.cqty);
    Ref_callCunit->show_text(q(c.mcunit));
    Ref_callFRTCUR->show_text(q(c.mfrtcur));
    TxtFrtRat->set_value(c.frtrat);
    Ref_callFRTUN->show_text(q(c.mfrtun));
    TxtGrFrt->set_value(c.grfrt);
    TxtComPct->set_value(c.compct);
}

void car_ld_window::after_add() {
    show_port_fields();
    show_cargo_fields();
    if (model_.focus() == car_ld::Focus::port) ref_callPort->setFocus();
    else if (model_.focus() == car_ld::Focus::cargo) Ref_callCARGO->setFocus();
}

}  // namespace windows
