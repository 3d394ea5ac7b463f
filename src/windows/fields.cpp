/*
 * Input widgets and helpers shared by the windows. In a Field, typing or a value set through the
 * InputWatch raises waschanged, and Enter or loss of focus calls finish(), which emits left if the
 * flag is up; text shown by the program goes through show_text instead. The derived fields add a
 * validator, a width and conversion to and from their values. ListView reports row changes and the
 * Delete key, and listen() ties a window to the estimate's refreshes.
 */
#include "windows/fields.h"

#include "windows/host.h"
#include "app/ui/input_watch.h"
#include "reference/ui/ref_call.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpressionValidator>
#include <cmath>

#include "util/numbers.h"
#include "util/text.h"
#include "data/cp1251.h"

namespace windows {

// fromStdString expects UTF-8, so code page bytes must be converted first or Cyrillic text would
// come out garbled.
QString q(const std::string& cp1251) { return QString::fromStdString(data::cp1251_to_utf8(cp1251)); }

// ---- Field -----------------------------------------------------------------------------------

Field::Field(const QString& name, const QString& accessible, QWidget* parent)
    : QLineEdit(parent), watch_(new app::InputWatch(this)) {
    setObjectName(name);
    setAccessibleName(accessible);
    // textEdited is emitted for the user's typing and not for setText, so a value shown by the
    // program does not look like an edit.
    connect(this, &QLineEdit::textEdited, this, [this] { waschanged = true; });
    connect(watch_, &app::InputWatch::set, this, [this] { waschanged = true; });
    connect(watch_, &app::InputWatch::done, this, [this] {
        // Entered first, as the cursor coming in would be: what the window does then may
        // show the field again, and the value set is what is typed over it.
        const QString set = text();
        emit entered();
        if (text() != set) show_text(set);
        // Raised again because finish() returns at once without it, and an entered handler may
        // have caused it to be cleared.
        waschanged = true;
        finish();
    });
}

void Field::show_text(const QString& text) {
    watch_->show(text);
    setCursorPosition(0);
}

void Field::finish() {
    // finishing_ stops a second round when a handler of left moves the focus or otherwise leads
    // back here.
    if (!waschanged || finishing_) return;
    finishing_ = true;
    // Cleared before the signal, so a handler that raises the flag keeps it raised for the next
    // time the field is left.
    waschanged = false;
    emit left();
    finishing_ = false;
}

void Field::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Done before the focus moves; the focus loss that follows finds the flag down and does
        // not emit left again. The key is not passed on, so it does not press a dialog's default
        // button.
        finish();
        focusNextChild();
        return;
    // Accepting the key also keeps it from a surrounding dialog, which would close on it.
    case Qt::Key_Escape:
        // Esc never throws away what was typed.
        event->accept();
        return;
    default: QLineEdit::keyPressEvent(event);
    }
}

void Field::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A read-only field can take the focus, but there is nothing to enter, so it stays silent.
    if (!isReadOnly()) emit entered();
}

void Field::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    finish();
}

// ---- NumField --------------------------------------------------------------------------------

NumField::NumField(const QString& name, const QString& accessible, int width, int decimals, QWidget* parent)
    : Field(name, accessible, parent), width_(width), decimals_(decimals) {
    setAlignment(Qt::AlignRight);
    // The width includes the decimal point: width 10 with 3 decimals leaves 6 whole digits. A
    // minus sign comes on top of that.
    const int whole = decimals > 0 ? width - decimals - 1 : width;
    const QString pattern = decimals > 0 ? QString("-?\\d{0,%1}([.,]\\d{0,%2})?").arg(whole).arg(decimals)
                                         : QString("-?\\d{0,%1}").arg(whole);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    const QFontMetrics fm(font());
    setFixedWidth(fm.horizontalAdvance(QString(width + 1, '9')) + 12);
    set_value(0);
}

double NumField::value() const {
    QString t = text().trimmed();
    t.replace(',', '.');
    // Text that is no number, such as an empty box or a lone minus, converts to 0.
    return util::round_to(t.toDouble(), decimals_);
}

void NumField::set_value(double v) { show_text(q(util::trim(util::fmt(v, width_, decimals_)))); }

// ---- DateTimeField ---------------------------------------------------------------------------

DateTimeField::DateTimeField(const QString& name, const QString& accessible, QWidget* parent)
    : Field(name, accessible, parent) {
    // Limits characters and length alone, so "99.99" can be typed; value() returns an optional for
    // text that does not parse.
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9. :]{0,16}"), this));
    setPlaceholderText("dd.mm.yyyy hh:mm");
    const QFontMetrics fm(font());
    setFixedWidth(std::max(fm.horizontalAdvance("00.00.0000 00:00"), fm.horizontalAdvance(placeholderText())) + 16);
}

