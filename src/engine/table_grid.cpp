// Grid access: positions, counts and rows by position, so that a list over a big table
// reads only what it shows. In a tag's order everything is found through the entry counts
// the tree keeps in its inner pages (docs/table-engine.md, "Tree pages").
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/table_impl.h"

namespace engine {

// Turns a value into the bytes that a number tag's keys are compared by. The order is checked
// first because it indexes `tags`, and -1 there would reach far outside the vector.
Result<std::string> Table::Impl::number_probe(const Value& v) const {
    if (order < 0) return Status::error(Code::invalid, "seek in " + path + " needs an order (a tag)");
    if (tags[size_t(order)].key.type() != expr::KeyType::number)
        return Status::error(Code::invalid, "tag " + order_name + " of " + path + " has text keys; seek a text");
    double d;
    // A date-time becomes its day number plus the part of the day gone by: noon is 43200000 ms, so
    // it adds 0.5. A plain date adds nothing and so equals midnight of that day.
    if (v.is_number()) d = v.number();
    else if (v.is_datetime()) d = v.datetime().jdn + v.datetime().ms / 86400000.0;
    else if (v.is_date()) d = v.date().jdn;
    else return Status::error(Code::invalid, "nothing to seek in " + path);
    return expr::Key::encode_number(d);
}

// Counts live records 1 to n - 1; n must be at least 1, since the subtraction is unsigned. With
// `count` 10, n = 4 scans records 1 to 3 and n = 11 (EOF) scans all ten. The position UINT32_MAX
// keeps the scan from stopping early.
Result<uint32_t> Table::Impl::live_before(uint32_t n) {
    uint32_t live = 0;
    uint32_t found = 0;
    if (auto s = scan_flags(std::min(n, count + 1) - 1, UINT32_MAX, live, found); !s) return s;
    return live;
}

// Positions start at 0. A position past the last live record leaves `found` at 0, which no record
// has as its number.
Result<uint32_t> Table::Impl::live_at(uint32_t pos) {
    uint32_t live = 0;
    uint32_t found = 0;
    if (auto s = scan_flags(count, pos, live, found); !s) return s;
    return found;
}

// Both results build on what the caller passes in, so they must start at 0.
Status Table::Impl::scan_flags(uint32_t last, uint32_t pos, uint32_t& live, uint32_t& found) {
    // The flags a block at a time, from record 1 to `last`: counts the live ones and
    // stops at the one at position `pos`.
    const size_t rl = layout.record_len;
    // Whole records per read, about 64 KB: 655 of them at 100 bytes each. A record longer than
    // that is still read, one at a time.
    const uint32_t block = uint32_t(std::max<size_t>(1, 65536 / rl));
    std::vector<char> buf;
    for (uint32_t lo = 1; lo <= last; lo += block) {
        const uint32_t hi = std::min(last, lo + block - 1);
        // The last block may be shorter, and the buffer's size is also what the read is checked
        // against.
        buf.resize(size_t(hi - lo + 1) * rl);
        auto got = dbf->read_at(layout.header_len + uint64_t(lo - 1) * rl, buf.data(), buf.size());
        if (!got) return got.status();
        if (*got < buf.size()) return corrupt_table("records cut short");
        for (uint32_t k = lo; k <= hi; ++k) {
            if (buf[size_t(k - lo) * rl] == dbf::kDeleted) continue;
            // Tested before counting, so `live` is the number of live records before k. With
            // record 2 deleted, position 1 is record 3.
            if (live == pos) {
                found = k;
                return Status::ok();
            }
            ++live;
        }
    }
    return Status::ok();
}

namespace {

// Entries whose key begins with `prefix` sort below this probe, every other entry of a
// greater key at or above it (a record number of all ones is never written).
std::string past_prefix(const std::string& prefix, size_t entry_len) {
    // With 14-byte entries, "AB" gets twelve 0xFF bytes; a prefix as long as an entry or longer
    // gets none.
    return prefix + std::string(entry_len > prefix.size() ? entry_len - prefix.size() : 0, '\xFF');
}

}  // namespace

Result<uint32_t> Table::key_position(const std::string& prefix) {
    Impl& m = *impl_;
    if (m.order < 0) return Status::error(Code::invalid, "a key position in " + m.path + " needs an order (a tag)");
    if (m.tags[size_t(m.order)].key.type() == expr::KeyType::number)
        return Status::error(Code::invalid, "tag " + m.order_name + " of " + m.path + " has number keys; give a number");
    // The tree is built inside the lambda because with_read may run it again after repairing the
    // index, and the second run must not go on with the old tree.
    return with_read(m, [&]() -> Result<uint32_t> {
        cdx::Tree tree(*m.cdx, m.hdr, size_t(m.order), m.cdx_path);
        return tree.rank(prefix);
    });
}

Result<uint32_t> Table::key_position(const Value& key) {
    Impl& m = *impl_;
    // Text goes to the overload above, which makes its own checks of order and key type.
    if (key.is_text()) return key_position(key.text());
    auto probe = m.number_probe(key);
    if (!probe) return probe.status();
    return with_read(m, [&]() -> Result<uint32_t> {
        cdx::Tree tree(*m.cdx, m.hdr, size_t(m.order), m.cdx_path);
        return tree.rank(*probe);
    });
}

// Subtracts two ranks instead of walking the entries: 40 entries below the prefix and 52 below its
// end make 12.
Result<uint32_t> Table::count_prefix(const std::string& prefix) {
    Impl& m = *impl_;
    if (m.order < 0) return Status::error(Code::invalid, "a key count in " + m.path + " needs an order (a tag)");
    if (m.tags[size_t(m.order)].key.type() == expr::KeyType::number)
        return Status::error(Code::invalid, "tag " + m.order_name + " of " + m.path + " has number keys");
    return with_read(m, [&]() -> Result<uint32_t> {
        cdx::Tree tree(*m.cdx, m.hdr, size_t(m.order), m.cdx_path);
        auto from = tree.rank(prefix);
        if (!from) return from;
        auto to = tree.rank(past_prefix(prefix, tree.entry_len()));
        if (!to) return to;
        return *to - *from;
    });
}

Result<uint32_t> Table::position() {
    Impl& m = *impl_;
    // The move to the first record may still be pending after an open, and the position depends on
    // it.
    if (auto s = m.settle(); !s) return s;
    return with_read(m, [&]() -> Result<uint32_t> {
        // At EOF this gives the number of live records, one past the last position, as the tree's
        // size does in a tag's order.
        if (m.order < 0) return m.live_before(m.eof ? m.count + 1 : m.recno);
        cdx::Tree tree(*m.cdx, m.hdr, size_t(m.order), m.cdx_path);
        if (m.eof) return tree.size();
        // The whole entry carries the record number, so records with equal keys get different
        // positions.
        return tree.rank(m.entry);
    });
}

Status Table::go_position(uint32_t pos) {
    Impl& m = *impl_;
    // This move decides the current record, so the one left waiting by the open is dropped.
    m.pending_top = false;
    return m.moved(with_read(m, [&]() -> Status {
        uint32_t n = 0;
        if (m.order < 0) {
            auto k = m.live_at(pos);
            if (!k) return k.status();
            n = *k;
        } else {
            cdx::Tree tree(*m.cdx, m.hdr, size_t(m.order), m.cdx_path);
            cdx::Tree::Cursor c;
            if (auto s = tree.at(pos, c); !s) return s;
            if (c.valid) {
                n = cdx::entry_recno(tree.entry(c));
                // Checked before the record is read; the corrupt code is what makes with_read
                // rebuild the index and try once more.
                if (n < 1 || n > m.count)
                    return Status::error(Code::corrupt,
                                         "index " + m.cdx_path + " is damaged: it names record " + std::to_string(n));
            }
        }
        // A position past the end is no error: the table goes to EOF and the call succeeds.
        if (n == 0) {
            m.set_eof();
            return Status::ok();
        }
        return m.land(n);
    }));
}

// Gives fewer than n rows when the table ends first. Records are read into a local buffer, so the
// current one stays as it is.
Result<std::vector<Table::Row>> Table::rows(uint32_t first, uint32_t n) {
    Impl& m = *impl_;
    (void)m.settle();  // where the current record is does not matter here; rows() reads by position
    return with_read(m, [&]() -> Result<std::vector<Row>> {
        // Local to the lambda, so that a retry after a repair starts with no rows from the failed
        // run.
        std::vector<Row> out;
        std::string r;
        // Leaves the record's bytes in `r`, where both loops look at the deleted flag afterwards.
        auto add = [&](uint32_t recno) -> Status {
            if (auto s = m.read_record(recno, r); !s) return s;
            Row row;
            row.recno = recno;
            row.values.reserve(m.layout.fields.size());
            for (size_t i = 0; i < m.layout.fields.size(); ++i)
                row.values.push_back(dbf::decode(m.layout.fields[i], r.data() + m.layout.offsets[i]));
            out.push_back(std::move(row));
            return Status::ok();
        };
        if (n == 0) return out;
        if (m.order < 0) {
            auto k = m.live_at(first);
            if (!k) return k.status();
            for (uint32_t recno = *k; recno != 0 && recno <= m.count && out.size() < n; ++recno) {
                if (auto s = add(recno); !s) return s;
                // A deleted record is taken out again and so does not count towards n.
                if (r[0] == dbf::kDeleted) out.pop_back();
            }
            return out;
        }
        cdx::Tree tree(*m.cdx, m.hdr, size_t(m.order), m.cdx_path);
        cdx::Tree::Cursor c;
        if (auto s = tree.at(first, c); !s) return s;
        for (; c.valid && out.size() < n;) {
            const uint32_t recno = cdx::entry_recno(tree.entry(c));
            if (recno < 1 || recno > m.count)
                return Status::error(Code::corrupt,
                                     "index " + m.cdx_path + " is damaged: it names record " + std::to_string(recno));
            if (auto s = add(recno); !s) return s;
            // A tag holds no deleted record; one found here was deleted behind the
            // index's back, and the index is rebuilt.
            if (r[0] == dbf::kDeleted)
                return Status::error(Code::corrupt, "index " + m.cdx_path + " names deleted record " +
                                                        std::to_string(recno));
            // No step after the last row wanted: it could read another page, and its failure would
            // lose rows already complete.
            if (out.size() < n)
                if (auto s = tree.next(c); !s) return s;
        }
        return out;
    });
}

}  // namespace engine
