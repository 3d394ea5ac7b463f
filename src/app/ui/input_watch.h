#pragma once
// What every text field and check box of the program shares, whichever window it is in: a
// value set through the accessibility interface is taken as a typed or clicked one.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QObject>
#include <QValidator>
#include <functional>

namespace app {

// A screen reader, voice control or an acceptance script sets a field's text through the
// accessibility interface: QLineEdit::setText, with no key typed and, often, without the
// focus ever in the field. The watch tells such a change from typing (textEdited) and from
// the program's own showing of a value (`show`), so that the field takes it as typed:
//   - a text the field would refuse to type (a validator's Invalid, a read-only or disabled
//     field) is put back at once;
//   - in the field that holds the focus it is an edit in progress, taken when the field is
//     left or Enter is pressed, as typing is;
//   - in a field without the focus no leaving will follow: it is complete at once (`done`).
// While an edit (typed or set) is in the focused field, a button of its window pressed
// through the accessibility interface, which gives it no focus, takes the focus first as a
// click does, so that the field is left and takes its value before the button acts.
// The field's class hides QLineEdit::setText behind `show`, so that the program's calls are
// its own showing; the accessibility interface sees a QLineEdit and calls past it.
class InputWatch : public QObject {
    Q_OBJECT
public:
    explicit InputWatch(QLineEdit* field);
    // The program's own showing of a text: no change of the person's.
    void show(const QString& text);
    // Whether the watch is checking a set text against the field's validator now.
    bool checking() const { return checking_; }

signals:
    // A text set from outside and kept, after the field's text changed.
    void set();
    // After `set`, when the field does not hold the focus: the value is complete now.
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    bool refused();
    void watch_presses();
    QLineEdit* field_;
    QString last_;
    bool showing_ = false;
    bool typed_ = false;
    bool checking_ = false;
    QObject* presses_ = nullptr;  // owns the connections to the window's buttons while watched
};

// The watch of a plain QLineEdit, made at the first call: a window shows its values through
// it (`show`) and hears a value set from outside (`set`, `done`).
InputWatch* input_watch(QLineEdit* field);

// Capitals, as typed and as set whole: through the validator, which sees both.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override;
};

// A check box's or an option button's change by the person: a click, a key, or a toggle
// through the accessibility interface, which sets the state and clicks nothing. The program
// shows a state with show_checked, which `f` does not hear.
void on_checked(QAbstractButton* button, QObject* context, std::function<void(bool on)> f);
void show_checked(QAbstractButton* button, bool on);

// A row selected through the accessibility interface (a screen reader selects a list's row
// or a table's cell) moves no current index, which is what the windows follow: the one row
// selected becomes the current one, as a click or an arrow key makes it. Called after the
// view's model is set (its selection model is the one watched).
void follow_selection(QAbstractItemView* view);

}  // namespace app
