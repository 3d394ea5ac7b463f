// Creating and copying tables, and the exclusive work that rewrites one: pack, zap,
// tags, structure changes. A rewrite goes to a new file that replaces the old one by
// an atomic rename, so a failure or a killed seat leaves the old table as it was.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/table_impl.h"

namespace engine {
namespace {

Status need_exclusive(const Table::Impl& m, const char* what) {
    if (!m.dbf) return Status::error(Code::invalid, "table " + m.path + " is closed");
    if (auto s = m.refuse_write(); !s) return s;
    if (m.exclusive) return Status::ok();
    return Status::error(Code::access_denied, std::string("table ") + m.path + " must be open exclusively to " + what);
}

bool valid_tag_name(const std::string& n) {
    if (n.empty() || n.size() > cdx::kMaxTagName) return false;
    for (unsigned char c : n)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return !(n[0] >= '0' && n[0] <= '9');
}

// A new work file at `tmp`, created there and nowhere else (never through a link), and
// held exclusively from its first byte on, so that no other seat can open it between the
// rename and our taking it over, and `check` can tell it from a leftover.
Result<std::unique_ptr<File>> start_new_file(FileSystem& fs, const std::string& tmp) {
    auto f = fs.create_new(tmp);
    if (!f) return f.status();
    if (auto s = (*f)->lock(kLockOpen, 1, LockKind::exclusive, false); !s) {
        f->reset();
        return Status::error(Code::in_use, "work file " + tmp + " is in use by another seat");
    }
    return std::move(*f);
}

// Gives a new file the permission bits of the file it is to replace.
Status keep_mode(File& old_file, File& new_file) {
    auto mode = old_file.mode();
    if (!mode) return mode.status();
    return *mode ? new_file.set_mode(*mode) : Status::ok();
}

// Converts one field's bytes into another field's; refuses what would lose a value.
Status convert_field(const FieldDef& from, const char* src, const FieldDef& to, char* dst, uint32_t recno,
                     const std::string& path) {
    auto refuse = [&](const std::string& why) {
        return Status::error(Code::invalid, "record " + std::to_string(recno) + " of " + path + ": field " + to.name + " " + why);
    };
    const bool num_from = from.type == 'N' || from.type == 'F' || from.type == 'I';
    const bool num_to = to.type == 'N' || to.type == 'F' || to.type == 'I';
    if (from.type == 'C' && to.type == 'C') {
        size_t used = size_t(from.length);
        while (used > 0 && (src[used - 1] == ' ' || src[used - 1] == 0)) --used;
        if (used > size_t(to.length)) return refuse("is too narrow for its text");
        std::memset(dst, ' ', size_t(to.length));
        std::memcpy(dst, src, std::min(size_t(from.length), size_t(to.length)));
        return Status::ok();
    }
    if (num_from && num_to) {
        const Value v = dbf::decode(from, src);
        if ((from.type == 'N' || from.type == 'F') && dbf::is_empty(from, src) && src[from.length - 1] == ' ' &&
            to.type != 'I') {
            // A blank number stays blank.
            std::memset(dst, ' ', size_t(to.length));
            return Status::ok();
        }
        if (auto s = dbf::encode(to, v, dst, path); !s) return refuse("cannot hold " + std::to_string(v.number()));
        return Status::ok();
    }
    if (from.type == to.type) {  // D, T, L
        std::memcpy(dst, src, size_t(to.length));
        return Status::ok();
    }
    if ((from.type == 'D' || from.type == 'T') && (to.type == 'D' || to.type == 'T'))
        return dbf::encode(to, dbf::decode(from, src), dst, path);
    return Status::error(Code::unsupported, "field " + to.name + " of " + path + " cannot change from type " +
                                                std::string(1, from.type) + " to " + std::string(1, to.type));
}

}  // namespace

Status Table::Impl::replace_file(const std::string& new_path, std::unique_ptr<File> new_file, const dbf::Layout& new_layout,
                                 std::vector<Tag> new_tags, const std::string& done) {
    Status s = keep_mode(*dbf, *new_file);
    if (s) s = new_file->sync();
    if (s) s = fs->rename(new_path, path);
    if (!s) {
        new_file.reset();
        discard(*fs, new_path);
        return s;
    }
    // From here on the new file is the table: what fails now fails after the change, and
    // says so. The index follows it (a seat killed before the index is written leaves a
    // stale stamp: the index is rebuilt at the next open).
    unlock_all_quietly();
    forget_records();
    dbf = std::move(new_file);
    layout = new_layout;
    count = layout.count;
    tags = std::move(new_tags);
    auto after = [&](const Status& failed, const std::string& step) {
        return Status::error(failed.code(), "table " + path + " " + done + " (the change is done); " + step +
                                                " failed after it: " + failed.message());
    };
    if (auto d = fs->sync_dir(path); !d) return after(d, "making the rename durable");
    if (cdx) {
        if (auto r = rebuild_index(); !r) return after(r, "rebuilding the index (the next open rebuilds it)");
    }
    return Status::ok();
}

void Table::Impl::unlock_all_quietly() {
    locked_rec = 0;
    header_locked = false;
}

Status Table::create(const std::string& path, const std::vector<FieldDef>& fields, const std::vector<TagDef>& tags,
                     const CreateOptions& options) {
    FileSystem& fs = options.fs ? *options.fs : FileSystem::os();
    auto norm = dbf::normalise_fields(fields, path);
    if (!norm) return norm.status();
    if (fs.exists(path)) return Status::error(Code::invalid, "table " + path + " exists already");
    // Check the tags before any file is written.
    const dbf::Layout layout = dbf::layout_of(*norm, options.codepage_mark);
    for (const auto& t : tags) {
        if (!valid_tag_name(t.name)) return Status::error(Code::invalid, "tag name '" + t.name + "' is not valid for " + path);
        if (auto k = expr::compile_key(t.key, layout, path); !k) return k.status();
        if (auto f = expr::compile_filter(t.filter, layout, path); !f) return f.status();
    }
    const std::string tmp = work_file_path(path);
    {
        auto f = start_new_file(fs, tmp);
        if (!f) return f.status();
        std::vector<uint8_t> bytes = dbf::build_header(*norm, options.codepage_mark, 0);
        bytes.push_back(dbf::kEndOfFile);
        if (auto s = (*f)->write_at(0, bytes.data(), bytes.size()); !s) {
            discard(fs, tmp);
            return s;
        }
        if (auto s = (*f)->sync(); !s) {
            discard(fs, tmp);
            return s;
        }
    }
    // Another seat may create the same table at the same moment: the first one wins, and
    // the other finds it there. An index left behind by an earlier table of that name
    // would describe other records: it goes, but only once our table is in place.
    if (auto s = fs.rename_new(tmp, path); !s) {
        discard(fs, tmp);
        return s;
    }
    if (auto s = fs.sync_dir(path); !s) return s;
    // Where it cannot go (held open elsewhere), the tags built below replace its contents.
    (void)fs.remove(index_path_for(fs, path));
    if (tags.empty()) return Status::ok();
    OpenOptions o;
    o.mode = OpenMode::exclusive;
    o.fs = &fs;
    auto t = Table::open(path, o);
    if (!t) return t.status();
    for (const auto& tag : tags)
        if (auto s = (*t)->create_tag(tag); !s) return s;
    return (*t)->close();
}

bool Table::is_work_file_name(const std::string& name) {
    std::string low = name;
    for (char& c : low)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const char* mark : {".dbf.new", ".cdx.new"}) {
        const size_t at = low.rfind(mark);
        if (at == std::string::npos || at == 0) continue;
        const std::string rest = low.substr(at + std::strlen(mark));
        if (rest.empty()) return true;
        if (rest.size() == 16 && rest.find_first_not_of("0123456789abcdef") == std::string::npos) return true;
    }
    return false;
}

