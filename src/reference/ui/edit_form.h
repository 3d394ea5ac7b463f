#pragma once
// The modal record editor window `edit_form`: a deriving window puts its fields into
// `body()` and binds them to the record object; the SAVE / CANCEL pair `Yes_no1` below them
// writes the record or asks "Do You Want To Save Edition?" (Yes, No, Cancel). The window has
// no close box; Esc presses CANCEL except inside a txt field. The caller receives `mp_kod`:
// the record's code after SAVE, empty after a CANCEL that saved nothing.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "reference/edit_form.h"
#include "reference/ui/controls.h"

class QGridLayout;

namespace reference::ui {

class edit_form : public QDialog {
    Q_OBJECT
public:
    // Creates the record object at once (the window's Load); `prev_close` is told false when
    // the window starts (init_form) and true when it goes.
    edit_form(data::TableAccess& access, const std::string& ali_bas, const std::string& ali,
              const std::string& what_do, QWidget* parent = nullptr);
    ~edit_form() override;

    reference::EditForm& form() { return *form_; }
    estimate::Record& record() { return form_->record; }
    yes_no* Yes_no1() const { return yes_no_; }
    // Where the deriving window lays out its controls.
    QGridLayout* body() const { return body_; }

    // The window's Init: call at the end of the deriving window's own set-up.
    void init_form();
    std::function<void(bool enable)> prev_close;

    // Enables SAVE.
    void check_save();
    // Binds a text field to a text field of the record object: shown now, written back and
    // counted as a change on every edit of the person.
    void bind(txt* box, const std::string& field);
    // Re-reads the bound fields from the record object.
    void refresh_fields();

    const std::string& mp_kod() const { return form_->mp_kod; }

signals:
    // The window closed; the code is empty when nothing was saved.
    void finished_with(const QString& mp_kod);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void on_save();
    void on_cancel();
    void finish();

    std::unique_ptr<reference::EditForm> form_;
    QGridLayout* body_;
    yes_no* yes_no_;
    std::vector<std::pair<txt*, std::string>> bound_;
    bool started_ = false;
    bool closing_ = false;
};

}  // namespace reference::ui
