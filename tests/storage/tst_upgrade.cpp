// Table upgrades on fixture tables in the layouts of earlier versions, made here with the
// engine: what the first and the second start change, values kept to the last digit and
// tags kept; a table that passes its test is opened once, shared, and not changed; the fuel
// prices wait for the first Save As; a change that fails (the disk is full) leaves the
// table as it was, says so, and is done at the next start; a step whose table another
// seat (a real process) has open waits for it, with the file notice.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "data/layouts.h"
#include "data/paths.h"
#include "estimate/upgrade.h"
#include "support.h"

namespace {

using namespace storage_test;
using Kind = data::testing::FakeInteraction::Kind;
using engine::FieldDef;

// The length is passed explicitly, so the string is these four bytes whatever their values. The
// old header, both route points and the cargo made below carry this code, which ties them together
// as one estimate.
const std::string kCode = std::string("\x0F\x0F\x10\x0F", 4);

// Reads the whole file in binary mode, so two snapshots compare byte for byte and show even a
// rewrite that leaves all field values equal. A file that cannot be opened reads as an empty
// string.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Today's fields of a catalogue table with some replaced (a field of width 0 is left out).
std::vector<FieldDef> old_layout(const std::string& logical, const std::vector<FieldDef>& changes) {
    // Starts from the catalogue, so a fixture differs from today's layout just in the fields
    // named. A change replaces the whole definition, type and decimals included. With {"grt", 'N',
    // 0, 0} the copy of grt gets length 0 and is not pushed. A name that matches no catalogue
    // field has no effect: fields can be altered or dropped here, not added.
    std::vector<FieldDef> out;
    const auto entry = data::catalogue_entry(logical);
    // Taken by value, because the loop overwrites f and the catalogue entry must stay as it is.
    for (auto f : entry->fields) {
        for (const auto& c : changes)
            if (util::same_name(c.name, f.name)) f = c;
        if (f.length > 0) out.push_back(f);
    }
    return out;
}

// The field lists for VESSEL, ESTVOY, ESTPORT and ESTCARGO. oldest() fills them by position, so
// the order of the members matters. Tests start from oldest() and replace single members to make
// one table current while the others stay behind.
struct OldTables {
    std::vector<FieldDef> ship, headers, points, cargoes;
};

// The layouts of the oldest installations: no tonnage, narrow running cost, consumptions,
// fuel prices and quantities, no extra sea days.
OldTables oldest() {
    return {
        old_layout("VESSEL", {{"grt", 'N', 0, 0}, {"nrt", 'N', 0, 0}, {"vescostqty", 'N', 8, 2},
                              {"conprt1", 'N', 5, 2}, {"conprt2", 'N', 5, 2}, {"cb1", 'N', 5, 2},
                              {"cb2", 'N', 5, 2}, {"cl1", 'N', 5, 2}, {"cl2", 'N', 5, 2}}),
        old_layout("ESTVOY", {{"z_costqty", 'N', 8, 2}, {"run", 'N', 8, 2}, {"z_cl1", 'N', 5, 2},
                              {"z_cl2", 'N', 5, 2}, {"z_cb1", 'N', 5, 2}, {"z_cb2", 'N', 5, 2},
                              {"z_con1", 'N', 5, 2}, {"z_con2", 'N', 5, 2}, {"z_bunk_pr", 'N', 7, 2},
                              {"z_gas_pr", 'N', 7, 2}, {"extraseads", 'N', 0, 0}}),
        old_layout("ESTPORT", {{"qty", 'N', 8, 3}}),
        old_layout("ESTCARGO", {{"cqty", 'N', 8, 3}}),
    };
}

// Makes one table with the given fields but with today's tags, and fills it from (field, raw text)
// pairs; fields a record does not name stay as the blank append left them. It returns void because
// the ASSERT macros need that, and a failed ASSERT leaves this function alone: the calling test
// runs on.
void create(const std::string& dir, const std::string& logical, const std::vector<FieldDef>& fields,
            const std::vector<std::vector<std::pair<std::string, std::string>>>& records) {
    const auto entry = *data::catalogue_entry(logical);
    const std::string path = (std::filesystem::path(dir) / entry.file).string();
    // Tests that call make_data_dir first already have a table and an index here in today's
    // layout. Both files go, so that nothing of them is mixed with the old layout. Removing a file
    // that does not exist is not an error.
    std::filesystem::remove(path);
    std::filesystem::remove(data::index_file_of(path));
    ASSERT_TRUE(engine::Table::create(path, fields, entry.tags).is_ok());
    // The exclusive handle lives until the function returns. It has to be gone by then, since the
    // tests open the same table again straight afterwards.
    auto t = engine::Table::open(path, {engine::OpenMode::exclusive});
    ASSERT_TRUE(t.is_ok());
    for (const auto& rec : records) {
        ASSERT_TRUE((*t)->append_blank().is_ok());
        for (const auto& [field, raw] : rec) ASSERT_TRUE((*t)->replace_raw(field, raw).is_ok()) << field << "=" << raw;
    }
}

// Fixture tables with values that fill the old widths to the last digit.
void make_old_tables(const std::string& dir, const OldTables& layouts) {
    // In the oldest layout 99999.99 takes all 8 places of N(8,2), 99.99 all 5 of N(5,2) and
    // 9999.999 all 8 of N(8,3); -9999.99 spends one of its 8 on the sign. The small values, 0.01
    // and 0.001, would show a lost last decimal. The same texts also fit the wider layouts that
    // some tests pass in.
    create(dir, "VESSEL", layouts.ship,
           {{{"shipname", "ANNA MARIA"}, {"vescostqty", "99999.99"}, {"conprt1", "12.5"}, {"cl1", "99.99"},
             {"cb2", "0.01"}},
            {{"shipname", "IVAN"}, {"vescostqty", "-9999.99"}, {"conprt2", "3.25"}}});
    create(dir, "ESTVOY", layouts.headers,
           {{{"kod_est", kCode}, {"name_est", "OLD ONE"}, {"z_costqty", "99999.99"}, {"run", "12345.67"},
             {"z_cl1", "12.5"}, {"z_con2", "99.99"}, {"z_bunk_pr", "9999.99"}, {"z_gas_pr", "1234.56"}}});
    create(dir, "ESTPORT", layouts.points,
           {{{"kod_est", kCode}, {"num_point", "1"}, {"cport", "ROTTERDAM"}, {"qty", "9999.999"}},
            {{"kod_est", kCode}, {"num_point", "2"}, {"cport", "SANTOS"}, {"qty", "0.001"}}});
    create(dir, "ESTCARGO", layouts.cargoes,
           {{{"kod_est", kCode}, {"num_point", "1"}, {"ccarg", "COAL"}, {"cqty", "1234.5"}}});
}

// The expected shape of one numeric field. Here `table` is a file name such as "estvww.dbf", not a
// logical name such as "ESTVOY", because field_of joins it to the directory.
struct Width {
    std::string table, field;
    int length, decimals;
};

// Opens the table afresh for each question, so the answer comes from the file as it is now and not
// from a handle opened before an upgrade. The definition is copied out before the handle closes. A
// table that does not open and a field that does not exist both give nullopt.
std::optional<FieldDef> field_of(const std::string& dir, const std::string& file, const std::string& name) {
    auto t = open_shared((std::filesystem::path(dir) / file).string());
    if (!t || !t->field(name)) return std::nullopt;
    return *t->field(name);
}

// Also used to show that a width has not changed yet. A missing field ends the list at once, since
// there is nothing to dereference; a wrong type, length or decimals is reported and the remaining
// fields are still checked.
void expect_widths(const std::string& dir, const std::vector<Width>& widths) {
    for (const auto& w : widths) {
        auto f = field_of(dir, w.table, w.field);
        ASSERT_TRUE(f.has_value()) << w.table << " " << w.field;
        EXPECT_EQ(f->type, 'N') << w.field;
        EXPECT_EQ(f->length, w.length) << w.table << " " << w.field;
        EXPECT_EQ(f->decimals, w.decimals) << w.table << " " << w.field;
    }
}

// A value as stored, blanks removed, from the first record whose `key_field` begins with `key`.
std::string raw_value(const std::string& dir, const std::string& file, const std::string& key_field,
                      const std::string& key, const std::string& field) {
    auto t = open_shared((std::filesystem::path(dir) / file).string());
    // Walks the records one by one rather than seeking, so it works for key fields that have no
    // tag of their own and does not rest on the index being right.
    for ((void)t->go_top(); !t->eof(); (void)t->skip(1))
        if (t->get_raw(key_field)->starts_with(key)) {
            std::string v = *t->get_raw(field);
            // Just the leading blanks go; text fields keep their trailing ones, which callers
            // trim. In an all-blank field find_first_not_of gives npos, and erase(0, npos) leaves
            // an empty string.
            v.erase(0, v.find_first_not_of(' '));
            return v;
        }
    // A text that none of the expected values equals, so a lost record fails the comparison and
    // cannot pass for an empty field.
    return "<no record>";
}

// Counts the opens of each table, shared and exclusive.
struct CountingSource : estimate::TableSource {
    // Wraps another source by reference, so the inner one must outlive it. The locks and appends
    // go straight through.
    explicit CountingSource(estimate::TableSource& inner) : inner(inner) {}
    estimate::TableSource& inner;
    std::vector<std::string> opens;  // "ESTVOY" or "ESTVOY!" for an exclusive open
    estimate::TablePtr open(const std::string& logical, bool exclusive) override {
        // Noted before the call is passed on, so an open that fails or has to wait is in the list
        // too, in the order of asking.
        opens.push_back(logical + (exclusive ? "!" : ""));
        return inner.open(logical, exclusive);
    }
    bool rec_lock(engine::Table& t) override { return inner.rec_lock(t); }
    bool add_rec(engine::Table& t) override { return inner.add_rec(t); }
    bool add_rec(engine::Table& t, const engine::Table::NewRecord& r) override { return inner.add_rec(t, r); }
};

// A disk with no room for a new file: what a structure change writes first.
struct FullDisk : engine::FileSystem {
    engine::FileSystem& os = engine::FileSystem::os();
    engine::Result<std::unique_ptr<engine::File>> open(const std::string& path, engine::OpenFor mode,
                                                       bool create) override {
        // The refusal covers one case: creating a path that does not exist yet. Files already
        // there open and can be written as usual, so the table itself opens and the failure comes
        // when the change needs its new file. Remove and rename still reach the real disk.
        if (create && !os.exists(path)) return engine::Status::error(engine::Code::io, "No space left on device");
        return os.open(path, mode, create);
    }
    bool exists(const std::string& path) override { return os.exists(path); }
    engine::Result<engine::FileIdentity> identity(const std::string& path) override { return os.identity(path); }
    engine::Status remove(const std::string& path) override { return os.remove(path); }
    engine::Status rename(const std::string& from, const std::string& to) override { return os.rename(from, to); }
};

// Exclusive opens of the tables named go to the full disk; everything else through the
// catalogue.
struct FullDiskSource : estimate::TableSource {
    FullDiskSource(estimate::TableSource& inner, std::string dir, std::set<std::string> full)
        : inner(inner), dir(std::move(dir)), full(std::move(full)) {}
    estimate::TableSource& inner;
    std::string dir;
    std::set<std::string> full;
    // Tables opened below are given a pointer to this member, so the source must outlive them.
    FullDisk disk;
    estimate::TablePtr open(const std::string& logical, bool exclusive) override {
        // The shared look at a named table still goes through the inner source. The upgrade
        // therefore sees the old width, decides to change it, and fails in the change itself.
        if (!exclusive || !full.contains(logical)) return inner.open(logical, exclusive);
        const auto entry = *data::catalogue_entry(logical);
        engine::OpenOptions o;
        o.mode = engine::OpenMode::exclusive;
        o.fs = &disk;
        auto t = engine::Table::open((std::filesystem::path(dir) / entry.file).string(), o);
        // TablePtr carries its own deleter. A failed open gives a null pointer with a deleter that
        // does nothing; a good one is released from the result and handed over with a deleter that
        // frees it.
        if (!t) return estimate::TablePtr(nullptr, [](engine::Table*) {});
        return estimate::TablePtr(t->release(), [](engine::Table* p) { delete p; });
    }
    bool rec_lock(engine::Table& t) override { return inner.rec_lock(t); }
    bool add_rec(engine::Table& t) override { return inner.add_rec(t); }
    bool add_rec(engine::Table& t, const engine::Table::NewRecord& r) override { return inner.add_rec(t, r); }
};

// One start of the program as far as the upgrades go: what it showed, what it opened.
struct Start {
    std::vector<std::string> notices, messages, opens;
};

// Everything is local, so one start leaves no open table or message behind for the next, and two
// calls in a row behave like two runs on the same directory. `full` names the logical tables whose
// exclusive opens meet the full disk.
Start start(const std::string& dir, const std::set<std::string>& full = {},
            std::function<void(data::testing::FakeInteraction&)> person = {}) {
    engine::Workspace ws;
    data::testing::FakeInteraction ui;
    ui.default_answer = data::Answer::ok;
    // Runs after the default answer is set, so a test can replace that answer as well as hook into
    // the waits.
    if (person) person(ui);
    data::TableAccess access(ws, ui, dir);
    // The sources are stacked from the inside out, each holding a reference to the one before, and
    // are destroyed in reverse order. The counter is outermost, so it also notes the opens that
    // the full disk takes over.
    estimate::CatalogueSource catalogue(access);
    FullDiskSource disk(catalogue, dir, full);
    CountingSource counting(disk);
    estimate::upgrade_tables(counting, ui);
    EXPECT_EQ(ui.notice(), "") << "every notice is removed";
    return {ui.texts(Kind::notice), ui.texts(Kind::message), counting.opens};
}

class Upgrade : public ::testing::Test {
protected:
    // A new fixture object is built for each test, so no test sees the tables of another.
    TempDir dir{"upgrade"};
};

TEST_F(Upgrade, TheOldestTablesAreBroughtUpToDateOverTwoStartsKeepingValuesAndTags) {
    make_old_tables(dir.str(), oldest());
    // The tags are read before the first start and compared after the second, when the tables have
    // been through their changes.
    std::map<std::string, std::vector<engine::TagDef>> tags;
    for (const char* f : {"shipfile.dbf", "estvww.dbf", "estpww.dbf", "estcww.dbf"})
        tags[f] = open_shared(dir.file(f))->tags();

    // First start: tonnage only for the vessels; the headers' consumptions, the quantities.
    Start first = start(dir.str());
    // The comparison is on the whole list, so it fixes the order of the steps as well as their
    // texts. The cargoes come before the route points, whose width decides whether the cargoes are
    // looked at.
    EXPECT_EQ(first.notices, (std::vector<std::string>{"UPGRADE TABLE SHIPFILE", "UPGRADE ESTVWW: BUNKER CONSUMPTION  FIELD",
                                                        "UPGRADE ESTCWW: CARGO QTTY FIELD", "UPGRADE ESTPWW: CARGO QTTY FIELD"}));
    EXPECT_TRUE(first.messages.empty());
    expect_widths(dir.str(), {{"shipfile.dbf", "grt", 7, 0}, {"shipfile.dbf", "nrt", 7, 0},
                             {"shipfile.dbf", "vescostqty", 8, 2}, {"shipfile.dbf", "conprt1", 5, 2},
                             {"estvww.dbf", "z_cl1", 6, 3}, {"estvww.dbf", "z_con2", 6, 3},
                             {"estvww.dbf", "z_costqty", 8, 2}, {"estvww.dbf", "z_bunk_pr", 7, 2},
                             {"estpww.dbf", "qty", 10, 3}, {"estcww.dbf", "cqty", 10, 3}});
    // ANNA MARIA was stored before grt existed, so the added numeric field must read as zero, not
    // as blanks.
    EXPECT_EQ(raw_value(dir.str(), "shipfile.dbf", "shipname", "ANNA", "grt"), "0");

    // Second start: the running cost (vessels and headers) and the vessels' consumptions.
    Start second = start(dir.str());
    // The headers' running cost goes before the vessels'. The vessels' width is what tells a later
    // start that this work is due, so it must change last; otherwise a failure in the headers
    // would not be tried again.
    EXPECT_EQ(second.notices, (std::vector<std::string>{"UPGRADE ESTVWW: ", "UPGRADE SHIPFILE: VESEL COST FIELD",
                                                         "UPGRADE BUNKER CONSUMPTION"}));
    expect_widths(dir.str(), {{"shipfile.dbf", "vescostqty", 10, 2}, {"shipfile.dbf", "conprt1", 6, 3},
                             {"shipfile.dbf", "conprt2", 6, 3}, {"shipfile.dbf", "cb1", 6, 3},
                             {"shipfile.dbf", "cb2", 6, 3}, {"shipfile.dbf", "cl1", 6, 3},
                             {"shipfile.dbf", "cl2", 6, 3}, {"estvww.dbf", "z_costqty", 10, 2},
                             {"estvww.dbf", "run", 10, 2}, {"estvww.dbf", "z_bunk_pr", 7, 2}});

    // One expectation: in `file`, the first record whose key_field begins with `key` holds `value`
    // in `field`.
    struct Kept {
        std::string file, key_field, key, field, value;
    };
    // The values are compared as text, so the new decimals show: 12.5 stored in N(5,2) reads
    // 12.500 in N(6,3), and 99.99 reads 99.990, filling all 6 places. Where the decimals did not
    // change, as in 99999.99 going from N(8,2) to N(10,2), the digits stay the same.
    for (const auto& k : std::vector<Kept>{
             {"shipfile.dbf", "shipname", "ANNA", "vescostqty", "99999.99"},
             {"shipfile.dbf", "shipname", "ANNA", "conprt1", "12.500"},
             {"shipfile.dbf", "shipname", "ANNA", "cl1", "99.990"},
             {"shipfile.dbf", "shipname", "ANNA", "cb2", "0.010"},
             {"shipfile.dbf", "shipname", "IVAN", "vescostqty", "-9999.99"},
             {"shipfile.dbf", "shipname", "IVAN", "conprt2", "3.250"},
             {"estvww.dbf", "kod_est", kCode, "z_costqty", "99999.99"},
             {"estvww.dbf", "kod_est", kCode, "run", "12345.67"},
             {"estvww.dbf", "kod_est", kCode, "z_cl1", "12.500"},
             {"estvww.dbf", "kod_est", kCode, "z_con2", "99.990"},
             {"estvww.dbf", "kod_est", kCode, "z_bunk_pr", "9999.99"},
             {"estpww.dbf", "cport", "ROTTERDAM", "qty", "9999.999"},
             {"estpww.dbf", "cport", "SANTOS", "qty", "0.001"},
             {"estcww.dbf", "ccarg", "COAL", "cqty", "1234.500"},
         })
        EXPECT_EQ(raw_value(dir.str(), k.file, k.key_field, k.key, k.field), k.value) << k.file << " " << k.field;

    for (const auto& [file, before] : tags) EXPECT_EQ(open_shared(dir.file(file))->tags(), before) << file;
    // Equal tag definitions do not show that the index finds anything, so a record is sought
    // through a tag in two of the tables.
    auto ship = open_shared(dir.file("shipfile.dbf"));
    ASSERT_TRUE(ship->set_order("shipfile").is_ok());
    EXPECT_TRUE(*ship->seek("IVAN"));
    auto points = open_shared(dir.file("estpww.dbf"));
    ASSERT_TRUE(points->set_order("kod_est").is_ok());
    // The key is the four-byte code followed by the point number right-aligned in three places,
    // hence two blanks before the 2.
    EXPECT_TRUE(*points->seek(kCode + "  2"));

    // Third start: everything is current; one shared look at each table.
    std::map<std::string, std::string> bytes;
    for (const auto& [file, _] : tags) bytes[file] = file_bytes(dir.file(file));
    Start third = start(dir.str());
    EXPECT_TRUE(third.notices.empty());
    // No name ends in "!", so nothing was opened exclusively. ESTCARGO is missing because the
    // route points' width already answers for it.
    EXPECT_EQ(third.opens, (std::vector<std::string>{"VESSEL", "ESTVOY", "ESTPORT"}));
    for (const auto& [file, b] : bytes) EXPECT_EQ(file_bytes(dir.file(file)), b) << file;
}

TEST_F(Upgrade, ATableThatPassesItsTestIsOnlyLookedAtWhateverTheOthersHold) {
    // The vessels' running cost is current, so the headers' running cost is not looked
    // at; the route points' quantity is current, so the cargoes' is not either.
    OldTables layouts = oldest();
    layouts.ship = old_layout("VESSEL", {});
    // Just the two cost fields are narrow; the rest is today's layout, so no other step has a
    // reason to touch the headers.
    layouts.headers = old_layout("ESTVOY", {{"z_costqty", 'N', 8, 2}, {"run", 'N', 8, 2}});
    layouts.points = old_layout("ESTPORT", {});
    make_old_tables(dir.str(), layouts);

    Start s = start(dir.str());
    EXPECT_TRUE(s.notices.empty());
    EXPECT_EQ(s.opens, (std::vector<std::string>{"VESSEL", "ESTVOY", "ESTPORT"}));
    // The old widths are expected to stay. They show that the decision came from VESSEL and
    // ESTPORT, not from the tables that are behind.
    expect_widths(dir.str(), {{"estvww.dbf", "z_costqty", 8, 2}, {"estvww.dbf", "run", 8, 2},
                             {"estcww.dbf", "cqty", 8, 3}});
}

TEST_F(Upgrade, AFailedChangeLeavesTheTableAsItWasSaysSoAndIsDoneAtTheNextStart) {
    OldTables layouts = oldest();
    // The tonnage fields are present here, unlike in oldest(), so the running cost is already due
    // at the first start and its failure can be seen there.
    layouts.ship = old_layout("VESSEL", {{"vescostqty", 'N', 8, 2}, {"conprt1", 'N', 5, 2}});
    make_old_tables(dir.str(), layouts);
    std::map<std::string, std::string> bytes;
    for (const char* f : {"estvww.dbf", "estpww.dbf", "estcww.dbf"}) bytes[f] = file_bytes(dir.file(f));

    // No room on the disk for the headers and the cargoes.
    Start failing = start(dir.str(), {"ESTVOY", "ESTCARGO"});
    // The headers appear twice because two separate steps change them, the running cost and the
    // consumptions, and each fails and reports for itself. The cargoes fail once.
    const std::vector<std::string> files = {"estvww.dbf", "estvww.dbf", "estcww.dbf"};
    // Must stop the test on a wrong count, since the loop below indexes messages by position.
    ASSERT_EQ(failing.messages.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = dir.file(files[i]);
        // Only the two ends of the message are fixed; the reason between them comes from the
        // failed operation.
        EXPECT_TRUE(failing.messages[i].starts_with(path + " Can't Be Upgraded: ")) << failing.messages[i];
        EXPECT_TRUE(failing.messages[i].ends_with(" ... The Table Stays As It Was")) << failing.messages[i];
    }
    // The route points are in this list although their disk is not full: once the cargoes have
    // failed, their step is held back too.
    for (const auto& [file, b] : bytes) EXPECT_EQ(file_bytes(dir.file(file)), b) << file << " is as it was";
    // The widths that the next start looks at stay old with them; the consumptions,
    // a step of their own, went through.
    expect_widths(dir.str(), {{"shipfile.dbf", "vescostqty", 8, 2}, {"shipfile.dbf", "conprt1", 6, 3},
                             {"estpww.dbf", "qty", 8, 3}});

    // Nothing has to be reset by hand: the old widths left in place are enough for this start to
    // do the outstanding steps.
    Start next = start(dir.str());
    EXPECT_TRUE(next.messages.empty());
    expect_widths(dir.str(), {{"shipfile.dbf", "vescostqty", 10, 2}, {"estvww.dbf", "z_costqty", 10, 2},
                             {"estvww.dbf", "z_cl1", 6, 3}, {"estpww.dbf", "qty", 10, 3},
                             {"estcww.dbf", "cqty", 10, 3}});
    EXPECT_EQ(raw_value(dir.str(), "estvww.dbf", "kod_est", kCode, "z_costqty"), "99999.99");
    EXPECT_EQ(raw_value(dir.str(), "estcww.dbf", "ccarg", "COAL", "cqty"), "1234.500");
}

TEST_F(Upgrade, AStepWaitsUntilNoOtherSeatHasItsTableOpen) {
    make_old_tables(dir.str(), oldest());
    const int holder = start_seat("hold-open", {dir.str(), "estpww.dbf"});
    // The start must not begin before the other process really has the table open, or there would
    // be nothing to wait for and on_wait would not run.
    ASSERT_TRUE(wait_for_flag(dir.file("holding")));
    bool looked = false;
    Start s = start(dir.str(), {}, [&](data::testing::FakeInteraction& ui) {
        // Waits take a little real time, which gives the holding process the chance to see the
        // flag and close the table.
        ui.sleep_share = 0.005;
        ui.on_wait = [&](int) {
            // The hook can be called for many waits; the state is checked and the flag raised at
            // the first one.
            if (looked) return;
            looked = true;
            // The start stands still on the route points; the cargoes are done.
            EXPECT_EQ(ui.notice(), "Waiting File " + dir.file("estpww.dbf") + " ... To Cancel Press <ESC> ...");
            expect_widths(dir.str(), {{"estcww.dbf", "cqty", 10, 3}, {"estpww.dbf", "qty", 8, 3}});
            // The release has to come from inside the wait, because start() does not return while
            // the route points are held.
            raise_flag(dir.file("release"));
        };
    });
    // Without this the test would also pass if the start had gone ahead without waiting.
    EXPECT_TRUE(looked);
    EXPECT_EQ(wait_seat(holder), 0);
    EXPECT_TRUE(s.messages.empty());
    expect_widths(dir.str(), {{"estpww.dbf", "qty", 10, 3}});
    EXPECT_EQ(raw_value(dir.str(), "estpww.dbf", "cport", "ROTTERDAM", "qty"), "9999.999");
}

TEST_F(Upgrade, FuelPricesAreWidenedAtTheFirstSaveAsNeverAtStart) {
    // The seat further down needs a complete data directory; make_old_tables then replaces four of
    // its tables with old ones.
    make_data_dir(dir.str());
    make_old_tables(dir.str(), oldest());
    // Two starts, because the oldest tables need both before the start has nothing more to change.
    // The fuel prices must still be narrow after that.
    start(dir.str());
    start(dir.str());
    expect_widths(dir.str(), {{"estvww.dbf", "z_bunk_pr", 7, 2}, {"estvww.dbf", "z_gas_pr", 7, 2}});

    Seat seat(dir.str(), dir.file("tmp"));
    // Starting the new estimate added the extra sea days.
    expect_widths(dir.str(), {{"estvww.dbf", "extraseads", 7, 3}});
    EXPECT_TRUE(seat.ui.texts(Kind::notice).empty());

    fill(seat.est, "V", {{"A", "L", 1}}, {{"C", 1}});
    // 12345.67 needs 8 places and N(7,2) ends at 9999.99, so this price can be stored correctly
    // only if the field is widened before the new header is written.
    seat.est.voy.set("z_bunk_pr", engine::Value(12345.67));
    // An answer is a four-place code followed by the name; four blanks stand for an estimate that
    // has no code yet.
    seat.picker.answers = {"    NEW ONE"};
    ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
    EXPECT_EQ(seat.ui.texts(Kind::notice), (std::vector<std::string>{"UPGRADE VOYAGE 2026"}));
    EXPECT_EQ(seat.ui.notice(), "");
    expect_widths(dir.str(), {{"estvww.dbf", "z_bunk_pr", 8, 2}, {"estvww.dbf", "z_gas_pr", 8, 2}});
    EXPECT_EQ(raw_value(dir.str(), "estvww.dbf", "kod_est", kCode, "z_bunk_pr"), "9999.99");
    EXPECT_EQ(raw_value(dir.str(), "estvww.dbf", "kod_est", kCode, "z_gas_pr"), "1234.56");
    // Found by name, since the new estimate gets its code during the save.
    EXPECT_EQ(raw_value(dir.str(), "estvww.dbf", "name_est", "NEW ONE", "z_bunk_pr"), "12345.67");
}

TEST_F(Upgrade, ExtraSeaDaysThatCannotBeAddedAreReportedAndANewEstimateStillStarts) {
    make_data_dir(dir.str());
    make_old_tables(dir.str(), oldest());
    const std::string before = file_bytes(dir.file("estvww.dbf"));
    // Builds the estimate by hand, because its tables must come through the full-disk source. It
    // returns the messages shown, so the same steps can be run once with a full disk and once with
    // room.
    auto new_estimate = [&](const std::set<std::string>& full) {
        engine::Workspace ws;
        data::testing::FakeInteraction ui;
        data::TableAccess access(ws, ui, dir.str());
        estimate::CatalogueSource catalogue(access);
        FullDiskSource disk(catalogue, dir.str(), full);
        estimate::Context ctx;
        ctx.settings.dir_tmp = dir.file("tmp");
        // The directory must exist before create_tmpdbf makes the working tables in it.
        std::filesystem::create_directories(ctx.settings.dir_tmp);
        ctx.tables = &disk;
        ctx.ui = &ui;
        estimate::CurrentEstimate est(ctx);
        EXPECT_TRUE(est.create_tmpdbf().is_ok());
        EXPECT_TRUE(est.new_voy(false));
        EXPECT_TRUE(est.voy.has("extraseads")) << "the estimate is in today's layout";
        EXPECT_TRUE(ui.texts(Kind::notice).empty());
        return ui.texts(Kind::message);
    };

    const auto failing = new_estimate({"ESTVOY"});
    ASSERT_EQ(failing.size(), 1u);
    EXPECT_TRUE(failing[0].starts_with(dir.file("estvww.dbf") + " Can't Be Upgraded: ")) << failing[0];
    EXPECT_EQ(file_bytes(dir.file("estvww.dbf")), before) << "the table is as it was";

    // The same steps with room on the disk: the field is added now, without a message, and the old
    // header reads 0.000 in it while its other values stay.
    EXPECT_TRUE(new_estimate({}).empty());
    expect_widths(dir.str(), {{"estvww.dbf", "extraseads", 7, 3}});
    EXPECT_EQ(raw_value(dir.str(), "estvww.dbf", "kod_est", kCode, "extraseads"), "0.000");
    EXPECT_EQ(raw_value(dir.str(), "estvww.dbf", "kod_est", kCode, "z_gas_pr"), "1234.56");
}

TEST(Widened, NeverNarrowsAndAddsWhatIsMissing) {
    const std::vector<FieldDef> fields = {{"a", 'N', 5, 2}, {"b", 'N', 12, 2}, {"c", 'C', 3, 0}};
    // Four cases in one call: a grows from 5,2 to 6,3; b keeps its 12 places although 10 are asked
    // for; c changes from text to numeric; d does not exist and is added at the end.
    EXPECT_EQ(estimate::widened(fields, {{"a", 6, 3}, {"b", 10, 2}, {"c", 7, 0}, {"d", 7, 0}}),
              (std::vector<FieldDef>{{"a", 'N', 6, 3}, {"b", 'N', 12, 2}, {"c", 'N', 7, 0}, {"d", 'N', 7, 0}}));
}

TEST_F(Upgrade, TablesOfYesterdaysLayoutReceiveTheEmissionFieldsKeepingEveryValue) {
    // Today's layout but for the emission fields: headers, fuel types, countries.
    OldTables layouts = oldest();
    layouts.ship = old_layout("VESSEL", {});
    layouts.headers = old_layout("ESTVOY", {{"z_eua_pr", 'N', 0, 0}, {"z_eua_exc", 'L', 0, 0}});
    layouts.points = old_layout("ESTPORT", {});
    layouts.cargoes = old_layout("ESTCARGO", {});
    make_old_tables(dir.str(), layouts);
    create(dir.str(), "OILTYPE", old_layout("OILTYPE", {{"co2", 'N', 0, 0}, {"ch4", 'N', 0, 0}, {"n2o", 'N', 0, 0}}),
           {{{"kod", "VLSFO"}, {"name", "FUEL OIL 0.50% S"}}, {{"kod", "LNG"}, {"name", "LIQUEFIED NAT GAS"}}});
    create(dir.str(), "KLASVAL", old_layout("KLASVAL", {{"eu_ets", 'L', 0, 0}}),
           {{{"kod_count", "SI"}, {"kod_val", "EUR"}, {"name_count", "SLOVENIA"}, {"val_engnam", "EURO"}}});
    // Read before the upgrade, to be compared with the tags once the flag has been added.
    const auto klasval_tags = open_shared(dir.file("klasval.dbf"))->tags();

    Start s = start(dir.str());
    EXPECT_TRUE(s.messages.empty());
    // The headers come last. The final check relies on this: once they have their emission fields,
    // a start opens neither OILTYPE nor KLASVAL.
    EXPECT_EQ(s.notices, (std::vector<std::string>{"UPGRADE OILTYPE: EMISSION FACTORS", "UPGRADE KLASVAL: EU ETS FLAG",
                                                    "UPGRADE ESTVWW: EMISSION ALLOWANCES"}));
    expect_widths(dir.str(), {{"estvww.dbf", "z_eua_pr", 8, 2}, {"oiltype.dbf", "co2", 6, 3},
                             {"oiltype.dbf", "ch4", 8, 5}, {"oiltype.dbf", "n2o", 8, 5}});
    // Logical fields are checked apart, since expect_widths insists on type N.
    for (const auto& [file, field] : std::vector<std::pair<std::string, std::string>>{
             {"estvww.dbf", "z_eua_exc"}, {"klasval.dbf", "eu_ets"}}) {
        auto f = field_of(dir.str(), file, field);
        ASSERT_TRUE(f.has_value()) << field;
        EXPECT_EQ(f->type, 'L') << field;
    }
    // Every field of today's layout in its order, every value kept; the new ones empty.
    for (const char* logical : {"ESTVOY", "OILTYPE", "KLASVAL"}) {
        const auto entry = *data::catalogue_entry(logical);
        // Compares whole lists, so an added field in the wrong place fails just as a wrong width
        // does.
        EXPECT_EQ(open_shared(dir.file(entry.file))->fields(), entry.fields) << logical;
    }
    struct Kept {
        std::string file, key_field, key, field, value;
    };
    // An added numeric field reads 0.00 in the old record, while an added logical one is blank and
    // trims to an empty text.
    for (const auto& k : std::vector<Kept>{
             {"estvww.dbf", "kod_est", kCode, "name_est", "OLD ONE"},
             {"estvww.dbf", "kod_est", kCode, "z_costqty", "99999.99"},
             {"estvww.dbf", "kod_est", kCode, "run", "12345.67"},
             {"estvww.dbf", "kod_est", kCode, "z_gas_pr", "1234.56"},
             {"estvww.dbf", "kod_est", kCode, "z_eua_pr", "0.00"},
             {"estvww.dbf", "kod_est", kCode, "z_eua_exc", ""},
             {"oiltype.dbf", "kod", "VLSFO", "name", "FUEL OIL 0.50% S"},
             {"oiltype.dbf", "kod", "LNG", "name", "LIQUEFIED NAT GAS"},
             {"klasval.dbf", "kod_count", "SI", "name_count", "SLOVENIA"},
             {"klasval.dbf", "kod_count", "SI", "val_engnam", "EURO"},
         })
        EXPECT_EQ(rtrim(raw_value(dir.str(), k.file, k.key_field, k.key, k.field)), k.value) << k.file << " " << k.field;
    EXPECT_EQ(open_shared(dir.file("klasval.dbf"))->tags(), klasval_tags);

    // The next start only looks.
    Start next = start(dir.str());
    EXPECT_TRUE(next.notices.empty());
    EXPECT_EQ(next.opens, (std::vector<std::string>{"VESSEL", "ESTVOY", "ESTPORT"}));
}

}  // namespace