Status Table::remove_work_file(const std::string& path, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : FileSystem::os();
    auto f = fs.open(path, OpenFor::read_write, false);
    if (!f) return f.status().code() == Code::not_found ? Status::ok() : f.status();
    if (auto s = (*f)->lock(kLockOpen, 1, LockKind::exclusive, false); !s) {
        if (s.code() == Code::in_use) return Status::error(Code::in_use, "work file " + path + " is held by a seat at work");
        return s;
    }
    // Removed while we hold it: a seat that opens it from now on finds no name to rename.
    return fs.remove(path);
}

Status Table::copy_file(const std::string& from, const std::string& to, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : FileSystem::os();
    if (fs.exists(to)) return Status::error(Code::invalid, "table " + to + " exists already");
    OpenOptions o;
    o.fs = &fs;
    auto src = Table::open(from, o);
    if (!src) return src.status();
    Impl& m = *(*src)->impl_;
    // Under the write byte, so that the copy is the table as of one moment.
    if (auto s = m.begin_read(); !s) return s;
    const uint64_t len = m.layout.header_len + uint64_t(m.count) * m.layout.record_len;
    std::vector<char> bytes(len);
    auto got = m.dbf->read_at(0, bytes.data(), len);
    m.end_read();
    if (!got) return got.status();
    if (*got < len) return m.corrupt_table("records cut short");
    bytes.push_back(char(dbf::kEndOfFile));
    const std::string tmp = work_file_path(to);
    {
        auto f = start_new_file(fs, tmp);
        if (!f) return f.status();
        Status s = (*f)->write_at(0, bytes.data(), bytes.size());
        if (s) s = (*f)->sync();
        if (!s) {
            discard(fs, tmp);
            return s;
        }
    }
    if (auto s = fs.rename_new(tmp, to); !s) {
        discard(fs, tmp);
        return s;
    }
    return fs.sync_dir(to);
}

