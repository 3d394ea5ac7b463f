// The Windows side of the platform interface. Files are opened with every share mode
// (other seats read and write them too, and a pack renames a new file over an open one);
// byte-range locks are LockFileEx locks, which belong to the handle: two opens in one
// process are two seats, and a process that dies releases its locks.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "engine/platform.h"

namespace engine {
namespace {

// Converts a UTF-8 path for the wide-character calls. The first call only counts, the second
// fills: "é.dbf" is 6 bytes in UTF-8 and gives 5 wide characters. As the length is passed in, no
// closing zero is counted; the string adds its own.
std::wstring wide(const std::string& utf8) {
    // The conversion call treats a length of zero as an error, so an empty path is answered here.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

Status win_error(const std::string& what, const std::string& path, DWORD err) {
    char buf[256] = {0};
    // The system's text may contain placeholders, and no values are passed for them, so they are
    // left as they stand. If no text is found, buf stays empty and the message ends after the
    // path.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0, buf, sizeof buf, nullptr);
    std::string msg(buf);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' ')) msg.pop_back();
    return Status::error(Code::io, what + " " + path + ": " + msg);
}

// Splits a 64-bit position into the two halves that the system calls take: 0x100000005 gives
// Offset 5 and OffsetHigh 1. The rest stays zero, so no event is attached.
OVERLAPPED at(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = DWORD(offset & 0xFFFFFFFFu);
    o.OffsetHigh = DWORD(offset >> 32);
    return o;
}

// Owns the handle and closes it in the destructor. Reads, writes and locks each pass their
// position through at(), so none of them depends on the handle's current file position.
class WinFile final : public File {
public:
    WinFile(HANDLE h, std::string path, bool read_only) : h_(h), path_(std::move(path)), read_only_(read_only) {}
    ~WinFile() override { CloseHandle(h_); }

    Result<size_t> read_at(uint64_t offset, void* buffer, size_t size) override {
        size_t done = 0;
        while (done < size) {
            OVERLAPPED o = at(offset + done);
            DWORD got = 0;
            // One call counts in 32 bits, so large requests go in pieces of at most 1 GiB: 2.5 GiB
            // takes two full pieces and one half.
            const DWORD want = DWORD(std::min<size_t>(size - done, 1u << 30));
            if (!ReadFile(h_, static_cast<char*>(buffer) + done, want, &got, &o)) {
                const DWORD err = GetLastError();
                // A read that starts at or past the end is reported as an error when a position is
                // passed; here it only ends the loop, and the bytes read so far are returned.
                if (err == ERROR_HANDLE_EOF) break;
                return win_error("cannot read", path_, err);
            }
            if (got == 0) break;
            done += got;
        }
        return done;
    }

    Status write_at(uint64_t offset, const void* data, size_t size) override {
        size_t done = 0;
        while (done < size) {
            OVERLAPPED o = at(offset + done);
            DWORD put = 0;
            // The same 1 GiB limit per call as in read_at. When a later piece fails, the earlier
            // ones stay in the file.
            const DWORD want = DWORD(std::min<size_t>(size - done, 1u << 30));
            if (!WriteFile(h_, static_cast<const char*>(data) + done, want, &put, &o))
                return win_error("cannot write", path_, GetLastError());
            done += put;
        }
        return Status::ok();
    }

    Result<uint64_t> size() override {
        LARGE_INTEGER s;
        if (!GetFileSizeEx(h_, &s)) return win_error("cannot examine", path_, GetLastError());
        return uint64_t(s.QuadPart);
    }

    Status truncate(uint64_t size) override {
        // The new length is passed directly, without moving the handle's file position. It may
        // also be larger than the present one.
        FILE_END_OF_FILE_INFO info{};
        info.EndOfFile.QuadPart = LONGLONG(size);
        if (!SetFileInformationByHandle(h_, FileEndOfFileInfo, &info, sizeof info))
            return win_error("cannot truncate", path_, GetLastError());
        return Status::ok();
    }

    Status sync() override {
        if (!FlushFileBuffers(h_)) return win_error("cannot flush", path_, GetLastError());
        return Status::ok();
    }

    Status lock(uint64_t offset, uint64_t length, LockKind kind, bool wait) override {
        OVERLAPPED o = at(offset);
        // LockFileEx has no flag for a shared lock; leaving out the exclusive one asks for it.
        // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the range is free.
        DWORD flags = kind == LockKind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
        if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
        if (LockFileEx(h_, flags, 0, DWORD(length & 0xFFFFFFFFu), DWORD(length >> 32), &o)) return Status::ok();
        const DWORD err = GetLastError();
        // These are the answers to a range that another handle holds. They become Code::in_use,
        // the one kind that lock_with_retry tries again; other errors end its loop.
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)
            return Status::error(Code::in_use, "locked by another seat: " + path_);
        return win_error("cannot lock", path_, err);
    }

