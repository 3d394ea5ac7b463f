// Work files and whole-file replacement, over any FileSystem.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include "engine/platform.h"

namespace engine {

std::string work_file_path(const std::string& target) {
    static std::atomic<uint64_t> serial{0};
    const uint64_t stamp = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    std::random_device rd;
    const uint64_t salt = (uint64_t(rd()) << 32 | rd()) ^ stamp ^ (++serial << 48);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".new%016llx", static_cast<unsigned long long>(salt));
    return target + suffix;
}

Status write_file_replacing(FileSystem& fs, const std::string& path, const std::string& bytes) {
    const std::string tmp = work_file_path(path);
    auto f = fs.create_new(tmp);
    if (!f) return f.status();
    Status s = (*f)->write_at(0, bytes.data(), bytes.size());
    if (s) {
        if (auto old = fs.open(path, OpenFor::read, false)) {
            auto mode = (*old)->mode();
            if (mode && *mode) s = (*f)->set_mode(*mode);
        }
    }
    if (s) s = (*f)->sync();
    f->reset();
    if (s) s = fs.rename(tmp, path);
    if (!s) {
        fs.remove(tmp);
        return s;
    }
    return fs.sync_dir(path);
}

}  // namespace engine
