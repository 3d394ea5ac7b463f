// Values set through the accessibility interface, as a screen reader, voice control or an
// acceptance script sets them (the text set whole, a box toggled, a button pressed: no key
// typed, no click), into the estimate windows offscreen on the demo-like voyage. Each kind
// of field takes the value as a typed one: a number, a date, a status letter, a lookup by
// name; set into a field without the focus it is taken at once, into the field with the
// focus when the field is left or a button is pressed; what the field would refuse to type
// is put back.

#include <QtTest>
#include <functional>

#include "calc_fixture.h"
#include "support/accessible.h"
#include "util/text.h"
#include "windows/car_ld_window.h"
#include "windows/results_window.h"
#include "windows/route_window.h"

using calc_testing::CalcSeat;

using testsupport::act;
using testsupport::set_text;

namespace {

QString shown(QWidget* w) { return testsupport::shown(w).trimmed(); }

void focus(QWidget* w) {
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    QTRY_VERIFY(w->window()->isActiveWindow());
    w->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY2(w->hasFocus(), qPrintable(w->objectName()));
}

}  // namespace

class TestAccessibleInput : public QObject {
    Q_OBJECT

    std::unique_ptr<CalcSeat> seat;
    std::unique_ptr<windows::Host> host;
    std::unique_ptr<windows::car_ld_window> cargo;
    std::unique_ptr<windows::route_window> route;
    std::unique_ptr<windows::results> res;

    std::string voy_text(const char* field) { return util::rtrim(seat->est->voy.text(field)); }
    const calc::RouteFields& point() { return route->model().route().fields(); }

private slots:
    void init() {
        cleanup();
        seat = std::make_unique<CalcSeat>();
        calc_testing::demo_like(*seat);
        seat->tables.append("KLASVAL", {{"kod_count", "XX"}, {"kod_val", "EUR"}, {"val_engnam", "EUR"}});
        host = std::make_unique<windows::Host>(*seat->est, seat->access);
        host->window = [this](const std::string& name) -> QWidget* {
            if (name == "route_t") return route.get();
            if (name == "car_ld") return cargo.get();
            if (name == "results") return res.get();
            return nullptr;
        };
        cargo = std::make_unique<windows::car_ld_window>(*host);
        route = std::make_unique<windows::route_window>(*host);
        res = std::make_unique<windows::results>(*host);
        for (QWidget* w : std::initializer_list<QWidget*>{cargo.get(), route.get(), res.get()}) w->show();
        // Taboneo, the load port, in the Route window (the Cargo window starts on it).
        route->ListRoute->setCurrentIndex(route->ListRoute->model()->index(1, 0));
        QCOMPARE(point().mkod_port, std::string("TABO"));
        QCOMPARE(res->field("TxtEquiv")->text(), QString("13605.17"));
    }
    void cleanup() {
        res.reset();
        route.reset();
        cargo.reset();
        host.reset();
        seat.reset();
    }

    // Set into a field that does not hold the focus: taken at once, the window's figures
    // follow, and the field shows what a typed value would leave in it.
    void a_value_set_into_a_field_is_taken_as_typed() {
        const struct Case {
            const char* what;
            std::function<QWidget*()> field;
            QString text;
            QString shown;  // what the field shows after
            std::function<void()> check;
        } cases[] = {
            {"Results: the allowance price", [&] { return res->field("TxtEuaPr"); }, "80", "80.00",
             [&] {
                 QCOMPARE(seat->est->voy.number("z_eua_pr"), 80.0);
                 QCOMPARE(res->field("TxtEuaCost")->text(), QString("101334.59"));
                 QCOMPARE(res->field("TxtEquiv")->text(), QString("13429.05"));
             }},
            {"Route: the departure, a date and time", [&] { return route->TxtDep; }, "21.01.2027 08:00",
             "21.01.2027 08:00",
             [&] {
                 QCOMPARE(point().dep, util::make_datetime(2027, 1, 21, 8, 0));
                 QCOMPARE(point().dsport, 8.0);
                 QCOMPARE(util::trim(route->model().route_rows().cell(1, calc::kColDsPort)), std::string("8.000"));
             }},
            {"Route: the start date", [&] { return route->TxtStart; }, "10.01.2027 08:00", "10.01.2027 08:00",
             [&] { QCOMPARE(seat->est->voy.datetime("z_start"), util::make_datetime(2027, 1, 10, 8, 0)); }},
            {"Cargo: a status letter, in capitals", [&] { return cargo->TxtStat; }, "d", "D",
             [&] { QCOMPARE(cargo->model().port().stat, std::string("D")); }},
            {"Cargo: the freight rate", [&] { return cargo->TxtFrtRat; }, "25", "25.00",
             [&] {
                 QCOMPARE(cargo->model().cargo().frtrat, 25.0);
                 QCOMPARE(cargo->TxtGrFrt->text(), QString("1375000.00"));
             }},
            {"Route: a currency looked up by its code", [&] { return route->Ref_callCUR->ref_name(); }, "eur", "EUR",
             [&] { QCOMPARE(point().mcur, std::string("EUR")); }},
            {"Cargo: a port looked up by its name", [&] { return cargo->ref_callPort->ref_name(); }, "koper", "KOPER",
             [&] { QCOMPARE(cargo->model().port().mkod_port, std::string("KOPE")); }},
            {"Route: a name the ports do not hold keeps the port", [&] { return route->ref_callPort->ref_name(); },
             "ATLANTIS", "TABONEO", [&] { QCOMPARE(point().mkod_port, std::string("TABO")); }},
        };
        for (const Case& c : cases) {
            init();
            QWidget* f = c.field();
            QVERIFY2(!f->hasFocus(), c.what);
            set_text(f, c.text);
            QVERIFY2(shown(f) == c.shown, qPrintable(QString(c.what) + ": " + shown(f)));
            c.check();
            QCOMPARE(seat->ui.count(data::testing::FakeInteraction::Kind::message), 0);
            cleanup();
        }
    }

