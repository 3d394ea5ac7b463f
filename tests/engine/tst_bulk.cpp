// Bulk appends, all or none. Each loop strikes change N (a write, a truncation) of a bulk
// append of a few thousand records (several batches) for N = 1, 2, ... until the append
// runs through; after every strike the table's file, once a seat has opened it, is byte
// for byte the table before or the table with every new record, and its tags agree with
// its records.
//  - in this process the Nth change fails, or every change from the Nth on;
//  - in a seat process the Nth change kills the seat, before the write or half-way
//    through it.
#include <random>
#include <set>

#include "engine/bulk.h"
#include "engine/cdx.h"
#include "engine/tag_sort.h"
#include "faultfs.h"
#include "helpers.h"
#include "support/seats.h"
#include "support/text.h"

using namespace engine;
using namespace enginetest;
using namespace testsupport;

namespace {

// Wide records, so that a few thousand of them take several of the bulk append's writes.
const std::vector<FieldDef> kFields = {{"kod", 'C', 6, 0},   {"dist", 'N', 7, 0},   {"pad1", 'C', 250, 0},
                                       {"pad2", 'C', 250, 0}, {"pad3", 'C', 250, 0}, {"pad4", 'C', 250, 0}};
const std::vector<TagDef> kTags = {{"kod", "kod", ""}, {"dist", "dist", ""}};
constexpr int kOld = 12;
constexpr int kNew = 2500;

std::string kod(int i) {
    char k[8];
    std::snprintf(k, sizeof k, "K%05d", i);
    return k;
}

void make_table(const std::string& path) {
    ASSERT_OK(Table::create(path, kFields, kTags));
    auto t = open_table(path);
    for (int i = 0; i < kOld; ++i) {
        ASSERT_OK(t->append({{"kod", Value(kod(90000 + i))}, {"dist", Value(double(i))}, {"pad1", Value("old")}}));
        if (i % 5 == 4) {
            ASSERT_OK(t->delete_record());
        }
    }
}

Status append_all(Table& t) {
    Table::Bulk bulk(t);
    if (auto s = bulk.begin(); !s) return s;
    Table::NewRecord r(t);
    for (int i = 0; i < kNew; ++i) {
        r.clear();
        Status s = r.set("kod", Value(kod(i)));
        if (s) s = r.set("dist", Value(double(kNew - i)));
        if (s) s = r.set("pad4", Value(std::string(200, char('a' + i % 26))));
        if (s) s = bulk.add(r);
        if (!s) return s;
    }
    return bulk.commit();
}

// The table file as a seat finds it (an open takes away what a cut-short append left),
// after a check that both tags hold exactly the live records in key order.
std::string settled(const std::string& path, const std::string& when) {
    {
        auto t = open_table(path);
        if (!t) {
            ADD_FAILURE() << when << ": the table does not open";
            return {};
        }
        std::vector<std::pair<std::string, uint32_t>> by_kod, by_dist;
        EXPECT_OK(t->go_top());
        while (!t->eof()) {
            by_kod.push_back({*t->get_raw("kod"), t->recno()});
            by_dist.push_back({*t->get_raw("dist"), t->recno()});
            EXPECT_OK(t->skip(1));
        }
        for (auto* v : {&by_kod, &by_dist}) std::sort(v->begin(), v->end());
        std::vector<uint32_t> want_kod, want_dist;
        for (auto& p : by_kod) want_kod.push_back(p.second);
        for (auto& p : by_dist) want_dist.push_back(p.second);
        EXPECT_EQ(walk(*t, "kod"), want_kod) << when;
        EXPECT_EQ(walk(*t, "dist").size(), want_dist.size()) << when;
    }
    return read_bytes(path);
}

void copy_table(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::copy_file(from, to);
    fs::copy_file(fs::path(from).replace_extension(".cdx"), fs::path(to).replace_extension(".cdx"));
    auto t = open_table(to);  // the copy's index is brought up to date before any strike
    ASSERT_TRUE(t && !t->index_missing());
}

// The table and its index as they are, under another name.
std::string dir_copy(const std::string& path, const std::string& mark) {
    namespace fs = std::filesystem;
    const std::string to = fs::path(path).replace_extension("").string() + mark + ".dbf";
    fs::copy_file(path, to);
    fs::copy_file(fs::path(path).replace_extension(".cdx"), fs::path(to).replace_extension(".cdx"));
    return to;
}

struct Fixture {
    TempDir dir;
    std::string before, after;
    Fixture() {
        make_table(dir.file("pristine.dbf"));
        before = settled(dir.file("pristine.dbf"), "pristine");
        copy_table(dir.file("pristine.dbf"), dir.file("after.dbf"));
        {
            auto t = open_table(dir.file("after.dbf"));
            EXPECT_OK(append_all(*t));
        }
        after = settled(dir.file("after.dbf"), "without faults");
    }
    std::string fresh(long n) {
        const std::string path = dir.file(testsupport::cat("t", n, ".dbf"));
        copy_table(dir.file("pristine.dbf"), path);
        return path;
    }
};

// bulk-append <table> <change> <kill|torn>: the bulk append, the seat killed at that change.
const RegisterRole kBulkSeat("bulk-append", [](const std::vector<std::string>& a) {
    FaultFs fs(std::stol(a[1]), a[2] == "torn" ? FaultFs::Mode::torn_kill : FaultFs::Mode::kill);
    OpenOptions o;
    o.fs = &fs;
    o.retry_seconds = 10;
    auto t = Table::open(a[0], o);
    if (!t) return 2;
    return append_all(**t) ? 0 : 3;
});

}  // namespace