    Status unlock(uint64_t offset, uint64_t length) override {
        OVERLAPPED o = at(offset);
        // The range must be the one that was locked; Windows does not release a part of a locked
        // range.
        if (!UnlockFileEx(h_, 0, DWORD(length & 0xFFFFFFFFu), DWORD(length >> 32), &o))
            return win_error("cannot unlock", path_, GetLastError());
        return Status::ok();
    }

    Result<FileIdentity> identity() override {
        // The system gives the identity only together with the other facts, so this takes its part
        // out of info().
        auto i = info();
        if (!i) return i.status();
        return i->identity;
    }

    Result<int64_t> mtime_ns() override {
        auto i = info();
        if (!i) return i.status();
        return i->mtime_ns;
    }

    Result<FileInfo> info() override {
        BY_HANDLE_FILE_INFORMATION bh;
        if (!GetFileInformationByHandle(h_, &bh)) return win_error("cannot examine", path_, GetLastError());
        FileInfo fi;
        // Size and file index arrive as two 32-bit halves each. The cast comes before the shift,
        // which would otherwise be done in 32 bits.
        fi.size = uint64_t(bh.nFileSizeHigh) << 32 | bh.nFileSizeLow;
        // FILETIME counts 100 ns steps.
        const uint64_t t = uint64_t(bh.ftLastWriteTime.dwHighDateTime) << 32 | bh.ftLastWriteTime.dwLowDateTime;
        fi.mtime_ns = int64_t(t) * 100;
        // The file index is unique within one volume only, so the volume's serial number goes with
        // it.
        fi.identity.device = bh.dwVolumeSerialNumber;
        fi.identity.inode = uint64_t(bh.nFileIndexHigh) << 32 | bh.nFileIndexLow;
        fi.links = bh.nNumberOfLinks;
        return fi;
    }

    // Windows keeps access in ACLs that a rename carries with the file's name's directory.
    Result<uint32_t> mode() override { return uint32_t(0); }
    Status set_mode(uint32_t) override { return Status::ok(); }
    bool read_only() const override { return read_only_; }

private:
    HANDLE h_;
    std::string path_;
    bool read_only_;
};

class WinFileSystem final : public FileSystem {
public:
    Result<std::unique_ptr<File>> open(const std::string& path, OpenFor mode, bool create) override {
        const DWORD access = mode == OpenFor::read ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
        // OPEN_ALWAYS opens the file or creates it and leaves existing content alone;
        // OPEN_EXISTING fails when there is none.
        return open_with(path, access, create ? OPEN_ALWAYS : OPEN_EXISTING, mode == OpenFor::read);
    }

    Result<std::unique_ptr<File>> create_new(const std::string& path) override {
        // CREATE_NEW refuses any existing name, a link included.
        return open_with(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, false);
    }

    // MOVEFILE_WRITE_THROUGH makes each rename durable before it returns.
    Status sync_dir(const std::string&) override { return Status::ok(); }

    Result<std::unique_ptr<File>> open_with(const std::string& path, DWORD access, DWORD disposition, bool read_only) {
        // The three share flags let other handles read, write, rename and delete the file while
        // this one is open. Without FILE_SHARE_DELETE a rename over an open file would be refused.
        HANDLE h = CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // The error number is taken before anything else runs, as a later system call may
            // overwrite it.
            const DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
                return Status::error(Code::not_found, "file not found: " + path);
            if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)
                return Status::error(Code::invalid, "file " + path + " exists already");
            if (err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT)
                return Status::error(Code::read_only, "no permission to write " + path);
            return win_error("cannot open", path, err);
        }
        return std::unique_ptr<File>(new WinFile(h, path, read_only));
    }

    bool exists(const std::string& path) override {
        // Only the attributes are asked for, so no handle is opened and a directory counts as
        // existing too.
        return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    Result<FileIdentity> identity(const std::string& path) override {
        // The identity can be read only through a handle, so the file is opened for a moment; f
        // closes it on return.
        auto f = open(path, OpenFor::read, false);
        if (!f) return f.status();
        return (*f)->identity();
    }

    Status remove(const std::string& path) override {
        if (!DeleteFileW(wide(path).c_str())) {
            const DWORD err = GetLastError();
            // A file that is already gone counts as removed, as on the POSIX side.
            if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return win_error("cannot remove", path, err);
        }
        return Status::ok();
    }

    Status rename_new(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING the system itself refuses an existing target, so the
        // check and the move are one call.
        if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return Status::ok();
        const DWORD err = GetLastError();
        if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
            return Status::error(Code::invalid, "file " + to + " exists already");
        return win_error("cannot rename " + from + " to", to, err);
    }

    Status rename(const std::string& from, const std::string& to) override {
        // The replace flag is what sets this apart from rename_new: an existing target gives way
        // to the new file.
        if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return win_error("cannot rename " + from + " to", to, GetLastError());
        return Status::ok();
    }
};

}  // namespace

FileSystem& FileSystem::os() {
    // Built at the first call and shared by all callers, who never own it.
    static WinFileSystem fs;
    return fs;
}

}  // namespace engine

#endif
