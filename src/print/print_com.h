#pragma once
// Running a report: the printer chosen from the user's setting, the printer dialogue, the
// preview (with saving the printout as PDF), and the Print and Preview button pair that
// every window that prints carries.

#include <QIcon>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "print/layout.h"

class QPrinter;
class QPrintPreviewDialog;
class QToolButton;

namespace data { class Interaction; }

namespace print {

// What one print or preview hands to its layout.
struct Printout {
    std::string layout;  // the layout's name, e.g. "ESTIMAT"
    std::vector<PrintLine> lines;
    Values values;       // company, title, date and what the window adds
};

// What the program supplies once; tests put fakes in the places of the modal dialogues.
struct PrintEnvironment {
    data::Interaction* ui = nullptr;
    std::string program_dir;                                     // where REPORT is
    std::function<void(bool enable)> prev_close;
    std::function<std::string(const std::string& name)> variable;  // a usr_ value by its name
    std::function<bool(QPrinter& printer)> printer_dialog;       // default: the printer dialogue
    std::function<void(QPrintPreviewDialog& preview)> show_preview;  // default: runs it
    std::function<QString(QWidget* parent)> ask_pdf_name;        // default: a file dialogue
    std::function<QIcon(const std::string& file)> picture;       // the program's pictures
};
PrintEnvironment& environment();

// "PRINT" or "VIEW" of a report. False when nothing was printed or shown (no layout, the
// printer not ready, the dialogue cancelled).
bool run_report(const std::string& what_do, const Printout& printout, const std::string& targ_prn = "USR_PRN_rep",
                QWidget* parent = nullptr);

// The printer a print goes to by the setting in the variable `targ_prn`: the named one when
// installed, otherwise the system's default. Empty when there is no printer at all.
QString printer_for(const std::string& targ_prn);

// The Print and Preview buttons. The window sets `fill`, which writes its print table and
// returns what to print (nothing: nothing happens).
class print_com : public QWidget {
    Q_OBJECT
public:
    explicit print_com(QWidget* parent = nullptr);

    std::string filrep;
    std::string targ_prn = "USR_PRN_rep";
    std::function<std::optional<Printout>()> fill;

    bool do_rep(const std::string& what_do);

    QToolButton* ComPrint = nullptr;
    QToolButton* ComPreview = nullptr;
};

}  // namespace print
