// What one open keeps between calls, and what that must never cost another seat:
//  - a record-order walk reads the table file in chunks, not once per record, and still
//    returns exactly the live records, forward and backward, with or without an index;
//  - a scan (an export's walk) visits every live record, those appended during it too,
//    stops where its visit says, and ends at EOF with the error of a failed read;
//  - a reader keeping tree pages and a chunk of records sees a writer's change (a
//    replace, an append that splits pages, a deletion) at its very next call;
//  - two seats probing while a third appends find every record once it is written;
//  - an exclusive open marks its index dirty once, writes its pages at close or flush,
//    and a seat killed (kill -9) in the middle of such writes leaves every complete record
//    and an index found stale and rebuilt.
// The other seats are real processes: this binary again, in the roles below.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

#include "engine/cdx.h"
#include "engine/dbf.h"
#include "engine/table.h"
#include "faultfs.h"
#include "helpers.h"
#include "support/seats.h"

using namespace engine;
using namespace enginetest;
using namespace testsupport;

namespace {

std::string key(const char* prefix, int i) {
    char k[16];
    std::snprintf(k, sizeof k, "%s%03d", prefix, i % 1000);
    return k;
}

// `n` records: kodp1 K000.., kodp2 the thousands ("A000", "A001"), dist the number.
std::string make_table(const TempDir& dir, const std::string& name, int n, bool with_tags = true) {
    const std::string path = dir.file(name);
    EXPECT_OK(Table::create(path, distport_fields(), with_tags ? distport_tags() : std::vector<TagDef>{}));
    auto t = open_table(path, OpenMode::exclusive);
    for (int i = 0; i < n; ++i)
        add(*t, {{"kodp1", Value(key("K", i))}, {"kodp2", Value(key("A", i / 1000))}, {"dist", Value(double(i))}});
    EXPECT_OK(t->close());
    return path;
}

bool index_dirty_on_disk(const std::string& cdx_path) {
    const std::string b = read_bytes(cdx_path);
    return b.size() < cdx::kPageSize || b[cdx::kHdrDirty] != 0;
}

void wait_for_file(const std::string& f) {
    while (!std::filesystem::exists(f)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::unique_ptr<Table> open_or_exit(const std::string& path, OpenMode mode) {
    OpenOptions o;
    o.mode = mode;
    o.retry_seconds = 30;
    auto t = Table::open(path, o);
    if (!t) {
        std::fprintf(stderr, "open %s: %s\n", path.c_str(), t.status().message().c_str());
        _exit(2);
    }
    (*t)->set_retry(30);
    return std::move(*t);
}

[[noreturn]] void die(const std::string& what, const Status& s) {
    std::fprintf(stderr, "seat %d: %s: %s\n", int(getpid()), what.c_str(), s.message().c_str());
    _exit(2);
}

// private-writes <table> <ready> <flush-at|0>: opened exclusively, appends and fills
// records R00000, R00001 ... for ever. Says ready after 300; with flush-at, flushes after
// that many records, says ready and waits to be killed.
int private_writes(const std::vector<std::string>& a) {
    auto t = open_or_exit(a[0], OpenMode::exclusive);
    const int flush_at = std::stoi(a[2]);
    for (int i = 0;; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "%05d", i);
        if (auto s = t->append_blank(); !s) die("append_blank", s);
        if (auto s = t->replace({{"kodp1", Value(std::string("R") + k[0])}, {"kodp2", Value(k + 1)},
                                 {"dist", Value(double(i))}});
            !s)
            die("replace", s);
        if (flush_at && i + 1 == flush_at) {
            if (auto s = t->flush(); !s) die("flush", s);
            raise_flag(a[1]);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (!flush_at && i == 300) raise_flag(a[1]);
    }
}

// write-when <table> <go> <done>: once told, replaces record 5's kodp1 with Z005 and record
// 9's dist with 12345, appends
// 600 records N000.. (splitting the leaves other seats keep), deletes record 7.
int write_when(const std::vector<std::string>& a) {
    auto t = open_or_exit(a[0], OpenMode::shared);
    wait_for_file(a[1]);
    if (auto s = t->go_to(5); !s) die("go_to", s);
    if (auto s = t->lock_record(); !s) die("lock", s);
    if (auto s = t->replace("kodp1", Value("Z005")); !s) die("replace", s);
    if (auto s = t->go_to(9); !s) die("go_to", s);
    if (auto s = t->lock_record(); !s) die("lock", s);
    if (auto s = t->replace("dist", Value(12345.0)); !s) die("replace", s);
    for (int i = 0; i < 600; ++i) {
        if (auto s = t->append_blank(); !s) die("append", s);
        if (auto s = t->lock_record(); !s) die("lock", s);
        if (auto s = t->replace({{"kodp1", Value(key("N", i))}, {"kodp2", Value("NNNN")}, {"dist", Value(double(i))}}); !s)
            die("replace", s);
    }
    if (auto s = t->go_to(7); !s) die("go_to", s);
    if (auto s = t->lock_record(); !s) die("lock", s);
    if (auto s = t->delete_record(); !s) die("delete", s);
    (void)t->unlock();  // the process ends next, which lets go all the same
    raise_flag(a[2]);
    return 0;
}

// probe <table> <n>: keeps the table open in dist12's order and probes for the records
// S001 0000 .. S001 <n-1> another seat appends, each as soon as it is there, and for a
// random one of those found before. Ends 0 when it has found them all; 3 when a record
// found is wrong or one found before is gone; 4 when they are not all there in a minute.
int probe(const std::vector<std::string>& a) {
    auto t = open_or_exit(a[0], OpenMode::shared);
    if (auto s = t->set_order("dist12"); !s) die("set_order", s);
    const int n = std::stoi(a[1]);
    std::mt19937 rng{unsigned(getpid())};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto check = [&](int i) -> int {  // 1 found and right, 0 not there, -1 wrong
        char k[16];
        std::snprintf(k, sizeof k, "S001%04d", i);
        auto found = t->seek(k);
        if (!found) die("seek", found.status());
        if (!*found) return 0;
        return t->get("dist")->number() == i ? 1 : -1;
    };
    for (int next = 0; next < n;) {
        if (std::chrono::steady_clock::now() > deadline) return 4;
        const int got = check(next);
        if (got < 0) return 3;
        if (got == 0) continue;
        if (next > 0 && check(int(rng() % unsigned(next))) != 1) return 3;
        ++next;
    }
    return 0;
}

RegisterRole private_writes_role("private-writes", private_writes);
RegisterRole write_when_role("write-when", write_when);
RegisterRole probe_role("probe", probe);

// Reads of the table file a seat makes, through a FaultFs that only watches.
struct Watch {
    FaultFs fs;
    long table_reads = 0, index_writes = 0;
    Watch(const std::string& table, const std::string& index) {
        fs.before = [this, table, index](const FaultFs::Call& c) {
            if (c.kind == FaultFs::Call::Kind::read && c.path == table) ++table_reads;
            if (c.kind == FaultFs::Call::Kind::write && c.path == index) ++index_writes;
        };
    }
};

}  // namespace

TEST(RecordOrder, AWalkReadsChunksAndSkipsDeletedRecordsBothWays) {
    TempDir dir;
    for (bool with_tags : {true, false}) {
        SCOPED_TRACE(with_tags ? "indexed" : "no index");
        const std::string path = make_table(dir, with_tags ? "walk.dbf" : "bare.dbf", 5000, with_tags);
        std::vector<uint32_t> live;
        {
            auto t = open_table(path, OpenMode::exclusive);
            // Every third record, and a run of 1,200 (longer than a first chunk) deleted.
            for (uint32_t r = 1; r <= 5000; ++r) {
                if (r % 3 == 0 || (r > 2000 && r <= 3200) || r == 1 || r == 5000) {
                    ASSERT_OK(t->go_to(r));
                    ASSERT_OK(t->delete_record());
                } else {
                    live.push_back(r);
                }
            }
        }
        Watch w(path, dir.file(with_tags ? "walk.cdx" : "bare.cdx"));
        auto t = open_table(path, OpenMode::shared, &w.fs);
        std::vector<uint32_t> seen;
        for (Status s = t->go_top(); !t->eof(); s = t->skip()) {
            ASSERT_OK(s);
            ASSERT_EQ(t->get("dist")->number(), double(t->recno() - 1));
            seen.push_back(t->recno());
        }
        EXPECT_OK(t->move_error());
        EXPECT_EQ(seen, live);
        if (with_tags) {
            EXPECT_LT(w.table_reads, 20) << "a chunk of records serves many moves";
        }
        std::vector<uint32_t> back;
        for (Status s = t->go_bottom(); !t->eof() && !t->bof(); s = t->skip(-1)) {
            ASSERT_OK(s);
            back.push_back(t->recno());
        }
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, live);
        EXPECT_EQ(*t->count(), live.size());
    }
}

TEST(RecordOrder, AnotherSeatsWritesAreSeenAtTheNextSkip) {
    TempDir dir;
    for (bool with_tags : {true, false}) {
        SCOPED_TRACE(with_tags ? "indexed" : "no index");
        const std::string path = make_table(dir, with_tags ? "w.dbf" : "b.dbf", 40, with_tags);
        auto reader = open_table(path);
        auto writer = open_table(path);
        ASSERT_OK(reader->go_top());
        ASSERT_OK(reader->skip());  // on record 2, records 1..40 read
        ASSERT_OK(writer->go_to(3));
        ASSERT_OK(writer->lock_record());
        ASSERT_OK(writer->replace("kodp1", Value("Q003")));
        ASSERT_OK(writer->go_to(4));
        ASSERT_OK(writer->delete_record());
        ASSERT_OK(reader->skip());
        EXPECT_EQ(reader->recno(), 3u);
        EXPECT_EQ(*reader->get_raw("kodp1"), "Q003");
        ASSERT_OK(reader->skip());
        EXPECT_EQ(reader->recno(), 5u) << "record 4 was deleted meanwhile";
        ASSERT_OK(reader->go_to(40));
        add(*writer, {{"kodp1", Value("LAST")}});
        ASSERT_OK(reader->skip());
        ASSERT_FALSE(reader->eof()) << "the record appended is seen";
        EXPECT_EQ(reader->recno(), 41u);
        EXPECT_EQ(*reader->get_raw("kodp1"), "LAST");
        ASSERT_OK(writer->unlock());
    }
}

TEST(RecordOrder, AScanVisitsTheLiveRecordsAndThoseAppendedMeanwhile) {
    TempDir dir;
    const std::string path = make_table(dir, "s.dbf", 3000);
    auto writer = open_table(path);
    for (uint32_t r : {1u, 2u, 1500u, 3000u}) {
        ASSERT_OK(writer->go_to(r));
        ASSERT_OK(writer->delete_record());
    }
    FaultFs fs;
    bool failing = false;
    fs.refuse = [&](const FaultFs::Call& c) { return failing && c.kind == FaultFs::Call::Kind::read; };
    auto t = open_table(path, OpenMode::shared, &fs);
    std::vector<uint32_t> seen;
    ASSERT_OK(t->scan([&] {
        EXPECT_EQ(t->get("dist")->number(), double(t->recno() - 1));
        seen.push_back(t->recno());
        if (seen.size() == 10) add(*writer, {{"kodp1", Value("LATE")}, {"dist", Value(3000.0)}});
        return true;
    }));
    EXPECT_TRUE(t->eof());
    ASSERT_EQ(seen.size(), 3000u - 4u + 1u);
    EXPECT_EQ(seen.front(), 3u);
    EXPECT_EQ(seen.back(), 3001u) << "the record appended during the scan";

    seen.clear();
    ASSERT_OK(t->scan([&] {
        seen.push_back(t->recno());
        return t->recno() < 100;
    }));
    EXPECT_EQ(t->recno(), 100u) << "stopped on the record its visit said so";
    ASSERT_OK(t->skip());
    EXPECT_EQ(t->recno(), 101u);

    failing = true;
    EXPECT_FALSE(t->scan([] { return true; }).is_ok());
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(t->move_error().is_ok());
}

TEST(KeptPages, AReaderKeepingPagesSeesAWritersChangeAtOnce) {
    TempDir dir;
    const std::string path = make_table(dir, "d.dbf", 3000);
    auto reader = open_table(path);
    auto last = open_table(path);
    ASSERT_OK(reader->set_order("dist12"));
    for (int i = 0; i < 3000; i += 7) ASSERT_TRUE(*reader->seek(key("K", i) + key("A", i / 1000))) << i;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(*reader->seek(key("K", i) + "A000")) << i;  // records 1 to 20 found last
    auto scan = open_table(path);
    ASSERT_OK(scan->go_top());
    for (int i = 0; i < 3; ++i) ASSERT_OK(scan->skip());  // on record 4
    ASSERT_OK(last->go_to(3000));
    Seat writer("write-when", {path, dir.file("go"), dir.file("done")});
    raise_flag(dir.file("go"));
    ASSERT_TRUE(wait_for_flag(dir.file("done")));
    EXPECT_EQ(writer.wait(), 0);

    EXPECT_TRUE(*reader->seek("Z005"));
    EXPECT_EQ(reader->recno(), 5u);
    EXPECT_FALSE(*reader->seek("K004A000")) << "record 5's old key is gone";
    EXPECT_FALSE(*reader->seek("K006A000")) << "record 7 was deleted";
    EXPECT_TRUE(*reader->seek("K005A000"));
    ASSERT_TRUE(*reader->seek("K008A000"));
    EXPECT_EQ(reader->get("dist")->number(), 12345) << "record 9 as written, not as found before";
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(*reader->seek(key("N", i) + "NNNN")) << i;
        ASSERT_EQ(reader->get("dist")->number(), i);
    }
    EXPECT_EQ(*reader->count(), 3000u + 600u - 1u);
    EXPECT_EQ(walk(*reader, "dist21").size(), 3599u);

