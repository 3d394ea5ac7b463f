/*
 * Shows a voyage's route in three views that share one window: the route with edit fields for the
 * selected point, the bunker consumption, and the allowed and estimated days. The constructor
 * builds all three once; swi_typlist changes the mode in the model and show_view shows the
 * matching panel. A route edit goes from the field to the model's route, then after_edit redraws
 * rows and fields from there, so the widgets hold no state of their own. List rows count from 0
 * and route points from 1, hence the +1 and -1 where they meet.
 */
#include "windows/route_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/input_watch.h"
#include "util/numbers.h"
#include "util/text.h"

namespace windows {

namespace {

// These buttons carry only an icon, so the tip doubles as the name a screen reader speaks; with no
// tip the object name stands in.
QToolButton* picture_button(const char* name, const QString& tip, QStyle::StandardPixmap pic, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip.isEmpty() ? QString(name) : tip);
    b->setIcon(parent->style()->standardIcon(pic));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// A read-only box outside the tab chain. Its width is measured with one digit more than asked:
// chars = 3 makes room for four nines plus 12 pixels.
QLineEdit* shown(const char* name, const QString& accessible, int chars, QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setAccessibleName(accessible);
    f->setReadOnly(true);
    f->setFocusPolicy(Qt::NoFocus);
    f->setAlignment(Qt::AlignRight);
    f->setFixedWidth(f->fontMetrics().horizontalAdvance(QString(chars + 1, '9')) + 12);
    return f;
}

void set_bold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

}  // namespace

// ---- RouteList -------------------------------------------------------------------------------

void RouteList::mousePressEvent(QMouseEvent* event) {
    // rowAt gives -1 below the last row, so a press on empty space cannot start a move.
    pressed_row_ = rowAt(event->position().toPoint().y());
    ListView::mousePressEvent(event);
}

void RouteList::mouseReleaseEvent(QMouseEvent* event) {
    // The target row is read first, but row_moved goes out after the base class has finished with
    // the release, because its receivers change the rows. Releasing on the row pressed is a plain
    // click and moves nothing.
    const int to = rowAt(event->position().toPoint().y());
    ListView::mouseReleaseEvent(event);
    if (pressed_row_ >= 0 && to >= 0 && to != pressed_row_) emit row_moved(pressed_row_, to);
    pressed_row_ = -1;
}

void RouteList::keyPressEvent(QKeyEvent* event) {
    // Moving a row from the keyboard, as dragging it does with the mouse.
    if (event->modifiers() & Qt::ControlModifier) {
        // A move returns early so that the base class does not act on the same key. At either end
        // there is nothing to swap with and the key passes on: with four rows, Ctrl+Down on row 3
        // fails 3 + 1 < 4.
        const int row = current_row();
        if (event->key() == Qt::Key_Up && row > 0) {
            emit row_moved(row, row - 1);
            return;
        }
        if (event->key() == Qt::Key_Down && row >= 0 && model() && row + 1 < model()->rowCount()) {
            emit row_moved(row, row + 1);
            return;
        }
    }
    ListView::keyPressEvent(event);
}

// ---- route_window ----------------------------------------------------------------------------

route_window::route_window(Host host, QWidget* parent) : QWidget(parent), host_(std::move(host)), model_(host_.est) {
    setObjectName("route_t");
    setAccessibleName("Route");
    auto* v = new QVBoxLayout(this);
    v->setSpacing(4);

    auto* top = new QHBoxLayout;
    TxtStart = new DateTimeField("TxtStart", "Start DATE", this);
    TxtWstart = shown("TxtWstart", "Start weekday", 3, this);
    TxtWstart->setAlignment(Qt::AlignLeft);
    top->addWidget(caption("Start DATE", TxtStart, this));
    top->addWidget(TxtStart);
    top->addWidget(TxtWstart);
    top->addSpacing(12);
    OpRoute = picture_button("OpRoute", "", QStyle::SP_FileIcon, this);
    OpCalend = picture_button("OpCalend", "Route(Calendar)", QStyle::SP_FileDialogDetailedView, this);
    OpDays = picture_button("OpDays", "Route(Days In Sea & Ports)", QStyle::SP_FileDialogListView, this);
    OpResBunk = picture_button("OpResBunk", "Bunker Consumption", QStyle::SP_DriveHDIcon, this);
    OpResDs = picture_button("OpResDs", "Allowed & Estim L/D", QStyle::SP_FileDialogInfoView, this);
    // A button group is exclusive by default, so choosing one view releases the button of the view
    // before it.
    auto* group = new QButtonGroup(this);
    group->setObjectName("OpGr");
    for (auto* b : {OpRoute, OpCalend, OpDays, OpResBunk, OpResDs}) {
        b->setCheckable(true);
        b->setAutoRaise(false);
        group->addButton(b);
        top->addWidget(b);
    }
    OpRoute->hide();
    OpRoute->setEnabled(false);
    ComRecalk = picture_button("ComRecalk", "Recalculate Route", QStyle::SP_BrowserReload, this);
    top->addSpacing(12);
    top->addWidget(ComRecalk);
    top->addStretch();
    v->addLayout(top);

    build_route();
    build_bunk();
    build_ds();
    v->addWidget(List_route1, 1);
    v->addWidget(list_bunk1, 1);
    v->addWidget(list_ds1, 1);

    // The view chosen, by a click or as a screen reader toggles its button.
    const auto chosen = [this](QToolButton* b, std::function<void()> f) {
        app::on_checked(b, this, [f = std::move(f)](bool on) {
            if (on) f();
        });
    };
    chosen(OpCalend, [this] { swi_typlist("R", "C"); });
    chosen(OpDays, [this] { swi_typlist("R", "D"); });
    // Passes the current list type back unchanged, so the choice between calendar and days is kept
    // while bunkers or days allowed are on view.
    chosen(OpResBunk, [this] { swi_typlist("B", model_.typ_list()); });
    chosen(OpResDs, [this] { swi_typlist("S", model_.typ_list()); });
    connect(ComRecalk, &QToolButton::clicked, this, [this] {
        model_.recalc_route();
        after_edit();
    });
    connect(TxtStart, &Field::left, this, [this] {
        auto start = TxtStart->value();
        // An unreadable start never reaches the model: the user is told, if there is an interface
        // to tell, and the stored start replaces the text.
        if (!start) {
            if (auto* ui = host_.est.context().ui)
                ui->message("Not a date and time: " + TxtStart->text().toStdString() + " (dd.mm.yyyy hh:mm)",
                            data::Buttons::ok, data::Icon::exclamation, "Kovran");
            TxtStart->set_value(model_.start());
            return;
        }
        model_.valid_start(*start);
        // Written back from the model instead of from the typed text, so the field shows the start
        // that the route really uses.
        TxtStart->set_value(model_.start());
        show_weekday(TxtWstart, model_.start_weekday());
        after_edit();
    });

    // Reading order: the start, the option buttons, recalculation, then the view shown.
    QWidget* order[] = {TxtStart, OpCalend, OpDays, OpResBunk, OpResDs, ComRecalk, ListRoute, ref_callPort->ref_name(), ref_callPort->ref_comm(), TxtStat,
                        TxtDist, TxtDsSea, TxtArr, ComRecArr, TxtDep, ComRecDep, TxtDsPort, Ref_callPEXP->ref_name(), Ref_callPEXP->ref_comm(), Ref_callCUR->ref_name(), Ref_callCUR->ref_comm(),
                        ComAddPort, ComRecPort, ListBunk, TxtBunk_pr, TxtGas_pr, ListDS};
    // Qt passes over hidden and disabled widgets when tabbing, so one chain can serve all three
    // views.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Only a starting state; the refresh at the end of the constructor runs show_view, which sets
    // the visibility of all panels from the model.
    list_bunk1->hide();
    list_bunk1->setEnabled(false);
    list_ds1->hide();
    list_ds1->setEnabled(false);
    listen(host_, *this, *this, estimate::Listener::lists);
    // Lets the route ask for the cargo window to be refreshed without knowing about windows
    // itself.
    model_.route().cargo_refresh = [this] { tell_cargo(); };
    refresh_list(true);
}

void route_window::build_route() {
    List_route1 = new QWidget(this);
    List_route1->setObjectName("List_route1");
    auto* v = new QVBoxLayout(List_route1);
    v->setContentsMargins(0, 0, 0, 0);
    ListRoute = new RouteList("ListRoute", "Route", List_route1);
    route_rows_ = std::make_unique<app::RowTableModel>(model_.route_rows());
    ListRoute->setModel(route_rows_.get());
    // Has to follow setModel, because a header without a model has no columns to hide.
    ListRoute->setColumnHidden(calc::kColPort, true);
    ListRoute->setMinimumHeight(rows_height(ListRoute, 4));
    v->addWidget(ListRoute, 1);

    auto& route = model_.route();
    const auto lookup = [this](const char* name, const char* nkl, const QString& cap, int chars) {
        auto* f = new reference::ui::ref_call(host_.access, nkl, List_route1);
        f->setObjectName(name);
        f->set_caption(cap);
        f->ref_name()->set_upper(true);
        f->ref_name()->set_width(chars);
        f->fit_chars(chars);
        return f;
    };
    ref_callPort = lookup("ref_callPort", "V_NPORTS", "Port", 20);
    TxtStat = new TextField("TxtStat", "Status", 1, true, List_route1);
    TxtStat->setFixedWidth(TxtStat->fontMetrics().horizontalAdvance("WW") + 12);
    // Accepts one of three letters in either case, or nothing. Small letters are turned into
    // capitals when the field is left.
    TxtStat->setValidator(new QRegularExpressionValidator(QRegularExpression("[CBTcbt]?"), TxtStat));
    TxtDist = new NumField("TxtDist", "Dist", 5, 0, List_route1);
    TxtDsSea = new NumField("TxtDsSea", "DS Sea", 7, 3, List_route1);
    TxtArr = new DateTimeField("TxtArr", "ARRIVAL", List_route1);
    TxtWArr = shown("TxtWArr", "Arrival weekday", 3, List_route1);
    TxtDep = new DateTimeField("TxtDep", "DEPARTURE", List_route1);
    TxtWDep = shown("TxtWDep", "Departure weekday", 3, List_route1);
    for (auto* w : {TxtWArr, TxtWDep}) w->setAlignment(Qt::AlignLeft);
    TxtDsPort = new NumField("TxtDsPort", "DS Port", 7, 3, List_route1);
    Ref_callPEXP = new reference::ui::ref_call(host_.access, "V_NPEXP", List_route1);
    Ref_callPEXP->setObjectName("Ref_callPEXP");
    amount_box(Ref_callPEXP, "PortExp");
    Ref_callCUR = lookup("Ref_callCUR", "V_NVAL", "CUR", 3);
    Ref_callCUR->model().iscode_name = true;
    ComAddPort = picture_button("ComAddPort", "ADD Port", QStyle::SP_FileDialogNewFolder, List_route1);
    ComRecPort = picture_button("ComRecPort", "Recalculate From Now On", QStyle::SP_MediaSeekForward, List_route1);
    ComRecArr = picture_button("ComRecArr", "Recalculate From Now On", QStyle::SP_MediaSeekForward, List_route1);
    ComRecDep = picture_button("ComRecDep", "Recalculate From Now On", QStyle::SP_MediaSeekForward, List_route1);
    // The three buttons share one tip, which picture_button also took as their accessible name.
    // These names replace it so that a screen reader can tell them apart.
    ComRecArr->setAccessibleName("Recalculate From Now On (arrival)");
    ComRecDep->setAccessibleName("Recalculate From Now On (departure)");
    ComRecPort->setAccessibleName("Recalculate From Now On (port)");

    auto* g = new QGridLayout;
    g->setVerticalSpacing(2);
    g->setHorizontalSpacing(4);
    const std::vector<std::pair<QString, QWidget*>> line = {
        {"Port", ref_callPort},   {"", ComRecPort}, {"Stat", TxtStat},    {"Dist", TxtDist}, {"DS Sea", TxtDsSea},
        {"ARRIVAL", TxtArr},      {"", TxtWArr},    {"", ComRecArr},      {"DEPARTURE", TxtDep}, {"", TxtWDep},
        {"", ComRecDep},          {"DS Port", TxtDsPort}, {"PortExp", Ref_callPEXP}, {"CUR", Ref_callCUR},
        {"", ComAddPort}};
    // The position in the list is the grid column: TxtArr, at index 5, gets its caption in row 0
    // and itself in row 1 of column 5. Captions are remembered by widget so that show_view can
    // hide the two together; an empty caption makes no label.
    for (size_t i = 0; i < line.size(); ++i) {
        const int col = static_cast<int>(i);
        if (!line[i].first.isEmpty()) {
            auto* l = caption(line[i].first, line[i].second, List_route1);
            captions_[line[i].second] = l;
            g->addWidget(l, 0, col);
        }
        g->addWidget(line[i].second, 1, col);
    }
    // Takes up the spare width to the right, so the fields stay together at the left.
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, static_cast<int>(line.size()));
    v->addLayout(g);

