#pragma once
// The modal record editor `edit_form` and its SAVE/CANCEL pair `yes_no`, without widgets.
// While the editor is open its record object (named after the alias, e.g. `estvcost`) holds
// one value per field of the edited table; SAVE writes it into the table in one step under
// the record's lock. The editor is left only through SAVE or CANCEL.

#include <functional>
#include <string>

#include "data/access.h"
#include "engine/table.h"
#include "estimate/record.h"

namespace reference {

inline constexpr const char* kSaveEditionQuestion = "Do You Want To Save Edition?";
inline constexpr const char* kSourceNotFound = "Source Was Not Found ...";
inline constexpr const char* kEditorTitle = "Brinmoor";

class EditForm {
public:
    enum class Outcome {
        stays,                   // the editor stays open with its values
        saved,                   // written; the editor closes and returns mp_kod
        closed_without_saving,   // the editor closes; mp_kod is empty
    };

    // `ali_bas`: logical table; `ali`: its alias and the record object's name; `what_do`:
    // "ADD" or "EDIT".
    EditForm(data::TableAccess& access, std::string ali_bas, std::string ali, std::string what_do);

    // --- yes_no's properties
    std::string ali_tag;      // tag the edited record is sought in
    std::string ali_code;     // key of the record being edited (EDIT)
    std::string ali_add;      // counter that gives a new record its code; "" none
    std::string ali_add_fld;  // field that receives that code

    const std::string& what_do() const { return what_do_; }
    const std::string& ali() const { return ali_; }
    const std::string& ali_bas() const { return ali_bas_; }
    std::string mp_kod;
    bool waschanged = false;
    bool save_enabled() const { return save_enabled_; }

    // The record object. `init_memvar` gives it the table's fields, every one empty; false
    // when the table cannot be opened (the person was told).
    estimate::Record record;
    bool init_memvar();
    // Enables SAVE (lookup fields in the editor call it after every pick).
    void check_save() { save_enabled_ = true; }
    // A person's change of a value.
    void changed() { waschanged = true; }
    // Fills the record object from the record `ali_code` in `ali_tag` (EDIT); false when
    // it is not there.
    bool load(const std::string& code);

    // Runs after the record was written, while it is still locked.
    std::function<void(engine::Table&)> addreplace;

    Outcome save();
    Outcome cancel();

private:
    data::TableAccess& access_;
    std::string ali_bas_;
    std::string ali_;
    std::string what_do_;
    bool save_enabled_ = false;
};

}  // namespace reference
