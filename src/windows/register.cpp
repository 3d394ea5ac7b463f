#include "windows/register.h"

#include <QEvent>
#include <QMdiSubWindow>

#include "app/ui/kovran.h"
#include "app/ui/mainframe.h"
#include "app/ui/qt_interaction.h"
#include "calc/dist.h"
#include "windows/ask_dist_window.h"
#include "windows/car_ld_window.h"
#include "windows/rate_ex.h"
#include "windows/results_window.h"
#include "windows/route_window.h"
#include "windows/ves_d_window.h"
#include "windows/voycur_window.h"

namespace windows {

namespace {

Host host_of(app::kovran& app) {
    Host h{app.current_estimate(), app.session().access()};
    h.window = [&app](const std::string& name) { return app.slot(name); };
    h.refresh_win = [&app](const std::string& what) { app.refresh_win(what); };
    h.listen = [&app](QWidget& w, app::EstimateWindow& target, estimate::Listener who) { app.listen(w, target, who); };
    return h;
}

QWidget* frame_of(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w; }

// Where the windows first show, so that the three the start opens sit side by side on a
// 1366x768 screen without covering each other: Vessel at the top left, Cargo at the top
// right, the Route window across the width below the taller of the two; any other window
// centred over the work area.
void place(app::kovran& app, const std::string& name, QWidget* w) {
    QWidget* frame = frame_of(w);
    const QSize area = app.main_window()->area()->size();
    frame->resize(frame->minimumSizeHint());
    const auto bottom_of = [&app](const char* other) {
        QWidget* o = app.slot(other);
        return o ? frame_of(o)->geometry().bottom() + 1 : 0;
    };
    if (name == "ves_d") {
        frame->move(0, 0);
    } else if (name == "car_ld") {
        frame->move(std::max(0, area.width() - frame->width()), 0);
    } else if (name == "route_t") {
        const int top = std::max(bottom_of("ves_d"), bottom_of("car_ld"));
        const int height = std::max(frame->height(), area.height() - top);
        frame->setGeometry(0, top, std::min(area.width(), std::max(frame->width(), area.width() * 3 / 4)), height);
    } else {
        frame->move(std::max(0, (area.width() - frame->width()) / 2), std::max(0, (area.height() - frame->height()) / 2));
    }
}

// Places a window once, when it first shows inside its frame.
class Placer : public QObject {
public:
    Placer(app::kovran& app, std::string name, QWidget* w) : QObject(w), app_(app), name_(std::move(name)), w_(w) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w_ && e->type() == QEvent::Show) {
            w_->removeEventFilter(this);
            place(app_, name_, w_);
        }
        return false;
    }

private:
    app::kovran& app_;
    std::string name_;
    QWidget* w_;
};

}  // namespace

void register_estimate_windows(app::kovran& app) {
    const auto kind = [](const std::string& name, auto make) {
        return app::WindowKind{[make, name](app::kovran& k, const QString&) -> QWidget* {
            QWidget* w = make(k);
            new Placer(k, name, w);
            return w;
        }};
    };
    app.register_window("ves_d", kind("ves_d", [](app::kovran& k) {
        return new ves_d_window(host_of(k));
    }));
    app.register_window("car_ld", kind("car_ld", [](app::kovran& k) {
        return new car_ld_window(host_of(k));
    }));
    app.register_window("route_t", kind("route_t", [](app::kovran& k) {
        return new route_window(host_of(k));
    }));
    app.register_window("results", kind("results", [](app::kovran& k) {
        return new results(host_of(k));
    }));
    app.register_window("voycur", kind("voycur", [](app::kovran& k) {
        return new voycur(host_of(k));
    }));
    // The calculation's questions for a rate or a distance come up in these windows.
    if (auto* qt_ui = dynamic_cast<app::QtInteraction*>(&app.ui())) {
        qt_ui->set_rate_window([](const data::RateRequest& r, QWidget* parent) { return ask_rate(r, parent); });
        qt_ui->set_distance_window([&app](const data::DistanceRequest& r, QWidget* parent) {
            return ask_distance(r, app.session().access(), parent);
        });
    }
    app.estimate_ops.ask_dist = [&app] {
        const data::DistanceRequest request = calc::free_distance_entry(app.current_estimate().context());
        (void)app.ui().ask_distance(request);
    };
    app.estimate_ops.recompute = [](QWidget* w, const std::string& what) {
        if (auto* r = qobject_cast<results*>(w); r && what == "resultsm") r->resultsm();
    };
}

}  // namespace windows