Status Table::create_tag(const TagDef& tag) {
    Impl& m = *impl_;
    if (auto s = m.settle(); !s) return s;
    if (auto s = need_exclusive(m, "build a tag"); !s) return s;
    if (!valid_tag_name(tag.name)) return Status::error(Code::invalid, "tag name '" + tag.name + "' is not valid for " + m.path);
    if (tag.key.size() > cdx::kMaxExprLen || tag.filter.size() > cdx::kMaxExprLen)
        return Status::error(Code::unsupported, "tag " + tag.name + " of " + m.path + ": expression too long");
    cdx::TagInfo info;
    info.name = tag.name;
    info.key = tag.key;
    info.filter = tag.filter;
    std::vector<Impl::Tag> one;
    if (auto s = m.compile_tags({info}, m.layout, one); !s) return s;
    if (!m.has_index()) {
        // A table of the platform's own kind may claim a compound index of its format; the
        // index we write in its place is ours, so the claim goes (other tools would try to
        // read ours as theirs).
        uint8_t flags = 0;
        auto got = m.dbf->read_at(dbf::kOffFlags, &flags, 1);
        if (!got) return got.status();
        if (*got == 1 && (flags & dbf::kFlagCompoundIndex)) {
            flags = uint8_t(flags & ~dbf::kFlagCompoundIndex);
            if (auto s = m.dbf->write_at(dbf::kOffFlags, &flags, 1); !s) return s;
        }
        // A new index file of our own, moved into place by a rename: whatever stood under
        // the index's name (a foreign index, a link planted there) is replaced, never
        // written through.
        const std::string tmp = work_file_path(m.cdx_path);
        auto c = start_new_file(*m.fs, tmp);
        if (!c) return c.status();
        Status s = keep_mode(*m.dbf, **c);
        if (s) s = m.fs->rename(tmp, m.cdx_path);
        if (!s) {
            c->reset();
            discard(*m.fs, tmp);
            return s;
        }
        if (auto d = m.fs->sync_dir(m.cdx_path); !d) return d;
        m.cdx = std::move(*c);
        m.tags.clear();
        m.hdr = cdx::Header{};
        m.index_missing = false;
    }
    bool replaced = false;
    for (auto& t : m.tags)
        if (dbf::iequals(t.info.name, tag.name)) {
            t = one[0];
            replaced = true;
        }
    if (!replaced) {
        if (m.tags.size() >= cdx::kMaxTags)
            return Status::error(Code::unsupported, "index " + m.cdx_path + " holds " + std::to_string(cdx::kMaxTags) + " tags at most");
        m.tags.push_back(one[0]);
    }
    if (auto s = m.refresh_count(); !s) return s;
    if (auto s = m.rebuild_index(); !s) return s;
    if (m.order >= 0) m.entry = m.entry_of(size_t(m.order), m.rec, m.recno);
    return Status::ok();
}

