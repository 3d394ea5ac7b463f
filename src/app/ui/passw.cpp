#include "app/ui/passw.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/passwords.h"
#include "app/ui/input_watch.h"
#include "app/ui/mainframe.h"

namespace app {

passw::passw(int level, std::string stored, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      stored_(std::move(stored)),
      field_(new QLineEdit(this)),
      refusal_timer_(new QTimer(this)) {
    setObjectName("passw");
    setWindowTitle(QString::fromStdString(password_caption(level)));
    setModal(true);
    field_->setObjectName("TxtPassw");
    field_->setMaxLength(static_cast<int>(password_width));
    field_->setEchoMode(QLineEdit::Password);
    field_->setMinimumWidth(fontMetrics().horizontalAdvance(QString(14, 'W')));
    // In capitals whether typed or set through the accessibility interface.
    field_->setValidator(new UpperCase(field_));
    field_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    setMinimumWidth(360);
    refusal_timer_->setSingleShot(true);
    connect(refusal_timer_, &QTimer::timeout, this, [this] { done(QDialog::Rejected); });
}

void passw::showEvent(QShowEvent* event) {
    centre_over(this, parentWidget());
    QDialog::showEvent(event);
}

void passw::check() {
    if (refusing_) return;
    granted_ = password_matches(stored_, field_->text().toStdString());
    if (granted_) {
        done(QDialog::Accepted);
        return;
    }
    refusing_ = true;
    setWindowTitle(QString::fromStdString(password_refused_caption));
    field_->setReadOnly(true);
    // The next key ends the wait, so the window takes the keys from the field now.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    refusal_timer_->start(2000);
}

bool passw::eventFilter(QObject* watched, QEvent* event) {
    // Enter is taken here, so that it checks the entry and goes no further: the key that
    // confirms a wrong entry must not also end the wait that follows.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            check();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void passw::keyPressEvent(QKeyEvent* event) {
    if (refusing_) {
        refusal_timer_->stop();
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(event);
}

void passw::reject() {
    // Esc: refused at once, the caption stays as it is.
    refusal_timer_->stop();
    granted_ = false;
    QDialog::reject();
}

bool passw::ask(int level, const std::string& stored, QWidget* parent) {
    if (!password_needed(level, stored)) return true;
    passw window(level, stored, parent);
    window.exec();
    return window.granted();
}

}  // namespace app
