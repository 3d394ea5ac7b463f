// Saving, opening and deleting estimates on one seat, against real table files: Save As
// under a new name, over an estimate picked in the list or found by its typed name, the
// overwrite question answered No; stored points reused in place when an estimate shrinks
// or grows; the name proposal; Open replacing unsaved changes; Delete, of the open
// estimate too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "estimate/layouts.h"
#include "support.h"

namespace {

using namespace storage_test;
using Kind = data::testing::FakeInteraction::Kind;

// The code the first save in a fresh directory is expected to draw, as four raw bytes.
const std::string kFirstCode = std::string("\x0F\x0F\x0F\x10", 4);
// One higher in the last byte. The test that opens a missing estimate uses it as a code with
// nothing stored under it.
const std::string kSecondCode = std::string("\x0F\x0F\x0F\x11", 4);

// Comparing whole files also catches changes that reading live records would not show, such as a
// deleted or appended record. A file that can't be opened gives an empty string.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins name and number, as in "Santos#2", so one comparison checks the names, the numbering and
// the order together.
std::vector<std::string> names_of(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.name + "#" + std::to_string(l.num_point));
    return out;
}

// The first point loads and the others discharge. For example, route("NEW", 2) gives NEW PORT 1,
// L, 1000.125 and NEW PORT 2, D, 2000.125. The tag tells which save a stored line came from.
std::vector<Point> route(const std::string& tag, int n) {
    std::vector<Point> out;
    for (int i = 1; i <= n; ++i) out.push_back({tag + " PORT " + std::to_string(i), i == 1 ? "L" : "D", 1000.0 * i + 0.125});
    return out;
}

// Each test gets its own directory of empty tables and, on first use, one seat working on it.
class Store : public ::testing::Test {
protected:
    // Declared before seat, so it is destroyed after it and the directory outlives the seat that
    // works in it.
    TempDir dir{"store"};
    void SetUp() override { make_data_dir(dir.str()); }
    void TearDown() override {
        // What the person was shown explains most failures.
        if (HasFailure() && seat)
            for (const auto& e : seat->ui.events) std::printf("  shown: %s\n", e.text.c_str());
    }
    std::unique_ptr<Seat> seat = nullptr;
    // The seat is made on the first call, after SetUp has created the tables. A test that builds
    // its own seats never calls this, which is why TearDown checks the pointer.
    Seat& s() {
        if (!seat) seat = std::make_unique<Seat>(dir.str(), dir.file("tmp"));
        return *seat;
    }
    // Saves the current estimate as a new one under `name`; its code.
    std::string save_new(const std::string& name) {
        // An answer holds a four-character code and then the name. Four blanks mean that no list
        // entry was picked and the name was typed. Assigning the list also drops answers left over
        // from an earlier step.
        s().picker.answers = {"    " + name};
        EXPECT_TRUE(s().store.save_voy("SAVE_AS"));
        return s().est.mkod_est;
    }
    // Both helpers open the stored file anew on each call, so a list taken before a save can be
    // compared with one taken after it.
    std::vector<Line> points(const std::string& code) { return stored_lines(dir.str(), "estpww.dbf", code); }
    std::vector<Line> cargoes(const std::string& code) { return stored_lines(dir.str(), "estcww.dbf", code); }
};

