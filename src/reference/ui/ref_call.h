#pragma once
// The lookup field `ref_call`: the text box `ref_name` and the "R" button `ref_comm`
// ("Call Reference "). The person types a name (or a code, for references shown by code) and
// leaves the box, and the field finds the code; or presses R, or Alt+F1 in the box, and picks
// in the reference browser. Either way the code goes where `var_code` says and the box shows
// the name. Enter and Down arrow in the box move on past the button.
//
//   auto* port = new reference::ui::ref_call(access, "V_NPORTS", this);
//   port->setObjectName("Ref_callPort");
//   port->model().var_code = {[&] { return engine::Value(mkod_port); },
//                             [&](const engine::Value& v) { mkod_port = v.text(); }};
//   port->model().after_store = [&](reference::RefCall& f) { ... };

#include <QToolButton>
#include <QWidget>

#include "reference/lookup.h"
#include "reference/ui/controls.h"

namespace reference::ui {

class ref_call : public QWidget {
    Q_OBJECT
public:
    ref_call(data::TableAccess& access, const std::string& nkl, QWidget* parent = nullptr);

    reference::RefCall& model() { return model_; }
    txt* ref_name() const { return ref_name_; }
    QToolButton* ref_comm() const { return ref_comm_; }

    // Sets the box from the code held in var_code (after a window put a code there).
    void initname();
    // Re-shows the model's text in the box.
    void redraw();
    // The accessible name of the box, and the width in characters it is sized to.
    void set_caption(const QString& caption);
    void fit_chars(int chars);
    // The field's own window, beside whose corner the browser opens: inside the main window
    // the sub-window's widget, else the top-level window.
    QWidget* form();

    // The browser this field opens when its model has none of its own (set once by the
    // program; a test sets the model's `browse`).
    static void set_default_browse(std::function<reference::Browse(ref_call& field)> make);
    // What F1 in the box shows: the program's help.
    static void set_help(std::function<void()> help);

signals:
    // After every store, with the model's code and text already set.
    void stored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void move_focus(reference::FocusMove move);
    void press();
    // The box left: what it holds is looked up and stored.
    void leave();
    reference::RefCall model_;
    txt* ref_name_;
    QToolButton* ref_comm_;
    int lastkey_ = 0;
};

}  // namespace reference::ui
