// The typical estimate made through the windows with key clicks, under the real offscreen
// Qt and on real tables: the vessel in Vessel Details; the load and discharge ports with
// their terms and the cargo with its freight in Cargo & L/D Ports; the start, the first
// leg, a canal moved between the ports, the fuel prices and the recalculation in the Route
// window; the extras in the Results window. The Results window then shows the figures the
// calculation's own test works out by hand for the same voyage; after Save As, a new
// estimate and Open it shows them again.

#include <QAbstractButton>
#include <QTableView>
#include <QScrollBar>
#include <QtTest>

#include "calc_fixture.h"
#include "estimate/estimate_store.h"
#include "util/numbers.h"
#include "util/text.h"
#include "windows/car_ld_window.h"
#include "windows/results_window.h"
#include "windows/route_window.h"
#include "windows/ves_d_window.h"

using calc_testing::CalcSeat;

namespace {

// Types into a field as a person does: in its window, the active one, Tab into it (which
// selects what it holds), the keys, then Enter.
void type(QLineEdit* field, const QString& text) {
    QVERIFY(field->isEnabled());
    if (QApplication::activeWindow() != field->window()) {
        field->window()->activateWindow();
        QApplication::setActiveWindow(field->window());
        QTRY_VERIFY(field->window()->isActiveWindow());
    }
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// With KOVRAN_SHOTS naming a directory, a picture of the window as it is now (for the user
// guide and for looking at the windows).
void shot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("KOVRAN_SHOTS");
    if (!dir.isEmpty()) w.grab().save(dir + "/" + name + ".png");
}

struct Picker : estimate::EstimatesPicker {
    std::vector<std::string> answers;
    std::string pick(const Request&) override {
        if (answers.empty()) return "";
        std::string a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

}  // namespace

class TestEstimateWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<CalcSeat> seat;

    void reference_data() {
        CalcSeat& s = *seat;
        s.add_terms("SATPMSHEX", "SAT", 12, "MON", 8);
        s.add_port("NOVO", "NOVOROSSIYSK");
        s.add_port("SUEZ", "SUEZ CANAL");
        s.add_port("SING", "SINGAPORE");
        s.add_distance("NOVO", "SUEZ", 1512);
        s.add_distance("SING", "SUEZ", 5022);
        s.add_rate("EUR", s.today, 1.08);
        s.tables.append("PEXP2026", {{"d_port", "SUEZ CANAL"}, {"d_vessel", "AURORA"}, {"d_ds", 0.0},
                                     {"d_hs", 18.0}, {"d_min", 30.0}, {"d_am_dm", 250000.0}});
        s.tables.append("VESSEL", {{"shipname", "AURORA"}, {"sl1", 13.5}, {"sb1", 14.0}, {"cl1", 30.0},
                                   {"cb1", 26.0}, {"cl2", 0.1}, {"cb2", 0.1}, {"conprt1", 3.0}, {"conprt2", 0.2},
                                   {"bunktyp1", "VLSFO"}, {"bunktyp2", "MGO"}, {"vescostqty", 5000.0},
                                   {"vescostval", "EUR"}});
        s.tables.append("CARGO", {{"kod_cargo", "WHEA"}, {"name_cargo", "WHEAT"}});
        s.tables.append("EDG", {{"kod", "MT"}, {"name", "metric tonnes"}, {"edg_t", 1.0}});
        s.tables.append("FRED", {{"kod", "MT"}, {"name", "per tonne"}});
        s.tables.append("LDRED", {{"kod", "MT/D"}, {"name", "tonnes a day"}});
        for (const char* cur : {"EUR", "USD"})
            s.tables.append("KLASVAL", {{"kod_count", "XX"}, {"kod_val", cur}, {"val_engnam", cur}});
    }

