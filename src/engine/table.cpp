// Read sessions, navigation, reads and locks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "engine/table_impl.h"
#include "engine/tag_sort.h"

namespace engine {

// Asks again and again without blocking in the system, so that the wait has a limit. The pauses
// are 250, 500, 1000 microseconds and so on, up to kRetryPause. With seconds at zero or below the
// deadline is now, which leaves one attempt. An error other than Code::in_use ends the loop at
// once, as waiting would not cure it.
Status lock_with_retry(File& f, uint64_t offset, LockKind kind, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds > 0 ? seconds : 0);
    // Short pauses first: most locks are let go within a millisecond or two.
    std::chrono::microseconds pause{250};
    for (;;) {
        Status s = f.lock(offset, 1, kind, false);
        if (s || s.code() != Code::in_use || std::chrono::steady_clock::now() >= deadline) return s;
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, kRetryPause);
    }
}

Status Table::Impl::lock_write_byte(LockKind kind) {
    // Even a table set not to retry waits here for kWriteByteWait: each read session of a shared
    // open takes this byte, so meeting another seat on it is part of normal work.
    const double wait = retry > 0 ? retry : kWriteByteWait;
    Status s = lock_with_retry(*dbf, kLockWrite, kind, wait);
    if (s || s.code() != Code::in_use) return s;
    char secs[32];
    std::snprintf(secs, sizeof secs, "%g", wait);
    return Status::error(Code::in_use, "table " + path + " is held by another seat, which has not finished its work within " +
                                           secs + " seconds");
}


// ------------------------------------------------------------------ sessions

Status Table::Impl::refresh_count() {
    // The header's count lags this exclusive open's own appends; no other seat writes.
    if (appends_held) return Status::ok();
    uint8_t h[12];
    auto n = dbf->read_at(0, h, sizeof h);
    if (!n) return n.status();
    if (*n < sizeof h) return corrupt_table("the header is cut short");
    const uint32_t c = dbf::get_u32(h + dbf::kOffCount);
    // An unchanged count is accepted as it is; a changed one must first fit in the file. With a
    // header of 100 bytes and records of 10, a count of 5 needs 150 bytes. count and layout.count
    // change together, and neither changes on failure.
    if (c != count) {
        auto size = dbf->size();
        if (!size) return size.status();
        if (uint64_t(layout.header_len) + uint64_t(c) * layout.record_len > *size)
            return corrupt_table("the header counts " + std::to_string(c) + " records, beyond the end of the file");
        layout.count = c;
        count = c;
    }
    return Status::ok();
}

// Tells how many whole records lie behind the last one counted. With a header of 100 bytes,
// records of 10 and a count of 3, the counted part ends at 130. A file of 151 bytes that closes
// with the end-of-file byte then has a tail of 20 bytes, so the answer is 2.
Result<uint32_t> Table::Impl::records_beyond_count(uint64_t size) {
    const size_t rl = layout.record_len;
    const uint64_t end = uint64_t(layout.header_len) + uint64_t(count) * rl;
    if (size < end + rl) return uint32_t(0);
    uint64_t tail = size - end;
    char last = 0;
    auto got = dbf->read_at(size - 1, &last, 1);
    if (!got) return got.status();
    if (*got == 1 && uint8_t(last) == dbf::kEndOfFile) --tail;
    const uint64_t whole = tail / rl;
    if (whole == 0) return uint32_t(0);
    if (whole == 1) {
        // An append killed between its record and its count leaves a blank record: it was
        // never part of the table, and the next append writes over it.
        std::string r(rl, '\0');
        got = dbf->read_at(end, r.data(), rl);
        if (!got) return got.status();
        if (r == blank_record()) return uint32_t(0);
    }
    return uint32_t(std::min<uint64_t>(whole, UINT32_MAX));
}

// Describes the table as it is now, to be compared with or stored in the index. The count comes
// from memory and the rest from the file, so count has to be up to date before the call;
// begin_read and flush_index see to that.
Result<cdx::Stamp> Table::Impl::stamp_now() {
    auto fi = dbf->info();
    if (!fi) return fi.status();
    cdx::Stamp s;
    s.count = count;
    s.size = fi->size;
    s.mtime_ns = fi->mtime_ns;
    s.device = fi->identity.device;
    s.inode = fi->identity.inode;
    return s;
}

// The index is used only if it is clean, was stamped for this very state of the table, and holds
// the same tags in the same order with the same key and filter texts. A changed tag definition
// therefore leads to a rebuild even when no record changed.
bool Table::Impl::index_current(const cdx::Header& h, const cdx::Stamp& s) const {
    if (h.dirty || !(h.stamp == s) || h.tags.size() != tags.size()) return false;
    for (size_t i = 0; i < tags.size(); ++i)
        if (h.tags[i].name != tags[i].info.name || h.tags[i].key != tags[i].info.key ||
            h.tags[i].filter != tags[i].info.filter)
            return false;
    return true;
}

