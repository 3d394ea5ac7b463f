#pragma once
// Other seats as real processes: the test binary run again with "--seat ROLE ARGS...".
// Roles are registered by the test files before main runs; seats tell each other what they
// have reached through flag files.

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

using Role = std::function<int(const std::vector<std::string>&)>;
std::map<std::string, Role>& roles();
struct RegisterRole {
    RegisterRole(const std::string& name, Role role) { roles()[name] = std::move(role); }
};

// For main(): when the command line asks for a seat, plays its role and returns its exit
// code (99 for an unknown role, 98 when the role threw); -1 otherwise.
int run_seat_if_asked(int argc, char** argv);

// Starts this binary as a seat playing ROLE; its process id, or -1 when it cannot start.
pid_t start_seat(const std::string& role, const std::vector<std::string>& args);
// Waits for a seat to end: its exit code, or 128 + the signal that ended it; -1 when there
// is no such child.
int wait_seat(pid_t pid);
// The same, for at most SECONDS: a seat still running then is killed and -2 returned (a
// seat that waits for ever on another is a fault the test reports, not a hang).
int wait_seat_for(pid_t pid, double seconds);
// As wait_seat for a seat that has ended; -1 while it runs, -2 when there is no such child.
int poll_seat(pid_t pid);
void kill_seat(pid_t pid);

// A seat owned by the test: killed and reaped if it still runs when the object goes.
class Seat {
public:
    Seat(const std::string& role, const std::vector<std::string>& args);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
    int wait();
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// A flag between seats: a file that one seat makes, whole, and another waits for.
void raise_flag(const std::string& path);
// Waits until the file exists; false after `limit_seconds` (a seat that never got there).
bool wait_for_flag(const std::string& path, double limit_seconds = 60);

}  // namespace testsupport
