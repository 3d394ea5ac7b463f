#pragma once
// The installation-wide settings (the "spr_" values) and the run values worked out from
// them once per run. The settings live in a MemFile so that names this program does not
// know are written back as they were read.

#include <string>

#include "app/core/memfile.h"

namespace data { class Interaction; }

namespace app {

// Where this installation lives: the defaults of a new settings file point here.
struct Installation {
    std::string program_dir;     // directory of the running executable
    std::string executable_name; // file name of the running executable ("kovran.exe" on Windows)
};

class Settings {
public:
    // The values of a new settings file for this installation.
    void set_defaults(const Installation& where);
    // Fills what a restored file lacks: spr_passwe blank when it is not text, access
    // levels 3 when they are not numbers from 1 to 4.
    void complete();

    bool read(const std::string& fil_mem);  // false when the file does not exist
    // Writes every spr_ value (passwords as hashes); false when the file could not be written.
    bool write(const std::string& fil_mem);

    std::string text(const std::string& name) const;
    void set_text(const std::string& name, const std::string& value);
    bool logical(const std::string& name) const;
    void set_logical(const std::string& name, bool value);
    // An access level; 3 when it is missing or not a number from 1 to 4.
    int level(const std::string& name) const;
    void set_level(const std::string& name, int level);

    // The stored password of an access level (hash, plain text or blank); blank for level 3.
    std::string password_of_level(int level) const;
    static const char* password_setting(int level);  // "spr_analis", ... or nullptr

    // SAVE's clean-up: texts trimmed, trailing separators taken off the directories.
    void tidy();

    const MemFile& values() const { return mem_; }

private:
    MemFile mem_;
};

// The directory check; it passes when the executable is in the program directory, the
// vessels table in the data directory, "exit_sm.bmp" in the pictures directory, and the
// program directory does not begin with the backup directory.
bool paths_pass(const Settings& settings, const Installation& where);

inline const std::string paths_question = "Program Directories Are Not Correct ... Quit ? ";

// ok_path: the check, and when it fails the question; Yes ends the program at once
// through the interaction, No returns false.
bool ok_path(const Settings& settings, const Installation& where, data::Interaction& ui);

// The run values that init_public works out once per run.
struct RunValues {
    std::string prg_name = "Kovran";
    std::string strend = "\r\n";
    std::string home_dir;   // per-user directory, ending in a separator
    std::string home_mem;   // the per-user settings file
    std::string cur_year;
    std::string dir_tmp;
};

// `home` is what the platform reports as the user's home directory; `year` the current year.
RunValues init_public(const Settings& settings, const std::string& user_name, const std::string& home,
                      int year);

// The per-user file name: "est_" + the first three characters of comp_name + ".mem".
std::string user_file_name();

}  // namespace app
