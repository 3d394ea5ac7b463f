/*
 * Keeps the state of one reference list: its table, current row, typed search, and the record
 * being edited or added. open has to succeed before the list is used, since the other methods take
 * setup_, table_ and rows_ as present. current_ is a row number, -1 for none, while the table's
 * own position moves with searches and reads; on_record brings the two together again. activate
 * loads record_ for the form, check_save follows its changes, and ok or cancel ends the work,
 * returning true only from the list tab.
 */
#include "reference/browser.h"

#include "util/numbers.h"
#include "util/text.h"
#include "data/paths.h"
#include "reference/edit_form.h"
#include "reference/editors.h"

namespace reference {

Browser::Browser(data::TableAccess& access, const std::string& id, BrowserSettings settings)
    : access_(access), id_(id), settings_(std::move(settings)), year_(settings_.cur_year) {}

Browser::~Browser() {
    // The rows were built on the table, so they go before it.
    rows_.reset();
    table_.reset();
}

bool Browser::open_dbf() {
    table_ = RefTable::open(access_, setup_->nam_bd, setup_->nam_alias, setup_->ord_bd);
    if (!table_) return false;
    rows_ = std::make_unique<TableRows>(table_->table(), setup_->columns);
    current_ = rows_->row_count() > 0 ? 0 : -1;
    // Gives the form a blank record with this table's fields before any tab is activated.
    record_ = estimate::Record::blank_of(table_->table());
    return true;
}

bool Browser::open(const std::string& startnm_in, double startnum, bool doselect) {
    const BrowserId id = parse_browser_id(id_);
    mode_ = id.mode;
    setup_ = browser_setup(id.nkl, settings_.spr_cur, year_);
    if (!setup_) {
        access_.ui().wait_notice(unknown_browser_notice(id.nkl), -1);
        return false;
    }
    std::string startnm = startnm_in;
    caption_ = setup_->caption;
    if (mode_ == Mode::open) {
        // Here the start name doubles as a command: it changes the caption and is cleared, so that
        // it is not searched for as a voyage.
        if (util::trim(startnm) == "Delete Voyage") {
            caption_ = "Delete Voyage Description";
            startnm.clear();
        } else {
            caption_ = "Open Voyage Description";
        }
    } else if (mode_ == Mode::save) {
        caption_ = "Save Voyage Description";
    }
    if (!open_dbf()) return false;

    const engine::FieldDef* name = table_->table().field(setup_->fld_name);
    bool start_empty = true;
    // The start name is searched for only in a character field; with any other type `startnum` is
    // the starting value.
    if (name && name->type == 'C') {
        findstart(startnm);
        start_empty = ret_text_.empty();
    } else {
        ret_number_ = startnum;
        start_empty = startnum == 0;
    }
    // The choice is forced, with Cancel disabled on the list, only when there is no starting value
    // to fall back on. A start name that was not found counts as none.
    doselect_ = doselect && start_empty;
    if (mode_ == Mode::save) name_box = util::trim(startnm);
    // The open list's name box shows the estimate that OK would open.
    if (mode_ == Mode::open && caption_ != "Delete Voyage Description") set_current_row(current_);
    return true;
}

void Browser::findstart(const std::string& startnm) {
    engine::Table& t = table_->table();
    // Padding to the full field width asks for the whole name: in a field of 6, `Oslo` is looked
    // for with two blanks after it, not as a prefix of longer names.
    const std::string padded = util::pad_right(startnm, static_cast<size_t>(field_width(t, setup_->fld_name)));
    bool found = false;
    // A blank name is not searched for and goes straight to the first row.
    if (!util::trim(padded).empty()) {
        if (!t.order().empty()) {
            auto r = t.seek(padded);
            found = r && *r;
        } else {
            for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1))
                if (field_text(t, setup_->fld_name) == padded) {
                    found = true;
                    break;
                }
        }
    }
    if (found) {
        current_ = row_of_record();
        ret_text_ = current_code_and_name();
    } else {
        (void)t.go_top();
        current_ = rows_->row_count() > 0 ? 0 : -1;
        ret_text_.clear();
    }
}

// Moves the table to the current row and tells whether a record is there. Callers need the move as
// much as the answer, and some call it for the move alone.
bool Browser::on_record() { return current_ >= 0 && rows_->go_row(current_) && !table_->table().eof(); }

int Browser::row_of_record() {
    if (table_->table().eof()) return -1;
    auto row = rows_->row_of_current();
    return row && *row < rows_->row_count() ? *row : -1;
}

// Both parts are padded to their full widths, so the result can be split by position: with widths
// 3 and 6, code `12` and name `Oslo` give 9 characters, the name starting at the fourth.
std::string Browser::current_code_and_name() {
    if (!on_record()) return "";
    engine::Table& t = table_->table();
    return util::pad_right(field_text(t, setup_->fld_code), static_cast<size_t>(field_width(t, setup_->fld_code))) +
           util::pad_right(field_text(t, setup_->fld_name), static_cast<size_t>(field_width(t, setup_->fld_name)));
}

