#pragma once
// A laid-out installation in a temporary directory for the window tests: the executable's
// name, the vessels table, the pictures drawn by the build, and a settings file.

#include <filesystem>
#include <functional>
#include <string>

#include "app/core/paths.h"
#include "app/core/settings.h"
#include "support/temp_dir.h"

namespace testsupport {

struct Installation {
    TempDir t;
    app::Installation where{t.str(), "kovran"};
    std::string fil_mem = t.file("KOVRAN7.mem");
    std::string home = t.dir("home");

    // `with_settings` false: a first installation without a settings file.
    explicit Installation(bool with_settings = true) {
        t.write("kovran");
        t.write("CLASS/shipfile.dbf");
        std::filesystem::copy(KOVRAN_PICT_DIR, t.file("PICT"), std::filesystem::copy_options::recursive);
        if (with_settings) {
            app::Settings s;
            s.set_defaults(where);
            s.set_text("spr_comp", "Nordic Bulk Chartering");
            s.write(fil_mem);
        }
    }
    void change_settings(const std::function<void(app::Settings&)>& edit) {
        app::Settings s;
        s.read(fil_mem);
        edit(s);
        s.write(fil_mem);
    }
};

}  // namespace testsupport
