#pragma once
// The inside of a Table, shared by the files that implement it.

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/cdx.h"
#include "engine/dbf.h"
#include "engine/expr.h"
#include "engine/table.h"

namespace engine {

// Lock bytes, all on the table file's handle and far beyond any data
// (docs/table-engine.md, "Locks").
inline constexpr uint64_t kLockHeader = 0x7FFFFFFEull;        // appends
inline constexpr uint64_t kLockOpen = 0x80000000ull;          // shared by shared opens, exclusive by exclusive ones
inline constexpr uint64_t kLockWrite = 0x80000001ull;         // writers exclusive, readers shared
inline uint64_t record_lock_byte(uint32_t recno) { return kLockHeader - recno; }

// Letting go of a lock byte: an unlock that fails leaves nothing to undo, since the lock
// goes with the handle when it is closed.
inline void release(File& f, uint64_t offset) { (void)f.unlock(offset, 1); }
// A work file given up on the way to a failure being reported: one left behind is
// overwritten by the next try, and the data tool's check clears it.
inline void discard(FileSystem& fs, const std::string& path) { (void)fs.remove(path); }

inline constexpr int kReopenAttempts = 10;
inline constexpr std::chrono::milliseconds kRetryPause{20};
// How long a call waits for the write byte when its caller asked for no wait: another
// seat holds it for the length of one call, so this is only ever reached behind a seat
// that is stopped or hung (on a dead share, say).
inline constexpr double kWriteByteWait = 5.0;
// The memory an index rebuild gives the entries of all its tags before it sorts them in
// runs on disk (engine/tag_sort.h).
inline constexpr size_t kTagSortBudget = size_t(8) << 20;

// Tries a lock without waiting, again and again until `seconds` have passed.
Status lock_with_retry(File& f, uint64_t offset, LockKind kind, double seconds);
std::string index_path_for(FileSystem& fs, const std::string& table_path);
// The index's name for a table, and the same name in the other case.
std::pair<std::string, std::string> index_names(const std::string& table_path);

inline const Status& status_of(const Status& s) { return s; }
template <typename T>
const Status& status_of(const Result<T>& r) { return r.status(); }

struct Table::Impl {
    FileSystem* fs = nullptr;
    std::string path, cdx_path;
    std::unique_ptr<File> dbf, cdx;
    bool exclusive = false;
    bool index_missing = false;
    // Storage that cannot be written: the table (then its index too) or its index alone.
    bool read_only = false;
    std::string read_only_why, index_read_only_why;
    bool private_index = false;  // the index as rebuilt in memory for this open
    bool index_read_only() const { return read_only || !index_read_only_why.empty() || private_index; }
    Status rebuild_privately();
    // Code::read_only when this open cannot write; ok otherwise.
    Status refuse_write() const;
    dbf::Layout layout;
    uint32_t count = 0;  // the header's record count as last read

    struct Tag {
        cdx::TagInfo info;
        expr::Key key;
        expr::Filter filter;
    };
    std::vector<Tag> tags;
    cdx::Header hdr;  // as last read or written

    // Tree pages kept between calls, good while the index's generation is the one they
    // were read in; an exclusive open also holds back the pages it writes.
    cdx::PageCache pages;
    cdx::Tree tree_of(size_t tag) { return cdx::Tree(*cdx, hdr, tag, cdx_path, private_index ? nullptr : &pages); }
    // An exclusive open that has marked its index dirty on disk and keeps the index's
    // changes in `pages` until flush_index (at close, or Table::flush).
    bool index_held = false;
    Status flush_index();

