/*
 * Catches a command's output through a pipe, then takes its exit status; quoting and file reading
 * are independent helpers.
 */
#include "programs.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace testsupport {

Ran run_shell(const std::string& command) {
    Ran r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Drained before pclose, which would cut off a command still writing.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    if (status != -1 && WIFEXITED(status)) r.rc = WEXITSTATUS(status);
    return r;
}

std::string shell_quoted(const std::string& arg) {
    std::string q = "'";
    // Single quotes allow no escapes, so a quote closes, escapes and reopens: a'b gives 'a'\''b'.
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace testsupport