// The cheap way into a read session: it compares the index state with one look at the table file
// and leaves the table's header unread. False is no failure, it sends begin_read on to the full
// check. An error comes back only when the table file cannot be examined.
Result<bool> Table::Impl::quick_check() {
    // Right after the open, its look at the file serves: anything written since then
    // changed what the stamp now says.
    Result<FileInfo> fi = open_info ? Result<FileInfo>(*open_info) : dbf->info();
    // The saved look serves once; later sessions have to examine the file again.
    open_info.reset();
    if (!fi) return fi.status();
    if (!cdx::read_state(*cdx, hdr, cdx_path) || hdr.dirty) return false;
    const cdx::Stamp& s = hdr.stamp;
    if (s.size != fi->size || s.mtime_ns != fi->mtime_ns || s.device != fi->identity.device ||
        s.inode != fi->identity.inode)
        return false;
    if (uint64_t(layout.header_len) + uint64_t(s.count) * layout.record_len > fi->size) return false;
    // The stamp was written after the last write of any seat: its count is the header's.
    count = layout.count = s.count;
    // Another seat's write may have given a tree a new root, so the roots are taken from the state
    // just read.
    for (size_t i = 0; i < tags.size(); ++i) tags[i].info.root = hdr.tags[i].root;
    return true;
}

// Opens a read session. A shared open takes the write byte in shared mode, which keeps writers
// out, and holds it until end_read; an exclusive open needs no byte. Then count and index are
// brought up to date, by quick_check if possible and otherwise by the full check with its repair.
// When this fails, the byte is not left held.
Status Table::Impl::begin_read() {
    scratch_n = 0;
    if (!dbf) return Status::error(Code::invalid, "table " + path + " is closed");
    if (!exclusive)
        if (auto s = lock_write_byte(LockKind::shared); !s) return s;
    // Failures with the byte held go through here so that it is let go. Where taking the byte
    // itself failed, the code returns directly.
    auto fail = [&](Status s) {
        if (!exclusive) release(*dbf, kLockWrite);
        return s;
    };
    if (!has_index()) {
        if (auto s = refresh_count(); !s) return fail(s);
        check_kept();
        return Status::ok();
    }
    // No other seat can have written since this exclusive open marked its index dirty.
    if (index_held) return Status::ok();
    auto quick = quick_check();
    if (!quick) return fail(quick.status());
    if (*quick) {
        check_kept();
        return Status::ok();
    }
    if (auto s = refresh_count(); !s) return fail(s);
    // The first pass may repair, the second only looks at the result. An index that is still not
    // current is reported, so a rebuild that does not help cannot run for ever.
    for (int pass = 0; pass < 2; ++pass) {
        auto h = cdx::read_header(*cdx, cdx_path);
        auto st = stamp_now();
        if (!st) return fail(st.status());
        if (h && index_current(*h, *st)) {
            hdr = *h;
            for (size_t i = 0; i < tags.size(); ++i) tags[i].info.root = hdr.tags[i].root;
            check_kept();
            return Status::ok();
        }
        if (pass == 1) break;
        if (index_read_only()) {
            // An index that cannot be written is rebuilt in memory, for this open alone;
            // the shared write byte keeps writers out meanwhile.
            if (auto r = rebuild_privately(); !r) return fail(r);
            continue;
        }
        // Stale, dirty (a writer was killed) or damaged: rebuild under the write byte.
        if (!exclusive) {
            // The shared byte goes first: two seats that both kept it while asking for the
            // exclusive one would block each other until their time ran out. Another seat may
            // write or rebuild in the gap, so count and header are read afresh below.
            release(*dbf, kLockWrite);
            if (auto s = lock_write_byte(LockKind::exclusive); !s) return s;
        }
        if (auto s = refresh_count(); !s) return fail(s);
        auto h2 = cdx::read_header(*cdx, cdx_path);
        auto st2 = stamp_now();
        if (!st2) return fail(st2.status());
        // If another seat has rebuilt the index in the gap, its work is used and not done again.
        if (!(h2 && index_current(*h2, *st2)))
            if (auto s = rebuild_index(); !s) return fail(s);
        if (!exclusive) {
            // The exclusive byte becomes a shared one in one step: no other writer can come between.
            if (auto s = dbf->lock(kLockWrite, 1, LockKind::shared, false); !s) return fail(s);
        }
    }
    return fail(Status::error(Code::corrupt, "index " + cdx_path + " cannot be brought up to date"));
}

void Table::Impl::end_read() {
    if (!exclusive) release(*dbf, kLockWrite);
}

// Puts a file in memory in the place of the index handle, once; later calls rebuild into the same
// one. private_index then tells check_kept and skip_in_chunk not to rely on its generation, which
// other seats' writes do not raise.
Status Table::Impl::rebuild_privately() {
    if (!private_index) {
        cdx = memory_file();
        private_index = true;
    }
    if (auto s = refresh_count(); !s) return s;
    return rebuild_index();
}

// The lock calls ask this before they lock anything. A writable table with a read-only index is
// refused too, because a change to the records alone would leave that index stale.
Status Table::Impl::refuse_write() const {
    if (read_only) return Status::error(Code::read_only, "table " + path + " is read-only (" + read_only_why + "); nothing was written");
    if (index_read_only())
        return Status::error(Code::read_only, "index " + cdx_path + " is read-only (" + index_read_only_why +
                                                  "); the table is not changed without it");
    return Status::ok();
}

// Rebuilds the index in the middle of a read session and hands the session its shared byte back.
// Unlike begin_read it does not look whether another seat has rebuilt already, so it always does
// the work.
Status Table::Impl::repair_during_read() {
    if (index_read_only()) return rebuild_privately();
    if (!exclusive) {
        release(*dbf, kLockWrite);
        if (auto s = lock_write_byte(LockKind::exclusive); !s) {
            // The caller's session ends with an unlock of the byte it no longer holds: harmless.
            return s;
        }
    }
    Status s = refresh_count();
    if (s) s = rebuild_index();
    // The shared byte is taken back even after a failed rebuild, as the session goes on to its
    // end. Of two errors the first is reported.
    if (!exclusive) {
        if (auto r = dbf->lock(kLockWrite, 1, LockKind::shared, false); !r && s) s = r;
    }
    return s;
}

