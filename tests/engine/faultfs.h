#pragma once
// A file system that fails, or kills the process, at the Nth change it is asked to make
// (a write, a truncation, a rename), for crash and fault loops. Its hooks see every read,
// write and lock a seat asks for, so that a test can stop the seat at an exact point of a race,
// act as another seat meanwhile, and then let the first go on.

#include <csignal>
#include <functional>
#include <string>

#include "engine/platform.h"

namespace enginetest {

class FaultFs : public engine::FileSystem {
public:
    enum class Mode { fail, kill, torn_kill };

    // Change number `n` (counted from 1) fails or kills; 0: never.
    FaultFs(long n, Mode mode) : target_(n), mode_(mode) {}
    // Passes everything through: for the hooks alone.
    FaultFs() : FaultFs(0, Mode::fail) {}

    // What a seat asks of one of its files, as the hooks see it.
    struct Call {
        enum class Kind { read, write, lock } kind;
        const std::string& path;
        uint64_t offset;
        uint64_t size;
        engine::LockKind lock = engine::LockKind::shared;  // for a lock
        bool wait = false;                                 // for a lock: waits for the other seat
    };
    // Runs before each read, write or lock is passed on ...
    std::function<void(const Call&)> before;
    // ... and after it, with its answer (a lock another seat holds: Code::in_use).
    std::function<void(const Call&, const engine::Status&)> after;
    // A read, write or lock for which this answers true fails (Code::io) without reaching
    // the file.
    std::function<bool(const Call&)> refuse;
    long changes() const { return count_; }
    bool hit() const { return hit_; }

    // Returns true when this change is the one to fail (after acting on kill modes).
    bool strike(engine::File* f, uint64_t offset, const void* data, size_t size);

    engine::Result<std::unique_ptr<engine::File>> open(const std::string& path, engine::OpenFor mode, bool create) override;
    engine::Result<std::unique_ptr<engine::File>> create_new(const std::string& path) override;
    engine::Status sync_dir(const std::string& path) override { return os().sync_dir(path); }
    bool exists(const std::string& path) override { return os().exists(path); }
    engine::Result<engine::FileIdentity> identity(const std::string& path) override { return os().identity(path); }
    engine::Status remove(const std::string& path) override;
    engine::Status rename(const std::string& from, const std::string& to) override;
    engine::Status rename_new(const std::string& from, const std::string& to) override;

private:
    long target_;
    Mode mode_;
    long count_ = 0;
    bool hit_ = false;
};

}  // namespace enginetest
