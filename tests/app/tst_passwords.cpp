// Access passwords and the three tries at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/core/passwords.h"
#include "app/core/startseq.h"

namespace {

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
    const std::string h = app::hash_password("ABCDEFGHIJ");
    EXPECT_TRUE(app::password_matches(h, "abcdefghij"));
    EXPECT_EQ(app::normalize_password("abcdefghijk"), "ABCDEFGHIJ");
    EXPECT_FALSE(app::password_matches(h, "ABCDEFGHI"));
}

TEST(Passwords, PlainTextFromAnOlderFileStillGrantsAndBecomesAHash) {
    const std::string plain = "ADMIN     ";
    EXPECT_FALSE(app::is_password_hash(plain));
    EXPECT_TRUE(app::password_matches(plain, "admin"));
    EXPECT_FALSE(app::password_matches(plain, "ADMINX"));
    const std::string saved = app::password_for_saving(plain);
    EXPECT_TRUE(app::is_password_hash(saved));
    EXPECT_TRUE(app::password_matches(saved, "admin"));
    EXPECT_EQ(app::password_for_saving(saved), saved);
    EXPECT_EQ(app::password_for_saving("          "), "");
}

TEST(Passwords, BlankPasswordGrantsNothingByItself) {
    EXPECT_TRUE(app::password_is_empty("          "));
    EXPECT_FALSE(app::password_matches("          ", ""));
    EXPECT_FALSE(app::password_matches("", "ANY"));
}

TEST(Passwords, CaptionsAndLetters) {
    EXPECT_EQ(app::password_caption(1), "Enter Function Password, Please ...");
    EXPECT_EQ(app::password_caption(2), "Enter Admin Password, Please ...");
    EXPECT_EQ(app::password_caption(4), "Enter Extension Password, Please ...");
    const std::string letters = {app::level_letter(1), app::level_letter(2), app::level_letter(3),
                                 app::level_letter(4)};
    EXPECT_EQ(letters, "FA E");
}

// Records every step the start sequence takes.
class RecordingSteps : public app::StartSteps {
public:
    std::vector<std::string> log;
    std::vector<bool> password_answers;
    bool settings_ok = true;

    bool restore_settings() override { log.push_back("settings"); return settings_ok; }
    void build_menu() override { log.push_back("menu"); }
    int start_level() override { return 2; }
    bool ask_password(int level) override {
        log.push_back("password " + std::to_string(level));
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
    void end_at_once() override { log.push_back("end"); }
};

TEST(StartSequence, ThreeWrongPasswordsEndBeforeAnyWindowOrWorkingTable) {
    RecordingSteps steps;
    steps.password_answers = {false, false, false};
    EXPECT_FALSE(app::run_start_sequence(steps));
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
    EXPECT_EQ(steps.log, std::vector<std::string>{"settings"});
}

}  // namespace