// Follows one save through all it should change: the picker request, the current code and name,
// the caption, the header, the points, the cargoes and the working records.
TEST_F(Store, SaveAsUnderANewNameDrawsACodeAsksNothingAndStoresEverything) {
    fill(s().est, "Anna Maria", {{"Rotterdam", "L", 30000.5}, {"Santos", "D", 29999.875}}, {{"Coal", 30000}});
    s().est.voy.set("z_costqty", engine::Value(1234567.89));
    // The second number is 13 hours in milliseconds, 46800000, so the check below covers the time
    // of day as well as the date.
    s().est.voy.set("z_start", engine::Value(engine::DateTime{2461000, 13 * 3600000}));
    std::string caption;
    s().est.on_caption([&](const std::string& c) { caption = c; });
    s().picker.answers = {"    ANNA MARIA <coal> ROTTERDAM-SANTOS"};

    ASSERT_TRUE(s().store.save_voy("SAVE_AS"));

    ASSERT_EQ(s().picker.requests.size(), 1u);
    EXPECT_EQ(s().picker.requests[0].mode, estimate::EstimatesPicker::Mode::save);
    EXPECT_EQ(s().picker.requests[0].caption, "Save Voyage Description");
    // The name offered to the picker is the proposal built from the working tables: vessel in
    // capitals, cargo in small letters, then the load and discharge ports.
    EXPECT_EQ(s().picker.requests[0].name, "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    EXPECT_EQ(s().ui.count(Kind::message), 0);
    EXPECT_EQ(s().est.mkod_est, kFirstCode);
    EXPECT_EQ(s().est.mname_est, "ANNA MARIA <coal> ROTTERDAM-SANTOS");
    EXPECT_EQ(caption, "Kovran  <<ANNA MARIA <coal> ROTTERDAM-SANTOS>>");
    EXPECT_EQ(stored_headers(dir.str()), (std::map<std::string, std::string>{{kFirstCode, "ANNA MARIA <coal> ROTTERDAM-SANTOS"}}));

    auto h = open_shared(dir.file("estvww.dbf"));
    ASSERT_TRUE(h->go_top().is_ok());
    EXPECT_EQ(rtrim(h->get("z_vessel")->text()), "Anna Maria");
    // The raw text shows the digits as they stand in the file, with no conversion to a double that
    // could hide a rounding.
    EXPECT_EQ(rtrim(*h->get_raw("z_costqty")), "1234567.89");
    EXPECT_EQ(h->get("z_start")->datetime(), (engine::DateTime{2461000, 13 * 3600000}));
    EXPECT_EQ(h->codepage_mark(), 0) << "text is stored untranslated";

    EXPECT_EQ(names_of(points(kFirstCode)), (std::vector<std::string>{"Rotterdam#1", "Santos#2"}));
    // This quantity uses all three decimals, and .875 is exact in binary, so a difference would
    // come from the storing and not from the test's own number.
    EXPECT_DOUBLE_EQ(points(kFirstCode)[1].qty, 29999.875);
    EXPECT_EQ(names_of(cargoes(kFirstCode)), (std::vector<std::string>{"Coal#1"}));
    EXPECT_EQ(open_shared(dir.file("estpww.dbf"))->codepage_mark(), 0);
    EXPECT_EQ(open_shared(dir.file("estcww.dbf"))->codepage_mark(), 0);
    // The working records carry the code from now on.
    ASSERT_TRUE(s().est.tmp_est().go_top().is_ok());
    EXPECT_EQ(*s().est.tmp_est().get_raw("kod_est"), kFirstCode);
}

// Old and new versions have the same number of lines, so each new line should land in the record
// of the old one with the same number.
TEST_F(Store, SaveAsOverAnEstimatePickedInTheListRewritesItInPlaceAfterYes) {
    const std::string long_name = "ALEXANDRA THE SECOND <wheat> NOVOROSSIYSK-ALEXANDRIA";
    fill(s().est, "FIRST", route("OLD", 3), {{"Wheat", 1}, {"Barley", 2}});
    const std::string code = save_new(long_name);
    // Kept for the record numbers, which are compared after the second save.
    const auto before = points(code);

    fill(s().est, "SECOND", route("NEW", 3), {{"Maize", 3}, {"Soya", 4}});
    // A picked list row is the code followed by the name padded to 90 characters, 94 in all. The
    // code in front is what tells it from a typed name.
    s().picker.answers = {code + padded(long_name, 90)};
    s().ui.answers = {data::Answer::yes};
    ASSERT_TRUE(s().store.save_voy("SAVE_AS"));

    const auto* q = s().ui.last_message();
    ASSERT_NE(q, nullptr);
    // The question shows the first 20 characters of the name, here exactly "ALEXANDRA THE SECOND",
    // and then two dots.
    EXPECT_EQ(q->text, "Overwrite Voyage <<ALEXANDRA THE SECOND..>> ?");
    EXPECT_EQ(q->title, "Brinmoor");
    EXPECT_EQ(q->buttons, data::Buttons::yes_no);
    EXPECT_EQ(q->icon, data::Icon::question);
    EXPECT_EQ(stored_headers(dir.str()).size(), 1u);
    const auto after = points(code);
    EXPECT_EQ(names_of(after), (std::vector<std::string>{"NEW PORT 1#1", "NEW PORT 2#2", "NEW PORT 3#3"}));
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].recno, before[i].recno) << "rewritten in place";
    EXPECT_EQ(names_of(cargoes(code)), (std::vector<std::string>{"Maize#1", "Soya#2"}));
    // Three records before and three after. Had the save deleted the old lines and added new ones,
    // the count would be 6.
    EXPECT_EQ(open_shared(dir.file("estpww.dbf"))->record_count(), 3u) << "nothing appended";
}

