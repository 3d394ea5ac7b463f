#pragma once
// The Options window's behaviour ("admin"): restoring and checking the settings in mode
// "STOR", the password before "GET", the fields of the four pages, the ACCESS list and
// SAVE / CANCEL (ex_admin). The dialog only shows this model.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings.h"

namespace data { class Interaction; }

namespace app {

inline const std::string admin_caption = "Programm & Data Options";
inline constexpr size_t directory_width = 40;

// The running estimate works on the tables of the data directory and in the base currency
// it started with; a change saved while it runs is used from the next start, and SAVE says so.
inline const std::string next_start_directory = "The New Data Directory Is Used From The Next Start";
inline const std::string next_start_currency = "The New Base Currency Is Used From The Next Start";
inline const std::string next_start_both = "The New Data Directory And Base Currency Are Used From The Next Start";

class AdminModel {
public:
    struct AccessRow {
        std::string module;   // "KOVRAN", "ADMIN"
        std::string setting;  // "spr_p_brinmoor", "spr_p_adm"
    };

    // `init_public` runs each time the directory check passes, never before (the caller
    // makes it work the values out once per run).
    AdminModel(Settings& settings, std::string fil_mem, Installation where, data::Interaction& ui,
               std::function<void()> init_public);

    // Mode "STOR": restore and check. True when the window is to be shown (no settings
    // file yet, or the check failed and the user chose not to quit).
    bool open_stor();
    // Mode "GET": true when the password of the level was given (or none is asked).
    bool open_get(const std::function<bool(int level)>& ask_password);
    bool first_installation() const { return first_; }

    // Text fields of the pages by setting name; directories come padded to 40 characters.
    std::string field(const std::string& setting) const;
    void set_field(const std::string& setting, const std::string& value);
    static bool field_is_editable(const std::string& setting);
    bool route_days() const;
    void set_route_days(bool on);

    // The ACCESS page.
    static const std::vector<AccessRow>& access_rows();
    int access_level(size_t row) const;
    char access_letter(size_t row) const;
    void set_access_level(size_t row, int level);

    // Passwords, by level 1, 2 or 4. A stored password is never shown: the page tells
    // whether one is set, a typed entry replaces it at SAVE, clear_password removes it.
    enum class PasswordState { none, hashed, plain_text };
    PasswordState password_state(int level) const;
    void type_password(int level, const std::string& entry);
    void clear_password(int level);
    bool password_pending(int level) const;  // typed or cleared, not saved yet

    // ex_admin: SAVE (true) or CANCEL (false). True when the window is to close.
    bool ex_admin(bool save);
    // The data directory and base currency the running estimate works with, once it runs;
    // a SAVE that changes either says that the change is used from the next start.
    void set_in_use(std::string spr_klas, std::string spr_cur);
    bool changed_for_next_start() const;

private:
    struct PendingPassword {
        int level;
        std::string typed;
        bool cleared = false;
    };
    void restore();
    void pad_directories();
    PendingPassword& pending(int level);
    std::string next_start_notice() const;
    const PendingPassword* find_pending(int level) const;

    Settings& settings_;
    std::string fil_mem_;
    Installation where_;
    data::Interaction& ui_;
    std::function<void()> init_public_;
    bool first_ = false;
    std::vector<PendingPassword> pending_;
    struct InUse {
        std::string spr_klas, spr_cur;
    };
    std::optional<InUse> in_use_;
};

}  // namespace app
