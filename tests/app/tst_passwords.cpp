// Access passwords and the three tries at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/core/passwords.h"
#include "app/core/settings.h"
#include "app/core/startseq.h"

namespace {

// Equality of two hashes says nothing about equality of two passwords, so each entry goes through
// password_matches against both hashes. One was made from "Secret" and the other from "SECRET",
// and both have to give the same answers.
TEST(Passwords, HashIsSaltedAndMatchesTheUpperCaseEntry) {
    const std::string a = app::hash_password("Secret");
    const std::string b = app::hash_password("SECRET");
    ASSERT_TRUE(app::is_password_hash(a));
    EXPECT_NE(a, b);  // salted: the same password never hashes alike
    EXPECT_EQ(a.find("SECRET"), std::string::npos);
    struct Case {
        const char* entry;
        bool granted;
    };
    // Case and trailing blanks don't count, but length does: one letter short or one too many is
    // refused. An empty or all-blank entry is refused as well.
    const Case cases[] = {
        {"SECRET", true}, {"secret", true}, {"SECRET    ", true}, {"SECRE", false},
        {"SECRET1", false}, {"", false}, {"          ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::password_matches(a, c.entry), c.granted) << c.entry;
        EXPECT_EQ(app::password_matches(b, c.entry), c.granted) << c.entry;
    }
}

TEST(Passwords, TenCharactersAndNoEleventh) {
    // Ten letters fill the password. The nine-letter entry fails, so the tenth character takes
    // part in the match, while normalize_password cuts an eleventh: "abcdefghijk" becomes
    // "ABCDEFGHIJ".
    const std::string h = app::hash_password("ABCDEFGHIJ");
    EXPECT_TRUE(app::password_matches(h, "abcdefghij"));
    EXPECT_EQ(app::normalize_password("abcdefghijk"), "ABCDEFGHIJ");
    EXPECT_FALSE(app::password_matches(h, "ABCDEFGHI"));
}

TEST(Passwords, PlainTextFromAnOlderFileStillGrantsAndBecomesAHash) {
    // Five letters and five padding blanks, the form of a password stored unhashed. It has to
    // match "admin" both as it stands and after password_for_saving has hashed it.
    const std::string plain = "ADMIN     ";
    EXPECT_FALSE(app::is_password_hash(plain));
    EXPECT_TRUE(app::password_matches(plain, "admin"));
    EXPECT_FALSE(app::password_matches(plain, "ADMINX"));
    const std::string saved = app::password_for_saving(plain);
    EXPECT_TRUE(app::is_password_hash(saved));
    EXPECT_TRUE(app::password_matches(saved, "admin"));
    // Saving twice must change nothing. Hashing a value that is already a hash would lock out the
    // user who types the old password.
    EXPECT_EQ(app::password_for_saving(saved), saved);
    // A blank password is saved as an empty string, not as a hash of blanks, so the level still
    // counts as having none.
    EXPECT_EQ(app::password_for_saving("          "), "");
}

TEST(Passwords, BlankPasswordGrantsNothingByItself) {
    EXPECT_TRUE(app::password_is_empty("          "));
    // Blank against blank is no match, so a caller has to find out through password_is_empty or
    // password_needed that there is nothing to ask.
    EXPECT_FALSE(app::password_matches("          ", ""));
    EXPECT_FALSE(app::password_matches("", "ANY"));
}

TEST(Passwords, CaptionsAndLetters) {
    EXPECT_EQ(app::password_caption(1), "Enter Function Password, Please ...");
    EXPECT_EQ(app::password_caption(2), "Enter Admin Password, Please ...");
    EXPECT_EQ(app::password_caption(4), "Enter Extension Password, Please ...");
    // One character per level in order, so the blank at index 2 belongs to level 3.
    const std::string letters = {app::level_letter(1), app::level_letter(2), app::level_letter(3),
                                 app::level_letter(4)};
    EXPECT_EQ(letters, "FA E");
}

// Which level asks for which password: the function level for spr_analis, the admin level
// for spr_passw, the extension level for spr_passwe; the level "No" asks for none, and a
// level whose password is blank asks nothing.
TEST(AccessLevels, EachLevelAsksForItsOwnPasswordAndABlankOneAsksNothing) {
    app::Settings s;
    s.set_defaults({});
    const struct {
        int level;
        const char* setting;  // nullptr: the level has no password
        const char* password;
    } levels[] = {{app::level_function, "spr_analis", "FUNC"},
                  {app::level_admin, "spr_passw", "ADMIN"},
                  {app::level_none, nullptr, ""},
                  {app::level_extension, "spr_passwe", "EXT"}};
    // All three passwords are set before any check, because the next loop tries each one against
    // every level.
    for (const auto& l : levels)
        if (l.setting) s.set_text(l.setting, app::hash_password(l.password));
    for (const auto& l : levels) {
        SCOPED_TRACE("level " + std::to_string(l.level));
        const std::string stored = s.password_of_level(l.level);
        EXPECT_EQ(app::password_needed(l.level, stored), l.setting != nullptr);
        if (!l.setting) continue;
        EXPECT_EQ(stored, s.text(l.setting));
        for (const auto& other : levels) {
            if (!other.setting) continue;
            // Comparing addresses tells whether both loops stand on the same row, which is why
            // both bind by reference. Of the nine pairs only three may match.
            EXPECT_EQ(app::password_matches(stored, other.password), &other == &l) << other.password;
        }
    }
    // Blanks at full width replace the hashes, so a padded field must count as no password too.
    for (const auto& l : levels)
        if (l.setting) s.set_text(l.setting, std::string(app::password_width, ' '));
    for (const auto& l : levels) EXPECT_FALSE(app::password_needed(l.level, s.password_of_level(l.level))) << l.level;
}

// Records every step the start sequence takes.
class RecordingSteps : public app::StartSteps {
public:
    std::vector<std::string> log;
    // Answers by try, the first at index 0; a try beyond the end is refused.
    std::vector<bool> password_answers;
    bool settings_ok = true;

    bool restore_settings() override { log.push_back("settings"); return settings_ok; }
    void build_menu() override { log.push_back("menu"); }
    int start_level() override { return 2; }
    bool ask_password(int level) override {
        log.push_back("password " + std::to_string(level));
        // The current try is already in the log, so the count starts at 1. With {false, false,
        // true} the third call gets 3 and reads index 2.
        const size_t asked = std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("password", 0) == 0; });
        return asked <= password_answers.size() && password_answers[asked - 1];
    }
    void restore_printers() override { log.push_back("printers"); }
    void show_toolbar() override { log.push_back("toolbar"); }
    void apply_window_size() override { log.push_back("size"); }
    void define_edit_popup() override { log.push_back("medit"); }
    void place_banner() override { log.push_back("banner"); }
    void upgrade_tables() override { log.push_back("upgrade"); }
    void create_working_tables() override { log.push_back("create_tmpdbf"); }
    void start_estimate() override { log.push_back("new_voy"); }
    void open_window(const std::string& name) override { log.push_back("open " + name); }
    // Only recorded, so run_start_sequence itself has to stop afterwards and return false.
    void end_at_once() override { log.push_back("end"); }
};

