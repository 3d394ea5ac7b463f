// The tool windows offscreen on a laid-out installation with the seed's data: what they
// show when they open, their fields' names, the step rule of the freight table, the credit
// schedule from the window, the running cost window refusing an estimate without a vessel,
// and the Distances chain built from the ports grid by keyboard.
// KOVRAN_SHOTS=DIR saves a picture of each window there (run once more with
// QT_SCALE_FACTOR=2 for the 2x pictures).
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "fake_interaction.h"
#include "support/accessible.h"
#include "support/program.h"
#include "tools/ui/tool_windows.h"

namespace {

void shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("KOVRAN_SHOTS");
    if (dir.isEmpty()) return;
    w->show();
    QCoreApplication::processEvents();
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "_2x" : "_1x";
    w->grab().save(QString(dir) + "/" + name + scale + ".png");
}

void enter(QLineEdit* f, const QString& text) {
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, text);
    QTest::keyClick(f, Qt::Key_Return);
    emit f->editingFinished();  // the field left, as Enter does on screen
}

}  // namespace

using testsupport::act;
using testsupport::set_text;

class TestToolWindows : public QObject, testsupport::StartedProgram<apptest::FakeInteraction> {
    Q_OBJECT

    // The estimate of the seed's demo, as far as these windows read it.
    void demo_estimate() {
        auto& est = k->current_estimate();
        est.voy.set("z_vessel", engine::Value(std::string("SUPRAMAX 58")));
        est.voy.set("run", engine::Value(5500.0));
        engine::Table& c = est.tmp_cargo();
        QVERIFY(c.go_top());
        QVERIFY(c.replace({{"ccarg", engine::Value(std::string("STEAM COAL"))},
                           {"cqty", engine::Value(55000.0)},
                           {"cunit", engine::Value(std::string("MT"))},
                           {"frtcur", engine::Value(std::string("USD"))},
                           {"frtrat", engine::Value(24.5)},
                           {"frtun", engine::Value(std::string("MT"))},
                           {"grfrt", engine::Value(1347500.0)},
                           {"compct", engine::Value(3.75)}}));
    }

private slots:
    void init() {
        const std::string error = start_program();
        QVERIFY2(error.empty(), error.c_str());
    }
    void cleanup() { end_program(); }

    void the_freight_window_opens_with_both_tables_and_keeps_the_step_rule() {
        demo_estimate();
        k->toolbar_action("ComTch")->trigger();
        auto* w = qobject_cast<tools::ui::tch_frt*>(k->slot("Tch_frt"));
        QVERIFY(w);
        QCOMPARE(w->ListCargo->model()->rowCount(), 1);
        QCOMPARE(w->EdF_T->model()->rowCount(), 12);
        QCOMPARE(w->EdT_F->model()->rowCount(), 12);
        QCOMPARE(w->TxtF->text(), QString("27.25"));  // the table's 12th rate: Enter continues from it
        QCOMPARE(w->TxtFcur1->text(), QString("USD"));
        QCOMPARE(w->EdF_T->model()->index(0, 0).data().toString().trimmed(), QString("24.50"));
        // A step of 200.00 on a per-unit rate becomes 0.25 at the next table, which starts
        // where the last one ended.
        enter(w->TxtStepF, "200");
        QCOMPARE(w->TxtStepF->text(), QString("0.25"));
        QCOMPARE(w->EdF_T->model()->index(1, 0).data().toString().trimmed(), QString("27.50"));
        for (const char* name : {"TxtF", "TxtStepF", "TxtT", "TxtStepT", "ListCargo", "EdF_T", "EdT_F", "ComPrint", "ComPreview"}) {
            auto* c = w->findChild<QWidget*>(name);
            QVERIFY2(c && !c->accessibleName().isEmpty(), name);
        }
        shot(w, "tch_frt");
    }

    void the_credit_window_lays_out_the_schedule() {
        demo_estimate();
        k->toolbar_action("ComBank")->trigger();
        auto* w = qobject_cast<tools::ui::credit*>(k->slot("Credit"));
        QVERIFY(w);
        QCOMPARE(w->TxtRun->text(), QString("5500.00"));
        enter(w->TxtEquiv, "5510");
        QCOMPARE(w->TxtNet30->text(), QString("300.00"));
        enter(w->TxtTotCredit, "900");
        enter(w->TxtPercent, "12");
        w->OptMax->click();
        QVERIFY(!w->TxtYear->isEnabled());
        w->ComRecalk->click();
        QCOMPARE(w->ListCredit->model()->rowCount(), 4);
        QCOMPARE(w->TxtYear->text(), QString("0.33"));
        QCOMPARE(w->TxtTotPercent->text(), QString("22.50"));  // interest in the last month too
        QVERIFY(ui->messages.empty());
        // A monthly net below the first month's interest: refused, the schedule empty.
        enter(w->TxtTotCredit, "90000");
        w->ComRecalk->click();
        QCOMPARE(w->ListCredit->model()->rowCount(), 0);
        QCOMPARE(ui->messages.back().text, std::string("Monthly Net is Less Than Credit Percent ..."));
        w->ComRecalk->setFocus();
        shot(w, "credit");
    }

