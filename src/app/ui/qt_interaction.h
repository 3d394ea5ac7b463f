#pragma once
// data::Interaction with Qt: message boxes, notices that stay while the program goes on,
// the key wait with Esc, the rate and distance windows, and ending the program at once.
// The rate and distance windows here are plain ones; the estimate windows may set their
// own through set_rate_window() and set_distance_window().

#include <QObject>
#include <QPointer>
#include <functional>

#include "data/interaction.h"

class QLabel;
class QWidget;

namespace app {

class QtInteraction : public QObject, public data::Interaction {
    Q_OBJECT
public:
    explicit QtInteraction(QObject* parent = nullptr);
    ~QtInteraction() override;

    // Message boxes and notices are centred over this window when it is set.
    void set_parent_window(QWidget* window) { parent_window_ = window; }
    // Runs before the program ends at once (removes the working files).
    void set_before_end(std::function<void()> hook) { before_end_ = std::move(hook); }

    // Windows that answer the rate and distance requests in place of the plain ones.
    using RateWindow = std::function<data::RateAnswer(const data::RateRequest&, QWidget* parent)>;
    using DistanceWindow = std::function<data::DistanceAnswer(const data::DistanceRequest&, QWidget* parent)>;
    void set_rate_window(RateWindow w) { rate_window_ = std::move(w); }
    void set_distance_window(DistanceWindow w) { distance_window_ = std::move(w); }

    data::Answer ask(const data::Question& question) override;
    void show_notice(const std::string& text) override;
    void clear_notice() override;
    data::Key wait_notice(const std::string& text, double timeout_seconds) override;
    data::Key wait_key(double seconds) override;
    data::Key last_key() override;
    data::RateAnswer ask_rate(const data::RateRequest& request) override;
    data::DistanceAnswer ask_distance(const data::DistanceRequest& request) override;
    [[noreturn]] void end_program() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    data::Key wait_for_key(double seconds);
    // While the program runs the event loop itself in the middle of an operation.
    struct Busy {
        explicit Busy(QtInteraction& ui) : ui_(ui) { ++ui_.busy_; }
        ~Busy() { --ui_.busy_; }
        QtInteraction& ui_;
    };

    QPointer<QWidget> parent_window_;
    QPointer<QLabel> notice_;
    data::Key last_key_ = data::Key::none;
    data::Key waited_key_ = data::Key::none;
    bool waiting_ = false;
    int busy_ = 0;
    std::function<void()> before_end_;
    RateWindow rate_window_;
    DistanceWindow distance_window_;
};

}  // namespace app
