// Printing in the program, offscreen: the toolbar's Preview and Print of the current
// estimate (isstartrep while they run), saving the preview as PDF, the printer the
// user's setting picks ("DEFAULT", empty, a printer no longer installed: the default
// one), and "Printer Is Not Ready ..." when there is no printer. With KOVRAN_CUPS_QUEUE
// set (tst_cups.sh, on a machine with CUPS and its PDF printer) a printout goes through
// that real queue.
#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_interaction.h"
#include "pdf_text.h"
#include "support/program.h"
#include "print/print_com.h"

namespace fs = std::filesystem;

class TestPrintProgram : public QObject, testsupport::StartedProgram<apptest::FakeInteraction> {
    Q_OBJECT

    void set_printer(const std::string& name) {
        std::ofstream(k->run_values().home_mem, std::ios::app) << "usr_prn_rep C \"" << name << "\"\n";
        k->restore_printers();
    }

private slots:
    void init() {
        const std::string error = start_program();
        QVERIFY2(error.empty(), error.c_str());
        print::environment().printer_dialog = nullptr;
        print::environment().show_preview = nullptr;
        print::environment().ask_pdf_name = nullptr;
    }
    void cleanup() {
        print::environment().printer_dialog = nullptr;
        print::environment().show_preview = nullptr;
        print::environment().ask_pdf_name = nullptr;
        end_program();
    }

    void the_toolbar_preview_shows_the_estimate_and_saves_it_as_pdf() {
        const QString pdf = QString::fromStdString(inst->t.file("estimate.pdf"));
        bool shown = false, flag = false, toolbar_off = false;
        int pages = 0;
        print::environment().ask_pdf_name = [&](QWidget*) { return pdf; };
        print::environment().show_preview = [&](QPrintPreviewDialog& preview) {
            shown = true;
            flag = k->isstartrep;
            toolbar_off = !k->toolbar_action("ComPrint")->isEnabled();
            preview.show();
            QCoreApplication::processEvents();
            if (auto* w = preview.findChild<QPrintPreviewWidget*>()) pages = w->pageCount();
            QAction* save = preview.findChild<QAction*>("ComSavePdf");
            QVERIFY(save);
            save->trigger();
            preview.close();
        };
        k->toolbar_action("ComPreview")->trigger();
        QVERIFY(shown);
        QVERIFY(flag);
        QVERIFY(toolbar_off);
        QVERIFY(!k->isstartrep);
        QVERIFY(k->toolbar_action("ComPrint")->isEnabled());
        QVERIFY(pages >= 1);
        const std::string text = printtest::pdf_text(pdf.toStdString());
        QVERIFY2(text.find("Nordic Bulk Chartering") != std::string::npos, text.c_str());
        QVERIFY2(text.find("VOYAGE ESTIMATE") != std::string::npos, text.c_str());
        QVERIFY(text.find("RESULTS, USD") != std::string::npos);
        QVERIFY(ui->messages.empty());
    }

    void a_print_without_any_printer_is_refused_with_a_message() {
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("this machine has printers");
        bool dialog = false;
        print::environment().printer_dialog = [&](QPrinter&) { return dialog = true; };
        k->menu_action("Print")->trigger();
        QVERIFY(!dialog);
        QCOMPARE(ui->messages.size(), size_t(1));
        QCOMPARE(ui->messages[0].text, std::string("Printer Is Not Ready ..."));
        QCOMPARE(ui->messages[0].icon, data::Icon::stop);
        QCOMPARE(ui->messages[0].title, std::string("Brinmoor"));
        QVERIFY(k->toolbar_action("ComPrint")->isEnabled());
    }

    void the_setting_picks_the_printer_or_the_default_one() {
        const QStringList installed = QPrinterInfo::availablePrinterNames();
        if (installed.isEmpty()) QSKIP("no printer installed here (tst_cups.sh sets one up where it can)");
        const QString fallback = QPrinterInfo::defaultPrinterName();
        QVERIFY2(!fallback.isEmpty(), "printers but no default printer");
        struct Case {
            std::string setting;
            QString printer;
        } cases[] = {{"DEFAULT", fallback}, {"", fallback}, {"NO SUCH PRINTER", fallback},
                     {installed.last().toStdString(), installed.last()}};
        for (const auto& c : cases) {
            set_printer(c.setting);
            QCOMPARE(print::printer_for("USR_PRN_rep"), c.printer);
            QString used;
            print::environment().printer_dialog = [&](QPrinter& p) {
                used = p.printerName();
                return false;  // cancelled in the dialogue: nothing printed
            };
            k->toolbar_action("ComPrint")->trigger();
            QCOMPARE(used, c.printer);
        }
        QVERIFY(ui->messages.empty());
    }

    void a_stopped_queue_is_not_ready() {
        const QByteArray queue = qgetenv("KOVRAN_CUPS_QUEUE");
        if (queue.isEmpty()) QSKIP("no print queue given (tst_cups.sh runs this where CUPS is available)");
        QCOMPARE(QProcess::execute("cupsdisable", {QString(queue)}), 0);
        set_printer(queue.toStdString());
        bool dialog = false;
        print::environment().printer_dialog = [&](QPrinter&) { return dialog = true; };
        k->toolbar_action("ComPrint")->trigger();
        QProcess::execute("cupsenable", {QString(queue)});
        QVERIFY(!dialog);
        QCOMPARE(ui->messages.size(), size_t(1));
        QCOMPARE(ui->messages[0].text, std::string("Printer Is Not Ready ..."));
    }

    void a_printout_goes_through_a_real_queue() {
        const QByteArray queue = qgetenv("KOVRAN_CUPS_QUEUE");
        const QByteArray out_dir = qgetenv("KOVRAN_CUPS_OUT");
        if (queue.isEmpty()) QSKIP("no print queue given (tst_cups.sh runs this where CUPS is available)");
        set_printer(queue.toStdString());
        const QString doc = QString("kovran-%1").arg(QCoreApplication::applicationPid());
        print::environment().printer_dialog = [&](QPrinter& p) {
            p.setDocName(doc);
            return true;
        };
        k->toolbar_action("ComPrint")->trigger();
        QVERIFY(ui->messages.empty());
        // The PDF printer writes the job into its output directory under a name made from
        // the job's title, and renders it anew (its glyphs without their text): what is read
        // back is that a page of the printout arrived. On a busy machine the renderer may
        // take a while, and the file exists before it is complete: wait for a readable page.
        fs::path file;
        QString pages;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < until) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(out_dir.toStdString(), ec))
                if (e.path().filename().string().rfind(doc.toStdString(), 0) == 0) file = e.path();
            if (!file.empty()) {
                QProcess info;
                info.start(PDFINFO, {QString::fromStdString(file.string())});
                info.waitForFinished(20000);
                pages = info.readAllStandardOutput();
                if (QRegularExpression("Pages:\\s+[1-9]").match(pages).hasMatch()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        QVERIFY2(!file.empty(), out_dir.constData());
        QVERIFY2(QRegularExpression("Pages:\\s+[1-9]").match(pages).hasMatch(), qPrintable(pages));
        fs::remove(file);
    }
};

QTEST_MAIN(TestPrintProgram)
#include "tst_print_program.moc"