    // The figures of the hand-worked voyage, as the Results window shows them.
    void expect_the_voyage(windows::results& r) {
        const std::vector<std::pair<std::string, std::string>> expect = {
            {"TxtMiles", "7206"},          {"TxtTotDs", "33.271"},        {"TxtBunkCost", "405257.48"},
            {"TxtPortCost", "86600.00"},   {"TxtCanalCost", "250000.00"}, {"TxtGrossExp", "744357.48"},
            {"TxtGrFrt", "2754000.00"},    {"TxtComm", "103275.00"},      {"TxtGrossSplus", "1917367.52"},
            {"TxtEquiv", "57628.79"},      {"TxtRun", "5400.00"},         {"TxtDailyNet", "52228.79"},
            {"TxtExtraSeaDs", "1.000"},    {"TxtDem", "15000.00"},        {"TxtDes", "4000.00"},
        };
        for (const auto& [name, text] : expect) QCOMPARE(r.field(name)->text().toStdString(), text);
        QCOMPARE(r.field("TxtEquiv")->alignment() & Qt::AlignRight, Qt::AlignRight);
        auto& ports = r.model().list("ListPortCost");
        QCOMPARE(ports.row_count(), 3);
        QCOMPARE(ports.cell(1, 1), std::string("250000.00"));
    }

private slots:
    // Every control a person reaches carries its name and a name a screen reader says, and
    // Tab walks through each window's fields in reading order without leaving any out.
    void every_control_named_and_reached_by_tab() {
        windows::Host host(*seat->est, seat->access);
        windows::ves_d_window ves(host);
        windows::car_ld_window cargo(host);
        windows::route_window route(host);
        windows::results res(host);
        for (QWidget* w : std::initializer_list<QWidget*>{&ves, &cargo, &route, &res}) {
            w->show();
            QVERIFY(!w->objectName().isEmpty());
            QVERIFY(!w->accessibleName().isEmpty());
            for (QWidget* c : w->findChildren<QWidget*>()) {
                if (!c->isVisibleTo(w) || !(c->focusPolicy() & Qt::TabFocus)) continue;
                if (!qobject_cast<QLineEdit*>(c) && !qobject_cast<QAbstractButton*>(c) &&
                    !qobject_cast<QTableView*>(c))
                    continue;
                QVERIFY2(!c->objectName().isEmpty(), qPrintable(w->objectName()));
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
            }
        }
        // The Cargo window's Tab chain from the port list, in reading order, round to the
        // list again: a lookup is its box, then its R.
        const auto stop_name = [](QWidget* w) {
            QWidget* p = w->parentWidget();
            return qobject_cast<reference::ui::ref_call*>(p) ? p->objectName() + "." + w->objectName()
                                                             : w->objectName();
        };
        QStringList chain;
        QWidget* f = cargo.ListPort;
        do {
            chain << stop_name(f);
            do f = f->nextInFocusChain();
            while (!(f->focusPolicy() & Qt::TabFocus) || !f->isEnabled() || !f->isVisibleTo(&cargo));
        } while (f != cargo.ListPort && chain.size() < 60);
        const auto lookup = [](const QString& name) { return QStringList{name + ".ref_name", name + ".ref_comm"}; };
        const QStringList expected = QStringList{"ListPort"} + lookup("ref_callPort") + QStringList{"TxtStat", "TxtQty"} +
                                     lookup("Ref_callUnit") + QStringList{"TxtLDrate"} + lookup("Ref_callLDRed") +
                                     lookup("Ref_callLterm") + lookup("Ref_callPEXP") + lookup("Ref_callcur") +
                                     QStringList{"ComAddPort", "ListCargo"} + lookup("Ref_callCARGO") +
                                     QStringList{"TxtCqty"} + lookup("Ref_callCunit") + lookup("Ref_callFRTCUR") +
                                     QStringList{"TxtFrtRat"} + lookup("Ref_callFRTUN") +
                                     QStringList{"TxtComPct", "ComAddCargo"};
        QCOMPARE(chain, expected);
    }

    // The vessel picked with R in the vessels reference copies its values as a typed one
    // does; a vessel the reference does not hold empties the box and the values.
    void vessel_picked_in_the_reference_and_unknown_one_refused() {
        windows::Host host(*seat->est, seat->access);
        windows::ves_d_window ves(host);
        ves.show();
        std::vector<reference::BrowseRequest> asked;
        ves.ref_callVes->model().browse = [&asked](const reference::BrowseRequest& r) {
            asked.push_back(r);
            return reference::BrowseResult{util::pad_right("AURORA", 20) + util::pad_right("AURORA", 20)};
        };
        QCOMPARE(ves.ref_callVes->ref_comm()->text(), QString("R"));
        QTest::mouseClick(ves.ref_callVes->ref_comm(), Qt::LeftButton);
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].nkl, std::string("V_NSHIP"));
        QCOMPARE(ves.ref_callVes->ref_name()->text(), QString("AURORA"));
        QCOMPARE(ves.value_field("z_sl1")->text(), QString("13.5"));
        QCOMPARE(util::rtrim(seat->est->voy.text("z_vessel")), std::string("AURORA"));

