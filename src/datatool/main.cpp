// kovran-data COMMAND DIR [ARGS]: the administrator's tool for a data directory.

#include <iostream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "datatool/commands.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // CSV carries its own line ends; the console must not add carriage returns.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    int rc = datatool::run(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return rc;
}
