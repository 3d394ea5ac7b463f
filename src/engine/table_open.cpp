// Opening and closing a table: its files, the header and index checks, the open modes.
#include <algorithm>

#include "engine/table_impl.h"

namespace engine {

std::pair<std::string, std::string> index_names(const std::string& table_path) {
    // Same stem; the extension follows the case of the table's (".DBF" gives ".CDX").
    std::string stem = table_path, ext;
    const size_t slash = table_path.find_last_of("/\\");
    const size_t dot = table_path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = table_path.substr(0, dot);
        ext = table_path.substr(dot + 1);
    }
    const bool upper = !ext.empty() && ext[0] >= 'A' && ext[0] <= 'Z';
    return {stem + (upper ? ".CDX" : ".cdx"), stem + (upper ? ".cdx" : ".CDX")};
}

std::string index_path_for(FileSystem& fs, const std::string& table_path) {
    auto [first, other] = index_names(table_path);
    if (fs.exists(first)) return first;
    return fs.exists(other) ? other : first;
}

Table::Table() : impl_(std::make_unique<Impl>()) {}
Table::~Table() {
    // An exclusive open dropped without close() still writes what it held back.
    if (impl_) (void)close();
}

// ------------------------------------------------------------------ open, create, close

Result<std::unique_ptr<Table>> Table::open(const std::string& path, const OpenOptions& options) {
    std::unique_ptr<Table> t(new Table());
    Impl& m = *t->impl_;
    m.fs = options.fs ? options.fs : &FileSystem::os();
    m.path = path;
    m.exclusive = options.mode == OpenMode::exclusive;
    // No other seat reads an exclusive open's index: what it writes can wait for its close.
    m.pages.write_back = m.exclusive;
    m.retry = options.retry_seconds;

    // Another seat's append writes its record and then its count under the write byte: a
    // look at the size and the header outside it could see a count ahead of the size, or a
    // record not counted yet, and call a sound table damaged. A shared hold keeps both still.
    struct WriteByteHold {
        File* f = nullptr;
        void let_go() {
            if (f) release(*f, kLockWrite);
            f = nullptr;
        }
        ~WriteByteHold() { let_go(); }
    } hold;
    uint64_t file_size = 0;
    for (int attempt = 0;; ++attempt) {
        auto f = m.fs->open(path, OpenFor::read_write, false);
        if (!f && f.status().code() == Code::read_only) {
            // A snapshot, an archive, a share mounted read-only, a file without write
            // permission: read it, and refuse every write with this reason.
            m.read_only_why = f.status().message();
            if (m.exclusive)
                return Status::error(Code::read_only, "table " + path + " is read-only (" + m.read_only_why +
                                                          "); it cannot be opened exclusively");
            f = m.fs->open(path, OpenFor::read, false);
            m.read_only = bool(f);
        }
        if (!f) {
            if (f.status().code() == Code::not_found) return Status::error(Code::not_found, "table not found: " + path);
            return f.status();
        }
        Status s = lock_with_retry(**f, kLockOpen, m.exclusive ? LockKind::exclusive : LockKind::shared, m.retry);
        if (!s) {
            if (s.code() != Code::in_use) return s;
            if (m.exclusive)
                return Status::error(Code::access_denied, "table " + path + " is open at another seat; it cannot be had exclusively");
            return Status::error(Code::in_use, "table " + path + " is in use by another seat");
        }
        m.dbf = std::move(*f);
        if (!m.exclusive) {
            if (auto w = m.lock_write_byte(LockKind::shared); !w) return w;
            hold.f = m.dbf.get();
        }
        // A pack or a structure change at another seat may have put a new file in place
        // while we waited for the lock: then this handle holds the old one.
        auto mine = m.dbf->info();
        if (!mine) return mine.status();
        // One name left: the path still names this file. None: it was renamed over.
        // More (hard links): ask the path.
        bool current = mine->links == 1;
        if (mine->links > 1) {
            auto now = m.fs->identity(path);
            current = now && *now == mine->identity;
        }
        if (current) {
            file_size = mine->size;
            m.open_info = *mine;
            break;
        }
        hold.let_go();
        m.dbf.reset();
        if (attempt + 1 >= kReopenAttempts) return Status::error(Code::io, "table " + path + " keeps being replaced");
    }

    const uint64_t* size = &file_size;
    std::vector<uint8_t> head(std::min<uint64_t>(*size, 1024));  // most headers; a longer one is read again
    auto got = m.dbf->read_at(0, head.data(), head.size());
    if (!got) return got.status();
    if (head.size() >= dbf::kFixedHeader) {
        const size_t hl = dbf::get_u16(&head[dbf::kOffHeaderLen]);
        if (hl > head.size() && hl <= *size) {
            head.resize(hl);
            got = m.dbf->read_at(0, head.data(), hl);
            if (!got) return got.status();
        }
    }
    auto layout = dbf::parse_header(head.data(), std::min<size_t>(*got, head.size()), *size, path);
    if (!layout && layout.status().code() == Code::corrupt) {
        // Another seat may have appended between our look at the size and our reading
        // of the header: the file only grows before its count does, so look again.
        auto now = m.dbf->size();
        if (!now) return now.status();
        file_size = *now;
        got = m.dbf->read_at(0, head.data(), head.size());
        if (!got) return got.status();
        layout = dbf::parse_header(head.data(), std::min<size_t>(*got, head.size()), *size, path);
    }
    const bool take_back = options.take_back_records && m.exclusive;
    if (!layout && take_back && layout.status().code() == Code::corrupt && head.size() >= dbf::kFixedHeader &&
        dbf::get_u16(&head[dbf::kOffHeaderLen]) <= *size) {
        // A count beyond the end of the file (the records it names never reached the
        // disk): read the header as if they were there; the count is set right below.
        uint64_t claimed = UINT64_MAX;
        layout = dbf::parse_header(head.data(), std::min<size_t>(*got, head.size()), claimed, path);
    }
    if (!layout) return layout.status();
    m.layout = std::move(*layout);
    m.count = m.layout.count;
    // An append that was cut short: what it wrote after the count goes (a table that
    // cannot be written just reads up to its count). Taking back records never takes in
    // those of an unfinished append (a count beyond the end of the file is for the taking
    // back to set right).
    const bool cut_short = head.size() > dbf::kOffPending &&
                           (head[dbf::kOffPending] & (dbf::kPendingAppend | dbf::kHeldAppends)) &&
                           uint64_t(m.layout.header_len) + uint64_t(m.count) * m.layout.record_len <= file_size;
    if (cut_short && !m.read_only) {
        if (auto s = m.finish_cut_short_append(hold.f != nullptr); !s) return s;
        auto now = m.dbf->size();
        if (!now) return now.status();
        file_size = *now;
        m.open_info.reset();
    }
    // Records after the counted ones are damage (a count written wrong): shown as none,
    // the next append would write over them. Refused, so that they can be taken back.
    if (!options.take_back_records) {
        auto hidden = cut_short && m.read_only ? Result<uint32_t>(0u) : m.records_beyond_count(file_size);
        if (!hidden) return hidden.status();
        if (*hidden) return m.hidden_records(*hidden);
    } else if (m.exclusive) {
        auto size = m.dbf->size();
        if (!size) return size.status();
        const uint64_t body = *size - m.layout.header_len;
        const uint64_t n = body / m.layout.record_len;
        if (n != m.count) {
            uint8_t h[4];
            dbf::put_u32(h, uint32_t(n));
            if (auto s = m.dbf->write_at(dbf::kOffCount, h, 4); !s) return s;
            if (body % m.layout.record_len == 0) {
                const char eof_mark = char(dbf::kEndOfFile);
                if (auto s = m.dbf->write_at(*size, &eof_mark, 1); !s) return s;
            }
            m.count = m.layout.count = uint32_t(n);
            m.open_info.reset();
        }
    }

    hold.let_go();

    auto [first, other] = index_names(path);
    m.cdx_path = first;
    // The index of a read-only table is only read: a rebuild goes to memory.
    const OpenFor index_mode = m.read_only ? OpenFor::read : OpenFor::read_write;
    auto c = m.fs->open(first, index_mode, false);
    if (!c && c.status().code() == Code::not_found) {
        c = m.fs->open(other, index_mode, false);
        if (c) m.cdx_path = other;
    }
    if (!c && c.status().code() == Code::read_only) {
        m.index_read_only_why = c.status().message();
        c = m.fs->open(m.cdx_path, OpenFor::read, false);
    }
    if (!c && c.status().code() != Code::not_found) return c.status();
    if (c) {
        m.cdx = std::move(*c);
        auto h = cdx::read_header(*m.cdx, m.cdx_path);
        if (!h || !m.compile_tags(h->tags, m.layout, m.tags)) {
            // The tag directory itself is unreadable: nothing to rebuild from, so the
            // table opens as one without its index and the caller builds the tags.
            m.index_missing = true;
            m.tags.clear();
        } else {
            m.hdr = *h;
        }
    } else {
        m.index_missing = true;
    }
    m.set_blank_record();
    m.pending_top = true;
    return t;
}

