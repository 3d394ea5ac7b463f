#pragma once
// What an estimate window needs of the program: the current estimate, the other open
// windows by name (to tell the Route window that ports changed, for instance), the
// application object's refresh of the estimate windows, and its one way of telling a
// window that the estimate changed.

#include <QWidget>
#include <functional>
#include <string>

#include "app/ui/estimate_window.h"
#include "data/access.h"
#include "estimate/current_estimate.h"

namespace windows {

struct Host {
    Host(estimate::CurrentEstimate& e, data::TableAccess& a) : est(e), access(a) {}
    estimate::CurrentEstimate& est;
    // The tables the lookup fields find their codes in and browse.
    data::TableAccess& access;
    // The live window of a name ("route_t", "car_ld" ...), or null when it is closed.
    std::function<QWidget*(const std::string& name)> window = [](const std::string&) { return nullptr; };
    // "ALL" or "RES", as the application object's refresh_win.
    std::function<void(const std::string& what)> refresh_win = [](const std::string&) {};
    // The application object's kovran::listen; without it (a window tested on its own)
    // the window listens to the estimate directly.
    std::function<void(QWidget&, app::EstimateWindow&, estimate::Listener)> listen;
};

// `window` hears what `who` hears through `target` until it is destroyed.
void listen(const Host& host, QWidget& window, app::EstimateWindow& target, estimate::Listener who);

}  // namespace windows
