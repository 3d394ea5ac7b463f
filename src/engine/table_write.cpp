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
        return Status::ok();
    }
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
    // Marked dirty before anything changes: a seat killed from here on leaves the mark,
    // and the next session rebuilds.
    hdr.dirty = true;
    ++hdr.generation;
    if (auto s = cdx::write_state(*cdx, hdr, cdx_path); !s) return fail(s);
    return Status::ok();
}

Status Table::Impl::end_write() {
    Status out;
    if (has_index()) {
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
    // The index keeps its dirty mark; whoever comes next rebuilds it.
    if (!exclusive) release(*dbf, kLockWrite);
}

Status Table::Impl::update_tags(const std::string& before, const std::string& after, uint32_t n, bool was_there) {
    if (!has_index()) return Status::ok();
    for (size_t t = 0; t < tags.size(); ++t) {
        cdx::Tree tree(*cdx, hdr, t, cdx_path);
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

Status Table::append_blank() {
    Impl& m = *impl_;
    m.pending_top = false;
    if (auto s = m.refuse_write(); !s) return s;
    const bool took = !m.exclusive && !m.header_locked;
    if (took)
        if (auto s = lock_header(); !s) return s;
    auto let_go_header = [&] {
        if (took) {
            release(*m.dbf, kLockHeader);
            m.header_locked = false;
        }
    };
    if (auto s = m.begin_write(); !s) {
        let_go_header();
        return s;
    }
    // The count as it is now: another seat may have appended since we last looked.
    const uint32_t n = m.count + 1;
    // Never over a record the count does not name but the file holds.
    if (auto size = m.dbf->size(); !size || *size >= m.layout.header_len + uint64_t(n) * m.layout.record_len) {
        auto hidden = size ? m.records_beyond_count(*size) : Result<uint32_t>(size.status());
        if (!hidden || *hidden) {
            m.abort_write();
            let_go_header();
            return hidden ? m.hidden_records(*hidden) : hidden.status();
        }
    }
    std::string blank_rec;
    m.set_blank_record();
    blank_rec = m.rec;
    std::string bytes = blank_rec;
    bytes.push_back(char(dbf::kEndOfFile));
    Status s = m.dbf->write_at(m.layout.header_len + uint64_t(n - 1) * m.layout.record_len, bytes.data(), bytes.size());
    if (s) {
        // The record is complete before the count names it.
        uint8_t h[7];
        dbf::stamp_today(h);
        dbf::put_u32(h + 3, n);
        s = m.dbf->write_at(dbf::kOffUpdated, h, sizeof h);
    }
    if (!s) {
        m.abort_write();
        let_go_header();
        m.set_eof();
        return s;
    }
    m.count = n;
    m.layout.count = n;
    m.date_written = true;
    s = m.update_tags(std::string(), blank_rec, n, false);
    if (!s) {
        m.abort_write();
        let_go_header();
        return s;
    }
    s = m.end_write();
    let_go_header();
    m.rec = blank_rec;
    m.recno = n;
    m.eof = m.bof = false;
    if (m.order >= 0) m.entry = m.entry_of(size_t(m.order), m.rec, n);
    return s;
}

Status Table::Impl::replace_bytes(const std::vector<std::pair<int, std::string>>& changes) {
    if (auto s = settle(); !s) return s;
    if (eof) return Status::error(Code::invalid, "no current record to change in " + path);
    if (auto s = begin_write(); !s) return s;
    std::string before;
    if (auto s = read_record(recno, before); !s) {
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


Status Table::replace_raw(const std::string& name, const std::string& bytes) {
    Impl& m = *impl_;
    const int i = field_index(name);
    if (i < 0) return Status::error(Code::not_found, "no field " + name + " in " + m.path);
    Result<std::string> number_text = std::string();
    if (const char type = m.layout.fields[size_t(i)].type; type == 'N' || type == 'F') {
        number_text = dbf::number_field_text(m.layout.fields[size_t(i)], bytes, m.path);
        if (!number_text) return number_text.status();
    }
    const FieldDef& f = m.layout.fields[size_t(i)];
    if (f.type == 'N' || f.type == 'F') return m.replace_bytes({{i, *number_text}});
    if (f.type != 'C') return Status::error(Code::invalid, "field " + f.name + " of " + m.path + " takes no raw bytes");
    if (bytes.size() > size_t(f.length))
        return Status::error(Code::invalid, "field " + f.name + " of " + m.path + ": " + std::to_string(bytes.size()) +
                                                " bytes do not fit in " + std::to_string(f.length));
    std::string padded = bytes;
    padded.resize(size_t(f.length), ' ');
    return m.replace_bytes({{i, padded}});
}

Status Table::Impl::write_flag(char flag) {
    if (auto s = settle(); !s) return s;
    if (eof) return Status::error(Code::invalid, "no current record in " + path);
    if (auto s = begin_write(); !s) return s;
    std::string before;
    Status s = read_record(recno, before);
    if (s) s = dbf->write_at(layout.header_len + uint64_t(recno - 1) * layout.record_len, &flag, 1);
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
