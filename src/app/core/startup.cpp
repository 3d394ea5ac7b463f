/*
 * Works out the user name, the start directory and the settings file path from plain text input.
 * read_start_directory supplies the ini text and the platform's rules to start_directory_from_ini,
 * whose result, with its trailing separator, is what settings_file_name expects.
 */
#include "app/core/startup.h"

#include "app/core/paths.h"
#include "util/text.h"

namespace app {

std::string user_name_from_argument(const std::string& argument) {
    if (argument.empty()) return "KOVRAN";
    // The cut comes before the trim, so leading blanks use up places: " johnsmith" gives
    // "JOHNSMI".
    return util::trim(util::ascii_upper(argument.substr(0, 8)));
}

std::string start_directory_from_ini(const std::string& ini_text, const StartDirRules& rules) {
    std::string startdir;
    size_t pos = 0;
    while (pos < ini_text.size()) {
        size_t end = ini_text.find('\n', pos);
        if (end == std::string::npos) end = ini_text.size();
        std::string line = ini_text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (util::ascii_upper(line).rfind("MAINDIR", 0) != 0) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = util::trim(line.substr(eq + 1));
        if (rules.fold_case) value = util::ascii_upper(value);
        // The last MAINDIR line with an equals sign decides: an empty value here, or a directory
        // without files below, discards what an earlier line gave.
        if (value.empty()) {
            startdir.clear();
            continue;
        }
        const char last = value.back();
        if (last != rules.separator && last != '/' && last != '\\') value += rules.separator;
        startdir = rules.has_files(value) ? value : std::string();
    }
    return startdir;
}

std::string read_start_directory(const std::string& launch_dir) {
    const std::string ini = join_path(launch_dir, "kovran.ini");
    if (!file_exists(ini)) return {};
    return start_directory_from_ini(memoread(ini),
                                    {path_separator, paths_fold_case, directory_has_files});
}

std::string settings_file_name(const std::string& brinmoor_startdir, const std::string& program_dir) {
    const std::string name = (comp_name.empty() ? std::string("kovran") : comp_name) + "7.mem";
    // A start directory already ends in a separator, so the name is simply appended.
    if (!brinmoor_startdir.empty()) return brinmoor_startdir + name;
    return join_path(program_dir, name);
}

}  // namespace app
