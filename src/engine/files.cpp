// Work files and whole-file replacement, over any FileSystem.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/platform.h"

namespace engine {

namespace {

// Keeps the whole content in one string that the handle owns alone. No other handle can reach it,
// so each lock is granted and sync has nothing to flush; the content goes when the object is
// destroyed.
class MemoryFile final : public File {
public:
    Result<size_t> read_at(uint64_t offset, void* buffer, size_t size) override {
        // A read at or past the end is empty, not an error. The test also keeps the subtraction
        // below from wrapping.
        if (offset >= bytes_.size()) return size_t(0);
        const size_t n = size_t(std::min<uint64_t>(size, bytes_.size() - offset));
        std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }
    Status write_at(uint64_t offset, const void* data, size_t size) override {
        // A write past the end fills the gap with zero bytes: 4 bytes written at offset 10 of a
        // 6-byte file give 14 bytes, of which 6 to 9 are zero.
        if (bytes_.size() < offset + size) bytes_.resize(size_t(offset + size), '\0');
        std::memcpy(bytes_.data() + offset, data, size);
        return Status::ok();
    }
    Result<uint64_t> size() override { return uint64_t(bytes_.size()); }
    Status truncate(uint64_t size) override {
        bytes_.resize(size_t(size), '\0');
        return Status::ok();
    }
    Status sync() override { return Status::ok(); }
    Status lock(uint64_t, uint64_t, LockKind, bool) override { return Status::ok(); }
    Status unlock(uint64_t, uint64_t) override { return Status::ok(); }
    Result<FileIdentity> identity() override { return FileIdentity{}; }
    Result<int64_t> mtime_ns() override { return int64_t(0); }
    Result<FileInfo> info() override { return FileInfo{uint64_t(bytes_.size()), 0, FileIdentity{}, 1}; }

private:
    std::string bytes_;
};

}  // namespace

std::unique_ptr<File> memory_file() { return std::make_unique<MemoryFile>(); }

std::string work_file_path(const std::string& target) {
    static std::atomic<uint64_t> serial{0};
    const uint64_t stamp = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    std::random_device rd;
    const uint64_t salt = (uint64_t(rd()) << 32 | rd()) ^ stamp ^ (++serial << 48);
    // Holds ".new", 16 hex digits and the closing zero byte, 21 bytes in all.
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
        // A target that cannot be opened, such as one that does not exist yet, leaves the work
        // file with the mode it was created with.
        if (auto old = fs.open(path, OpenFor::read, false)) {
            auto mode = (*old)->mode();
            if (mode && *mode) s = (*f)->set_mode(*mode);
        }
    }
    if (s) s = (*f)->sync();
    // The work file's handle is closed before its name is renamed or removed.
    f->reset();
    if (s) s = fs.rename(tmp, path);
    if (!s) {
        (void)fs.remove(tmp);  // the failure above is what the caller hears; a leftover work file is cleared by check
        return s;
    }
    return fs.sync_dir(path);
}

}  // namespace engine
