/*
 * Runs a report from a named layout to a preview or a printer. A button click goes through do_rep,
 * which asks the window's fill for a Printout, and on to run_report, which loads the layout, fits
 * a QPrinter to it and lets paint_report draw the pages. One PrintEnvironment shared by the whole
 * process supplies messages, settings and replacements for the modal dialogues; a hook left empty
 * falls back to Qt's own dialogue or icon, or is skipped.
 */
#include "print/print_com.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "app/core/usersettings.h"
#include "data/interaction.h"
#include "print/paint.h"

namespace print {

namespace {

// write_pdf takes a page size id and not dimensions, so a custom size cannot be handed on and
// becomes A4.
QPageSize::PageSizeId paper_of(const QPrinter& printer) {
    const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    return id == QPageSize::Custom ? QPageSize::A4 : id;
}

// Adds "Save As PDF" to the preview's toolbar: the same pages into a PDF file.
void add_save_pdf(QPrintPreviewDialog& preview, const QPrinter& printer, const Layout& layout,
                  const Printout& printout) {
    // The dialogue has no accessor for its toolbar, so it is looked up among the children; without
    // one the preview goes without the save button.
    auto* bar = preview.findChild<QToolBar*>();
    if (!bar) return;
    bar->addSeparator();
    QAction* save = bar->addAction(preview.style()->standardIcon(QStyle::SP_DialogSaveButton), "Save As PDF");
    save->setObjectName("ComSavePdf");
    save->setToolTip("Save As PDF");
    const QPageSize::PageSizeId paper = paper_of(printer);
    // The slot keeps its own copies of the layout and the printout. The preview is held by
    // reference, and as the context object it ends the connection when it is destroyed.
    QObject::connect(save, &QAction::triggered, &preview, [&preview, layout, printout, paper] {
        auto& env = environment();
        QString file = env.ask_pdf_name
                           ? env.ask_pdf_name(&preview)
                           : QFileDialog::getSaveFileName(&preview, "Save As PDF",
                                                          QString::fromStdString(printout.layout) + ".pdf",
                                                          "PDF (*.pdf)");
        // An empty name means the dialogue was cancelled: nothing is written or reported.
        if (file.isEmpty()) return;
        // The test ignores case: `a.PDF` stays as it is, while `a` becomes `a.pdf`.
        if (!file.endsWith(".pdf", Qt::CaseInsensitive)) file += ".pdf";
        std::string error;
        if (!write_pdf(file.toStdString(), layout, printout.lines, printout.values, paper, &error) && env.ui)
            env.ui->message(error, data::Buttons::ok, data::Icon::stop, "Brinmoor");
    });
}

std::vector<std::string> installed_printers() {
    std::vector<std::string> names;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
    return names;
}

}  // namespace

PrintEnvironment& environment() {
    // Built at the first call and handed out by reference, so hooks set through one call are seen
    // by all later ones.
    static PrintEnvironment env;
    return env;
}

QString printer_for(const std::string& targ_prn) {
    auto& env = environment();
    const std::string setting = env.variable ? env.variable(targ_prn) : std::string();
    const std::string chosen = app::report_printer_to_use(setting, installed_printers());
    if (!chosen.empty()) return QString::fromStdString(chosen);
    return QPrinterInfo::defaultPrinterName();
}

bool run_report(const std::string& what_do, const Printout& printout, const std::string& targ_prn, QWidget* parent) {
    auto& env = environment();
    const LayoutResult loaded = load_layout(layout_path(env.program_dir, printout.layout), printout.layout);
    if (!loaded.layout) {
        if (env.ui) env.ui->message(loaded.error, data::Buttons::ok, data::Icon::stop, "Brinmoor");
        return false;
    }
    const Layout& layout = *loaded.layout;
    // From here to prev_close(true) the function has no return: each outcome sets `done` and falls
    // through, which keeps the two calls paired. A layout that failed to load has already returned
    // above, before the first of them.
    if (env.prev_close) env.prev_close(false);
    bool done = false;
    if (what_do == "VIEW") {
        // The preview works without any printer installed: it then lays out for a PDF.
        const QString name = printer_for(targ_prn);
        QPrinter printer(QPrinter::HighResolution);
        if (!name.isEmpty()) printer.setPrinterName(name);
        // Format and paper are settled before prepare_device, which then sets margins and
        // orientation for that paper.
        if (name.isEmpty() || !printer.isValid()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setPageSize(QPageSize(QPageSize::A4));
        }
        prepare_device(printer, layout);
        QPrintPreviewDialog preview(&printer, parent);
        preview.setObjectName("preview_" + QString::fromStdString(printout.layout));
        preview.setWindowTitle(QString::fromStdString("Preview " + printout.layout));
        // The dialogue emits this whenever it needs its pages generated, so the report is laid out
        // anew each time, on the printer passed in. The slot borrows the layout and the printout,
        // which outlive the preview in this call.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
            paint_report(*p, layout, printout.lines, printout.values);
        });
        add_save_pdf(preview, printer, layout, printout);
        if (env.show_preview) env.show_preview(preview);
        else preview.exec();
        // A preview counts as done once shown, whether or not the user printed or saved from it.
        done = true;
    } else {
        const QString name = printer_for(targ_prn);
        // A default QPrinterInfo is null, so having no printer at all ends in the same message as
        // a printer in the error state.
        const QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
        if (info.isNull() || info.state() == QPrinter::Error) {
            if (env.ui)
                env.ui->message("Printer Is Not Ready ...", data::Buttons::ok, data::Icon::stop, "Brinmoor");
        } else {
            QPrinter printer(info, QPrinter::HighResolution);
            prepare_device(printer, layout);
            printer.setDocName(QString::fromStdString(printout.layout));
            // The lambda runs only when no hook is set. The dialogue can change `printer` itself,
            // so painting has to wait until it is accepted.
            const bool go = env.printer_dialog ? env.printer_dialog(printer) : [&] {
                QPrintDialog dialog(&printer, parent);
                return dialog.exec() == QDialog::Accepted;
            }();
            // What goes wrong on the way to the printer is the printer's to report.
            if (go) done = paint_report(printer, layout, printout.lines, printout.values) > 0;
        }
    }
    if (env.prev_close) env.prev_close(true);
    return done;
}

print_com::print_com(QWidget* parent) : QWidget(parent) {
    setObjectName("print_com");
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    auto button = [this, box](const char* name, const char* tip, const char* picture, QStyle::StandardPixmap icon,
                              const char* what) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        const auto& env = environment();
        b->setIcon(env.picture ? env.picture(picture) : style()->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::StrongFocus);
        // `what` is captured as a bare pointer. That works because both calls below pass string
        // literals, which live as long as the program.
        connect(b, &QToolButton::clicked, this, [this, what] { do_rep(what); });
        box->addWidget(b);
        return b;
    };
    ComPrint = button("ComPrint", "Print", "print1.bmp", QStyle::SP_DialogYesButton, "PRINT");
    ComPreview = button("ComPreview", "Preview", "prev1.bmp", QStyle::SP_FileDialogContentsView, "VIEW");
}

bool print_com::do_rep(const std::string& what_do) {
    if (!fill) return false;
    std::optional<Printout> p = fill();
    if (!p) return false;
    // A layout name set by `fill` wins; `filrep` serves windows whose `fill` leaves it empty.
    if (p->layout.empty()) p->layout = filrep;
    // window() makes the dialogues children of the whole top-level window and not of this small
    // button pair.
    return run_report(what_do, *p, targ_prn, window());
}

}  // namespace print