    // Selecting changes no data, so the fields are filled again but the rows are left as they are.
    connect(ListRoute, &ListView::row_chosen, this, [this](int row) {
        model_.route().select(row + 1);
        show_fields();
    });
    // delete_row can refuse, and then nothing is redrawn.
    connect(ListRoute, &ListView::delete_pressed, this, [this](int row) {
        if (model_.route().delete_row(row + 1)) after_edit();
    });
    // The selection follows the moved point: dragging row 3 to row 1 calls move_row(4, 2) and then
    // select(2). The cargo window is told last, once the new order stands.
    connect(ListRoute, &RouteList::row_moved, this, [this](int from, int to) {
        model_.route().move_row(from + 1, to + 1);
        model_.route().select(to + 1);
        after_edit();
        tell_cargo();
    });
    // A value the reference does not hold leaves the point's port and currency as they were.
    ref_callPort->model().var_code = {[&route] { return engine::Value(route.fields().mkod_port); },
                                      [this, &route](const engine::Value& v) {
                                          // The code and the text shown go in together, so the
                                          // point's port and its name change in one step.
                                          if (!util::trim(v.text()).empty())
                                              route.set_port(v.text(), ref_callPort->model().shown_text());
                                      }};
    connect(ref_callPort, &reference::ui::ref_call::stored, this, [this] { after_edit(); });
    connect(TxtStat, &Field::left, this, [this, &route] {
        route.valid_stat(TxtStat->text().toUpper().toStdString());
        after_edit();
    });
    connect(TxtDist, &Field::left, this, [this, &route] { route.valid_dist(TxtDist->value()); after_edit(); });
    // Sea days, arrival, departure and port days report to the route on entry as well as on
    // leaving; status and distance do so only on leaving. Both steps redraw, as either may change
    // the fields.
    connect(TxtDsSea, &Field::entered, this, [this, &route] { route.enter_dssea(); after_edit(); });
    connect(TxtDsSea, &Field::left, this, [this, &route] { route.valid_dssea(TxtDsSea->value()); after_edit(); });
    // Returns nothing for unreadable text, after a message if there is an interface. The callers
    // then skip the setter but still call after_edit, which puts the route's own date back in the
    // field.
    const auto datetime_of = [this](DateTimeField* f) -> std::optional<util::DateTime> {
        auto v = f->value();
        if (!v)
            if (auto* ui = host_.est.context().ui)
                ui->message("Not a date and time: " + f->text().toStdString() + " (dd.mm.yyyy hh:mm)",
                            data::Buttons::ok, data::Icon::exclamation, "Kovran");
        return v;
    };
    connect(TxtArr, &Field::entered, this, [this, &route] { route.enter_arr(); after_edit(); });
    connect(TxtArr, &Field::left, this, [this, &route, datetime_of] {
        if (auto v = datetime_of(TxtArr)) route.valid_arr(*v);
        after_edit();
    });
    connect(TxtDep, &Field::entered, this, [this, &route] { route.enter_dep(); after_edit(); });
    connect(TxtDep, &Field::left, this, [this, &route, datetime_of] {
        if (auto v = datetime_of(TxtDep)) route.valid_dep(*v);
        after_edit();
    });
    connect(TxtDsPort, &Field::entered, this, [this, &route] { route.enter_dsport(); after_edit(); });
    connect(TxtDsPort, &Field::left, this, [this, &route] { route.valid_dsport(TxtDsPort->value()); after_edit(); });
    // A picked amount is in the base currency; a typed one keeps the point's currency.
    Ref_callPEXP->model().var_code = {[&route] { return engine::Value(route.fields().mpexp_am); },
                                      [this, &route](const engine::Value& v) {
                                          route.set_pexp(v.number(), Ref_callPEXP->model().picked);
                                      }};
    connect(Ref_callPEXP, &reference::ui::ref_call::stored, this, [this] { after_edit(); });
    Ref_callCUR->model().var_code = {[&route] { return engine::Value(route.fields().mcur); },
                                     [&route](const engine::Value& v) {
                                         // A blank is ignored, and trailing spaces are cut before
                                         // storing, so "USD " goes in as "USD".
                                         if (!util::trim(v.text()).empty()) route.set_cur(util::rtrim(v.text()));
                                     }};
    connect(Ref_callCUR, &reference::ui::ref_call::stored, this, [this] { after_edit(); });
    connect(ComAddPort, &QToolButton::clicked, this, [this, &route] {
        route.add_port();
        after_edit();
        // The focus moves after the redraw, so the user starts typing in a port field that has
        // already been filled from the route.
        ref_callPort->setFocus();
    });
    connect(ComRecPort, &QToolButton::clicked, this, [this, &route] { route.recalc_from_port(); after_edit(); });
    connect(ComRecArr, &QToolButton::clicked, this, [this, &route] { route.recalc_from_arrival(); after_edit(); });
    connect(ComRecDep, &QToolButton::clicked, this, [this, &route] { route.recalc_from_departure(); after_edit(); });
}

