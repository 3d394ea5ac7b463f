// The per-user file: window size rules, printer names, values of other names kept.
#include <gtest/gtest.h>

#include "app/core/paths.h"
#include "app/core/usersettings.h"
#include "support/temp_dir.h"

namespace {

using app::UserSettings;
using app::WindowSize;

// With no file yet, start_size returns the maximised size it is given and writes it to the file,
// which a second object on the same path then reads back.
TEST(UserSettings, FirstRunTakesTheMaximisedSizeAndCreatesTheFile) {
    testsupport::TempDir t;
    UserSettings u(t.file("est_KOV.mem"));
    EXPECT_EQ(u.start_size({1600, 900}), (WindowSize{1600, 900}));
    UserSettings again(u.path());
    ASSERT_TRUE(again.read());
    EXPECT_EQ(again.values().number("usr_scr_width"), 1600);
    // 1 x 1 is passed as the maximised size so that 1600 x 900 can only have come from the file.
    EXPECT_EQ(again.start_size({1, 1}), (WindowSize{1600, 900}));
}

// Width and height must both be stored as numbers above 100. If either fails, both are replaced:
// 80 x 600 gives 1280 x 1024, not 1280 x 600.
TEST(UserSettings, StoredSizeRules) {
    struct Case {
        std::string stored;
        WindowSize expected;
    };
    const Case cases[] = {
        {"usr_scr_width N 800\nusr_scr_height N 600\n", {800, 600}},
        {"usr_scr_width N 80\nusr_scr_height N 600\n", {1280, 1024}},    // shrunk to 80 pixels
        {"usr_scr_width N 800\nusr_scr_height N 100\n", {1280, 1024}},   // 100 is not above 100
        {"usr_scr_width C \"800\"\nusr_scr_height N 600\n", {1280, 1024}},  // not a number
        {"usr_scr_height N 600\n", {1280, 1024}},
    };
    for (const auto& c : cases) {
        // Each case needs its own directory because start_size can rewrite the file.
        testsupport::TempDir t;
        UserSettings u(t.write("est_KOV.mem", c.stored));
        EXPECT_EQ(u.start_size({1280, 1024}), c.expected) << c.stored;
        UserSettings reread(u.path());
        reread.read();
        // The file ends up with the width that was returned, so a rejected 80 is stored as 1280
        // while a good 800 stays.
        EXPECT_EQ(reread.values().number("usr_scr_width"), c.expected.width) << c.stored;
    }
}

TEST(UserSettings, EndOfRunStoresTheSizeAndKeepsOtherValues) {
    testsupport::TempDir t;
    const std::string path = t.write("est_KOV.mem",
                                    "usr_prn_rep C \"Office Laser\"\nusr_colour N 7\nusr_note C \"keep\"\n");
    UserSettings u(path);
    u.restore_printers();
    EXPECT_EQ(u.report_printer(), "Office Laser");
    // store_size does not apply the above-100 rule: 80 is written as it is and only rejected by
    // the next start_size.
    ASSERT_TRUE(u.store_size({80, 600}));
    UserSettings reread(path);
    reread.read();
    EXPECT_EQ(reread.values().number("usr_scr_width"), 80);
    EXPECT_EQ(reread.values().number("usr_colour"), 7);
    EXPECT_EQ(reread.values().text("usr_note"), "keep");
    EXPECT_EQ(reread.values().text("usr_prn_rep"), "Office Laser");
    // The next start finds 80 and takes the maximised size instead.
    EXPECT_EQ(reread.start_size({1024, 768}), (WindowSize{1024, 768}));
}

TEST(UserSettings, PrinterNamesWhenMissingOrNotText) {
    testsupport::TempDir t;
    UserSettings u(t.write("est_KOV.mem", "usr_prn_rep N 3\nusr_prn_inv C \"Inv\"\n"));
    u.restore_printers();
    EXPECT_EQ(u.values().text("usr_prn_rep"), "");
    // "Inv" is valid text, yet it is blanked too: one printer value that is not text clears both
    // names.
    EXPECT_EQ(u.values().text("usr_prn_inv"), "");
    const std::vector<std::string> installed = {"Office Laser", "PDF"};
    EXPECT_EQ(app::report_printer_to_use("Office Laser", installed), "Office Laser");
    // A name that is not in the installed list gives an empty result, and "DEFAULT" and the empty
    // name end the same way.
    EXPECT_EQ(app::report_printer_to_use("Gone Printer", installed), "");
    EXPECT_EQ(app::report_printer_to_use("DEFAULT", installed), "");
    EXPECT_EQ(app::report_printer_to_use("", installed), "");
}

}  // namespace
