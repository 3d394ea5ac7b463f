#pragma once
// Other seats as real processes: the test binary runs itself again with "--seat" and an
// action. Steps are handed over through files in the test's directory (a seat writes
// "ready" when it holds what it was asked to hold, and lets go when "release" appears).

#include <string>
#include <sys/types.h>
#include <vector>

namespace enginetest {

// Call first thing in main(): runs a seat and exits when the arguments ask for one.
void run_seat_if_asked(int argc, char** argv);

pid_t spawn_seat(const std::vector<std::string>& args);
// Waits for a seat to end; returns its exit status, or 128 + signal when it was killed.
int wait_seat(pid_t pid);
void kill_seat(pid_t pid);
// The exit status of a seat that has ended (as wait_seat), or -1 while it runs.
int poll_seat(pid_t pid);
// Waits until a file exists; false after about a minute (a seat that never got there).
bool wait_for_file(const std::string& path);
void touch(const std::string& path);

}  // namespace enginetest
