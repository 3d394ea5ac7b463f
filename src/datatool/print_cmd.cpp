// The estimate printout as a PDF, through the program's own layout and painter, with no
// display: a GUI application object on the offscreen platform, made only for this command.

#include <QGuiApplication>
#include <memory>
#include <ostream>

#include "app/core/settings.h"
#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "data/cp1251.h"
#include "datatool/estimates_cmd.h"
#include "print/layout.h"
#include "print/paint.h"

namespace datatool {

namespace {

std::string company_of(const std::string& settings_file) {
    app::Settings settings;
    if (settings_file.empty() || !settings.read(settings_file)) settings.set_defaults({});
    return util::trim(settings.text("spr_comp"));
}

}  // namespace

bool write_estimate_pdf(const EstimateOptions& options, const std::string& estimate_name,
                        const std::vector<print::PrintLine>& lines, std::ostream& err) {
    std::unique_ptr<QGuiApplication> own;
    // The toolkit's notes about the desktop it does not use are no business of this
    // command's output; its own failures are reported below.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    struct Restore {
        QtMessageHandler h;
        ~Restore() { qInstallMessageHandler(h); }
    } restore{previous};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kovran-data";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QGuiApplication>(argc, argv);
    }
    const std::string program_dir = QCoreApplication::applicationDirPath().toStdString();
    const print::LayoutResult layout =
        print::load_layout(print::layout_path(program_dir, "ESTIMAT"), "ESTIMAT");
    if (!layout.layout) {
        err << "kovran-data: " << data::cp1251_to_utf8(layout.error) << "\n";
        return false;
    }
    const print::Values values =
        print::report_values(company_of(options.settings), estimate_name, util::date_text(util::today()));
    std::string error;
    if (!print::write_pdf(options.pdf, *layout.layout, lines, values,
                          options.paper == "Letter" ? QPageSize::Letter : QPageSize::A4, &error)) {
        err << "kovran-data: " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace datatool