// Builds the panel empty. Rows, totals and prices come from show_bunk, which runs when the view is
// shown and after a price is changed.
void route_window::build_bunk() {
    list_bunk1 = new QWidget(this);
    list_bunk1->setObjectName("list_bunk1");
    auto* v = new QVBoxLayout(list_bunk1);
    v->setContentsMargins(0, 0, 0, 0);
    ListBunk = new ListView("ListBunk", "Bunker Consumption", list_bunk1);
    bunk_rows_ = std::make_unique<app::RowTableModel>(model_.bunk_rows());
    ListBunk->setModel(bunk_rows_.get());
    ListBunk->setMinimumHeight(rows_height(ListBunk, 4));
    v->addWidget(ListBunk, 1);
    auto* totals = new QHBoxLayout;
    TxtDs = shown("TxtDs", "Sea days", 6, list_bunk1);
    TxtCs = shown("TxtCs", "Sea consumption", 15, list_bunk1);
    TxtSs = shown("TxtSs", "Sea costs", 17, list_bunk1);
    TxtDp = shown("TxtDp", "Port days", 6, list_bunk1);
    TxtCp = shown("TxtCp", "Port consumption", 15, list_bunk1);
    TxtSp = shown("TxtSp", "Port costs", 17, list_bunk1);
    TxtScope = shown("TxtScope", "Consumption in ETS scope", 9, list_bunk1);
    totals->addWidget(new QLabel("TOTAL", list_bunk1));
    for (auto* f : {TxtDs, TxtCs, TxtSs, TxtDp, TxtCp, TxtSp, TxtScope}) totals->addWidget(f);
    totals->addStretch();
    v->addLayout(totals);
    auto* prices = new QHBoxLayout;
    TxtBunk_pr = new NumField("TxtBunk_pr", "First fuel price", 8, 2, list_bunk1);
    TxtGas_pr = new NumField("TxtGas_pr", "Second fuel price", 8, 2, list_bunk1);
    // "Price" is a placeholder here: show_bunk replaces it with the model's caption and also fills
    // the unit labels, which start empty.
    LblBunk_pr = caption("Price", TxtBunk_pr, list_bunk1);
    LblGas_pr = caption("Price", TxtGas_pr, list_bunk1);
    LblBunkUnit = new QLabel(list_bunk1);
    LblGasUnit = new QLabel(list_bunk1);
    for (QWidget* w : std::initializer_list<QWidget*>{LblBunk_pr, TxtBunk_pr, LblBunkUnit, LblGas_pr, TxtGas_pr, LblGasUnit})
        prices->addWidget(w);
    prices->addStretch();
    v->addLayout(prices);
    // A new price redraws this panel alone, table and totals included. The route's rows and fields
    // are not touched.
    connect(TxtBunk_pr, &Field::left, this, [this] { model_.bunk().valid_bunk_pr(TxtBunk_pr->value()); show_bunk(); });
    connect(TxtGas_pr, &Field::left, this, [this] { model_.bunk().valid_gas_pr(TxtGas_pr->value()); show_bunk(); });
}