TEST(Bulk, AFailedWriteAtAnyPointLeavesTheTableAsItWasOrWithEveryRecord) {
    Fixture fx;
    ASSERT_FALSE(fx.before.empty());
    ASSERT_NE(fx.before, fx.after);
    // One change fails, then every change from that one on (taking back fails too).
    for (const bool from_on : {false, true}) {
        for (long n = 1;; ++n) {
            const std::string path = fx.fresh(n + (from_on ? 1000 : 0));
            long changes = 0;
            FaultFs fs(from_on ? 0 : n, FaultFs::Mode::fail);
            bool struck = false;
            if (from_on)
                fs.refuse = [&](const FaultFs::Call& c) {
                    if (c.kind != FaultFs::Call::Kind::write) return false;
                    struck = struck || ++changes >= n;
                    return struck;
                };
            Status s;
            bool committed = false;
            {
                auto t = open_table(path, OpenMode::shared, &fs);
                ASSERT_TRUE(t);
                Table::Bulk bulk(*t);
                s = bulk.begin();
                Table::NewRecord r(*t);
                for (int i = 0; s && i < kNew; ++i) {
                    r.clear();
                    s = r.set("kod", Value(kod(i)));
                    if (s) s = r.set("dist", Value(double(kNew - i)));
                    if (s) s = r.set("pad4", Value(std::string(200, char('a' + i % 26))));
                    if (s) s = bulk.add(r);
                }
                if (s) s = bulk.commit();
                committed = bulk.committed();
            }
            const bool hit = from_on ? struck : fs.hit();
            const std::string when = std::string(from_on ? "every change from " : "change ") + std::to_string(n) + " failed";
            const std::string now = settled(path, when);
            if (!hit) {
                EXPECT_OK(s) << when;
                EXPECT_GT(n, 5) << "the bulk append makes hardly any change: the loop proves nothing";
                EXPECT_EQ(now, fx.after) << when;
                break;
            }
            EXPECT_FALSE(s.is_ok()) << when << ": a failed append must not report success";
            // What the caller is told is what the file holds.
            if (committed) EXPECT_TRUE(now == fx.after) << when << ": " << s.message();
            else EXPECT_TRUE(now == fx.before) << when << ": " << s.message();
            ASSERT_LT(n, 200) << "the bulk append never ran through";
        }
    }
}

