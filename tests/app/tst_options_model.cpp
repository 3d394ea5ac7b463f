// The Options window's behaviour without its widgets: first start, the directory
// question at start, SAVE and CANCEL, the ACCESS list and how passwords are replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/admin_model.h"
#include "app/core/passwords.h"
#include "app/core/paths.h"
#include "fake_interaction.h"
#include "support/temp_dir.h"
#include "util/text.h"

namespace {

using app::AdminModel;
using apptest::FakeInteraction;

struct Install {
    testsupport::TempDir t;
    app::Installation where{t.str(), "kovran"};
    std::string fil_mem = t.file("KOVRAN7.mem");
    app::Settings settings;
    FakeInteraction ui;
    int init_runs = 0;
    Install() {
        t.write("kovran");
        t.write("CLASS/shipfile.dbf");
        t.write("PICT/exit_sm.bmp");
    }
    AdminModel model() { return AdminModel(settings, fil_mem, where, ui, [this] { ++init_runs; }); }
};

TEST(OptionsModel, FirstStartShowsDefaultsAndSaveWritesThem) {
    Install in;
    auto m = in.model();
    ASSERT_TRUE(m.open_stor());
    EXPECT_TRUE(m.first_installation());
    EXPECT_TRUE(in.ui.messages.empty());
    EXPECT_EQ(util::trim(m.field("spr_soft")), in.t.str());
    EXPECT_GE(m.field("spr_pict").size(), 40u);
    EXPECT_EQ(util::trim(m.field("spr_klas")), in.t.file("CLASS"));
    EXPECT_EQ(m.field("spr_cur"), "USD");
    EXPECT_EQ(m.field("spr_city"), util::pad_right("Hamburg", 20));
    EXPECT_EQ(m.access_letter(0), ' ');
    EXPECT_TRUE(m.ex_admin(true));  // the defaults pass the check
    EXPECT_TRUE(in.ui.messages.empty());
    EXPECT_EQ(in.init_runs, 1);

    app::Settings stored;
    ASSERT_TRUE(stored.read(in.fil_mem));
    EXPECT_EQ(stored.text("spr_soft"), in.t.str());  // trimmed again
    EXPECT_EQ(stored.text("spr_back"), in.t.file("BACK"));

    // The next start finds the file, passes the check and shows nothing.
    app::Settings next;
    AdminModel again(next, in.fil_mem, in.where, in.ui, [&] { ++in.init_runs; });
    EXPECT_FALSE(again.open_stor());
    EXPECT_EQ(in.init_runs, 2);
}

TEST(OptionsModel, WrongProgramDirectoryAsksAtStartAndCancelAsksAgain) {
    Install in;
    in.settings.set_defaults(in.where);
    in.settings.set_text("spr_soft", in.t.file("CLASS"));
    in.settings.set_text("spr_comp", "Keep Me");
    ASSERT_TRUE(in.settings.write(in.fil_mem));
    in.settings = app::Settings();

    auto m = in.model();
    ASSERT_TRUE(m.open_stor());  // No to "Quit ?": the window opens on the stored values
    EXPECT_FALSE(m.first_installation());
    ASSERT_EQ(in.ui.messages.size(), 1u);
    EXPECT_EQ(util::trim(m.field("spr_comp")), "Keep Me");
    EXPECT_EQ(in.init_runs, 0);

    m.set_field("spr_comp", "Edited");
    EXPECT_FALSE(m.ex_admin(false));  // CANCEL re-reads and asks again
    EXPECT_EQ(in.ui.messages.size(), 2u);
    EXPECT_EQ(util::trim(m.field("spr_comp")), "Keep Me");

    m.set_field("spr_soft", in.t.str() + "/");
    EXPECT_TRUE(m.ex_admin(true));
    app::Settings stored;
    stored.read(in.fil_mem);
    EXPECT_EQ(stored.text("spr_soft"), in.t.str());  // stored without the trailing separator
}

TEST(OptionsModel, AccessLevelsAndPasswords) {
    Install in;
    auto m = in.model();
    m.open_stor();
    m.set_access_level(0, app::level_admin);
    m.set_access_level(1, app::level_function);
    EXPECT_EQ(m.access_letter(0), 'A');
    EXPECT_EQ(m.access_letter(1), 'F');
    EXPECT_EQ(m.password_state(app::level_admin), AdminModel::PasswordState::none);
    m.type_password(app::level_admin, "boss");
    m.type_password(app::level_function, "func");
    ASSERT_TRUE(m.ex_admin(true));
    EXPECT_EQ(m.password_state(app::level_admin), AdminModel::PasswordState::hashed);
    EXPECT_EQ(app::memoread(in.fil_mem).find("BOSS"), std::string::npos);

    // The ADMIN level now asks the function password before the window opens.
    int asked = 0;
    EXPECT_FALSE(m.open_get([&](int level) { asked = level; return false; }));
    EXPECT_EQ(asked, app::level_function);

    // Nothing typed keeps a password, Clear removes it.
    m.clear_password(app::level_function);
    EXPECT_TRUE(m.password_pending(app::level_function));
    ASSERT_TRUE(m.ex_admin(true));
    app::Settings stored;
    stored.read(in.fil_mem);
    EXPECT_TRUE(app::password_matches(stored.text("spr_passw"), "BOSS"));
    EXPECT_TRUE(app::password_is_empty(stored.text("spr_analis")));
    EXPECT_EQ(stored.level("spr_p_brinmoor"), app::level_admin);
}

TEST(OptionsModel, CancelDropsATypedPassword) {
    Install in;
    auto m = in.model();
    m.open_stor();
    ASSERT_TRUE(m.ex_admin(true));
    m.type_password(app::level_admin, "new");
    ASSERT_TRUE(m.ex_admin(false));
    EXPECT_EQ(m.password_state(app::level_admin), AdminModel::PasswordState::none);
    EXPECT_FALSE(m.password_pending(app::level_admin));
}

TEST(OptionsModel, UnwritableSettingsFileIsReportedAndTheWindowStays) {
    Install in;
    in.t.write("plain");
    app::Settings s;
    AdminModel m(s, in.t.file("plain/KOVRAN7.mem"), in.where, in.ui, [] {});
    m.open_stor();
    EXPECT_FALSE(m.ex_admin(true));
    ASSERT_EQ(in.ui.messages.size(), 1u);
    EXPECT_EQ(in.ui.messages[0].icon, data::Icon::stop);
}

// A mistyped program directory at SAVE: No to "Quit ?", the path corrected, SAVE again.
// The run values come from the corrected directory alone: the temporary directory and the
// per-user directory of its homedir.txt, and nothing was made under the mistyped one.
TEST(OptionsModel, RunValuesComeFromTheDirectoryThatPassedTheCheck) {
    Install in;
    const std::string home = in.t.dir("users/anna");
    in.t.write("homedir.txt", in.t.file("users/{USER}"));
    bool ready = false;
    app::RunValues run;
    AdminModel m(in.settings, in.fil_mem, in.where, in.ui, [&] {
        if (ready) return;  // once per run, as the application object does it
        ready = true;
        run = app::init_public(in.settings, "anna", in.t.dir("platform-home"), 2026);
    });
    ASSERT_TRUE(m.open_stor());
    const std::string mistyped = in.t.file("kovarn");
    m.set_field("spr_soft", mistyped);
    EXPECT_FALSE(m.ex_admin(true));  // the directory question, answered No: the window stays
    ASSERT_EQ(in.ui.messages.size(), 1u);
    EXPECT_FALSE(ready);
    EXPECT_FALSE(std::filesystem::exists(mistyped));

    m.set_field("spr_soft", in.t.str());
    EXPECT_TRUE(m.ex_admin(true));
    ASSERT_TRUE(ready);
    EXPECT_EQ(run.dir_tmp, in.t.file("TMP"));
    EXPECT_TRUE(std::filesystem::exists(in.t.file("TMP/tmp.txt")));
    EXPECT_EQ(run.home_dir, home + "/");
    EXPECT_FALSE(std::filesystem::exists(mistyped));
}

// Opened from the menu while an estimate runs: a saved change of the data directory or the
// base currency is said to be used from the next start; other changes say nothing.
TEST(OptionsModel, SaveSaysWhatIsUsedFromTheNextStart) {
    struct Case {
        const char* setting;
        std::string value;
        std::string said;  // "" for nothing
    };
    const std::vector<Case> cases = {
        {"spr_comp", "Other Company", ""},
        {"spr_cur", "EUR", app::next_start_currency},
        {"spr_klas", "DATA2", app::next_start_directory},
        {"both", "", app::next_start_both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Install in;
        in.t.write("DATA2/shipfile.dbf");
        in.settings.set_defaults(in.where);
        ASSERT_TRUE(in.settings.write(in.fil_mem));
        auto m = in.model();
        ASSERT_FALSE(m.open_stor());
        ASSERT_TRUE(m.open_get([](int) { return true; }));
        m.set_in_use(in.t.file("CLASS"), "USD");
        if (std::string(c.setting) == "both") {
            m.set_field("spr_cur", "EUR");
            m.set_field("spr_klas", in.t.file("DATA2"));
        } else {
            m.set_field(c.setting, std::string(c.setting) == "spr_klas" ? in.t.file(c.value) : c.value);
        }
        EXPECT_TRUE(m.ex_admin(true));
        if (c.said.empty()) {
            EXPECT_TRUE(in.ui.messages.empty());
        } else {
            ASSERT_EQ(in.ui.messages.size(), 1u);
            EXPECT_EQ(in.ui.messages[0].text, c.said);
            EXPECT_EQ(in.ui.messages[0].icon, data::Icon::information);
        }
    }
}

}  // namespace
