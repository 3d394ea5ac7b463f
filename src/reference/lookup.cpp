/*
 * Turns what a person types or picks into the code a record keeps, and a kept code back into the
 * text of the box. Leaving the box runs from leave through storclas("CHECK") to a search by name;
 * the button runs from call through storclas("CALL") to the browser. Both end in store, which
 * writes the slot before it tells the editor and the window. initname goes the other way, from
 * slot to box.
 */
#include "reference/lookup.h"

#include "util/numbers.h"
#include "util/text.h"
#include "reference/ref_table.h"

namespace reference {

RefCall::RefCall(data::TableAccess& access, std::string nkl) : access_(access), nkl_(util::to_upper(util::trim(nkl))) {
    setup_ = lookup_setup(nkl_);
    if (!setup_) access_.ui().wait_notice(unknown_lookup_notice(nkl_), -1);
}

int RefCall::code_width() const {
    if (len_code > 0) return len_code;
    if (len_code == 0) return var_code.get ? static_cast<int>(var_code.get().text().size()) : 0;
    return setup_ ? setup_->len_code : 0;
}

std::string RefCall::shown_text() const { return util::rtrim(text); }

// A miss gives blanks of the returned field's width, while an unknown or numeric lookup, or a
// table that does not open, gives "". storclas trims the answer before testing it, so both count
// as not found.
std::string RefCall::check_ref(const std::string& par_nm, const std::string& what_ret) {
    if (!setup_ || setup_->numeric) return "";
    const bool by_name = what_ret == "cd";
    const std::string& search_field = by_name ? setup_->kls_name : setup_->kls_code;
    const std::string& tag = by_name ? setup_->ordn_kls : setup_->ordc_kls;
    const std::string& returned = by_name ? setup_->kls_code : setup_->kls_name;
    // A blank name is answered without a search, which could otherwise match a record whose own
    // name is blank.
    if (by_name && util::trim(par_nm).empty()) return std::string(4, ' ');

    auto ref = RefTable::open(access_, setup_->bd_kls, setup_->ali_kls, tag);
    if (!ref) return "";
    engine::Table& t = ref->table();
    const std::string value = util::pad_right(par_nm, static_cast<size_t>(field_width(t, search_field)));
    bool found = false;
    // RefTable::open falls back to record order when the tag cannot be set, so the order in force
    // is tested as well as the tag. Without one, the table is read from the top to the first equal
    // value.
    if (!tag.empty() && !t.order().empty()) {
        auto r = t.seek(value);
        found = r && *r;
    } else {
        for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) {
            if (field_text(t, search_field) == value) {
                found = true;
                break;
            }
        }
    }
    const int width = field_width(t, returned);
    if (!found) return std::string(static_cast<size_t>(width), ' ');
    return util::pad_right(field_text(t, returned), static_cast<size_t>(width));
}

void RefCall::initname() {
    if (!var_code.get) return;
    const engine::Value code = var_code.get();
    if (numeric()) {
        number = code.number();
        return;
    }
    if (iscode_name) {
        text = code.text();
    } else if (!util::trim(code.text()).empty()) {
        text = check_ref(code.text(), "par_nm");
    } else {
        text = std::string(30, ' ');
    }
}

void RefCall::store(const engine::Value& code) {
    // Compared before the slot is written, while the old code can still be read. A slot without a
    // getter counts as changed.
    const bool changed = !var_code.get || !(var_code.get() == code);
    if (var_code.set) var_code.set(code);
    if (isinedform && edform_changed) edform_changed();
    if (ischanged == "?") ischanged = changed ? "Y" : "N";
    if (after_store) after_store(*this);
}

bool RefCall::storclas(const std::string& what_do) {
    // Taken before anything is stored: with len_code 0 it is the width of the code held now, which
    // store replaces.
    const size_t width = static_cast<size_t>(code_width());
    picked = what_do == "CALL";
    if (what_do == "CALL") {
        BrowseRequest request;
        request.nkl = nkl_;
        request.doselect = doselect;
        if (numeric())
            request.start_number = number;
        else
            request.start_text = util::to_upper(text);
        BrowseResult r = browse ? browse(request) : BrowseResult{};
        engine::Value code;
        if (numeric()) {
            number = r.number;
            code = r.number;
            after_call_ = r.number != 0 ? FocusMove::next : FocusMove::back_to_box;
        } else if (!r.text.empty()) {
            // Code and name arrive as one string, cut at the code width: with width 3, "USDUS
            // Dollar" gives the code "USD" and the text "US Dollar". An answer no longer than the
            // width is all code and leaves the text empty.
            code = r.text.substr(0, std::min(width, r.text.size()));
            text = r.text.size() > width ? r.text.substr(width) : std::string();
            after_call_ = FocusMove::next;
        } else {
            code = std::string();
            text.clear();
            after_call_ = FocusMove::back_to_box;
        }
        store(code);
        return true;
    }
    // CHECK
    bool accepted = true;
    engine::Value code;
    if (numeric()) {
        code = number;
    } else if (!util::trim(text).empty()) {
        const std::string upper = util::to_upper(util::rtrim(text));
        const std::string found = known() ? check_ref(upper, "cd") : std::string();
        if (!util::trim(found).empty()) {
            code = found;
            text = upper;
        } else {
            // The blank code is stored although the name is refused, so the slot does not keep the
            // code of an earlier name.
            code = std::string(width, ' ');
            accepted = false;
        }
    } else if (doselect) {
        code = std::string();
        accepted = false;
    } else {
        code = std::string(width, ' ');
    }
    store(code);
    return accepted;
}

FocusMove RefCall::leave(int lastkey) {
    if (isstartrep && isstartrep()) return FocusMove::none;
    if (!storclas("CHECK")) {
        text.clear();
        return FocusMove::none;
    }
    // Only an accepted value moves the focus on, and only after Enter or Down; a refused one has
    // emptied the box above.
    return (lastkey == 13 || lastkey == 24) ? FocusMove::next : FocusMove::none;
}

FocusMove RefCall::call() {
    if (!known()) return FocusMove::none;
    storclas("CALL");
    // storclas answers true for a cancelled pick too, so the move is taken from after_call_, which
    // it sets by whether something was chosen.
    return after_call_;
}

}  // namespace reference
