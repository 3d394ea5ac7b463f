#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/table.h"
#include "faultfs.h"
#include "support/seats.h"

// The roles the engine's seat tests play: open a table, hold what they were asked to hold,
// say so through a flag file and let go when the release flag appears.

namespace enginetest {
namespace {

using testsupport::raise_flag;

using namespace engine;

[[noreturn]] void fail(const std::string& what, const Status& s) {
    std::fprintf(stderr, "seat %d: %s: %s\n", int(getpid()), what.c_str(), s.message().c_str());
    std::fflush(stderr);
    _exit(2);
}

std::unique_ptr<Table> open_or_die(const std::string& path, OpenMode mode, FileSystem* fs = nullptr, double retry = 30) {
    OpenOptions o;
    o.mode = mode;
    o.retry_seconds = retry;
    o.fs = fs;
    auto t = Table::open(path, o);
    if (!t) fail("open " + path, t.status());
    (*t)->set_retry(retry);
    return std::move(*t);
}

void wait_release(const std::string& file) {
    while (!std::filesystem::exists(file)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// hold-record <table> <recno> <ready> <release>: locks a record and the header.
int hold_record(const std::vector<std::string>& a) {
    auto t = open_or_die(a[0], OpenMode::shared);
    if (auto s = t->go_to(uint32_t(std::stoul(a[1]))); !s) fail("go_to", s);
    if (auto s = t->lock_record(); !s) fail("lock_record", s);
    if (auto s = t->lock_header(); !s) fail("lock_header", s);
    raise_flag(a[2]);
    wait_release(a[3]);
    (void)t->unlock();  // the process ends next, which lets go of it all the same
    return 0;
}

// hold-open <table> <shared|exclusive> <ready> <release>
int hold_open(const std::vector<std::string>& a) {
    auto t = open_or_die(a[0], std::string(a[1]) == "exclusive" ? OpenMode::exclusive : OpenMode::shared);
    raise_flag(a[2]);
    wait_release(a[3]);
    return 0;
}

// pack-when <table> <ready> <go>: holds the table exclusively and packs it when told.
int pack_when(const std::vector<std::string>& a) {
    auto t = open_or_die(a[0], OpenMode::exclusive);
    raise_flag(a[1]);
    wait_release(a[2]);
    if (auto s = t->pack(); !s) fail("pack", s);
    return 0;
}

// append <table> <seat> <n>: n records of this seat, each appended, locked and written.
int append(const std::vector<std::string>& a) {
    auto t = open_or_die(a[0], OpenMode::shared);
    const int seat = std::stoi(a[1]), n = std::stoi(a[2]);
    char k1[16], k2[16];
    std::snprintf(k1, sizeof k1, "S%03d", seat);
    for (int i = 0; i < n; ++i) {
        std::snprintf(k2, sizeof k2, "%04d", i);
        if (auto s = t->append_blank(); !s) fail("append_blank", s);
        if (auto s = t->lock_record(); !s) fail("lock_record", s);
        if (auto s = t->replace({{"kodp1", Value(k1)}, {"kodp2", Value(k2)}, {"dist", Value(double(i))}}); !s)
            fail("replace", s);
        if (auto s = t->unlock(); !s) fail("unlock", s);
    }
    return 0;
}

// crash <table> <operation> <n> <kill|torn>: does the operation with the seat killed at
// its nth change of a file. Ends normally when the operation made fewer changes.
int crash(const std::vector<std::string>& a) {
    FaultFs fs(std::stol(a[2]), std::string(a[3]) == "torn" ? FaultFs::Mode::torn_kill : FaultFs::Mode::kill);
    const std::string op = a[1];
    const bool excl = op == "pack" || op == "widen";
    auto t = open_or_die(a[0], excl ? OpenMode::exclusive : OpenMode::shared, &fs);
    Status s;
    if (op == "append") {
        s = t->append_blank();
        if (s) s = t->lock_record();
        if (s) s = t->replace({{"kodp1", Value("NEW1")}, {"kodp2", Value("XXXX")}, {"dist", Value(5.0)}});
    } else if (op == "replace") {
        s = t->set_order("dist12");
        auto f = t->seek("K005");
        if (!f || !*f) fail("seek", f.status());
        s = t->lock_record();
        if (s) s = t->replace("kodp1", Value("Z005"));
    } else if (op == "delete") {
        s = t->go_to(3);
        if (s) s = t->delete_record();
    } else if (op == "pack") {
        s = t->pack();
    } else if (op == "widen") {
        s = t->change_structure({{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 7, 1}, {"grt", 'N', 7, 0}});
    }
    if (!s) fail(op, s);
    return 0;
}

testsupport::RegisterRole hold_record_role("hold-record", hold_record);
testsupport::RegisterRole hold_open_role("hold-open", hold_open);
testsupport::RegisterRole append_role("append", append);
testsupport::RegisterRole pack_when_role("pack-when", pack_when);
testsupport::RegisterRole crash_role("crash", crash);

}  // namespace
}  // namespace enginetest