// Compiles key and filter of each tag against the layout. Key type and length come from the
// compiled key and not from info, so they agree with the keys that entry_of makes. It stops at the
// first text that does not compile; out then holds only the tags before it.
Status Table::Impl::compile_tags(const std::vector<cdx::TagInfo>& infos, const dbf::Layout& l,
                                 std::vector<Tag>& out) const {
    out.clear();
    for (const auto& info : infos) {
        auto k = expr::compile_key(info.key, l, path);
        if (!k) return k.status();
        auto f = expr::compile_filter(info.filter, l, path);
        if (!f) return f.status();
        Tag t{info, *k, *f};
        t.info.key_type = uint8_t(k->type());
        t.info.key_len = uint16_t(k->length());
        out.push_back(std::move(t));
    }
    return Status::ok();
}

// An entry is the key followed by the record number in 4 bytes, so a 10-byte key gives 14 bytes.
// The number keeps records with equal keys apart, which lets nav_skip find its exact place again.
std::string Table::Impl::entry_of(size_t tag, const std::string& record, uint32_t n) const {
    std::string key;
    tags[tag].key.eval(record.data(), key);
    return cdx::make_entry(key, n);
}

// Decides at the start of a session what may be kept from the last one. With an index on disk the
// generation tells: pages, chunk and found records of another generation no longer count. Without
// one, or with a private one, nothing tells of other seats' writes, so a shared open forgets its
// records each time.
void Table::Impl::check_kept() {
    if (has_index() && !private_index) {
        pages.use_generation(hdr.generation);
        if (chunk.generation != hdr.generation) chunk.drop();
        if (found.generation != hdr.generation) found.records.clear();
        found.generation = hdr.generation;
    } else if (!exclusive) {
        forget_records();
    }
}

Status Table::Impl::read_found(uint32_t n, std::string& out) {
    if (auto it = found.records.find(n); it != found.records.end()) {
        out = it->second;
        return Status::ok();
    }
    if (auto s = read_record(n, out); !s) return s;
    // A full store is emptied whole, so no record's age has to be tracked. Deleted records are
    // kept as well; the callers look at the mark.
    if (found.records.size() >= KeptRecords::kMost) found.records.clear();
    found.records.emplace(n, out);
    return Status::ok();
}

// Writes out what was held back in an order that never calls the index clean too early: the count,
// the pages, then the state with a new stamp. hdr and index_held change only after the last write,
// so after a failure this open still treats the index as held.
Status Table::Impl::flush_index() {
    // The count first: the stamp written below is of the table with it.
    if (auto s = commit_held_appends(); !s) return s;
    if (!index_held) return Status::ok();
    if (auto s = pages.flush(*cdx); !s) return s;
    auto st = stamp_now();
    if (!st) return st.status();
    cdx::Header h = hdr;
    h.stamp = *st;
    h.dirty = false;
    if (auto s = cdx::write_state(*cdx, h, cdx_path); !s) return s;
    hdr = h;
    index_held = false;
    return Status::ok();
}

// Builds all the tags anew from the records. The caller must keep writers out and have count up to
// date, since the loop goes exactly as far as count and the stamp at the end vouches for that
// state. An empty table skips the loop and gets empty trees.
Status Table::Impl::rebuild_index() {
    if (auto s = commit_held_appends(); !s) return s;
    if (!cdx) return Status::ok();
    // What was kept or held back is superseded; whatever happens below, the index on disk
    // is dirty until the new one is written whole.
    pages.clear();
    index_held = false;
    forget_records();
    // One pass over the records gathers every tag's entries; each is sorted and written.
    // Past a budget they wait in sorted runs in a work file, so that a table of any size
    // is indexed in the same memory.
    std::vector<std::unique_ptr<TagSorter>> sorters;
    // Each entry is the key plus 4 bytes of record number. The tags share the budget evenly, so
    // with 4 tags each sorter gets a quarter.
    for (auto& t : tags)
        sorters.push_back(std::make_unique<TagSorter>(*fs, cdx_path, t.key.length() + 4,
                                                      kTagSortBudget / std::max<size_t>(1, tags.size())));
    const size_t rl = layout.record_len;
    // About 1 MiB a read: records of 100 bytes come 10485 at a time, and a longer record than that
    // still comes alone. The buffer below is local and has nothing to do with the chunk that scans
    // keep.
    const size_t per_chunk = std::max<size_t>(1, (1u << 20) / rl);
    std::vector<char> chunk(per_chunk * rl);
    std::string key;
    for (uint32_t first = 1; first <= count; first += uint32_t(per_chunk)) {
        const size_t n = std::min<size_t>(per_chunk, count - first + 1);
        auto got = dbf->read_at(layout.header_len + uint64_t(first - 1) * rl, chunk.data(), n * rl);
        if (!got) return got.status();
        if (*got < n * rl) return corrupt_table("records cut short");
        for (size_t i = 0; i < n; ++i) {
            const char* r = chunk.data() + i * rl;
            // A tag holds the live records its filter lets through, so that its entry
            // counts are the counts every read sees.
            if (r[0] == dbf::kDeleted) continue;
            for (size_t t = 0; t < tags.size(); ++t) {
                if (!tags[t].filter.eval(r)) continue;
                tags[t].key.eval(r, key);
                const std::string e = cdx::make_entry(key, uint32_t(first + i));
                if (auto s = sorters[t]->add(e.data()); !s) return s;
            }
        }
    }
    // The header goes out dirty before the old pages are cut off, so a seat that finds the index
    // half built after a crash rebuilds it and does not read it.
    cdx::Header h;
    h.dirty = true;
    // A jump no seat can foresee: after a torn state this seat may not know the generation
    // others have seen, and a seat keeping pages must never find its old generation again.
    h.generation = hdr.generation + 1 + (uint64_t(std::random_device{}()) << 8);
    h.page_count = 1;
    for (auto& t : tags) h.tags.push_back(t.info);
    if (auto s = cdx::write_header(*cdx, h, cdx_path); !s) return s;
    // Leaves the header page alone; the trees are then written behind it.
    if (auto s = cdx->truncate(cdx::kPageSize); !s) return s;
    for (size_t t = 0; t < tags.size(); ++t) {
        if (auto s = sorters[t]->build(*cdx, h, t, cdx_path); !s) return s;
        // Frees each sorter as soon as its tree stands, not after the last tag.
        sorters[t].reset();
        tags[t].info.root = h.tags[t].root;
    }
    auto st = stamp_now();
    if (!st) return st.status();
    h.stamp = *st;
    h.dirty = false;
    if (auto s = cdx::write_header(*cdx, h, cdx_path); !s) return s;
    hdr = h;
    pages.use_generation(hdr.generation);
    return Status::ok();
}


