// Whole-record appends and bulk appends. The protocol that keeps them whole is in
// docs/table-engine.md, "Appends".
#include "engine/bulk.h"

#include <algorithm>
#include <cstring>

#include "engine/table_impl.h"

namespace engine {

// ------------------------------------------------------------------ a new record

Table::NewRecord::NewRecord(const Table& table) : table_(&table), bytes_(table.impl_->blank_record()) {}

void Table::NewRecord::clear() { bytes_ = table_->impl_->blank_record(); }

Status Table::NewRecord::set(int i, const Value& value) {
    const Impl& m = *table_->impl_;
    if (i < 0 || size_t(i) >= m.layout.fields.size())
        return Status::error(Code::not_found, "no field number " + std::to_string(i) + " in " + m.path);
    const FieldDef& f = m.layout.fields[size_t(i)];
    std::string bytes(size_t(f.length), ' ');
    if (auto s = dbf::encode(f, value, bytes.data(), m.path); !s) return s;
    std::memcpy(&bytes_[m.layout.offsets[size_t(i)]], bytes.data(), bytes.size());
    return Status::ok();
}

Status Table::NewRecord::set(const std::string& field, const Value& value) {
    const int i = table_->field_index(field);
    if (i < 0) return Status::error(Code::not_found, "no field " + field + " in " + table_->impl_->path);
    return set(i, value);
}

Status Table::NewRecord::set_raw(int i, const std::string& bytes) {
    const Impl& m = *table_->impl_;
    if (i < 0 || size_t(i) >= m.layout.fields.size())
        return Status::error(Code::not_found, "no field number " + std::to_string(i) + " in " + m.path);
    auto b = m.raw_field_bytes(i, bytes);
    if (!b) return b.status();
    std::memcpy(&bytes_[m.layout.offsets[size_t(i)]], b->data(), b->size());
    return Status::ok();
}

Status Table::NewRecord::set_raw(const std::string& field, const std::string& bytes) {
    const int i = table_->field_index(field);
    if (i < 0) return Status::error(Code::not_found, "no field " + field + " in " + table_->impl_->path);
    return set_raw(i, bytes);
}

Status Table::append(const NewRecord& record) { return impl_->append_one(record.bytes()); }

Status Table::append(const std::vector<std::pair<std::string, Value>>& values) {
    NewRecord r(*this);
    for (const auto& [field, value] : values)
        if (auto s = r.set(field, value); !s) return s;
    return append(r);
}

// ------------------------------------------------------------------ bulk appends

namespace {
// Records are written in pieces of about this size.
constexpr size_t kBatchBytes = size_t(1) << 20;
// Fewer added records than this share of the table go into the tags one by one; more, and
// the tags are built again by sorting, which costs about as much as a few dozen inserts
// per thousand records.
constexpr uint32_t kInsertShare = 64;
}  // namespace

Table::Bulk::Bulk(Table& table) : table_(table) {}

Table::Bulk::~Bulk() { cancel(); }

void Table::Bulk::let_go() {
    Impl& m = *table_.impl_;
    if (took_header_) release(*m.dbf, kLockHeader);
    took_header_ = false;
    active_ = false;
    buffer_.clear();
    buffer_.shrink_to_fit();
}

Status Table::Bulk::begin() {
    Impl& m = *table_.impl_;
    if (active_ || committed_) return Status::error(Code::invalid, "a bulk append to " + m.path + " is begun already");
    if (!m.dbf) return Status::error(Code::invalid, "table " + m.path + " is closed");
    m.pending_top = false;
    if (auto s = m.refuse_write(); !s) return s;
    if (!m.exclusive && !m.header_locked) {
        if (auto s = lock_with_retry(*m.dbf, kLockHeader, LockKind::exclusive, m.retry); !s) {
            if (s.code() == Code::in_use)
                return Status::error(Code::in_use, "table " + m.path + " is in use by another seat (its header is locked)");
            return s;
        }
        took_header_ = true;
    }
    if (auto s = m.begin_write(); !s) {
        let_go();
        return s;
    }
    auto fail = [&](Status s) {
        m.abort_write();
        let_go();
        return s;
    };
    if (auto s = m.drop_unfinished_append(); !s) return fail(s);
    if (auto s = m.refresh_count(); !s) return fail(s);
    auto size = m.dbf->size();
    if (!size) return fail(size.status());
    auto hidden = m.records_beyond_count(*size);
    if (!hidden) return fail(hidden.status());
    if (*hidden) return fail(m.hidden_records(*hidden));
    base_ = m.count;
    end_ = m.layout.header_len + uint64_t(base_) * m.layout.record_len;
    // The mark reaches the disk before any record does: after a power cut, records after
    // the count without it would be taken for damage instead of an unfinished append.
    Status s = m.write_pending(true);
    if (s) s = m.dbf->sync();
    if (!s) {
        (void)m.write_pending(false);  // the mark alone changes nothing that is read
        return fail(s);
    }
    active_ = true;
    buffer_.reserve(kBatchBytes + m.layout.record_len);
    return Status::ok();
}

Status Table::Bulk::take_back(const Status& why) {
    Impl& m = *table_.impl_;
    // The count was never changed: the records after it go, the mark with them. Should
    // that fail too, the mark stays and the next call at any seat takes them away.
    Status s = m.dbf->truncate(end_);
    if (s) {
        const char eof_mark = char(dbf::kEndOfFile);
        s = m.dbf->write_at(end_, &eof_mark, 1);
    }
    if (s) s = m.write_pending(false);
    // The tags were not touched: once the records are gone the index is current again.
    if (s) s = m.end_write();
    else m.abort_write();
    let_go();
    added_ = 0;
    written_ = 0;
    return why;
}

Status Table::Bulk::flush() {
    Impl& m = *table_.impl_;
    if (buffer_.empty()) return Status::ok();
    Status s = m.dbf->write_at(end_ + written_, buffer_.data(), buffer_.size());
    if (!s) return s;
    written_ += buffer_.size();
    buffer_.clear();
    return Status::ok();
}

Status Table::Bulk::add(std::string_view record) {
    Impl& m = *table_.impl_;
    if (!active_) return Status::error(Code::invalid, "no bulk append to " + m.path + " is under way");
    if (record.size() != m.layout.record_len || (record[0] != dbf::kLive && record[0] != dbf::kDeleted))
        return take_back(Status::error(Code::invalid, "the new record is not one of " + m.path + " (its length differs)"));
    if (uint64_t(base_) + added_ + 1 > UINT32_MAX)
        return take_back(Status::error(Code::invalid, "table " + m.path + " cannot hold more records"));
    buffer_ += record;
    ++added_;
    if (buffer_.size() >= kBatchBytes)
        if (auto s = flush(); !s) return take_back(s);
    return Status::ok();
}

Status Table::Bulk::commit() {
    Impl& m = *table_.impl_;
    if (!active_) return Status::error(Code::invalid, "no bulk append to " + m.path + " is under way");
    buffer_.push_back(char(dbf::kEndOfFile));
    Status s = flush();
    // Every record is on the disk before the count names them ...
    if (s) s = m.dbf->sync();
    const uint32_t n = base_ + added_;
    // ... and this one write makes them part of the table.
    if (s) s = m.write_count(n, false);
    if (!s) return take_back(s);
    committed_ = true;
    m.count = m.layout.count = n;
    m.date_written = true;
    auto after = [&](const Status& failed, const std::string& step) {
        m.abort_write();
        let_go();
        return Status::error(failed.code(), std::to_string(added_) + " records were appended to " + m.path +
                                                " (the change is done); " + step + " failed after it: " +
                                                failed.message() + " (the next call rebuilds the index)");
    };
    if (auto d = m.dbf->sync(); !d) return after(d, "making the count durable");
    if (m.has_index()) {
        if (added_ > 0 && added_ < base_ / kInsertShare) {
            const size_t rl = m.layout.record_len;
            std::string rec(rl, '\0');
            for (uint32_t r = base_ + 1; r <= n; ++r) {
                auto got = m.dbf->read_at(m.layout.header_len + uint64_t(r - 1) * rl, rec.data(), rl);
                if (!got) return after(got.status(), "updating the index");
                if (*got < rl) return after(m.corrupt_table("records cut short"), "updating the index");
                if (auto u = m.update_tags(std::string(), rec, r, false); !u) return after(u, "updating the index");
            }
        } else if (added_ > 0) {
            if (auto r = m.rebuild_index(); !r) return after(r, "building the index");
        }
    }
    if (auto e = m.end_write(); !e) {
        let_go();
        return Status::error(e.code(), std::to_string(added_) + " records were appended to " + m.path +
                                           " (the change is done); marking the index up to date failed after it: " +
                                           e.message() + " (the next call rebuilds the index)");
    }
    let_go();
    return Status::ok();
}

void Table::Bulk::cancel() {
    // A table closed meanwhile let go of its locks; the pending mark has the next call
    // take the records away.
    if (active_ && !committed_ && table_.impl_->dbf) (void)take_back(Status::ok());
    active_ = false;
}

}  // namespace engine
