// The start and the end with the real estimate side: a data directory laid out by the
// data tool, working tables made in TMP at start and gone at Exit; none at all after a
// third wrong start password.
#include <QMdiArea>
#include <QtTest>
#include <filesystem>

#include "app/core/passwords.h"
#include "app/ui/mainframe.h"
#include "fake_interaction.h"
#include "support/program.h"

namespace {

int working_tables(const std::string& dir_tmp) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_tmp, ec)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".DBF" || ext == ".dbf") ++n;
    }
    return n;
}

}  // namespace

class TestEstimateStart : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::Installation> inst;

    std::unique_ptr<app::kovran> make(apptest::FakeInteraction& ui, std::function<bool(int, const std::string&)> ask) {
        return testsupport::program(*inst, ui, std::move(ask));
    }

private slots:
    void init() {
        inst = std::make_unique<testsupport::Installation>();
        std::string error;
        QVERIFY2(testsupport::lay_out_data(*inst, error), error.c_str());
    }
    void cleanup() { inst.reset(); }

    void working_tables_live_from_start_to_exit() {
        apptest::FakeInteraction ui;
        auto k = make(ui, nullptr);
        QVERIFY(k->start());
        QVERIFY(ui.messages.empty());
        const std::string tmp = inst->t.file("TMP");
        QCOMPARE(working_tables(tmp), 2);
        QVERIFY(k->main_window()->windowTitle().startsWith("Kovran"));
        k->BRINMOOR_EXIT();
        QCOMPARE(working_tables(tmp), 0);
        QVERIFY(std::filesystem::exists(inst->t.file("TMP/tmp.txt")));
    }

    // The windows reach the run's one current estimate through the application object:
    // its code and name, its working tables, and the caption the estimate sets.
    void the_current_estimate_is_reached_through_the_application_object() {
        apptest::FakeInteraction ui;
        auto k = make(ui, nullptr);
        QVERIFY(k->start());
        QVERIFY(k->has_session());
        estimate::CurrentEstimate& est = k->current_estimate();
        QVERIFY(est.has_tables());
        QCOMPARE(est.mkod_est, std::string());
        QCOMPARE(est.mname_est, std::string("NEW VOYAGE"));
        QVERIFY(std::filesystem::exists(est.working_path(est.est_file())));
        QCOMPARE(k->main_window()->windowTitle(), QString("Kovran  <<NEW VOYAGE>>"));
        // A name set by a window shows in the caption at the next full refresh.
        est.mname_est = "OCEAN STAR <wheat> SANTOS-ANTWERP";
        k->refresh_win("ALL");
        QCOMPARE(k->main_window()->windowTitle(), QString("Kovran  <<OCEAN STAR <wheat> SANTOS-ANTWERP>>"));
        // The New command works on the same estimate.
        k->run({app::CommandKind::operation, "new_voy", ""});
        QCOMPARE(est.mname_est, std::string("NEW VOYAGE"));
        QCOMPARE(k->main_window()->windowTitle(), QString("Kovran  <<NEW VOYAGE>>"));
        QVERIFY(ui.messages.empty());
    }

    void third_wrong_password_leaves_no_working_table() {
        inst->change_settings([](app::Settings& s) {
            s.set_level("spr_p_brinmoor", app::level_admin);
            s.set_text("spr_passw", "BOSS");
        });
        apptest::FakeInteraction ui;
        int tries = 0;
        auto k = make(ui, [&](int, const std::string& stored) {
            ++tries;
            return app::password_matches(stored, "GUESS");
        });
        QVERIFY(!k->start());
        QCOMPARE(tries, 3);
        QCOMPARE(working_tables(inst->t.file("TMP")), 0);
        QCOMPARE(k->otoolbar(), nullptr);
    }
};

QTEST_MAIN(TestEstimateStart)
#include "tst_estimate_start.moc"