// Nothing is connected in this panel, as its totals are read-only; show_ds fills it each time the
// view is shown.
void route_window::build_ds() {
    list_ds1 = new QWidget(this);
    list_ds1->setObjectName("list_ds1");
    auto* v = new QVBoxLayout(list_ds1);
    v->setContentsMargins(0, 0, 0, 0);
    ListDS = new ListView("ListDS", "Allowed & Estim L/D", list_ds1);
    ds_rows_ = std::make_unique<app::RowTableModel>(model_.ds_rows());
    ListDS->setModel(ds_rows_.get());
    ListDS->setMinimumHeight(rows_height(ListDS, 4));
    v->addWidget(ListDS, 1);
    auto* totals = new QHBoxLayout;
    TxtAllow = shown("TxtAllow", "Allowed days", 7, list_ds1);
    TxtEst = shown("TxtEst", "Counted and estimated days", 17, list_ds1);
    TxtPEXP = shown("TxtPEXP", "Port expenses in base currency", 11, list_ds1);
    totals->addWidget(new QLabel("TOTAL", list_ds1));
    for (auto* f : {TxtAllow, TxtEst, TxtPEXP}) totals->addWidget(f);
    totals->addStretch();
    v->addLayout(totals);
}

// With refr_all false only the model and the edit fields are brought up to date. With true the
// start and the whole view follow, which also resizes the window and moves the focus to the list.
void route_window::refresh_list(bool refr_all) {
    model_.refresh_list(refr_all);
    if (refr_all) {
        TxtStart->set_value(model_.start());
        show_weekday(TxtWstart, model_.start_weekday());
        show_view();
    }
    show_fields();
}

