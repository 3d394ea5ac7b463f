#include "seats.h"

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

extern char** environ;

namespace enginetest {
namespace {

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
int hold_record(char** a) {
    auto t = open_or_die(a[0], OpenMode::shared);
    if (auto s = t->go_to(uint32_t(std::stoul(a[1]))); !s) fail("go_to", s);
    if (auto s = t->lock_record(); !s) fail("lock_record", s);
    if (auto s = t->lock_header(); !s) fail("lock_header", s);
    touch(a[2]);
    wait_release(a[3]);
    (void)t->unlock();  // the process ends next, which lets go of it all the same
    return 0;
}

// hold-open <table> <shared|exclusive> <ready> <release>
int hold_open(char** a) {
    auto t = open_or_die(a[0], std::string(a[1]) == "exclusive" ? OpenMode::exclusive : OpenMode::shared);
    touch(a[2]);
    wait_release(a[3]);
    return 0;
}

// pack-when <table> <ready> <go>: holds the table exclusively and packs it when told.
int pack_when(char** a) {
    auto t = open_or_die(a[0], OpenMode::exclusive);
    touch(a[1]);
    wait_release(a[2]);
    if (auto s = t->pack(); !s) fail("pack", s);
    return 0;
}

// append <table> <seat> <n>: n records of this seat, each appended, locked and written.
int append(char** a) {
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
int crash(char** a) {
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

}  // namespace

void run_seat_if_asked(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != "--seat") return;
    const std::string action = argv[2];
    char** a = argv + 3;
    int rc = 3;
    if (action == "hold-record") rc = hold_record(a);
    else if (action == "hold-open") rc = hold_open(a);
    else if (action == "append") rc = append(a);
    else if (action == "pack-when") rc = pack_when(a);
    else if (action == "crash") rc = crash(a);
    std::fflush(nullptr);
    _exit(rc);
}

pid_t spawn_seat(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"/proc/self/exe", "--seat"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The binary's real path: /proc/self/exe would be the shell's in a spawned child.
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int wait_seat(pid_t pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return WEXITSTATUS(st);
}

void kill_seat(pid_t pid) { ::kill(pid, SIGKILL); }

int poll_seat(pid_t pid) {
    int st = 0;
    const pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == 0) return -1;
    if (r < 0) return -2;
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return WEXITSTATUS(st);
}

bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 12000; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void touch(const std::string& path) { std::ofstream(path).put('x'); }

}  // namespace enginetest
