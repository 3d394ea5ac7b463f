#pragma once
// data::Interaction with Qt: message boxes, notices that stay while the program goes on,
// the key wait with Esc, and ending the program at once.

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

    data::Answer message(const std::string& text, data::Buttons buttons, data::Icon icon,
                         const std::string& title) override;
    void show_notice(const std::string& text) override;
    void clear_notice() override;
    data::Key wait_notice(const std::string& text, double timeout_seconds) override;
    data::Key wait_key(double seconds) override;
    data::Key last_key() override;
    data::NumberEntry ask_number(const std::string& caption, const std::string& prompt, double initial) override;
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
};

}  // namespace app
