#pragma once
// The edit fields of the estimate windows: Enter moves to the next field, Esc keeps what is
// typed, a field marks itself changed when the person types and tells its window only
// then (`validated` when it is left or Enter is pressed; `entered` when the cursor comes
// in). Numbers are right-aligned and take at most the digits of their mask. Names and codes
// are typed in the lookup fields (reference::ui::ref_call), whose box refuses a character
// the tables' code page cannot hold.

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTableView>
#include <functional>
#include <optional>
#include <string>

#include "util/datetime.h"
#include "data/interaction.h"

namespace reference::ui { class ref_call; }
namespace app { class InputWatch; }

namespace windows {

QString q(const std::string& cp1251);

// The common behaviour: the change marker, Enter, Esc, and the entry/leave signals. A value
// set through the accessibility interface is typed as far as the window can tell: into the
// field with the focus, it is taken when the field is left; into another, at once, as
// entering it, typing and leaving would (app::InputWatch).
class Field : public QLineEdit {
    Q_OBJECT
public:
    Field(const QString& name, const QString& accessible, QWidget* parent = nullptr);
    bool waschanged = false;
    // Shows a value without marking the field changed.
    void show_text(const QString& text);
    // The program's showing of a text (hides QLineEdit's: not a person's change).
    void setText(const QString& text) { show_text(text); }
    void clear() { show_text(QString()); }

signals:
    void entered();
    void left();  // validation time: the window reads the field when waschanged is set

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finish();
    app::InputWatch* watch_;
    bool finishing_ = false;
};

// A number with `width` characters and `decimals` decimals ("999.999" is 7.3).
class NumField : public Field {
    Q_OBJECT
public:
    NumField(const QString& name, const QString& accessible, int width, int decimals, QWidget* parent = nullptr);
    double value() const;
    void set_value(double v);
    int width_chars() const { return width_; }

private:
    int width_, decimals_;
};

// A date-time "dd.mm.yyyy hh:mm".
class DateTimeField : public Field {
    Q_OBJECT
public:
    DateTimeField(const QString& name, const QString& accessible, QWidget* parent = nullptr);
    // Nothing when the text is not a date-time (the window then shows a message).
    std::optional<util::DateTime> value() const;
    void set_value(util::DateTime dt);
};

// A short text of at most `max_chars` characters, in capitals with `upper` (a status letter).
class TextField : public Field {
    Q_OBJECT
public:
    TextField(const QString& name, const QString& accessible, int max_chars, bool upper, QWidget* parent = nullptr);
};

// The port-expense amount's lookup field: a number of at most "999999.99", right-aligned.
void amount_box(reference::ui::ref_call* field, const QString& accessible);

// A read-only weekday, red for Sunday and Saturday.
void show_weekday(QLineEdit* field, const std::string& weekday);

// A caption for a field, its buddy (so that the field's accessible name is the caption).
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent = nullptr);

// A list view over a row model: whole-row selection, no editing, Delete reported.
class ListView : public QTableView {
    Q_OBJECT
public:
    ListView(const QString& name, const QString& accessible, QWidget* parent = nullptr);
    int current_row() const;
    void select_row(int row);
    // Columns sized to their contents' width in characters.
    void fit_columns();
    // A row selected through the accessibility interface is chosen as a clicked one.
    void setModel(QAbstractItemModel* model) override;
    // The width that shows every visible column without scrolling sideways.
    int columns_width() const;

signals:
    void delete_pressed(int row);
    void row_chosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

// Rows a list view shows before it scrolls, from its height.
int rows_height(const QTableView* view, int rows);

}  // namespace windows
