/*
 * Holds the installation's settings in one MemFile and works out from them the directories of a
 * run. set_defaults or read fills the store, and read ends in complete so that the known names
 * have values of the right kind; tidy normalizes the texts. paths_pass and ok_path judge the
 * directories, and init_public derives the home, temporary and per-user file paths.
 */
#include "app/core/settings.h"

#include "app/core/passwords.h"
#include "app/core/paths.h"
#include "app/core/startup.h"
#include "data/interaction.h"
#include "data/paths.h"
#include "util/text.h"

namespace app {

namespace {

// These names are listed again in text_settings, so tidy both trims them and takes off their
// trailing separators.
const char* const directory_settings[] = {"spr_soft", "spr_klas", "spr_pict", "spr_back"};
const char* const text_settings[] = {"spr_soft", "spr_klas", "spr_pict", "spr_back", "spr_comp",
                                     "spr_rek",  "spr_city", "spr_cur",  "spr_acct"};
const char* const password_settings[] = {"spr_analis", "spr_passw", "spr_passwe"};

}  // namespace

void Settings::set_defaults(const Installation& where) {
    const std::string& soft = where.program_dir;
    mem_.set_text("spr_soft", soft);
    mem_.set_text("spr_klas", join_path(soft, "CLASS"));
    mem_.set_text("spr_pict", join_path(soft, "PICT"));
    mem_.set_text("spr_back", join_path(soft, "BACK"));
    mem_.set_text("spr_comp", std::string(45, ' '));
    mem_.set_text("spr_rek", "");
    mem_.set_text("spr_city", util::pad_right("Hamburg", 20));
    mem_.set_text("spr_cur", "USD");
    mem_.set_text("spr_acct", "000");
    mem_.set_logical("spr_isroefix", false);
    for (const char* name : password_settings) mem_.set_text(name, std::string(password_width, ' '));
    mem_.set_number("spr_p_brinmoor", level_none);
    mem_.set_number("spr_p_adm", level_none);
}

// Usable values stay as they are; a lacking password becomes ten blanks, which ask for no
// password.
void Settings::complete() {
    for (const char* name : text_settings)
        if (!mem_.text(name)) mem_.set_text(name, "");
    for (const char* name : password_settings)
        if (!mem_.text(name)) mem_.set_text(name, std::string(password_width, ' '));
    if (!mem_.logical("spr_isroefix")) mem_.set_logical("spr_isroefix", false);
    // Reading through level and writing the result back turns a missing or odd value into 3.
    for (const char* name : {"spr_p_brinmoor", "spr_p_adm"}) set_level(name, level(name));
}

bool Settings::read(const std::string& fil_mem) {
    const bool found = mem_.read(fil_mem);
    // Runs even when the file was not found, so the known names have values afterwards; the result
    // still tells the caller about the file.
    complete();
    return found;
}


std::string Settings::text(const std::string& name) const { return mem_.text(name).value_or(""); }
void Settings::set_text(const std::string& name, const std::string& value) { mem_.set_text(name, value); }
bool Settings::logical(const std::string& name) const { return mem_.logical(name).value_or(false); }
void Settings::set_logical(const std::string& name, bool value) { mem_.set_logical(name, value); }

int Settings::level(const std::string& name) const {
    const auto n = mem_.number(name);
    if (!n) return level_none;
    const int lvl = static_cast<int>(*n);
    // The comparison with the unconverted number rejects fractions: 2.5 becomes 2, differs from
    // 2.5 and yields 3.
    return lvl >= 1 && lvl <= 4 && lvl == *n ? lvl : level_none;
}

void Settings::set_level(const std::string& name, int lvl) {
    mem_.set_number(name, lvl >= 1 && lvl <= 4 ? lvl : level_none);
}

// Level 3 and unknown levels have no password, so a caller must be ready for nullptr, as
// password_of_level is.
const char* Settings::password_setting(int lvl) {
    switch (lvl) {
    case level_function: return "spr_analis";
    case level_admin: return "spr_passw";
    case level_extension: return "spr_passwe";
    default: return nullptr;
    }
}

std::string Settings::password_of_level(int lvl) const {
    const char* name = password_setting(lvl);
    return name ? text(name) : std::string();
}

void Settings::tidy() {
    // Trimming comes first: in "/data/ " the trailing blank would hide the separator from the
    // second loop.
    for (const char* name : text_settings) mem_.set_text(name, util::trim(text(name)));
    for (const char* name : directory_settings) mem_.set_text(name, without_trailing_separator(text(name)));
}

bool paths_pass(const Settings& settings, const Installation& where) {
    const std::string soft = util::trim(settings.text("spr_soft"));
    const std::string back = util::trim(settings.text("spr_back"));
    if (!file_exists(join_path(soft, where.executable_name))) return false;
    // A directory copied from Windows may spell these names in capitals.
    if (!file_exists(data::resolve_file(util::trim(settings.text("spr_klas")), "shipfile.dbf"))) return false;
    if (!file_exists(data::resolve_file(util::trim(settings.text("spr_pict")), "exit_sm.bmp"))) return false;
    // An empty backup directory is a prefix of everything, so it fails as well.
    std::string a = soft, b = back;
    if (paths_fold_case) {
        a = util::ascii_upper(a);
        b = util::ascii_upper(b);
    }
    // A plain text comparison from the first character: "/opt/kovran" fails against a backup
    // directory "/opt" or against itself, but passes against "/opt/kovran/BACK".
    return a.rfind(b, 0) != 0;
}

bool ok_path(const Settings& settings, const Installation& where, data::Interaction& ui) {
    if (paths_pass(settings, where)) return true;
    const auto answer =
        ui.ask({data::Topic::directories_quit, paths_question, data::Buttons::yes_no, data::Icon::question, "Brinmoor", ""});
    if (answer == data::Answer::yes) ui.end_program();
    return false;
}

// With comp_name "KOVRAN" this gives "est_KOV.mem".
std::string user_file_name() { return "est_" + comp_name.substr(0, 3) + ".mem"; }

RunValues init_public(const Settings& settings, const std::string& user_name, const std::string& home,
                      int year) {
    RunValues run;
    const std::string soft = util::trim(settings.text("spr_soft"));

    std::string home_dir;
    const std::string homedir_txt = join_path(soft, "homedir.txt");
    if (file_exists(homedir_txt)) {
        home_dir = memoread(homedir_txt);
        // An editor's line end is no part of the directory's name.
        while (!home_dir.empty() && (home_dir.back() == '\n' || home_dir.back() == '\r')) home_dir.pop_back();
        for (size_t at; (at = home_dir.find("{USER}")) != std::string::npos;)
            home_dir.replace(at, 6, user_name);
    }
    // Only a directory with neither the user's file nor any other entry is created and tested for
    // writing; a failure clears the name, so that the platform's home is taken below.
    if (!home_dir.empty() && !file_exists(join_path(home_dir, user_file_name())) &&
        !directory_has_files(home_dir)) {
        if (!dirmake(home_dir)) home_dir.clear();
    }
    if (home_dir.empty()) home_dir = home;
    // The separator is required, because the file name is appended directly on the next line.
    run.home_dir = with_trailing_separator(home_dir);
    run.home_mem = run.home_dir + user_file_name();

    run.cur_year = std::to_string(year);
    run.dir_tmp = join_path(soft, "TMP");
    // tmp.txt stays behind, so the next run finds the directory in use and skips the write test.
    if (!directory_has_files(run.dir_tmp) && dirmake(run.dir_tmp))
        memowrit(join_path(run.dir_tmp, "tmp.txt"), "DIRECTORY FOR KOVRAN TEMPORARY FILES");
    return run;
}

}  // namespace app
