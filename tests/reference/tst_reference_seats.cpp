// Two seats on one data directory, the second a real process: one edits and adds ports
// while the other browses the ports table with an edit of its own under way. The browser
// shows the other seat's changes when it next reads, and no seat's edit is lost.
//
//   1. This seat opens the ports browser and starts an EDIT of OSLO.
//   2. Seat "editor" (another process) renames SANTOS to SANTOS BAY and adds GDANSK while
//      this seat still has the table open; it finishes.
//   3. This seat's grid, read again, shows SANTOS BAY and GDANSK in name order.
//   4. This seat saves its OSLO edit: the table holds all three changes.
#include <gtest/gtest.h>

#include "support/seats.h"
#include "support/temp_dir.h"
#include "reference/browser_fixture.h"

using reference::Browser;
using reference::Tab;
using testing_support::Installation;
using testing_support::Seat;

namespace {

testsupport::RegisterRole editor("editor", [](const std::vector<std::string>& a) {
    Installation inst(Installation::Existing{a.at(0)});
    Seat seat(inst);
    Browser b(seat.access, "V_NPORTS", testing_support::browser_settings());
    if (!b.open("SANTOS") || !b.activate(Tab::edit)) return 2;
    b.record().set("name_port", std::string("SANTOS BAY"));
    b.check_save();
    b.ok();
    if (!b.activate(Tab::add)) return 3;
    b.record().set("name_port", std::string("GDANSK"));
    b.check_save();
    b.ok();
    return b.tab() == Tab::list ? 0 : 4;
});

std::vector<std::string> names(Browser& b) {
    std::vector<std::string> out;
    for (int r = 0; r < b.rows().row_count(); ++r) out.push_back(b.rows().cell(r, 0));
    return out;
}

TEST(Seats, ABrowserSeesAnotherSeatsEditsAndLosesNone) {
    Installation inst{"refseats"};
    testing_support::add_reference_rows(inst);
    Seat seat(inst);
    Browser b(seat.access, "V_NPORTS", testing_support::browser_settings());
    ASSERT_TRUE(b.open("OSLO"));
    const auto before = names(b);
    ASSERT_TRUE(b.activate(Tab::edit));
    b.record().set("name_port", std::string("OSLO HAVN"));
    b.check_save();

    testsupport::Seat other("editor", {inst.root.string()});
    ASSERT_EQ(other.wait(), 0);
    EXPECT_EQ(names(b), before);  // nothing is read until the grid reads again

    ASSERT_TRUE(b.cancel_enabled());
    EXPECT_FALSE(b.ok());  // SAVE of this seat's own edit, after the other seat's
    EXPECT_EQ(b.tab(), Tab::list);
    b.reread();
    EXPECT_EQ(names(b), (std::vector<std::string>{"GDANSK", "ODENSE", "ODESSA", "OSLO HAVN", "ROTTERDAM",
                                                  "SANTOS BAY", "\xCE\xC4\xC5\xD1\xD1\xC0"}));
    EXPECT_EQ(b.rows().cell(b.current_row(), 0), "OSLO HAVN");
    std::vector<std::string> stored;
    for (const auto& r : inst.records("ports.dbf")) stored.push_back(util::rtrim(r.text("name_port")));
    EXPECT_EQ(stored, (std::vector<std::string>{"ROTTERDAM", "ODESSA", "ODENSE", "OSLO HAVN", "SANTOS BAY",
                                                "\xCE\xC4\xC5\xD1\xD1\xC0", "GDANSK"}));
}

}  // namespace