// The picked estimate and the current one differ in code, name and lines, so a partial overwrite
// would show in the files or in the seat.
TEST_F(Store, OverwriteAnsweredNoWritesNothing) {
    fill(s().est, "FIRST", route("OLD", 2), {{"Wheat", 1}});
    const std::string code = save_new("KEEP ME");
    const std::string headers = file_bytes(dir.file("estvww.dbf"));
    const std::string lines = file_bytes(dir.file("estpww.dbf"));

    fill(s().est, "SECOND", route("NEW", 4), {{"Maize", 3}});
    // save_new left the stored estimate's code and name in the seat. They are changed here so that
    // the last two checks can tell whether the refused save took them over.
    s().est.mkod_est.clear();
    s().est.mname_est = "SOMETHING ELSE";
    s().picker.answers = {code + "KEEP ME"};
    s().ui.answers = {data::Answer::no};
    EXPECT_FALSE(s().store.save_voy("SAVE_AS"));

    EXPECT_EQ(file_bytes(dir.file("estvww.dbf")), headers);
    EXPECT_EQ(file_bytes(dir.file("estpww.dbf")), lines);
    EXPECT_EQ(s().est.mkod_est, "");
    EXPECT_EQ(s().est.mname_est, "SOMETHING ELSE");
}

// A typed name that equals a stored one must lead to that estimate's code, and so to the overwrite
// question, although the answer carries no code.
TEST_F(Store, ATypedFullNameFindsTheStoredEstimateOfThatName) {
    fill(s().est, "A", route("A", 2), {{"Wheat", 1}});
    const std::string alpha = save_new("ALPHA ONE");
    fill(s().est, "B", route("B", 2), {{"Wheat", 1}});
    const std::string beta = save_new("BETA TWO");

    // The list stands on ALPHA ONE; the person types BETA TWO into the Name field.
    fill(s().est, "C", route("C", 2), {{"Coal", 1}});
    s().picker.answers = {"    BETA TWO"};
    s().ui.answers = {data::Answer::yes};
    ASSERT_TRUE(s().store.save_voy("SAVE_AS"));
    ASSERT_NE(s().ui.last_message(), nullptr);
    EXPECT_EQ(s().ui.last_message()->text, "Overwrite Voyage <<BETA TWO..>> ?");
    EXPECT_EQ(s().est.mkod_est, beta);
    EXPECT_EQ(names_of(points(beta)), (std::vector<std::string>{"C PORT 1#1", "C PORT 2#2"}));
    // ALPHA ONE keeps its lines, so the overwrite went by the code found and not by the first
    // estimate in the table.
    EXPECT_EQ(names_of(points(alpha)), (std::vector<std::string>{"A PORT 1#1", "A PORT 2#2"}));

    // Only a whole name finds an estimate: "BETA" is a new one, with no question.
    const int questions = s().ui.count(Kind::message);
    // "BETA" is only the beginning of "BETA TWO". It becomes the third header beside ALPHA ONE and
    // BETA TWO.
    s().picker.answers = {"    BETA"};
    ASSERT_TRUE(s().store.save_voy("SAVE_AS"));
    EXPECT_EQ(s().ui.count(Kind::message), questions);
    EXPECT_EQ(stored_headers(dir.str()).size(), 3u);
}