uint32_t Table::record_count() const { return impl_->count; }

Result<uint32_t> Table::records_beyond_count() {
    Impl& m = *impl_;
    return with_read(m, [&]() -> Result<uint32_t> {
        auto size = m.dbf->size();
        if (!size) return size.status();
        return m.records_beyond_count(*size);
    });
}

Status Table::flush() {
    Impl& m = *impl_;
    if (!m.dbf) return Status::ok();
    return m.flush_index();
}

Status Table::close() {
    if (!impl_->dbf) return Status::ok();
    // An exclusive open's index changes go to disk before its handles close; a failure
    // leaves the index marked dirty, rebuilt at the next open, and is reported.
    Status out = impl_->flush_index();
    (void)unlock();  // closing the handles below lets go of every lock all the same
    impl_->pages.clear();
    impl_->forget_records();
    impl_->index_held = false;
    impl_->appends_held = false;
    impl_->cdx.reset();
    impl_->dbf.reset();
    impl_->pending_top = false;
    impl_->set_eof();
    return out;
}

const std::string& Table::path() const { return impl_->path; }
bool Table::read_only() const { return impl_->read_only || impl_->index_read_only(); }
bool Table::exclusive() const { return impl_->exclusive; }
bool Table::index_missing() const { return impl_->index_missing; }
uint8_t Table::codepage_mark() const { return impl_->layout.codepage; }
const std::vector<FieldDef>& Table::fields() const { return impl_->layout.fields; }

int Table::field_index(const std::string& name) const {
    const auto& f = impl_->layout.fields;
    for (size_t i = 0; i < f.size(); ++i)
        if (dbf::iequals(f[i].name, name)) return int(i);
    return -1;
}

const FieldDef* Table::field(const std::string& name) const {
    int i = field_index(name);
    return i < 0 ? nullptr : &impl_->layout.fields[size_t(i)];
}

std::vector<TagDef> Table::tags() const {
    std::vector<TagDef> out;
    for (auto& t : impl_->tags) out.push_back({t.info.name, t.info.key, t.info.filter});
    return out;
}

}  // namespace engine