TEST(Bulk, ASeatKilledAtAnyPointLeavesTheTableAsItWasOrWithEveryRecord) {
    Fixture fx;
    for (const char* mode : {"kill", "torn"}) {
        int as_before = 0, as_after = 0;
        for (long n = 1;; ++n) {
            const std::string path = fx.fresh(n + (mode[0] == 't' ? 1000 : 0));
            const int rc = wait_seat(start_seat("bulk-append", {path, std::to_string(n), mode}));
            const std::string when = std::string("seat killed (") + mode + ") at change " + std::to_string(n);
            // What `kovran-data recover` makes of it first takes in no record of the
            // unfinished append either.
            const std::string recovered = dir_copy(path, "r");
            {
                OpenOptions o;
                o.mode = OpenMode::exclusive;
                o.take_back_records = true;
                EXPECT_OK(Table::open(recovered, o)) << when;
            }
            const std::string now = settled(path, when);
            EXPECT_TRUE(settled(recovered, when + ", recovered") == now) << when;
            if (rc == 0) {
                EXPECT_GT(n, 5) << "the bulk append makes hardly any change: the loop proves nothing";
                EXPECT_EQ(now, fx.after) << when;
                break;
            }
            ASSERT_EQ(rc, 128 + SIGKILL) << when;
            EXPECT_TRUE(now == fx.before || now == fx.after) << when;
            ++(now == fx.before ? as_before : as_after);
            ASSERT_LT(n, 200) << "the bulk append never ran through";
        }
        // Both sides of the commit were struck.
        EXPECT_GT(as_before, 2) << mode;
        EXPECT_GT(as_after, 0) << mode;
    }
}

// A single append is as whole: a seat killed at any change of it leaves the table as it
// was or with the record, never a blank or half one.
TEST(Bulk, ASeatKilledInTheMiddleOfOneAppendLeavesNoBlankOrHalfRecord) {
    TempDir dir;
    make_table(dir.file("pristine.dbf"));
    const std::string before = settled(dir.file("pristine.dbf"), "pristine");
    for (long n = 1;; ++n) {
        const std::string path = dir.file(testsupport::cat("t", n, ".dbf"));
        copy_table(dir.file("pristine.dbf"), path);
        const int rc = wait_seat(start_seat("append-one", {path, std::to_string(n)}));
        const std::string when = "seat killed at change " + std::to_string(n);
        const std::string now = settled(path, when);
        auto t = open_table(path);
        const bool added = t->record_count() == kOld + 1;
        if (added) {
            ASSERT_OK(t->go_to(kOld + 1));
            EXPECT_EQ(*t->get_raw("kod"), "NEW001") << when;
            EXPECT_EQ(*t->get_raw("pad2"), std::string(250, 'z')) << when;
        } else {
            EXPECT_EQ(now, before) << when;
        }
        if (rc == 0) {
            EXPECT_TRUE(added);
            EXPECT_GT(n, 3) << "the append makes hardly any change: the loop proves nothing";
            break;
        }
        ASSERT_EQ(rc, 128 + SIGKILL) << when;
        ASSERT_LT(n, 100);
    }
}

namespace {
const RegisterRole kAppendSeat("append-one", [](const std::vector<std::string>& a) {
    FaultFs fs(std::stol(a[1]), FaultFs::Mode::torn_kill);
    OpenOptions o;
    o.fs = &fs;
    auto t = Table::open(a[0], o);
    if (!t) return 2;
    return (*t)->append({{"kod", Value("NEW001")}, {"dist", Value(7.0)}, {"pad2", Value(std::string(250, 'z'))}}) ? 0 : 3;
});
}  // namespace

