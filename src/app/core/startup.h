#pragma once
// What the start-up procedure works out before the application object exists: the user
// name from the command line and the start directory from "kovran.ini".

#include <functional>
#include <string>

namespace app {

inline const std::string comp_name = "KOVRAN";

// The first command-line argument, first 8 characters, upper case, trimmed; "KOVRAN" if none.
std::string user_name_from_argument(const std::string& argument);

struct StartDirRules {
    char separator;
    bool fold_case;   // the directory is kept in upper case (file systems that ignore case)
    // Whether a directory holds any file; a missing directory holds none.
    std::function<bool(const std::string&)> has_files;
};

// The start directory from the text of "kovran.ini": the value of the last "MAINDIR=" line
// that names a directory holding files, ending in a separator; empty otherwise.
std::string start_directory_from_ini(const std::string& ini_text, const StartDirRules& rules);

// Reads "kovran.ini" in `launch_dir` (the directory the program was started from) with this
// platform's rules; empty when the file is missing or names nothing usable.
std::string read_start_directory(const std::string& launch_dir);

// The settings file: start directory + comp_name + "7.mem" ("kovran7.mem" without a
// comp_name); relative to the program directory when the start directory is empty.
std::string settings_file_name(const std::string& brinmoor_startdir, const std::string& program_dir);

}  // namespace app
