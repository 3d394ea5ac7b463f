// The catalogue: logical names to files, aliases and tags; the tables it creates or
// copies; what the person is told when a file is missing, damaged or held by another seat.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "data/access.h"
#include "data/cp1251.h"
#include "data/layouts.h"
#include "data/testing/fake_interaction.h"
#include "access_fixture.h"
#include "support/data_directory.h"
#include "support/seats.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using data::testing::FakeInteraction;
using data::testing::ProgramEnded;
using Kind = FakeInteraction::Kind;

// Each test gets a fresh fixture. It sends requests through access and then checks the workspace
// ws, the files under dir and the events that ui recorded. Within one test these are shared: a
// table opened by one step stays open for the next, and recorded events pile up until they are
// cleared.
struct Catalogue : datatest::AccessTest {
    // Appends a record with the given text and value fields to an open alias.
    void add(const std::string& alias, const std::vector<std::pair<std::string, engine::Value>>& values) {
        engine::Table* t = ws.table(alias);
        // A failed ASSERT leaves only this helper. The test that called it runs on, already marked
        // as failed.
        ASSERT_NE(t, nullptr) << alias;
        ASSERT_TRUE(t->append_blank());
        // Fields that are not named stay blank, which the filter test relies on for its record
        // without a currency.
        ASSERT_TRUE(t->replace(values));
    }
    // Lists a field in the table's current order, so both sorting and filtering of the active tag
    // show in the result. The alias must be open, since the pointer is not checked, and the record
    // pointer is left at the end.
    std::vector<std::string> column(const std::string& alias, const std::string& field) {
        std::vector<std::string> out;
        engine::Table* t = ws.table(alias);
        // The loop ends at the end of the table or at the first failed move, so an error shows as
        // a list that is too short.
        for (auto st = t->go_top(); st && !t->eof(); st = t->skip(1)) out.push_back((*t->get(field)).text());
        return out;
    }
    int open_tables() const {
        int n = 0;
        // Counts areas of this workspace only. A table that a test opens directly with
        // engine::Table::open, to play another seat, is not included.
        for (int a = 1; a <= 300; ++a) n += ws.in_use(a);
        return n;
    }
};

TEST_F(Catalogue, VesselOpensShipfileAndAnswersShipfile) {
    // The request may be in lower case and may be a logical name; the answer is the alias in upper
    // case, which callers then use to reach the table.
    EXPECT_EQ(access.opn_basa("vessel"), "SHIPFILE");
    engine::Table* t = ws.table("shipfile");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fs::path(t->path()).filename(), "shipfile.dbf");
    EXPECT_EQ(t->order(), "shipfile");
    EXPECT_EQ(ws.area_of("shipfile"), 11);
    EXPECT_EQ(ws.selected(), 11);
}

TEST_F(Catalogue, FilesCopiedFromWindowsInUpperCaseAreFound) {
    // Each file gets the opposite case to the one the other tests use, so the lookup must ignore
    // case even where the file system does not.
    fs::rename(dir.file("ports.dbf"), dir.file("PORTS.DBF"));
    fs::rename(dir.file("ports.cdx"), dir.file("PORTS.CDX"));
    fs::rename(dir.file("ACC_INF.DBF"), dir.file("acc_inf.dbf"));
    // The path comes back as the file is really named on disk, not as it was requested.
    EXPECT_EQ(access.opn_basa("?ports"), dir.file("PORTS.DBF"));
    EXPECT_EQ(access.opn_basa("PORTS"), "PORTS");
    EXPECT_FALSE(ws.table("ports")->index_missing());
    // Three bytes of 15 and one of 16 are the first code of a new counter, so the renamed
    // acc_inf.dbf was found and could be written.
    EXPECT_EQ(access.new_name("PORT"), std::string(3, '\x0F') + '\x10');
    // Had PORTS.CDX been overlooked, a second index in lower case would have been built beside it.
    EXPECT_FALSE(fs::exists(dir.file("ports.cdx")));
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(Catalogue, PathOnlyRequestBuildsAMissingIndexAndLeavesNothingOpen) {
    fs::remove(dir.file("ports.cdx"));
    // A leading "?" asks for the path instead of an open table.
    EXPECT_EQ(access.opn_basa("?PORTS"), dir.file("ports.dbf"));
    EXPECT_TRUE(fs::exists(dir.file("ports.cdx")));
    EXPECT_EQ(open_tables(), 0);
    // Opened through the engine, because another request through access would build a missing
    // index itself and hide the failure.
    auto t = engine::Table::open(dir.file("ports.dbf"));
    ASSERT_TRUE(t);
    EXPECT_FALSE((*t)->index_missing());
    EXPECT_EQ((*t)->tags().size(), 2u);
    EXPECT_TRUE(ui.events.empty()) << "a missing index is no failure";
}

TEST_F(Catalogue, AYearlyPortExpenseTableIsCopiedFromTheTemplateAndGetsItsTags) {
    // The copy is made only when the year has no table yet, so the test first makes sure of that.
    ASSERT_FALSE(fs::exists(dir.file("PEXP2031.dbf")));
    EXPECT_EQ(access.opn_basa("pexp2031"), "PEXP2031");
    engine::Table* t = ws.table("PEXP2031");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->fields(), data::portexp_template().fields);
    std::vector<std::string> tags;
    for (const auto& tag : t->tags()) tags.push_back(tag.name);
    EXPECT_EQ(tags, (std::vector<std::string>{"d_kodvoy", "d_port"}));
    // No order was asked for, and the first tag of the list became the active one.
    EXPECT_EQ(t->order(), "d_kodvoy");
    // The template itself stays without an index.
    EXPECT_FALSE(fs::exists(dir.file("portexp.cdx")));
}

