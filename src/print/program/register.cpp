/*
 * Connects report printing to the application object. register_printing fills the shared
 * PrintEnvironment with hooks that forward to the app and installs the estimate's print action,
 * which takes the table from ToolbarPrint, has estimate_printout fill it and passes the result to
 * run_report. The hooks refer to the app by reference, so it must outlive their use.
 */
#include "print/program/register.h"

#include <QCoreApplication>
#include <memory>

#include "app/ui/kovran.h"
#include "app/ui/mainframe.h"
#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "calc/results.h"

namespace print {

namespace {

// The toolbar's print table: made at the first printout, kept while the program runs.
class ToolbarPrint : public QObject {
public:
    // The app is the QObject parent, so it deletes this object and, with it, the print table and
    // its files.
    explicit ToolbarPrint(app::kovran& app) : QObject(&app), app_(app) {}

    print_bas* table() {
        // A failed creation leaves `table_` empty, so the next printout tries again.
        if (!table_) {
            auto made = print_bas::create(app_.run_values().dir_tmp);
            if (!made) {
                app_.ui().message(made.status().message(), data::Buttons::ok, data::Icon::stop, "Brinmoor");
                return nullptr;
            }
            table_ = std::move(*made);
        }
        return table_.get();
    }

private:
    app::kovran& app_;
    std::unique_ptr<print_bas> table_;
};

}  // namespace

Values program_values(app::kovran& app, const std::string& title) {
    return report_values(util::trim(app.settings().text("spr_comp")), util::rtrim(title),
                         util::date_text(util::today()));
}

std::optional<Printout> estimate_printout(app::kovran& app, print_bas& table) {
    estimate::CurrentEstimate& est = app.current_estimate();
    calc::Resultsm results(est, "TOOLEST");
    // The lines are read only after the calculation succeeds; otherwise the caller gets nothing
    // and starts no report.
    if (!results.print_est(table)) return std::nullopt;
    return Printout{"ESTIMAT", table.lines(), program_values(app, est.mname_est)};
}

void register_printing(app::kovran& app) {
    auto& env = environment();
    env.ui = &app.ui();
    env.program_dir = QCoreApplication::applicationDirPath().toStdString();
    env.prev_close = [&app](bool enable) { app.prev_close(enable); };
    env.variable = [&app](const std::string& name) { return app.user_text(name); };
    env.picture = [&app](const std::string& file) { return app.picture(file); };

    auto* toolbar = new ToolbarPrint(app);
    app.estimate_ops.print_estimate = [&app, toolbar](bool preview) {
        if (!app.current_estimate().has_tables()) return;
        print_bas* table = toolbar->table();
        if (!table) return;
        if (const auto printout = estimate_printout(app, *table))
            run_report(preview ? "VIEW" : "PRINT", *printout, "USR_PRN_rep", app.main_window());
    };
}

}  // namespace print
