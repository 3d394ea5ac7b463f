#pragma once
// What the access layer's tests share: a scratch data directory laid out from the layouts,
// and other seats as real processes (the test binary run again with --seat ROLE ARGS).

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace support {

// A fresh directory under the system's temporary directory, removed when it goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Creates every table a data directory holds, empty, with its tags.
void lay_out_data_directory(const std::string& dir);

// A flag between seats: a file that one seat makes and another waits for.
void raise_flag(const std::string& path);
// Waits until the file exists; false after `limit_seconds` (a seat that never got there).
bool wait_for_flag(const std::string& path, double limit_seconds = 60);

// Another seat: this test binary run again with --seat ROLE ARGS.
class Seat {
public:
    Seat(const std::string& role, const std::vector<std::string>& args);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
    // Waits for the seat to end: its exit code, or 128 + the signal that ended it.
    int wait();
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// The roles a seat can play, registered by the test files before main runs.
using Role = std::function<int(const std::vector<std::string>&)>;
std::map<std::string, Role>& roles();
struct RegisterRole {
    RegisterRole(const std::string& name, Role role) { roles()[name] = std::move(role); }
};

// For main(): runs a seat's role when the command line asks for one; -1 otherwise.
int run_seat_if_asked(int argc, char** argv);

}  // namespace support
