/*
 * Registers the factories of the four tool windows with the application and extends its recompute
 * hook to serve two of them.
 */
#include "app/ui/kovran.h"
#include "tools/ui/tool_windows.h"

namespace tools::ui {

void register_tool_windows(app::kovran& app) {
    app.register_window("TCH_FRT", {[](app::kovran& a, const QString&) -> QWidget* { return new tch_frt(a); }, false});
    app.register_window("CREDIT", {[](app::kovran& a, const QString&) -> QWidget* { return new credit(a); }, false});
    app.register_window("VES_COST", {[](app::kovran& a, const QString&) -> QWidget* {
                                         const std::string vessel = a.current_estimate().voy.text("z_vessel");
                                         // Returning null means no window is created; may_open()
                                         // has already told the person why.
                                         if (!VesCost::may_open(vessel, a.ui())) return nullptr;
                                         return new ves_cost(a, vessel);
                                     },
                                     false});
    app.register_window("DISTANC", {[](app::kovran& a, const QString&) -> QWidget* { return new distanc(a); }, true});

    // The toolbar's T/C and Credit buttons recompute the window they bring forward.
    auto before = app.estimate_ops.recompute;
    // The earlier handler is copied before the hook is replaced, so widgets of other kinds still
    // reach it. False tells the credit window that this is not its opening.
    app.estimate_ops.recompute = [before](QWidget* w, const std::string& what) {
        if (auto* t = qobject_cast<tch_frt*>(w)) t->refresh_list();
        else if (auto* c = qobject_cast<credit*>(w)) c->take_voyage(false);
        else if (before) before(w, what);
    };
}

}  // namespace tools::ui
