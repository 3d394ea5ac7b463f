// Writes: appends, replacements, deletion marks, and the exclusive work that rewrites a
// table (pack, zap, tags, structure changes). The write protocol is in
// docs/table-engine.md, "Write protocol".
#include <algorithm>
#include <cstring>

#include "engine/table_impl.h"

namespace engine {

Status Table::Impl::begin_write() {
    scratch_n = 0;
    if (!dbf) return Status::error(Code::invalid, "table " + path + " is closed");
    if (auto s = refuse_write(); !s) return s;
    if (!exclusive)
        if (auto s = lock_write_byte(LockKind::exclusive); !s) return s;
    auto fail = [&](Status s) {
        if (!exclusive) release(*dbf, kLockWrite);
        return s;
    };
    if (!has_index()) {
        if (auto s = refresh_count(); !s) return fail(s);
        check_kept();
        return Status::ok();
    }
    // An exclusive open marks its index dirty once, at its first write (see below).
    if (index_held) return Status::ok();
    auto quick = quick_check();
    if (!quick) return fail(quick.status());
    if (!*quick) {
        if (auto s = refresh_count(); !s) return fail(s);
        auto h = cdx::read_header(*cdx, cdx_path);
        auto st = stamp_now();
        if (!st) return fail(st.status());
        if (h && index_current(*h, *st)) {
            hdr = *h;
            for (size_t i = 0; i < tags.size(); ++i) tags[i].info.root = hdr.tags[i].root;
        } else if (auto s = rebuild_index(); !s) {
            return fail(s);
        }
    }
    check_kept();
    // Marked dirty before anything changes: a seat killed from here on leaves the mark,
    // and the next session rebuilds. An exclusive open leaves it so until its close or
    // flush, holding the pages it writes meanwhile.
    hdr.dirty = true;
    ++hdr.generation;
    if (auto s = cdx::write_state(*cdx, hdr, cdx_path); !s) return fail(s);
    // What this open keeps stays good: it alone writes until the generation is written clean.
    pages.raise_generation(hdr.generation);
    if (chunk.n) chunk.generation = hdr.generation;
    found.generation = hdr.generation;
    index_held = exclusive && !private_index;
    return Status::ok();
}

Status Table::Impl::end_write() {
    Status out;
    if (has_index() && !index_held) {
        auto st = stamp_now();
        if (!st) {
            out = st.status();
        } else {
            hdr.stamp = *st;
            hdr.dirty = false;
            out = cdx::write_state(*cdx, hdr, cdx_path);
        }
    }
    if (!exclusive) release(*dbf, kLockWrite);
    return out;
}

void Table::Impl::abort_write() {
    // The index keeps its dirty mark; whoever comes next rebuilds it. What this open kept
    // may be half changed: it goes too.
    pages.clear();
    forget_records();
    index_held = false;
    if (!exclusive) release(*dbf, kLockWrite);
}

Status Table::Impl::update_tags(const std::string& before, const std::string& after, uint32_t n, bool was_there) {
    if (!has_index()) return Status::ok();
    for (size_t t = 0; t < tags.size(); ++t) {
        cdx::Tree tree = tree_of(t);
        // Deleted records are in no tag.
        const bool in_before = was_there && before[0] != dbf::kDeleted && tags[t].filter.eval(before.data());
        const bool in_after = after[0] != dbf::kDeleted && tags[t].filter.eval(after.data());
        const std::string eb = in_before ? entry_of(t, before, n) : std::string();
        const std::string ea = in_after ? entry_of(t, after, n) : std::string();
        if (in_before && in_after && eb == ea) continue;
        Status s;
        if (in_before) s = tree.remove(eb);
        if (s && in_after) s = tree.insert(ea);
        if (!s) {
            if (s.code() != Code::corrupt) return s;
            // The tree was damaged: the record is written already, so rebuild from it.
            return rebuild_index();
        }
    }
    return Status::ok();
}

// ------------------------------------------------------------------ record writes

Status Table::Impl::write_count(uint32_t n, bool pending) {
    // Date, count, header and record length (as they are), the reserved bytes and the
    // pending mark: bytes 1 to 14, one write, so that the count and the mark never part.
    uint8_t h[dbf::kOffPending];
    dbf::stamp_today(h);
    dbf::put_u32(h + dbf::kOffCount - 1, n);
    dbf::put_u16(h + dbf::kOffHeaderLen - 1, layout.header_len);
    dbf::put_u16(h + dbf::kOffRecordLen - 1, layout.record_len);
    h[11] = h[12] = 0;
    h[dbf::kOffPending - 1] = pending ? dbf::kPendingAppend : 0;
    return dbf->write_at(dbf::kOffUpdated, h, sizeof h);
}

Status Table::Impl::write_pending(bool pending) {
    const uint8_t mark = pending ? dbf::kPendingAppend : 0;
    return dbf->write_at(dbf::kOffPending, &mark, 1);
}

Status Table::Impl::commit_held_appends() {
    if (!appends_held) return Status::ok();
    // The records are written already: this one write makes them the table's to everyone.
    if (auto s = write_count(count, false); !s) return s;
    appends_held = false;
    return Status::ok();
}

Status Table::Impl::drop_unfinished_append(bool* found) {
    if (found) *found = false;
    if (appends_held) return commit_held_appends();
    uint8_t h[dbf::kOffPending + 1];
    auto got = dbf->read_at(0, h, sizeof h);
    if (!got) return got.status();
    if (*got < sizeof h || !(h[dbf::kOffPending] & (dbf::kPendingAppend | dbf::kHeldAppends))) return Status::ok();
    if (found) *found = true;
    // The count in the file is the one that holds: what the cut-short append wrote after
    // it was never part of the table. An exclusive open's held appends are the exception:
    // each of its records was whole before the next began, so every whole one is kept.
    uint32_t c = dbf::get_u32(h + dbf::kOffCount);
    uint64_t end = uint64_t(layout.header_len) + uint64_t(c) * layout.record_len;
    auto size = dbf->size();
    if (!size) return size.status();
    if (*size < end) return corrupt_table("the header counts " + std::to_string(c) + " records, beyond the end of the file");
    const bool held = !(h[dbf::kOffPending] & dbf::kPendingAppend);
    uint32_t whole = 0;
    if (held) {
        whole = uint32_t(std::min<uint64_t>((*size - end) / layout.record_len, UINT32_MAX - c));
        end += uint64_t(whole) * layout.record_len;
    }
    if (*size > end + 1)
        if (auto s = dbf->truncate(end); !s) return s;
    const char eof_mark = char(dbf::kEndOfFile);
    if (auto s = dbf->write_at(end, &eof_mark, 1); !s) return s;
    return held ? write_count(c + whole, false) : write_pending(false);
}

Status Table::Impl::finish_cut_short_append(bool holding_shared) {
    if (holding_shared) {
        release(*dbf, kLockWrite);
        if (auto s = lock_write_byte(LockKind::exclusive); !s) return s;
    }
    Status s = drop_unfinished_append();
    if (s) s = refresh_count();
    // The exclusive byte becomes a shared one in one step: no writer comes between.
    if (holding_shared)
        if (auto r = dbf->lock(kLockWrite, 1, LockKind::shared, false); !r && s) s = r;
    return s;
}

Status Table::Impl::append_one(const std::string& record) {
    pending_top = false;
    if (!dbf) return Status::error(Code::invalid, "table " + path + " is closed");
    if (auto s = refuse_write(); !s) return s;
    if (record.size() != layout.record_len)
        return Status::error(Code::invalid, "the new record is not one of " + path + " (its length differs)");
    const bool took = !exclusive && !header_locked;
    if (took) {
        if (auto s = lock_with_retry(*dbf, kLockHeader, LockKind::exclusive, retry); !s) {
            if (s.code() == Code::in_use)
                return Status::error(Code::in_use, "table " + path + " is in use by another seat (its header is locked)");
            return s;
        }
    }
    auto let_go_header = [&] {
        if (took) release(*dbf, kLockHeader);
    };
    if (auto s = begin_write(); !s) {
        let_go_header();
        return s;
    }
    auto fail = [&](Status s) {
        abort_write();
        let_go_header();
        return s;
    };
    // The count as it is now: another seat may have appended since we last looked.
    const uint32_t n = count + 1;
    const uint64_t at = layout.header_len + uint64_t(n - 1) * layout.record_len;
    std::string bytes = record;
    bytes.push_back(char(dbf::kEndOfFile));
    Status s;
    if (appends_held && held_end == at) {
        // No other seat: the file ends where this open's last append left it, and the
        // held mark already covers the record.
        s = dbf->write_at(at, bytes.data(), bytes.size());
        if (!s) {
            // Whatever of it reached the file is cut off; should that fail, the next
            // append looks at the file afresh.
            if (!dbf->truncate(at) || !dbf->write_at(at, bytes.data() + record.size(), 1)) held_end = 0;
            return fail(s);
        }
    } else {
        // Never over a record the count does not name but the file holds, unless an
        // append that was cut short left it.
        if (auto size = dbf->size(); !size || *size >= at + layout.record_len) {
            if (!size) return fail(size.status());
            if (auto s2 = drop_unfinished_append(); !s2) return fail(s2);
            auto now = dbf->size();
            auto hidden = now ? records_beyond_count(*now) : Result<uint32_t>(now.status());
            if (!hidden || *hidden) return fail(hidden ? hidden_records(*hidden) : hidden.status());
        }
        // The mark first: a seat killed after it leaves a record that the next call takes
        // away, or, for an exclusive open, one that the next open counts once it is whole.
        const bool hold = exclusive;
        s = dbf->write_at(dbf::kOffPending, hold ? &dbf::kHeldAppends : &dbf::kPendingAppend, 1);
        if (s) s = dbf->write_at(at, bytes.data(), bytes.size());
        if (s && !hold) s = write_count(n, false);
        if (!s) {
            // Whatever of it reached the file is after the count: it goes now, or else the
            // mark (if it was written) has the next call take it away.
            appends_held = false;
            (void)drop_unfinished_append();
            set_eof();
            return fail(s);
        }
        if (hold) {
            appends_held = true;
            // The date goes with the count; the first change of the open is now.
            date_written = true;
        }
    }
    if (appends_held) held_end = at + layout.record_len;
    count = n;
    layout.count = n;
    date_written = true;
    s = update_tags(std::string(), record, n, false);
    if (!s) {
        // The record is in the file but not in the index: take it back out of the count,
        // so that the caller's failure is the whole truth.
        if (appends_held) {
            // The count never named it: the record goes, or the next append finds it.
            if (!dbf->truncate(at) || !dbf->write_at(at, bytes.data() + record.size(), 1)) held_end = 0;
            else held_end = at;
            count = layout.count = n - 1;
            set_eof();
            return fail(s);
        }
        if (auto undo = write_count(n - 1, true); undo) {
            count = layout.count = n - 1;
            (void)drop_unfinished_append();  // the mark has the next call finish it otherwise
            set_eof();
            return fail(s);
        }
        abort_write();
        let_go_header();
        rec = record;
        recno = n;
        eof = bof = false;
        return Status::error(s.code(), "record " + std::to_string(n) + " was appended to " + path +
                                           ", but its index entries could not be written (" + s.message() +
                                           "); the next call rebuilds the index");
    }
    s = end_write();
    let_go_header();
    rec = record;
    recno = n;
    eof = bof = false;
    if (order >= 0) entry = entry_of(size_t(order), rec, n);
    if (!s)
        return Status::error(s.code(), "record " + std::to_string(n) + " was appended to " + path +
                                           ", but the index could not be marked up to date (" + s.message() +
                                           "); the next call rebuilds it");
    return s;
}

Status Table::append_blank() { return impl_->append_one(impl_->blank_record()); }

Status Table::Impl::record_as_stored(std::string& out) {
    // No other seat writes a table opened exclusively: the current record is the file's.
    if (exclusive && !eof && rec.size() == layout.record_len) {
        out = rec;
        return Status::ok();
    }
    return read_record(recno, out);
}

Status Table::Impl::replace_bytes(const std::vector<std::pair<int, std::string>>& changes) {
    if (auto s = settle(); !s) return s;
    if (eof) return Status::error(Code::invalid, "no current record to change in " + path);
    if (auto s = begin_write(); !s) return s;
    std::string before;
    if (auto s = record_as_stored(before); !s) {
        abort_write();
        return s;
    }
    std::string after = before;
    size_t lo = after.size(), hi = 0;
    for (auto& [i, bytes] : changes) {
        const size_t off = layout.offsets[size_t(i)];
        std::memcpy(&after[off], bytes.data(), bytes.size());
        lo = std::min(lo, off);
        hi = std::max(hi, off + bytes.size());
    }
    Status s = Status::ok();
    if (lo < hi) s = dbf->write_at(layout.header_len + uint64_t(recno - 1) * layout.record_len + lo, &after[lo], hi - lo);
    if (s && lo < hi) patch_chunk(recno, lo, &after[lo], hi - lo);
    if (s && !date_written) {
        uint8_t d[3];
        dbf::stamp_today(d);
        s = dbf->write_at(dbf::kOffUpdated, d, sizeof d);
        date_written = true;
    }
    if (s) s = update_tags(before, after, recno, true);
    if (!s) {
        abort_write();
        return s;
    }
    s = end_write();
    rec = after;
    if (order >= 0) entry = entry_of(size_t(order), rec, recno);
    return s;
}

Status Table::replace(const std::vector<std::pair<std::string, Value>>& values) {
    Impl& m = *impl_;
    // Every value is checked before anything is written: one refusal changes nothing.
    std::vector<std::pair<int, std::string>> changes;
    for (auto& [name, v] : values) {
        const int i = field_index(name);
        if (i < 0) return Status::error(Code::not_found, "no field " + name + " in " + m.path);
        const FieldDef& f = m.layout.fields[size_t(i)];
        std::string bytes(size_t(f.length), ' ');
        if (auto s = dbf::encode(f, v, bytes.data(), m.path); !s) return s;
        changes.push_back({i, std::move(bytes)});
    }
    return m.replace_bytes(changes);
}

Status Table::replace(const std::string& field, const Value& value) { return replace({{field, value}}); }

Status Table::check_value(const FieldDef& field, const Value& value) {
    std::string bytes(size_t(field.length), ' ');
    return dbf::encode(field, value, bytes.data(), "");
}

Result<std::string> Table::number_text(const FieldDef& field, const std::string& text) {
    return dbf::number_field_text(field, text, "");
}


Result<std::string> Table::Impl::raw_field_bytes(int i, const std::string& bytes) const {
    const FieldDef& f = layout.fields[size_t(i)];
    if (f.type == 'N' || f.type == 'F') return dbf::number_field_text(f, bytes, path);
    if (f.type != 'C') return Status::error(Code::invalid, "field " + f.name + " of " + path + " takes no raw bytes");
    if (bytes.size() > size_t(f.length))
        return Status::error(Code::invalid, "field " + f.name + " of " + path + ": " + std::to_string(bytes.size()) +
                                                " bytes do not fit in " + std::to_string(f.length));
    std::string padded = bytes;
    padded.resize(size_t(f.length), ' ');
    return padded;
}

Status Table::replace_raw(const std::string& name, const std::string& bytes) {
    Impl& m = *impl_;
    const int i = field_index(name);
    if (i < 0) return Status::error(Code::not_found, "no field " + name + " in " + m.path);
    auto b = m.raw_field_bytes(i, bytes);
    if (!b) return b.status();
    return m.replace_bytes({{i, *b}});
}

Status Table::Impl::write_flag(char flag) {
    if (auto s = settle(); !s) return s;
    if (eof) return Status::error(Code::invalid, "no current record in " + path);
    if (auto s = begin_write(); !s) return s;
    std::string before;
    Status s = record_as_stored(before);
    if (s) s = dbf->write_at(layout.header_len + uint64_t(recno - 1) * layout.record_len, &flag, 1);
    if (s) patch_chunk(recno, 0, &flag, 1);
    // A deleted record leaves every tag, a recalled one comes back.
    std::string after = before;
    if (s) {
        after[0] = flag;
        s = update_tags(before, after, recno, true);
    }
    if (!s) {
        abort_write();
        return s;
    }
    rec = after;
    if (order >= 0) entry = entry_of(size_t(order), rec, recno);
    return end_write();
}

Status Table::delete_record() { return impl_->write_flag(dbf::kDeleted); }
Status Table::recall() { return impl_->write_flag(dbf::kLive); }

}  // namespace engine
