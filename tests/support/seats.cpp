/*
 * Runs the test binary again as a child process playing a registered role, and collects how it
 * ended. start_seat builds the "--seat ROLE ARGS..." command line that run_seat_if_asked
 * recognises in the child. The parent then reaps the child with waitpid, directly or through a
 * Seat that remembers the decoded status.
 */
#include "seats.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

std::map<std::string, Role>& roles() {
    // Built on first use, so RegisterRole objects in other source files can fill it during static
    // initialisation in whatever order they run.
    static std::map<std::string, Role> r;
    return r;
}

int run_seat_if_asked(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != "--seat") return -1;
    auto it = roles().find(argv[2]);
    if (it == roles().end()) return 99;
    try {
        const int rc = it->second(std::vector<std::string>(argv + 3, argv + argc));
        std::fflush(nullptr);
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seat %s: %s\n", argv[2], e.what());
        return 98;
    }
}

pid_t start_seat(const std::string& role, const std::vector<std::string>& args) {
    std::vector<std::string> argv_s = {"/proc/self/exe", "--seat", role};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argv_s, which must be complete by now and stay unchanged until
    // posix_spawn returns.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The binary's real path: /proc/self/exe would be the shell's in a spawned child.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

namespace {

// A seat ended by SIGKILL (9) gives 137, the same as one that exits with 137.
int decode(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status); }

}  // namespace

int wait_seat(pid_t pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return decode(st);
}

int wait_seat_for(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const int rc = poll_seat(pid);
        // poll_seat's -2 (no such child) becomes -1 here, as in wait_seat, because -2 means a
        // timeout to this function's callers.
        if (rc != -1) return rc == -2 ? -1 : rc;
        if (std::chrono::steady_clock::now() > until) {
            kill_seat(pid);
            (void)wait_seat(pid);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int poll_seat(pid_t pid) {
    int st = 0;
    const pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == 0) return -1;
    if (r < 0) return -2;
    return decode(st);
}

void kill_seat(pid_t pid) { ::kill(pid, SIGKILL); }

Seat::Seat(const std::string& role, const std::vector<std::string>& args) : pid_(start_seat(role, args)) {
    if (pid_ < 0) throw std::runtime_error("cannot start a seat playing " + role);
}

Seat::~Seat() {
    // Once reaped, the process id may belong to another process, so a signal goes out only while
    // no status is held.
    if (pid_ > 0 && status_ < 0) {
        kill_seat(pid_);
        wait();
    }
}

int Seat::wait() {
    // waitpid reports a child's end only once, so the result is kept for later calls.
    if (status_ < 0) status_ = wait_seat(pid_);
    return status_;
}

void Seat::kill() {
    if (status_ < 0) kill_seat(pid_);
}

void raise_flag(const std::string& path) {
    // The temporary stream closes at the end of this statement, so the rename publishes a finished
    // file.
    std::ofstream(path + ".tmp") << "1";
    fs::rename(path + ".tmp", path);
}

bool wait_for_flag(const std::string& path, double limit_seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

}  // namespace testsupport