    // Records read in one go by moves in record order. Kept between calls where the index's
    // generation tells that no seat has written since (or by an exclusive open); without
    // that, for the call that read them alone.
    struct Chunk {
        uint32_t first = 0, n = 0;  // records first .. first + n - 1; none when n is 0
        std::string bytes;
        uint64_t generation = 0;
        size_t next_size = 0;  // bytes the next read of a scan asks for
        bool holds(uint32_t r) const { return n && r >= first && r - first < n; }
        void drop() { n = 0; }
    } chunk;
    bool chunk_kept_between_calls() const { return exclusive || (has_index() && !private_index); }
    Status read_chunk(uint32_t around, int dir, size_t bytes);
    // Records found by seeks and moves in a tag's order, kept by the same rules as the chunk.
    struct KeptRecords {
        static constexpr size_t kMost = 256;
        std::unordered_map<uint32_t, std::string> records;
        uint64_t generation = 0;
    } found;
    // Record n as a seek reads it: from what is kept, else from the file (and then kept).
    Status read_found(uint32_t n, std::string& out);
    // What is kept of the records goes (the table file changed as a whole).
    void forget_records() {
        chunk.drop();
        found.records.clear();
    }
    // A write of this open's own that changed the bytes of record n from offset `at` on.
    void patch_chunk(uint32_t n, size_t at, const char* bytes, size_t len) {
        if (chunk.holds(n)) std::memcpy(&chunk.bytes[size_t(n - chunk.first) * layout.record_len + at], bytes, len);
        if (auto it = found.records.find(n); it != found.records.end()) std::memcpy(&it->second[at], bytes, len);
    }
    // At the start of every call, once the index is known current: drops what no longer holds.
    void check_kept();
    // Record order, one step from the current record within the chunk, when no seat has
    // written since it was read: true when it moved.
    bool skip_in_chunk(int dir);

    int order = -1;
    std::string order_name;
    uint32_t recno = 1;
    bool bof = false, eof = true;
    std::string rec;    // the current record, or a blank one at EOF
    std::string entry;  // where the current record stands in the controlling tag
    std::string scratch;     // a record read within the current call ...
    uint32_t scratch_n = 0;  // ... and its number (0: none)

    // A table opens "on its first record"; finding it waits for the first call that
    // needs it, so that an open followed by a seek reads nothing it does not need.
    bool pending_top = false;
    std::optional<FileInfo> open_info;  // the open's look at the table file, for its first call
    Status settle();
    // For the accessors: a failure leaves the table at EOF with the error in move_error.
    void settle_or_eof() { (void)settle(); }

    // A move that fails leaves the table at EOF with its error kept here, so that every
    // "top, while not EOF, skip" loop ends however its reads fail.
    Status move_error;
    template <typename R>
    R moved(R r) {
        move_error = status_of(r);
        if (!move_error) set_eof();
        return r;
    }

    uint32_t locked_rec = 0;
    bool header_locked = false;
    double retry = 0;
    bool date_written = false;

    bool has_index() const { return cdx && !index_missing; }

    // Read and write sessions: one per engine call (docs/table-engine.md, "Write protocol").
    Status begin_read();
    void end_read();
    // Takes the write byte, waiting no longer than the caller's wait (or kWriteByteWait
    // when the caller asked for none); a seat that holds it longer is reported (108).
    Status lock_write_byte(LockKind kind);
    Status begin_write();
    Status end_write();
    void abort_write();

    Status refresh_count();
    // Whole records in the file after the last one the header counts, the one a killed
    // append may leave (blank, never counted) aside; `size` is the file's size.
    Result<uint32_t> records_beyond_count(uint64_t size);
    Status hidden_records(uint32_t n) const {
        return corrupt_table("the header counts " + std::to_string(count) + " records, but the file holds " +
                             std::to_string(n) + " more after them (nothing is written over them)");
    }
    // The cheap look at the index at every call; true when it matches the table file.
    Result<bool> quick_check();
    Result<cdx::Stamp> stamp_now();
    bool index_current(const cdx::Header& h, const cdx::Stamp& s) const;
    // Rebuilds every tag from the records; the caller holds the write byte exclusively
    // (or the table exclusively).
    Status rebuild_index();
    // The index turned out damaged in the middle of a read: rebuild under the write byte.
    Status repair_during_read();
    Status compile_tags(const std::vector<cdx::TagInfo>& infos, const dbf::Layout& layout, std::vector<Tag>& out) const;

