// Several seats on one table. Within this process two opens are two seats; the other
// tests run real processes (this binary again, see seats.h):
//  - seat 2 asks for record 1, which seat 1 holds: refused with 109, then, waiting with
//    the engine's retry, it gets the record once seat 1 lets go;
//  - the lock bytes are the ones docs/table-engine.md sets out, as another program sees
//    them on the table file; a record held never keeps another seat from appending or
//    from locking any other record;
//  - a seat killed while it holds a record and the header leaves both free;
//  - four seats append 500 records each to one indexed table: 2,000 records, each found
//    in every tag;
//  - a seat opens the table again and again while another appends: it always opens,
//    and the count it sees never goes back;
//  - seat 2 waits to open a table that seat 1 holds exclusively and packs: seat 2 gets
//    the packed file, not the one renamed over;
//  - an exclusive open is refused (1705) while a seat has the table open shared, and a
//    shared open (108) while a seat has it exclusively.
#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <unistd.h>

#include "engine/table.h"
#include "engine/workspace.h"
#include "faultfs.h"
#include "helpers.h"
#include "support/seats.h"

using namespace engine;
using namespace enginetest;
using namespace testsupport;

namespace {

std::string make_distport(const TempDir& dir, int records) {
    const std::string path = dir.file("distport.dbf");
    EXPECT_OK(Table::create(path, distport_fields(), distport_tags()));
    auto t = open_table(path);
    for (int i = 0; i < records; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "K%03d", i);
        add(*t, {{"kodp1", Value(k)}, {"kodp2", Value("AAAA")}, {"dist", Value(double(i))}});
    }
    return path;
}

// The lock bytes of docs/table-engine.md, written out here rather than taken from the
// engine: the test checks the engine against the document.
constexpr uint64_t kHeaderByte = 0x7FFFFFFE, kOpenByte = 0x80000000, kWriteByte = 0x80000001;
uint64_t record_byte(uint32_t recno) { return kHeaderByte - recno; }

// A lock byte of a file as another program sees it: 'X' held exclusively, 'S' shared,
// '-' free. Asked through a descriptor of its own, which holds no lock.
char lock_on(const std::string& path, uint64_t byte) {
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) return '?';
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(byte);
    fl.l_len = 1;
    const int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    if (rc != 0) return '?';
    return fl.l_type == F_UNLCK ? '-' : fl.l_type == F_RDLCK ? 'S' : 'X';
}

}  // namespace

TEST(LockBytes, AreTheDocumentedOnesOnTheTableFile) {
    TempDir dir;
    const std::string path = make_distport(dir, 3);
    FaultFs fs;
    // The write byte as it is while a call reads or writes the table file.
    std::string during;
    fs.before = [&](const FaultFs::Call& c) {
        if (c.kind != FaultFs::Call::Kind::lock && c.path == path) during += lock_on(path, kWriteByte);
    };
    auto a = open_table(path, OpenMode::shared, &fs);
    EXPECT_EQ(lock_on(path, kOpenByte), 'S');
    EXPECT_EQ(lock_on(path, kWriteByte), '-') << "held only within a call";

    during.clear();
    ASSERT_OK(a->go_to(2));
    EXPECT_NE(during, "");
    EXPECT_EQ(during.find_first_not_of('S'), std::string::npos) << "a read takes it shared: " << during;
    during.clear();
    ASSERT_OK(a->append_blank());
    EXPECT_NE(during, "");
    EXPECT_EQ(during.find_first_not_of('X'), std::string::npos) << "a write takes it exclusively: " << during;
    fs.before = nullptr;

    for (uint32_t n : {1u, 2u, 4u}) {
        ASSERT_OK(a->go_to(n));
        ASSERT_OK(a->lock_record());
        for (uint32_t m = 1; m <= 4; ++m)
            EXPECT_EQ(lock_on(path, record_byte(m)), m == n ? 'X' : '-') << "record " << m << " while " << n << " is held";
        EXPECT_EQ(lock_on(path, kHeaderByte), '-') << "record " << n;
    }
    ASSERT_OK(a->lock_header());
    EXPECT_EQ(lock_on(path, kHeaderByte), 'X');
    ASSERT_OK(a->unlock());
    for (uint64_t byte : {kHeaderByte, record_byte(1), record_byte(4), kWriteByte})
        EXPECT_EQ(lock_on(path, byte), '-') << std::hex << byte;
    a.reset();
    EXPECT_EQ(lock_on(path, kOpenByte), '-');

    auto alone = open_table(path, OpenMode::exclusive);
    EXPECT_EQ(lock_on(path, kOpenByte), 'X');
}

