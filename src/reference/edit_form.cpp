/*
 * Carries one record between a table and the editor's record object. For an ADD, init_memvar
 * supplies blank fields; for an EDIT, load fills them from the table. The person's changes stay in
 * that object until save opens the table again, finds or appends the record, locks it and writes
 * all fields. cancel may itself turn into a save, so its caller has to act on the Outcome, not on
 * which button was pressed.
 */
#include "reference/edit_form.h"

#include "reference/ref_table.h"

namespace reference {

EditForm::EditForm(data::TableAccess& access, std::string ali_bas, std::string ali, std::string what_do)
    : access_(access), ali_bas_(std::move(ali_bas)), ali_(std::move(ali)), what_do_(std::move(what_do)) {}

bool EditForm::init_memvar() {
    auto ref = RefTable::open(access_, ali_bas_, ali_, "");
    if (!ref) return false;
    record = estimate::Record::blank_of(ref->table());
    return true;
}

// `record` is assigned last, so a failed open, seek or read leaves the values it had before.
bool EditForm::load(const std::string& code) {
    auto ref = RefTable::open(access_, ali_bas_, ali_, ali_tag);
    if (!ref) return false;
    auto found = ref->table().seek(code);
    if (!found || !*found) return false;
    auto rec = estimate::Record::from_table(ref->table());
    if (!rec) return false;
    record = *rec;
    return true;
}

EditForm::Outcome EditForm::save() {
    data::Interaction& ui = access_.ui();
    // A code is drawn before anything is appended, so a counter that cannot be had leaves
    // the table as it was and the editor open.
    std::string code;
    if (what_do_ == "ADD" && !ali_add.empty()) {
        code = access_.new_name(ali_add);
        if (code.empty()) return Outcome::stays;
    }
    auto ref = RefTable::open(access_, ali_bas_, ali_, ali_tag);
    if (!ref) return Outcome::stays;
    engine::Table& t = ref->table();
    // The record is sought again by ali_code, since the table was opened anew and may have changed
    // while the editor was open. The key as it was before the edit is needed here, not the one now
    // in `record`.
    if (what_do_ == "EDIT") {
        auto found = t.seek(ali_code);
        if (!found || !*found) {
            ui.message(kSourceNotFound, data::Buttons::ok, data::Icon::stop, kEditorTitle);
            return Outcome::stays;
        }
        if (!ref->rec_lock()) return Outcome::stays;
    } else {
        if (!ref->add_rec()) return Outcome::stays;
        if (!ref->rec_lock()) return Outcome::stays;
    }
    engine::Status st = record.write_to(t);
    // The drawn code is written after the record's own fields, so it replaces whatever `record`
    // held in ali_add_fld. mp_kod and the record object take it once the table has accepted it.
    if (st && !code.empty()) {
        st = t.replace_raw(ali_add_fld, code);
        if (st) {
            mp_kod = code;
            record.set(ali_add_fld, code);
        }
    }
    if (st && addreplace) addreplace(t);
    // A new record that could not be written whole does not stay behind half blank.
    if (!st && what_do_ != "EDIT") (void)t.delete_record();
    ref->unlock();
    if (!st) {
        ui.message(st.message(), data::Buttons::ok, data::Icon::stop, kEditorTitle);
        return Outcome::stays;
    }
    // An mp_kod that is already set is kept; otherwise an edit returns the key it was opened with.
    if (what_do_ == "EDIT" && mp_kod.empty()) mp_kod = ali_code;
    waschanged = false;
    return Outcome::saved;
}

// Asks when SAVE is enabled and something was changed; otherwise it closes at once. A yes returns
// the outcome of save, so a failed write keeps the editor open. A no drops the changes and empties
// mp_kod.
EditForm::Outcome EditForm::cancel() {
    if (save_enabled_ && waschanged) {
        switch (access_.ui().ask({data::Topic::save_edit, kSaveEditionQuestion, data::Buttons::yes_no_cancel,
                                  data::Icon::question, kEditorTitle, ali_bas_})) {
        case data::Answer::yes: return save();
        case data::Answer::cancel: return Outcome::stays;
        default: break;
        }
    }
    waschanged = false;
    mp_kod.clear();
    return Outcome::closed_without_saving;
}

}  // namespace reference
