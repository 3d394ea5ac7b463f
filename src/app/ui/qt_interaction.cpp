/*
 * Lets a running operation ask questions, show notices and watch for a key through Qt. An event
 * filter on the whole application notes key presses, and while busy_ is above zero it also
 * swallows input, so that nothing else can start from inside an operation. The waits run a local
 * event loop and poll waited_key_, which the filter fills in. Questions and the rate and distance
 * windows hide the notice first and run without raising busy_, so that keys and clicks reach them.
 */
#include "app/ui/qt_interaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>

#include "app/ui/plain_windows.h"
#include "data/cp1251.h"

namespace app {

namespace {

QString from_cp1251(const std::string& bytes) { return QString::fromStdString(data::cp1251_to_utf8(bytes)); }

}  // namespace

// The QApplication must already exist, since the filter is installed on it.
QtInteraction::QtInteraction(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

QtInteraction::~QtInteraction() {
    // The application object may be gone before this one, and then there is nothing to remove the
    // filter from.
    if (qApp) qApp->removeEventFilter(this);
    // The notice has no parent widget that would delete it.
    delete notice_;
}

// Returning true stops an event from reaching its target. A key press is recorded whether or not
// an operation is busy, but is swallowed only when one is.
bool QtInteraction::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const data::Key k = key->key() == Qt::Key_Escape ? data::Key::esc : data::Key::other;
        last_key_ = k;
        // Kept apart from last_key_, so a wait sees only keys pressed during it.
        if (waiting_) waited_key_ = k;
        // The key ends the wait, or is seen by the operation that asks for it, and goes
        // nowhere else.
        if (busy_ > 0) return true;
        return QObject::eventFilter(watched, event);
    }
    if (busy_ == 0) return QObject::eventFilter(watched, event);
    // An operation is under way and only looks for a key: no shortcut, click or close
    // may start another command (Exit would take the working tables from under it).
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept();  // the key arrives as a key press instead of firing a shortcut
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click ends a wait just as a key other than Esc does.
        if (waiting_) waited_key_ = data::Key::other;
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        return true;
    case QEvent::Close:
        // Only the window set as parent refuses to close; other windows may. Both steps count:
        // ignore() tells Qt the close was refused, and true keeps the window's own handler from
        // running.
        if (watched == parent_window_.data()) {
            event->ignore();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

data::Answer QtInteraction::ask(const data::Question& q) {
    const std::string& text = q.text;
    const data::Buttons buttons = q.buttons;
    const data::Icon icon = q.icon;
    const std::string& title = q.title;
    QMessageBox box(parent_window_);
    box.setWindowTitle(from_cp1251(title));
    box.setText(from_cp1251(text));
    switch (icon) {
    case data::Icon::none: box.setIcon(QMessageBox::NoIcon); break;
    case data::Icon::question: box.setIcon(QMessageBox::Question); break;
    case data::Icon::information: box.setIcon(QMessageBox::Information); break;
    case data::Icon::exclamation: box.setIcon(QMessageBox::Warning); break;
    case data::Icon::stop: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case data::Buttons::ok: box.setStandardButtons(QMessageBox::Ok); break;
    case data::Buttons::ok_cancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case data::Buttons::yes_no:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // An Enter pressed by mistake must not quit or throw work away.
        box.setDefaultButton(QMessageBox::No);
        break;
    case data::Buttons::yes_no_cancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Esc is tied to Cancel here, so leaving the box that way is not taken as No.
        box.setEscapeButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case data::Buttons::retry_cancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    clear_notice();
    switch (box.exec()) {
    case QMessageBox::Yes: return data::Answer::yes;
    case QMessageBox::No: return data::Answer::no;
    case QMessageBox::Retry: return data::Answer::retry;
    case QMessageBox::Ok: return data::Answer::ok;
    // Any other result counts as a refusal, put in terms of the buttons offered: a yes/no question
    // has no cancel, so it gives no.
    default: return buttons == data::Buttons::yes_no ? data::Answer::no : data::Answer::cancel;
    }
}

void QtInteraction::show_notice(const std::string& text) {
    if (!notice_) {
        notice_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        notice_->setObjectName("notice");
        notice_->setMargin(14);
        notice_->setFrameStyle(QFrame::Box | QFrame::Plain);
        notice_->setStyleSheet("QLabel { background: #fffbe6; color: black; font-size: 11pt; }");
    }
    notice_->setText(from_cp1251(text));
    // The size must fit the new text before the centring below uses it.
    notice_->adjustSize();
    const QWidget* over = parent_window_ ? parent_window_.data() : nullptr;
    const QRect area = over ? over->geometry() : QRect(0, 0, 800, 600);
    // Puts centre on centre. Over the default 800 by 600 area, whose centre is (399, 299), a 200
    // by 50 notice with its centre at (99, 24) moves to (300, 275).
    notice_->move(area.center() - notice_->rect().center());
    notice_->show();
    notice_->raise();
    // Painted now: the program goes on working while the notice stays up.
    Busy busy(*this);
    // Keys and clicks are left in the queue for a later loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtInteraction::clear_notice() {
    if (notice_) notice_->hide();
}

// Waits until a key or click comes or the time is up, and returns none in the latter case. A
// negative time means no limit. The check runs every 20 ms, so 1.5 seconds ends at the first tick
// at or after 1500 ms, and 0 ends at the first tick.
data::Key QtInteraction::wait_for_key(double seconds) {
    // Clears the result of the previous wait, which would otherwise end this one at once.
    waited_key_ = data::Key::none;
    Busy busy(*this);
    waiting_ = true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (waited_key_ != data::Key::none || (seconds >= 0 && clock.elapsed() >= seconds * 1000)) loop.quit();
    });
    poll.start(20);
    loop.exec();
    waiting_ = false;
    return waited_key_;
}

data::Key QtInteraction::wait_notice(const std::string& text, double timeout_seconds) {
    show_notice(text);
    const data::Key k = wait_for_key(timeout_seconds);
    clear_notice();
    return k;
}

// A negative time becomes 0 here, while wait_notice() passes it on and so waits without limit.
data::Key QtInteraction::wait_key(double seconds) { return wait_for_key(seconds < 0 ? 0 : seconds); }

data::Key QtInteraction::last_key() {
    {
        // Pending key presses run through the filter now, which records them. Busy keeps them from
        // also acting on the windows, and its scope ends before the result is read.
        Busy busy(*this);
        QApplication::processEvents();
    }
    const data::Key k = last_key_;
    // Each press is reported once. A later press replaces an earlier one, so only the latest is
    // known.
    last_key_ = data::Key::none;
    return k;
}

data::RateAnswer QtInteraction::ask_rate(const data::RateRequest& request) {
    clear_notice();
    // A window set from outside takes precedence; either kind gets the parent, which may be null.
    if (rate_window_) return rate_window_(request, parent_window_);
    return plain_rate_window(request, parent_window_);
}

data::DistanceAnswer QtInteraction::ask_distance(const data::DistanceRequest& request) {
    clear_notice();
    if (distance_window_) return distance_window_(request, parent_window_);
    return plain_distance_window(request, parent_window_);
}

void QtInteraction::end_program() {
    // The hook is the one chance to tidy up: _Exit() runs no destructors and no atexit handlers.
    if (before_end_) before_end_();
    std::_Exit(0);
}

}  // namespace app
