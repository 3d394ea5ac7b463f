/*
 * Keeps the main window's size and the printer names in a per-user file. The restore and size
 * methods read the file before they touch a value, so that what it holds goes into the next write.
 */
#include "app/core/usersettings.h"

#include <algorithm>

#include "app/core/paths.h"
#include "util/text.h"

namespace app {

bool UserSettings::read() { return mem_.read(path_); }

bool UserSettings::write() const { return mem_.write(path_); }

void UserSettings::restore_printers() {
    read();
    // usr_prn_rep alone is tested, and usr_prn_inv is emptied along with it.
    if (!mem_.text("usr_prn_rep")) {
        mem_.set_text("usr_prn_rep", "");
        mem_.set_text("usr_prn_inv", "");
    }
}

std::string UserSettings::report_printer() const { return mem_.text("usr_prn_rep").value_or(""); }

WindowSize UserSettings::start_size(const WindowSize& maximised) {
    read();
    const auto w = mem_.number("usr_scr_width");
    const auto h = mem_.number("usr_scr_height");
    // Both values must pass: 800 by 100 is refused and replaced by the maximised size.
    if (w && h && *w > 100 && *h > 100) return {static_cast<int>(*w), static_cast<int>(*h)};
    mem_.set_number("usr_scr_width", maximised.width);
    mem_.set_number("usr_scr_height", maximised.height);
    write();
    return maximised;
}

bool UserSettings::store_size(const WindowSize& current) {
    read();
    mem_.set_number("usr_scr_width", current.width);
    mem_.set_number("usr_scr_height", current.height);
    return write();
}

std::string report_printer_to_use(const std::string& usr_prn_rep, const std::vector<std::string>& installed) {
    const std::string name = util::trim(usr_prn_rep);
    if (name.empty() || util::ascii_upper(name) == "DEFAULT") return {};
    // The match is exact, including case, unlike the test for "DEFAULT" above.
    return std::find(installed.begin(), installed.end(), name) != installed.end() ? name : std::string();
}

}  // namespace app
