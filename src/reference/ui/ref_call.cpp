#include "reference/ui/ref_call.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

namespace reference::ui {

namespace {

std::function<reference::Browse(ref_call&)>& default_browse() {
    static std::function<reference::Browse(ref_call&)> make;
    return make;
}

// The key codes of the field's `lastkey`.
int key_code(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Down: return 24;
    case Qt::Key_Up: return 5;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backtab: return 15;
    case Qt::Key_Escape: return 27;
    default: return e->key() < 256 ? e->key() : 0;
    }
}

}  // namespace

static std::function<void()>& help() {
    static std::function<void()> show;
    return show;
}

void ref_call::set_help(std::function<void()> show) { help() = std::move(show); }

void ref_call::set_default_browse(std::function<reference::Browse(ref_call&)> make) {
    default_browse() = std::move(make);
}

ref_call::ref_call(data::TableAccess& access, const std::string& nkl, QWidget* parent)
    : QWidget(parent), model_(access, nkl) {
    setObjectName("ref_call");
    ref_name_ = new txt(this);
    ref_name_->setObjectName("ref_name");
    ref_comm_ = new QToolButton(this);
    ref_comm_->setObjectName("ref_comm");
    ref_comm_->setText("R");
    ref_comm_->setToolTip("Call Reference ");
    ref_comm_->setAccessibleName("Call Reference ");
    ref_comm_->setFocusPolicy(Qt::TabFocus);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(ref_name_);
    lay->addWidget(ref_comm_);
    lay->addStretch();
    setFocusProxy(ref_name_);
    if (model_.numeric()) {
        ref_name_->setAlignment(Qt::AlignRight);
        ref_name_->setInputMask("");
        ref_name_->setText("0");
    }
    if (!model_.known()) {
        // An identifier nobody knows: the box shows what it is given and looks nothing up.
        ref_comm_->setEnabled(false);
    }
    ref_name_->installEventFilter(this);
    // A name set through the accessibility interface into the box without the focus: looked
    // up at once, as when the box is left.
    connect(ref_name_, &txt::set_whole, this, &ref_call::leave);
    connect(ref_comm_, &QToolButton::clicked, this, &ref_call::press);
}

void ref_call::set_caption(const QString& caption) {
    ref_name_->setAccessibleName(caption);
    setAccessibleName(caption);
    // Every lookup's button has the same tool tip; a screen reader needs to tell them apart.
    ref_comm_->setAccessibleName(ref_comm_->toolTip() + caption);
}

void ref_call::fit_chars(int chars) { ref_name_->fit_chars(chars); }

QWidget* ref_call::form() {
    QWidget* own = this;
    while (!own->isWindow() && own->parentWidget() && !qobject_cast<QMdiSubWindow*>(own->parentWidget()))
        own = own->parentWidget();
    return own;
}

void ref_call::initname() {
    model_.initname();
    redraw();
}

void ref_call::redraw() {
    if (model_.numeric())
        ref_name_->setText(QString::number(model_.number, 'f', 2));
    else
        ref_name_->set_value(model_.text);
}

void ref_call::press() {
    if (!model_.browse && default_browse()) {
        // The browser is made for each pick, so that it opens over this field's window.
        model_.browse = default_browse()(*this);
    }
    if (model_.numeric()) model_.number = ref_name_->text().toDouble();
    else model_.text = ref_name_->value();
    const reference::FocusMove move = model_.call();
    redraw();
    ref_name_->waschanged = false;
    emit stored();
    move_focus(move);
}

void ref_call::move_focus(reference::FocusMove move) {
    switch (move) {
    case reference::FocusMove::none: break;
    case reference::FocusMove::back_to_box: ref_name_->setFocus(Qt::OtherFocusReason); break;
    case reference::FocusMove::next: {
        // The control after the button in the window's Tab order.
        QWidget* w = ref_comm_->nextInFocusChain();
        while (w && w != ref_comm_ && (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible() ||
                                       w == ref_name_ || isAncestorOf(w)))
            w = w->nextInFocusChain();
        if (w && w != ref_comm_) w->setFocus(Qt::TabFocusReason);
        break;
    }
    }
}

bool ref_call::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ref_name_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        lastkey_ = key_code(key);
        if (key->key() == Qt::Key_F1 && (key->modifiers() & Qt::AltModifier)) {
            ref_comm_->setFocus(Qt::OtherFocusReason);
            ref_comm_->click();
            return true;
        }
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            if (help()) help()();
            return true;
        }
        if (lastkey_ == 13 || lastkey_ == 24) {
            // Enter and Down leave the box and move on past the button, as the queued
            // keystrokes would.
            ref_comm_->setFocus(Qt::TabFocusReason);
            if (ref_comm_->hasFocus() || !isVisible()) move_focus(reference::FocusMove::next);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // A message box or the browser taking the focus for a moment is not leaving.
        if (focus->reason() == Qt::ActiveWindowFocusReason || focus->reason() == Qt::PopupFocusReason)
            return QWidget::eventFilter(watched, event);
        leave();
    }
    return QWidget::eventFilter(watched, event);
}

void ref_call::leave() {
    if (model_.numeric()) model_.number = ref_name_->text().toDouble();
    else model_.text = ref_name_->value();
    const int key = lastkey_;
    lastkey_ = 0;
    model_.leave(key);
    redraw();
    ref_name_->waschanged = false;
    emit stored();
}

}  // namespace reference::ui
