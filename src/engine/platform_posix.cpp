// The Linux (POSIX) side of the platform interface. Byte-range locks are
// open-file-description locks: they belong to one open, not to the process, so two
// opens of one file in one process behave as two seats, closing another descriptor of
// the file does not drop them, and a process that dies releases all of its locks.
#ifndef _WIN32

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform.h"

namespace engine {
namespace {

// The error number is passed in, so that a caller can save errno before a clean-up call changes
// it, as sync_dir does around its close.
Status os_error(const std::string& what, const std::string& path, int err) {
    return Status::error(Code::io, what + " " + path + ": " + std::strerror(err));
}

// Owns the descriptor: the destructor closes it, which also drops the locks taken through it.
// path_ serves the messages alone, so a rename leaves the handle working on the same file.
class PosixFile final : public File {
public:
    PosixFile(int fd, std::string path, bool read_only) : fd_(fd), path_(std::move(path)), read_only_(read_only) {}
    ~PosixFile() override { ::close(fd_); }

    Result<size_t> read_at(uint64_t offset, void* buffer, size_t size) override {
        size_t done = 0;
        // pread may return less than was asked, so the loop asks for the rest: if 60 of 100 bytes
        // arrive, the next call wants 40 at offset + 60. Each call names its position, so the
        // descriptor's own file position plays no part.
        while (done < size) {
            const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return os_error("cannot read", path_, errno);
            }
            // Zero means end of file. The caller gets the short count and has to compare it with
            // what it asked for.
            if (n == 0) break;
            done += size_t(n);
        }
        return done;
    }

    Status write_at(uint64_t offset, const void* data, size_t size) override {
        size_t done = 0;
        // A write can be cut short too, for example on a nearly full disk; the next call then
        // carries on or fails with the reason. Parts written before a failure stay in the file.
        while (done < size) {
            const ssize_t n =
                ::pwrite(fd_, static_cast<const char*>(data) + done, size - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return os_error("cannot write", path_, errno);
            }
            done += size_t(n);
        }
        return Status::ok();
    }

    Result<uint64_t> size() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return os_error("cannot examine", path_, errno);
        return uint64_t(st.st_size);
    }

    Status truncate(uint64_t size) override {
        // Works both ways: a larger size extends the file with zero bytes.
        if (::ftruncate(fd_, off_t(size)) != 0) return os_error("cannot truncate", path_, errno);
        return Status::ok();
    }

    Status sync() override {
        // fdatasync flushes the data and the metadata needed to read it back, such as a new size,
        // but may leave the timestamps for later.
        if (::fdatasync(fd_) != 0) return os_error("cannot flush", path_, errno);
        return Status::ok();
    }

    Result<uint32_t> mode() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return os_error("cannot examine", path_, errno);
        // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
        // becomes 0644.
        return uint32_t(st.st_mode & 07777);
    }

    Status set_mode(uint32_t mode) override {
        if (::fchmod(fd_, mode_t(mode & 07777)) != 0) return os_error("cannot set the permissions of", path_, errno);
        return Status::ok();
    }

    bool read_only() const override { return read_only_; }

    Status lock(uint64_t offset, uint64_t length, LockKind kind, bool wait) override {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = kind == LockKind::shared ? F_RDLCK : F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(offset);
        fl.l_len = off_t(length);
        fl.l_pid = 0;  // required for open-file-description locks
        for (;;) {
            // The waiting form sleeps in the kernel until the range is free, the other answers at
            // once. A signal that interrupts the call is no answer, so the loop asks again.
            if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return Status::ok();
            if (errno == EINTR) continue;
            // POSIX lets a system report a conflicting lock with either number.
            if (errno == EAGAIN || errno == EACCES)
                return Status::error(Code::in_use, "locked by another seat: " + path_);
            // An exclusive lock needs a descriptor open for writing, and the kernel answers EBADF
            // without one. The caller is told that the file is read-only instead of getting a
            // plain I/O error.
            if (errno == EBADF && read_only_ && kind == LockKind::exclusive)
                return Status::error(Code::read_only, "file " + path_ + " is read-only");
            return os_error("cannot lock", path_, errno);
        }
    }

    Status unlock(uint64_t offset, uint64_t length) override {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(offset);
        fl.l_len = off_t(length);
        fl.l_pid = 0;
        // Unlocking a range that this handle does not hold succeeds, so a session may end with an
        // unlock even after it lost its lock.
        if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return os_error("cannot unlock", path_, errno);
        return Status::ok();
    }

    Result<FileIdentity> identity() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return os_error("cannot examine", path_, errno);
        // Inode numbers are unique within one file system only, so the device is part of the
        // identity.
        return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    }

    Result<int64_t> mtime_ns() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return os_error("cannot examine", path_, errno);
        // The cast comes before the multiplication so that it runs in 64 bits: 5 s and 20 ns give
        // 5000000020.
        return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }

    Result<FileInfo> info() override {
        struct stat st;
        // One fstat fills all the fields, so that size, time and identity describe the same look
        // at the file; separate calls could have another seat's write between them.
        if (::fstat(fd_, &st) != 0) return os_error("cannot examine", path_, errno);
        FileInfo fi;
        fi.size = uint64_t(st.st_size);
        fi.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        fi.identity = FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
        fi.links = uint32_t(st.st_nlink);
        return fi;
    }

