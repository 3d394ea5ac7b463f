/*
 * Finds files by their exact name first and scans the directory for another spelling only when
 * that fails. File system errors land in error codes, so an unreadable directory counts as "not
 * found" and the exact path is returned.
 */
#include "data/paths.h"

#include <filesystem>
#include <system_error>

#include "util/text.h"

namespace data {

namespace fs = std::filesystem;

bool file_exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string resolve_file(const std::string& dir, const std::string& name, bool* found) {
    fs::path exact = fs::path(dir) / name;
    std::error_code ec;
    const auto st = fs::status(exact, ec);
    if (fs::exists(st)) {
        // A directory of exactly this name also ends the search, with `found` false.
        if (found) *found = fs::is_regular_file(st);
        return exact.string();
    }
    // An empty `dir` is scanned as ".", yet the result is joined to `dir` as given.
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (util::same_name(it->path().filename().string(), name)) {
            if (found) *found = it->is_regular_file(ec);
            return (fs::path(dir) / it->path().filename()).string();
        }
    }
    if (found) *found = false;
    return exact.string();
}

std::string index_file_of(const std::string& table_path) {
    fs::path p(table_path);
    std::string stem = p.stem().string();
    std::string dir = p.parent_path().string();
    return resolve_file(dir.empty() ? "." : dir, stem + ".cdx");
}

}  // namespace data