TEST(LockBytes, ARecordHeldNeverKeepsAnotherSeatFromAppendingOrFromOtherRecords) {
    TempDir dir;
    const std::string path = make_distport(dir, 4);
    for (uint32_t held : {1u, 2u, 4u}) {
        SCOPED_TRACE("record " + std::to_string(held) + " held");
        auto a = open_table(path);
        auto b = open_table(path);
        ASSERT_OK(a->go_to(held));
        ASSERT_OK(a->lock_record());
        for (uint32_t m = 1; m <= 4; ++m) {
            ASSERT_OK(b->go_to(m));
            if (m == held) {
                EXPECT_EQ(b->lock_record().errnum(), 109);
                continue;
            }
            EXPECT_OK(b->lock_record()) << "record " << m;
        }
        const uint32_t before = b->record_count();
        EXPECT_OK(b->append_blank());
        EXPECT_EQ(b->record_count(), before + 1);
        EXPECT_OK(b->lock_record()) << "the appended record";
        ASSERT_OK(b->unlock());
        ASSERT_OK(a->unlock());
    }
    // The header held: appends wait, records do not.
    auto a = open_table(path);
    auto b = open_table(path);
    ASSERT_OK(a->lock_header());
    EXPECT_EQ(b->append_blank().errnum(), 108);
    for (uint32_t m = 1; m <= 4; ++m) {
        ASSERT_OK(b->go_to(m));
        EXPECT_OK(b->lock_record()) << "record " << m << " while the header is held";
    }
}

TEST(SeatsInProcess, LocksAndOpenModesAreRefusedWithTheirNumbers) {
    TempDir dir;
    const std::string path = make_distport(dir, 3);
    auto a = open_table(path);
    auto b = open_table(path);
    ASSERT_OK(a->go_to(1));
    ASSERT_OK(a->lock_record());
    EXPECT_TRUE(a->record_locked());
    ASSERT_OK(b->go_to(1));
    Status s = b->lock_record();
    EXPECT_EQ(s.errnum(), 109);
    EXPECT_NE(s.message().find(path), std::string::npos);
    EXPECT_FALSE(b->record_locked());
    // Locking another record releases the first: one record lock per table and seat.
    ASSERT_OK(a->go_to(2));
    ASSERT_OK(a->lock_record());
    ASSERT_OK(b->go_to(1));
    EXPECT_OK(b->lock_record());
    ASSERT_OK(b->go_to(2));
    EXPECT_EQ(b->lock_record().errnum(), 109);
    ASSERT_OK(a->unlock());
    EXPECT_OK(b->lock_record());
    ASSERT_OK(b->unlock());

    // The header: an append at another seat is refused while it is held.
    ASSERT_OK(a->lock_header());
    EXPECT_EQ(b->append_blank().errnum(), 108);
    EXPECT_EQ(b->record_count(), 3u) << "a refused append adds nothing";
    ASSERT_OK(a->append_blank()) << "the seat that holds the header appends";
    ASSERT_OK(a->unlock());
    ASSERT_OK(b->append_blank());
    EXPECT_EQ(b->record_count(), 5u) << "the count is the header's as it is now";

    // Open modes.
    OpenOptions ex;
    ex.mode = OpenMode::exclusive;
    auto refused = Table::open(path, ex);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.status().errnum(), 1705);
    a.reset();
    b.reset();
    auto alone = Table::open(path, ex);
    ASSERT_OK(alone);
    EXPECT_TRUE((*alone)->record_locked()) << "an exclusive open counts as locked";
    auto shared = Table::open(path);
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.status().errnum(), 108);
}

