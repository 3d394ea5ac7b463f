// The application object under the real (offscreen) Qt: the start sequence, the window
// registry, prev_close around modal windows, and the ways the program ends.
#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "app/core/admin_model.h"
#include "app/core/passwords.h"
#include "app/core/usersettings.h"
#include "app/ui/admin.h"
#include "app/ui/estimate_window.h"
#include "app/ui/kovran.h"
#include "app/ui/mainframe.h"
#include "app/ui/passw.h"
#include "fake_interaction.h"
#include "support/installation.h"

using apptest::FakeInteraction;

namespace {

// A small window in place of an estimate or tool window that is not built yet.
QWidget* stand_in(const QString& name) {
    auto* w = new QLabel("stand-in " + name);
    // windows_named() looks for this prefix and name, and some tests spell it out, so they must
    // change together.
    w->setObjectName("standin_" + name);
    w->resize(200, 100);
    return w;
}

// The estimate session with the start steps recorded in place of a data directory.
class RecordingSession : public app::EstimateSession {
public:
    // The list belongs to the test and is held by reference, so it must outlive the session.
    RecordingSession(data::Interaction& ui, const app::SessionSettings& s, std::vector<std::string>& calls)
        : EstimateSession(ui, s), calls_(calls) {}
    // The base step is not called, so the recorded start needs no tables on disk.
    void upgrade_tables() override { calls_.push_back("upgrade_tables"); }
    // Answers true, as if the working tables had been made.
    bool create_tmpdbf() override {
        calls_.push_back("create_tmpdbf");
        return true;
    }
    // The two texts tell a new voyage with a question from one without; start() is expected to
    // leave plain "new_voy".
    void new_voy(bool ask) override { calls_.push_back(ask ? "new_voy ask" : "new_voy"); }

private:
    std::vector<std::string>& calls_;
};

// A menu text as the person sees it: "&&" shows one "&", a single "&" marks the shortcut letter.
QString shown(const QAction* a) {
    QString t = a->text();
    // The doubled sign is parked as character 1 so that removing the single ones cannot touch it.
    // "Cargo && L/D Ports" becomes "Cargo & L/D Ports", and "&Voyage" becomes "Voyage".
    t.replace("&&", QChar(1));
    t.remove('&');
    return t.replace(QChar(1), '&');
}

// An estimate window that writes down what it was told.
class HearingWindow : public QLabel, public app::EstimateWindow {
public:
    // Keeps a reference to the shared list, so several windows write into one and the order
    // between them can be checked.
    explicit HearingWindow(std::vector<std::string>& heard, std::string name) : heard_(heard), name_(std::move(name)) {}
    void refresh(estimate::Refresh what) override {
        // Whatever is not a full refresh is written as RES, so a change of rates also reads "rates
        // RES".
        heard_.push_back(name_ + (what == estimate::Refresh::all ? " ALL" : " RES"));
    }

private:
    std::vector<std::string>& heard_;
    std::string name_;
};

}  // namespace

// init() lays out a fresh installation for each test. The test then calls make() itself, and
// start() where it needs the whole sequence, so that settings can be changed and the password
// question replaced beforehand. Ending the loop, ending at once and opening the help are handed in
// as functions that only count or note the call, which lets a test look at the application after
// it has "ended".
class TestKovran : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::Installation> inst;
    // The application gets a raw pointer to this object. It is declared before k so that it is
    // destroyed after it.
    std::unique_ptr<FakeInteraction> ui;
    std::unique_ptr<app::kovran> k;
    // Counts the requests to end the event loop, the way out used by Exit and by a confirmed
    // close.
    int loop_ended = 0;
    // Counts the requests to end at once, the way out after the third wrong start password.
    int ended_at_once = 0;
    std::vector<std::string> calls;
    QStringList help_opened;

    // `ask` stands for the password window; without it the real one asks.
    void make(std::function<bool(int level, const std::string& stored)> ask = nullptr) {
        ui = std::make_unique<FakeInteraction>();
        // One test object serves all the tests, so the counts of the test before must be cleared.
        loop_ended = ended_at_once = 0;
        calls.clear();
        app::kovran::Setup setup;
        setup.where = inst->where;
        setup.user_name = "TESTER";
        setup.home = inst->home;
        setup.ui = ui.get();
        setup.end_loop = [this] { ++loop_ended; };
        setup.end_at_once = [this] { ++ended_at_once; };
        setup.open_help = [this](const QString& path) { help_opened << path; };
        setup.ask_password = std::move(ask);
        // The application calls this when it needs a session, so a start that stops at the
        // password leaves calls empty. The ui parameter hides the member of the same name.
        setup.make_session = [this](data::Interaction& ui, const app::SessionSettings& s) {
            return std::make_unique<RecordingSession>(ui, s, calls);
        };
        k = std::make_unique<app::kovran>(std::move(setup));
        // The name is copied into the maker because that runs later, when a window is wanted.
        // Tch_frt is left out on purpose of the rows and checks below that need a window which
        // cannot be opened.
        for (const char* name : {"ves_d", "car_ld", "route_t", "ref_list", "results"})
            k->register_window(name, {[n = QString(name)](app::kovran&, const QString&) { return stand_in(n); }, false});
    }
    QMdiArea* area() { return k->main_window()->area(); }
    // Counts the sub-windows of this name that are not hidden, minimised ones included. The
    // comparison is exact, so callers pass the lower case name used for registering.
    int windows_named(const QString& name) {
        int n = 0;
        for (auto* sub : area()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == "standin_" + name && !sub->isHidden()) ++n;
        return n;
    }

