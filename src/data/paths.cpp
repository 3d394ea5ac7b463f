#include "data/paths.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace data {

namespace fs = std::filesystem;

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool file_exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string resolve_file(const std::string& dir, const std::string& name) {
    fs::path exact = fs::path(dir) / name;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact.string();
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (same_ignoring_case(it->path().filename().string(), name))
            return (fs::path(dir) / it->path().filename()).string();
    }
    return exact.string();
}

std::string index_file_of(const std::string& table_path) {
    fs::path p(table_path);
    std::string stem = p.stem().string();
    std::string dir = p.parent_path().string();
    return resolve_file(dir.empty() ? "." : dir, stem + ".cdx");
}

}  // namespace data