Status Table::reindex() {
    Impl& m = *impl_;
    if (!m.dbf) return Status::error(Code::invalid, "table " + m.path + " is closed");
    if (!m.has_index()) return Status::ok();
    if (auto s = m.refuse_write(); !s) return s;
    if (!m.exclusive)
        if (auto s = m.lock_write_byte(LockKind::exclusive); !s) return s;
    Status s = m.refresh_count();
    if (s) s = m.rebuild_index();
    if (!m.exclusive) release(*m.dbf, kLockWrite);
    return s;
}

Status Table::zap() {
    Impl& m = *impl_;
    if (auto s = need_exclusive(m, "empty it"); !s) return s;
    // The held mark goes with the held count (the count is set to none below).
    if (auto s = m.commit_held_appends(); !s) return s;
    uint8_t h[7];
    dbf::stamp_today(h);
    dbf::put_u32(h + 3, 0);
    if (auto s = m.dbf->write_at(dbf::kOffUpdated, h, sizeof h); !s) return s;
    m.count = 0;
    m.layout.count = 0;
    m.forget_records();
    if (auto s = m.dbf->truncate(m.layout.header_len); !s) return s;
    const char eof_mark = char(dbf::kEndOfFile);
    if (auto s = m.dbf->write_at(m.layout.header_len, &eof_mark, 1); !s) return s;
    if (m.has_index())
        if (auto s = m.rebuild_index(); !s) return s;
    m.set_eof();
    m.bof = true;
    return Status::ok();
}

Status Table::pack() {
    Impl& m = *impl_;
    if (auto s = need_exclusive(m, "pack it"); !s) return s;
    if (auto s = m.commit_held_appends(); !s) return s;
    if (auto s = m.refresh_count(); !s) return s;
    std::vector<uint8_t> head(m.layout.header_len);
    auto got = m.dbf->read_at(0, head.data(), head.size());
    if (!got) return got.status();
    if (*got < head.size()) return m.corrupt_table("the header is cut short");
    const std::string tmp = work_file_path(m.path);
    auto nf = start_new_file(*m.fs, tmp);
    if (!nf) return nf.status();
    auto fail = [&](Status s) {
        nf->reset();
        discard(*m.fs, tmp);
        return s;
    };
    const size_t rl = m.layout.record_len;
    const size_t per_chunk = std::max<size_t>(1, (1u << 20) / rl);
    std::vector<char> in(per_chunk * rl), out;
    uint64_t at = m.layout.header_len;
    uint32_t kept = 0;
    for (uint32_t first = 1; first <= m.count; first += uint32_t(per_chunk)) {
        const size_t n = std::min<size_t>(per_chunk, m.count - first + 1);
        auto r = m.dbf->read_at(m.layout.header_len + uint64_t(first - 1) * rl, in.data(), n * rl);
        if (!r) return fail(r.status());
        if (*r < n * rl) return fail(m.corrupt_table("records cut short"));
        out.clear();
        for (size_t i = 0; i < n; ++i)
            if (in[i * rl] != dbf::kDeleted) {
                out.insert(out.end(), in.begin() + long(i * rl), in.begin() + long((i + 1) * rl));
                ++kept;
            }
        if (auto s = (*nf)->write_at(at, out.data(), out.size()); !s) return fail(s);
        at += out.size();
    }
    const char eof_mark = char(dbf::kEndOfFile);
    if (auto s = (*nf)->write_at(at, &eof_mark, 1); !s) return fail(s);
    dbf::stamp_today(&head[dbf::kOffUpdated]);
    dbf::put_u32(&head[dbf::kOffCount], kept);
    if (auto s = (*nf)->write_at(0, head.data(), head.size()); !s) return fail(s);
    dbf::Layout nl = m.layout;
    nl.count = kept;
    std::vector<Impl::Tag> tags = m.tags;
    if (auto s = m.replace_file(tmp, std::move(*nf), nl, std::move(tags), "was packed"); !s) return s;
    return go_top();
}

