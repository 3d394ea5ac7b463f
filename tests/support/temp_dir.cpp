/*
 * Makes a uniquely named directory for a test, fills it on request and removes it with its
 * contents.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& tag) {
    // mkdtemp overwrites the X's in this string, so base then holds the real name.
    std::string base = (fs::temp_directory_path() / ("kovran-" + tag + "-XXXXXX")).string();
    if (!::mkdtemp(base.data())) throw std::runtime_error("cannot make a temporary directory " + base);
    path_ = base;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const auto p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
}

std::string TempDir::dir(const std::string& name) const {
    fs::create_directories(path_ / name);
    return (path_ / name).string();
}

}  // namespace testsupport