private slots:
    void init() {
        inst = std::make_unique<testsupport::Installation>();
        // Relative paths now resolve inside this test's own directory and not where the program
        // was started.
        QDir::setCurrent(QString::fromStdString(inst->t.str()));
    }
    void cleanup() {
        // The application goes before the installation, whose directory it still uses.
        k.reset();
        inst.reset();
    }

    void start_opens_the_three_estimate_windows() {
        make();
        QVERIFY(k->start());
        QVERIFY(ui->messages.empty());
        // Tables are upgraded before the working ones are made, and the new voyage comes last,
        // with no question asked.
        QCOMPARE(calls, (std::vector<std::string>{"upgrade_tables", "create_tmpdbf", "new_voy"}));
        QVERIFY(k->otoolbar() && k->otoolbar()->isVisible());
        // This is Qt's own object name for the button that opens the part of a toolbar that does
        // not fit.
        auto* more = k->otoolbar()->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY(more);
        QCOMPARE(more->accessibleName(), QString("More Buttons"));
        QVERIFY(k->main_window()->menuBar()->isVisible());
        // The recorded new_voy() refreshes nothing, so the caption has no voyage name yet. After a
        // full refresh it reads "Kovran  <<NEW VOYAGE>>".
        QCOMPARE(k->main_window()->windowTitle(), QString("Kovran "));
        QCOMPARE(k->nforminstancecount(), 1);
        // Creation order tells which window start() opened first: ves_d stands at 0 and route_t at
        // 2.
        const auto subs = area()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 3);
        QCOMPARE(subs[0]->widget()->objectName(), QString("standin_ves_d"));
        QCOMPARE(subs[2]->widget()->objectName(), QString("standin_route_t"));
        QVERIFY(k->main_window()->area()->banner.visible);
        QCOMPARE(k->main_window()->area()->banner.caption.trimmed(), QString("Nordic Bulk Chartering"));
        QVERIFY(!k->main_window()->area()->logo.picture.isNull());
        // First run: the per-user file now holds the size the window was given.
        app::UserSettings user(k->run_values().home_mem);
        // The file is read from disk by a second object, so the check covers what was written. A
        // missing width gives 0 and fails the comparison.
        QVERIFY(user.read());
        QCOMPARE(user.values().number("usr_scr_width").value_or(0), double(k->main_window()->width()));
        QVERIFY(!k->main_window()->isMaximized());
    }

    void dosinglform_results_data() {
        QTest::addColumn<QString>("name");
        // True asks for the opposite of opening: an open window is closed and a closed one is left
        // alone.
        QTest::addColumn<bool>("notopen");
        QTest::addColumn<QString>("before");  // "open", "minimised" or "closed"
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("windows_after");
        QTest::newRow("closed opens") << "Route_t" << false << "closed" << "OPEN" << 1;
        QTest::newRow("open shows") << "Route_t" << false << "open" << "SHOW" << 1;
        // The registry finds the window whatever the case of the name, so it is shown again and no
        // second one opens.
        QTest::newRow("name in other case") << "ROUTE_T" << false << "open" << "SHOW" << 1;
        QTest::newRow("minimised shows normal") << "route_t" << false << "minimised" << "SHOW" << 1;
        QTest::newRow("notopen closes") << "Route_t" << true << "open" << "CLOSE" << 0;
        // An empty result means nothing was done. Here there is no window to close; in the next
        // row there is no maker for the name.
        QTest::newRow("notopen on closed") << "Route_t" << true << "closed" << "" << 0;
        QTest::newRow("not built yet") << "Tch_frt" << false << "closed" << "" << 0;
    }
    void dosinglform_results() {
        QFETCH(QString, name);
        QFETCH(bool, notopen);
        QFETCH(QString, before);
        QFETCH(QString, result);
        QFETCH(int, windows_after);
        make();
        // start() is not run here, so no estimate window is open beforehand and the counts begin
        // at zero.
        k->main_window()->show();
        const std::string window = name.toStdString();
        // The earlier state is reached through dosinglform() itself, which must answer OPEN the
        // first time.
        if (before != "closed") {
            QCOMPARE(QString::fromStdString(k->dosinglform(window)), QString("OPEN"));
            if (before == "minimised") {
                // The slot holds the inner widget; the sub-window that can be minimised is its
                // parent.
                k->slot(window)->parentWidget()->showMinimized();
                QVERIFY(k->slot(window)->parentWidget()->isMinimized());
            }
        }
        QCOMPARE(QString::fromStdString(k->dosinglform(window, notopen)), result);
        QCOMPARE(windows_named(name.toLower()), windows_after);
        // The slot must be filled exactly when a window is there: null after CLOSE and after the
        // empty results.
        QCOMPARE(k->slot(window) != nullptr, windows_after == 1);
        if (windows_after == 1) {
            auto* sub = qobject_cast<QMdiSubWindow*>(k->slot(window)->parentWidget());
            QVERIFY(!sub->isMinimized());
            // Both OPEN and SHOW must leave the window active, and a minimised one must be back to
            // normal.
            QCOMPARE(area()->activeSubWindow(), sub);
        }
    }

    void a_name_without_slot_opens_anew_each_time() {
        make();
        k->main_window()->show();
        // With no slot to remember the first window, the second call cannot answer SHOW. Two calls
        // give two windows, and the slot still reads null.
        QCOMPARE(QString::fromStdString(k->dosinglform("REF_LIST")), QString("OPEN"));
        QCOMPARE(QString::fromStdString(k->dosinglform("REF_LIST")), QString("OPEN"));
        QCOMPARE(windows_named("ref_list"), 2);
        QCOMPARE(k->slot("REF_LIST"), nullptr);
        k->run({app::CommandKind::window, "REF_LIST", ""});  // the toolbar's and the menu's command
        QCOMPARE(windows_named("ref_list"), 3);
    }

    void a_window_of_fixed_size_has_no_maximise_and_keeps_its_size() {
        make();
        k->register_window("fixed", {[](app::kovran&, const QString&) {
                                         auto* w = stand_in("fixed");
                                         auto* lay = new QVBoxLayout(w);
                                         // This constraint pins the widget to its layout's size
                                         // hint. The sub-window is expected to follow it: no
                                         // maximise button, and no effect from the resize below.
                                         lay->setSizeConstraint(QLayout::SetFixedSize);
                                         lay->addWidget(new QLineEdit(w));
                                         return w;
                                     },
                                     false});
        k->main_window()->show();
        QCOMPARE(QString::fromStdString(k->dosinglform("fixed")), QString("OPEN"));
        QMdiSubWindow* sub = nullptr;
        for (auto* each : area()->subWindowList())
            if (each->widget()->objectName() == "standin_fixed") sub = each;
        QVERIFY(sub);
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QSize before = sub->size();
        // Asks for 200 pixels more each way; the size read before must still hold.
        sub->resize(before + QSize(200, 200));
        QCOMPARE(sub->size(), before);
        // A window that may be resized keeps its maximise.
        k->dosinglform("Route_t");
        QVERIFY(qobject_cast<QMdiSubWindow*>(k->slot("Route_t")->parentWidget())->windowFlags() &
                Qt::WindowMaximizeButtonHint);
    }

    void a_window_closed_by_its_user_leaves_its_slot_null() {
        make();
        k->main_window()->show();
        k->dosinglform("Results");
        QWidget* results = k->slot("results");
        QVERIFY(results);
        // No event loop runs between this and the next check, so the slot has to be emptied during
        // the close itself and not by a later deletion.
        results->parentWidget()->close();
        QCOMPARE(k->slot("results"), nullptr);
        // With the slot empty the window is made anew, so the answer is OPEN and not SHOW.
        QCOMPARE(QString::fromStdString(k->dosinglform("Results")), QString("OPEN"));
    }

    void open_and_save_as_are_reached_from_the_keyboard() {
        make();
        QVERIFY(k->start());
        std::vector<std::string> ran;
        // The operations are replaced by recorders, so the keys can be tried without a file
        // dialog.
        k->estimate_ops.open_voy = [&] { ran.push_back("open"); };
        k->estimate_ops.save_voy = [&](const std::string& mode) { ran.push_back(mode); };
        // Shortcuts work in the active window only, so the keys must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(k->main_window()));
        QTest::keyClick(k->main_window(), Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(k->main_window(), Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S runs Save As: the mode handed over is SAVE_AS.
        QCOMPARE(ran, (std::vector<std::string>{"open", "SAVE_AS"}));
        // Not while a modal window is up: the toolbar is off then, its keys too.
        QDialog dialog(k->main_window());
        dialog.setModal(true);
        dialog.open();
        QTest::keyClick(&dialog, Qt::Key_O, Qt::ControlModifier);
        dialog.close();
        // Still the two entries from before, so the key pressed in the dialog ran nothing.
        QCOMPARE(ran.size(), size_t(2));
    }

    void modal_window_disables_toolbar_and_close_box() {
        make();
        QVERIFY(k->start());
        QDialog dialog(k->main_window());
        dialog.setModal(true);
        // open() returns at once, unlike exec(), so the main window can be examined while the
        // dialog is up.
        dialog.open();
        for (QAction* a : k->otoolbar()->actions()) QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!k->close_allowed());
        // close() returns false when the window refuses to close.
        QVERIFY(!k->main_window()->close());
        QVERIFY(k->main_window()->isVisible());
        QVERIFY(ui->messages.empty());  // not even the quit question
        dialog.close();
        // The end of the modal window must give back both the buttons and the close box.
        for (QAction* a : k->otoolbar()->actions()) QVERIFY(a->isEnabled());
        QVERIFY(k->close_allowed());
    }

    void options_from_the_admin_menu_is_modal_and_guarded() {
        make();
        QVERIFY(k->start());
        bool checked = false;
        // The trigger below does not return while the modal window is up. The checks are therefore
        // queued first and run inside its loop, and the click on ComCancel at their end lets the
        // trigger return.
        QTimer::singleShot(0, this, [&] {
            auto* options = qobject_cast<app::admin*>(QApplication::activeModalWidget());
            QVERIFY(options);
            QCOMPARE(options->windowTitle(), QString("Programm & Data Options"));
            // Exit is off as well, so while the options are open neither the toolbar nor the close
            // box can end the program.
            QVERIFY(!k->toolbar_action("ComExit")->isEnabled());
            QVERIFY(!k->toolbar_action("ComRoute")->isEnabled());
            QVERIFY(!k->main_window()->close());
            checked = true;
            options->findChild<QPushButton*>("ComCancel")->click();
        });
        k->menu_action("Options")->trigger();
        // A failed check leaves only the lambda, not the test. This flag shows that the lambda was
        // run and got through its checks.
        QVERIFY(checked);
        QVERIFY(k->toolbar_action("ComExit")->isEnabled());
        QVERIFY(k->close_allowed());
    }

    void options_password_refused_keeps_the_window_closed() {
        // The settings are written before make(), so the application finds the password when it
        // reads them.
        inst->change_settings([](app::Settings& s) {
            s.set_level("spr_p_adm", app::level_admin);
            s.set_text("spr_passw", "BOSS");
        });
        std::vector<int> asked;
        make([&](int level, const std::string& stored) {
            asked.push_back(level);
            return app::password_matches(stored, "WRONG");
        });
        QVERIFY(k->start());
        // The answer is OPEN even though the password is refused. That no window came up is shown
        // by the missing modal widget below.
        QCOMPARE(QString::fromStdString(k->dosinglform("admin")), QString("OPEN"));
        // A single entry shows that start() asked nothing and that a refusal here is not followed
        // by a second try.
        QCOMPARE(asked, std::vector<int>{app::level_admin});
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void three_wrong_start_passwords_end_before_toolbar_banner_and_windows() {
        inst->change_settings([](app::Settings& s) {
            s.set_level("spr_p_brinmoor", app::level_function);
            s.set_text("spr_analis", "OPEN UP");
        });
        int tries = 0;
        make([&](int level, const std::string& stored) {
            // A question at the right level adds 1 and one at another level adds 100. The 3 below
            // thus proves both the number and the level: two right and one other would give 102.
            tries += level == app::level_function ? 1 : 100;
            // This is just the beginning of the stored "OPEN UP", which must not be enough.
            return app::password_matches(stored, "open");  // wrong
        });
        QVERIFY(!k->start());
        QCOMPARE(tries, 3);
        // The program ends at once here. The event loop is not asked to end, so loop_ended stays 0
        // below.
        QCOMPARE(ended_at_once, 1);
        QVERIFY(!k->shutdown_handler_set());
        QCOMPARE(k->otoolbar(), nullptr);
        QVERIFY(!k->main_window()->menuBar()->isVisible());
        QCOMPARE(loop_ended, 0);
        QVERIFY(!k->main_window()->area()->banner.visible);
        QVERIFY(area()->subWindowList().isEmpty());
        // None of the session's start steps ran, since the password comes before them.
        QVERIFY(calls.empty());
        QVERIFY(!k->has_session());  // no working tables were made
        QVERIFY(ui->messages.empty());
    }

    // Before the toolbar exists the start password window can only forbid the close box.
    void start_password_window_forbids_closing_the_main_window() {
        inst->change_settings([](app::Settings& s) {
            s.set_level("spr_p_brinmoor", app::level_admin);
            s.set_text("spr_passw", "BOSS");
        });
        bool checked = false;
        make([&](int level, const std::string& stored) {
            // The real password window is used here, built inside the question so that its
            // position and its effect on the main window can be seen.
            app::passw window(level, stored, k->main_window());
            // exec() below blocks, so the checks and the typing are queued to run inside its loop.
            QTimer::singleShot(0, this, [&] {
                QCOMPARE(QApplication::activeModalWidget(), &window);
                // manhattanLength() adds the distance across to the distance down, so 2 pixels off
                // in both directions still pass.
                QVERIFY((window.frameGeometry().center() - k->main_window()->frameGeometry().center())
                            .manhattanLength() <= 4);  // centred on the main window
                // ... which already stands where it is shown, not at the screen's corner.
                const QRect screen = k->main_window()->screen()->availableGeometry();
                QVERIFY((k->main_window()->geometry().center() - screen.center()).manhattanLength() <= 4);
                QVERIFY(screen.contains(window.frameGeometry()));
                QCOMPARE(k->otoolbar(), nullptr);
                QVERIFY(!k->close_allowed());
                QVERIFY(!k->main_window()->close());
                QVERIFY(ui->messages.empty());  // no quit question either
                // Typed in lower case against the stored "BOSS". start() must still succeed, so
                // the case typed makes no difference in this window.
                QTest::keyClicks(window.field(), "boss");
                QTest::keyClick(window.field(), Qt::Key_Return);
                checked = true;
            });
            // Returns when the Return key sent above has closed the window; granted() then carries
            // the answer to start().
            window.exec();
            return window.granted();
        });
        QVERIFY(k->start());
        QVERIFY(checked);
        // The ban on closing ends with the password window, and the toolbar made afterwards starts
        // with its buttons on.
        QVERIFY(k->close_allowed());
        for (QAction* a : k->otoolbar()->actions()) QVERIFY(a->isEnabled());
        QCOMPARE(area()->subWindowList().size(), 3);
    }

    // The menu bars and toolbar buttons as the program's tables of commands give them.
    void menu_bars_carry_prompt_key_picture_and_state() {
        make();
        QVERIFY(k->start());
        struct Bar {
            const char* prompt;
            const char* key;
            const char* picture;
            bool enabled;
        };
        // One row for each command: its prompt, key, picture and whether it can be chosen. Exit
        // alone has a key; the five commands that change or open voyages are dimmed.
        const Bar bars[] = {
            {"New", "", "new16.bmp", false},          {"Open ...", "", "open16.bmp", false},
            {"Save", "", "save16.bmp", false},        {"Save As ...", "", "save_a16.bmp", false},
            {"Delete ...", "", "delete16.bmp", false}, {"Preview", "", "previe16.bmp", true},
            {"Print", "", "print16.bmp", true},       {"Exit", "Ctrl+Q", "exit_s16.bmp", true},
            {"Route", "", "route16.bmp", true},       {"Cargo & L/D Ports", "", "cargo16.bmp", true},
            {"Vessel", "", "ship16.bmp", true},       {"Voyage Currency Rates", "", "curren16.bmp", true},
            {"Results", "", "result16.bmp", true},    {"FreightRate<->T/CH Equiv", "", "tch_fr16.bmp", true},
            {"Distances Route", "", "dist16.bmp", true}, {"Distances New", "", "dis_ne16.bmp", true},
            {"Vessel's Running Cost", "", "run16.bmp", true}, {"Port Expenses", "", "expens16.bmp", true},
            {"Currency Rates", "", "curren16.bmp", true}, {"Credit", "", "money16.bmp", true},
            {"Options", "", "option16.bmp", true},    {"References List", "", "ref_li16.bmp", true},
        };
        // An icon does not tell which file it came from, so the file names are taken from the
        // command table, by prompt.
        std::map<std::string, std::string> pictures;
        for (const auto& pad : app::main_est())
            for (const auto& bar : pad.bars) pictures[bar.prompt] = bar.picture;
        for (const auto& b : bars) {
            QAction* a = k->menu_action(b.prompt);
            QVERIFY2(a, b.prompt);
            QCOMPARE(shown(a), QString(b.prompt));
            // An empty text makes an empty key sequence, so a command listed without a key must
            // have no shortcut at all.
            QCOMPARE(a->shortcut(), QKeySequence(QString(b.key)));
            QCOMPARE(a->isEnabled(), b.enabled);
            QCOMPARE(QString::fromStdString(pictures[b.prompt]), QString(b.picture));
            // picture() falls back to a standard icon when a file is missing, so an icon that is
            // not null proves nothing about the file. The file itself is looked for.
            QVERIFY2(std::filesystem::exists(inst->t.file("PICT/") + b.picture), b.picture);
            QVERIFY(!a->icon().isNull());
        }
        // The first pad is compared entry by entry, with a dash for each separator, so a command
        // that moves to another group is noticed.
        QStringList voyage;
        for (QAction* a : k->main_window()->menuBar()->actions().first()->menu()->actions())
            voyage << (a->isSeparator() ? "-" : shown(a));
        QCOMPARE(voyage, (QStringList{"New", "Open ...", "Save", "Save As ...", "-", "Delete ...", "-", "Preview",
                                      "Print", "-", "Exit"}));
    }

    void toolbar_buttons_carry_tooltip_and_pictures() {
        make();
        QVERIFY(k->start());
        struct Button {
            const char* tooltip;
            const char* picture;
            const char* disabled;
        };
        const Button buttons[] = {
            {"Open Voyage Details", "open.bmp", "open_ds.bmp"}, {"Save As ...", "save.bmp", "save_ds.bmp"},
            {"Print", "print1.bmp", "pr_ds.bmp"},               {"Preview", "prev1.bmp", "prev1_ds.bmp"},
            {"Cargo & LD Ports", "cargo.bmp", "cargo_ds.bmp"},  {"Route", "route.bmp", "route_ds.bmp"},
            {"Vessel Details", "vessel.bmp", "ves_ds.bmp"},     {"RESULTS", "results.bmp", "resul_ds.bmp"},
            {"T/ CH Equiv <> Freight Rate", "tch_frt.bmp", "tch_ds.bmp"},
            {"Voyages Currency Rates", "cur_voy.bmp", ""},      {"Distances", "dist.bmp", "dist_ds.bmp"},
            {"CurrenciesRates", "currency.bmp", "cur_ds.bmp"},  {"PortExpenses", "disb.bmp", "disb_ds.bmp"},
            {"Exit", "exit_sm.bmp", "exit_ds.bmp"},             {"References List", "ref_list.bmp", "ref_ds.bmp"},
            {"Credit", "bank.bmp", "bank_ds.bmp"},              {"Vessel's Running Cost", "run.bmp", "run_ds.bmp"},
        };
        // Separators are left out here and in the list of actions, so that one index means the
        // same button in all three lists.
        std::vector<const app::ToolButton*> table;
        for (const auto& b : app::toolest())
            if (!b.separator()) table.push_back(&b);
        QList<QAction*> actions;
        for (QAction* a : k->otoolbar()->actions())
            if (!a->isSeparator()) actions << a;
        // The sizes are compared before the loop: a failure leaves the test here, before an index
        // could run past the end.
        QCOMPARE(actions.size(), int(std::size(buttons)));
        QCOMPARE(table.size(), std::size(buttons));
        // Icons cannot be compared directly, so both sides are drawn at 32 by 32 and compared as
        // images.
        auto image = [](const QIcon& icon, QIcon::Mode mode) { return icon.pixmap(32, 32, mode).toImage(); };
        auto file = [this](const std::string& name) { return QIcon(QString::fromStdString(inst->t.file("PICT/" + name))); };
        for (size_t i = 0; i < std::size(buttons); ++i) {
            const auto& b = buttons[i];
            QCOMPARE(actions[int(i)]->toolTip(), QString(b.tooltip));
            QCOMPARE(QString::fromStdString(table[i]->picture), QString(b.picture));
            QCOMPARE(QString::fromStdString(table[i]->disabled_picture), QString(b.disabled));
            // The pictures on the button are the files of the pictures directory.
            const QIcon shown = actions[int(i)]->icon();
            QCOMPARE(image(shown, QIcon::Normal), image(file(b.picture), QIcon::Normal));
            // The disabled state of the button must look like the plain picture of its own file.
            // cur_voy.bmp has no such file; Qt greys the normal picture itself, so there is
            // nothing to compare.
            if (*b.disabled)
                QCOMPARE(image(shown, QIcon::Disabled), image(file(b.disabled), QIcon::Normal));
        }
        // RESULTS shows its own picture while it is held down.
        auto* results = qobject_cast<QToolButton*>(k->otoolbar()->widgetForAction(k->toolbar_action("ComRes")));
        QVERIFY(results);
        const QImage pressed = image(file("results1.bmp"), QIcon::Normal);
        // If the two pictures were alike, the check on the held button would pass without any
        // change of picture.
        QVERIFY(pressed != image(results->icon(), QIcon::Normal));
        // A press without a release keeps the button down while its icon is read.
        QTest::mousePress(results, Qt::LeftButton);
        QCOMPARE(image(results->icon(), QIcon::Normal), pressed);
        QTest::mouseRelease(results, Qt::LeftButton);
        QCOMPARE(image(results->icon(), QIcon::Normal), image(file("results.bmp"), QIcon::Normal));
    }

    void exit_from_the_menu_asks_nothing() {
        make();
        QVERIFY(k->start());
        k->menu_action("Exit")->trigger();
        QVERIFY(ui->messages.empty());
        // The menu's Exit ends the loop exactly once, and without the question that the toolbar's
        // Exit asks.
        QCOMPARE(loop_ended, 1);
        QVERIFY(k->lisclean());
        QVERIFY(area()->subWindowList().isEmpty() || windows_named("route_t") == 0);
        QCOMPARE(k->menu_action("Exit")->shortcut(), QKeySequence("Ctrl+Q"));
        // The size written at the end is the window's.
        app::UserSettings user(k->run_values().home_mem);
        QVERIFY(user.read());
        // The main window still exists after the exit, so its height can be compared with the one
        // read from the file.
        QCOMPARE(user.values().number("usr_scr_height").value_or(0), double(k->main_window()->height()));
    }

    // A size stored on a larger screen is fitted to the available screen, and the window
    // stands on it.
    void a_stored_size_larger_than_the_screen_is_fitted() {
        make();
        {
            // The place of the per-user file is worked out from the same settings, user name and
            // home directory as the application has, so the size lands in the file that start()
            // reads.
            app::Settings s;
            s.read(inst->fil_mem);
            const auto run = app::init_public(s, "TESTER", inst->home, 2026);
            app::UserSettings user(run.home_mem);
            // Stored before start(), so the oversized values are there when the main window is
            // given its size.
            QVERIFY(user.store_size({5000, 4000}));
        }
        QVERIFY(k->start());
        const QRect screen = k->main_window()->screen()->availableGeometry();
        QVERIFY(k->main_window()->width() <= screen.width());
        QVERIFY(k->main_window()->height() <= screen.height());
        // The whole window must lie on the screen. A window that is small enough but placed too
        // far right or down fails here.
        QVERIFY(screen.contains(k->main_window()->geometry()));
    }

    // The edit popup's keys reach the text field that has the focus, in a window of the
    // main frame and in a dialog alike; Ctrl+R is Redo.
    void ctrl_r_redoes_in_text_fields() {
        make();
        QVERIFY(k->start());
        auto* field = new QLineEdit;
        field->setObjectName("probe");
        // The field was made without a parent; the sub-window made for it takes it over.
        QMdiSubWindow* sub = area()->addSubWindow(field);
        sub->show();
        k->main_window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k->main_window()));
        field->setFocus();
        QTest::keyClicks(field, "abc");
        // Letters typed in a row count as one undo step, so a single Ctrl+Z empties the field and
        // a single redo brings back all three.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), QString());
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(field->text(), QString("abc"));

        // A modal window shadows the main window's shortcuts: Redo still reaches its fields.
        QDialog dialog(k->main_window());
        auto* in_dialog = new QLineEdit(&dialog);
        auto* spin = new QDoubleSpinBox(&dialog);
        spin->move(0, 40);
        // The texts are gathered while the dialog runs and compared after it has closed.
        QStringList seen;
        // Queued before exec(), which blocks until accept() at the end of this function.
        QTimer::singleShot(0, this, [&] {
            in_dialog->setFocus();
            QTest::keyClicks(in_dialog, "xy");
            QTest::keyClick(in_dialog, Qt::Key_Z, Qt::ControlModifier);
            seen << in_dialog->text();
            QTest::keyClick(in_dialog, Qt::Key_R, Qt::ControlModifier);
            seen << in_dialog->text();
            // A spin box has the focus itself but leaves the editing to a line edit inside it, so
            // Redo has to reach that inner field.
            spin->setFocus();
            // With everything selected the 7 replaces the number. Undo then brings back "0.00" and
            // redo gives "7".
            spin->selectAll();
            QTest::keyClicks(spin, "7");
            QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier);
            seen << spin->text();
            QTest::keyClick(spin, Qt::Key_R, Qt::ControlModifier);
            seen << spin->text();
            dialog.accept();
        });
        dialog.exec();
        // In order: the line edit after undo and redo, then the spin box after undo and redo.
        QCOMPARE(seen, (QStringList{"", "xy", "0.00", "7"}));
    }

    // F10 and Alt with a pad's first letter open the menu bar from the keyboard; prompts
    // show as written, "&" included.
    void the_menu_bar_is_reached_from_the_keyboard() {
        make();
        QVERIFY(k->start());
        QMenuBar* bar = k->main_window()->menuBar();
        k->main_window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k->main_window()));
        QTest::keyClick(k->main_window(), Qt::Key_F10);
        QCOMPARE(bar->activeAction(), bar->actions().first());
        // Sent twice, since the first Escape may close a menu and leave the bar itself active.
        QTest::keyClick(bar, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        // A popup may close a little after the key, so this check waits for it. The next part
        // needs a state with no menu open.
        QTRY_VERIFY(!QApplication::activePopupWidget());

        // The D comes from the pad's text "&Details"; the popup's object name proves that this pad
        // opened and no other.
        QTest::keyClick(k->main_window(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QString("men_details"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());

        QAction* cargo = k->menu_action("Cargo & L/D Ports");
        QVERIFY(cargo);
        // The sign is doubled in the action's text because Qt takes a single one as a shortcut
        // mark and does not show it.
        QCOMPARE(cargo->text(), QString("Cargo && L/D Ports"));
        QCOMPARE(shown(cargo), QString("Cargo & L/D Ports"));
    }

    void ctrl_q_ends_without_a_question() {
        make();
        QVERIFY(k->start());
        k->main_window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k->main_window()));
        // This is the shortcut of the menu's Exit, so it ends the program with no question, unlike
        // the close box.
        QTest::keyClick(k->main_window(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(ui->messages.empty());
        QCOMPARE(loop_ended, 1);
    }

    void close_box_and_toolbar_exit_ask_and_no_keeps_everything_data() {
        // The close box and the toolbar's Exit must behave alike, so one test body runs once for
        // each.
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("close box") << false;
        QTest::newRow("toolbar Exit") << true;
    }
    void close_box_and_toolbar_exit_ask_and_no_keeps_everything() {
        QFETCH(bool, toolbar);
        make();
        QVERIFY(k->start());
        auto quit = [&] {
            if (toolbar) k->toolbar_action("ComExit")->trigger();
            else k->main_window()->close();
        };
        // The first attempt is answered No. All the checks up to the next answer make sure that
        // nothing was closed or ended by it.
        ui->answers = {data::Answer::no};
        quit();
        // Exactly one question is asked. Its text, title, icon and buttons are compared below
        // because they are what the user sees.
        QCOMPARE(ui->messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ui->messages[0].text), QString("Do You Want To Quit ?"));
        QCOMPARE(QString::fromStdString(ui->messages[0].title), QString("Kovran"));
        QCOMPARE(ui->messages[0].icon, data::Icon::question);
        QCOMPARE(ui->messages[0].buttons, data::Buttons::yes_no);
        QVERIFY(k->main_window()->isVisible());
        QCOMPARE(area()->subWindowList().size(), 3);
        QVERIFY(k->slot("Route_t"));
        QCOMPARE(loop_ended, 0);
        // False while the program goes on, and true once the second attempt has ended it.
        QVERIFY(!k->lisclean());

        // The same application is asked again, so an earlier No must not stand in the way of a
        // later Yes.
        ui->answers = {data::Answer::yes};
        quit();
        // One end in total: the refused attempt must have added none.
        QCOMPARE(loop_ended, 1);
        QVERIFY(k->lisclean());
        QCOMPARE(k->slot("Route_t"), nullptr);
        // The handler for a system shutdown must be gone too, once the program has ended by
        // itself.
        QVERIFY(!k->shutdown_handler_set());
    }

    void menu_and_toolbar_follow_their_tables() {
        make();
        QVERIFY(k->start());
        for (const char* dimmed : {"New", "Open ...", "Save", "Save As ...", "Delete ..."})
            QVERIFY2(!k->menu_action(dimmed)->isEnabled(), dimmed);
        for (const char* live : {"Preview", "Print", "Exit", "Route", "Options", "References List", "Credit"})
            QVERIFY2(k->menu_action(live)->isEnabled(), live);
        QStringList pads;
        // The texts are taken raw here, with their marks, because the letter used with Alt is part
        // of what is compared.
        for (QAction* a : k->main_window()->menuBar()->actions()) pads << a->text();
        QCOMPARE(pads, (QStringList{"&Voyage", "&Details", "&Tools", "&Admin", "&Help"}));
        QStringList tips;
        for (QAction* a : k->otoolbar()->actions())
            if (!a->isSeparator()) tips << a->toolTip();
        // 17 counts the buttons alone; separators are actions too and are left out.
        QCOMPARE(tips.size(), 17);
        QCOMPARE(tips.first(), QString("Open Voyage Details"));
        QCOMPARE(k->otoolbar()->windowTitle(), QString("Kovran MainMenu"));
        QVERIFY(k->medit());
        QStringList keys;
        // toString() gives the portable form of a key by default, so the comparison does not
        // depend on the language of the system.
        for (QAction* a : k->medit()->actions()) keys << a->shortcut().toString();
        QCOMPARE(keys, (QStringList{"Ctrl+Z", "Ctrl+R", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+F", "Ctrl+A"}));
        // The toolbar's Route button goes through the registry like the menu's.
        k->dosinglform("Route_t", true);
        // start() had opened this window and the line above closed it, so a filled slot can only
        // come from the button.
        k->toolbar_action("ComRoute")->trigger();
        QVERIFY(k->slot("Route_t"));
    }

    void results_button_recomputes_and_the_menu_only_brings_forward() {
        make();
        QVERIFY(k->start());
        std::vector<std::string> recomputed;
        // The recorder also checks that the window handed over is the one in the slot, so the
        // window must be open before the recalculation is asked for.
        k->estimate_ops.recompute = [&](QWidget* w, const std::string& what) {
            QCOMPARE(w, k->slot("Results"));
            recomputed.push_back(what);
        };
        // The first click opens the window and the second brings it forward. Both recompute, and
        // there is still one window.
        k->toolbar_action("ComRes")->trigger();
        k->toolbar_action("ComRes")->trigger();
        QCOMPARE(windows_named("results"), 1);
        QCOMPARE(recomputed, (std::vector<std::string>{"resultsm", "resultsm"}));
        k->menu_action("Results")->trigger();
        // The count stays at two: the menu command showed the open window and recomputed nothing.
        QCOMPARE(recomputed.size(), size_t(2));
        k->toolbar_action("ComTch")->trigger();  // no such window yet: nothing to recompute
        QCOMPARE(recomputed.size(), size_t(2));
    }

    // Every open window hears "ALL" and "RES" through its one entry point, whoever changed
    // the estimate; a closed window hears nothing, and nothing is heard once the session is gone.
    void open_windows_hear_refresh_win_through_one_entry_point() {
        make();
        QVERIFY(k->start());
        std::vector<std::string> heard;
        // These three are plain widgets without a parent and outside the registry; listen() alone
        // makes them hear anything.
        auto* route = new HearingWindow(heard, "route");
        auto* results = new HearingWindow(heard, "results");
        auto* rates = new HearingWindow(heard, "rates");
        k->listen(*route, *route, estimate::Listener::lists);
        k->listen(*results, *results, estimate::Listener::results);
        k->listen(*rates, *rates, estimate::Listener::rates);
        k->refresh_win("ALL");
        k->refresh_win("RES");
        // ALL reaches the listeners for lists and for results, RES the one for results alone. The
        // listener for rates hears neither.
        QCOMPARE(heard, (std::vector<std::string>{"route ALL", "results ALL", "results RES"}));
        heard.clear();
        // The estimate layer's own refresh (an open, a save, a recalculation) arrives the same way.
        k->current_estimate().refresh_win(estimate::Refresh::res);
        k->current_estimate().rates_changed();
        // A refresh of results goes to that listener only, and a change of rates to the one for
        // rates only.
        QCOMPARE(heard, (std::vector<std::string>{"results RES", "rates RES"}));
        QCOMPARE(k->main_window()->windowTitle(), QString::fromUtf8("Kovran  <<NEW VOYAGE>>"));
        heard.clear();
        // Deleting a widget must end its listening, or the next refresh would call an object that
        // is gone.
        delete results;
        k->refresh_win("ALL");
        QCOMPARE(heard, (std::vector<std::string>{"route ALL"}));
        heard.clear();
        // With the session closed, the refresh below must reach nobody, although two of the
        // windows still exist.
        k->close_session();
        k->refresh_win("ALL");
        QVERIFY(heard.empty());
        // These have no parent to delete them, so the test does it; results is gone already.
        delete route;
        delete rates;
    }

    void help_opens_the_guide_when_it_is_there() {
        make();
        QVERIFY(k->start());
        k->menu_action("Help")->trigger();
        QVERIFY(help_opened.isEmpty());  // no HELP folder: nothing happens
        const std::string guide = inst->t.write("HELP/kovran.html", "<html></html>");
        // The guide was written after start(), so the folder must be looked at when the command
        // runs and not once at the beginning.
        k->menu_action("Help")->trigger();
        // The path must be the very one the file was written to, and the earlier try without a
        // guide must have added nothing.
        QCOMPARE(help_opened, QStringList{QString::fromStdString(guide)});
        QVERIFY(ui->messages.empty());
    }

    void pictures_come_from_the_pictures_directory_or_a_standard_icon() {
        make();
        QVERIFY(k->start());
        // Drawn before the file is removed, to have something to compare the replacement with.
        const QImage drawn = k->picture("route.bmp").pixmap(32, 32).toImage();
        std::filesystem::remove(inst->t.file("PICT/route.bmp"));
        const QIcon fallback = k->picture("route.bmp");
        QVERIFY(!fallback.isNull());
        // A different image shows that a standard icon took the place of the missing file and that
        // the earlier picture was not simply kept.
        QVERIFY(fallback.pixmap(32, 32).toImage() != drawn);
        QVERIFY(!k->picture("exit_sm.bmp", "exit_ds.bmp").pixmap(32, 32, QIcon::Disabled).isNull());
    }
};

// Makes the Qt application and runs the private slots as tests. The class with Q_OBJECT stands in
// a .cpp file, so its generated code is included right after this.
QTEST_MAIN(TestKovran)
#include "tst_kovran.moc"
