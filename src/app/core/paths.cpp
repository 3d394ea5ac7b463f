/*
 * Wraps the standard filesystem and stream calls so that failures come back as false, zero or
 * empty text; the filesystem queries take an error code instead of throwing. dirmake combines the
 * other helpers, writing, checking and deleting a small file to learn whether a directory can be
 * used.
 */
#include "app/core/paths.h"

#include "engine/platform.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace app {

bool ends_with_separator(const std::string& dir) {
    if (dir.empty()) return false;
    const char last = dir.back();
    // Both slashes count on either platform, so "C:\DATA/" gets no second separator.
    return last == path_separator || last == '/' || last == '\\';
}

std::string with_trailing_separator(std::string dir) {
    if (!ends_with_separator(dir)) dir += path_separator;
    return dir;
}

std::string without_trailing_separator(std::string dir) {
    // A lone root separator stays: it is a directory of its own.
    while (dir.size() > 1 && ends_with_separator(dir)) dir.pop_back();
    return dir;
}

std::string join_path(const std::string& dir, const std::string& name) {
    // An empty directory gives the bare name, not "/name", which would point at the root.
    if (dir.empty()) return name;
    return with_trailing_separator(dir) + name;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool directory_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool directory_has_files(const std::string& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // The error is tested first: a missing or unreadable directory gives false, as an empty one
    // does.
    return !ec && it != fs::directory_iterator();
}

bool remove_file(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

std::string memoread(const std::string& nam_fil) {
    if (!file_exists(nam_fil)) return {};
    std::ifstream in(nam_fil, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length <= 0) return {};
    std::string bytes(static_cast<size_t>(length), '\0');
    in.seekg(0);
    in.read(bytes.data(), length);
    // Cut to what was really read, so a short read leaves no zero bytes at the end.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

size_t memowrit(const std::string& nam_fil, const std::string& strnote) {
    std::ofstream out(nam_fil, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out.write(strnote.data(), static_cast<std::streamsize>(strnote.size()));
    // Closing flushes the buffer, so a write that fails late, as on a full disk, still shows in
    // the stream state tested next.
    out.close();
    return out ? strnote.size() : 0;
}

bool dirmake(const std::string& dirnam) {
    std::error_code ec;
    fs::create_directories(dirnam, ec);  // an existing directory is no failure here
    const std::string probe = join_path(dirnam, "test.txt");
    memowrit(probe, "MAKE DIRECTORY TEST");
    if (!file_exists(probe)) return false;
    remove_file(probe);
    return true;
}

bool write_file_replacing(const std::string& path, const std::string& bytes) {
    return engine::write_file_replacing(engine::FileSystem::os(), path, bytes).is_ok();
}

}  // namespace app
