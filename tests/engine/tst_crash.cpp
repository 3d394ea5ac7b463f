// A seat that fails or dies in the middle of a change. Each loop strikes change N of the
// operation (a write, truncation or rename) for N = 1, 2, ... until the operation runs
// through without being struck; after every strike the table must open, hold every
// record that was completely written, and its index must agree with its records.
//  - in this process the Nth change fails with an I/O error;
//  - in a seat process the Nth change kills the seat, before the write or half-way
//    through it.
#include <algorithm>
#include <map>

#include "engine/table.h"
#include "faultfs.h"
#include "helpers.h"
#include "support/seats.h"
#include "support/text.h"

using namespace engine;
using namespace enginetest;
using namespace testsupport;

namespace {

struct Rec {
    std::string k1, k2;
    double dist;
    friend bool operator==(const Rec&, const Rec&) = default;
    friend auto operator<=>(const Rec&, const Rec&) = default;
    friend void PrintTo(const Rec& r, std::ostream* os) { *os << r.k1 << r.k2 << ":" << r.dist; }
};

// 20 records K000..K019; records 4, 8, 12 and 16 deleted (for the pack).
void make_table(const std::string& path) {
    ASSERT_OK(Table::create(path, distport_fields(), distport_tags()));
    auto t = open_table(path);
    for (int i = 0; i < 20; ++i) {
        char k[8];
        std::snprintf(k, sizeof k, "K%03d", i);
        add(*t, {{"kodp1", Value(k)}, {"kodp2", Value(i % 2 ? "BBBB" : "AAAA")}, {"dist", Value(double(i))}});
        if (i % 4 == 3) {
            ASSERT_OK(t->delete_record());
        }
    }
}

// The live records in record order, and a check that both tags list exactly them in
// key order.
std::vector<Rec> check_table(const std::string& path, const std::string& when) {
    auto t = open_table(path);
    if (!t) {
        ADD_FAILURE() << when << ": the table does not open";
        return {};
    }
    std::vector<Rec> recs;
    std::vector<std::pair<std::string, uint32_t>> by12, by21;
    EXPECT_OK(t->set_order(""));
    EXPECT_OK(t->go_top());
    while (!t->eof()) {
        Rec r{*t->get_raw("kodp1"), *t->get_raw("kodp2"), t->get("dist")->number()};
        by12.push_back({r.k1 + r.k2, t->recno()});
        by21.push_back({r.k2 + r.k1, t->recno()});
        recs.push_back(r);
        EXPECT_OK(t->skip(1));
    }
    std::sort(by12.begin(), by12.end());
    std::sort(by21.begin(), by21.end());
    std::vector<uint32_t> want12, want21;
    for (auto& p : by12) want12.push_back(p.second);
    for (auto& p : by21) want21.push_back(p.second);
    EXPECT_EQ(walk(*t, "dist12"), want12) << when;
    EXPECT_EQ(walk(*t, "dist21"), want21) << when;
    return recs;
}

// The record being written may be anything; every other one must be as it was.
std::vector<Rec> without(std::vector<Rec> recs, const Rec& touched) {
    recs.erase(std::remove(recs.begin(), recs.end(), touched), recs.end());
    return recs;
}
std::vector<Rec> without_new(std::vector<Rec> recs, const std::vector<Rec>& before) {
    std::vector<Rec> out;
    for (auto& r : recs)
        if (std::find(before.begin(), before.end(), r) != before.end()) out.push_back(r);
    return out;
}

// A copy of the table and its index; opened once so that the copy's index is brought
// up to date (it names the original file) before any fault is struck.
void copy_table(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::copy_file(from, to);
    fs::copy_file(fs::path(from).replace_extension(".cdx"), fs::path(to).replace_extension(".cdx"));
    auto t = open_table(to);
    ASSERT_TRUE(t && !t->index_missing());
}

using Op = Status (*)(Table&);
// The record the replace changes; an append's new record is never among the old ones.
const Rec kTouched{"K005", "BBBB", 5};

Status op_append(Table& t) {
    if (auto s = t.append_blank(); !s) return s;
    if (auto s = t.lock_record(); !s) return s;
    return t.replace({{"kodp1", Value("NEW1")}, {"kodp2", Value("XXXX")}, {"dist", Value(5.0)}});
}
Status op_replace(Table& t) {
    if (auto s = t.set_order("dist12"); !s) return s;
    auto f = t.seek("K005");
    if (!f) return f.status();
    if (auto s = t.lock_record(); !s) return s;
    return t.replace("kodp1", Value("Z005"));
}
Status op_delete(Table& t) {
    if (auto s = t.go_to(3); !s) return s;
    return t.delete_record();
}
Status op_pack(Table& t) { return t.pack(); }
Status op_widen(Table& t) {
    return t.change_structure({{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 7, 1}, {"grt", 'N', 7, 0}});
}
Status op_reindex(Table& t) { return t.reindex(); }

struct Operation {
    const char* name;
    Op run;
    bool exclusive;
    bool whole;  // the table is wholly as before or wholly as after, never a mix
};
const Operation kOperations[] = {
    {"append", op_append, false, false}, {"replace", op_replace, false, false}, {"delete", op_delete, false, true},
    {"pack", op_pack, true, true},       {"widen", op_widen, true, true},       {"reindex", op_reindex, false, true},
};

// Runs the operation once without faults to learn the state after it.
std::vector<Rec> state_after(const Operation& op, const TempDir& dir) {
    const std::string path = dir.file("after.dbf");
    make_table(path);
    auto t = open_table(path, op.exclusive ? OpenMode::exclusive : OpenMode::shared);
    EXPECT_OK(op.run(*t));
    t.reset();
    return check_table(path, std::string(op.name) + " without faults");
}

}  // namespace