TEST_F(Store, StoredPointsAreReusedInKeyOrderSurplusDeletedOrAppended) {
    // Covers fewer points than stored, more, the same number and a single one.
    for (int again : {3, 7, 5, 1}) {
        SCOPED_TRACE("five points saved again with " + std::to_string(again));
        // Each pass has its own directory and seat, so the record numbers and counts start from
        // empty tables.
        TempDir fresh{"reuse"};
        make_data_dir(fresh.str());
        Seat one(fresh.str(), fresh.file("tmp"));
        fill(one.est, "V", route("FIVE", 5), {{"Coal", 1}, {"Ore", 2}});
        one.picker.answers = {"    FIVE"};
        ASSERT_TRUE(one.store.save_voy("SAVE_AS"));
        const std::string code = one.est.mkod_est;
        const auto before = stored_lines(fresh.str(), "estpww.dbf", code);

        fill(one.est, "V", route("AGAIN", again), {{"Coal", 1}});
        // The single picker answer was used by the first save. A SAVE that asked for a name again
        // would get a cancel and return false, so this also proves that a stored estimate is saved
        // without asking.
        ASSERT_TRUE(one.store.save_voy("SAVE"));

        const auto after = stored_lines(fresh.str(), "estpww.dbf", code);
        ASSERT_EQ(after.size(), size_t(again));
        for (int i = 0; i < again; ++i) {
            EXPECT_EQ(after[i].num_point, i + 1);
            EXPECT_EQ(after[i].name, "AGAIN PORT " + std::to_string(i + 1));
            // With 7 points, the first five take over the old records in order, and points 6 and 7
            // get record numbers above the last old one.
            if (i < 5)
                EXPECT_EQ(after[i].recno, before[i].recno) << "overwritten in place";
            else
                EXPECT_GT(after[i].recno, before.back().recno) << "appended";
        }
        auto file = open_shared(fresh.file("estpww.dbf"));
        // The record count includes deleted records and never falls below the first five: 3 gives
        // 5, 7 gives 7, 5 gives 5 and 1 gives 5.
        EXPECT_EQ(file->record_count(), uint32_t(std::max(5, again))) << "surplus deleted, not packed";
        // Counts the live records, so for 3 points it gives 3 while the file still holds 5.
        EXPECT_EQ(*file->count(), uint32_t(again));
        // The cargoes shrink from two to one in each pass, so their surplus line must go as well.
        EXPECT_EQ(names_of(stored_lines(fresh.str(), "estcww.dbf", code)), (std::vector<std::string>{"Coal#1"}));
    }
}

// With no code yet, SAVE has to go through the picker just as SAVE_AS does.
TEST_F(Store, SaveOfAnEstimateNeverStoredAsksForANameAndTouchesNothingWhenCancelled) {
    fill(s().est, "V", route("X", 2), {{"Coal", 1}});
    s().picker.answers = {""};
    EXPECT_FALSE(s().store.save_voy("SAVE"));
    ASSERT_EQ(s().picker.requests.size(), 1u);
    EXPECT_EQ(s().picker.requests[0].mode, estimate::EstimatesPicker::Mode::save);
    EXPECT_TRUE(stored_headers(dir.str()).empty());
    EXPECT_EQ(open_shared(dir.file("estpww.dbf"))->record_count(), 0u);

    s().picker.answers = {"    NOW NAMED"};
    ASSERT_TRUE(s().store.save_voy("SAVE"));
    // The code is still the first one, so the cancelled attempt did not use one up.
    EXPECT_EQ(stored_headers(dir.str()), (std::map<std::string, std::string>{{kFirstCode, "NOW NAMED"}}));
}

TEST_F(Store, SaveOfAnEstimateDeletedMeanwhileStoresItAgainUnderItsCode) {
    fill(s().est, "V", route("X", 3), {{"Coal", 1}});
    const std::string code = save_new("GONE");
    {
        // The second seat shares the data directory but has its own temporary directory, so its
        // working tables don't mix with those of the first. It is gone at the closing brace,
        // before the first seat saves.
        Seat other(dir.str(), dir.file("tmp2"));
        other.picker.answers = {code + "GONE"};
        // Yes answers the delete question, and ok closes the notice that follows it.
        other.ui.answers = {data::Answer::yes, data::Answer::ok};
        ASSERT_TRUE(other.store.del_voy());
    }
    // The seat still holds the code, but no header has it any more. The save must write header and
    // lines again under that same code instead of failing or drawing a new one.
    ASSERT_TRUE(s().store.save_voy("SAVE"));
    EXPECT_EQ(stored_headers(dir.str()), (std::map<std::string, std::string>{{code, "GONE"}}));
    EXPECT_EQ(points(code).size(), 3u);
}

