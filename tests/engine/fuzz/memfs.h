/*
 * Keeps files as byte strings in a map from path to shared Node, so that the engine can run
 * without a disk. put() stores a file whole, open() hands out a MemFile on its Node, and handles
 * on the same Node see each other's writes at once. Changes through a handle stamp the Node from a
 * counter shared by all files, which stands in for the time.
 */
#pragma once
// An in-memory file system for the fuzz targets: no disk, no real locks (one seat).

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/platform.h"

namespace fuzzing {

class MemFs : public engine::FileSystem {
public:
    // Owned jointly by the map and the open handles: after remove() or a rename over it, a handle
    // can still read and write its bytes.
    struct Node {
        std::string bytes;
        uint64_t inode = 0;
        int64_t mtime = 0;
    };

    void put(const std::string& path, std::string bytes) {
        auto n = std::make_shared<Node>();
        n->bytes = std::move(bytes);
        // Storing over an existing path makes a new file with a new inode; handles already open
        // keep the old one.
        n->inode = ++next_inode_;
        files_[path] = n;
    }

    engine::Result<std::unique_ptr<engine::File>> open(const std::string& path, engine::OpenFor, bool create) override {
        auto it = files_.find(path);
        if (it == files_.end()) {
            if (!create) return engine::Status::error(engine::Code::not_found, "file not found: " + path);
            put(path, "");
            it = files_.find(path);
        }
        return std::unique_ptr<engine::File>(new MemFile(it->second, *this));
    }
    bool exists(const std::string& path) override { return files_.count(path) != 0; }
    engine::Result<engine::FileIdentity> identity(const std::string& path) override {
        auto it = files_.find(path);
        if (it == files_.end()) return engine::Status::error(engine::Code::not_found, "file not found: " + path);
        return engine::FileIdentity{1, it->second->inode};
    }
    engine::Status remove(const std::string& path) override {
        files_.erase(path);
        return engine::Status::ok();
    }
    engine::Status rename(const std::string& from, const std::string& to) override {
        auto it = files_.find(from);
        if (it == files_.end()) return engine::Status::error(engine::Code::not_found, "file not found: " + from);
        files_[to] = it->second;
        files_.erase(from);
        return engine::Status::ok();
    }

private:
    class MemFile final : public engine::File {
    public:
        MemFile(std::shared_ptr<Node> n, MemFs& fs) : n_(std::move(n)), fs_(fs) {}
        engine::Result<size_t> read_at(uint64_t o, void* b, size_t size) override {
            if (o >= n_->bytes.size()) return size_t(0);
            // Cuts the read at the end of the file: 4 bytes asked at offset 8 of 10 give 2. The
            // check above keeps the subtraction from wrapping.
            const size_t k = std::min<uint64_t>(size, n_->bytes.size() - o);
            std::memcpy(b, n_->bytes.data() + o, k);
            return k;
        }
        engine::Status write_at(uint64_t o, const void* d, size_t size) override {
            if (o + size > (64u << 20)) return engine::Status::error(engine::Code::io, "memory file too large");
            // A write past the end fills the gap with zeros: 4 bytes at offset 20 of a 10-byte
            // file make it 24 long, with bytes 10 to 19 zero.
            if (n_->bytes.size() < o + size) n_->bytes.resize(o + size, '\0');
            std::memcpy(n_->bytes.data() + o, d, size);
            n_->mtime = ++fs_.clock_;
            return engine::Status::ok();
        }
        engine::Result<uint64_t> size() override { return uint64_t(n_->bytes.size()); }
        engine::Status truncate(uint64_t size) override {
            // Checked before the resize, so an absurd size ends in an error and not in a huge
            // allocation; 64 MiB exactly is still allowed.
            if (size > (64u << 20)) return engine::Status::error(engine::Code::io, "memory file too large");
            n_->bytes.resize(size, '\0');
            n_->mtime = ++fs_.clock_;
            return engine::Status::ok();
        }
        engine::Status sync() override { return engine::Status::ok(); }
        engine::Status lock(uint64_t, uint64_t, engine::LockKind, bool) override { return engine::Status::ok(); }
        engine::Status unlock(uint64_t, uint64_t) override { return engine::Status::ok(); }
        engine::Result<engine::FileIdentity> identity() override { return engine::FileIdentity{1, n_->inode}; }
        engine::Result<int64_t> mtime_ns() override { return n_->mtime; }
        engine::Result<engine::FileInfo> info() override {
            // Counts the paths that lead to this very Node: 0 once the file was removed or
            // replaced, though the handle still works.
            uint32_t links = 0;
            for (auto& [name, node] : fs_.files_)
                if (node == n_) ++links;
            return engine::FileInfo{uint64_t(n_->bytes.size()), n_->mtime, engine::FileIdentity{1, n_->inode}, links};
        }

    private:
        std::shared_ptr<Node> n_;
        MemFs& fs_;
    };

    std::map<std::string, std::shared_ptr<Node>> files_;
    uint64_t next_inode_ = 0;
    int64_t clock_ = 0;
};

}  // namespace fuzzing