private:
    int fd_;
    std::string path_;
    bool read_only_;
};

// Sorts the errors of an open into kinds that a caller can act on, and leaves the rest as
// Code::io. EEXIST comes from O_EXCL, and O_NOFOLLOW gives ELOOP when the last part of the path is
// a link.
Status open_error(const std::string& path, int err) {
    if (err == ENOENT) return Status::error(Code::not_found, "file not found: " + path);
    if (err == EROFS) return Status::error(Code::read_only, "file " + path + " is on a read-only file system");
    if (err == EACCES || err == EPERM)
        return Status::error(Code::read_only, "no permission to write " + path + ": " + std::strerror(err));
    if (err == ELOOP) return Status::error(Code::invalid, "file " + path + " is a symbolic link; it is not written through");
    if (err == EEXIST) return Status::error(Code::invalid, "file " + path + " exists already");
    return os_error("cannot open", path, err);
}

class PosixFileSystem final : public FileSystem {
public:
    Result<std::unique_ptr<File>> open(const std::string& path, OpenFor mode, bool create) override {
        // O_CLOEXEC keeps the descriptor out of programs started later: an inherited copy would
        // share this open and keep its locks alive after the close here.
        int flags = (mode == OpenFor::read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
        // A plain open of an existing file does follow a link.
        if (create) flags |= O_CREAT | O_NOFOLLOW;
        return open_with(path, flags, mode == OpenFor::read);
    }

    Result<std::unique_ptr<File>> create_new(const std::string& path) override {
        // With O_EXCL the kernel checks and creates in one step, where the base class looks first
        // and then creates.
        return open_with(path, O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW, false);
    }

    Status sync_dir(const std::string& path) override {
        // Finds the directory part of the path: "/data/a.dbf" gives "/data", "/a.dbf" gives "/"
        // and "a.dbf" gives ".".
        const size_t slash = path.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        int fd;
        do {
            fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return os_error("cannot open the directory", dir, errno);
        const int rc = ::fsync(fd);
        const int err = errno;
        ::close(fd);
        // Some file systems cannot sync a directory (EINVAL): their entries are as durable as they get.
        if (rc != 0 && err != EINVAL && err != EROFS) return os_error("cannot flush the directory", dir, err);
        return Status::ok();
    }

    // Both ways of opening end here. The 0666 counts only when a file is created, and the umask
    // takes bits away from it: 022 leaves 0644. The new PosixFile takes over the descriptor.
    Result<std::unique_ptr<File>> open_with(const std::string& path, int flags, bool read_only) {
        int fd;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return open_error(path, errno);
        return std::unique_ptr<File>(new PosixFile(fd, path, read_only));
    }

    bool exists(const std::string& path) override {
        struct stat st;
        // stat follows links, so a link whose target is gone counts as absent.
        return ::stat(path.c_str(), &st) == 0;
    }

    Result<FileIdentity> identity(const std::string& path) override {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return Status::error(Code::not_found, "file not found: " + path);
            return os_error("cannot examine", path, errno);
        }
        return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    }

    Status remove(const std::string& path) override {
        // A name that is already gone counts as removed, so clean-up code need not know how far
        // the work got.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_error("cannot remove", path, errno);
        return Status::ok();
    }

    Status rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return os_error("cannot rename " + from + " to", to, errno);
        return Status::ok();
    }

    Status rename_new(const std::string& from, const std::string& to) override {
        // Three ways are tried in turn: a rename in which the kernel itself refuses an existing
        // name, a hard link followed by removal of the old name, and last the base class's look
        // and rename.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status::ok();
        if (errno == EEXIST) return Status::error(Code::invalid, "file " + to + " exists already");
        // EINVAL and ENOSYS mean that the flag or the call is not supported here, so the next way
        // is tried; other errors are final.
        if (errno != EINVAL && errno != ENOSYS) return os_error("cannot rename " + from + " to", to, errno);
        // A file system without the no-replace rename: a hard link refuses an existing name.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return Status::ok();
        }
        if (errno == EEXIST) return Status::error(Code::invalid, "file " + to + " exists already");
        return FileSystem::rename_new(from, to);
    }
};

}  // namespace

FileSystem& FileSystem::os() {
    // Built at the first call, which the language makes safe with several threads, and alive until
    // the program ends. Callers get a reference and own nothing.
    static PosixFileSystem fs;
    return fs;
}

}  // namespace engine

#endif