// ------------------------------------------------------------------ records and positions

Status Table::Impl::read_record(uint32_t n, std::string& out) {
    // Record numbers start at 1: with a header of 100 bytes and records of 10, record 3 starts at
    // 120. The caller must have checked that n is at least 1, as n - 1 would wrap.
    out.resize(layout.record_len);
    auto got = dbf->read_at(layout.header_len + uint64_t(n - 1) * layout.record_len, out.data(), out.size());
    if (!got) return got.status();
    if (*got < out.size()) return corrupt_table("record " + std::to_string(n) + " is cut short");
    return Status::ok();
}

std::string Table::Impl::blank_record() const {
    // Begins with spaces, so the first byte is not the deleted mark, and then gives each field the
    // blank form of its type.
    std::string r(layout.record_len, ' ');
    for (size_t i = 0; i < layout.fields.size(); ++i) dbf::blank(layout.fields[i], &r[layout.offsets[i]]);
    return r;
}

void Table::Impl::set_blank_record() { rec = blank_record(); }

// Behind the last record stands a blank one numbered count + 1, so that field reads give blank
// values and not those of the record left behind. bof is cleared here; a caller that wants both
// flags sets it afterwards.
void Table::Impl::set_eof() {
    eof = true;
    bof = false;
    recno = count + 1;
    set_blank_record();
    entry.clear();
    if (order >= 0) entry = entry_of(size_t(order), rec, recno);
}

// Makes record n current from the cheapest place that has it: scratch, then chunk, then the file.
// It looks neither at the deleted mark nor at a tag's filter, that is the caller's part. recno and
// the flags change only when the bytes are in rec.
Status Table::Impl::land(uint32_t n) {
    if (scratch_n == n) {
        // Read a moment ago in this same call, to see whether it is deleted.
        rec.swap(scratch);
        scratch_n = 0;
    } else if (chunk.holds(n)) {
        rec.assign(&chunk.bytes[size_t(n - chunk.first) * layout.record_len], layout.record_len);
    } else if (auto s = read_record(n, rec); !s) {
        return s;
    }
    recno = n;
    eof = bof = false;
    if (order >= 0) entry = entry_of(size_t(order), rec, n);
    return Status::ok();
}

namespace {
// A scan's first read, and the most one read takes; each read of a scan doubles.
constexpr size_t kChunkFirst = 16 * 1024;
constexpr size_t kChunkMost = 1024 * 1024;
}  // namespace

// Loads records from around onward, or those up to and including around when dir is negative. In a
// table of 100 with room for 16, going back from 50 loads 35 to 50, and going forward from 90
// loads 90 to 100.
Status Table::Impl::read_chunk(uint32_t around, int dir, size_t bytes) {
    const size_t rl = layout.record_len;
    const uint32_t per = uint32_t(std::max<size_t>(1, bytes / rl));
    const uint32_t lo = dir > 0 ? around : (around > per ? around - per + 1 : 1);
    const uint32_t hi = dir > 0 ? uint32_t(std::min<uint64_t>(count, uint64_t(around) + per - 1)) : around;
    // The range is set only after a full read, so a failed one never passes for loaded records.
    chunk.drop();
    chunk.bytes.resize(size_t(hi - lo + 1) * rl);
    auto got = dbf->read_at(layout.header_len + uint64_t(lo - 1) * rl, chunk.bytes.data(), chunk.bytes.size());
    if (!got) return got.status();
    if (*got < chunk.bytes.size()) return corrupt_table("records cut short");
    chunk.first = lo;
    chunk.n = hi - lo + 1;
    chunk.generation = hdr.generation;
    return Status::ok();
}