TEST(Crash, AFailedChangeLeavesATableThatOpensWhole) {
    for (const Operation& op : kOperations) {
        TempDir dir;
        const std::string pristine = dir.file("pristine.dbf");
        make_table(pristine);
        const std::vector<Rec> before = check_table(pristine, "pristine");
        const std::vector<Rec> after = state_after(op, dir);
        for (long n = 1;; ++n) {
            const std::string path = dir.file(testsupport::cat("t", n, ".dbf"));
            copy_table(pristine, path);
            FaultFs fs(n, FaultFs::Mode::fail);
            auto t = open_table(path, op.exclusive ? OpenMode::exclusive : OpenMode::shared, &fs);
            ASSERT_TRUE(t);
            Status s = op.run(*t);
            t.reset();
            const std::string when = std::string(op.name) + ", change " + std::to_string(n) + " failed";
            if (!fs.hit()) {
                EXPECT_OK(s) << op.name;
                EXPECT_GT(n, 3) << op.name << " makes hardly any change: the loop proves nothing";
                EXPECT_EQ(check_table(path, when), after);
                break;
            }
            EXPECT_FALSE(s.is_ok()) << when << ": a failed change must not report success";
            const std::vector<Rec> now = check_table(path, when);
            if (op.whole) EXPECT_TRUE(now == before || now == after) << when;
            else EXPECT_EQ(without(without_new(now, before), kTouched), without(before, kTouched)) << when;
            ASSERT_LT(n, 500) << op.name << " never ran through";
        }
    }
}

TEST(Crash, ASeatKilledInTheMiddleLeavesATableThatOpensWhole) {
    for (const char* mode : {"kill", "torn"}) {
        for (const Operation& op : kOperations) {
            if (std::string(op.name) == "reindex") continue;
            TempDir dir;
            const std::string pristine = dir.file("pristine.dbf");
            make_table(pristine);
            const std::vector<Rec> before = check_table(pristine, "pristine");
            const std::vector<Rec> after = state_after(op, dir);
            for (long n = 1;; ++n) {
                const std::string path = dir.file(testsupport::cat("t", n, ".dbf"));
                copy_table(pristine, path);
                pid_t seat = start_seat("crash", {path, op.name, std::to_string(n), mode});
                const int rc = wait_seat(seat);
                const std::string when = std::string(op.name) + ", seat killed (" + mode + ") at change " + std::to_string(n);
                if (rc == 0) {
                    EXPECT_GT(n, 3) << op.name << " makes hardly any change: the loop proves nothing";
                    EXPECT_EQ(check_table(path, when), after);
                    break;
                }
                ASSERT_EQ(rc, 128 + SIGKILL) << when;
                const std::vector<Rec> now = check_table(path, when);
                if (op.whole) EXPECT_TRUE(now == before || now == after) << when;
                else EXPECT_EQ(without(without_new(now, before), kTouched), without(before, kTouched)) << when;
                ASSERT_LT(n, 500) << op.name << " never ran through";
            }
        }
    }
}