void Browser::set_current_row(int row) {
    // A row outside the list is ignored, so the -1 that row_of_record gives for no row leaves the
    // current row as it was.
    if (row < 0 || row >= rows_->row_count()) return;
    current_ = row;
    if (estimates_mode() && on_record()) name_box = util::rtrim(field_text(table_->table(), setup_->fld_name));
}

// Moving by key ends the typed search, so the next character starts a new one.
void Browser::moving_key() { find_.clear(); }

void Browser::reread() {
    // The record number is remembered because row numbers can shift when the list is read again.
    uint32_t rec = 0;
    if (on_record()) rec = table_->table().recno();
    (void)rows_->reread();
    const int n = rows_->row_count();
    if (rec != 0 && table_->table().go_to(rec) && !table_->table().eof() && !table_->table().deleted()) {
        current_ = row_of_record();
    } else {
        // The record is gone, so the same row number is kept as far as the list reaches: row 7 of
        // a list now 5 rows long becomes 4, the last one.
        current_ = std::min(current_, n - 1);
    }
    if (current_ < 0 && n > 0) current_ = 0;
}

bool Browser::search(const std::string& text) {
    engine::Table& t = table_->table();
    bool found = false;
    // With an order set the index finds the text; otherwise the records are walked to the first
    // name that begins with it.
    if (!t.order().empty()) {
        auto r = t.seek(text);
        found = r && *r;
    } else {
        for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1))
            if (util::begins_with(field_text(t, setup_->fld_name), text)) {
                found = true;
                break;
            }
    }
    // The attempt moved the table, so on_record takes it back to the row still shown as current.
    if (!found) {
        (void)on_record();
        return false;
    }
    set_current_row(row_of_record());
    return true;
}

bool Browser::search_char(char c) {
    const std::string text = util::to_upper(util::trim(find_) + c);
    // The longer text is kept only when it is found: if `OS` matches and `OSX` does not, the
    // search stays at `OS`.
    if (!search(text)) return false;
    find_ = text;
    return true;
}

bool Browser::search_backspace() {
    std::string text = util::trim(find_);
    if (text.empty()) return false;
    text.pop_back();
    // Removing the last character ends the search and leaves the row where it is.
    if (text.empty()) {
        find_.clear();
        return false;
    }
    if (!search(text)) return false;
    find_ = text;
    return true;
}

bool Browser::tab_enabled(Tab t) const {
    // While a record is being edited, only its own tab stays enabled.
    if (editing_) return t == tab_;
    switch (t) {
    case Tab::list: return true;
    case Tab::edit: return setup_->doedit && !estimates_mode() && setup_->nam_edit != EditorKind::none && current_ >= 0;
    case Tab::add: return setup_->doadd && !estimates_mode() && setup_->nam_edit != EditorKind::none;
    case Tab::del: return false;
    }
    return false;
}

bool Browser::activate(Tab t) {
    if (t == Tab::list) {
        if (editing_) return false;
        back_to_list();
        return true;
    }
    if (!tab_enabled(t) || editing_) return false;
    if (t == Tab::edit) {
        if (!on_record()) return false;
        auto rec = estimate::Record::from_table(table_->table());
        if (!rec) return false;
        record_ = *rec;
        // The form changes the copy in record_, not the table; this number leads save_record back
        // to the record.
        cur_nrec_ = table_->table().recno();
        save_enabled_ = true;
    } else {
        record_ = estimate::Record::blank_of(table_->table());
        cur_nrec_ = 0;
        // A new record cannot be saved until check_save finds that the editor allows it, whereas
        // an existing one can be saved at once.
        save_enabled_ = false;
    }
    tab_ = t;
    editing_ = true;
    waschanged = false;
    find_.clear();
    return true;
}

std::string Browser::ok_caption() const { return tab_ == Tab::list ? "OK" : "SAVE"; }

bool Browser::ok_enabled() const { return tab_ == Tab::list ? !only_show() : save_enabled_; }

bool Browser::cancel_enabled() const { return tab_ == Tab::list ? !doselect_ : true; }

void Browser::check_save() {
    save_enabled_ = editor_allows_save(*setup_, record_);
    waschanged = true;
}

void Browser::choose() {
    engine::Table& t = table_->table();
    if (setup_->numeric_code) {
        // Without a current record, or when the field cannot be read, the number is 0.
        ret_number_ = on_record() ? t.get(setup_->fld_code) ? t.get(setup_->fld_code)->number() : 0 : 0;
        return;
    }
    if (mode_ == Mode::save) {
        const std::string typed = util::trim(name_box);
        if (on_record() && util::begins_with(field_text(t, setup_->fld_name), typed)) {
            ret_text_ = current_code_and_name();
        } else {
            // A new name gets a code of blanks at full width, so it starts at the same position as
            // in current_code_and_name.
            ret_text_ = std::string(static_cast<size_t>(field_width(t, setup_->fld_code)), ' ') + util::rtrim(name_box);
        }
        return;
    }
    ret_text_ = current_code_and_name();
}