// Finds the nearest live record at from or beyond it in the direction dir, and gives 0 if there is
// none. A from of 0 or count + 1 is allowed and gives 0 at once, so nav_skip can step off either
// end without a test.
Result<uint32_t> Table::Impl::next_live(uint32_t from, int dir) {
    // Records a chunk at a time, flags looked at in place; deleted runs can be long before a
    // pack. A chunk that cannot be kept for the next call starts at one record: a move
    // that finds a live record at once reads no more than that.
    const size_t rl = layout.record_len;
    const bool kept = chunk_kept_between_calls();
    size_t want = kept ? std::clamp(chunk.next_size, kChunkFirst, kChunkMost) : rl;
    uint32_t n = from;
    while (n >= 1 && n <= count) {
        if (!chunk.holds(n)) {
            if (auto s = read_chunk(n, dir, want); !s) return s;
            // Doubling keeps a short move cheap and gets through a long deleted run in few reads:
            // 16 KiB, 32 KiB and so on up to 1 MiB. next_size carries the growth over to the next
            // call when chunks are kept.
            want = std::min(want * 2, kChunkMost);
            if (kept) chunk.next_size = want;
        }
        const char* base = chunk.bytes.data();
        const uint32_t lo = chunk.first, hi = chunk.first + chunk.n - 1;
        if (dir > 0) {
            for (; n <= hi; ++n)
                if (base[size_t(n - lo) * rl] != dbf::kDeleted) return n;
        } else {
            for (; n >= lo && n >= 1; --n)
                if (base[size_t(n - lo) * rl] != dbf::kDeleted) return n;
        }
    }
    return uint32_t(0);
}

// Takes a single step without a session or a lock, when both the current record and the target lie
// in chunk and no tag is set. False means only that this way does not apply: nothing has moved,
// and skip goes the full way, which also handles both ends of the table.
bool Table::Impl::skip_in_chunk(int dir) {
    if (order >= 0 || eof || bof || !dbf || !chunk.holds(recno)) return false;
    const size_t rl = layout.record_len;
    uint32_t n = recno;
    do {
        n = dir > 0 ? n + 1 : n - 1;
        if (n < 1 || n > count || !chunk.holds(n)) return false;
    } while (chunk.bytes[size_t(n - chunk.first) * rl] == dbf::kDeleted);
    if (!exclusive) {
        // The chunk is as good as a read now while no seat has written since it was read:
        // every write raises the generation, and a write under way has marked the state dirty.
        if (!has_index() || private_index) return false;
        uint64_t g = 0;
        if (!cdx::clean_generation(*cdx, g) || g != chunk.generation) return false;
    }
    scratch_n = 0;
    (void)land(n);  // from the chunk: nothing to fail
    return true;
}

// Walks on from the cursor until its entry names a live record. The bytes stay in scratch, where
// land picks them up, and the cursor stays on the entry so that nav_skip can go on from it. 0
// means that the tree ran out. A number outside the table is reported as damage before anything is
// read.
Result<uint32_t> Table::Impl::live_from(cdx::Tree& tree, cdx::Tree::Cursor& c, int dir) {
    std::string& r = scratch;
    while (c.valid) {
        const uint32_t n = cdx::entry_recno(tree.entry(c));
        if (n < 1 || n > count)
            return Status::error(Code::corrupt, "index " + cdx_path + " is damaged: it names record " + std::to_string(n));
        // Cleared before scratch is overwritten: after a failed read, land must not take the bytes
        // there for the record they held before.
        scratch_n = 0;
        if (auto s = read_found(n, r); !s) return s;
        if (r[0] != dbf::kDeleted) {
            scratch_n = n;
            return n;
        }
        if (auto s = dir > 0 ? tree.next(c) : tree.prev(c); !s) return s;
    }
    return uint32_t(0);
}

Status Table::Impl::nav_top() {
    Result<uint32_t> n = uint32_t(0);
    // Without a tag the records come in file order, with one in the order of its entries. A jump
    // starts a new scan, so the chunk size goes back to its smallest.
    if (order < 0) {
        chunk.next_size = kChunkFirst;
        n = next_live(1, +1);
    } else {
        cdx::Tree tree = tree_of(size_t(order));
        cdx::Tree::Cursor c;
        if (auto s = tree.first(c); !s) return s;
        n = live_from(tree, c, +1);
    }
    if (!n) return n.status();
    if (*n == 0) {
        // With no live record both eof and bof are set, a pair that nav_skip tests. set_eof clears
        // bof, so bof has to be set after it.
        set_eof();
        bof = true;
        return Status::ok();
    }
    return land(*n);
}

Status Table::Impl::nav_bottom() {
    Result<uint32_t> n = uint32_t(0);
    if (order < 0) {
        chunk.next_size = kChunkFirst;
        n = next_live(count, -1);
    } else {
        cdx::Tree tree = tree_of(size_t(order));
        cdx::Tree::Cursor c;
        // The mirror of nav_top: the last entry first, then backward past deleted records.
        if (auto s = tree.last(c); !s) return s;
        n = live_from(tree, c, -1);
    }
    if (!n) return n.status();
    if (*n == 0) {
        set_eof();
        bof = true;
        return Status::ok();
    }
    return land(*n);
}

