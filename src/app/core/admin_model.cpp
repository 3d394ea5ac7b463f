/*
 * Keeps the Options window's state from opening to SAVE or CANCEL, on top of a Settings object the
 * caller owns. Field, route-days and access-level edits go into that object at once, while
 * password edits wait in pending_ until ex_admin saves them. ok_path stands before the way out:
 * open_stor and ex_admin run init_public_ only after it has accepted the directories. The notice
 * about the next start needs set_in_use to have been called first.
 */
#include "app/core/admin_model.h"

#include <algorithm>

#include "app/core/passwords.h"
#include "app/core/paths.h"
#include "data/interaction.h"
#include "util/text.h"
#include "data/cp1251.h"

namespace app {

namespace {

const char* const directories[] = {"spr_klas", "spr_soft", "spr_pict", "spr_back"};

bool is_directory_setting(const std::string& name) {
    for (const char* d : directories)
        if (name == d) return true;
    return false;
}

}  // namespace

AdminModel::AdminModel(Settings& settings, std::string fil_mem, Installation where, data::Interaction& ui,
                       std::function<void()> init_public)
    : settings_(settings),
      fil_mem_(std::move(fil_mem)),
      where_(std::move(where)),
      ui_(ui),
      init_public_(std::move(init_public)) {
    settings_.complete();
}

// A file that passes the check ends here without a window; after a failed check the window opens
// on the values just read. Without a file the defaults are taken unchecked, and ex_admin makes the
// first check.
bool AdminModel::open_stor() {
    if (file_exists(fil_mem_)) {
        settings_.read(fil_mem_);
        if (ok_path(settings_, where_, ui_)) {
            init_public_();
            return false;
        }
    } else {
        first_ = true;
        settings_.set_defaults(where_);
    }
    pad_directories();
    return true;
}

// The level asked for is the one stored under spr_p_adm, so a saved change to the ADMIN row
// decides which password opens the window next time.
bool AdminModel::open_get(const std::function<bool(int)>& ask_password) {
    if (!ask_password(settings_.level("spr_p_adm"))) return false;
    pad_directories();
    return true;
}

void AdminModel::set_in_use(std::string spr_klas, std::string spr_cur) {
    in_use_ = InUse{util::trim(spr_klas), util::trim(spr_cur)};
}

// False until set_in_use has been called. Both sides are compared trimmed, since the padding of
// the directory fields is no change.
bool AdminModel::changed_for_next_start() const {
    return in_use_ && (util::trim(settings_.text("spr_klas")) != in_use_->spr_klas ||
                       util::trim(settings_.text("spr_cur")) != in_use_->spr_cur);
}

// Call only after changed_for_next_start() gave true: in_use_ is read unchecked, and with neither
// value changed the currency text would come out.
std::string AdminModel::next_start_notice() const {
    const bool dir = util::trim(settings_.text("spr_klas")) != in_use_->spr_klas;
    const bool cur = util::trim(settings_.text("spr_cur")) != in_use_->spr_cur;
    if (dir && cur) return next_start_both;
    return dir ? next_start_directory : next_start_currency;
}

void AdminModel::pad_directories() {
    // Filled to 40 characters, but never cut: a path of this platform may well be longer.
    for (const char* d : directories) {
        const std::string dir = util::trim(settings_.text(d));
        // The width is at least the path's own length: "/opt/kovran" (11 characters) gets 29
        // spaces, a path of 52 gets none. Trimming first keeps repeated calls from changing the
        // result.
        settings_.set_text(d, util::pad_right(dir, std::max(directory_width, dir.size())));
    }
}

std::string AdminModel::field(const std::string& setting) const { return settings_.text(setting); }

// The cuts count bytes and come before the capitals: "usdx" for spr_cur is stored as "USD".
void AdminModel::set_field(const std::string& setting, const std::string& value) {
    std::string v = value;
    if (setting == "spr_rek") v = util::ascii_upper(v.substr(0, 4));
    else if (setting == "spr_cur") v = util::ascii_upper(v.substr(0, 3));
    else if (setting == "spr_comp") v = v.substr(0, 45);
    else if (setting == "spr_city") v = v.substr(0, 20);
    else if (is_directory_setting(setting) && paths_fold_case) v = util::ascii_upper(v);
    settings_.set_text(setting, v);
}

bool AdminModel::field_is_editable(const std::string& setting) {
    return setting != "spr_back" && setting != "spr_acct";
}

bool AdminModel::route_days() const { return settings_.logical("spr_isroefix"); }
void AdminModel::set_route_days(bool on) { settings_.set_logical("spr_isroefix", on); }

const std::vector<AdminModel::AccessRow>& AdminModel::access_rows() {
    static const std::vector<AccessRow> rows = {{"KOVRAN", "spr_p_brinmoor"}, {"ADMIN", "spr_p_adm"}};
    return rows;
}

int AdminModel::access_level(size_t row) const { return settings_.level(access_rows().at(row).setting); }
char AdminModel::access_letter(size_t row) const { return level_letter(access_level(row)); }
void AdminModel::set_access_level(size_t row, int level) { settings_.set_level(access_rows().at(row).setting, level); }

// The reference points into pending_ and is good only until another level is added.
AdminModel::PendingPassword& AdminModel::pending(int level) {
    for (auto& p : pending_)
        if (p.level == level) return p;
    pending_.push_back({level, {}, false});
    return pending_.back();
}

const AdminModel::PendingPassword* AdminModel::find_pending(int level) const {
    for (const auto& p : pending_)
        if (p.level == level) return &p;
    return nullptr;
}

AdminModel::PasswordState AdminModel::password_state(int level) const {
    const std::string stored = settings_.password_of_level(level);
    if (password_is_empty(stored)) return PasswordState::none;
    return is_password_hash(stored) ? PasswordState::hashed : PasswordState::plain_text;
}

// Typing and clearing replace each other, so the last one wins. An entry of spaces alone
// normalises to nothing: it leaves no change pending and also takes back an earlier clear.
void AdminModel::type_password(int level, const std::string& entry) {
    auto& p = pending(level);
    p.typed = normalize_password(entry);
    p.cleared = false;
}

void AdminModel::clear_password(int level) {
    auto& p = pending(level);
    p.typed.clear();
    p.cleared = true;
}

bool AdminModel::password_pending(int level) const {
    const auto* p = find_pending(level);
    return p && (p->cleared || !p->typed.empty());
}

bool AdminModel::ex_admin(bool save) {
    settings_.tidy();
    if (save) {
        for (const auto& p : pending_) {
            const char* name = Settings::password_setting(p.level);
            if (!name) continue;
            if (!p.typed.empty()) settings_.set_text(name, p.typed);
            else if (p.cleared) settings_.set_text(name, "");
        }
        // On failure pending_ is left as it is, so another SAVE tries the same passwords again.
        if (!settings_.write(fil_mem_)) {
            ui_.message("The settings could not be written to " + data::from_native(fil_mem_) + " ...", data::Buttons::ok,
                        data::Icon::stop, "Kovran");
            pad_directories();
            return false;
        }
        pending_.clear();
    } else {
        pending_.clear();
        if (file_exists(fil_mem_)) settings_.read(fil_mem_);
    }
    // The run values are worked out from directories that passed the check only: a
    // mistyped directory must not leave this run's temporary directory under it.
    if (!ok_path(settings_, where_, ui_)) {
        // After a save the file is already written at this point; only the closing of the window
        // waits for good directories.
        pad_directories();
        return false;
    }
    init_public_();
    if (save && changed_for_next_start())
        ui_.message(next_start_notice(), data::Buttons::ok, data::Icon::information, "Kovran");
    return true;
}

}  // namespace app