void route_window::refresh_route(bool rebuild) {
    // The flag is turned round on the way: rebuild = true passes false to the route's
    // refresh_list.
    model_.route().refresh_list(!rebuild);
    model_.rows_changed();
    show_fields();
}

// The model must switch first, because show_view reads the class and list type back from it.
void route_window::swi_typlist(const std::string& what_do, const std::string& mtyp_list) {
    model_.swi_typlist(what_do, mtyp_list);
    show_view();
    show_fields();
}

// Sets every panel, button and column anew from the model's class and list type, so it does not
// depend on which view was shown before.
void route_window::show_view() {
    const bool r = model_.typ_class() == "R";
    const bool cal = model_.typ_list() == "C";
    setWindowTitle(q(model_.caption()));
    const std::pair<RouteButton, QToolButton*> buttons[] = {{RouteButton::OpCalend, OpCalend},
                                                            {RouteButton::OpDays, OpDays},
                                                            {RouteButton::OpResBunk, OpResBunk},
                                                            {RouteButton::OpResDs, OpResDs}};
    for (const auto& [b, w] : buttons) {
        w->setVisible(model_.button_visible(b));
        app::show_checked(w, model_.button_checked(b));
    }
    // Relies on the arrival and departure columns, with their weekdays, having consecutive numbers
    // from kColArr to kColWDep.
    for (int c = calc::kColArr; c <= calc::kColWDep; ++c) ListRoute->setColumnHidden(c, !cal);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtArr, TxtWArr, TxtDep, TxtWDep, ComRecArr, ComRecDep}) {
        w->setVisible(cal);
        // The weekdays and the recalculation buttons have no caption. Without the count test,
        // captions_[w] would insert a null label and then use it.
        if (captions_.count(w)) captions_[w]->setVisible(cal);
    }
    set_bold(TxtDsSea, !cal);
    set_bold(TxtDsPort, !cal);
    ComRecalk->setVisible(r);
    List_route1->setVisible(r);
    List_route1->setEnabled(r);
    list_bunk1->setVisible(model_.typ_class() == "B");
    list_bunk1->setEnabled(model_.typ_class() == "B");
    list_ds1->setVisible(model_.typ_class() == "S");
    list_ds1->setEnabled(model_.typ_class() == "S");
    // These tables are filled only when their view is on, and before the width is worked out
    // below, since filling them sets the lists' minimum widths.
    if (model_.typ_class() == "B") show_bunk();
    if (model_.typ_class() == "S") show_ds();
    ListRoute->fit_columns();
    // The window takes the width of the view shown.
    QWidget* shown_view = r ? List_route1 : model_.typ_class() == "B" ? list_bunk1 : list_ds1;
    // The hints are those of the fields now shown.
    for (QWidget* view : {List_route1, list_bunk1, list_ds1}) view->layout()->activate();
    // The inner layouts come first, because the outer one builds its size on theirs.
    layout()->activate();
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    // Inside an MDI area it is the subwindow that must be resized, and extra is the width of its
    // borders. With a frame of 520 around a window of 500, extra is 20, and a wanted width of 640
    // makes the frame 660. Standing alone, extra is 0.
    const int extra = frame->width() - width();
    // The wider of the panel and the button bar, which is item 0 of the layout, decides.
    const int wanted = std::max(shown_view->sizeHint().width(), layout()->itemAt(0)->sizeHint().width()) +
                       layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // Replaced before resizing, as the minimum left by a wider view could keep the window from
    // shrinking.
    setMinimumWidth(wanted);
    frame->resize(wanted + extra, frame->height());
    if (r) ListRoute->setFocus();
    else if (model_.typ_class() == "B") ListBunk->setFocus();
    else ListDS->setFocus();
}