// Counts live records only. Running off the end gives EOF; running off the front leaves the first
// live record current with bof set. With live records 2, 5 and 9 in file order, three steps back
// from 9 pass 5 and 2 and end on 2 with bof.
Status Table::Impl::nav_skip(int64_t steps) {
    // Zero steps load the current record again, which picks up another seat's change; at EOF there
    // is none to load.
    if (steps == 0) return eof ? Status::ok() : land(recno);
    const int dir = steps > 0 ? +1 : -1;
    int64_t left = steps > 0 ? steps : -steps;
    // From BOF forward starts at the top; from EOF backward at the bottom.
    if (dir > 0 && eof) return Status::ok();
    if ((dir > 0 && bof) || (dir < 0 && eof)) {
        if (auto s = dir > 0 ? nav_top() : nav_bottom(); !s) return s;
        // Both flags together mean that the table has no live record, so there is nothing to step
        // over.
        if (eof && bof) return Status::ok();
        --left;
    }
    if (dir < 0 && bof) return Status::ok();
    if (order < 0) {
        uint32_t n = recno;
        for (; left > 0; --left) {
            auto k = next_live(dir > 0 ? n + 1 : n - 1, dir);
            if (!k) return k.status();
            if (*k == 0) {
                if (dir > 0) {
                    set_eof();
                } else {
                    if (auto s = nav_top(); !s) return s;
                    // Set after nav_top, because landing on the first record clears it.
                    bof = true;
                }
                return Status::ok();
            }
            n = *k;
        }
        return land(n);
    }
    cdx::Tree tree = tree_of(size_t(order));
    cdx::Tree::Cursor c;
    const std::string here = entry;
    if (dir > 0) {
        // The place is found again by the entry's bytes, as the tree may have changed since the
        // last call. If the entry is still there, the cursor moves past it; if it is gone, the
        // cursor already stands on its successor. Going back, seek_lt lands before it in both
        // cases.
        if (auto s = tree.seek_ge(here, c); !s) return s;
        if (c.valid && tree.entry(c) == here)
            if (auto s = tree.next(c); !s) return s;
    } else {
        if (auto s = tree.seek_lt(here, c); !s) return s;
    }
    uint32_t n = 0;
    for (; left > 0; --left) {
        auto k = live_from(tree, c, dir);
        if (!k) return k.status();
        if (*k == 0) {
            if (dir > 0) {
                set_eof();
            } else {
                if (auto s = nav_top(); !s) return s;
                bof = true;
            }
            return Status::ok();
        }
        n = *k;
        // The cursor must leave the entry just counted, or live_from would return it again. After
        // the last step no move is needed.
        if (left > 1)
            if (auto s = dir > 0 ? tree.next(c) : tree.prev(c); !s) return s;
    }
    return land(n);
}

// Entries with the same start lie together, so the first one that differs within match_len bytes
// ends the search. Among ADAMS, BAKER and BARNES the probe BA stops at BAKER, and if that record
// is deleted BARNES is tried. No match leaves the table at EOF. match_len must not be longer than
// an entry.
Result<bool> Table::Impl::nav_seek(const std::string& probe, size_t match_len) {
    cdx::Tree tree = tree_of(size_t(order));
    cdx::Tree::Cursor c;
    if (auto s = tree.seek_ge(probe, c); !s) return s;
    std::string& r = scratch;
    while (c.valid) {
        const std::string e = tree.entry(c);
        if (std::memcmp(e.data(), probe.data(), match_len) != 0) break;
        const uint32_t n = cdx::entry_recno(e);
        if (n < 1 || n > count)
            return Status::error(Code::corrupt, "index " + cdx_path + " is damaged: it names record " + std::to_string(n));
        scratch_n = 0;
        if (auto s = read_found(n, r); !s) return s;
        if (r[0] != dbf::kDeleted) {
            scratch_n = n;
            if (auto s = land(n); !s) return s;
            return true;
        }
        if (auto s = tree.next(c); !s) return s;
    }
    set_eof();
    return false;
}

// Carries out a move to the top that was put off until the position is needed. The order is set
// aside meanwhile, so the first live record in file order becomes current even if a tag was chosen
// since. The entry for that tag is worked out afterwards, so that a skip can start from it.
Status Table::Impl::settle() {
    if (!pending_top || !dbf) return Status::ok();
    pending_top = false;
    const int o = order;
    order = -1;
    Status s = with_read(*this, [&] { return nav_top(); });
    order = o;
    if (!moved(s)) {
        bof = true;
        return s;
    }
    if (order >= 0) entry = entry_of(size_t(order), rec, recno);
    return s;
}

// Choosing a tag keeps the current record and works out only its entry, the place from which the
// next skip starts. While the move to the top is still pending no record is loaded, and settle
// makes the entry later. An unknown name leaves the order as it was.
Status Table::set_order(const std::string& tag) {
    Impl& m = *impl_;
    if (tag.empty()) {
        m.order = -1;
        m.order_name.clear();
        m.entry.clear();
        return Status::ok();
    }
    for (size_t i = 0; i < m.tags.size(); ++i) {
        if (dbf::iequals(m.tags[i].info.name, tag)) {
            m.order = int(i);
            m.order_name = m.tags[i].info.name;
            if (!m.pending_top) m.entry = m.entry_of(i, m.rec, m.recno);
            return Status::ok();
        }
    }
    return Status::error(Code::not_found, "tag " + tag + " not found in " + m.cdx_path);
}

const std::string& Table::order() const { return impl_->order_name; }

Status Table::go_top() {
    // A move that does not depend on the old position makes the pending one needless.
    impl_->pending_top = false;
    return impl_->moved(with_read(*impl_, [&] { return impl_->nav_top(); }));
}
Status Table::go_bottom() {
    impl_->pending_top = false;
    return impl_->moved(with_read(*impl_, [&] { return impl_->nav_bottom(); }));
}
Status Table::skip(int64_t n) {
    // A relative move needs a starting point, so the pending move to the top is made first.
    if (auto s = impl_->settle(); !s) return s;
    if ((n == 1 || n == -1) && impl_->skip_in_chunk(int(n))) {
        impl_->move_error = Status::ok();
        return Status::ok();
    }
    return impl_->moved(with_read(*impl_, [&] { return impl_->nav_skip(n); }));
}

