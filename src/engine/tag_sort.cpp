/*
 * Sorts fixed-length entries by their bytes and feeds them to cdx::build_tree in that order. add()
 * gathers entries in one buffer; when the buffer reaches its budget, spill() sorts it and appends
 * it to the work file as one run. build() sorts the buffer alone if no run was written, otherwise
 * it spills the rest and merges the runs through a heap of their heads. Add everything first, then
 * build once: build() gives the buffer's memory back but leaves the count and the runs as they
 * were.
 */
#include "engine/tag_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <queue>

namespace engine {
namespace {

// The order of a buffer's entries, by their bytes.
std::vector<uint32_t> sorted_order(const std::vector<char>& buffer, size_t elen) {
    // Positions are sorted and the entries stay where they are, so callers must read the buffer
    // through the result.
    std::vector<uint32_t> idx(buffer.size() / elen);
    for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
    const char* base = buffer.data();
    std::sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) {
        return std::memcmp(base + size_t(a) * elen, base + size_t(b) * elen, elen) < 0;
    });
    return idx;
}

constexpr size_t kReadBytes = size_t(64) << 10;  // what each run's reader holds while merging

}  // namespace

// The budget is raised to at least 1024 entries, which keeps runs from getting tiny: with 20-byte
// entries a budget of 1000 bytes becomes 20480.
TagSorter::TagSorter(FileSystem& fs, std::string work_near, size_t entry_len, size_t budget_bytes)
    : fs_(fs), work_near_(std::move(work_near)), elen_(entry_len),
      budget_(std::max(budget_bytes, entry_len * 1024)) {}

TagSorter::~TagSorter() {
    if (!work_) return;
    // The file object goes first, since some systems refuse to remove a file that is still open.
    work_.reset();
    (void)fs_.remove(work_path_);  // a leftover is a work file that `check` clears
}

Status TagSorter::add(const char* entry) {
    buffer_.insert(buffer_.end(), entry, entry + elen_);
    ++count_;
    if (buffer_.size() >= budget_) return spill();
    return Status::ok();
}

Status TagSorter::spill() {
    if (buffer_.empty()) return Status::ok();
    if (!work_) {
        work_path_ = work_file_path(work_near_);
        auto f = fs_.create_new(work_path_);
        if (!f) {
            // Nowhere to put the runs (storage that cannot be written): all in memory.
            budget_ = SIZE_MAX;
            // The buffer keeps its entries and no run is recorded, so build() takes its in-memory
            // path.
            return Status::ok();
        }
        work_ = std::move(*f);
    }
    const std::vector<uint32_t> idx = sorted_order(buffer_, elen_);
    std::vector<char> out;
    // Room for one entry more, because a piece is written once it reaches the limit: 3277 entries
    // of 20 bytes make 65540, just past 65536.
    out.reserve(kReadBytes + elen_);
    Run run{written_, idx.size()};
    for (size_t i = 0; i < idx.size(); ++i) {
        out.insert(out.end(), buffer_.data() + size_t(idx[i]) * elen_, buffer_.data() + size_t(idx[i] + 1) * elen_);
        if (out.size() >= kReadBytes || i + 1 == idx.size()) {
            if (auto s = work_->write_at(written_, out.data(), out.size()); !s) return s;
            written_ += out.size();
            out.clear();
        }
    }
    // Recorded only once it is wholly written; after a failed write the buffer still holds the
    // entries.
    runs_.push_back(run);
    buffer_.clear();
    return Status::ok();
}

Status TagSorter::build(File& index, cdx::Header& h, size_t tag, const std::string& path) {
    if (runs_.empty()) {
        // All in memory: the tree takes the entries in the order found, without a copy.
        const std::vector<uint32_t> idx = sorted_order(buffer_, elen_);
        size_t i = 0;
        Status s = cdx::build_tree(index, h, tag, idx.size(),
                                   [&] { return buffer_.data() + size_t(idx[i++]) * elen_; }, path);
        // Swapping with an empty vector frees the memory, where clear() would keep the capacity.
        std::vector<char>().swap(buffer_);
        return s;
    }
    if (auto s = spill(); !s) return s;
    std::vector<char>().swap(buffer_);
    // Each run is read a piece at a time; the smallest head of all goes next.
    struct Reader {
        Run run;
        size_t taken = 0;      // entries handed on
        std::vector<char> piece;
        size_t at = 0, in_piece = 0;
    };
    std::vector<Reader> readers(runs_.size());
    Status failed;
    auto refill = [&](Reader& r) -> bool {
        const size_t left = r.run.n - r.taken;
        // At least one entry, even if a single one is longer than kReadBytes.
        const size_t want = std::min(left, std::max<size_t>(1, kReadBytes / elen_));
        r.piece.resize(want * elen_);
        auto got = work_->read_at(r.run.offset + uint64_t(r.taken) * elen_, r.piece.data(), r.piece.size());
        if (!got || *got < r.piece.size()) {
            failed = got ? Status::error(Code::io, "work file " + work_path_ + " is cut short") : got.status();
            return false;
        }
        r.at = 0;
        r.in_piece = want;
        return true;
    };
    auto head = [&](size_t i) { return readers[i].piece.data() + readers[i].at * elen_; };
    // The comparison is reversed because priority_queue puts the greatest on top. It reads the
    // readers' current heads, so a reader may advance only while its index is off the heap.
    auto later = [&](size_t a, size_t b) { return std::memcmp(head(a), head(b), elen_) > 0; };
    std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heap(later);
    for (size_t i = 0; i < readers.size(); ++i) {
        readers[i].run = runs_[i];
        if (readers[i].run.n == 0) continue;
        if (!refill(readers[i])) return failed;
        heap.push(i);
    }
    std::string current(elen_, '\0');
    auto next = [&]() -> const char* {
        if (heap.empty()) return nullptr;
        const size_t i = heap.top();
        heap.pop();
        Reader& r = readers[i];
        // Copied out because the refill below may overwrite the piece; the pointer returned holds
        // until the next call.
        std::memcpy(current.data(), head(i), elen_);
        ++r.taken;
        // taken is already raised here, as refill() works out its file offset from it.
        if (++r.at == r.in_piece && r.taken < r.run.n && !refill(r)) return nullptr;
        if (r.taken < r.run.n) heap.push(i);
        return current.data();
    };
    Status s = cdx::build_tree(index, h, tag, count_, next, path);
    // A failed read ends the entries early, so its own status is returned before whatever
    // build_tree made of that.
    return failed ? s : failed;
}

}  // namespace engine