TEST(SeatsInProcess, TheRetryWaitsUntilTheOtherSeatLetsGo) {
    TempDir dir;
    const std::string path = make_distport(dir, 2);
    auto a = open_table(path);
    // Seat a lets go once seat b has been refused twice, within b's waiting lock.
    FaultFs fs;
    int refused = 0;
    fs.after = [&](const FaultFs::Call& c, const Status& answer) {
        if (c.kind == FaultFs::Call::Kind::lock && answer.code() == Code::in_use && ++refused == 2) {
            EXPECT_OK(a->unlock());
        }
    };
    auto b = open_table(path, OpenMode::shared, &fs);
    ASSERT_OK(a->go_to(2));
    ASSERT_OK(a->lock_record());
    ASSERT_OK(b->go_to(2));
    b->set_retry(60);
    EXPECT_OK(b->lock_record());
    EXPECT_EQ(refused, 2);
}

TEST(SeatsInProcess, EveryOpenSeesAnotherSeatsWritesAtItsNextCall) {
    TempDir dir;
    const std::string path = make_distport(dir, 2);
    auto a = open_table(path);
    auto b = open_table(path);
    ASSERT_OK(b->set_order("dist12"));
    ASSERT_OK(a->go_to(1));
    ASSERT_OK(a->lock_record());
    ASSERT_OK(a->replace("kodp1", Value("QQQQ")));
    ASSERT_OK(a->unlock());
    add(*a, {{"kodp1", Value("RRRR")}});
    EXPECT_TRUE(*b->seek("QQQQ"));
    EXPECT_TRUE(*b->seek("RRRR"));
    EXPECT_EQ(b->record_count(), 3u);
    ASSERT_OK(b->go_to(1));
    ASSERT_OK(a->delete_record());  // a is on its appended record 3
    ASSERT_OK(b->go_bottom());
    EXPECT_EQ(b->recno(), 1u) << "QQQQ is last now that RRRR is deleted";
}

TEST(SeatsProcesses, ASeatWaitsForARecordHeldByAnotherProcess) {
    TempDir dir;
    const std::string path = make_distport(dir, 3);
    pid_t seat1 = start_seat("hold-record", {path, "1", dir.file("ready"), dir.file("release")});
    ASSERT_TRUE(wait_for_flag(dir.file("ready")));
    auto t = open_table(path);
    ASSERT_OK(t->go_to(1));
    EXPECT_EQ(t->lock_record().errnum(), 109);
    EXPECT_EQ(t->append_blank().errnum(), 108);
    // The record can still be read while it is locked.
    EXPECT_EQ(t->get("kodp1")->text(), "K000");
    ASSERT_OK(t->go_to(2));
    EXPECT_OK(t->lock_record()) << "other records are free";
    ASSERT_OK(t->go_to(1));
    raise_flag(dir.file("release"));
    t->set_retry(60);
    EXPECT_OK(t->lock_record());
    EXPECT_EQ(wait_seat(seat1), 0);
}

TEST(SeatsProcesses, AKilledSeatsLocksAreReleased) {
    TempDir dir;
    const std::string path = make_distport(dir, 3);
    pid_t seat1 = start_seat("hold-record", {path, "2", dir.file("ready"), dir.file("never")});
    ASSERT_TRUE(wait_for_flag(dir.file("ready")));
    auto t = open_table(path);
    ASSERT_OK(t->go_to(2));
    EXPECT_EQ(t->lock_record().errnum(), 109);
    kill_seat(seat1);
    EXPECT_EQ(wait_seat(seat1), 128 + SIGKILL);
    EXPECT_OK(t->lock_record());
    EXPECT_OK(t->append_blank());
}