std::optional<util::DateTime> DateTimeField::value() const {
    return util::parse_datetime(text().toStdString());
}

void DateTimeField::set_value(util::DateTime dt) { show_text(QString::fromStdString(util::datetime_text(dt))); }

// ---- TextField -------------------------------------------------------------------------------

TextField::TextField(const QString& name, const QString& accessible, int max_chars, bool upper, QWidget* parent)
    : Field(name, accessible, parent) {
    setMaxLength(max_chars);
    // Capitals through the validator, so that a text set whole is upper-cased as a typed one.
    if (upper) setValidator(new app::UpperCase(this));
    const QFontMetrics fm(font());
    // Drawn for 14 characters at most, plus one spare; a longer text scrolls in the box.
    setFixedWidth(fm.horizontalAdvance(QString(std::min(max_chars, 14) + 1, 'X')) + 12);
}

void amount_box(reference::ui::ref_call* field, const QString& accessible) {
    field->set_caption(accessible);
    auto* box = field->ref_name();
    // Unlike NumField this takes neither a sign nor a comma. The longest entry, such as 123456.78,
    // has the 9 characters the box is sized for.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}([.]\\d{0,2})?"), box));
    box->setAlignment(Qt::AlignRight);
    box->fit_chars(9);
}

void show_weekday(QLineEdit* field, const std::string& weekday) {
    field->setText(QString::fromStdString(weekday));
    QPalette p = field->palette();
    const bool weekend = weekday == "Sun" || weekday == "Sat";
    // The colour stays on the field, so a weekday must set the normal one back after a weekend was
    // shown.
    p.setColor(QPalette::Text, weekend ? QColor(Qt::red) : QApplication::palette().color(QPalette::Text));
    field->setPalette(p);
}

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    l->setTextFormat(Qt::PlainText);
    // An existing name is kept; the trimming is for labels such as " Unit" that carry a blank for
    // spacing.
    if (buddy && buddy->accessibleName().isEmpty()) buddy->setAccessibleName(text.trimmed());
    return l;
}

// ---- ListView --------------------------------------------------------------------------------

ListView::ListView(const QString& name, const QString& accessible, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
    setAccessibleName(accessible);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next widget instead of walking through its cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    // Every column as wide as what it holds, whenever the rows change.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setWordWrap(false);
    QFont f = font();
    f.setFamily("monospace");
    f.setStyleHint(QFont::Monospace);
    setFont(f);
}

int ListView::current_row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void ListView::select_row(int row) {
    // Row -1 or a row beyond the end, as with an empty list, leaves the selection alone.
    if (!model() || row < 0 || row >= model()->rowCount()) return;
    // Keeps row_chosen from being emitted for a selection made by the program. The selection
    // model's own signals still run, so the view is updated.
    const QSignalBlocker block(this);
    setCurrentIndex(model()->index(row, 0));
    selectRow(row);
}

void ListView::fit_columns() { resizeColumnsToContents(); }

void ListView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    // Must follow the base call, which gives the view a new selection model.
    app::follow_selection(this);
}

int ListView::columns_width() const {
    // Counts the scroll bar even while it is not shown, so that its appearing does not cover a
    // column.
    int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (!verticalHeader()->isHidden()) w += verticalHeader()->width();
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        if (!isColumnHidden(c)) w += columnWidth(c);
    return w;
}

void ListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        emit delete_pressed(current_row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moving between columns of one row is no new choice. Going from no row (-1) to row 0 is one;
    // losing the current row is not.
    if (current.row() != previous.row() && current.isValid()) emit row_chosen(current.row());
}

// A hidden header counts as zero through the bool factor. With a header of 24, rows of 20 and a
// frame of 1, three rows need 24 + 60 + 2 + 2 = 88.
int rows_height(const QTableView* view, int rows) {
    // isHidden, not isVisible: the height is asked before the window first shows.
    return !view->horizontalHeader()->isHidden() * view->horizontalHeader()->sizeHint().height() +
           rows * view->verticalHeader()->defaultSectionSize() + 2 * view->frameWidth() + 2;
}

}  // namespace windows

namespace windows {

void listen(const Host& host, QWidget& window, app::EstimateWindow& target, estimate::Listener who) {
    // A host with its own listen function takes over the whole registration, and the direct
    // subscription below is skipped.
    if (host.listen) {
        host.listen(window, target, who);
        return;
    }
    auto& est = host.est;
    const int id = est.subscribe(who, [&target](estimate::Refresh what) { target.refresh(what); });
    // The subscription refers to the window's target, so it has to end with the window. `est` is
    // held by reference and must outlive the window.
    QObject::connect(&window, &QObject::destroyed, [&est, id] { est.unsubscribe(id); });
}

}  // namespace windows