void route_window::show_bunk() {
    auto& b = model_.bunk();
    // The rows go in before the columns are fitted at the end, as the fit depends on their text.
    model_.bunk_rows().set_rows(b.list().ListBunk);
    const auto& l = b.list();
    TxtDs->setText(QString::fromStdString(util::fmt(l.TxtDs, 6, 2)).trimmed());
    TxtCs->setText(QString::fromStdString(l.TxtCs));
    TxtSs->setText(QString::fromStdString(l.TxtSs));
    TxtDp->setText(QString::fromStdString(util::fmt(l.TxtDp, 6, 2)).trimmed());
    TxtCp->setText(QString::fromStdString(l.TxtCp));
    TxtSp->setText(QString::fromStdString(l.TxtSp));
    TxtScope->setText(QString::fromStdString(util::fmt(l.TxtScope, 9, 3)).trimmed());
    TxtBunk_pr->set_value(b.TxtBunk_pr);
    TxtGas_pr->set_value(b.TxtGas_pr);
    LblBunk_pr->setText(q(b.bunk_caption));
    LblGas_pr->setText(q(b.gas_caption));
    // The spoken name follows the visible caption; otherwise a screen reader would go on saying
    // the name given when the field was made.
    TxtBunk_pr->setAccessibleName(q(b.bunk_caption).trimmed());
    TxtGas_pr->setAccessibleName(q(b.gas_caption).trimmed());
    LblBunkUnit->setText(q(b.unit_caption));
    LblGasUnit->setText(q(b.unit_caption));
    ListBunk->fit_columns();
    // Keeps all columns in sight and feeds the size hint from which show_view takes the window's
    // width.
    ListBunk->setMinimumWidth(ListBunk->columns_width());
    ListBunk->select_row(0);
}