TEST_F(Catalogue, ExpenseTablesAreCreatedWhenMissing) {
    // fs::remove treats an absent file as no error, so this works whether or not the directory was
    // laid out with these tables.
    for (const char* name : {"estmtyp", "estvcost"}) {
        fs::remove(dir.file(std::string(name) + ".dbf"));
        fs::remove(dir.file(std::string(name) + ".cdx"));
    }
    EXPECT_EQ(access.opn_basa("ESTMTYP"), "ESTMTYP");
    engine::Table* t = ws.table("estmtyp");
    ASSERT_NE(t, nullptr);
    // The layout is spelled out here, so a changed name, type or width in the catalogue fails the
    // test.
    EXPECT_EQ(t->fields(), (std::vector<engine::FieldDef>{{"kod", 'C', 4, 0}, {"name", 'C', 20, 0}}));
    EXPECT_EQ(t->order(), "kod");
    EXPECT_EQ(t->tags().size(), 2u);
    EXPECT_EQ(access.opn_basa("ESTVCOST"), "ESTVCOST");
    EXPECT_EQ(ws.table("estvcost")->order(), "vessel");
    // Creating these tables is silent, unlike a missing CARGO, which raises a question.
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(Catalogue, ASecondSharedRequestWithoutSelectionOpensNothing) {
    // After the name come the area as text, exclusive use, the wait in seconds and, last, opening
    // without selection.
    EXPECT_EQ(access.opn_basa("TERMS", "", false, 0, true), "TERMS");
    const int area = ws.area_of("terms");
    EXPECT_EQ(access.opn_basa("terms", "", false, 0, true), "TERMS");
    EXPECT_EQ(open_tables(), 1);
    // The second request must find the table already open and leave it where it is; a second open
    // would raise the count to 2.
    EXPECT_EQ(ws.area_of("terms"), area);
}

TEST_F(Catalogue, AreasComeFromElevenUpAndATakenAliasGivesWPlusTheArea) {
    // GET_AREA only reports the lowest free area from 11 up and does not reserve it: CARGO, opened
    // next, still lands in 11.
    EXPECT_EQ(access.GET_AREA(), "11");
    EXPECT_EQ(access.opn_basa("CARGO"), "CARGO");
    EXPECT_EQ(ws.area_of("cargo"), 11);
    EXPECT_EQ(access.opn_basa("PORTS"), "PORTS");
    EXPECT_EQ(ws.area_of("ports"), 12);
    EXPECT_EQ(access.GET_AREA(), "13");

    // Another file already holds the alias PORTS.
    fs::copy_file(dir.file("ports.dbf"), dir.file("other.dbf"));
    ASSERT_TRUE(ws.close("ports"));
    // Area 12 is free again after the close. The copy goes there under the alias PORTS, so the
    // alias is taken by a different file.
    ASSERT_TRUE(ws.use(12, dir.file("other.dbf"), {}, "PORTS"));
    // With the alias taken and area 20 requested, the table opens as "W20". Callers must therefore
    // use the answer as the alias and not the name they asked for.
    EXPECT_EQ(access.opn_basa("PORTS", "20"), "W20");
    EXPECT_EQ(fs::path(ws.table("W20")->path()).filename(), "ports.dbf");
}

TEST_F(Catalogue, FilteredAndDescendingDateOrders) {
    ASSERT_EQ(access.opn_basa("KLASVAL"), "KLASVAL");
    add("klasval", {{"kod_count", "GB"}, {"kod_val", "GBP"}, {"name_count", "UNITED KINGDOM"}, {"val_engnam", "POUND"}});
    // This record has no kod_val, so the kod_val order must leave it out.
    add("klasval", {{"kod_count", "AQ"}, {"name_count", "ANTARCTICA"}});
    add("klasval", {{"kod_count", "DE"}, {"kod_val", "EUR"}, {"name_count", "GERMANY"}, {"val_engnam", "EURO"}});
    ASSERT_TRUE(ws.table("klasval")->set_order("kod_val"));
    // Sorted by currency, EUR comes before GBP, which gives DE and then GB. AQ would stand first
    // if blank currencies were kept.
    EXPECT_EQ(column("klasval", "kod_count"), (std::vector<std::string>{"DE", "GB"}));

    ASSERT_EQ(access.opn_basa("CURVAL"), "CURVAL");
    add("curval", {{"val_name", "USD"}, {"val_date", engine::Date::from_ymd(2024, 1, 5)}, {"val_cur", 90.5}});
    // A record of another currency between the USD ones shows that the order groups by currency
    // before it looks at dates.
    add("curval", {{"val_name", "EUR"}, {"val_date", engine::Date::from_ymd(2023, 6, 1)}, {"val_cur", 99.0}});
    add("curval", {{"val_name", "USD"}, {"val_date", engine::Date::from_ymd(2024, 3, 1)}, {"val_cur", 91.0}});
    add("curval", {{"val_name", "USD"}, {"val_date", engine::Date::from_ymd(2023, 12, 31)}, {"val_cur", 89.0}});
    // Route points lie together by estimate, in point order (10 after 9, not after 1).
    ASSERT_EQ(access.opn_basa("ESTPORT"), "ESTPORT");
    // The first pair is written with its type so that the list has an element type; the others
    // convert to it. The points go in unsorted, so the expected sequence can come only from the
    // index.
    for (auto [code, point] : {std::pair{"B", 10}, {"A", 2}, {"B", 1}, {"A", 10}, {"B", 9}})
        add("estpww", {{"kod_est", code}, {"num_point", engine::Value(point)}});
    // Each key is the first character of the estimate code and the point number, so padding in the
    // code field does not matter.
    std::vector<std::string> keys;
    engine::Table* points = ws.table("estpww");
    for (auto st = points->go_top(); st && !points->eof(); st = points->skip(1))
        keys.push_back((*points->get("kod_est")).text().substr(0, 1) + std::to_string((*points->get("num_point")).integer()));
    EXPECT_EQ(keys, (std::vector<std::string>{"A2", "A10", "B1", "B9", "B10"}));

    std::vector<double> usd;
    engine::Table* t = ws.table("curval");
    // The key is the currency alone, without a date, and the seek must stop at the first entry of
    // that group. The loop then reads on until the currency changes.
    ASSERT_TRUE(*t->seek(std::string("USD")));
    for (; !t->eof() && (*t->get("val_name")).text() == "USD"; (void)t->skip(1))
        usd.push_back((*t->get("val_cur")).number());
    // Latest date first: 91.0 of March 2024, 90.5 of January 2024, 89.0 of December 2023. The
    // records were added in the order 90.5, 91.0, 89.0.
    EXPECT_EQ(usd, (std::vector<double>{91.0, 90.5, 89.0}));
}

TEST_F(Catalogue, AMissingFileAsksWhetherToQuit) {
    fs::remove(dir.file("cargo.dbf"));
    ui.answers = {data::Answer::no};
    // After No the program goes on, and the empty answer tells the caller that no table was
    // opened.
    EXPECT_EQ(access.opn_basa("CARGO"), "");
    ASSERT_NE(ui.last_message(), nullptr);
    EXPECT_EQ(ui.last_message()->text, dir.file("cargo.dbf") + " Not Found ... Quit ? ");
    EXPECT_EQ(ui.last_message()->buttons, data::Buttons::yes_no);
    EXPECT_EQ(ui.last_message()->icon, data::Icon::question);
    EXPECT_EQ(ui.last_message()->title, "Kovran");

    ui.answers = {data::Answer::yes};
    // The fake throws ProgramEnded where the real program would end, so the Yes branch can be
    // tested without stopping the test run.
    EXPECT_THROW(access.opn_basa("CARGO"), ProgramEnded);

    // A request for the path alone asks the same, and No still gives the path.
    fs::remove(dir.file("cargo.cdx"));
    // Clearing the events lets the check below prove that this request asked exactly once.
    ui.events.clear();
    ui.answers = {data::Answer::no};
    EXPECT_EQ(access.opn_basa("?CARGO"), dir.file("cargo.dbf"));
    EXPECT_EQ(ui.texts(Kind::message), (std::vector<std::string>{dir.file("cargo.dbf") + " Not Found ... Quit ? "}));
    EXPECT_EQ(open_tables(), 0);
}

// A data directory whose path holds Cyrillic letters ("/.../анна/CLASS"): the messages
// that name a table show the path as it is written, not as other letters.
TEST(CatalogueMessages, APathReachesTheMessageAsWritten) {
    testsupport::TempDir top;
    // A hex escape swallows every hex digit after it. The "/" ends the last escape here; a "C"
    // directly behind it would be read as part of the number.
    const std::string dir = top.file("\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0/CLASS");  // "анна" in UTF-8
    fs::create_directories(dir);
    testsupport::lay_out_data_directory(dir);
    fs::remove(dir + "/cargo.dbf");
    engine::Workspace ws;
    FakeInteraction ui;
    // This test needs its own workspace, fake and access object because the directory name itself
    // is what is tested.
    data::TableAccess access{ws, ui, dir};
    ui.answers = {data::Answer::no};
    EXPECT_EQ(access.opn_basa("CARGO"), "");
    ASSERT_NE(ui.last_message(), nullptr);
    // Message text is in the code page of the tables, while the path on disk is UTF-8, so the text
    // is converted back before comparing.
    EXPECT_EQ(data::cp1251_to_utf8(ui.last_message()->text), dir + "/cargo.dbf Not Found ... Quit ? ");
    // A character the code page lacks shows as "?", never as the bytes of another letter.
    EXPECT_EQ(data::cp1251_to_utf8(data::from_native("/home/\xE4\xB8\xAD/x")), "/home/?/x");
    ws.close_all();
}

TEST_F(Catalogue, ANameOutsideTheCatalogueIsToldAndOpensNothing) {
    EXPECT_EQ(access.opn_basa("NOSUCH"), "");
    // An unknown name is only told in a notice. No answer is scripted here because no question may
    // be asked.
    EXPECT_EQ(ui.texts(Kind::wait_notice), (std::vector<std::string>{"Table NOSUCH Is Not In The Catalogue ..."}));
    EXPECT_EQ(open_tables(), 0);
}

TEST_F(Catalogue, ADamagedTableIsShownTriedOnceMoreAndGivenUp) {
    {
        // The inner block closes the stream, so the damaged content is on disk before the table is
        // opened.
        std::ofstream f(dir.file("terms.dbf"), std::ios::binary | std::ios::trunc);
        f << "this is not a table";
    }
    EXPECT_EQ(access.opn_basa("TERMS"), "");
    auto notices = ui.texts(Kind::wait_notice);
    // One notice comes from the error handler after the first try, the other when the second try
    // has failed as well.
    ASSERT_EQ(notices.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(notices[0].rfind("Waiting ", 0), 0u) << notices[0];
    EXPECT_NE(notices[0].find(" (1 ) ..."), std::string::npos) << notices[0];
    EXPECT_EQ(notices[1], dir.file("terms.dbf") + " Can't Be Used ...");
    EXPECT_EQ(open_tables(), 0);

    // With a wait in seconds the person is asked instead, and Cancel gives up at once.
    ui.events.clear();
    ui.answers = {data::Answer::cancel};
    // The wait of 2 seconds turns the timed notice into a Retry or Cancel message.
    EXPECT_EQ(access.opn_basa("TERMS", "", false, 2), "");
    ASSERT_EQ(ui.count(Kind::message), 1);
    EXPECT_EQ(ui.last_message()->buttons, data::Buttons::retry_cancel);
    EXPECT_EQ(ui.last_message()->icon, data::Icon::stop);
    EXPECT_NE(ui.last_message()->text.find(" (1 )"), std::string::npos);
}

// Runs the same damaged table through the different reactions of a person, with and without a wait
// in seconds. Whatever is chosen, an attempt that returns must give an empty answer, end with the
// "Can't Be Used" notice and leave nothing open.
TEST_F(Catalogue, AnotherErrorIsRepeatedOnceWithoutTheHandler) {
    {
        std::ofstream f(dir.file("terms.dbf"), std::ios::binary | std::ios::trunc);
        f << "this is not a table";
    }
    const std::string used = dir.file("terms.dbf") + " Can't Be Used ...";
    struct Case {
        const char* what;
        double wait;
        std::deque<data::Key> keys;
        std::deque<data::Answer> answers;
        // For a wait in seconds only the number of entries counts, so "*" stands for one message
        // of any text; its ending is checked in the loop.
        std::vector<std::string> messages;  // in order, after the notice
        bool ends;
    };
    const Case cases[] = {
        {"Esc on the notice, then No", 0, {data::Key::esc}, {data::Answer::no}, {"Do You Want To Quit ?"}, false},
        {"Esc on the notice, then Yes", 0, {data::Key::esc}, {data::Answer::yes}, {"Do You Want To Quit ?"}, true},
        // Retry runs the step once more, without the handler: its second failure is not asked about.
        {"a wait in seconds, Retry", 2, {}, {data::Answer::retry}, {"*"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each case keeps unused answers and old events from leaking into the next.
        // The workspace is shared, so a table left open by one case would be noticed.
        FakeInteraction person;
        person.keys = c.keys;
        person.answers = c.answers;
        data::TableAccess seat(ws, person, dir.str());
        if (c.ends) {
            EXPECT_THROW(seat.opn_basa("TERMS", "", false, c.wait), ProgramEnded);
            // The exception leaves no answer to compare, and the closing notice is not expected
            // when the program ends.
            continue;
        }
        EXPECT_EQ(seat.opn_basa("TERMS", "", false, c.wait), "");
        const auto messages = person.texts(Kind::message);
        ASSERT_EQ(messages.size(), c.messages.size());
        for (const auto& e : person.events) {
            if (e.kind != Kind::message) continue;
            EXPECT_EQ(e.title, "Kovran");
            if (c.wait > 0) {
                EXPECT_EQ(e.icon, data::Icon::stop);
                EXPECT_EQ(e.buttons, data::Buttons::retry_cancel);
                // " (1 )" has five characters, so finding it at size - 5 means that the text ends
                // with it: in a text of 40 characters it starts at 35.
                EXPECT_EQ(e.text.rfind(" (1 )"), e.text.size() - 5) << e.text;
            } else {
                EXPECT_EQ(e.text, c.messages.front());
                EXPECT_EQ(e.icon, data::Icon::question);
                EXPECT_EQ(e.buttons, data::Buttons::yes_no);
            }
        }
        EXPECT_EQ(person.texts(Kind::wait_notice).back(), used);
        if (c.wait == 0) {
            ASSERT_GE(person.events.size(), 1u);
            // The notice comes before the quit question, since Esc is pressed while it is showing.
            EXPECT_EQ(person.events.front().kind, Kind::wait_notice);
            EXPECT_EQ(person.events.front().seconds, 2.0);
        }
        EXPECT_EQ(open_tables(), 0);
    }
}

// The other ways a table ends up "Can't Be Used ...": its missing tags cannot be built,
// because another seat has it open and the person cancels the wait for it, or because the
// file lacks the field a tag is made of. Nothing stays open either way.
TEST_F(Catalogue, TagsThatCannotBeBuiltLeaveTheTableUnusable) {
    const std::string path = dir.file("terms.dbf");
    const std::string used = path + " Can't Be Used ...";
    // Without its index the table needs its tags built on opening, and that is the step made to
    // fail in both halves of the test.
    fs::remove(dir.file("terms.cdx"));
    {
        // The other seat's table lives until the end of this block, so it blocks only the first
        // half.
        auto other = engine::Table::open(path);
        ASSERT_TRUE(other);
        ui.answers = {data::Answer::cancel};
        EXPECT_EQ(access.opn_basa("TERMS", "", false, 0.1), "");
        EXPECT_EQ(ui.texts(Kind::message), std::vector<std::string>{"File " + path + " Can't Be Locked.."});
        // Cancelling the wait gives only the final notice. The missing field below goes through
        // the error handler and gives two.
        EXPECT_EQ(ui.texts(Kind::wait_notice), std::vector<std::string>{used});
        EXPECT_EQ(open_tables(), 0);
    }
    // No seat holds it now, but its file has no field "kod" for the tag of that name.
    fs::remove(path);
    // The new file is a sound table and opens, so the failure can come only from building the tag.
    ASSERT_TRUE(engine::Table::create(path, {{"name", 'C', 30, 0}}));
    ui.events.clear();
    EXPECT_EQ(access.opn_basa("TERMS"), "");
    const auto notices = ui.texts(Kind::wait_notice);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].rfind("Waiting ", 0), 0u) << notices[0];
    // The notice must name what was missing, so that the person can tell this from a damaged file.
    EXPECT_NE(notices[0].find("kod"), std::string::npos) << notices[0];
    EXPECT_EQ(notices[1], used);
    EXPECT_EQ(open_tables(), 0);
}

TEST_F(Catalogue, EscWhileWaitingForAFileAsksAndYesEndsTheProgram) {
    // Another seat (a second open in this process) holds the table exclusively.
    auto other = engine::Table::open(dir.file("ports.dbf"), {engine::OpenMode::exclusive});
    ASSERT_TRUE(other);
    // No key: the wait goes on. First Esc: the question is asked, and No returns to waiting.
    // Second Esc: the question comes again, and Yes ends the program. That makes three waits and
    // two questions.
    ui.keys = {data::Key::none, data::Key::esc, data::Key::esc};
    ui.answers = {data::Answer::no, data::Answer::yes};
    EXPECT_THROW(access.opn_basa("PORTS"), ProgramEnded);
    // The notice is put up once for the whole wait, not again for each try or after a No.
    EXPECT_EQ(ui.texts(Kind::notice),
              (std::vector<std::string>{"Waiting File " + dir.file("ports.dbf") + " ... To Cancel Press <ESC> ..."}));
    EXPECT_EQ(ui.texts(Kind::message), (std::vector<std::string>{"Do You Want To Quit ?", "Do You Want To Quit ?"}));
    EXPECT_EQ(ui.waits(), 3);
}

TEST_F(Catalogue, AWaitInSecondsEndsInRetryOrCancel) {
    auto other = engine::Table::open(dir.file("ports.dbf"), {engine::OpenMode::exclusive});
    ASSERT_TRUE(other);
    // Retry starts another wait of 0.1 seconds, which also runs out, so the same message appears
    // twice before Cancel gives up.
    ui.answers = {data::Answer::retry, data::Answer::cancel};
    EXPECT_EQ(access.opn_basa("PORTS", "", false, 0.1), "");
    EXPECT_EQ(ui.texts(Kind::message), (std::vector<std::string>{"File " + dir.file("ports.dbf") + " Can't Be Locked..",
                                                                  "File " + dir.file("ports.dbf") + " Can't Be Locked.."}));
    ASSERT_NE(ui.last_message(), nullptr);
    // A file that is merely held shows no icon; the damaged table above showed the stop icon.
    EXPECT_EQ(ui.last_message()->icon, data::Icon::none);
    EXPECT_EQ(ui.last_message()->title, "Kovran");
    EXPECT_EQ(ui.texts(Kind::wait_notice).back(), dir.file("ports.dbf") + " Can't Be Used ...");
}

// A bookmark is text: the record number right-aligned in ten characters, or TOP or BOTTOM when the
// pointer stands outside the records.
TEST_F(Catalogue, BookmarksOfCNREC) {
    ASSERT_EQ(access.opn_basa("CARGO"), "CARGO");
    EXPECT_EQ(access.CNREC("cargo"), "BOTTOM");  // empty
    add("cargo", {{"kod_cargo", "A"}, {"name_cargo", "COAL"}});
    add("cargo", {{"kod_cargo", "B"}, {"name_cargo", "GRAIN"}});
    engine::Table* t = ws.table("cargo");
    ASSERT_TRUE(t->go_top());
    EXPECT_EQ(access.CNREC("cargo"), "         1");
    ASSERT_TRUE(t->skip(1));
    EXPECT_EQ(access.CNREC("cargo"), "         2");
    ASSERT_TRUE(t->skip(1));
    // Skipping past record 2 leaves no current record, and that position is saved as BOTTOM.
    EXPECT_EQ(access.CNREC("cargo"), "BOTTOM");
    access.go_bookmark("cargo", "BOTTOM");
    EXPECT_FALSE(t->eof());
    // Going to BOTTOM lands on the last record, not behind it, so saving and restoring a position
    // past the end does not bring back the same place.
    EXPECT_EQ(t->recno(), 2u);
    access.go_bookmark("cargo", "         1");
    EXPECT_EQ(t->recno(), 1u);
    // Moving back from record 1 reaches the beginning of the table, which is saved as TOP.
    ASSERT_TRUE(t->skip(-1));
    EXPECT_EQ(access.CNREC("cargo"), "TOP");
}

TEST_F(Catalogue, AnAppendWaitsWhileAnotherSeatHoldsTheHeader) {
    ASSERT_EQ(access.opn_basa("CARGO"), "CARGO");
    auto other = engine::Table::open(dir.file("cargo.dbf"));
    ASSERT_TRUE(other);
    ASSERT_TRUE((*other)->lock_header());
    // The callback gets the number of the wait. Releasing the header during the second one makes
    // the append succeed after exactly two waits.
    ui.on_wait = [&](int n) {
        if (n == 2) (void)(*other)->unlock();
    };
    ASSERT_TRUE(access.add_rec(0, "cargo"));
    EXPECT_EQ(ui.waits(), 2);
    EXPECT_EQ(ui.texts(Kind::notice),
              (std::vector<std::string>{"Waiting File " + dir.file("cargo.dbf") + " ... To Cancel Press <ESC> ..."}));
    // The last event must be the removal of the notice, or it would stay on the screen after the
    // append.
    EXPECT_EQ(ui.events.back().kind, Kind::clear_notice);
    EXPECT_EQ(*ws.table("cargo")->count(), 1u);
}

TEST_F(Catalogue, ARecordLockWithAWaitInSecondsAsksRetryOrCancel) {
    ASSERT_EQ(access.opn_basa("CARGO"), "CARGO");
    ASSERT_TRUE(access.add_rec(0, "cargo"));
    auto other = engine::Table::open(dir.file("cargo.dbf"));
    // This lock can be had only if add_rec did not keep the new record locked.
    ASSERT_TRUE(other && (*other)->go_to(1) && (*other)->lock_record());
    ui.answers = {data::Answer::retry, data::Answer::cancel};
    // The first wait runs out and is retried, the second is cancelled, and the caller learns of it
    // only from the false result.
    EXPECT_FALSE(access.rec_lock(0.1, "cargo"));
    EXPECT_EQ(ui.texts(Kind::message), std::vector<std::string>(2, "Record Can't Be Locked.."));
    ASSERT_NE(ui.last_message(), nullptr);
    EXPECT_EQ(ui.last_message()->buttons, data::Buttons::retry_cancel);
    EXPECT_EQ(ui.last_message()->icon, data::Icon::none);
    EXPECT_EQ(ui.last_message()->title, "Kovran");
    EXPECT_FALSE(ws.table("cargo")->record_locked());
    // Without a current record there is nothing to wait for.
    ASSERT_TRUE(ws.table("cargo")->go_bottom() && ws.table("cargo")->skip(1));
    EXPECT_FALSE(access.rec_lock(0, "cargo"));
    // An alias that is not open is refused in the same way instead of failing on a null table.
    EXPECT_FALSE(access.rec_lock(0, "nosuch"));
}

TEST_F(Catalogue, ARecordOfAnExclusiveTableCountsAsLocked) {
    ASSERT_EQ(access.opn_basa("CARGO", "", true), "CARGO");
    ASSERT_TRUE(access.add_rec(0, "cargo"));
    // Exclusive use already keeps other seats out, so the answer is true at once, with no notice
    // and no question.
    EXPECT_TRUE(access.rec_lock(0, "cargo"));
    EXPECT_TRUE(ui.events.empty());
}

}  // namespace
