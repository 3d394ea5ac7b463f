#pragma once
// A text built from pieces: cat("t", n, ".dbf"). GCC 12 at -O3 takes "t" + std::to_string(n)
// for a copy that may overlap (-Wrestrict, a false alarm); a stream builds the same text
// without the warning.

#include <sstream>
#include <string>

namespace testsupport {

template <typename... Parts>
std::string cat(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

}  // namespace testsupport