// Goes by the number alone, so deleted records and those outside the tag's filter are reached too.
// The range is tested inside the session, where count is current; 0 and numbers past the end give
// EOF.
Status Table::go_to(uint32_t n) {
    Impl& m = *impl_;
    m.pending_top = false;
    return m.moved(with_read(m, [&]() -> Status {
        if (n < 1 || n > m.count) {
            m.set_eof();
            return Status::ok();
        }
        return m.land(n);
    }));
}

const Status& Table::move_error() const { return impl_->move_error; }

bool Table::bof() const {
    impl_->settle_or_eof();
    return impl_->bof;
}
bool Table::eof() const {
    impl_->settle_or_eof();
    return impl_->eof;
}
uint32_t Table::recno() const {
    impl_->settle_or_eof();
    return impl_->recno;
}

Result<bool> Table::seek(const std::string& prefix) {
    Impl& m = *impl_;
    m.pending_top = false;
    return m.moved([&]() -> Result<bool> {
        if (m.order < 0) return Status::error(Code::invalid, "seek in " + m.path + " needs an order (a tag)");
        const auto& key = m.tags[size_t(m.order)].key;
        // Number keys are not stored as the text a user would type, so a text prefix is refused
        // here; the other seek converts a number first.
        if (key.type() == expr::KeyType::number)
            return Status::error(Code::invalid,
                                 "tag " + m.order_name + " of " + m.path + " has number keys; seek a number");
        // A prefix longer than the key cannot match, and comparing it would run past the key into
        // the record number. The session is still opened, so that EOF is placed behind the current
        // count.
        if (prefix.size() > key.length()) {
            return with_read(m, [&]() -> Result<bool> {
                m.set_eof();
                return false;
            });
        }
        return with_read(m, [&] { return m.nav_seek(prefix, prefix.size()); });
    }());
}

Result<bool> Table::seek(const Value& v) {
    Impl& m = *impl_;
    m.pending_top = false;
    if (v.is_text()) return seek(v.text());
    return m.moved([&]() -> Result<bool> {
        auto probe = m.number_probe(v);
        if (!probe) return probe.status();
        // The whole converted number is compared and not just its start, so only an equal key
        // matches.
        return with_read(m, [&] { return m.nav_seek(*probe, probe->size()); });
    }());
}

// Visits the live records in file order, whatever tag is set, with one session for each chunk. The
// count is looked at again each time, so records that other seats append during the scan are
// visited too; changes to a chunk already read are not seen. When visit returns false, the table
// stays on that record.
Status Table::scan(const std::function<bool()>& visit) {
    Impl& m = *impl_;
    m.pending_top = false;
    const size_t rl = m.layout.record_len;
    const uint32_t per = uint32_t(std::max<size_t>(1, kChunkMost / rl));
    std::string buf;
    for (uint32_t next = 1;;) {
        uint32_t first = next, n = 0;
        // The session ends before the records are handed over: a visit that takes its time
        // (output to a slow pipe) never keeps a writer waiting.
        Status s = with_read(m, [&]() -> Status {
            if (next > m.count) return Status::ok();
            n = std::min<uint32_t>(per, m.count - next + 1);
            buf.resize(size_t(n) * rl);
            auto got = m.dbf->read_at(m.layout.header_len + uint64_t(next - 1) * rl, buf.data(), buf.size());
            if (!got) return got.status();
            if (*got < buf.size()) return m.corrupt_table("records cut short");
            return Status::ok();
        });
        if (!s) return m.moved(s);
        // No record was left to read, so the scan has reached its end.
        if (n == 0) {
            m.set_eof();
            m.move_error = Status::ok();
            return s;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const char* r = buf.data() + size_t(i) * rl;
            if (r[0] == dbf::kDeleted) continue;
            m.rec.assign(r, rl);
            m.recno = first + i;
            m.eof = m.bof = false;
            // Keeps the entry in step with the record, so that after a stopped scan a skip can go
            // on from here in the tag's order.
            if (m.order >= 0) m.entry = m.entry_of(size_t(m.order), m.rec, m.recno);
            m.move_error = Status::ok();
            if (!visit()) return Status::ok();
        }
        next = first + n;
    }
}

// With a tag set the tree gives the answer without a pass over the records; otherwise each
// record's first byte is looked at. The results can differ: of 10 live records a filter may let 4
// through. The position does not move.
Result<uint32_t> Table::count() {
    Impl& m = *impl_;
    return with_read(m, [&]() -> Result<uint32_t> {
        if (m.order >= 0) {
            // In a tag's order only the records the tag holds (its filter) count; the tree
            // counts them.
            cdx::Tree tree = m.tree_of(size_t(m.order));
            return tree.size();
        }
        const size_t rl = m.layout.record_len;
        const size_t per_chunk = std::max<size_t>(1, (1u << 20) / rl);
        std::vector<char> chunk(per_chunk * rl);
        uint32_t total = 0;
        for (uint32_t first = 1; first <= m.count; first += uint32_t(per_chunk)) {
            const size_t n = std::min<size_t>(per_chunk, m.count - first + 1);
            auto got = m.dbf->read_at(m.layout.header_len + uint64_t(first - 1) * rl, chunk.data(), n * rl);
            if (!got) return got.status();
            if (*got < n * rl) return m.corrupt_table("records cut short");
            for (size_t i = 0; i < n; ++i)
                if (chunk[i * rl] != dbf::kDeleted) ++total;
        }
        return total;
    });
}