    Status read_record(uint32_t n, std::string& out);
    // The current record as the file holds it, for a write to change.
    Status record_as_stored(std::string& out);
    std::string blank_record() const;
    void set_blank_record();
    void set_eof();
    Status land(uint32_t n);  // makes record n current (reads it)
    std::string entry_of(size_t tag, const std::string& record, uint32_t n) const;
    Result<uint32_t> next_live(uint32_t from, int dir);  // record order; 0 when none
    // Tag order: from the cursor on, the first live record in direction `dir`; 0 when none.
    Result<uint32_t> live_from(cdx::Tree& tree, cdx::Tree::Cursor& c, int dir);

    Status nav_top();
    Status nav_bottom();
    Status nav_skip(int64_t n);
    Result<bool> nav_seek(const std::string& probe, size_t match_len);
    // The probe of a number tag's key for a value (a number, date or date-time).
    Result<std::string> number_probe(const Value& v) const;
    // Record order: the number of live records before record `n`, and the live record at
    // a position (0 when there is none).
    Result<uint32_t> live_before(uint32_t n);
    Result<uint32_t> live_at(uint32_t pos);
    Status scan_flags(uint32_t last, uint32_t pos, uint32_t& live, uint32_t& found);

    // Appends (docs/table-engine.md, "Appends"). The records an append writes after the
    // count belong to the table once the count names them; until then the header's
    // pending mark says that they are an unfinished append's.
    Status append_one(const std::string& record);
    // The header's date, count and pending mark in one write.
    Status write_count(uint32_t n, bool pending);
    Status write_pending(bool pending);
    // An exclusive open's appends write their records alone: the header keeps the held
    // mark and the count of before, and the count is written at flush, close or before
    // anything that reads the header (docs/table-engine.md, "Appends").
    bool appends_held = false;
    uint64_t held_end = 0;  // where the next held record goes (the file's size less its 0x1A)
    Status commit_held_appends();
    // With the write byte held exclusively (or the table exclusively): when the pending
    // mark is set, the append that set it was cut short; its records after the count go
    // and the mark is cleared. `found` tells whether there was one.
    Status drop_unfinished_append(bool* found = nullptr);
    // The same at an open that found the mark, holding the write byte shared (or the
    // table exclusively): the byte is taken exclusively for it and given back shared.
    Status finish_cut_short_append(bool holding_shared);
    // Field i's bytes for raw bytes as replace_raw() takes them.
    Result<std::string> raw_field_bytes(int i, const std::string& bytes) const;

    Status update_tags(const std::string& before, const std::string& after, uint32_t n, bool was_there);
    Status replace_bytes(const std::vector<std::pair<int, std::string>>& changes);
    Status write_flag(char flag);
    // Moves a finished new table file over the table. `done` says what the change did
    // ("was packed"), for a failure that comes after the rename.
    Status replace_file(const std::string& new_path, std::unique_ptr<File> new_file, const dbf::Layout& new_layout,
                        std::vector<Tag> new_tags, const std::string& done);

    void unlock_all_quietly();
    // Which file this open holds (to tell whether a rewrite got as far as its rename).
    FileIdentity open_identity() const {
        auto i = dbf ? dbf->identity() : Result<FileIdentity>(FileIdentity{});
        return i ? *i : FileIdentity{};
    }
    Status corrupt_table(const std::string& why) const {
        return Status::error(Code::corrupt, "table " + path + " is damaged: " + why);
    }
    // A field of the current record that holds no value of its type.
    Status damaged_field(const Status& why) const {
        return corrupt_table("record " + std::to_string(recno) + ", " + why.message());
    }
};


// Runs an engine call inside a read session; repairs a damaged index once and retries.
template <typename F>
auto with_read(Table::Impl& t, F&& f) -> decltype(f()) {
    if (auto s = t.begin_read(); !s) return s;
    auto r = f();
    if (!r.is_ok() && status_of(r).code() == Code::corrupt && t.has_index()) {
        if (auto s = t.repair_during_read(); s) r = f();
    }
    t.end_read();
    return r;
}

}  // namespace engine