// The header is refused, so the points and cargoes must not be written either, whether the save is
// for a new name or for the stored estimate.
TEST_F(Store, AHeaderValueThatDoesNotFitIsReportedAndNothingIsStored) {
    fill(s().est, "V", route("KEPT", 2), {{"Coal", 1}});
    const std::string code = save_new("KEPT");
    const std::string lines = file_bytes(dir.file("estpww.dbf"));

    fill(s().est, "V", route("NEVER", 3), {{"Ore", 1}});
    // A field of width 4 with 1 decimal holds at most 99.9 when positive, since the point takes
    // one place. 12345.0 needs seven characters. The value stays set for both cases below.
    s().est.voy.set("z_sl1", engine::Value(12345.0));  // laden speed: N 4,1
    struct Case {
        std::string mode, picked;
    };
    // SAVE_AS runs first on purpose for the checks: the message of the SAVE after it must name
    // KEPT, which shows that the failed attempt did not leave ANOTHER as the current name.
    for (const auto& c : {Case{"SAVE_AS", "    ANOTHER"}, Case{"SAVE", ""}}) {
        SCOPED_TRACE(c.mode);
        s().picker.answers = {c.picked};
        EXPECT_FALSE(s().store.save_voy(c.mode));
        const auto* m = s().ui.last_message();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->text.starts_with(c.mode == "SAVE" ? "Voyage KEPT Can't Be Saved: " : "Voyage ANOTHER Can't Be Saved: "))
            << m->text;
        // The message has to name the field that did not fit, so the person can find it.
        EXPECT_NE(m->text.find("z_sl1"), std::string::npos) << m->text;
        EXPECT_EQ(m->icon, data::Icon::stop);
        EXPECT_EQ(stored_headers(dir.str()), (std::map<std::string, std::string>{{code, "KEPT"}}));
        EXPECT_EQ(names_of(points(code)), (std::vector<std::string>{"KEPT PORT 1#1", "KEPT PORT 2#2"}));
        // Identical bytes mean the point file was not touched at all, not even written and then
        // restored to the same live lines.
        EXPECT_EQ(file_bytes(dir.file("estpww.dbf")), lines);
        EXPECT_EQ(s().est.mkod_est, code);
    }
}

