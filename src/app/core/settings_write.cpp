// Writing the settings file hashes the passwords, so it lives with the password rules in the
// shell; reading needs neither and serves the data tool as well.
#include "app/core/passwords.h"
#include "app/core/settings.h"

namespace app {

bool Settings::write(const std::string& fil_mem) {
    for (int level : {level_function, level_admin, level_extension}) {
        const char* name = password_setting(level);
        const std::string saved = password_for_saving(text(name));
        if (!password_is_empty(saved) && !is_password_hash(saved)) return false;  // never in clear
        mem_.set_text(name, saved.empty() ? std::string(password_width, ' ') : saved);
    }
    return mem_.write(fil_mem);
}

}  // namespace app
