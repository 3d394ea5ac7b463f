#pragma once
// Runs kovran-data's commands in this process, with its output captured.
#include <sstream>
#include <string>
#include <vector>

#include "datatool/commands.h"

struct ToolRun {
    int rc;
    std::string out, err;
};

inline ToolRun tool(std::vector<std::string> args, const std::string& input = "") {
    // These tests lay out empty tables; the seeding of init is tested in tests/seed.
    if (!args.empty() && args[0] == "init") args.push_back("--no-seed");
    std::istringstream in(input);
    std::ostringstream out, err;
    int rc = datatool::run(args, in, out, err);
    return {rc, out.str(), err.str()};
}