TEST(StartSequence, ThreeWrongPasswordsEndBeforeAnyWindowOrWorkingTable) {
    RecordingSteps steps;
    steps.password_answers = {false, false, false};
    EXPECT_FALSE(app::run_start_sequence(steps));
    // The whole log is compared, so a fourth try or any step after "end" would fail the test.
    const std::vector<std::string> expected = {"settings", "menu", "password 2", "password 2", "password 2", "end"};
    EXPECT_EQ(steps.log, expected);
}

TEST(StartSequence, StepsInOrderAfterAPassOnTheThirdTry) {
    RecordingSteps steps;
    steps.password_answers = {false, false, true};
    EXPECT_TRUE(app::run_start_sequence(steps));
    const std::vector<std::string> expected = {
        "settings", "menu", "password 2", "password 2", "password 2", "printers", "toolbar", "size", "medit",
        "banner", "upgrade", "create_tmpdbf", "new_voy", "open ves_d", "open Car_ld", "open Route_t"};
    EXPECT_EQ(steps.log, expected);
}

TEST(StartSequence, QuitAtTheSettingsEndsWithoutAPassword) {
    RecordingSteps steps;
    steps.settings_ok = false;
    EXPECT_FALSE(app::run_start_sequence(steps));
    // Unlike three wrong passwords, this way out doesn't call end_at_once: the log holds no "end".
    EXPECT_EQ(steps.log, std::vector<std::string>{"settings"});
}

}  // namespace