    ASSERT_OK(scan->skip());
    EXPECT_EQ(*scan->get_raw("kodp1"), "Z005");
    ASSERT_OK(scan->skip());
    ASSERT_OK(scan->skip());
    EXPECT_EQ(scan->recno(), 8u);
    ASSERT_OK(last->skip());
    EXPECT_EQ(last->recno(), 3001u) << "a record-order walk goes on into the appended records";
    EXPECT_EQ(*last->get_raw("kodp1"), "N000");
}

TEST(KeptPages, TwoSeatsProbingWhileAThirdAppendsFindEveryRecord) {
    TempDir dir;
    const std::string path = make_table(dir, "d.dbf", 2000);
    Seat p1("probe", {path, "1500"});
    Seat p2("probe", {path, "1500"});
    Seat appender("append", {path, "1", "1500"});
    EXPECT_EQ(appender.wait(), 0);
    EXPECT_EQ(p1.wait(), 0);
    EXPECT_EQ(p2.wait(), 0);
}

TEST(PrivateWrites, AnExclusiveOpenMarksItsIndexDirtyOnceAndWritesItAtClose) {
    TempDir dir;
    const std::string path = make_table(dir, "p.dbf", 0);
    const std::string index = dir.file("p.cdx");
    Watch w(path, index);
    auto t = open_table(path, OpenMode::exclusive, &w.fs);
    for (int i = 0; i < 500; ++i)
        add(*t, {{"kodp1", Value(key("P", i))}, {"kodp2", Value(key("B", i / 1000))}, {"dist", Value(double(i))}});
    ASSERT_OK(t->set_order("dist12"));
    EXPECT_TRUE(*t->seek("P250"));
    EXPECT_EQ(t->get("dist")->number(), 250);
    EXPECT_EQ(w.index_writes, 1) << "the dirty mark, once";
    EXPECT_TRUE(index_dirty_on_disk(index));

    ASSERT_OK(t->flush());
    EXPECT_FALSE(index_dirty_on_disk(index));
    const long after_flush = w.index_writes;
    ASSERT_OK(t->go_to(3));
    ASSERT_OK(t->replace("kodp1", Value("X003")));
    EXPECT_EQ(w.index_writes, after_flush + 1);
    EXPECT_TRUE(index_dirty_on_disk(index));
    ASSERT_OK(t->close());
    EXPECT_FALSE(index_dirty_on_disk(index));

    // What was written at close is the index itself: read as it is, not rebuilt.
    const std::string written = read_bytes(index);
    auto s = open_table(path);
    EXPECT_EQ(walk(*s, "dist12").size(), 500u);
    EXPECT_EQ(walk(*s, "dist21").size(), 500u);
    ASSERT_OK(s->set_order("dist12"));
    EXPECT_TRUE(*s->seek("X003"));
    EXPECT_FALSE(*s->seek("P002")) << "record 3's old key";
    EXPECT_TRUE(*s->seek("P499"));
    EXPECT_EQ(read_bytes(index), written);
    auto f = FileSystem::os().open(index, OpenFor::read, false);
    ASSERT_OK(f);
    auto h = cdx::read_header(**f, index);
    ASSERT_OK(h);
    for (size_t i = 0; i < h->tags.size(); ++i) EXPECT_OK(cdx::Tree(**f, *h, i, index).verify());
}

