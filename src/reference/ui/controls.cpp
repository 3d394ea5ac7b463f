/*
 * Carries text between Qt's Unicode boxes and the tables' Windows-1251, and builds the small
 * widgets around them. Input to a txt passes its validator, which may capitalise it and refuses
 * what cannot be converted; a refusal goes out as a signal and to one handler shared by the boxes.
 * Typed text and text reported by the watch both set waschanged and emit edited.
 */
#include "reference/ui/controls.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include "data/cp1251.h"

namespace reference::ui {

QString from_table(const std::string& cp1251) { return QString::fromStdString(data::cp1251_to_utf8(cp1251)); }

// One character that Windows-1251 lacks makes the whole result "", not a shortened text.
std::string to_table(const QString& text) {
    const auto converted = data::utf8_to_cp1251(text.toStdString());
    return converted.ok() ? converted.bytes : std::string();
}

namespace {

// A static inside the function is built at first use, so it is ready whatever the order of
// start-up. The default shows the message just below the field.
std::function<void(QWidget*, const QString&)>& refusal_handler() {
    static std::function<void(QWidget*, const QString&)> handler = [](QWidget* field, const QString& message) {
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), message, field);
    };
    return handler;
}

}  // namespace

// Refuses text the tables cannot hold, and upper-cases it for a field in capitals.
class Cp1251Validator : public QValidator {
public:
    // The field is also the Qt parent, so it deletes the validator with itself.
    explicit Cp1251Validator(txt* field) : QValidator(field), field_(field) {}
    State validate(QString& input, int&) const override {
        // A QValidator may rewrite its input in place; done first, so the capitals are what gets
        // checked.
        if (field_->upper_) input = input.toUpper();
        const auto converted = data::utf8_to_cp1251(input.toStdString());
        if (converted.ok()) return Acceptable;
        // Told once, when the text is typed or set; not again when the watch checks it.
        if (!field_->watch_->checking()) field_->tell_refused(QString::fromStdString(converted.error));
        return Invalid;
    }

private:
    txt* field_;
};

void txt::set_refusal_handler(std::function<void(QWidget*, const QString&)> handler) {
    refusal_handler() = std::move(handler);
}

// watch_ is created before the validator is set, because validate reads it when it refuses text.
txt::txt(QWidget* parent) : QLineEdit(parent), watch_(new InputWatch(this)) {
    setValidator(new Cp1251Validator(this));
    const auto person = [this] {
        waschanged = true;
        emit edited();
    };
    // Qt emits textEdited for typing but not for setText, so a value set by the program does not
    // count as an edit through this signal.
    connect(this, &QLineEdit::textEdited, this, person);
    connect(watch_, &InputWatch::set, this, person);
    connect(watch_, &InputWatch::done, this, [this] {
        emit set_whole();
        emit editingFinished();
    });
}

void txt::tell_refused(const QString& message) {
    last_refusal_ = message;
    emit refused(message);
    // An empty handler switches the message off; the signal above still goes out.
    if (refusal_handler()) refusal_handler()(this, message);
}

std::string txt::value() const { return to_table(text()); }

void txt::set_value(const std::string& cp1251) {
    // Blanks that pad a table field would be real characters in the box and count against its
    // maximum length.
    QString shown = from_table(cp1251);
    while (shown.endsWith(' ')) shown.chop(1);
    setText(shown);
    // setText leaves the cursor at the end, which would scroll a long text out of view at its
    // start.
    setCursorPosition(0);
}

void txt::set_upper(bool upper) {
    upper_ = upper;
    if (upper_) setText(text().toUpper());
}

void txt::set_width(int chars) {
    // A width of 0, as field_width gives for a missing field, is passed over: a maximum length of
    // 0 would let nothing be typed.
    if (chars > 0) setMaxLength(chars);
}

void txt::fit_chars(int chars) {
    // For 10 characters and a W 12 pixels wide this gives 120 * 3 / 4 + 12 + 12 = 114 pixels.
    const QFontMetrics fm(font());
    // The widest capital, plus the frame and the text margins.
    const int w = fm.horizontalAdvance(QString(chars, QChar('W'))) * 3 / 4 + fm.horizontalAdvance('W') + 12;
    setFixedWidth(w);
}

void txt::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the keypad carries the keypad modifier, so that one is masked out; with Shift,
        // Ctrl or Alt the key goes to QLineEdit.
        if (event->modifiers() & ~Qt::KeypadModifier) break;
        event->accept();
        focusNextChild();
        return;
    case Qt::Key_Escape:
        // The edit in progress stays, and the window does not close.
        event->accept();
        return;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void txt::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the mouse press that gave the focus has placed the cursor.
    QTimer::singleShot(0, this, [this] {
        // The call runs after pending events, when the focus may already have moved to another
        // box.
        if (hasFocus()) selectAll();
    });
}

txtview::txtview(QWidget* parent) : txt(parent) {
    setReadOnly(true);
    // Without a focus policy it is passed over when Enter in a txt moves to the next child.
    setFocusPolicy(Qt::NoFocus);
    // Shown on the window's colour, so that it reads as a value and not as a field to type in.
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    setPalette(p);
}

labfields::labfields(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setObjectName("labfields");
}

double_label::double_label(const QString& caption, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    orig_ = new labfields(caption, this);
    orig_->setObjectName("LabOrig");
    orig_->setAttribute(Qt::WA_TranslucentBackground);
    orig_->setAlignment(Qt::AlignCenter);
    // Hidden and left out of the layout, so it takes no room; set_caption keeps its text equal to
    // the visible label's.
    shade_ = new labfields(caption, this);
    shade_->setObjectName("LabShade");
    shade_->hide();
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 3);
    lay->addWidget(orig_);
    setAccessibleName(caption);
    setFixedHeight(orig_->sizeHint().height() + 5);
}

void double_label::set_caption(const QString& caption) {
    orig_->setText(caption);
    shade_->setText(caption);
    setAccessibleName(caption);
}

QString double_label::caption() const { return orig_->text(); }

yes_no::yes_no(QWidget* parent) : QWidget(parent) {
    setObjectName("Yes_no1");
    save_ = new QPushButton("&SAVE", this);
    save_->setObjectName("SAVE");
    save_->setAccessibleName("SAVE");
    // SAVE starts disabled, so the owner must enable it once its record may be saved.
    save_->setEnabled(false);
    cancel_ = new QPushButton("&CANCEL", this);
    cancel_->setObjectName("CANCEL");
    cancel_->setAccessibleName("CANCEL");
    // In a QDialog an auto-default button can be pressed by Enter, the key that moves between
    // boxes here.
    for (QPushButton* b : {save_, cancel_}) b->setAutoDefault(false);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addStretch();
    lay->addWidget(save_);
    lay->addWidget(cancel_);
    connect(save_, &QPushButton::clicked, this, &yes_no::save_clicked);
    connect(cancel_, &QPushButton::clicked, this, &yes_no::cancel_clicked);
}

}  // namespace reference::ui