    // The same schedule from values set through the accessibility interface: each taken as
    // typed, the option toggled, Recalculate pressed.
    void the_credit_window_is_driven_through_the_accessibility_interface() {
        demo_estimate();
        k->toolbar_action("ComBank")->trigger();
        auto* w = qobject_cast<tools::ui::credit*>(k->slot("Credit"));
        QVERIFY(w);
        set_text(w->TxtEquiv, "5510");
        QCOMPARE(w->TxtNet30->text(), QString("300.00"));
        set_text(w->TxtTotCredit, "900");
        set_text(w->TxtPercent, "12");
        act(w->OptMax, QAccessibleActionInterface::toggleAction());
        QVERIFY(w->OptMax->isChecked());
        QVERIFY(!w->TxtYear->isEnabled());
        act(w->ComRecalk, QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(w->ListCredit->model()->rowCount(), 4);
        QCOMPARE(w->TxtYear->text(), QString("0.33"));
        QCOMPARE(w->TxtTotPercent->text(), QString("22.50"));
        QVERIFY(ui->messages.empty());
        // Into the field with the focus: taken when the field is left.
        QApplication::setActiveWindow(w->window());
        w->TxtEquiv->setFocus();
        QTRY_VERIFY(w->TxtEquiv->hasFocus());
        set_text(w->TxtEquiv, "5520");
        QCOMPARE(w->TxtNet30->text(), QString("300.00"));
        QTest::keyClick(w->TxtEquiv, Qt::Key_Tab);
        QCOMPARE(w->TxtNet30->text(), QString("600.00"));
    }

    void the_running_cost_window_needs_a_vessel() {
        k->menu_action("Vessel's Running Cost")->trigger();
        QVERIFY(!k->slot("Ves_cost"));
        QCOMPARE(ui->messages.back().text, std::string("Select Vessel, Please ..."));
        demo_estimate();
        k->menu_action("Vessel's Running Cost")->trigger();
        auto* w = qobject_cast<tools::ui::ves_cost*>(k->slot("Ves_cost"));
        QVERIFY(w);
        QCOMPARE(w->Ref_callVes->text(), QString("SUPRAMAX 58"));
        QCOMPARE(w->TxtTotDs->text(), QString("30"));
        const double total = w->TxtTotAmo->text().toDouble();
        QCOMPARE(w->TxtRunCost->text().toDouble(), std::round(total / 30 * 100) / 100);
        // ADD through the editor: the list is read again and the new line selected.
        w->run_editor = [](const std::string&, const std::string&) { return std::string(); };
        w->add_line();
        QCOMPARE(w->tabs->currentIndex(), 0);
        shot(w, "ves_cost");
    }

    void the_distances_chain_is_built_from_the_ports_grid() {
        auto* tables = k->current_estimate().context().tables;
        auto add = [&](const char* logical, std::vector<std::pair<std::string, engine::Value>> values) {
            auto t = tables->open(logical);
            QVERIFY(t && tables->add_rec(*t));
            QVERIFY(t->replace(values));
        };
        add("PORTS", {{"kod_port", engine::Value(std::string("QQQ1"))}, {"name_port", engine::Value(std::string("SINGAPORE"))}});
        add("PORTS", {{"kod_port", engine::Value(std::string("QQQ2"))}, {"name_port", engine::Value(std::string("TABONEO"))}});
        add("DISTPORT", {{"kodp1", engine::Value(std::string("QQQ1"))}, {"kodp2", engine::Value(std::string("QQQ2"))},
                         {"distance", engine::Value(800.0)}});
        tools::ui::distanc d(*k);
        d.show();
        d.grid_kls1->setFocus();
        QTest::keyClicks(d.grid_kls1, "SINGAP");
        QCOMPARE(d.ref_find->text(), QString("SINGAP"));
        QTest::keyClick(d.grid_kls1, Qt::Key_Return);
        QTest::keyClicks(d.grid_kls1, "TABON");
        QTest::keyClick(d.grid_kls1, Qt::Key_Return);
        QCOMPARE(d.ListPorts->model()->rowCount(), 2);
        QCOMPARE(d.TxtviewFrom->text(), QString("SINGAPORE"));
        QCOMPARE(d.TxtviewTo->text().left(7), QString("TABONEO"));
        QVERIFY(d.TxtviewSum->text().toDouble() > 0);  // the seed's distance
        QVERIFY(d.Grid1->model()->rowCount() > 0);
        QVERIFY(ui->messages.empty());
        shot(&d, "distanc");
        d.ListPorts->setFocus();
        QTest::keyClick(d.ListPorts, Qt::Key_Delete);
        QCOMPARE(d.ListPorts->model()->rowCount(), 1);
        QCOMPARE(d.TxtviewSum->text(), QString("0"));
    }
};

QTEST_MAIN(TestToolWindows)
#include "tst_tool_windows.moc"