TEST(PrivateWrites, HeldAppendsAreCountedAtFlushAndAKilledSeatsWholeOnesAtTheNextOpen) {
    TempDir dir;
    const std::string path = make_table(dir, "h.dbf", 10);
    auto header_count = [](const std::string& bytes) {
        return dbf::get_u32(reinterpret_cast<const uint8_t*>(bytes.data()) + dbf::kOffCount);
    };
    auto t = open_table(path, OpenMode::exclusive);
    for (int i = 10; i < 15; ++i)
        add(*t, {{"kodp1", Value(key("K", i))}, {"kodp2", Value("A000")}, {"dist", Value(double(i))}});
    EXPECT_EQ(t->record_count(), 15u);
    auto beyond = t->records_beyond_count();
    ASSERT_TRUE(beyond);
    EXPECT_EQ(*beyond, 0u);
    // What a seat killed now leaves behind: the files as they are.
    const std::string left = read_bytes(path), left_index = read_bytes(dir.file("h.cdx"));
    EXPECT_EQ(header_count(left), 10u) << "the count waits for the flush";
    ASSERT_OK(t->flush());
    EXPECT_EQ(header_count(read_bytes(path)), 15u);
    ASSERT_OK(t->close());

    const size_t rl = dbf::get_u16(reinterpret_cast<const uint8_t*>(left.data()) + dbf::kOffRecordLen);
    struct Case {
        const char* name;
        size_t cut;  // bytes taken off the end: the 0x1A and part of the last record
        uint32_t records;
    } cases[] = {{"whole", 0, 15}, {"last cut short", 1 + rl / 2, 14}, {"last one byte short", 2, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = dir.file(std::string("k") + std::to_string(c.records) + "_" + std::to_string(c.cut));
        write_bytes(stem + ".dbf", left.substr(0, left.size() - c.cut));
        write_bytes(stem + ".cdx", left_index);
        auto k = open_table(stem + ".dbf");
        ASSERT_TRUE(k);
        EXPECT_EQ(k->record_count(), c.records);
        EXPECT_EQ(header_count(read_bytes(stem + ".dbf")), c.records) << "set right at the open";
        EXPECT_EQ(read_bytes(stem + ".dbf").size(), left.size() - 1 - (c.records == 15 ? 0 : rl) + 1);
        EXPECT_EQ(walk(*k, "dist12").size(), c.records);
        ASSERT_OK(k->go_to(c.records));
        EXPECT_EQ(k->get("dist")->number(), double(c.records - 1));
        EXPECT_FALSE(index_dirty_on_disk(stem + ".cdx")) << "found stale and rebuilt";
    }
}

TEST(PrivateWrites, ASeatKilledInTheMiddleLeavesEveryRecordAndAnIndexRebuilt) {
    TempDir dir;
    std::mt19937 rng(15);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string name = "k";
        name += std::to_string(round);
        const std::string path = make_table(dir, name + ".dbf", 0);
        const std::string index = dir.file(name + ".cdx");
        const std::string ready = dir.file(name + ".ready");
        // Round 3 flushes after 700 records and is killed after that.
        const bool flushed = round == 3;
        Seat seat("private-writes", {path, ready, flushed ? "700" : "0"});
        ASSERT_TRUE(wait_for_flag(ready));
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 40));
        seat.kill();
        EXPECT_EQ(seat.wait(), 128 + SIGKILL);
        EXPECT_EQ(index_dirty_on_disk(index), !flushed);

        auto t = open_table(path);
        ASSERT_TRUE(t);
        const uint32_t n = t->record_count();
        EXPECT_GE(n, flushed ? 700u : 301u);
        // Every record is whole, but for a last one appended and not yet filled.
        uint32_t whole = 0;
        for (Status s = t->go_top(); !t->eof(); s = t->skip()) {
            ASSERT_OK(s);
            char k[16];
            std::snprintf(k, sizeof k, "%05u", t->recno() - 1);
            if (t->recno() == n && *t->get_raw("kodp1") == "    ") continue;
            ASSERT_EQ(*t->get_raw("kodp1"), std::string("R") + k[0] + "  ");
            ASSERT_EQ(*t->get_raw("kodp2"), std::string(k + 1));
            ASSERT_EQ(t->get("dist")->number(), double(t->recno() - 1));
            ++whole;
        }
        EXPECT_GE(whole, n - 1);
        EXPECT_EQ(walk(*t, "dist12").size(), n);
        EXPECT_EQ(walk(*t, "dist21").size(), n);
        ASSERT_OK(t->set_order("dist21"));
        for (uint32_t r = 1; r <= whole; r += 37) {
            char k[16];
            std::snprintf(k, sizeof k, "%05u", r - 1);
            ASSERT_TRUE(*t->seek(std::string(k + 1) + "R" + k[0])) << r;
            ASSERT_EQ(t->recno(), r);
        }
        EXPECT_FALSE(index_dirty_on_disk(index)) << "found stale and rebuilt";
    }
}
