// The reference windows in the whole program, started on a data directory the data tool
// laid out: the toolbar's Open and Save As run the estimates window, the References List
// opens as many windows as it is asked for, and the currency-rates command shows its
// browser in show mode.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "app/ui/mainframe.h"
#include "fake_interaction.h"
#include "support/program.h"
#include "reference/ui/controls.h"
#include "reference/ui/view_kls.h"
#include "util/text.h"

using reference::ui::view_kls;

class TestReferenceProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::Installation> inst;
    apptest::FakeInteraction ui;
    std::unique_ptr<app::kovran> k;

    // Acts on the browser once it is up as a modal window; records its caption.
    QString when_shown(std::function<void(view_kls&)> act) {
        auto caption = std::make_shared<QString>();
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [timer, act, caption] {
            if (auto* w = qobject_cast<view_kls*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                *caption = w->windowTitle();
                act(*w);
            }
        });
        timer->start();
        captions_.push_back(caption);
        return {};
    }
    std::vector<std::shared_ptr<QString>> captions_;

private slots:
    void init() {
        inst = std::make_unique<testsupport::Installation>();
        std::string error;
        QVERIFY2(testsupport::lay_out_data(*inst, error), error.c_str());
        k = testsupport::program(*inst, ui);
        QVERIFY(k->start());
        captions_.clear();
    }
    void cleanup() {
        k->BRINMOOR_EXIT();
        k.reset();
        inst.reset();
    }

    void toolbar_save_as_and_open_run_the_estimates_window() {
        auto& est = k->current_estimate();
        QVERIFY(est.mkod_est.empty());
        // Save As under a new name: no question, a new stored estimate, its name in the caption.
        when_shown([](view_kls& w) {
            auto* box = w.findChild<reference::ui::txt*>("TxtName");
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "FIRST TRIAL");
            w.findChild<QPushButton*>("OK")->click();
        });
        k->toolbar_action("ComSave")->trigger();
        QCOMPARE(*captions_.back(), QString("Save Voyage Description"));
        QVERIFY(ui.messages.empty());
        QCOMPARE(est.mkod_est.size(), size_t(4));
        const std::string first = est.mkod_est;
        QVERIFY(k->main_window()->windowTitle().contains("FIRST TRIAL"));

        // A second one, then Open picks the first again by typing its name's first letter.
        when_shown([](view_kls& w) {
            auto* box = w.findChild<reference::ui::txt*>("TxtName");
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "SECOND TRIAL");
            w.findChild<QPushButton*>("OK")->click();
        });
        k->toolbar_action("ComSave")->trigger();
        QVERIFY(est.mkod_est != first);
        when_shown([](view_kls& w) {
            QCOMPARE(w.browser().rows().row_count(), 2);
            QTest::keyClick(w.grid(), Qt::Key_F);
            QTest::keyClick(w.grid(), Qt::Key_Return);
        });
        k->toolbar_action("ComOpen")->trigger();
        QCOMPARE(*captions_.back(), QString("Open Voyage Description"));
        QCOMPARE(est.mkod_est, first);
        QCOMPARE(util::rtrim(est.mname_est), std::string("FIRST TRIAL"));
    }

    void references_list_opens_a_window_each_time_and_rates_show() {
        k->toolbar_action("ComRefList")->trigger();
        k->toolbar_action("ComRefList")->trigger();
        int lists = 0;
        for (auto* sub : k->main_window()->area()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == "ref_list") ++lists;
        QCOMPARE(lists, 2);

        when_shown([](view_kls& w) {
            QVERIFY(!w.findChild<QPushButton*>("OK")->isEnabled());
            QTest::keyClick(w.grid(), Qt::Key_Escape);
        });
        k->toolbar_action("ComCurVal")->trigger();
        QVERIFY(captions_.back()->startsWith("Currency Rates of Exchange to "));
    }
};

QTEST_MAIN(TestReferenceProgram)
#include "tst_reference_program.moc"
