// The settings file, the directory check, dirmake and the run values of a start.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/memfile.h"
#include "app/core/passwords.h"
#include "app/core/paths.h"
#include "app/core/settings.h"
#include "fake_interaction.h"
#include "support/temp_dir.h"

namespace {

using app::Installation;
using app::Settings;
using apptest::FakeInteraction;
using testsupport::TempDir;

// Reads a mixed file, changes one value, writes it and reads it again, so that both the parsing
// and the escaping on the way out are checked.
TEST(MemFile, RoundTripKeepsUnknownNamesTypesAndOrder) {
    TempDir t;
    // Five of the eight lines give values. The comment, the broken line and `N twelve` give none,
    // which is why five are counted after the save. One line ends in CRLF and must read like its
    // LF neighbours.
    const std::string path = t.write("KOVRAN7.mem",
                                    "# written by a later version\n"
                                    "spr_future C \"tab\\there \\\"quoted\\\" back\\\\slash\"\n"
                                    "spr_soft C \"/opt/kovran\"\r\n"
                                    "spr_level N 2.5\n"
                                    "spr_flag L .T.\n"
                                    "spr_blob X 00ff17\n"
                                    "broken line\n"
                                    "spr_badnum N twelve\n");
    app::MemFile mem;
    ASSERT_TRUE(mem.read(path));
    EXPECT_EQ(mem.text("spr_future"), "tab\there \"quoted\" back\\slash");
    EXPECT_EQ(mem.number("spr_level"), 2.5);
    EXPECT_EQ(mem.logical("spr_flag"), true);
    EXPECT_FALSE(mem.has("spr_badnum"));
    EXPECT_FALSE(mem.text("spr_level"));  // a number is not text

    // The new text holds a backslash, quotes and a line feed, none of which may break the one-line
    // form. The name exists already, so it keeps its place and spr_blob stays at index 4.
    mem.set_text("spr_soft", "C:\\Kovran \"new\"\nline");
    ASSERT_TRUE(mem.write(path));
    app::MemFile again;
    ASSERT_TRUE(again.read(path));
    ASSERT_EQ(again.values().size(), 5u);
    EXPECT_EQ(again.values()[0].first, "spr_future");
    EXPECT_EQ(again.values()[4].first, "spr_blob");
    // The X value keeps both its letter and its text, so saving does not lose a type the test has
    // no typed accessor for.
    EXPECT_EQ(again.values()[4].second.type, 'X');
    EXPECT_EQ(again.values()[4].second.text, "00ff17");
    EXPECT_EQ(again.text("spr_soft"), "C:\\Kovran \"new\"\nline");
    EXPECT_EQ(again.text("SPR_FUTURE"), mem.text("spr_future"));  // names ignore case
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(MemFile, AValueOfAnUnknownTypeKeepsItsTrailingCrThroughSaves) {
    // With CRLF the value's line ends in \r\r\n: the last CR belongs to the line end and the one
    // before it to the value. With LF the single CR is the value's own.
    for (const char* eol : {"\n", "\r\n"}) {
        TempDir t;
        const std::string path = t.write("KOVRAN7.mem", std::string("# later") + eol + "spr_blob X 00ff\r" + eol +
                                                           "spr_soft C \"/opt\"" + eol);
        // Three rounds, so that a CR dropped or added on a later pass, once the file has been
        // rewritten by write() itself, is noticed too.
        for (int save = 0; save < 3; ++save) {
            app::MemFile mem;
            ASSERT_TRUE(mem.read(path));
            ASSERT_TRUE(mem.write(path));
        }
        app::MemFile mem;
        ASSERT_TRUE(mem.read(path));
        EXPECT_EQ(mem.find("spr_blob")->text, "00ff\r") << (eol[0] == '\r' ? "CRLF" : "LF");
        EXPECT_EQ(mem.text("spr_soft"), "/opt");
    }
}

TEST(MemFile, ManyNamesReadWholeInTheirOrderAndTheSaveKeepsTheFilesMode) {
    std::string text;
    // Name and number both carry the index, so an entry out of place shows at once: position 12345
    // must hold usr_v12345.
    for (int i = 0; i < 20000; ++i) text += "usr_v" + std::to_string(i) + " N " + std::to_string(i) + "\n";
    TempDir t;
    const std::string path = t.write("KOVRAN7.mem", text);
    // Owner read and write, nothing for others. This is narrower than what a newly created file
    // commonly gets, so a save that replaced the file without carrying its mode over would show
    // below.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    app::MemFile mem;
    ASSERT_TRUE(mem.read(path));
    ASSERT_EQ(mem.values().size(), 20000u);
    EXPECT_EQ(mem.values()[12345].first, "usr_v12345");
    EXPECT_EQ(mem.number("USR_V19999"), 19999.0);
    // Setting a name that exists replaces its value and must not append, so the count is still
    // 20000 after the save.
    mem.set_number("usr_v7", 8);
    ASSERT_TRUE(mem.write(path));
    // The mask leaves just the read, write and execute bits to compare.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    app::MemFile again;
    ASSERT_TRUE(again.read(path));
    EXPECT_EQ(again.values().size(), 20000u);
    EXPECT_EQ(again.number("usr_v7"), 8.0);
}

TEST(Settings, RestoredFileIsCompleted) {
    TempDir t;
    // An older file: no extension password, a level that is not a number, one out of range.
    const std::string path = t.write("KOVRAN7.mem",
                                    "spr_soft C \"/k\"\nspr_passw C \"SECRET    \"\n"
                                    "spr_p_brinmoor C \"2\"\nspr_p_adm N 9\nspr_passwe N 1\n");
    Settings s;
    ASSERT_TRUE(s.read(path));
    // The file does have spr_passwe, but as a number. A value of the wrong type counts as absent
    // and is replaced by the blank password, ten spaces wide.
    EXPECT_EQ(s.text("spr_passwe"), std::string(10, ' '));
    EXPECT_EQ(s.level("spr_p_brinmoor"), app::level_none);
    // The number 9 is outside the levels and falls back to level_none, just as the text "2" does
    // for spr_p_brinmoor.
    EXPECT_EQ(s.level("spr_p_adm"), app::level_none);
    EXPECT_EQ(s.password_of_level(app::level_extension), std::string(10, ' '));
    // A level without a password gives an empty string, unlike the ten blanks of a level whose
    // password is not set.
    EXPECT_EQ(s.password_of_level(app::level_none), "");
    EXPECT_FALSE(s.read(t.file("missing.mem")));
}

TEST(Settings, TidyTrimsAndDropsTrailingSeparators) {
    Settings s;
    s.set_defaults({"/opt/k", "kovran"});
    // The blanks have to go before the separator can: with them in place the slash is not the last
    // character.
    s.set_text("spr_klas", "  /data/class/  ");
    s.set_text("spr_pict", "/opt/k/PICT//");
    s.set_text("spr_cur", " EUR ");
    s.tidy();
    EXPECT_EQ(s.text("spr_klas"), "/data/class");
    EXPECT_EQ(s.text("spr_pict"), "/opt/k/PICT");
    EXPECT_EQ(s.text("spr_cur"), "EUR");
    // Not set above, so this is the default after tidying, and it must be empty.
    EXPECT_EQ(s.text("spr_comp"), "");
}

// The file starts with a plain password, as an unhashed file holds it. Reading accepts it, and
// writing is the step that turns it into a hash.
TEST(Settings, SavingStoresPasswordsOnlyAsHashes) {
    TempDir t;
    const std::string path = t.write("KOVRAN7.mem", "spr_passw C \"ADMIN1    \"\nspr_analis C \"          \"\n");
    Settings s;
    s.read(path);
    ASSERT_TRUE(s.write(path));
    // The raw bytes are searched instead of the parsed values, so the plain text is found wherever
    // in the file it stands.
    const std::string bytes = app::memoread(path);
    EXPECT_EQ(bytes.find("ADMIN1"), std::string::npos);
    Settings again;
    again.read(path);
    EXPECT_TRUE(app::is_password_hash(again.text("spr_passw")));
    // Stored as ADMIN1 with four blanks and compared with admin1: neither padding nor case counts
    // in a match.
    EXPECT_TRUE(app::password_matches(again.text("spr_passw"), "admin1"));
    // A blank password must still read as empty after the save, or an open level would suddenly
    // ask for one.
    EXPECT_TRUE(app::password_is_empty(again.text("spr_analis")));
}

// A laid-out installation: the executable, the vessels table and the exit picture.
struct Layout {
    // Declared first because members are initialised in this order and `where` takes its path from
    // it.
    TempDir t;
    Installation where{t.str(), "kovran"};
    Settings settings;
    Layout() {
        t.write("kovran");
        t.write("CLASS/shipfile.dbf");
        t.write("PICT/exit_sm.bmp");
        // The upper-case table has a directory of its own, so the lower-case file in CLASS cannot
        // make its case pass.
        t.write("UPPER/SHIPFILE.DBF");
        settings.set_defaults(where);
    }
};

TEST(OkPath, DirectoryCases) {
    Layout l;
    const std::string soft = l.t.str();
    struct Case {
        std::string soft, klas, pict, back;
        bool passes;
    };
    // A row sets all four directories, so no case depends on the one before. BACK is not created
    // by Layout, yet the defaults pass, so it need not exist beforehand. The backup comparison
    // goes by text: the program path short of its last two characters is refused although it names
    // another place.
    const Case cases[] = {
        {soft, soft + "/CLASS", soft + "/PICT", soft + "/BACK", true},   // the defaults
        {soft + "/", soft + "/CLASS", soft + "/PICT", soft + "/BACK", true},
        {soft, soft + "/CLASS", soft + "/PICT", soft, false},            // program dir = backup dir
        {soft, soft + "/CLASS", soft + "/PICT", soft.substr(0, soft.size() - 2), false},  // backup a prefix
        {soft, soft + "/CLASS", soft + "/PICT", "", false},              // empty backup dir
        {soft, soft + "/CLASS", soft + "/PICT", "   ", false},
        {soft + "/CLASS", soft + "/CLASS", soft + "/PICT", soft + "/BACK", false},  // no executable
        {soft, soft + "/PICT", soft + "/PICT", soft + "/BACK", false},   // no shipfile.dbf
        {soft, soft + "/CLASS", soft + "/CLASS", soft + "/BACK", false}, // no exit_sm.bmp
        {" " + soft + " ", soft + "/CLASS ", soft + "/PICT", soft + "/BACK", true},  // padded fields
        {soft, soft + "/UPPER", soft + "/PICT", soft + "/BACK", true},   // SHIPFILE.DBF from Windows
    };
    for (const auto& c : cases) {
        l.settings.set_text("spr_soft", c.soft);
        l.settings.set_text("spr_klas", c.klas);
        l.settings.set_text("spr_pict", c.pict);
        l.settings.set_text("spr_back", c.back);
        EXPECT_EQ(app::paths_pass(l.settings, l.where), c.passes) << c.soft << " | " << c.back;
    }
}

TEST(OkPath, FailureAsksAndYesEndsTheProgram) {
    Layout l;
    // Backup equal to the program directory, one of the refused cases in the table above.
    l.settings.set_text("spr_back", l.t.str());
    FakeInteraction ui;
    // No answer is queued, and what the fake then gives is not a yes, so ok_path() returns false
    // and the program goes on.
    EXPECT_FALSE(app::ok_path(l.settings, l.where, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Program Directories Are Not Correct ... Quit ? ");
    EXPECT_EQ(ui.messages[0].title, "Brinmoor");
    EXPECT_EQ(ui.messages[0].icon, data::Icon::question);
    EXPECT_EQ(ui.messages[0].buttons, data::Buttons::yes_no);
    ui.answers = {data::Answer::yes};
    // In the tests the end of the program is an exception, which lets the test continue with
    // repaired settings.
    EXPECT_THROW(app::ok_path(l.settings, l.where, ui), apptest::ProgramEnded);
    l.settings.set_text("spr_back", l.t.file("BACK"));
    EXPECT_TRUE(app::ok_path(l.settings, l.where, ui));
    EXPECT_EQ(ui.messages.size(), 2u);  // a pass asks nothing
}

TEST(Dirmake, WritableAndImpossiblePlaces) {
    TempDir t;
    EXPECT_TRUE(app::dirmake(t.str()));  // exists already
    // The directory must be left without a test.txt, both when it was there before and when
    // dirmake() has made it.
    EXPECT_FALSE(app::file_exists(t.file("test.txt")));
    // None of a, b and c exists, so the parents have to be made as well.
    EXPECT_TRUE(app::dirmake(t.file("a/b/c")));
    EXPECT_TRUE(app::directory_exists(t.file("a/b/c")));
    EXPECT_FALSE(app::file_exists(t.file("a/b/c/test.txt")));
    // Below a plain file no directory can be made, whoever runs the test.
    t.write("plain");
    EXPECT_FALSE(app::dirmake(t.file("plain/sub")));
}

TEST(InitPublic, PerUserDirectoryFromHomedirTxt) {
    TempDir t;
    Settings s;
    s.set_defaults({t.str(), "kovran"});
    // As an editor saves it: with a line end.
    t.write("homedir.txt", t.file("USERS/{USER}/EST") + "\n");
    // The line end is dropped and {USER} becomes ANNA, giving USERS/ANNA/EST. That directory can
    // be made, so the home directory passed here is not used.
    const auto run = app::init_public(s, "ANNA", t.file("home"), 2026);
    EXPECT_EQ(run.home_mem, app::join_path(t.file("USERS/ANNA/EST"), "est_KOV.mem"));
    EXPECT_TRUE(app::directory_exists(t.file("USERS/ANNA/EST")));
    EXPECT_EQ(run.cur_year, "2026");
    EXPECT_EQ(run.prg_name, "Kovran");
    EXPECT_EQ(run.strend, "\r\n");
    EXPECT_EQ(run.dir_tmp, t.file("TMP"));
    EXPECT_EQ(app::memoread(t.file("TMP/tmp.txt")), "DIRECTORY FOR KOVRAN TEMPORARY FILES");
}

TEST(InitPublic, HomeDirectoryWhenThePerUserOneCannotBeMade) {
    TempDir t;
    Settings s;
    s.set_defaults({t.str(), "kovran"});
    t.write("plain");
    // `plain` is a file, so plain/BOB cannot be created and the home directory takes its place.
    t.write("homedir.txt", t.file("plain/{USER}"));
    const auto run = app::init_public(s, "BOB", t.file("home"), 2026);
    EXPECT_EQ(run.home_mem, app::join_path(t.file("home"), "est_KOV.mem"));
    std::filesystem::remove(t.file("homedir.txt"));
    // Without homedir.txt the home directory is used as well, and its trailing slash must not end
    // up doubled in the path.
    EXPECT_EQ(app::init_public(s, "BOB", t.file("home") + "/", 2026).home_mem,
              app::join_path(t.file("home"), "est_KOV.mem"));
}

}  // namespace
