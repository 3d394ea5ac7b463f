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

Status os_error(const std::string& what, const std::string& path, int err) {
    return Status::error(Code::io, what + " " + path + ": " + std::strerror(err));
}

class PosixFile final : public File {
public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override { ::close(fd_); }

    Result<size_t> read_at(uint64_t offset, void* buffer, size_t size) override {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return os_error("cannot read", path_, errno);
            }
            if (n == 0) break;
            done += size_t(n);
        }
        return done;
    }

    Status write_at(uint64_t offset, const void* data, size_t size) override {
        size_t done = 0;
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
        if (::ftruncate(fd_, off_t(size)) != 0) return os_error("cannot truncate", path_, errno);
        return Status::ok();
    }

    Status sync() override {
        if (::fdatasync(fd_) != 0) return os_error("cannot flush", path_, errno);
        return Status::ok();
    }

    Status lock(uint64_t offset, uint64_t length, LockKind kind, bool wait) override {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = kind == LockKind::shared ? F_RDLCK : F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(offset);
        fl.l_len = off_t(length);
        fl.l_pid = 0;  // required for open-file-description locks
        for (;;) {
            if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return Status::ok();
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EACCES)
                return Status::error(Code::in_use, "locked by another seat: " + path_);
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
        if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return os_error("cannot unlock", path_, errno);
        return Status::ok();
    }

    Result<FileIdentity> identity() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return os_error("cannot examine", path_, errno);
        return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)};
    }

    Result<int64_t> mtime_ns() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return os_error("cannot examine", path_, errno);
        return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }

    Result<FileInfo> info() override {
        struct stat st;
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
};

class PosixFileSystem final : public FileSystem {
public:
    Result<std::unique_ptr<File>> open(const std::string& path, OpenFor mode, bool create) override {
        int flags = (mode == OpenFor::read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
        if (create) flags |= O_CREAT;
        int fd;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == ENOENT) return Status::error(Code::not_found, "file not found: " + path);
            if (errno == EACCES || errno == EROFS || errno == EPERM)
                return Status::error(Code::io, "no permission to open " + path + ": " + std::strerror(errno));
            return os_error("cannot open", path, errno);
        }
        return std::unique_ptr<File>(new PosixFile(fd, path));
    }

    bool exists(const std::string& path) override {
        struct stat st;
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
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_error("cannot remove", path, errno);
        return Status::ok();
    }

    Status rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return os_error("cannot rename " + from + " to", to, errno);
        return Status::ok();
    }

    Status rename_new(const std::string& from, const std::string& to) override {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status::ok();
        if (errno == EEXIST) return Status::error(Code::invalid, "file " + to + " exists already");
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
    static PosixFileSystem fs;
    return fs;
}

}  // namespace engine

#endif
