#pragma once
// The record editors the browser shows on its EDIT and ADD tabs, one panel per reference
// (ed_curv, ed_name, ed_cargo, ed_port, ed_stran, ed_terms, ed_ship, ed_pexp). A panel binds
// its controls to the browser's record object and tells the browser after each change, so
// that SAVE follows the editor's rule (reference/editors.h).

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "reference/browser.h"

class QGridLayout;
class QLabel;

namespace reference::ui {

class txt;
class ref_call;
class view_kls;

class EditorPanel : public QWidget {
    Q_OBJECT
public:
    EditorPanel(view_kls& view, QWidget* parent);
    // Shows the record object's values ("EDIT" or "ADD").
    virtual void refresh_edit(const std::string& mode);
    void focus_first();

protected:
    reference::Browser& browser();
    estimate::Record& record();
    QGridLayout* grid() const { return grid_; }
    // A caption in column `col` of `row`, its buddy the field.
    QLabel* caption(const QString& text, QWidget* field, int row, int col = 0);
    // Text, number and date boxes bound to a field of the record object. `recheck`: a change
    // re-checks SAVE; every change counts as one for the CANCEL question.
    txt* text_box(const std::string& field, const QString& name, bool upper, bool recheck = true);
    txt* number_box(const std::string& field, const QString& name, bool recheck = true);
    txt* date_box(const std::string& field, const QString& name, bool recheck = true);
    // A lookup field inside the editor, storing its code into a field of the record object.
    ref_call* lookup(const std::string& nkl, const std::string& field, const QString& name, bool iscode_name,
                     int chars);
    void changed(bool recheck);
    std::vector<std::function<void()>> refreshers_;
    view_kls& view_;

private:
    QGridLayout* grid_;
    QWidget* first_ = nullptr;
};

// The panel of the browser's reference, or null when it has none.
EditorPanel* make_editor_panel(view_kls& view, QWidget* parent);

}  // namespace reference::ui
