/*
 * Gives the application the callbacks through which lookup fields, commands and the list window
 * open the reference browser. The local browse function is their common path: it reads the
 * settings afresh, runs view_kls modally and returns the picked text and number. The callbacks
 * hold a reference to the application, which has to outlive them. One estimates window is shared
 * by the open, save and delete commands and lives as long as they do.
 */
#include "reference/ui/register.h"

#include <QApplication>
#include <memory>

#include "app/ui/kovran.h"
#include "app/ui/mainframe.h"
#include "util/numbers.h"
#include "util/text.h"
#include "reference/estimates.h"
#include "reference/ui/ref_call.h"
#include "reference/ui/ref_list_window.h"
#include "reference/ui/view_kls.h"

namespace reference::ui {

namespace {

reference::BrowserSettings settings_of(app::kovran& app) {
    reference::BrowserSettings s;
    s.spr_cur = util::trim(app.settings().text("spr_cur"));
    // stoi throws on text that does not start with a number and on a number too large for an int;
    // both end as 2026. Whatever follows the digits is ignored.
    try {
        s.cur_year = std::stoi(app.run_values().cur_year);
    } catch (...) {
        s.cur_year = 2026;
    }
    return s;
}

// The browser, modal over `over`, at the spot a field asks for.
reference::BrowseResult browse(app::kovran& app, const reference::BrowseRequest& request, QWidget* over,
                               QPoint wanted) {
    return view_kls::run(app.session().access(), settings_of(app), request, over ? over : app.main_window(), wanted);
}

// The estimates window and the storage behind the toolbar's Open, Save As and Delete.
struct Estimates {
    // The window's callback captures this object's address, so the object must not be copied or
    // moved once built; make_shared below gives it a fixed place.
    explicit Estimates(app::kovran& a)
        : app(a), window([this](const std::string& id, const std::string& start) {
              reference::BrowseRequest r;
              r.nkl = id;
              r.start_text = start;
              QWidget* main = app.main_window();
              return browse(app, r, main, main ? main->mapToGlobal(QPoint(50, 30)) : QPoint()).text;
          }) {}
    // Made anew for each command, from what the session returns at that moment; only the window is
    // kept between commands.
    estimate::EstimateStore store() {
        auto& s = app.session();
        return estimate::EstimateStore(s.current(), s.tables(), window,
                                       [&s](const std::string& counter) { return s.access().new_name(counter); });
    }
    app::kovran& app;
    reference::EstimatesWindow window;
};

}  // namespace

void register_reference_windows(app::kovran& app) {
    ref_call::set_default_browse([&app](ref_call& field) {
        // The field keeps the callback made here for later picks, so both windows are held by
        // QPointer. One destroyed meanwhile reads as null, and browse then opens over the main
        // window or the position falls back to 0, 0.
        QPointer<QWidget> win = field.window();
        QPointer<QWidget> form = field.form();
        return [&app, win, form](const reference::BrowseRequest& r) {
            return browse(app, r, win, form ? form->mapToGlobal(QPoint(50, 30)) : QPoint());
        };
    });

    ref_call::set_help([&app] { app.helpcall(); });

    auto estimates = std::make_shared<Estimates>(app);
    auto& ops = app.estimate_ops;
    ops.open_voy = [estimates, &app] {
        auto store = estimates->store();
        reference::open_asking_first(app.session().current(), store, app.ui());
    };
    ops.save_voy = [estimates](const std::string& how) { estimates->store().save_voy(how); };
    ops.del_voy = [estimates] { estimates->store().del_voy(); };
    ops.browse = [&app](const std::string& id) {
        reference::BrowseRequest r;
        // The marker is added here, so V_NPORTS is requested as V_NPORTS<SHOW>. The result is
        // dropped, as no field waits for it.
        r.nkl = id + "<SHOW>";
        browse(app, r, app.main_window(), QPoint());
    };
    app.register_window("REF_LIST", {[](app::kovran& a, const QString&) -> QWidget* {
                                         return new ref_list([&a](const std::string& id) {
                                             reference::BrowseRequest r;
                                             // Unlike the command above, the identifier goes in
                                             // unchanged.
                                             r.nkl = id;
                                             browse(a, r, a.main_window(), QPoint(150, 50));
                                         });
                                     },
                                     false});
}

}  // namespace reference::ui
