#pragma once
// Other programs run as a script would run them: through the shell, with what they write to
// their standard output caught. Standard error goes where the command line sends it.

#include <string>

namespace testsupport {

struct Ran {
    int rc = -1;      // the exit code; -1 when it could not start or was ended by a signal
    std::string out;  // everything it wrote to its standard output
};

// Runs COMMAND with /bin/sh and waits for it to end.
Ran run_shell(const std::string& command);
// ARG as one word of a shell command, whatever characters it holds.
std::string shell_quoted(const std::string& arg);
// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace testsupport
