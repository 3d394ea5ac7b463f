/*
 * Wraps the files that os() opens so that hooks can watch them and one chosen change can fail or
 * kill the process. open() and create_new() hand out a FaultFile, which shows reads, writes and
 * locks to the hooks of its FaultFs and passes on what is neither refused nor struck. Writes and
 * truncations through these files, like removals and renames on FaultFs itself, go through
 * strike(), so a single count orders the changes of all files.
 */
#include "faultfs.h"

#include <unistd.h>

namespace enginetest {
namespace {

class FaultFile final : public engine::File {
public:
    FaultFile(std::unique_ptr<engine::File> inner, FaultFs& fs, std::string path)
        : inner_(std::move(inner)), fs_(fs), path_(std::move(path)) {}

    engine::Result<size_t> read_at(uint64_t o, void* b, size_t n) override {
        const FaultFs::Call call{FaultFs::Call::Kind::read, path_, o, n};
        if (fs_.before) fs_.before(call);
        if (fs_.refuse && fs_.refuse(call)) return engine::Status::error(engine::Code::io, "injected read failure");
        auto r = inner_->read_at(o, b, n);
        if (fs_.after) fs_.after(call, r.status());
        return r;
    }
    engine::Status write_at(uint64_t o, const void* d, size_t n) override {
        const FaultFs::Call call{FaultFs::Call::Kind::write, path_, o, n};
        if (fs_.before) fs_.before(call);
        // Refusal is asked before strike(), so a refused write does not use up a number in the
        // count.
        if (fs_.refuse && fs_.refuse(call)) return engine::Status::error(engine::Code::io, "injected write failure");
        if (fs_.strike(inner_.get(), o, d, n)) return engine::Status::error(engine::Code::io, "injected write failure");
        return inner_->write_at(o, d, n);
    }
    engine::Result<uint64_t> size() override { return inner_->size(); }
    engine::Status truncate(uint64_t n) override {
        // With no file passed, strike() has nothing to tear: torn_kill then acts like kill.
        if (fs_.strike(nullptr, 0, nullptr, 0)) return engine::Status::error(engine::Code::io, "injected truncate failure");
        return inner_->truncate(n);
    }
    engine::Status sync() override { return inner_->sync(); }
    engine::Status lock(uint64_t o, uint64_t l, engine::LockKind k, bool w) override {
        const FaultFs::Call call{FaultFs::Call::Kind::lock, path_, o, l, k, w};
        if (fs_.before) fs_.before(call);
        if (fs_.refuse && fs_.refuse(call)) return engine::Status::error(engine::Code::io, "injected lock failure");
        engine::Status s = inner_->lock(o, l, k, w);
        if (fs_.after) fs_.after(call, s);
        return s;
    }
    engine::Status unlock(uint64_t o, uint64_t l) override { return inner_->unlock(o, l); }
    engine::Result<engine::FileIdentity> identity() override { return inner_->identity(); }
    engine::Result<int64_t> mtime_ns() override { return inner_->mtime_ns(); }
    engine::Result<engine::FileInfo> info() override { return inner_->info(); }
    engine::Result<uint32_t> mode() override { return inner_->mode(); }
    engine::Status set_mode(uint32_t m) override { return inner_->set_mode(m); }
    bool read_only() const override { return inner_->read_only(); }

private:
    std::unique_ptr<engine::File> inner_;
    // Holds the hooks and the count, so the FaultFs must outlive each file it opened.
    FaultFs& fs_;
    std::string path_;
};

}  // namespace

// Counts a change and acts when its number is the target: with target 3, changes 1 and 2 pass, 3
// is struck and 4 passes again, so Mode::fail injects one failure. Target 0 never matches, as the
// count is already 1 at the first comparison.
bool FaultFs::strike(engine::File* f, uint64_t offset, const void* data, size_t size) {
    ++count_;
    if (count_ != target_) return false;
    hit_ = true;
    // A one-byte write has no half to leave behind. A write of 5 bytes leaves the first 2, sent
    // straight to the inner file, past the hooks and the count.
    if (mode_ == Mode::torn_kill && f && size > 1) {
        // Half of the write reaches the file, then the seat dies.
        (void)f->write_at(offset, data, size / 2);  // the seat dies next: what reached the file is the point
    }
    // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy the files.
    if (mode_ != Mode::fail) ::kill(::getpid(), SIGKILL);
    return true;
}

engine::Result<std::unique_ptr<engine::File>> FaultFs::open(const std::string& path, engine::OpenFor mode, bool create) {
    auto f = os().open(path, mode, create);
    if (!f) return f.status();
    return std::unique_ptr<engine::File>(new FaultFile(std::move(*f), *this, path));
}

engine::Result<std::unique_ptr<engine::File>> FaultFs::create_new(const std::string& path) {
    auto f = os().create_new(path);
    if (!f) return f.status();
    return std::unique_ptr<engine::File>(new FaultFile(std::move(*f), *this, path));
}

engine::Status FaultFs::remove(const std::string& path) {
    if (strike(nullptr, 0, nullptr, 0)) return engine::Status::error(engine::Code::io, "injected remove failure");
    return os().remove(path);
}

engine::Status FaultFs::rename_new(const std::string& from, const std::string& to) {
    if (strike(nullptr, 0, nullptr, 0)) return engine::Status::error(engine::Code::io, "injected rename failure");
    return os().rename_new(from, to);
}

engine::Status FaultFs::rename(const std::string& from, const std::string& to) {
    if (strike(nullptr, 0, nullptr, 0)) return engine::Status::error(engine::Code::io, "injected rename failure");
    return os().rename(from, to);
}

}  // namespace enginetest
