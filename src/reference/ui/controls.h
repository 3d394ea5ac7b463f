#pragma once
// The small controls every estimate, tool and reference window is built from:
//   txt          a text field: Enter moves on as Tab does, Esc leaves the value alone (and
//                closes nothing), the whole content is selected when it gets the focus, and
//                `waschanged` is set by the person's edits only, never by code; a value set
//                through the accessibility interface is the person's edit (app::InputWatch)
//   txtview      a txt that shows a value and cannot be edited
//   labfields    a caption label
//   double_label a caption cell: LabOrig shows the caption, LabShade keeps a copy
//   yes_no       the SAVE / CANCEL pair of a record editor
// Text crosses into the tables as Windows-1251: a typed, pasted or set character the code
// page cannot hold is refused, and the field says which one.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "app/ui/input_watch.h"

namespace reference::ui {

using app::InputWatch;

class txt : public QLineEdit {
    Q_OBJECT
public:
    explicit txt(QWidget* parent = nullptr);

    // Set by the person's typing, deleting and pasting; cleared by the field's validation.
    bool waschanged = false;

    // The value as the tables hold it (Windows-1251); setting it is not a person's change.
    std::string value() const;
    void set_value(const std::string& cp1251);
    // Upper-case format: what is typed is shown and kept in capitals.
    void set_upper(bool upper);
    bool upper() const { return upper_; }
    // A character count the table's field can hold (0: no limit).
    void set_width(int chars);
    // Sizes the field to show `chars` characters of the current font.
    void fit_chars(int chars);
    // The program's showing of a text (hides QLineEdit's: not a person's change).
    void setText(const QString& text) { watch_->show(text); }
    void clear() { watch_->show(QString()); }

    // Who is told of a refused character; by default the message shows beside the field.
    static void set_refusal_handler(std::function<void(QWidget* field, const QString& message)> handler);
    const QString& last_refusal() const { return last_refusal_; }

signals:
    // A person's edit (typing, deleting, pasting, a text set through the accessibility
    // interface), after `waschanged` was set.
    void edited();
    // A typed or pasted character the code page cannot hold; the text stays as it was.
    void refused(const QString& message);
    // A value set through the accessibility interface while the field does not hold the
    // focus, after `edited`: complete, as a typed one is when the field is left
    // (`editingFinished` follows).
    void set_whole();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class Cp1251Validator;
    void tell_refused(const QString& message);
    InputWatch* watch_;
    bool upper_ = false;
    QString last_refusal_;
};

class txtview : public txt {
    Q_OBJECT
public:
    explicit txtview(QWidget* parent = nullptr);
};

class labfields : public QLabel {
    Q_OBJECT
public:
    explicit labfields(const QString& caption = {}, QWidget* parent = nullptr);
};

class double_label : public QFrame {
    Q_OBJECT
public:
    explicit double_label(const QString& caption = {}, QWidget* parent = nullptr);
    // Both labels take the caption, as code that changes a cell at run time must.
    void set_caption(const QString& caption);
    QString caption() const;
    labfields* LabOrig() const { return orig_; }
    labfields* LabShade() const { return shade_; }

private:
    labfields* orig_;
    labfields* shade_;
};

class yes_no : public QWidget {
    Q_OBJECT
public:
    explicit yes_no(QWidget* parent = nullptr);
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }

signals:
    void save_clicked();
    void cancel_clicked();

private:
    QPushButton* save_;
    QPushButton* cancel_;
};

// Qt text of table bytes and back (refused text gives the error).
QString from_table(const std::string& cp1251);
std::string to_table(const QString& text);

}  // namespace reference::ui
