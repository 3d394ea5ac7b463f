/*
 * Sorts each change of a watched field's text into typed, shown by the program or set from
 * outside. The typing signal and `show` leave a mark, and `changed` takes a change with no mark as
 * set from outside: it puts a refused text back or announces a kept one. The free functions below
 * draw the same line for buttons and let item views follow a selection.
 */
#include "app/ui/input_watch.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <set>
#include <QPointer>
#include <QValidator>
#include <QVariant>

namespace app {

namespace {

constexpr const char* kShowingState = "kovran_showing_state";

}  // namespace

InputWatch::InputWatch(QLineEdit* field) : QObject(field), field_(field), last_(field->text()) {
    // Typing tells textEdited before the textChanged of the same edit.
    connect(field, &QLineEdit::textEdited, this, [this] {
        typed_ = true;
        if (field_->hasFocus()) watch_presses();
    });
    connect(field, &QLineEdit::textChanged, this, &InputWatch::changed);
    field->installEventFilter(this);
}

void InputWatch::show(const QString& text) {
    // The former mark is restored, not cleared, since a handler of this change may call show again
    // inside it.
    const bool was = showing_;
    showing_ = true;
    field_->QLineEdit::setText(text);
    showing_ = was;
    // Read back from the field, which may have cut the text to its maximum length.
    last_ = field_->text();
}

bool InputWatch::refused() {
    if (field_->isReadOnly() || !field_->isEnabled()) return true;
    const QValidator* v = field_->validator();
    if (!v) return false;
    QString text = field_->text();
    // The validator works on a copy, so its rewriting does not touch the field here.
    int pos = text.size();
    checking_ = true;
    const bool invalid = v->validate(text, pos) == QValidator::Invalid;
    checking_ = false;
    return invalid;
}

void InputWatch::changed() {
    if (showing_ || typed_) {
        // A value shown from a handler of the typing leaves the typing's own change to come.
        if (!showing_) typed_ = false;
        last_ = field_->text();
        return;
    }
    if (refused()) {
        show(last_);
        return;
    }
    last_ = field_->text();
    emit set();
    if (field_->hasFocus()) watch_presses();
    else emit done();
}

void InputWatch::watch_presses() {
    // One set of connections serves until the focus leaves, however many edits follow.
    if (presses_) return;
    presses_ = new QObject(this);
    QPointer<QLineEdit> field = field_;
    for (QAbstractButton* b : field_->window()->findChildren<QAbstractButton*>()) {
        connect(b, &QAbstractButton::pressed, presses_, [field, b] {
            // A click or a key gave the button the focus already; an accessibility press
            // did not.
            if (field && field->hasFocus() && !b->hasFocus() && (b->focusPolicy() & Qt::ClickFocus))
                b->setFocus(Qt::OtherFocusReason);
        });
    }
}

bool InputWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::FocusOut && presses_) {
        // Deleting the context object drops the connections to all the buttons at once.
        delete presses_;
        presses_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

InputWatch* input_watch(QLineEdit* field) {
    // The watch is a direct child of its field, so a second call finds the first one.
    if (auto* w = field->findChild<InputWatch*>(QString(), Qt::FindDirectChildrenOnly)) return w;
    return new InputWatch(field);
}

QValidator::State UpperCase::validate(QString& input, int&) const {
    input = input.toUpper();
    return Acceptable;
}

void on_checked(QAbstractButton* button, QObject* context, std::function<void(bool)> f) {
    QObject::connect(button, &QAbstractButton::toggled, context, [button, f = std::move(f)](bool on) {
        if (!button->property(kShowingState).toBool()) f(on);
    });
}

void show_checked(QAbstractButton* button, bool on) {
    button->setProperty(kShowingState, true);
    button->setChecked(on);
    button->setProperty(kShowingState, false);
}

void follow_selection(QAbstractItemView* view) {
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection) return;
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, view, [view, selection] {
        std::set<int> rows;
        for (const QModelIndex& i : selection->selectedIndexes()) rows.insert(i.row());
        // Several selected cells of one row count as one row. Stopping at the current row also
        // ends the round that setCurrentIndex starts by changing the selection.
        if (rows.size() != 1 || *rows.begin() == view->currentIndex().row()) return;
        // With no current index the column is -1, which becomes 0.
        const int column = std::max(0, view->currentIndex().column());
        view->setCurrentIndex(view->model()->index(*rows.begin(), column, view->rootIndex()));
    });
}

}  // namespace app