Status Table::change_structure(const std::vector<FieldDef>& target) {
    Impl& m = *impl_;
    if (auto s = need_exclusive(m, "change its structure"); !s) return s;
    if (auto s = m.commit_held_appends(); !s) return s;
    auto norm = dbf::normalise_fields(target, m.path);
    if (!norm) return norm.status();
    if (auto s = m.refresh_count(); !s) return s;
    dbf::Layout nl = dbf::layout_of(*norm, m.layout.codepage);
    nl.count = m.count;
    std::vector<Impl::Tag> tags;
    if (m.has_index()) {
        std::vector<cdx::TagInfo> infos;
        for (auto& t : m.tags) infos.push_back(t.info);
        if (auto s = m.compile_tags(infos, nl, tags); !s) return s;
    }
    std::vector<int> source(norm->size(), -1);
    for (size_t i = 0; i < norm->size(); ++i) source[i] = field_index((*norm)[i].name);

    const std::string tmp = work_file_path(m.path);
    auto nf = start_new_file(*m.fs, tmp);
    if (!nf) return nf.status();
    auto fail = [&](Status s) {
        nf->reset();
        discard(*m.fs, tmp);
        return s;
    };
    std::vector<uint8_t> head = dbf::build_header(*norm, m.layout.codepage, m.count);
    if (auto s = (*nf)->write_at(0, head.data(), head.size()); !s) return fail(s);
    const size_t orl = m.layout.record_len, nrl = nl.record_len;
    const size_t per_chunk = std::max<size_t>(1, (1u << 20) / std::max(orl, nrl));
    std::vector<char> in(per_chunk * orl), out(per_chunk * nrl);
    for (uint32_t first = 1; first <= m.count; first += uint32_t(per_chunk)) {
        const size_t n = std::min<size_t>(per_chunk, m.count - first + 1);
        auto r = m.dbf->read_at(m.layout.header_len + uint64_t(first - 1) * orl, in.data(), n * orl);
        if (!r) return fail(r.status());
        if (*r < n * orl) return fail(m.corrupt_table("records cut short"));
        for (size_t i = 0; i < n; ++i) {
            const char* src = in.data() + i * orl;
            char* dst = out.data() + i * nrl;
            dst[0] = src[0];
            for (size_t f = 0; f < norm->size(); ++f) {
                const FieldDef& to = (*norm)[f];
                char* d = dst + nl.offsets[f];
                if (source[f] < 0) {
                    // A new field: numbers start at 0, everything else blank.
                    if (to.type == 'N' || to.type == 'F') (void)dbf::encode(to, Value(0.0), d, m.path);  // 0 fits every number field
                    else dbf::blank(to, d);
                    continue;
                }
                const FieldDef& from = m.layout.fields[size_t(source[f])];
                if (auto s = convert_field(from, src + m.layout.offsets[size_t(source[f])], to, d, uint32_t(first + i), m.path); !s)
                    return fail(s);
            }
        }
        if (auto s = (*nf)->write_at(nl.header_len + uint64_t(first - 1) * nrl, out.data(), n * nrl); !s) return fail(s);
    }
    const char eof_mark = char(dbf::kEndOfFile);
    if (auto s = (*nf)->write_at(nl.header_len + uint64_t(m.count) * nrl, &eof_mark, 1); !s) return fail(s);
    const FileIdentity before = m.open_identity();
    Status replaced = m.replace_file(tmp, std::move(*nf), nl, std::move(tags), "has its new structure");
    if (!replaced && m.open_identity() == before) return replaced;
    m.set_blank_record();
    if (m.order >= 0 && size_t(m.order) >= m.tags.size()) m.order = -1;
    if (!replaced) return replaced;
    if (m.order >= 0 && size_t(m.order) >= m.tags.size()) m.order = -1;
    return go_top();
}

}  // namespace engine