TEST(SeatsProcesses, FourSeatsAppendingLeaveEveryRecordInEveryTag) {
    TempDir dir;
    const std::string path = make_distport(dir, 0);
    constexpr int kSeats = 4, kEach = 500;
    std::vector<pid_t> seats;
    for (int s = 0; s < kSeats; ++s) seats.push_back(start_seat("append", {path, std::to_string(s), std::to_string(kEach)}));
    for (pid_t p : seats) EXPECT_EQ(wait_seat(p), 0);
    auto t = open_table(path);
    EXPECT_EQ(t->record_count(), uint32_t(kSeats * kEach));
    EXPECT_EQ(*t->count(), uint32_t(kSeats * kEach));
    for (const char* tag : {"dist12", "dist21"}) EXPECT_EQ(walk(*t, tag).size(), size_t(kSeats * kEach)) << tag;
    ASSERT_OK(t->set_order("dist12"));
    for (int s = 0; s < kSeats; ++s)
        for (int i = 0; i < kEach; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "S%03d%04d", s, i);
            ASSERT_TRUE(*t->seek(key)) << key;
            ASSERT_EQ(t->get("dist")->number(), i);
        }
    ASSERT_OK(t->set_order("dist21"));
    ASSERT_TRUE(*t->seek("0499S003"));
}

TEST(SeatsProcesses, OpeningWhileAnotherSeatAppendsAlwaysSucceeds) {
    TempDir dir;
    const std::string path = make_distport(dir, 0);
    pid_t seat = start_seat("append", {path, "1", "1500"});
    uint32_t last = 0;
    int opens = 0, rc = -1;
    while ((rc = poll_seat(seat)) == -1) {
        auto t = Table::open(path);
        ASSERT_OK(t) << "open number " << opens;
        const uint32_t n = (*t)->record_count();
        EXPECT_GE(n, last);
        last = n;
        ASSERT_OK((*t)->go_bottom());
        if (n > 0) {
            EXPECT_FALSE((*t)->eof());
        }
        ++opens;
    }
    EXPECT_EQ(rc, 0);
    EXPECT_GT(opens, 0);
    auto t = open_table(path);
    EXPECT_EQ(t->record_count(), 1500u);
}

TEST(SeatsProcesses, ASeatWaitingToOpenGetsThePackedFile) {
    TempDir dir;
    const std::string path = make_distport(dir, 10);
    {
        auto t = open_table(path);
        for (uint32_t r : {2u, 4u, 6u}) {
            ASSERT_OK(t->go_to(r));
            ASSERT_OK(t->delete_record());
        }
    }
    pid_t seat = start_seat("pack-when", {path, dir.file("ready"), dir.file("go")});
    ASSERT_TRUE(wait_for_flag(dir.file("ready")));
    // The packing seat is let go once the waiter holds the old file and has been refused
    // its open byte: the file it holds is then renamed over while it waits.
    FaultFs fs;
    bool let_go = false;
    fs.after = [&](const FaultFs::Call& c, const Status& answer) {
        if (!let_go && c.kind == FaultFs::Call::Kind::lock && c.path == path && answer.code() == Code::in_use) {
            let_go = true;
            raise_flag(dir.file("go"));
        }
    };
    OpenOptions o;
    o.retry_seconds = 60;
    o.fs = &fs;
    auto opened = Table::open(path, o);
    EXPECT_TRUE(let_go);
    EXPECT_EQ(wait_seat(seat), 0);
    ASSERT_OK(opened);
    Table& t = **opened;
    EXPECT_EQ(t.record_count(), 7u) << "the file as packed";
    ASSERT_OK(t.set_order("dist12"));
    ASSERT_TRUE(*t.seek("K009"));
    EXPECT_EQ(t.recno(), 7u);
    EXPECT_FALSE(*t.seek("K001"));
}

TEST(SeatsProcesses, ExclusiveAndSharedOpensRefuseEachOther) {
    TempDir dir;
    const std::string path = make_distport(dir, 1);
    struct Case {
        const char* holder;
        OpenMode asked;
        int errnum;
    } cases[] = {{"shared", OpenMode::exclusive, 1705}, {"exclusive", OpenMode::shared, 108},
                 {"exclusive", OpenMode::exclusive, 1705}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string ready = dir.file("ready" + std::to_string(n)), release = dir.file("release" + std::to_string(n));
        ++n;
        pid_t seat = start_seat("hold-open", {path, c.holder, ready, release});
        ASSERT_TRUE(wait_for_flag(ready));
        OpenOptions o;
        o.mode = c.asked;
        auto t = Table::open(path, o);
        ASSERT_FALSE(t) << c.holder;
        EXPECT_EQ(t.status().errnum(), c.errnum) << c.holder;
        raise_flag(release);
        EXPECT_EQ(wait_seat(seat), 0);
        o.retry_seconds = 60;
        EXPECT_OK(Table::open(path, o)) << "free again once the other seat closed it";
    }
    // Two shared seats are fine.
    pid_t seat = start_seat("hold-open", {path, "shared", dir.file("r"), dir.file("go")});
    ASSERT_TRUE(wait_for_flag(dir.file("r")));
    EXPECT_OK(Table::open(path));
    raise_flag(dir.file("go"));
    EXPECT_EQ(wait_seat(seat), 0);
}

