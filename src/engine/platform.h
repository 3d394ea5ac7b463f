#pragma once
// The one place where the engine meets the operating system: files, byte-range locks,
// renames. Tests put a fault-injecting FileSystem in place of FileSystem::os().
// The lock protocol that runs over it is described in docs/table-engine.md.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "engine/status.h"

namespace engine {

// The local calendar time of `t`: the C library's localtime in the form that is safe with
// several threads.
inline std::tm local_time(std::time_t t) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

enum class LockKind { shared, exclusive };

// Identity of the file behind an open handle, to notice a path that was renamed over.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What one look at an open file tells: enough to notice that a table changed.
struct FileInfo {
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    FileIdentity identity;
    // Names the file has in its directory: 0 once it was removed or renamed over.
    uint32_t links = 1;
};

class File {
public:
    virtual ~File() = default;
    // Reads up to `size` bytes at `offset`; returns how many were read (fewer at end of file).
    virtual Result<size_t> read_at(uint64_t offset, void* buffer, size_t size) = 0;
    // Writes all `size` bytes at `offset` or fails.
    virtual Status write_at(uint64_t offset, const void* data, size_t size) = 0;
    virtual Result<uint64_t> size() = 0;
    virtual Status truncate(uint64_t size) = 0;
    virtual Status sync() = 0;
    // Byte-range locks that belong to this open handle (not to the process): on Linux
    // open-file-description locks, on Windows LockFileEx. With `wait` false a lock held
    // by another handle is refused at once (Code::in_use).
    virtual Status lock(uint64_t offset, uint64_t length, LockKind kind, bool wait) = 0;
    virtual Status unlock(uint64_t offset, uint64_t length) = 0;
    virtual Result<FileIdentity> identity() = 0;
    // Modification time in nanoseconds, as the file system keeps it.
    virtual Result<int64_t> mtime_ns() = 0;
    // Size, modification time and identity in one call.
    virtual Result<FileInfo> info() = 0;
    // Permission bits, so that a file that replaces another keeps who may read it (0 and
    // a no-op where the platform has none).
    virtual Result<uint32_t> mode() { return uint32_t(0); }
    virtual Status set_mode(uint32_t) { return Status::ok(); }
    // True when this handle was opened for reading only.
    virtual bool read_only() const { return false; }
};

enum class OpenFor { read, read_write };

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens an existing file, or creates it when `create` is set (never truncates; a
    // symbolic link at `path` is then refused, never followed).
    virtual Result<std::unique_ptr<File>> open(const std::string& path, OpenFor mode, bool create) = 0;
    // Creates a new file for reading and writing; refused (Code::invalid) when anything
    // is at `path` already, a symbolic link included. Work files are made this way, so
    // that a link planted under their name can never point a write elsewhere.
    // The default looks first, then creates.
    virtual Result<std::unique_ptr<File>> create_new(const std::string& path) {
        if (exists(path)) return Status::error(Code::invalid, "file " + path + " exists already");
        return open(path, OpenFor::read_write, true);
    }
    // Makes the directory entries of the directory that holds `path` durable (after a
    // rename that commits a change). A no-op where the platform syncs them itself.
    virtual Status sync_dir(const std::string&) { return Status::ok(); }
    virtual bool exists(const std::string& path) = 0;
    virtual Result<FileIdentity> identity(const std::string& path) = 0;
    virtual Status remove(const std::string& path) = 0;
    // Atomically replaces `to` with `from`.
    virtual Status rename(const std::string& from, const std::string& to) = 0;
    // Moves `from` to `to` unless `to` exists (then Code::invalid and nothing moves), in
    // one step where the platform can, so that two seats creating one file never replace
    // each other's. The default looks first, then renames.
    virtual Status rename_new(const std::string& from, const std::string& to) {
        if (exists(to)) return Status::error(Code::invalid, "file " + to + " exists already");
        return rename(from, to);
    }

    // The real file system of this platform.
    static FileSystem& os();
};

// A file held in memory alone (locks always granted): where an index that cannot be
// written is rebuilt for one open.
std::unique_ptr<File> memory_file();

// A name for a work file beside `target` that is this seat's own: `target` + ".new" + 16
// random hex digits, which no other seat can guess, hold or have planted a link under.
std::string work_file_path(const std::string& target);

// Replaces the whole file at `path` with `bytes` through a work file of its own (created
// exclusively, never through a link) and a rename: a failure halfway leaves the old file;
// the new one keeps the old one's permission bits; the file and then its directory are
// synced, so that the change survives a power cut once this returns.
Status write_file_replacing(FileSystem& fs, const std::string& path, const std::string& bytes);

}  // namespace engine
