// The calculation's questions answered in the estimate windows, under the real offscreen
// Qt: a rate of exchange the tables lack comes up once in rate_ex, and SAVE keeps it as the
// day's rate; a distance the table lacks comes up in ask_dist with its two ports fixed, OK
// using it once and SAVE storing it; the Voyage Currency Rates window lists the rate fixed,
// and a rate typed there is stored and used by the next calculation.

#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "app/ui/qt_interaction.h"
#include "calc/dist.h"
#include "calc/roe.h"
#include "calc_fixture.h"
#include "windows/ask_dist_window.h"
#include "windows/model/results_model.h"
#include "windows/rate_ex.h"
#include "windows/voycur_window.h"

using calc_testing::CalcSeat;

namespace {

// Acts in the next modal window as a person does: `act` gets it once it is up.
template <class W>
void when_up(std::function<void(W&)> act, int* seen) {
    QTimer::singleShot(0, [act, seen] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w) {
            when_up<W>(act, seen);
            return;
        }
        ++*seen;
        act(*w);
    });
}

void shot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("KOVRAN_SHOTS");
    if (!dir.isEmpty()) w.grab().save(dir + "/" + name + ".png");
}

void retype(QLineEdit* f, const QString& text) {
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, text);
}

}  // namespace

class TestQuestionWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<CalcSeat> seat;
    std::unique_ptr<app::QtInteraction> qt;