bool Browser::ok() {
    if (!ok_enabled()) return false;
    if (tab_ == Tab::list) {
        choose();
        return true;
    }
    // The result is false whether or not the save succeeds: success leads back to the list, and
    // failure stays on the tab with the typed values.
    save_record();
    return false;
}

bool Browser::cancel() {
    if (!cancel_enabled()) return false;
    if (tab_ == Tab::list) {
        // Only the estimate lists give an empty text on Cancel; the others keep the value set at
        // opening.
        if (estimates_mode()) ret_text_.clear();
        return true;
    }
    // The question comes only when something changed and the editor allows saving; otherwise the
    // edits are dropped without asking.
    if (waschanged && save_enabled_ &&
        access_.ui().ask({data::Topic::save_edit, kSaveEditionQuestion, data::Buttons::yes_no, data::Icon::question,
                          caption_, setup_->nam_bd}) == data::Answer::yes) {
        save_record();
        return false;
    }
    editing_ = false;
    cur_nrec_ = 0;
    (void)on_record();
    back_to_list();
    return false;
}

bool Browser::save_record() {
    data::Interaction& ui = access_.ui();
    engine::Table& t = table_->table();
    const bool adding = tab_ == Tab::add;
    // The code is drawn first: a counter that cannot be had leaves the table as it was.
    std::string code;
    if (adding && !setup_->app_code.empty()) {
        code = access_.new_name(setup_->app_code);
        if (code.empty()) return false;
    }
    if (adding) {
        if (!table_->add_rec()) return false;
    } else {
        // The table may have moved since the edit began, so the edited record is looked up again
        // by its number.
        if (!t.go_to(cur_nrec_) || t.eof()) {
            ui.message(kSourceNotFound, data::Buttons::ok, data::Icon::stop, kEditorTitle);
            return false;
        }
    }
    if (!table_->rec_lock()) return false;
    if (!adding && t.deleted()) {
        // Another seat deleted it while it was being edited: nothing is written.
        table_->unlock();
        ui.message(kSourceNotFound, data::Buttons::ok, data::Icon::stop, kEditorTitle);
        return false;
    }
    engine::Status st = record_.write_to(t);
    if (st && !code.empty()) {
        // Written after the record, so the drawn code replaces whatever record_ held for that
        // field; record_ then takes it too.
        st = t.replace_raw(setup_->fld_code, code);
        record_.set(setup_->fld_code, code);
    }
    if (st && setup_->nam_edit == EditorKind::ed_terms) {
        const auto mult = terms_multiplier(record_.text("exd_from"), record_.number("exh_from"),
                                           record_.text("exd_to"), record_.number("exh_to"));
        // The multiplier is derived from the other fields at each save, and is 1 when they give
        // none.
        st = t.replace("mult", mult.value_or(1.0));
    }
    // A new record that could not be written whole does not stay behind half blank.
    if (!st && adding) (void)t.delete_record();
    table_->unlock();
    if (!st) {
        ui.message(st.message(), data::Buttons::ok, data::Icon::stop, kEditorTitle);
        return false;
    }
    // Reading the rows again can move the table, so the saved record's number is kept to find its
    // row afterwards.
    const uint32_t saved = t.recno();
    editing_ = false;
    cur_nrec_ = 0;
    (void)rows_->reread();
    if (t.go_to(saved)) current_ = row_of_record();
    back_to_list();
    return true;
}

void Browser::back_to_list() {
    tab_ = Tab::list;
    editing_ = false;
    find_.clear();
    waschanged = false;
}

bool Browser::choose_year(int year) {
    if (year == year_) return true;
    // Each year has its own file: 2019 is looked for as pexp2019.dbf. A year out of range or
    // without a file leaves the open list untouched.
    const std::string file = data::resolve_file(access_.data_dir(), "pexp" + std::to_string(year) + ".dbf");
    if (year < kFirstExpenseYear || year > settings_.cur_year || !data::file_exists(file)) {
        access_.ui().wait_notice(kNoDataFor + std::to_string(year), -1);
        return false;
    }
    const int before = year_;
    year_ = year;
    auto setup = browser_setup(setup_->nkl, settings_.spr_cur, year_);
    // Called while the rows and the table still exist, so that a listener can let go of them
    // first.
    if (on_table_closing) on_table_closing();
    rows_.reset();
    table_.reset();
    setup_ = setup;
    caption_ = setup_->caption;
    // The old table is already closed, so when the new year does not open, the year before is set
    // up and opened again.
    if (!open_dbf()) {
        year_ = before;
        setup_ = browser_setup(setup_->nkl, settings_.spr_cur, year_);
        caption_ = setup_->caption;
        (void)open_dbf();
    }
    // Called after a fallback too, since the table was replaced either way.
    if (on_table_opened) on_table_opened();
    // A fallback has set year_ back, so this is true only when the wanted year is open.
    return year_ == year;
}

}  // namespace reference
