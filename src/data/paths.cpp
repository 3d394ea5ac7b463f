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

std::string resolve_file(const std::string& dir, const std::string& name) {
    fs::path exact = fs::path(dir) / name;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact.string();
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (util::same_name(it->path().filename().string(), name))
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