private slots:
    void init() {
        seat = std::make_unique<CalcSeat>();
        qt = std::make_unique<app::QtInteraction>();
        qt->set_rate_window([](const data::RateRequest& r, QWidget* p) { return windows::ask_rate(r, p); });
        qt->set_distance_window(
            [this](const data::DistanceRequest& r, QWidget* p) { return windows::ask_distance(r, seat->access, p); });
        seat->ctx.ui = qt.get();
    }
    void cleanup() {
        seat.reset();
        qt.reset();
    }

    void a_missing_rate_is_asked_once_and_save_keeps_it() {
        seat->add_rate("GBP", engine::Date{seat->today.jdn - 30}, 1.25);
        int seen = 0;
        when_up<windows::rate_ex>(
            [](windows::rate_ex& w) {
                QCOMPARE(w.windowTitle(), QString("Currency Rates"));
                QCOMPARE(w.findChild<QLineEdit*>("TxtCur")->text(), QString("GBP"));
                QCOMPARE(w.findChild<QLineEdit*>("TxtBase")->text(), QString(calc_testing::kBase));
                QCOMPARE(w.findChild<QLineEdit*>("TxtDate")->text(), QString("21.12.2026"));
                QCOMPARE(w.findChild<QLineEdit*>("TxtSuggest")->text(), QString("1.25000000000"));
                QCOMPARE(w.findChild<QLineEdit*>("TxtSuggestDate")->text(), QString("21.11.2026"));
                QCOMPARE(w.TxtRate->text(), QString("1.25000000000"));
                retype(w.TxtRate, "1.27123456789");
                shot(w, "rate_ex");
                QTest::mouseClick(w.findChild<QPushButton*>("ComSave"), Qt::LeftButton);
            },
            &seen);
        QCOMPARE(calc::get_roe(*seat->est, "GBP", seat->today), 1.27123456789);
        QCOMPARE(seen, 1);
        // Fixed for the estimate: not asked again.
        QCOMPARE(calc::get_roe(*seat->est, "GBP", seat->today), 1.27123456789);
        windows::voycur rates{windows::Host(*seat->est, seat->access)};
        QCOMPARE(rates.model().rows().size(), size_t(1));
        QCOMPARE(rates.windowTitle(), QString("Voyage Currency Rates to USD"));
        // SAVE kept it as the day's rate: another estimate finds it without asking.
        auto curval = seat->tables.open("CURVAL");
        QVERIFY(curval);
        auto found = curval->seek(std::string("GBP") + calc::roe_date_key(seat->today));
        QVERIFY(found && *found);
        QCOMPARE(curval->get("val_cur")->number(), 1.27123456789);
    }

    void a_missing_distance_is_asked_with_its_ports_fixed() {
        seat->add_port("ROTT", "ROTTERDAM");
        seat->add_port("HAMB", "HAMBURG");
        int seen = 0;
        const auto answer = [](const char* miles, const char* button) {
            return [miles, button](windows::ask_dist_window& w) {
                QCOMPARE(w.windowTitle(), QString("Ports Distances "));
                QCOMPARE(w.ref_callP1->ref_name()->text(), QString("ROTTERDAM"));
                QCOMPARE(w.Ref_callP2->ref_name()->text(), QString("HAMBURG"));
                QVERIFY(!w.ref_callP1->isEnabled());
                QCOMPARE(w.findChild<QPushButton*>("ComClose")->text(), QString("OK"));
                retype(w.TxDist, miles);
                shot(w, "ask_dist");
                QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
            };
        };
        when_up<windows::ask_dist_window>(answer("300", "ComClose"), &seen);
        QCOMPARE(calc::DISP12(seat->ctx, "ROTT", "HAMB", std::nullopt, true), 300.0);
        QCOMPARE(calc::DISP12(seat->ctx, "ROTT", "HAMB"), 0.0);  // OK stored nothing
        when_up<windows::ask_dist_window>(answer("305", "ComSave"), &seen);
        QCOMPARE(calc::DISP12(seat->ctx, "ROTT", "HAMB", std::nullopt, true), 305.0);
        QCOMPARE(calc::DISP12(seat->ctx, "HAMB", "ROTT"), 305.0);
        QCOMPARE(seen, 2);
    }

    // Distances New: the two ports typed by name in their lookup fields show the stored
    // distance of the pair; SAVE stores a new one for it and the window stays open.
    void distances_new_takes_ports_typed_in_lookups() {
        seat->add_port("ROTT", "ROTTERDAM");
        seat->add_port("HAMB", "HAMBURG");
        seat->add_distance("HAMB", "ROTT", 305);
        const data::DistanceRequest request = calc::free_distance_entry(seat->ctx);
        windows::ask_dist_window w(request, seat->access);
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.isActiveWindow());
        QCOMPARE(w.windowTitle(), QString("New Distances"));
        QVERIFY(w.ref_callP1->isEnabled());
        const auto enter = [](QLineEdit* f, const QString& text) {
            f->setFocus(Qt::TabFocusReason);
            f->selectAll();
            QTest::keyClicks(f, text);
            QTest::keyClick(f, Qt::Key_Return);
        };
        enter(w.ref_callP1->ref_name(), "rotterdam");
        QCOMPARE(w.model().mp1(), std::string("ROTT"));
        QCOMPARE(w.TxDist->value(), 0.0);
        enter(w.Ref_callP2->ref_name(), "HAMBURG");
        QCOMPARE(w.TxDist->value(), 305.0);
        enter(w.Ref_callP2->ref_name(), "ZANZIBAR");  // not a port: the pair stays
        QCOMPARE(w.Ref_callP2->ref_name()->text(), QString("HAMBURG"));
        enter(w.TxDist, "310");
        QTest::mouseClick(w.findChild<QPushButton*>("ComSave"), Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(calc::DISP12(seat->ctx, "ROTT", "HAMB"), 310.0);
    }

    // A rate typed in the Voyage Currency Rates window is the estimate's rate at once: the
    // list and the stored rate take it, and the next calculation converts with it.
    void a_rate_typed_in_voycur_is_stored_and_used() {
        seat->fix_rate("EUR", 1.08);
        seat->fix_rate("GBP", 1.25);
        seat->point(1, {{"cport", "ROTTERDAM"}, {"stat", "L"}, {"pexp_am", 1000.0}, {"pexp_cur", "GBP"}});
        windows::ResultsModel before(*seat->est);
        before.resultsm();
        QCOMPARE(before.value("TxtPortCost"), 1250.0);

        windows::voycur rates{windows::Host(*seat->est, seat->access)};
        rates.show();
        rates.activateWindow();
        QApplication::setActiveWindow(&rates);
        QTRY_VERIFY(rates.isActiveWindow());
        auto* list = rates.findChild<QTableView*>("ListROE");
        auto* roe = rates.findChild<QLineEdit*>("TxtROE");
        QVERIFY(list && roe);
        // The second row, GBP, chosen from the keyboard.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(rates.findChild<QLineEdit*>("TxtCUR")->text(), QString("GBP"));
        QCOMPARE(roe->text(), QString("1.250000000"));
        roe->setFocus(Qt::TabFocusReason);
        roe->selectAll();
        QTest::keyClicks(roe, "1.3125");
        QTest::keyClick(roe, Qt::Key_Return);
        QCOMPARE(rates.model().rows()[1].rate, 1.3125);
        QCOMPARE(QString::fromStdString(rates.model().row_text(1)[1]).trimmed(), QString("1.31250000000"));
        QCOMPARE(rates.model().rows()[0].rate, 1.08);  // the other currency untouched
        shot(rates, "voycur");

        auto curvest = seat->tables.open("CURVEST");
        QVERIFY(curvest);
        auto found = curvest->seek(std::string("    GBP"));
        QVERIFY(found && *found);
        QCOMPARE(curvest->get("val_cur")->number(), 1.3125);
        curvest.reset();
        windows::ResultsModel after(*seat->est);
        after.resultsm();
        QCOMPARE(after.value("TxtPortCost"), 1312.5);
        QCOMPARE(seat->ui.count(data::testing::FakeInteraction::Kind::ask_rate), 0);
    }
};

QTEST_MAIN(TestQuestionWindows)
#include "tst_question_windows.moc"