    // What typing could not put into a field is put back, and the record keeps its value:
    // a number's letter, a figure the window works out, a character the tables' code page
    // cannot hold (told once, as when typed).
    void a_value_the_field_would_refuse_is_put_back() {
        set_text(res->field("TxtEuaPr"), "8O");
        QCOMPARE(res->field("TxtEuaPr")->text(), QString("75.00"));
        QCOMPARE(seat->est->voy.number("z_eua_pr"), 75.0);
        set_text(res->field("TxtEquiv"), "99999");
        QCOMPARE(res->field("TxtEquiv")->text(), QString("13605.17"));
        auto* cur = route->Ref_callCUR->ref_name();
        const QString before = cur->text();
        int told = 0;
        connect(cur, &reference::ui::txt::refused, this, [&told] { ++told; });
        set_text(cur, QString::fromUtf8("\xE4\xB8\xAD"));  // a Chinese character
        QCOMPARE(cur->text(), before);
        QCOMPARE(told, 1);
        QCOMPARE(util::rtrim(point().mcur), util::rtrim(reference::ui::to_table(before)));
    }

    // A box or an option toggled, which clicks nothing, is taken as a click.
    void a_toggle_is_taken_as_a_click() {
        act(res->ChkEuaCounted, QAccessibleActionInterface::toggleAction());
        QVERIFY(!res->ChkEuaCounted->isChecked());
        QVERIFY(seat->est->voy.logical("z_eua_exc"));
        QCOMPARE(res->field("TxtEquiv")->text(), QString("16247.03"));
        act(res->ChkEuaCounted, QAccessibleActionInterface::toggleAction());
        QCOMPARE(res->field("TxtEquiv")->text(), QString("13605.17"));

        act(route->OpResBunk, QAccessibleActionInterface::toggleAction());
        QVERIFY(route->list_bunk1->isVisible());
        QVERIFY(!route->List_route1->isVisible());
        act(route->OpCalend, QAccessibleActionInterface::toggleAction());
        QVERIFY(route->List_route1->isVisible());
    }

    // A row selected as a screen reader selects it (no current row moved) is chosen as a
    // clicked one: its fields are shown for editing.
    void a_row_selected_is_chosen() {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(route->ListRoute);
        QVERIFY(list && list->tableInterface());
        QVERIFY(list->tableInterface()->selectRow(2));
        QCOMPARE(point().mkod_port, std::string("SUEZ"));
        QCOMPARE(shown(route->ref_callPort->ref_name()), QString("SUEZ CANAL"));
        QCOMPARE(route->ListRoute->currentIndex().row(), 2);
    }

    // In the field with the focus the value is an edit in progress, as typing is: taken when
    // the field is left, or when a button is pressed through the interface (which moves no
    // focus, as a click does), before the button acts.
    void a_value_set_into_the_focused_field_is_taken_when_it_is_left() {
        QLineEdit* price = res->field("TxtEuaPr");
        focus(price);
        set_text(price, "80");
        QCOMPARE(seat->est->voy.number("z_eua_pr"), 75.0);
        QTest::keyClick(price, Qt::Key_Tab);
        QCOMPARE(seat->est->voy.number("z_eua_pr"), 80.0);
        QCOMPARE(res->field("TxtEquiv")->text(), QString("13429.05"));

        focus(cargo->TxtFrtRat);
        set_text(cargo->TxtFrtRat, "25");
        QCOMPARE(cargo->model().cargo().frtrat, 24.5);
        act(cargo->ComAddCargo, QAccessibleActionInterface::pressAction());
        auto& c = seat->est->tmp_cargo();
        QVERIFY(c.go_top());
        QCOMPARE(c.get("frtrat")->number(), 25.0);
        QCOMPARE(c.get("grfrt")->number(), 1375000.0);
        QCOMPARE(cargo->ListCargo->model()->rowCount(), 2);  // and the button did its work
    }
};

QTEST_MAIN(TestAccessibleInput)
#include "tst_accessible_input.moc"