// ------------------------------------------------------------------ the current record

bool Table::deleted() const {
    impl_->settle_or_eof();
    return !impl_->eof && impl_->rec[0] == dbf::kDeleted;
}

Result<Value> Table::get(int i) const {
    impl_->settle_or_eof();
    const Impl& m = *impl_;
    if (i < 0 || size_t(i) >= m.layout.fields.size())
        return Status::error(Code::not_found, "no field number " + std::to_string(i) + " in " + m.path);
    // At EOF this decodes the blank record, so the call gives a blank value and no error.
    auto v = dbf::decode_checked(m.layout.fields[size_t(i)], m.rec.data() + m.layout.offsets[size_t(i)]);
    if (!v) return m.damaged_field(v.status());
    return v;
}

Result<Value> Table::get(const std::string& name) const {
    const int i = field_index(name);
    if (i < 0) return Status::error(Code::not_found, "no field " + name + " in " + impl_->path);
    return get(i);
}

// Returns the field at its full width, padding included. Number fields are still tested for
// readable digits, so that damage shows here as it does in get.
Result<std::string> Table::get_raw(const std::string& name) const {
    impl_->settle_or_eof();
    const Impl& m = *impl_;
    const int i = field_index(name);
    if (i < 0) return Status::error(Code::not_found, "no field " + name + " in " + m.path);
    const FieldDef& f = m.layout.fields[size_t(i)];
    const char* bytes = m.rec.data() + m.layout.offsets[size_t(i)];
    if ((f.type == 'N' || f.type == 'F') && !dbf::is_number_text(bytes, size_t(f.length)))
        return m.damaged_field(dbf::decode_checked(f, bytes).status());
    return std::string(bytes, size_t(f.length));
}

// ------------------------------------------------------------------ locks

Status Table::lock_record() {
    Impl& m = *impl_;
    if (!m.dbf) return Status::error(Code::invalid, "table " + m.path + " is closed");
    // A pending move to the top is made first, as otherwise there is no record number to lock.
    if (auto s = m.settle(); !s) return s;
    if (m.eof) return Status::error(Code::invalid, "no current record to lock in " + m.path);
    if (auto s = m.refuse_write(); !s) return s;
    // An exclusive open needs no lock, and a record locked already is not locked again. A seat
    // holds one record lock at a time and lets the old one go before it asks for the new one, so
    // two seats cannot each wait for a record the other holds. After a refusal no record is
    // locked.
    if (!m.exclusive && m.locked_rec != m.recno) {
        if (m.locked_rec) {
            release(*m.dbf, record_lock_byte(m.locked_rec));
            m.locked_rec = 0;
        }
        Status s = lock_with_retry(*m.dbf, record_lock_byte(m.recno), LockKind::exclusive, m.retry);
        if (!s) {
            // The kind is changed so that errnum gives 109 for a record and not 108 for the table.
            if (s.code() == Code::in_use)
                return Status::error(Code::record_in_use,
                                     "record " + std::to_string(m.recno) + " of " + m.path + " is in use by another seat");
            return s;
        }
        m.locked_rec = m.recno;
    }
    // The record as it is now, after another seat's last write.
    if (auto s = m.read_record(m.recno, m.rec); !s) return s;
    // The fields in the key may have changed along with the record, so its entry is made again.
    if (m.order >= 0) m.entry = m.entry_of(size_t(m.order), m.rec, m.recno);
    return Status::ok();
}

Status Table::lock_header() {
    Impl& m = *impl_;
    if (!m.dbf) return Status::error(Code::invalid, "table " + m.path + " is closed");
    // An exclusive open already keeps others out, and a second call finds the lock in place. A
    // lock taken here stays until unlock.
    if (m.exclusive || m.header_locked) return Status::ok();
    if (auto r = m.refuse_write(); !r) return r;
    Status s = lock_with_retry(*m.dbf, kLockHeader, LockKind::exclusive, m.retry);
    if (!s) {
        if (s.code() == Code::in_use)
            return Status::error(Code::in_use, "table " + m.path + " is in use by another seat (its header is locked)");
        return s;
    }
    m.header_locked = true;
    return Status::ok();
}

// Releases the record and the header, the second even if the first fails. Both notes are cleared
// in any case, and if both fail the later error is returned.
Status Table::unlock() {
    Impl& m = *impl_;
    if (!m.dbf) return Status::ok();
    Status out;
    if (m.locked_rec) {
        if (auto s = m.dbf->unlock(record_lock_byte(m.locked_rec), 1); !s) out = s;
        m.locked_rec = 0;
    }
    if (m.header_locked) {
        if (auto s = m.dbf->unlock(kLockHeader, 1); !s) out = s;
        m.header_locked = false;
    }
    return out;
}

bool Table::record_locked() const {
    impl_->settle_or_eof();
    const Impl& m = *impl_;
    // An exclusive open counts each record as locked, since no other seat can change it. The blank
    // record at EOF is never locked.
    return !m.eof && (m.exclusive || m.locked_rec == m.recno);
}

// Zero or less means one attempt for a record or header lock; the write byte then uses its own
// waiting time.
void Table::set_retry(double seconds) { impl_->retry = seconds; }
double Table::retry() const { return impl_->retry; }

}  // namespace engine