        type(ves.ref_callVes->ref_name(), "zephyr");
        QCOMPARE(ves.ref_callVes->ref_name()->text(), QString());
        QCOMPARE(ves.value_field("z_sl1")->value(), 0.0);
        QCOMPARE(util::rtrim(seat->est->voy.text("z_vessel")), std::string());
    }

    // The Route window's port picked with R takes the code and name of the pick; a currency
    // the reference does not hold leaves the point's currency as it was.
    void route_port_picked_and_unknown_currency_kept() {
        windows::Host host(*seat->est, seat->access);
        windows::route_window route(host);
        route.show();
        std::vector<reference::BrowseRequest> asked;
        route.ref_callPort->model().browse = [&asked](const reference::BrowseRequest& r) {
            asked.push_back(r);
            return reference::BrowseResult{"SING" + util::pad_right("SINGAPORE", 20)};
        };
        QTest::mouseClick(route.ref_callPort->ref_comm(), Qt::LeftButton);
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].nkl, std::string("V_NPORTS"));
        const auto& f = route.model().route().fields();
        QCOMPARE(f.mkod_port, std::string("SING"));
        QCOMPARE(util::rtrim(route.model().route_rows().cell(0, calc::kColName)), std::string("SINGAPORE"));
        QCOMPARE(route.ref_callPort->ref_name()->text(), QString("SINGAPORE"));

        type(route.Ref_callCUR->ref_name(), "usd");
        QCOMPARE(f.mcur, std::string("USD"));
        type(route.Ref_callCUR->ref_name(), "XYZ");
        QCOMPARE(f.mcur, std::string("USD"));
        QCOMPARE(route.Ref_callCUR->ref_name()->text(), QString("USD"));
    }

    // The port expenses are a lookup in both windows: R opens the port-expenses browser on
    // the amount shown; a picked amount is in the base currency, a typed one keeps the
    // currency, and a pick of the amount already stored changes nothing.
    void port_expenses_picked_or_typed_in_cargo_and_route() {
        windows::Host host(*seat->est, seat->access);
        std::unique_ptr<windows::route_window> route_w;
        std::unique_ptr<windows::car_ld_window> cargo_w;
        host.window = [&](const std::string& name) -> QWidget* {
            return name == "route_t" ? static_cast<QWidget*>(route_w.get()) : name == "car_ld" ? cargo_w.get() : nullptr;
        };
        cargo_w = std::make_unique<windows::car_ld_window>(host);
        route_w = std::make_unique<windows::route_window>(host);
        auto& cargo = *cargo_w;
        cargo.show();
        std::vector<reference::BrowseRequest> asked;
        const auto pick = [&asked](double amount) {
            return [&asked, amount](const reference::BrowseRequest& r) {
                asked.push_back(r);
                return reference::BrowseResult{"", amount};
            };
        };
        type(cargo.Ref_callcur->ref_name(), "EUR");
        type(cargo.Ref_callPEXP->ref_name(), "45000");
        QCOMPARE(cargo.model().port().mpexp_am, 45000.0);
        QCOMPARE(cargo.Ref_callcur->ref_name()->text(), QString("EUR"));
        cargo.Ref_callPEXP->model().browse = pick(45000);
        QTest::mouseClick(cargo.Ref_callPEXP->ref_comm(), Qt::LeftButton);
        QCOMPARE(asked.back().nkl, std::string("V_NPEXP"));
        QCOMPARE(asked.back().start_number, 45000.0);
        QCOMPARE(cargo.Ref_callcur->ref_name()->text(), QString("EUR"));  // the same amount: nothing changes
        cargo.Ref_callPEXP->model().browse = pick(250000);
        QTest::mouseClick(cargo.Ref_callPEXP->ref_comm(), Qt::LeftButton);
        QCOMPARE(cargo.Ref_callPEXP->ref_name()->text(), QString("250000.00"));
        QCOMPARE(cargo.Ref_callcur->ref_name()->text(), QString(calc_testing::kBase));
        QCOMPARE(util::rtrim(cargo.model().ports().cell(0, windows::kPCur)), std::string(calc_testing::kBase));
        auto& t = seat->est->tmp_est();
        QVERIFY(t.go_top());
        QCOMPARE(t.get("pexp_am")->number(), 250000.0);
        QCOMPARE(util::rtrim(t.get("pexp_cur")->text()), std::string(calc_testing::kBase));

        // The same point in the Route window.
        auto& route = *route_w;
        route.show();
        QCOMPARE(route.Ref_callPEXP->ref_name()->text(), QString("250000.00"));
        type(route.Ref_callCUR->ref_name(), "EUR");
        type(route.Ref_callPEXP->ref_name(), "1200.5");
        QCOMPARE(route.model().route().fields().mcur, std::string("EUR"));
        route.Ref_callPEXP->model().browse = pick(3000);
        QTest::mouseClick(route.Ref_callPEXP->ref_comm(), Qt::LeftButton);
        QCOMPARE(asked.back().start_number, 1200.5);
        QCOMPARE(route.model().route().fields().mpexp_am, 3000.0);
        QCOMPARE(util::rtrim(route.model().route().fields().mcur), std::string(calc_testing::kBase));
        QCOMPARE(cargo.Ref_callPEXP->ref_name()->text(), QString("3000.00"));  // the Cargo window heard
    }

    // The emissions group on a voyage like the demo's (figures worked in the fixture): its
    // price typed and its tick taken off from the keyboard recompute the window at once;
    // reached by Tab after the other inputs; the window still fits a 1366x768 screen
    // beside the main window's menu and toolbar.
    void emissions_group_typed_and_ticked() {
        seat = std::make_unique<CalcSeat>();
        calc_testing::demo_like(*seat);
        windows::Host host(*seat->est, seat->access);
        windows::results res(host);
        res.show();
        const auto expect = [&res](const std::vector<std::pair<std::string, std::string>>& figures) {
            for (const auto& [name, text] : figures) QCOMPARE(res.field(name)->text().toStdString(), text);
        };
        expect({{"TxtEmFuel", "759.004"},      {"TxtEmCo2", "2363.869"},       {"TxtEmCo2e", "2401.136"},
                {"TxtEmFuelScope", "340.914"}, {"TxtEmCo2eScope", "1078.487"}, {"TxtEuaQty", "1078.487"},
                {"TxtEuaPr", "75.00"},         {"TxtEuaCost", "95001.18"},     {"TxtEtsCost", "95001.18"},
                {"TxtEquiv", "13605.17"},      {"TxtDailyNet", "8105.17"}});
        QVERIFY(res.ChkEuaCounted->isChecked());
        QCOMPARE(res.field("TxtEuaPr")->accessibleName(), QString("Allowance Price, EUR/t"));
        QCOMPARE(res.ChkEuaCounted->accessibleName(), QString("Counted In Voyage Costs"));
        QVERIFY(res.sizeHint().width() <= 1366 && res.sizeHint().height() <= 640);
        shot(res, "results_emissions");

        // Tab from the running cost reaches the price, then the tick.
        QStringList chain;
        QWidget* f = res.field("TxtRun");
        for (int i = 0; i < 3; ++i, f = f->nextInFocusChain()) {
            while (!(f->focusPolicy() & Qt::TabFocus) || !f->isEnabled()) f = f->nextInFocusChain();
            chain << f->objectName();
        }
        QCOMPARE(chain, QStringList({"TxtRun", "TxtEuaPr", "ChkEuaCounted"}));

        // EUR 80.00: 1,078.487 x 80.00 x 1.1744994 = 101,334.59 in the costs.
        type(res.field("TxtEuaPr"), "80");
        QCOMPARE(seat->est->voy.number("z_eua_pr"), 80.0);
        expect({{"TxtEuaCost", "101334.59"}, {"TxtEtsCost", "101334.59"}, {"TxtEquiv", "13429.05"}});
        QCOMPARE(QApplication::focusWidget(), res.ChkEuaCounted);  // Enter moved on

        // Unticked with the space bar: the cost stays in the group, out of the result.
        QTest::keyClick(res.ChkEuaCounted, Qt::Key_Space);
        QVERIFY(!res.ChkEuaCounted->isChecked());
        QVERIFY(seat->est->voy.logical("z_eua_exc"));
        expect({{"TxtEuaCost", "101334.59"}, {"TxtEtsCost", "0.00"}, {"TxtGrossSplus", "584243.27"},
                {"TxtEquiv", "16247.03"}});
        QTest::keyClick(res.ChkEuaCounted, Qt::Key_Space);
        expect({{"TxtEquiv", "13429.05"}});
        // A screen reader's toggle (no click) recomputes as well.
        res.ChkEuaCounted->toggle();
        expect({{"TxtEquiv", "16247.03"}});
        res.ChkEuaCounted->toggle();
        expect({{"TxtEquiv", "13429.05"}});

        // No price: no cost, and the figures of the voyage without emissions.
        type(res.field("TxtEuaPr"), "0");
        expect({{"TxtEuaCost", "0.00"}, {"TxtEtsCost", "0.00"}, {"TxtGrossSplus", "584243.27"},
                {"TxtEquiv", "16247.03"}, {"TxtEuaQty", "1078.487"}});
        QCOMPARE(seat->ui.count(data::testing::FakeInteraction::Kind::ask_rate), 0);

        // The price and the tick are the estimate's: saved, a new estimate, opened again
        // (the opened estimate fixes its EUR rate again, from the day's rate).
        seat->add_rate("EUR", seat->today, 1.1744994);
        type(res.field("TxtEuaPr"), "80");
        QTest::keyClick(res.ChkEuaCounted, Qt::Key_Space);
        auto& est = *seat->est;
        Picker picker;
        estimate::EstimateStore store(est, seat->source, picker,
                                      [this](const std::string& c) { return seat->access.new_name(c); });
        picker.answers = {"    SUPRAMAX 58 KOPER"};
        QVERIFY(store.save_voy("SAVE_AS"));
        seat->ui.default_yes_no = data::Answer::yes;
        QVERIFY(est.new_voy(true));
        QVERIFY(res.ChkEuaCounted->isChecked());  // a new estimate counts the cost
        expect({{"TxtEuaPr", "0.00"}, {"TxtEmFuel", "0.000"}});
        auto headers = seat->tables.open("ESTVOY");
        QVERIFY(headers && headers->go_top());
        picker.answers = {*headers->get_raw("kod_est") + "SUPRAMAX 58 KOPER"};
        headers.reset();
        QVERIFY(store.open_voy());
        QVERIFY(!res.ChkEuaCounted->isChecked());
        expect({{"TxtEuaPr", "80.00"}, {"TxtEuaCost", "101334.59"}, {"TxtEtsCost", "0.00"}, {"TxtEquiv", "16247.03"}});
    }

    // The Route window's bunker view of the same voyage: the tonnes in scope per point.
    void bunker_view_shows_the_tonnes_in_scope() {
        seat = std::make_unique<CalcSeat>();
        calc_testing::demo_like(*seat);
        windows::Host host(*seat->est, seat->access);
        windows::route_window route(host);
        route.show();
        QTest::mouseClick(route.OpResBunk, Qt::LeftButton);
        QVERIFY(route.list_bunk1->isVisible());
        auto* m = route.ListBunk->model();
        QCOMPARE(m->columnCount(), 9);
        QCOMPARE(m->headerData(8, Qt::Horizontal).toString(), QString("Cons In ETS Scope"));
        QCOMPARE(m->index(2, 8).data().toString().trimmed(), QString("261.572"));
        QCOMPARE(m->index(3, 8).data().toString().trimmed(), QString("79.342"));
        QCOMPARE(route.TxtScope->text(), QString("340.914"));
        QVERIFY(!route.ListBunk->isColumnHidden(8));
        QVERIFY(route.ListBunk->columnWidth(8) > 0);
        shot(route, "route_bunker_scope");
    }

    // A name or code the reference does not hold leaves the row as it was, in the list, the
    // record and the box; a box emptied on purpose clears the value.
    void cargo_lookup_unknown_kept_emptied_cleared() {
        windows::Host host(*seat->est, seat->access);
        windows::car_ld_window cargo(host);
        cargo.show();
        type(cargo.ref_callPort->ref_name(), "Novorossiysk");
        type(cargo.Ref_callUnit->ref_name(), "MT");
        type(cargo.Ref_callCARGO->ref_name(), "wheat");
        const struct {
            reference::ui::ref_call* field;
            const char* typed;
            QString shown;
        } unknown[] = {{cargo.ref_callPort, "ZANZIBAR", "NOVOROSSIYSK"},
                       {cargo.Ref_callUnit, "QQ", "MT"},
                       {cargo.Ref_callCARGO, "GOLD", "WHEAT"}};
        for (const auto& u : unknown) {
            type(u.field->ref_name(), u.typed);
            QCOMPARE(u.field->ref_name()->text(), u.shown);
        }
        auto& t = seat->est->tmp_est();
        QVERIFY(t.go_top());
        QCOMPARE(util::rtrim(*t.get_raw("mport")), std::string("NOVO"));
        QCOMPARE(util::rtrim(t.get("cport")->text()), std::string("NOVOROSSIYSK"));
        QCOMPARE(util::rtrim(cargo.model().ports().cell(0, windows::kPName)), std::string("NOVOROSSIYSK"));
        QCOMPARE(util::rtrim(cargo.model().cargo().mcarg), std::string("WHEA"));

        type(cargo.Ref_callUnit->ref_name(), "");
        QVERIFY(t.go_top());
        QCOMPARE(util::rtrim(t.get("unit")->text()), std::string());
        QCOMPARE(cargo.Ref_callUnit->ref_name()->text(), QString());
        QCOMPARE(seat->ui.count(data::testing::FakeInteraction::Kind::message), 0);
    }

    void init() {
        seat = std::make_unique<CalcSeat>();
        seat->voy({{"z_cal_ds", "C"}});
        reference_data();
    }
    void cleanup() { seat.reset(); }

    void typical_estimate_typed_saved_and_opened() {
        auto& est = *seat->est;
        windows::Host host(est, seat->access);
        std::unique_ptr<windows::car_ld_window> cargo_w;
        std::unique_ptr<windows::route_window> route_w;
        std::unique_ptr<windows::results> res;
        // The windows find each other as the application object's slots give them.
        host.window = [&](const std::string& name) -> QWidget* {
            if (name == "route_t") return route_w.get();
            if (name == "car_ld") return cargo_w.get();
            if (name == "results") return res.get();
            return nullptr;
        };
        windows::ves_d_window ves(host);
        cargo_w = std::make_unique<windows::car_ld_window>(host);
        route_w = std::make_unique<windows::route_window>(host);
        auto& cargo = *cargo_w;
        auto& route = *route_w;
        for (QWidget* w : std::initializer_list<QWidget*>{&ves, &cargo, &route}) w->show();

        type(ves.ref_callVes->ref_name(), "aurora");
        QCOMPARE(ves.value_field("z_sl1")->text(), QString("13.5"));

        // The load port, then the discharge port added with ADD.
        const auto port_row = [&](const QString& port, const QString& rate, const QString& pexp, const QString& cur) {
            type(cargo.ref_callPort->ref_name(), port);
            type(cargo.TxtQty, "60000");
            type(cargo.Ref_callUnit->ref_name(), "mt");
            type(cargo.TxtLDrate, rate);
            type(cargo.Ref_callLDRed->ref_name(), "MT/D");
            type(cargo.Ref_callLterm->ref_name(), "SATPMSHEX");
            type(cargo.Ref_callPEXP->ref_name(), pexp);
            type(cargo.Ref_callcur->ref_name(), cur);
        };
        port_row("NOVOROSSIYSK", "20000", "45000", "EUR");
        QTest::mouseClick(cargo.ComAddPort, Qt::LeftButton);
        QCOMPARE(cargo.focusWidget(), cargo.ref_callPort->ref_name());
        port_row("singapore", "15000", "38000", "USD");
        type(cargo.Ref_callCARGO->ref_name(), "WHEAT");
        type(cargo.TxtCqty, "60000");
        type(cargo.Ref_callCunit->ref_name(), "MT");
        type(cargo.Ref_callFRTCUR->ref_name(), "EUR");
        type(cargo.TxtFrtRat, "42.50");
        type(cargo.Ref_callFRTUN->ref_name(), "MT");
        type(cargo.TxtComPct, "3.75");
        QCOMPARE(cargo.TxtGrFrt->text(), QString("2550000.00"));
        // The Route window heard of both ports.
        QCOMPARE(route.model().route_rows().row_count(), 2);
        QCOMPARE(util::rtrim(route.model().route_rows().cell(1, calc::kColName)), std::string("SINGAPORE"));

        type(route.TxtStart, "05.01.2026 08:00");
        QCOMPARE(route.TxtWstart->text(), QString("Mon"));
        route.ListRoute->setFocus();
        route.ListRoute->select_row(0);
        type(route.TxtDist, "672");
        QTest::mouseClick(route.ComAddPort, Qt::LeftButton);
        type(route.ref_callPort->ref_name(), "SUEZ CANAL");
        // The canal goes between the two ports: Ctrl+Up moves the row up.
        route.ListRoute->setFocus();
        route.ListRoute->setCurrentIndex(route.ListRoute->model()->index(2, 1));
        QTest::keyClick(route.ListRoute, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(util::rtrim(route.model().route_rows().cell(1, calc::kColName)), std::string("SUEZ CANAL"));
        QCOMPARE(route.model().route().selected(), 2);
        type(route.TxtStat, "C");
        QTest::mouseClick(route.OpResBunk, Qt::LeftButton);
        QVERIFY(route.list_bunk1->isVisible());
        type(route.TxtBunk_pr, "560");
        type(route.TxtGas_pr, "820");
        QCOMPARE(route.LblBunk_pr->text(), QString("VLSFO Price"));
        shot(route, "route_bunker");
        QTest::mouseClick(route.OpCalend, Qt::LeftButton);
        QTest::mouseClick(route.ComRecalk, Qt::LeftButton);
        shot(route, "route_calendar");
        shot(cargo, "cargo");
        shot(ves, "vessel");
        QCOMPARE(route.model().route_rows().cell(2, calc::kColArr), std::string("31.01.2026 06:30"));
        QCOMPARE(route.model().route_rows().mark(2, calc::kColWArr), util::CellMark::red);  // a Saturday

        res = std::make_unique<windows::results>(host);
        res->show();
        type(res->field("TxtExtraSeaDs"), "1");
        type(res->field("TxtExtraDs"), "0.5");
        type(res->field("TxtExtraCost"), "2500");
        type(res->field("TxtDes"), "4000");
        type(res->field("TxtDem"), "15000");
        expect_the_voyage(*res);
        shot(*res, "results");
        QTest::mouseClick(route.OpDays, Qt::LeftButton);
        QCOMPARE(route.windowTitle(), QString("ROUTE (Days In Sea & Ports )"));
        QVERIFY(route.ListRoute->isColumnHidden(calc::kColArr));
        shot(route, "route_days");
        QTest::mouseClick(route.OpResDs, Qt::LeftButton);
        QVERIFY(!route.OpCalend->isVisible());
        shot(route, "route_laytime");
        // Both lists show every column without scrolling sideways.
        QCOMPARE(route.ListDS->horizontalScrollBar()->maximum(), 0);
        QTest::mouseClick(route.OpResBunk, Qt::LeftButton);
        QCOMPARE(route.ListBunk->horizontalScrollBar()->maximum(), 0);
        QTest::mouseClick(route.OpDays, Qt::LeftButton);
        QCOMPARE(seat->ui.count(data::testing::FakeInteraction::Kind::ask_rate), 0);

        // Save As, a new estimate, Open: every window shows the voyage again.
        Picker picker;
        estimate::EstimateStore store(est, seat->source, picker,
                                      [this](const std::string& c) { return seat->access.new_name(c); });
        picker.answers = {"    AURORA WHEAT"};
        QVERIFY(store.save_voy("SAVE_AS"));
        est.refresh_win(estimate::Refresh::all);
        seat->ui.default_yes_no = data::Answer::yes;
        QVERIFY(est.new_voy(true));
        QCOMPARE(route.model().route_rows().row_count(), 1);
        QCOMPARE(ves.ref_callVes->ref_name()->text(), QString());
        QCOMPARE(res->field("TxtGrFrt")->text(), QString("0.00"));
        picker.answers = {est.mkod_est.empty() ? std::string() : est.mkod_est};
        picker.answers = {std::string()};
        // The stored estimate is picked by its code and name.
        auto headers = seat->tables.open("ESTVOY");
        QVERIFY(headers && headers->go_top());
        const std::string code = *headers->get_raw("kod_est");
        headers.reset();
        picker.answers = {code + "AURORA WHEAT"};
        QVERIFY(store.open_voy());
        QCOMPARE(ves.ref_callVes->ref_name()->text(), QString("AURORA"));
        QCOMPARE(route.model().route_rows().row_count(), 3);
        QCOMPARE(cargo.ListCargo->model()->rowCount(), 1);
        expect_the_voyage(*res);
    }
};

QTEST_MAIN(TestEstimateWindows)
#include "tst_estimate_windows.moc"
