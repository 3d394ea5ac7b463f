// The password window and the Options window as a person uses them (offscreen Qt).
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "app/core/admin_model.h"
#include "app/core/passwords.h"
#include "app/ui/admin.h"
#include "app/ui/passw.h"
#include "app/ui/plain_windows.h"
#include "app/ui/qt_interaction.h"
#include "fake_interaction.h"
#include "support/accessible.h"
#include "support/installation.h"

using testsupport::act;
using testsupport::set_text;

namespace {

// The Options window of a first start, on an installation of its own, open.
struct FirstStart {
    // The body runs after all the members below are initialised, so the window exists by now
    // although it is declared last.
    FirstStart() { window.open(); }
    // The order of these members matters: the model refers to the settings, the installation and
    // the interaction, and the window is built over the model.
    testsupport::Installation inst{false};
    app::Settings settings;
    apptest::FakeInteraction ui;
    app::AdminModel model{settings, inst.fil_mem, inst.where, ui, [] {}};
    // A step written as a field: open_stor() has to run after the model is built and before the
    // window is. Its result is kept so a test can check that the start counted as a first one.
    bool stored = model.open_stor();
    app::admin window{model};
};

}  // namespace

class TestShellWindows : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the function with the _data ending first and then runs the test of the same
    // name once for each row.
    void message_boxes_carry_buttons_icon_and_title_data() {
        // Enumerations travel as int, so the columns need no meta-type of their own.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("expected_icon");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("quit question, No") << int(data::Buttons::yes_no) << int(data::Icon::question)
                                           << int(QMessageBox::Question) << int(QMessageBox::No) << int(data::Answer::no);
        QTest::newRow("yes") << int(data::Buttons::yes_no) << int(data::Icon::question) << int(QMessageBox::Question)
                             << int(QMessageBox::Yes) << int(data::Answer::yes);
        QTest::newRow("stop, OK") << int(data::Buttons::ok) << int(data::Icon::stop) << int(QMessageBox::Critical)
                                  << int(QMessageBox::Ok) << int(data::Answer::ok);
        QTest::newRow("retry") << int(data::Buttons::retry_cancel) << int(data::Icon::exclamation)
                               << int(QMessageBox::Warning) << int(QMessageBox::Retry) << int(data::Answer::retry);
        QTest::newRow("cancel") << int(data::Buttons::ok_cancel) << int(data::Icon::information)
                                << int(QMessageBox::Information) << int(QMessageBox::Cancel) << int(data::Answer::cancel);
    }
    void message_boxes_carry_buttons_icon_and_title() {
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(int, expected_icon);
        QFETCH(int, press);
        QFETCH(int, answer);
        app::QtInteraction ui;
        // Set inside the timer's function after the checks there, so the test cannot pass when the
        // box was not seen.
        bool seen = false;
        // message() blocks until the box is closed. The timer is therefore started first and fires
        // inside the box's own event loop, where the box is the active modal widget.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Kovran"));
            // Windows-1251 text reaches the screen as Unicode.
            QCOMPARE(box->text(), QString::fromUtf8("Quit \xd0\x9a\xd0\xbe ?"));
            QCOMPARE(int(box->icon()), expected_icon);
            // No is the default of a yes/no question, so a careless Enter does not quit.
            if (buttons == int(data::Buttons::yes_no))
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            seen = true;
            // Closes the box, which lets message() below return with the matching answer.
            box->button(QMessageBox::StandardButton(press))->click();
        });
        // The bytes CA EE are two Cyrillic letters in Windows-1251; the box must show the same
        // two, compared above in UTF-8.
        const auto got = ui.message("Quit \xca\xee ?", data::Buttons(buttons), data::Icon(icon), "Kovran");
        QVERIFY(seen);
        QCOMPARE(int(got), answer);
    }

    void notices_stay_while_the_program_goes_on_and_waits_end_with_a_key() {
        app::QtInteraction ui;
        ui.show_notice("Waiting Record ... To Cancel Press <ESC> ...");
        // The notice is a top-level label found by its object name. The pointer is used again
        // after the notice is cleared, so the label must be hidden then and not deleted.
        auto* notice = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "notice") return qobject_cast<QLabel*>(w);
            return static_cast<QLabel*>(nullptr);
        }();
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QString("Waiting Record ... To Cancel Press <ESC> ..."));
        ui.clear_notice();
        QVERIFY(!notice->isVisible());

        // A key pressed while the notice waits ends the wait and tells which key it was.
        QWidget target;
        // The key clicks need a window to go to; the notice itself is not sent any.
        target.show();
        // Started before the blocking call, so the key arrives while wait_notice() runs its event
        // loop.
        QTimer::singleShot(30, &target, [&] { QTest::keyClick(&target, Qt::Key_Escape); });
        QCOMPARE(ui.wait_notice("Waiting ...", -1), data::Key::esc);
        QVERIFY(!notice->isVisible());
        QTimer::singleShot(30, &target, [&] { QTest::keyClick(&target, Qt::Key_A); });
        // A key other than Esc also ends the wait and is reported as `other`.
        QCOMPARE(ui.wait_key(30), data::Key::other);
        // With zero there is no waiting, and the A of the step before has been used up, so no key
        // is reported.
        QCOMPARE(ui.wait_key(0), data::Key::none);

        // Pressed while nothing waits: the key is remembered until last_key() asks for it.
        QTest::keyClick(&target, Qt::Key_Escape);
        QCOMPARE(ui.last_key(), data::Key::esc);
        QCOMPARE(ui.last_key(), data::Key::none);  // told once
    }

    // While an operation waits (a table another seat holds) or looks for Esc, the program
    // runs its event loop inside that operation: Exit's shortcut, a click or the close box
    // must not start anything there.
    void a_wait_lets_no_command_run_inside_the_operation_data() {
        // The text names the call that the test makes, so one body covers the three ways of
        // running the event loop.
        QTest::addColumn<QString>("how");
        QTest::newRow("waiting notice") << "wait_notice";
        QTest::newRow("waiting for a key") << "wait_key";
        QTest::newRow("looking for Esc") << "last_key";
    }
    void a_wait_lets_no_command_run_inside_the_operation() {
        QFETCH(QString, how);
        QMainWindow main;
        int exits = 0, clicks = 0;
        QAction* exit = main.addAction("Exit");
        exit->setShortcut(QKeySequence("Ctrl+Q"));
        // An application-wide shortcut fires from whichever window of the program is active, so a
        // notice in front would not hold it back by itself.
        exit->setShortcutContext(Qt::ApplicationShortcut);
        connect(exit, &QAction::triggered, this, [&] { ++exits; });
        auto* button = new QPushButton("Open", &main);
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        main.setCentralWidget(button);
        main.show();
        main.activateWindow();
        // A shortcut needs an active window. Without this wait, zero exits could just mean that
        // the key had no effect anyway.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        app::QtInteraction ui;
        ui.set_parent_window(&main);
        bool close_refused = false;
        // For last_key the timer stands for input that arrives while the operation works: it
        // is due when the operation looks for a key.
        QTimer::singleShot(how == "last_key" ? 0 : 20, this, [&] {
            // A shortcut, a click and a close are tried in turn while the operation runs. Esc
            // comes last as the key meant to end it.
            QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
            QTest::mouseClick(button, Qt::LeftButton);
            // close() returns false when the window refuses the close event.
            close_refused = !main.close();
            QTest::keyClick(&main, Qt::Key_Escape);
        });
        data::Key got = data::Key::none;
        // The 5 given to both waits has to outlast the timer's 20 ms, or they would end before the
        // input comes.
        if (how == "wait_notice") got = ui.wait_notice("Waiting ...", 5);
        else if (how == "wait_key") got = ui.wait_key(5);
        else got = ui.last_key();
        QCOMPARE(exits, 0);
        QCOMPARE(clicks, 0);
        QVERIFY(close_refused);
        QVERIFY(main.isVisible());
        // Which key is reported is left open. That there is one shows that keys still reached the
        // operation while commands were held back.
        QVERIFY(got != data::Key::none);
        // Once the operation is over the same commands work again.
        QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
        // Exactly one: the Ctrl+Q pressed during the operation was dropped, not stored and carried
        // out afterwards.
        QCOMPARE(exits, 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // The rate field keeps the 11 decimals of the rate tables: a small rate comes back as
    // suggested, not rounded to what a spin box shows.
    void rate_window_keeps_eleven_decimals_data() {
        QTest::addColumn<double>("suggested");
        QTest::addColumn<QString>("typed");  // "" leaves the suggestion
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("save");
        // A rate this small would turn into 0.00 in a field of two decimals, and accepting it
        // unchanged would then return zero.
        QTest::newRow("suggestion kept, SAVE") << 0.0000393 << "" << "ComSave" << 0.0000393 << true;
        QTest::newRow("typed, OK") << 1.07 << "0.00000000123" << "ComOk" << 0.00000000123 << false;
        // Seven digits before the point and eleven after are more than a double holds. The typed
        // text and the literal still round to the same double, so they compare equal.
        QTest::newRow("widest rate") << 0.0 << "9999999.12345678901" << "ComOk" << 9999999.12345678901 << false;
        // The twelfth decimal is not accepted as a key, so the field ends at 0.12345678901. It is
        // not rounded either.
        QTest::newRow("more decimals refused") << 0.0 << "0.123456789012" << "ComOk" << 0.12345678901 << false;
    }
    void rate_window_keeps_eleven_decimals() {
        QFETCH(double, suggested);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(double, rate);
        QFETCH(bool, save);
        app::QtInteraction ui;
        QString shown;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Currency Rates"));
            auto* field = dialog->findChild<QLineEdit*>("TxtRate");
            QVERIFY(field);
            // Taken before anything is typed, since it is the suggestion's text that is compared
            // below.
            shown = field->text();
            if (!typed.isEmpty()) {
                // Selected so that the typed rate replaces the suggestion instead of being added
                // to it.
                field->selectAll();
                QTest::keyClicks(field, typed);
            }
            dialog->findChild<QPushButton*>(button)->click();
        });
        // The last value of the request, true, allows saving; the next test passes false there.
        data::RateRequest request{"EUR", "USD", engine::Date::from_ymd(2026, 4, 15), suggested,
                                  engine::Date::from_ymd(2026, 3, 1), true};
        const auto answer = ui.ask_rate(request);
        QCOMPARE(shown, app::rate_field_text(suggested));
        // QCOMPARE accepts doubles that differ by about one part in 10^12. A twelfth decimal let
        // through would be off by about 1.6 parts in 10^11 and so would fail.
        QCOMPARE(answer.rate, rate);
        QCOMPARE(answer.save, save);
    }

    void rate_window_without_save_offers_none() {
        app::QtInteraction ui;
        // Starts as true, so the check below fails if the timer's function never gets to read the
        // button.
        bool save_shown = true;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            save_shown = dialog->findChild<QPushButton*>("ComSave")->isVisible();
            // Return in the field accepts the suggestion as it stands: the answer is 1.5 and not
            // to be saved.
            QTest::keyClick(dialog->findChild<QLineEdit*>("TxtRate"), Qt::Key_Return);
        });
        const auto answer = ui.ask_rate({"EUR", "USD", engine::Date::from_ymd(2026, 4, 15), 1.5, {}, false});
        QVERIFY(!save_shown);
        QCOMPARE(answer.rate, 1.5);
        QVERIFY(!answer.save);
    }

    void distance_window_asks_for_the_pair() {
        app::QtInteraction ui;
        QString from, caption;
        // Starts as true for the same reason: the window has to be read for the test to pass.
        bool ports_enabled = true;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            from = dialog->findChild<QLineEdit*>("ref_callP1")->text();
            // The two port fields differ in the case of their first letter, and findChild()
            // compares names exactly.
            ports_enabled = dialog->findChild<QLineEdit*>("Ref_callP2")->isEnabled();
            auto* dist = dialog->findChild<QLineEdit*>("TxDist");
            dist->selectAll();
            QTest::keyClicks(dist, "1234567");  // five digits at most
            dialog->findChild<QPushButton*>("ComSave")->click();
        });
        data::DistanceRequest request;
        // The codes identify the ports, while the window shows their names. With a given pair the
        // port fields are disabled and just the distance can be typed.
        request.from_code = "AAAA";
        request.to_code = "BBBB";
        request.from_name = "SANTOS";
        request.to_name = "ANTWERP";
        const auto answer = ui.ask_distance(request);
        QCOMPARE(caption, QString("Ports Distances "));
        QCOMPARE(from, QString("SANTOS"));
        QVERIFY(!ports_enabled);
        // The keys 6 and 7 were refused by the full field, which leaves 12345.
        QCOMPARE(answer.miles, 12345.0);
        QVERIFY(answer.save);
    }

    // Free entry: ports found by name, the pair's stored distance shown, SAVE stores and
    // leaves the window open for the next pair, CLOSE ends it.
    void distance_window_free_entry() {
        app::QtInteraction ui;
        std::vector<std::string> stored;
        QString shown;
        data::DistanceRequest request;
        request.free_entry = true;
        // Matches capitals alone, while the test types "san": the entry has to be in upper case by
        // the time it is looked up. An empty result means that no such port was found.
        request.find_port = [](const std::string& typed) -> std::optional<data::PortPick> {
            if (typed.rfind("SAN", 0) == 0) return data::PortPick{"AAAA", "SANTOS"};
            if (typed.rfind("ANT", 0) == 0) return data::PortPick{"BBBB", "ANTWERP"};
            return std::nullopt;
        };
        // Known in this direction only; 0 stands for no stored distance.
        request.look_up = [](const std::string& a, const std::string& b) {
            return a == "AAAA" && b == "BBBB" ? 5380.0 : 0.0;
        };
        // Both codes and the miles go into one string, so a single comparison checks what was
        // stored and how often.
        request.store = [&](const std::string& a, const std::string& b, double miles) {
            stored.push_back(a + b + std::to_string(static_cast<int>(miles)));
        };
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* p1 = dialog->findChild<QLineEdit*>("ref_callP1");
            auto* p2 = dialog->findChild<QLineEdit*>("Ref_callP2");
            auto* dist = dialog->findChild<QLineEdit*>("TxDist");
            QVERIFY(p1->isEnabled());
            QTest::keyClicks(p1, "san");
            // Return starts the look-up and puts the found name into the field. After the second
            // port the pair is complete and its distance appears.
            QTest::keyClick(p1, Qt::Key_Return);
            QTest::keyClicks(p2, "ANT");
            QTest::keyClick(p2, Qt::Key_Return);
            // Read before the distance is retyped, so it shows the looked-up 5380.
            shown = p1->text() + "/" + p2->text() + "/" + dist->text();
            dist->selectAll();
            QTest::keyClicks(dist, "5400");
            dialog->findChild<QPushButton*>("ComSave")->click();
            QVERIFY(dialog->isVisible());
            dialog->findChild<QPushButton*>("ComOk")->click();
        });
        // The answer is not needed, because in free entry the result goes through `store`.
        ui.ask_distance(request);
        QCOMPARE(shown, QString("SANTOS/ANTWERP/5380"));
        // One entry exactly: SAVE stored the pair, and CLOSE did not store it again.
        QCOMPARE(stored, std::vector<std::string>{"AAAABBBB5400"});
    }

    void password_entries_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("granted");
        QTest::newRow("upper case") << "SECRET" << true;
        QTest::newRow("lower case is taken in upper case") << "secret" << true;
        // One letter longer than the password: the whole entry has to match, not just its
        // beginning.
        QTest::newRow("wrong") << "SECRETS" << false;
        QTest::newRow("empty entry") << "" << false;
    }
    void password_entries() {
        QFETCH(QString, typed);
        QFETCH(bool, granted);
        const std::string stored = app::hash_password("SECRET");
        app::passw window(app::level_admin, stored);
        QCOMPARE(window.windowTitle(), QString("Enter Admin Password, Please ..."));
        // open() returns at once, so the keys can be sent directly, without the timer that the
        // blocking dialogs need.
        window.open();
        QTest::keyClicks(window.field(), typed);
        QCOMPARE(window.field()->text(), typed.toUpper());
        QTest::keyClick(window.field(), Qt::Key_Return);
        QCOMPARE(window.granted(), granted);
        if (granted) {
            QVERIFY(!window.isVisible());
            return;
        }
        // Refused: the caption says so and the window waits; a key closes it.
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QString("The Password Is Not Correct ..."));
        // Sent to the window and not to the field, as the refused entry is over and any further
        // key just dismisses the message in the caption.
        QTest::keyClick(&window, Qt::Key_Space);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    void password_escape_and_width() {
        // A password of the full ten characters, so the typed eleventh meets the limit of the
        // field.
        app::passw window(app::level_extension, app::hash_password("ABCDEFGHIJ"));
        window.open();
        QTest::keyClicks(window.field(), "abcdefghijk");
        QCOMPARE(window.field()->text(), QString("ABCDEFGHIJ"));  // no 11th character
        QTest::keyClick(window.field(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.granted());
        // The caption is still the question: leaving with Esc is not treated as a wrong entry.
        QCOMPARE(window.windowTitle(), QString("Enter Extension Password, Please ..."));
    }

    void no_window_for_level_three_or_a_blank_password() {
        // Both calls must return without a window, since nobody here would press a key in one. The
        // first passes by its level although a password is set, the second because ten blanks mean
        // that none is.
        QVERIFY(app::passw::ask(app::level_none, app::hash_password("X"), nullptr));
        QVERIFY(app::passw::ask(app::level_admin, "          ", nullptr));
    }

    void options_window_on_a_first_start() {
        FirstStart options;
        QVERIFY(options.stored);
        auto& inst = options.inst;
        auto& window = options.window;
        QCOMPARE(window.windowTitle(), QString("Programm & Data Options"));
        QStringList pages;
        for (int i = 0; i < window.pages()->count(); ++i) pages << window.pages()->tabText(i);
        QCOMPARE(pages, (QStringList{"PROGRAM", "COMPANY", "GENERAL", "ACCESS"}));
        // Trimmed, so padding in the field does not matter.
        QCOMPARE(window.field("spr_soft")->text().trimmed(), QString::fromStdString(inst.t.str()));
        QVERIFY(window.field("spr_back")->isReadOnly());
        QVERIFY(window.field("spr_acct")->isReadOnly());
        QCOMPARE(window.access_list()->count(), 2);
        QVERIFY(window.access_list()->item(0)->text().startsWith("KOVRAN"));

        // Esc does not leave the window; only its buttons do.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());

        // Cleared first, so the stored name is exactly what is typed here.
        window.field("spr_comp")->clear();
        QTest::keyClicks(window.field("spr_comp"), "Nordic Bulk");
        QTest::keyClicks(window.field("spr_rek"), "nbk");
        QCOMPARE(window.field("spr_rek")->text(), QString("NBK"));
        // The ACCESS page is brought to the front before its fields are measured.
        window.pages()->setCurrentIndex(3);
        for (int level : {app::level_function, app::level_admin, app::level_extension}) {
            QLineEdit* field = window.password_field(level);
            // W is among the widest letters, so ten of them stand for the worst case.
            QVERIFY2(field->width() >= field->fontMetrics().horizontalAdvance(QString(10, QChar('W'))),
                     "a password field has room for its ten characters");
        }
        // The level buttons act on the current row, so the row has to be chosen before Level2 is
        // clicked.
        window.access_list()->setCurrentRow(1);
        window.findChild<QPushButton*>("Level2")->click();
        QVERIFY(window.access_list()->item(1)->text().endsWith("A"));
        QTest::keyClicks(window.password_field(app::level_admin), "boss");
        // Typing only announces the change; the settings file gets it at SAVE.
        QCOMPARE(window.password_status(app::level_admin)->text(), QString("will be replaced at SAVE"));
        window.findChild<QPushButton*>("ComSave")->click();
        QVERIFY(!window.isVisible());
        QVERIFY(options.ui.messages.empty());

        // Read from the file into fresh settings, so the checks cover what was written and not
        // what the window still holds.
        app::Settings stored;
        QVERIFY(stored.read(inst.fil_mem));
        QCOMPARE(QString::fromStdString(stored.text("spr_comp")), QString("Nordic Bulk"));
        QCOMPARE(stored.level("spr_p_adm"), app::level_admin);
        QVERIFY(app::password_matches(stored.text("spr_passw"), "BOSS"));
    }

    // The Options window, the password window and the distances' free entry take what is set
    // through the accessibility interface as typed: in capitals where typing gives them, a
    // read-only field refuses it, an access level toggled is chosen, a port is looked up.
    void values_set_through_the_accessibility_interface() {
        FirstStart options;
        QVERIFY(options.stored);
        auto& inst = options.inst;
        auto& window = options.window;
        // Kept to show that the read-only field is unchanged after the attempt below.
        const QString backup = window.field("spr_back")->text();
        set_text(window.field("spr_comp"), "Nordic Bulk");
        // The text comes in without key presses, so turning it into capitals must not depend on
        // them.
        set_text(window.field("spr_rek"), "nbk");
        QCOMPARE(window.field("spr_rek")->text(), QString("NBK"));
        set_text(window.field("spr_back"), "/elsewhere");
        QCOMPARE(window.field("spr_back")->text(), backup);
        window.access_list()->setCurrentRow(1);
        // The level is toggled, not pressed, which is the action a checkable button offers; it
        // must choose the level for the current row like a click.
        act(window.findChild<QPushButton*>("Level2"), QAccessibleActionInterface::toggleAction());
        QVERIFY(window.access_list()->item(1)->text().endsWith("A"));
        set_text(window.password_field(app::level_admin), "boss");
        QCOMPARE(window.password_status(app::level_admin)->text(), QString("will be replaced at SAVE"));
        act(window.findChild<QPushButton*>("ComSave"), QAccessibleActionInterface::pressAction());
        // Tried repeatedly, because a press made through this interface can take effect a moment
        // after act() returns.
        QTRY_VERIFY(!window.isVisible());
        app::Settings stored;
        QVERIFY(stored.read(inst.fil_mem));
        QCOMPARE(QString::fromStdString(stored.text("spr_comp")), QString("Nordic Bulk"));
        QCOMPARE(QString::fromStdString(stored.text("spr_rek")).trimmed(), QString("NBK"));
        QCOMPARE(stored.level("spr_p_adm"), app::level_admin);
        QVERIFY(app::password_matches(stored.text("spr_passw"), "BOSS"));

        app::passw password(app::level_admin, app::hash_password("SECRET"));
        password.open();
        set_text(password.field(), "secret");
        QTest::keyClick(password.field(), Qt::Key_Return);
        QVERIFY(password.granted());

        app::QtInteraction shell;
        data::DistanceRequest request;
        request.free_entry = true;
        request.find_port = [](const std::string& typed) -> std::optional<data::PortPick> {
            if (typed.rfind("SAN", 0) == 0) return data::PortPick{"AAAA", "SANTOS"};
            return std::nullopt;
        };
        QString shown;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* p2 = dialog->findChild<QLineEdit*>("Ref_callP2");
            // The focus is put on the other field first, so the look-up of port 1 has to follow
            // from the new text itself, without Return or a change of focus.
            p2->setFocus();
            set_text(dialog->findChild<QLineEdit*>("ref_callP1"), "san");
            shown = dialog->findChild<QLineEdit*>("ref_callP1")->text();
            dialog->findChild<QPushButton*>("ComOk")->click();
        });
        shell.ask_distance(request);
        QCOMPARE(shown, QString("SANTOS"));
    }

    void options_window_shows_and_clears_a_stored_password() {
        testsupport::Installation inst;
        // Given as plain text, so the window has a stored password to report.
        inst.change_settings([](app::Settings& s) { s.set_text("spr_passw", "BOSS"); });
        app::Settings settings;
        apptest::FakeInteraction ui;
        app::AdminModel model(settings, inst.fil_mem, inst.where, ui, [] {});
        // With settings on disk this is not a first start: open_stor() answers false and the model
        // is opened through open_get(), whose callback here grants whatever level it is asked for.
        QVERIFY(!model.open_stor());
        QVERIFY(model.open_get([](int) { return true; }));
        // Built after the model is opened, since the window shows the model's values.
        app::admin window(model);
        window.open();
        QVERIFY(window.password_field(app::level_admin)->text().isEmpty());  // never shown
        QCOMPARE(window.password_field(app::level_admin)->echoMode(), QLineEdit::Password);
        QCOMPARE(window.password_status(app::level_admin)->text(), QString("set (type to replace it)"));
        QCOMPARE(window.password_status(app::level_function)->text(), QString("no password set"));
        // Clearing only marks the password for removal, as the status says; the file changes when
        // SAVE is clicked.
        window.findChild<QPushButton*>("ClearPassword2")->click();
        QCOMPARE(window.password_status(app::level_admin)->text(), QString("will be removed at SAVE"));
        window.findChild<QPushButton*>("ComSave")->click();
        app::Settings stored;
        stored.read(inst.fil_mem);
        QVERIFY(app::password_is_empty(stored.text("spr_passw")));
    }
};

QTEST_MAIN(TestShellWindows)
#include "tst_shell_windows.moc"