TEST(Workspace, AliasesDefaultToTheStemAndGiveWAreaWhenTaken) {
    TempDir dir;
    ASSERT_OK(Table::create(dir.file("terms.dbf"), {{"kod", 'C', 9, 0}}));
    std::filesystem::create_directory(dir.path() / "other");
    ASSERT_OK(Table::create(dir.file("other/terms.dbf"), {{"kod", 'C', 9, 0}}));
    Workspace ws;
    EXPECT_EQ(ws.lowest_free(11), 11);
    auto a = ws.use(11, dir.file("terms.dbf"), {});
    ASSERT_OK(a);
    EXPECT_EQ(*a, "terms");
    EXPECT_EQ(ws.lowest_free(11), 12);
    auto b = ws.use(12, dir.file("other/terms.dbf"), {});
    ASSERT_OK(b);
    EXPECT_EQ(*b, "W12");
    EXPECT_EQ(ws.area_of("TERMS"), 11);
    ASSERT_OK(ws.select("Terms"));
    EXPECT_EQ(ws.selected(), 11);
    EXPECT_EQ(ws.current(), ws.table(11));
    EXPECT_OK(ws.select(40)) << "an empty area may be selected";
    EXPECT_EQ(ws.current(), nullptr);
    EXPECT_EQ(ws.select("nosuch").code(), Code::not_found);
    auto c = ws.use(13, dir.file("terms.dbf"), {}, "mine");
    ASSERT_OK(c);
    EXPECT_EQ(*c, "mine");
    EXPECT_EQ(*ws.use(14, dir.file("other/terms.dbf"), {}, "MINE"), "W14") << "an alias in use, in any case";
    EXPECT_EQ(ws.highest_free(), Workspace::kMaxArea);
    ASSERT_OK(ws.close("terms"));
    EXPECT_EQ(ws.table("terms"), nullptr);
    EXPECT_EQ(ws.lowest_free(11), 11);
}

// Seat a has written its appended record but not yet its count when seat b opens the
// table: b waits for a's write to end and sees the new count, never a record beyond it.
TEST(SeatsInProcess, AnOpenDuringAnotherSeatsAppendSeesTheAppendWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = make_distport(dir, 2);
    FaultFs fs_a;
    auto a = open_table(path, OpenMode::shared, &fs_a);
    std::promise<void> b_waits;
    std::atomic<bool> told{false};
    auto tell = [&] {
        if (!told.exchange(true)) b_waits.set_value();
    };
    Result<std::unique_ptr<Table>> b = Status::error(Code::invalid, "not opened");
    std::thread other;
    bool paused = false;
    fs_a.before = [&](const FaultFs::Call& c) {
        if (paused || c.kind != FaultFs::Call::Kind::write || c.offset > 4 || c.offset + c.size <= 4 || c.path != path) return;
        paused = true;
        other = std::thread([&] {
            FaultFs fs_b;
            fs_b.after = [&](const FaultFs::Call& l, const Status& answer) {
                if (l.kind == FaultFs::Call::Kind::lock && l.offset == kWriteByte && answer.code() == Code::in_use) tell();
            };
            OpenOptions o;
            o.fs = &fs_b;
            o.retry_seconds = 30;
            b = Table::open(path, o);
            tell();
        });
        b_waits.get_future().wait_for(std::chrono::seconds(20));
    };
    add(*a, {{"kodp1", Value("NEW1")}, {"kodp2", Value("AAAA")}, {"dist", Value(7.0)}});
    ASSERT_TRUE(paused);
    other.join();
    ASSERT_TRUE(b) << b.status().message();
    EXPECT_EQ((*b)->record_count(), 3u);
}