// The proposal has the form VESSEL <cargo> LOAD-DISCHARGE, taken from the working tables with
// outer blanks removed. The first cargo alone is used.
TEST_F(Store, NameProposal) {
    struct Case {
        std::string current, vessel;
        std::vector<Point> route;
        std::vector<Cargo> cargoes;
        std::string proposed;
    };
    // Missing parts leave their place empty. A lone load port gives "VARNA" without a dash, a lone
    // discharge port keeps the dash in front, and no data at all gives " <>".
    const std::vector<Case> cases = {
        {"NEW VOYAGE", "", {{"", "L", 0}}, {{"", 0}}, " <>"},
        {"NEW VOYAGE", " Anna Maria ", {{"Rotterdam ", "L", 0}, {"Santos", "D", 0}}, {{" Coal", 0}},
         "ANNA MARIA <coal> ROTTERDAM-SANTOS"},
        // The first load and discharge ports in route order, whatever comes between.
        {"NEW VOYAGE", "Ivan", {{"Suez", "C", 0}, {"Odessa", "D", 0}, {"Varna", "L", 0}, {"Izmir", "D", 0}},
         {{"Urea", 0}, {"Salt", 0}}, "IVAN <urea> VARNA-ODESSA"},
        {"NEW VOYAGE", "Ivan", {{"Varna", "L", 0}}, {}, "IVAN <> VARNA"},
        // Windows-1251 letters change case too.
        {"NEW VOYAGE", "\xCC\xE8\xF0", {{"\xEE\xE4\xE5\xF1\xF1\xE0", "D", 0}}, {{"\xD3\xC3\xCE\xCB\xDC", 0}},
         "\xCC\xC8\xD0 <\xF3\xE3\xEE\xEB\xFC>-\xCE\xC4\xC5\xD1\xD1\xC0"},
        // A name of its own stays; a part of NEW VOYAGE does not count as one.
        {"MY OWN NAME", "Ivan", {{"Varna", "L", 0}}, {{"Urea", 0}}, "MY OWN NAME"},
        {"VOYAGE", "Ivan", {{"Varna", "L", 0}}, {{"Urea", 0}}, "IVAN <urea> VARNA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        fill(s().est, c.vessel, c.route, c.cargoes);
        // Set after fill, which leaves the name alone. This current name decides whether get_name
        // builds a proposal or returns the name as it is.
        s().est.mname_est = c.current;
        EXPECT_EQ(s().store.get_name(), c.proposed);
    }
}

// Stores an estimate with distinctive values, changes the working copy without saving, and checks
// that Open brings back the stored values in the header, the points and the cargoes.
TEST_F(Store, OpenReplacesUnsavedChangesWithoutAQuestion) {
    fill(s().est, "STORED", {{"Rotterdam", "L", 123456.789}, {"Santos", "D", 2}, {"Suez", "C", 0}},
         {{"Coal", 30000.25}});
    s().est.voy.set("z_bunk_pr", engine::Value(654.32));
    // replace writes to the current record, and fill leaves the table on the last one added. Going
    // to the top puts these two values on the Rotterdam point.
    ASSERT_TRUE(s().est.tmp_est().go_top().is_ok());
    ASSERT_TRUE(s().est.tmp_est().replace({{"IsL", engine::Value(true)},
                                           {"arr", engine::Value(engine::DateTime{2461000, 8 * 3600000})}})
                    .is_ok());
    const std::string code = save_new("STORED ONE");

    // Four points and two cargoes, more than the three and one stored, so lines left behind by
    // Open would show.
    fill(s().est, "CHANGED", route("UNSAVED", 4), {{"Ore", 1}, {"Salt", 2}});
    s().est.voy.set("z_bunk_pr", engine::Value(1.0));
    std::string caption;
    s().est.on_caption([&](const std::string& c) { caption = c; });
    int refreshed = 0;
    // Subscribed after the save and the refill, so the counter sees just what Open sends. One
    // refresh is expected for the whole load, not one for each line.
    s().est.subscribe(estimate::Listener::lists, [&](estimate::Refresh) { ++refreshed; });
    const int messages = s().ui.count(Kind::message);

    s().picker.answers = {code + padded("STORED ONE", 90)};
    ASSERT_TRUE(s().store.open_voy());

    EXPECT_EQ(s().picker.requests.back().mode, estimate::EstimatesPicker::Mode::open);
    EXPECT_EQ(s().picker.requests.back().caption, "Open Voyage Description");
    EXPECT_EQ(s().picker.requests.back().name, "STORED ONE");
    EXPECT_EQ(s().ui.count(Kind::message), messages);
    EXPECT_EQ(s().est.mkod_est, code);
    EXPECT_EQ(s().est.mname_est, "STORED ONE");
    EXPECT_EQ(caption, "Kovran  <<STORED ONE>>");
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(rtrim(s().est.voy.text("z_vessel")), "STORED");
    EXPECT_DOUBLE_EQ(s().est.voy.number("z_bunk_pr"), 654.32);

    auto& r = s().est.tmp_est();
    std::vector<std::string> ports;
    for ((void)r.go_top(); !r.eof(); (void)r.skip(1)) ports.push_back(rtrim(r.get("cport")->text()));
    EXPECT_EQ(ports, (std::vector<std::string>{"Rotterdam", "Santos", "Suez"}));
    ASSERT_TRUE(r.go_top().is_ok());
    // The number takes all ten characters of its field, so the text would differ if a digit were
    // lost on the way through the stored table and back.
    EXPECT_EQ(*r.get_raw("qty"), "123456.789");
    EXPECT_TRUE(r.get("IsL")->logical());
    EXPECT_EQ(r.get("arr")->datetime(), (engine::DateTime{2461000, 8 * 3600000}));
    auto& c = s().est.tmp_cargo();
    ASSERT_TRUE(c.go_top().is_ok());
    EXPECT_EQ(*c.count(), 1u);
    // Numbers stand right-aligned with three decimals, so 30000.25 becomes nine characters with
    // one blank in front.
    EXPECT_EQ(*c.get_raw("cqty"), " 30000.250");

    // Cancelled: nothing changes.
    fill(s().est, "AGAIN CHANGED", route("X", 2), {});
    s().picker.answers = {""};
    EXPECT_FALSE(s().store.open_voy());
    EXPECT_EQ(rtrim(s().est.voy.text("z_vessel")), "AGAIN CHANGED");
}

// Nothing was stored under the picked code. Open still succeeds and takes the code over, and the
// earlier vessel, points and cargo must not remain in the working tables.
TEST_F(Store, OpenOfAnEstimateDeletedMeanwhileGivesABlankHeaderAndNoLines) {
    fill(s().est, "V", route("X", 2), {{"Coal", 1}});
    s().picker.answers = {kSecondCode + "NOT THERE"};
    ASSERT_TRUE(s().store.open_voy());
    EXPECT_EQ(s().est.mkod_est, kSecondCode);
    EXPECT_EQ(s().est.voy.text("z_vessel"), "");
    EXPECT_EQ(*s().est.tmp_est().count(), 0u);
    EXPECT_EQ(*s().est.tmp_cargo().count(), 0u);
}

// Two estimates are stored so that the checks can tell the removal of one from the emptying of the
// tables.
TEST_F(Store, DeleteOfTheOpenEstimateRemovesItFromTheTablesAndLeavesTheWindowsAlone) {
    fill(s().est, "OTHER", route("KEEP", 2), {{"Salt", 1}});
    const std::string keep = save_new("KEEP THIS ONE");
    fill(s().est, "DOOMED", route("GO", 4), {{"Coal", 1}, {"Ore", 2}});
    const std::string doomed = save_new("A VERY LONG NAME THAT GOES <on and on>");

    // Asked and answered No: nothing goes.
    s().picker.answers = {doomed + "A VERY LONG NAME THAT GOES <on and on>"};
    s().ui.answers = {data::Answer::no};
    EXPECT_FALSE(s().store.del_voy());
    ASSERT_NE(s().ui.last_message(), nullptr);
    // The name is cut to its first 20 characters, "A VERY LONG NAME THA", in this question and in
    // the later notice.
    EXPECT_EQ(s().ui.last_message()->text, "Delete Voyage A VERY LONG NAME THA... ?");
    EXPECT_EQ(s().ui.last_message()->title, "Kovran");
    EXPECT_EQ(stored_headers(dir.str()).size(), 2u);

    s().picker.answers = {doomed + "A VERY LONG NAME THAT GOES <on and on>"};
    // The first answer is for the question and the second for the notice shown after the delete.
    s().ui.answers = {data::Answer::yes, data::Answer::ok};
    ASSERT_TRUE(s().store.del_voy());
    EXPECT_EQ(s().picker.requests.back().caption, "Delete Voyage Description");
    EXPECT_EQ(s().picker.requests.back().name, "");
    const auto* notice = s().ui.last_message();
    EXPECT_EQ(notice->text, "Voyage A VERY LONG NAME THA Was Deleted... ");
    EXPECT_EQ(notice->title, "Brinmoor");
    EXPECT_EQ(notice->icon, data::Icon::information);

    EXPECT_EQ(stored_headers(dir.str()), (std::map<std::string, std::string>{{keep, "KEEP THIS ONE"}}));
    EXPECT_TRUE(points(doomed).empty());
    EXPECT_TRUE(cargoes(doomed).empty());
    EXPECT_EQ(names_of(points(keep)), (std::vector<std::string>{"KEEP PORT 1#1", "KEEP PORT 2#2"}));
    // Packed: the deleted records left the files.
    EXPECT_EQ(open_shared(dir.file("estvww.dbf"))->record_count(), 1u);
    // The point file held 2 + 4 records and keeps 2, and the cargo file held 1 + 2 and keeps 1.
    // With a mere deletion mark the counts would still be 6 and 3.
    EXPECT_EQ(open_shared(dir.file("estpww.dbf"))->record_count(), 2u);
    EXPECT_EQ(open_shared(dir.file("estcww.dbf"))->record_count(), 1u);

    // The current estimate still is the deleted one, with its code.
    EXPECT_EQ(s().est.mkod_est, doomed);
    EXPECT_EQ(rtrim(s().est.voy.text("z_vessel")), "DOOMED");
    // The four working points stay, so the person can go on with the estimate, and a later SAVE
    // can store it again.
    EXPECT_EQ(*s().est.tmp_est().count(), 4u);
}

// Delete acts on a row picked in the list. Unlike Save As, it does not look up a typed name, even
// one that matches a stored estimate exactly.
TEST_F(Store, DeleteCancelledOrOfATypedNameDoesNothing) {
    fill(s().est, "V", route("X", 2), {{"Coal", 1}});
    save_new("STAYS");
    for (const std::string& answer : {std::string(), std::string("    STAYS")}) {
        s().picker.answers = {answer};
        EXPECT_FALSE(s().store.del_voy());
    }
    // No question and no notice appeared, neither for the save under a new name nor for the two
    // deletes.
    EXPECT_EQ(s().ui.count(Kind::message), 0);
    EXPECT_EQ(stored_headers(dir.str()).size(), 1u);
}

}  // namespace
