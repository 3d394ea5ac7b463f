// The start-up procedure as a person runs it: the program copied into an installation,
// started from another directory whose "kovran.ini" names the start directory with the
// settings file, with a user name on the command line. It starts, shows its main window
// and ends through Exit (KOVRAN_QUIT_WHEN_SHOWN), leaving the per-user file of that user.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/core/paths.h"
#include "app/core/settings.h"
#include "app/core/usersettings.h"
#include "datatool/commands.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(StartupProcess, StartDirectoryFromKovranIniAndUserFromTheArgument) {
    testsupport::TempDir t;
    const std::string prog = t.dir("prog");
    fs::copy_file(KOVRAN_EXE, t.file("prog/kovran"));
    fs::copy(KOVRAN_PICT_DIR, t.file("prog/PICT"), fs::copy_options::recursive);
    std::ostringstream out, err;
    ASSERT_TRUE(datatool::init_data_directory(t.dir("prog/CLASS"), out, err).ok) << err.str();
    t.write("prog/homedir.txt", t.file("users/{USER}"));

    // The settings live in the start directory, not beside the program.
    const std::string start = t.dir("start");
    app::Settings settings;
    settings.set_defaults({prog, "kovran"});
    settings.set_text("spr_comp", "Start Directory Test");
    ASSERT_TRUE(settings.write(app::join_path(start, "KOVRAN7.mem")));
    t.write("launch/kovran.ini", "[kovran]\nmaindir = " + start + "\n");

    const testsupport::Ran ran = testsupport::run_shell(
        "cd '" + t.file("launch") + "' && QT_QPA_PLATFORM=offscreen KOVRAN_QUIT_WHEN_SHOWN=1 timeout 60 '" +
        t.file("prog/kovran") + "' annabellelee 2>/dev/null");
    const std::string& output = ran.out;
    EXPECT_EQ(ran.rc, 0) << output;
    EXPECT_NE(output.find("main window shown"), std::string::npos) << output;
    app::UserSettings user(t.file("users/ANNABELL/est_KOV.mem"));
    ASSERT_TRUE(user.read());
    EXPECT_GT(user.values().number("usr_scr_width").value_or(0), 100);
    // The working tables were made in the program's TMP and are gone again.
    EXPECT_TRUE(app::file_exists(t.file("prog/TMP/tmp.txt")));
    int tables = 0;
    for (const auto& e : fs::directory_iterator(t.file("prog/TMP")))
        if (e.path().extension() == ".DBF") ++tables;
    EXPECT_EQ(tables, 0);
    // No settings file appeared beside the program: the start directory's was used.
    EXPECT_FALSE(app::file_exists(t.file("prog/KOVRAN7.mem")));
}

}  // namespace