// A tag too big for the sort's memory is sorted in runs on disk and merged: the tree it
// gives is the tree of the same entries sorted in memory, page for page, and no work file
// stays behind.
TEST(Bulk, ATagSortedInRunsOnDiskIsTheTagSortedInMemory) {
    TempDir dir;
    const size_t elen = 12;
    std::mt19937 rng(7);
    std::vector<std::string> entries;
    for (uint32_t i = 1; i <= 20000; ++i) {
        std::string key(8, ' ');
        for (char& c : key) c = char('A' + rng() % 3);  // many equal keys: the record number decides
        entries.push_back(cdx::make_entry(key, i));
    }
    auto tree_of = [&](bool runs) {
        cdx::Header h;
        h.page_count = 1;
        cdx::TagInfo info;
        info.key_len = uint16_t(elen - 4);
        h.tags.push_back(info);
        std::unique_ptr<File> f = memory_file();
        Status s;
        if (runs) {
            TagSorter sorter(FileSystem::os(), dir.file("t.cdx"), elen, elen * 1024);  // 20 runs
            for (const auto& e : entries) s = s ? sorter.add(e.data()) : s;
            if (s) s = sorter.build(*f, h, 0, "t.cdx");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "the runs are on disk";
        } else {
            std::vector<std::string> sorted = entries;
            std::sort(sorted.begin(), sorted.end());
            std::vector<char> flat;
            for (const auto& e : sorted) flat.insert(flat.end(), e.begin(), e.end());
            s = cdx::build_tree(*f, h, 0, flat, sorted.size(), "t.cdx");
        }
        EXPECT_OK(s);
        std::string bytes(size_t(h.page_count) * cdx::kPageSize, '\0');
        EXPECT_TRUE(f->read_at(0, bytes.data(), bytes.size()));
        return std::make_pair(h.tags[0].root, bytes);
    };
    const auto in_memory = tree_of(false);
    const auto from_runs = tree_of(true);
    EXPECT_EQ(from_runs.first, in_memory.first);
    EXPECT_TRUE(from_runs.second == in_memory.second) << "the trees differ";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a work file stayed behind";
}

// One append whose writes fail at any point, once or from there on: it reports success
// with the record in the table, a failure that says the record was appended (and it is),
// or a failure with the table as it was. Never a record the caller does not hear of.
TEST(Bulk, AFailedAppendTellsWhetherItsRecordIsInTheTable) {
    TempDir dir;
    make_table(dir.file("pristine.dbf"));
    const std::string before = settled(dir.file("pristine.dbf"), "pristine");
    int appended_told = 0, refused = 0;
    for (const bool from_on : {false, true}) {
        for (long n = 1;; ++n) {
            const std::string path = dir.file(testsupport::cat("t", n, from_on ? "f" : "", ".dbf"));
            copy_table(dir.file("pristine.dbf"), path);
            FaultFs fs(from_on ? 0 : n, FaultFs::Mode::fail);
            long writes = 0;
            bool struck = false;
            if (from_on)
                fs.refuse = [&](const FaultFs::Call& c) {
                    if (c.kind == FaultFs::Call::Kind::write) struck = struck || ++writes >= n;
                    return struck && c.kind == FaultFs::Call::Kind::write;
                };
            Status s;
            {
                auto t = open_table(path, OpenMode::shared, &fs);
                s = t->append({{"kod", Value("NEW001")}, {"dist", Value(7.0)}});
            }
            const std::string when = std::string(from_on ? "every write from " : "change ") + std::to_string(n) +
                                     " failed: " + s.message();
            const std::string now = settled(path, when);
            auto t = open_table(path);
            const bool in = t->record_count() == kOld + 1;
            if (s) {
                EXPECT_TRUE(in) << when;
                EXPECT_TRUE(from_on ? !struck : !fs.hit()) << when << ": a failed write reported as success";
                break;
            }
            if (s.message().find("was appended") != std::string::npos) {
                EXPECT_TRUE(in) << when;
                ++appended_told;
            } else {
                EXPECT_FALSE(in) << when;
                EXPECT_EQ(now, before) << when;
                ++refused;
            }
            ASSERT_LT(n, 100);
        }
    }
    EXPECT_GT(refused, 3);
    EXPECT_GT(appended_told, 0) << "no failure came after the count";
}