void route_window::show_ds() {
    // Has to come before the totals are read, so that they belong to the same calculation as the
    // rows.
    model_.refresh_ds();
    const auto& l = model_.ds().list();
    TxtAllow->setText(QString::fromStdString(util::fmt(l.TxtAllow, 7, 3)).trimmed());
    TxtEst->setText(QString::fromStdString(l.TxtEst));
    TxtPEXP->setText(QString::fromStdString(util::fmt(l.TxtPEXP, 11, 2)).trimmed());
    ListDS->fit_columns();
    ListDS->setMinimumWidth(ListDS->columns_width());
    ListDS->select_row(0);
}

void route_window::show_fields() {
    auto& route = model_.route();
    const calc::RouteFields& f = route.fields();
    // The route counts its points from 1: point 3 is row 2 of the list.
    ListRoute->select_row(route.selected() - 1);
    ref_callPort->ref_name()->set_value(f.port_name);
    TxtStat->show_text(q(f.stat));
    TxtDist->set_value(f.dist);
    TxtDsSea->set_value(f.dssea);
    TxtArr->set_value(f.arr);
    show_weekday(TxtWArr, f.warr);
    TxtDep->set_value(f.dep);
    show_weekday(TxtWDep, f.wdep);
    TxtDsPort->set_value(f.dsport);
    // The amount is placed in the lookup's model as a number, so it needs a redraw of its own to
    // appear.
    Ref_callPEXP->model().number = f.mpexp_am;
    Ref_callPEXP->redraw();
    Ref_callCUR->ref_name()->set_value(f.mcur);
    // What may be edited depends on the route's state, so it is asked again on each redraw along
    // with the values.
    TxtStat->setEnabled(route.stat_enabled());
    TxtDist->setEnabled(route.dist_enabled());
    TxtDsSea->setEnabled(route.dssea_enabled());
    TxtArr->setEnabled(route.datetimes_shown());
    TxtDep->setEnabled(route.datetimes_shown());
    TxtDsPort->setEnabled(route.dsport_enabled());
    ComRecPort->setEnabled(route.recalc_port_enabled());
    // Weekdays follow from the dates and are not for editing, whatever the point.
    TxtWArr->setEnabled(false);
    TxtWDep->setEnabled(false);
}

// The common end of the route's edit handlers. It also runs after input that was turned down, and
// so replaces the rejected text with the stored value.
void route_window::after_edit() {
    model_.rows_changed();
    show_fields();
}

void route_window::tell_cargo() {
    // Does nothing while the cargo window is absent. The call is matched by name at run time, so
    // renaming that window's refresh_list or changing its bool parameter would still compile here
    // but no longer reach it.
    if (QWidget* w = host_.window("car_ld")) QMetaObject::invokeMethod(w, "refresh_list", Q_ARG(bool, true));
}

}  // namespace windows
