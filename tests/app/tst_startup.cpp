// The start-up procedure: user name, the start directory from "kovran.ini", the settings file.
#include <gtest/gtest.h>

#include "app/core/paths.h"
#include "app/core/startup.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace {

using app::StartDirRules;

TEST(UserName, FromFirstArgument) {
    EXPECT_EQ(app::user_name_from_argument(""), "KOVRAN");
    EXPECT_EQ(app::user_name_from_argument("annabellelee"), "ANNABELL");
    EXPECT_EQ(app::user_name_from_argument("anna"), "ANNA");
    EXPECT_EQ(app::user_name_from_argument("jo  x"), "JO  X");
    EXPECT_EQ(app::user_name_from_argument(" bob"), "BOB");
}

// Windows rules over a pretend disk where only D:\EST\ holds files.
TEST(StartDirectory, WindowsRules) {
    const StartDirRules rules{'\\', true, [](const std::string& d) { return d == "D:\\EST\\"; }};
    struct Case {
        const char* ini;
        const char* expected;
    };
    const Case cases[] = {
        {"maindir = d:\\est\r\n", "D:\\EST\\"},
        {"MAINDIR=D:\\EST\\", "D:\\EST\\"},
        {"MAINDIR =\r\n", ""},
        {"MAINDIR = d:\\empty", ""},           // directory without files
        {"MAINDIR d:\\est", ""},               // no "=": ignored
        {"MAINDIR=d:\\est\nMAINDIR=", ""},      // a later line replaces an earlier one
        {"MAINDIR=\nmaindir=d:\\est", "D:\\EST\\"},
        {"[paths]\nDATA=d:\\est\n", ""},       // other lines are ignored
        {"MAINDIRECTORY=d:\\est", "D:\\EST\\"}, // the line only has to begin with MAINDIR
    };
    for (const auto& c : cases) EXPECT_EQ(app::start_directory_from_ini(c.ini, rules), c.expected) << c.ini;
}

// This platform: real directories; the case of a path is kept where file names are case-sensitive.
TEST(StartDirectory, RealDirectories) {
    testsupport::TempDir t;
    const std::string full = t.dir("Est");
    t.write("Est/KOVRAN7.mem", "");
    const std::string empty = t.dir("empty");
    const std::string launch = t.dir("launch");

    EXPECT_EQ(app::read_start_directory(launch), "");  // no kovran.ini
    t.write("launch/kovran.ini", "; comment\nMainDir = " + full + "\n");
    const std::string expected = app::paths_fold_case ? util::ascii_upper(full) + app::path_separator
                                                      : full + app::path_separator;
    EXPECT_EQ(app::read_start_directory(launch), expected);
    t.write("launch/kovran.ini", "MAINDIR=" + empty + "\n");
    EXPECT_EQ(app::read_start_directory(launch), "");
    t.write("launch/kovran.ini", "MAINDIR=" + t.file("missing") + "\n");
    EXPECT_EQ(app::read_start_directory(launch), "");

    EXPECT_EQ(app::settings_file_name(expected, launch), expected + "KOVRAN7.mem");
    EXPECT_EQ(app::settings_file_name("", launch), app::join_path(launch, "KOVRAN7.mem"));
}

}  // namespace
