/*
 * Keeps sorted index entries, each a key followed by a four-byte record number, in trees of
 * fixed-size pages, with one tree per tag in a shared file. Page 0 holds the tag directory and a
 * changing state part under separate checksums, so the state can be rewritten alone. Searches go
 * from a tag's root through read_page() to a leaf, then along the sibling links; changes write the
 * leaf first and then carry counts and separators up the path noted on the way down. New roots and
 * page counts are set in the Header in memory, so after a change the caller has to store them with
 * write_state() or write_header(). With write-back on, changed pages stay in the PageCache until
 * flush() puts them in the file.
 */
#include "engine/cdx.h"

#include <algorithm>
#include <cstring>

#include "engine/dbf.h"

namespace engine::cdx {
namespace {

// Lowest byte first, so the loop starts at the top byte: 01 02 followed by six zeros gives 0x0201,
// which is 513.
uint64_t get_u64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
void put_u64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
using dbf::get_u16;
using dbf::get_u32;
using dbf::put_u16;
using dbf::put_u32;

// Text longer than room - 1 is cut there, so that a zero always ends the field; get_text() refuses
// a field without one.
void put_text(uint8_t* p, size_t room, const std::string& s) {
    std::memset(p, 0, room);
    std::memcpy(p, s.data(), std::min(s.size(), room - 1));
}
// Fails, with `out` untouched, when no zero is found within the field, rather than reading on into
// the next one.
bool get_text(const uint8_t* p, size_t room, std::string& out) {
    size_t n = 0;
    while (n < room && p[n] != 0) ++n;
    if (n == room) return false;
    out.assign(reinterpret_cast<const char*>(p), n);
    return true;
}

// Has to be the last change made to a page: a byte altered afterwards makes read_page() refuse it.
void seal(PageBuf& b) { put_u64(&b[kChecksumAt], checksum(b.data())); }

}  // namespace

uint64_t checksum(const uint8_t* page) {
    // A fast word-wise mix in four independent lanes; it guards against torn and foreign
    // pages, not against malice.
    uint64_t lane[4] = {0x6A09E667F3BCC909ull, 0xBB67AE8584CAA73Bull, 0x3C6EF372FE94F82Bull, 0xA54FF53A5F1D36F1ull};
    // The checksum field lies behind these words and is not part of its own input.
    constexpr size_t kWords = kChecksumAt / 8;  // 511
    size_t i = 0;
    for (; i + 4 <= kWords; i += 4) {
        for (size_t k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, page + (i + k) * 8, 8);
            lane[k] = (lane[k] ^ w) * 0x9E3779B97F4A7C15ull;
            lane[k] ^= lane[k] >> 29;
        }
    }
    // 511 words make 127 rounds of four, 508 words; the last three go into lane 0.
    for (; i < kWords; ++i) {
        uint64_t w;
        std::memcpy(&w, page + i * 8, 8);
        lane[0] = (lane[0] ^ w) * 0x9E3779B97F4A7C15ull;
        lane[0] ^= lane[0] >> 29;
    }
    // The lanes are folded one after the other with a multiplication between them, so the result
    // depends on which lane held which value.
    uint64_t h = lane[0];
    for (size_t k = 1; k < 4; ++k) {
        h = (h ^ lane[k]) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    }
    return h;
}

// Bytes compare as unsigned, and a shorter string that begins a longer one sorts before it. A
// probe of the key alone thus sorts before every entry of that key, which is how a seek finds the
// first of its records.
int compare(const uint8_t* a, size_t alen, const uint8_t* b, size_t blen) {
    const size_t n = std::min(alen, blen);
    if (n) {
        int c = std::memcmp(a, b, n);
        if (c) return c;
    }
    return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

// The record number goes in highest byte first, so that plain byte comparison orders equal keys by
// record: 255 ends in 00 FF and sorts before 258, which ends in 01 02. It also makes entries of
// equal keys distinct.
std::string make_entry(const std::string& key, uint32_t recno) {
    std::string e = key;
    e.push_back(char(uint8_t(recno >> 24)));
    e.push_back(char(uint8_t(recno >> 16)));
    e.push_back(char(uint8_t(recno >> 8)));
    e.push_back(char(uint8_t(recno)));
    return e;
}

// Takes the last four bytes whatever the key length is; the entry must have at least four.
uint32_t entry_recno(const std::string& e) {
    const auto* p = reinterpret_cast<const uint8_t*>(e.data() + e.size() - 4);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

namespace {

// The offsets count from the start of the page, so the buffer passed in has to begin there even
// when only the state bytes in it matter.
uint64_t state_checksum(const uint8_t* page) {
    uint64_t h = 0xBB67AE8584CAA73Bull;
    for (size_t i = kStateAt; i < kStateChecksum; i += 4) {
        h = (h ^ get_u32(page + i)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
    }
    return h;
}

// The state part is blanked in a copy first. That lets write_state() change the state, its
// checksum included, without making the directory's checksum wrong.
uint64_t directory_checksum(const uint8_t* page) {
    PageBuf copy;
    std::memcpy(copy.data(), page, kPageSize);
    std::memset(&copy[kStateAt], 0, kStateEnd - kStateAt);
    return checksum(copy.data());
}

// The state part of the header page into `h`, whose tags are already known: the flag, the
// generation, the table's stamp, the page count and each tag's root.
void get_state(const uint8_t* b, Header& h) {
    h.dirty = get_u32(&b[kHdrDirty]) != 0;
    h.generation = get_u64(&b[kHdrGeneration]);
    h.stamp.count = get_u32(&b[kHdrStampCount]);
    h.stamp.size = get_u64(&b[kHdrStampSize]);
    // Stored as the same 64 bits unsigned and cast back here, so times before the epoch survive
    // the round trip.
    h.stamp.mtime_ns = int64_t(get_u64(&b[kHdrStampMtime]));
    h.stamp.device = get_u64(&b[kHdrStampDevice]);
    h.stamp.inode = get_u64(&b[kHdrStampInode]);
    h.page_count = get_u32(&b[kHdrPageCount]);
    for (size_t i = 0; i < h.tags.size(); ++i) h.tags[i].root = get_u32(&b[kHdrRoots + 4 * i]);
}

// The state fields, as write_state and write_header both put them down; the mirror of get_state.
void put_state(uint8_t* b, const Header& h) {
    put_u32(&b[kHdrDirty], h.dirty ? 1 : 0);
    put_u64(&b[kHdrGeneration], h.generation);
    put_u32(&b[kHdrStampCount], h.stamp.count);
    put_u64(&b[kHdrStampSize], h.stamp.size);
    put_u64(&b[kHdrStampMtime], uint64_t(h.stamp.mtime_ns));
    put_u64(&b[kHdrStampDevice], h.stamp.device);
    put_u64(&b[kHdrStampInode], h.stamp.inode);
    put_u32(&b[kHdrPageCount], h.page_count);
    for (size_t i = 0; i < h.tags.size(); ++i) put_u32(&b[kHdrRoots + 4 * i], h.tags[i].root);
}

}  // namespace

// Damage has two outcomes. A bad directory is an error, since the tags cannot be known from it; a
// bad state gives a Header with its tags and `dirty` set, so the caller has to look at `dirty`
// before using a root.
Result<Header> read_header(File& file, const std::string& path) {
    auto bad = [&](const std::string& why) {
        return Status::error(Code::corrupt, "index " + path + " is damaged: " + why);
    };
    PageBuf b;
    auto n = file.read_at(0, b.data(), kPageSize);
    if (!n) return n.status();
    if (*n < kPageSize) return bad("shorter than its header page");
    // Magic, version and page size are looked at before the checksum, so that a foreign file is
    // reported as such and not as a damaged one.
    if (std::memcmp(&b[kHdrMagic], kMagic, sizeof kMagic) != 0) return bad("not an index file of this program");
    const uint32_t version = get_u32(&b[kHdrVersion]);
    if (version != kFormatVersion && version != kFormatVersionUncounted) return bad("unknown format version");
    if (get_u32(&b[kHdrPageSize]) != kPageSize) return bad("unknown page size");
    if (get_u64(&b[kChecksumAt]) != directory_checksum(b.data())) return bad("tag directory checksum");
    Header h;
    const uint32_t tags = get_u32(&b[kHdrTagCount]);
    // Checked before the loop, because the count decides how far into the page the tag slots are
    // read.
    if (tags > kMaxTags) return bad("too many tags");
    for (uint32_t i = 0; i < tags; ++i) {
        const uint8_t* s = &b[kHdrTags + i * kTagSlot];
        TagInfo t;
        if (!get_text(s + kTagName, 16, t.name) || t.name.empty() || t.name.size() > kMaxTagName) return bad("tag name");
        if (!get_text(s + kTagKey, 116, t.key) || t.key.empty()) return bad("key of tag " + t.name);
        if (!get_text(s + kTagFilter, 116, t.filter)) return bad("filter of tag " + t.name);
        t.key_type = s[kTagKeyType];
        t.key_len = get_u16(s + kTagKeyLen);
        if (t.key_type != 1 && t.key_type != 2) return bad("key type of tag " + t.name);
        if (t.key_len < 1 || t.key_len > 240) return bad("key length of tag " + t.name);
        h.tags.push_back(std::move(t));
    }
    // On this way out neither the stamp, the generation, the page count nor the roots have been
    // read from the page.
    if (get_u64(&b[kStateChecksum]) != state_checksum(b.data()) || version != kFormatVersion) {
        // A torn state, or trees of the earlier format without counts: the trees cannot be
        // trusted, the directory can.
        h.dirty = true;
        return h;
    }
    // Comes after the tags are in place, since it reads one root for each tag already in `h`.
    get_state(b.data(), h);
    // Pages beyond the end of a file cut short are found when they are read.
    if (h.page_count < 1) h.dirty = true;
    // Page 0 is the header, and numbers from page_count on are not in use: with a page count of 5,
    // a root may be 1 to 4.
    for (auto& t : h.tags)
        if (t.root < 1 || t.root >= h.page_count) h.dirty = true;
    return h;
}

// Refreshes a Header read earlier, without reading or checking the directory again; the tags in
// `h` must still be those of the file. A torn state is not an error here: the call returns ok with
// `dirty` set and the other fields as they were.
Status read_state(File& file, Header& h, const std::string& path) {
    uint8_t b[kStateEnd];
    auto n = file.read_at(0, b, sizeof b);
    if (!n) return n.status();
    if (*n < sizeof b || std::memcmp(&b[kHdrMagic], kMagic, sizeof kMagic) != 0)
        return Status::error(Code::corrupt, "index " + path + " is damaged: its header page is gone");
    // state_checksum() reads the bytes kStateAt..kStateChecksum only.
    uint8_t page[kStateChecksum];
    std::memcpy(page, b, kStateChecksum);
    if (get_u64(&b[kStateChecksum]) != state_checksum(page) || get_u32(&b[kHdrVersion]) != kFormatVersion) {
        h.dirty = true;
        return Status::ok();
    }
    get_state(b, h);
    if (h.dirty) return Status::ok();
    if (h.page_count < 1) h.dirty = true;
    for (auto& t : h.tags)
        if (t.root < 1 || t.root >= h.page_count) h.dirty = true;
    return Status::ok();
}

// False stands alike for a failed read, a foreign or short file, a torn state and a set dirty
// flag; `generation` is then left alone. No Header is needed for the call.
bool clean_generation(File& file, uint64_t& generation) {
    uint8_t b[kStateEnd];
    auto n = file.read_at(0, b, sizeof b);
    if (!n || *n < sizeof b || std::memcmp(&b[kHdrMagic], kMagic, sizeof kMagic) != 0) return false;
    if (get_u64(&b[kStateChecksum]) != state_checksum(b) || get_u32(&b[kHdrVersion]) != kFormatVersion) return false;
    if (get_u32(&b[kHdrDirty]) != 0) return false;
    generation = get_u64(&b[kHdrGeneration]);
    return true;
}

Status write_state(File& file, const Header& h, const std::string& path) {
    // The roots take four bytes per tag in a buffer of fixed size, so the number of tags has to be
    // bounded before put_state() runs.
    if (h.tags.size() > kMaxTags) return Status::error(Code::invalid, "too many tags for " + path);
    uint8_t b[kStateEnd] = {0};
    put_state(b, h);
    put_u64(&b[kStateChecksum], state_checksum(b));
    // The buffer is laid out like the start of the page so that the same offsets serve, but just
    // the state bytes are written; the directory in front of them in the buffer is blank and must
    // not reach the file.
    return file.write_at(kStateAt, &b[kStateAt], kStateEnd - kStateAt);
}

Status write_header(File& file, const Header& h, const std::string& path) {
    if (h.tags.size() > kMaxTags) return Status::error(Code::invalid, "too many tags for " + path);
    PageBuf b{};
    std::memcpy(&b[kHdrMagic], kMagic, sizeof kMagic);
    put_u32(&b[kHdrVersion], kFormatVersion);
    put_u32(&b[kHdrPageSize], kPageSize);
    put_state(b.data(), h);
    put_u32(&b[kHdrTagCount], uint32_t(h.tags.size()));
    for (size_t i = 0; i < h.tags.size(); ++i) {
        uint8_t* s = &b[kHdrTags + i * kTagSlot];
        const TagInfo& t = h.tags[i];
        put_text(s + kTagName, 16, t.name);
        s[kTagKeyType] = t.key_type;
        put_u16(s + kTagKeyLen, t.key_len);
        put_text(s + kTagKey, 116, t.key);
        put_text(s + kTagFilter, 116, t.filter);
    }
    // The two checksums do not depend on each other's order: directory_checksum() blanks the whole
    // state, including the checksum stored here.
    put_u64(&b[kStateChecksum], state_checksum(b.data()));
    put_u64(&b[kChecksumAt], directory_checksum(b.data()));
    // The whole page is written; as long as the directory is unchanged, a torn write can
    // only have changed the state, which its own checksum then refuses.
    return file.write_at(0, b.data(), kPageSize);
}

// ---------------------------------------------------------------- PageCache

void PageCache::make_room() {
    // Runs before a page is added. Held pages are not dropped, as their newest content may be
    // nowhere else, so the cache can grow past kMaxPages while many are held.
    if (pages_.size() < kMaxPages) return;
    // One leaf goes, whichever comes first: inner pages are few and on every path, and
    // the rest of what is kept keeps serving.
    size_t looked = 0;
    // Looking at 64 slots at most keeps the cost of adding a page small even when the cache is
    // large.
    for (auto it = pages_.begin(); it != pages_.end() && looked < 64; ++it, ++looked) {
        if (!it->second.held && it->second.page[kPgType] == kLeaf) {
            pages_.erase(it);
            return;
        }
    }
    // Mostly held or inner pages near the front: every page not held goes.
    for (auto it = pages_.begin(); it != pages_.end();) it = !it->second.held ? pages_.erase(it) : std::next(it);
}

// For a page that matches the file. Replacing a page already here needs no room and so drops
// nothing, and its held mark stays as it is.
void PageCache::keep(uint32_t no, const PageBuf& page) {
    auto it = pages_.find(no);
    if (it != pages_.end()) {
        it->second.page = page;
        return;
    }
    make_room();
    pages_[no].page = page;
}

// Keeps a changed page that the file does not have yet. The mark is set once, so `held_` counts
// pages and not writes: page 7 written three times before a flush counts as one.
void PageCache::hold(uint32_t no, const PageBuf& page) {
    auto it = pages_.find(no);
    if (it == pages_.end()) {
        make_room();
        it = pages_.emplace(no, Slot{}).first;
    }
    it->second.page = page;
    if (!it->second.held) {
        it->second.held = true;
        ++held_;
    }
}

// Writes the held pages in rising order and joins neighbours into one write: held pages 4, 5, 6
// and 9 take two writes, one for 4 to 6 and one for 9.
Status PageCache::flush(File& file) {
    if (held_ == 0) return Status::ok();
    std::vector<uint32_t> order;
    order.reserve(held_);
    for (auto& [no, slot] : pages_)
        if (slot.held) order.push_back(no);
    std::sort(order.begin(), order.end());
    std::vector<uint8_t> run;
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        run.clear();
        // The run ends at a gap in the numbers or once it has reached 1 MiB.
        while (j < order.size() && order[j] == order[i] + (j - i) && run.size() < (1u << 20)) {
            const PageBuf& p = pages_[order[j]].page;
            run.insert(run.end(), p.begin(), p.end());
            ++j;
        }
        // After a failure the runs already written are released, while this one and those behind
        // it stay held, so that a later flush can try them again.
        if (auto s = file.write_at(uint64_t(order[i]) * kPageSize, run.data(), run.size()); !s) return s;
        // Written pages stay in the cache for reading; they may now be dropped by make_room().
        for (size_t k = i; k < j; ++k) pages_[order[k]].held = false;
        held_ -= j - i;
        i = j;
    }
    return Status::ok();
}

// ---------------------------------------------------------------- Tree

Tree::Tree(File& file, Header& header, size_t tag, const std::string& path, PageCache* cache)
    : file_(file), header_(header), tag_(tag), path_(path), entry_len_(size_t(header.tags[tag].key_len) + 4),
      cache_(cache) {}

Status Tree::corrupt(const std::string& why) const {
    return Status::error(Code::corrupt, "index " + path_ + " is damaged (tag " + header_.tags[tag_].name + "): " + why);
}

// Entries fill the page from kPgEntries up to the checksum. Inner slots carry a child number and a
// count besides the entry, so fewer of them fit.
size_t Tree::capacity(uint8_t type) const {
    const size_t esz = type == kLeaf ? entry_len_ : inner_size();
    return (kChecksumAt - kPgEntries) / esz;
}

// An inner slot is a whole entry as separator, followed by the child's page number and the number
// of entries under that child.
uint32_t Tree::child_of(const PageBuf& p, size_t slot) const {
    return get_u32(&p[kPgEntries + slot * inner_size() + entry_len_ + kInnerChild]);
}

uint32_t Tree::count_of(const PageBuf& p, size_t slot) const {
    return get_u32(&p[kPgEntries + slot * inner_size() + entry_len_ + kInnerCount]);
}

// An inner page answers from the counts it stores, without reading its children.
uint32_t Tree::page_total(const PageBuf& p) const {
    const size_t n = get_u16(&p[kPgCount]);
    if (p[kPgType] == kLeaf) return uint32_t(n);
    uint32_t total = 0;
    for (size_t i = 0; i < n; ++i) total += count_of(p, i);
    return total;
}

// A `want_type` of 0 takes either kind of page.
Status Tree::read_page(uint32_t no, PageBuf& b, uint8_t want_type) {
    // A page just allocated is in range because page_count was raised when it got its number.
    if (no < 1 || no >= header_.page_count) return corrupt("page number " + std::to_string(no) + " out of range");
    // A kept page passed its checksum when it was read, or was sealed when written.
    if (const PageBuf* kept = cache_ ? cache_->find(no) : nullptr) {
        b = *kept;
    } else {
        auto n = file_.read_at(uint64_t(no) * kPageSize, b.data(), kPageSize);
        if (!n) return n.status();
        if (*n < kPageSize) return corrupt("page " + std::to_string(no) + " cut short");
        if (get_u64(&b[kChecksumAt]) != checksum(b.data())) return corrupt("checksum of page " + std::to_string(no));
        if (cache_) cache_->keep(no, b);
    }
    // These checks are made for cached pages too: a good checksum does not say that the page
    // belongs to this tag or is of the kind asked for.
    const uint8_t type = b[kPgType];
    if (type != kLeaf && type != kInternal) return corrupt("page " + std::to_string(no) + " of unknown kind");
    if (want_type && type != want_type) return corrupt("page " + std::to_string(no) + " of the wrong kind");
    if (b[kPgTag] != tag_) return corrupt("page " + std::to_string(no) + " belongs to another tag");
    const size_t count = get_u16(&b[kPgCount]);
    // Later code computes offsets from this count without checking again, so a count beyond the
    // capacity must not get through.
    if (count > capacity(type)) return corrupt("page " + std::to_string(no) + " overfull");
    // A descent needs at least one child to go to, and last() takes slot count - 1. An empty leaf
    // is allowed, since remove() can leave one.
    if (type == kInternal && count == 0) return corrupt("empty inner page " + std::to_string(no));
    return Status::ok();
}

// Seals the caller's buffer in place. With write-back on, an ok says that the page is held, not
// that it is in the file, and an error may come from flushing other pages held earlier.
Status Tree::write_page(uint32_t no, PageBuf& b) {
    seal(b);
    if (cache_ && cache_->write_back) {
        cache_->hold(no, b);
        if (cache_->holds_writes() && cache_->flush_due()) return cache_->flush(file_);
        return Status::ok();
    }
    // The file comes first: when this write fails, the cache does not take up a page that the file
    // never got.
    if (auto s = file_.write_at(uint64_t(no) * kPageSize, b.data(), kPageSize); !s) return s;
    if (cache_) cache_->keep(no, b);
    return Status::ok();
}

int Tree::child_slot(const PageBuf& p, const std::string& probe, bool strict) const {
    // The last separator <= probe (< probe when strict); slot 0 when there is none.
    const size_t esz = inner_size();
    // With separators 10, 20 and 30, a probe of 25 gives slot 1 and one of 5 gives slot 0. A probe
    // of 20 gives slot 1, but slot 0 when strict, because the entries below 20 are under the child
    // to its left.
    int lo = 0, hi = int(get_u16(&p[kPgCount]));
    const auto* pr = reinterpret_cast<const uint8_t*>(probe.data());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(&p[kPgEntries + size_t(mid) * esz], entry_len_, pr, probe.size());
        if (strict ? c < 0 : c <= 0) lo = mid + 1;
        else hi = mid;
    }
    return lo > 0 ? lo - 1 : 0;
}

// `leaf` serves as the buffer for each page on the way and ends up holding the leaf. `path`
// receives page and slot pairs, root first, and stays empty when the root is itself a leaf.
Status Tree::descend(const std::string& probe, bool strict, PageBuf& leaf, uint32_t& leaf_no,
                     std::vector<std::pair<uint32_t, int>>* path) {
    uint32_t no = header_.tags[tag_].root;
    // The depth limit also ends a descent through damaged child numbers that lead in a circle.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (auto s = read_page(no, leaf); !s) return s;
        if (leaf[kPgType] == kLeaf) {
            leaf_no = no;
            return Status::ok();
        }
        const int slot = child_slot(leaf, probe, strict);
        if (path) path->push_back({no, slot});
        no = child_of(leaf, size_t(slot));
    }
    return corrupt("the tree is too deep");
}

// Moves on while the index lies behind the last entry of its leaf. More than one step may be
// needed, because remove() leaves emptied leaves in the chain. At the end of the chain the cursor
// becomes invalid, which is not an error.
Status Tree::skip_empty_forward(Cursor& c) {
    for (uint32_t guard = 0; c.index >= int(get_u16(&c.buf[kPgCount])); ++guard) {
        const uint32_t next = get_u32(&c.buf[kPgNext]);
        if (next == 0) {
            c.valid = false;
            return Status::ok();
        }
        // A chain without a loop cannot have more leaves than the file has pages.
        if (guard > header_.page_count) return corrupt("the leaf chain loops");
        if (auto s = read_page(next, c.buf, kLeaf); !s) return s;
        c.page = next;
        c.index = 0;
    }
    c.valid = true;
    return Status::ok();
}

Status Tree::skip_empty_backward(Cursor& c) {
    for (uint32_t guard = 0; c.index < 0; ++guard) {
        const uint32_t prev = get_u32(&c.buf[kPgPrev]);
        if (prev == 0) {
            c.valid = false;
            return Status::ok();
        }
        if (guard > header_.page_count) return corrupt("the leaf chain loops");
        if (auto s = read_page(prev, c.buf, kLeaf); !s) return s;
        c.page = prev;
        // An empty leaf gives -1 here, which keeps the loop going to the leaf before it.
        c.index = int(get_u16(&c.buf[kPgCount])) - 1;
    }
    c.valid = true;
    return Status::ok();
}

// The index of the first entry not below the probe, or the count when every entry is below it.
size_t Tree::leaf_lower_bound(const PageBuf& leaf, const uint8_t* probe, size_t probe_len) const {
    size_t lo = 0, hi = get_u16(&leaf[kPgCount]);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (compare(&leaf[kPgEntries + mid * entry_len_], entry_len_, probe, probe_len) < 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Reads the root page alone, however large the tree is.
Result<uint32_t> Tree::size() {
    PageBuf p;
    if (auto s = read_page(header_.tags[tag_].root, p); !s) return s;
    return page_total(p);
}

Result<uint32_t> Tree::rank(const std::string& probe) {
    // The descent of seek_ge, adding up the entries under the children passed on the left:
    // they all sort below the separator taken, which is <= probe.
    uint32_t before = 0;
    uint32_t no = header_.tags[tag_].root;
    PageBuf p;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (auto s = read_page(no, p); !s) return s;
        if (p[kPgType] == kLeaf)
            return before + uint32_t(leaf_lower_bound(p, reinterpret_cast<const uint8_t*>(probe.data()), probe.size()));
        const int slot = child_slot(p, probe, false);
        // When the children hold 100, 80 and 90 entries and the descent takes slot 2, 180 entries
        // lie before it; a lower bound of 5 in the leaf then gives rank 185.
        for (int i = 0; i < slot; ++i) before += count_of(p, size_t(i));
        no = child_of(p, size_t(slot));
    }
    return corrupt("the tree is too deep");
}

// Positions count from 0. One past the end is not an error: the cursor comes back invalid,
// standing behind the last leaf's entries.
Status Tree::at(uint32_t pos, Cursor& c) {
    uint32_t no = header_.tags[tag_].root;
    bool within = false;  // a count on the way down said the position is in the tree
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (auto s = read_page(no, c.buf); !s) return s;
        const size_t n = get_u16(&c.buf[kPgCount]);
        if (c.buf[kPgType] == kLeaf) {
            c.page = no;
            c.valid = pos < n;
            c.index = int(std::min<size_t>(pos, n));
            // An inner page promised the position but the leaf is too short for it, so the stored
            // counts do not match the leaves.
            if (!c.valid && within) return corrupt("the entry counts above page " + std::to_string(no) + " are wrong");
            return Status::ok();
        }
        size_t slot = 0;
        // With counts 100, 80 and 90, position 150 passes the first child and becomes position 50
        // under the second. The last child is taken without a comparison, so a position past the
        // end still reaches a leaf.
        for (; slot + 1 < n && pos >= count_of(c.buf, slot); ++slot) pos -= count_of(c.buf, slot);
        if (pos < count_of(c.buf, slot)) within = true;
        no = child_of(c.buf, slot);
    }
    return corrupt("the tree is too deep");
}

Status Tree::seek_ge(const std::string& probe, Cursor& c) {
    if (auto s = descend(probe, false, c.buf, c.page, nullptr); !s) return s;
    c.index = int(leaf_lower_bound(c.buf, reinterpret_cast<const uint8_t*>(probe.data()), probe.size()));
    // All entries of this leaf can be below the probe while the next leaf starts above it; the
    // index is then the count, and the answer is the first entry further right.
    return skip_empty_forward(c);
}

Status Tree::seek_lt(const std::string& probe, Cursor& c) {
    // The strict descent goes straight to the left child when the probe equals a separator, which
    // saves a step back from the right one.
    if (auto s = descend(probe, true, c.buf, c.page, nullptr); !s) return s;
    // Gives -1 when no entry of this leaf is below the probe; the step backward then goes to the
    // leaf before.
    c.index = int(leaf_lower_bound(c.buf, reinterpret_cast<const uint8_t*>(probe.data()), probe.size())) - 1;
    return skip_empty_backward(c);
}

Status Tree::first(Cursor& c) {
    uint32_t no = header_.tags[tag_].root;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (auto s = read_page(no, c.buf); !s) return s;
        if (c.buf[kPgType] == kLeaf) {
            c.page = no;
            c.index = 0;
            // The leftmost leaf may have been emptied, so the first entry can be further along the
            // chain.
            return skip_empty_forward(c);
        }
        no = child_of(c.buf, 0);
    }
    return corrupt("the tree is too deep");
}

Status Tree::last(Cursor& c) {
    uint32_t no = header_.tags[tag_].root;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (auto s = read_page(no, c.buf); !s) return s;
        const int count = get_u16(&c.buf[kPgCount]);
        if (c.buf[kPgType] == kLeaf) {
            c.page = no;
            c.index = count - 1;
            return skip_empty_backward(c);
        }
        // The count is at least 1 here, since read_page() refuses an empty inner page.
        no = child_of(c.buf, size_t(count - 1));
    }
    return corrupt("the tree is too deep");
}

// Works on the cursor's own copy of the leaf, so a change made to that page after it was read is
// not seen until the cursor is placed anew.
Status Tree::next(Cursor& c) {
    ++c.index;
    return skip_empty_forward(c);
}

Status Tree::prev(Cursor& c) {
    --c.index;
    return skip_empty_backward(c);
}

// Adds one entry in its sorted place, splitting full pages from the leaf upward. Needs an entry of
// exactly key length plus four bytes, as make_entry() builds it.
Status Tree::insert(const std::string& e) {
    if (e.size() != entry_len_) return Status::error(Code::invalid, "wrong entry length for " + path_);
    std::vector<std::pair<uint32_t, int>> path;
    PageBuf leaf;
    uint32_t leaf_no = 0;
    if (auto s = descend(e, false, leaf, leaf_no, &path); !s) return s;
    const size_t count = get_u16(&leaf[kPgCount]);
    const auto* ep = reinterpret_cast<const uint8_t*>(e.data());
    const size_t lo = leaf_lower_bound(leaf, ep, entry_len_);
    // An entry already present is left alone and reported as ok, before any count is raised, so
    // inserting it twice does not spoil the counts.
    if (lo < count && std::memcmp(&leaf[kPgEntries + lo * entry_len_], ep, entry_len_) == 0) return Status::ok();

    const size_t cap = capacity(kLeaf);
    if (count < cap) {
        uint8_t* at = &leaf[kPgEntries + lo * entry_len_];
        std::memmove(at + entry_len_, at, (count - lo) * entry_len_);
        std::memcpy(at, ep, entry_len_);
        put_u16(&leaf[kPgCount], uint16_t(count + 1));
        if (auto s = write_page(leaf_no, leaf); !s) return s;
        // The leaf alone is not enough: rank(), at() and size() rely on the counts above it, so
        // each page on the path gets one more as well.
        return adjust_counts(path, +1);
    }

    // Split: the lower half stays, the upper half goes to a new page on the right.
    std::vector<uint8_t> all((count + 1) * entry_len_);
    std::memcpy(all.data(), &leaf[kPgEntries], lo * entry_len_);
    std::memcpy(all.data() + lo * entry_len_, ep, entry_len_);
    std::memcpy(all.data() + (lo + 1) * entry_len_, &leaf[kPgEntries + lo * entry_len_], (count - lo) * entry_len_);
    // The new entry is included before the split: five entries give two on the left and three on
    // the right.
    const size_t left_n = (count + 1) / 2, right_n = count + 1 - left_n;
    // Takes the next number at the end of the file. The new count is in memory until the header's
    // state is written.
    const uint32_t right_no = header_.page_count++;
    PageBuf right{};
    right[kPgType] = kLeaf;
    right[kPgTag] = uint8_t(tag_);
    put_u16(&right[kPgCount], uint16_t(right_n));
    std::memcpy(&right[kPgEntries], all.data() + left_n * entry_len_, right_n * entry_len_);
    const uint32_t old_next = get_u32(&leaf[kPgNext]);
    put_u32(&right[kPgNext], old_next);
    put_u32(&right[kPgPrev], leaf_no);
    // The leaf that followed must now point back to the new page, or walking backward would pass
    // over the upper half.
    if (old_next) {
        PageBuf nb;
        if (auto s = read_page(old_next, nb, kLeaf); !s) return s;
        put_u32(&nb[kPgPrev], right_no);
        if (auto s = write_page(old_next, nb); !s) return s;
    }
    // The upper half is written before the old leaf shrinks, so with direct writes a failure
    // between the two leaves those entries in the file twice rather than nowhere.
    if (auto s = write_page(right_no, right); !s) return s;
    std::memset(&leaf[kPgEntries], 0, kChecksumAt - kPgEntries);
    std::memcpy(&leaf[kPgEntries], all.data(), left_n * entry_len_);
    put_u16(&leaf[kPgCount], uint16_t(left_n));
    put_u32(&leaf[kPgNext], right_no);
    if (auto s = write_page(leaf_no, leaf); !s) return s;
    // The separator is a whole entry with its record number, so a run of equal keys can be split
    // across leaves and still be told apart.
    std::string sep(reinterpret_cast<const char*>(&right[kPgEntries]), entry_len_);
    if (path.empty()) {
        // The root was this leaf: a new root above the two halves.
        std::string left_first(reinterpret_cast<const char*>(all.data()), entry_len_);
        const uint32_t root_no = header_.page_count++;
        PageBuf root{};
        root[kPgType] = kInternal;
        root[kPgTag] = uint8_t(tag_);
        put_u16(&root[kPgCount], 2);
        const size_t esz = inner_size();
        // This separator need not follow later, smaller entries: child_slot() gives slot 0 for a
        // probe below every separator.
        std::memcpy(&root[kPgEntries], left_first.data(), entry_len_);
        put_u32(&root[kPgEntries + entry_len_ + kInnerChild], leaf_no);
        put_u32(&root[kPgEntries + entry_len_ + kInnerCount], uint32_t(left_n));
        std::memcpy(&root[kPgEntries + esz], sep.data(), entry_len_);
        put_u32(&root[kPgEntries + esz + entry_len_ + kInnerChild], right_no);
        put_u32(&root[kPgEntries + esz + entry_len_ + kInnerCount], uint32_t(right_n));
        if (auto s = write_page(root_no, root); !s) return s;
        // Set once the new root has been written, so a failed write leaves the tag at its old
        // root.
        header_.tags[tag_].root = root_no;
        return Status::ok();
    }
    return insert_into_parent(path, sep, right_no, uint32_t(left_n), uint32_t(right_n));
}

// `path` has to come from the descent for this very change: slots are used as noted, and a page
// split since then would have its counts changed in the wrong place.
Status Tree::adjust_counts(const std::vector<std::pair<uint32_t, int>>& path, int delta) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        PageBuf p;
        if (auto s = read_page(it->first, p, kInternal); !s) return s;
        uint8_t* at = &p[kPgEntries + size_t(it->second) * inner_size() + entry_len_ + kInnerCount];
        const uint32_t n = get_u32(at);
        // Without this test a count of 0 lowered by 1 would wrap round to 4294967295.
        if (delta < 0 && n < uint32_t(-delta)) return corrupt("the entry count of page " + std::to_string(it->first));
        put_u32(at, uint32_t(int64_t(n) + delta));
        if (auto s = write_page(it->first, p); !s) return s;
    }
    return Status::ok();
}

Status Tree::insert_into_parent(std::vector<std::pair<uint32_t, int>>& path, std::string sep, uint32_t right_no,
                                uint32_t left_count, uint32_t right_count) {
    // The child at `slot` split in two: its count becomes the left half's, and the right
    // half comes in after it with its own. Above a page that takes the new entry without
    // splitting, every count on the way up grows by the one entry inserted.
    const size_t esz = inner_size();
    while (!path.empty()) {
        auto [no, slot] = path.back();
        path.pop_back();
        PageBuf p;
        if (auto s = read_page(no, p, kInternal); !s) return s;
        const size_t count = get_u16(&p[kPgCount]);
        const size_t at = size_t(slot) + 1;
        // Set before the page is taken apart, so that the count goes along into whichever half
        // receives this slot.
        put_u32(&p[kPgEntries + size_t(slot) * esz + entry_len_ + kInnerCount], left_count);
        std::vector<uint8_t> ins(esz);
        std::memcpy(ins.data(), sep.data(), entry_len_);
        put_u32(ins.data() + entry_len_ + kInnerChild, right_no);
        put_u32(ins.data() + entry_len_ + kInnerCount, right_count);
        if (count < capacity(kInternal)) {
            uint8_t* a = &p[kPgEntries + at * esz];
            std::memmove(a + esz, a, (count - at) * esz);
            std::memcpy(a, ins.data(), esz);
            put_u16(&p[kPgCount], uint16_t(count + 1));
            if (auto s = write_page(no, p); !s) return s;
            // Just the pages above are left to adjust. This one is right already: a child of 40
            // entries that became 20 and 21 adds up to 41.
            return adjust_counts(path, +1);
        }
        std::vector<uint8_t> all((count + 1) * esz);
        std::memcpy(all.data(), &p[kPgEntries], at * esz);
        std::memcpy(all.data() + at * esz, ins.data(), esz);
        std::memcpy(all.data() + (at + 1) * esz, &p[kPgEntries + at * esz], (count - at) * esz);
        const size_t left_n = (count + 1) / 2, right_n = count + 1 - left_n;
        // The inner page is full too, so it is split in the same way, and the loop goes on with
        // its own parent.
        const uint32_t new_no = header_.page_count++;
        PageBuf r{};
        r[kPgType] = kInternal;
        r[kPgTag] = uint8_t(tag_);
        put_u16(&r[kPgCount], uint16_t(right_n));
        std::memcpy(&r[kPgEntries], all.data() + left_n * esz, right_n * esz);
        if (auto s = write_page(new_no, r); !s) return s;
        std::memset(&p[kPgEntries], 0, kChecksumAt - kPgEntries);
        std::memcpy(&p[kPgEntries], all.data(), left_n * esz);
        put_u16(&p[kPgCount], uint16_t(left_n));
        if (auto s = write_page(no, p); !s) return s;
        // The separator is copied up, not moved: it also stays in the right page as the first
        // slot, since each child here has a slot of its own.
        sep.assign(reinterpret_cast<const char*>(&r[kPgEntries]), entry_len_);
        right_no = new_no;
        // Taken after both halves have their final slots, so the totals include the new entry and
        // the parent gets them as they are.
        left_count = page_total(p);
        right_count = page_total(r);
        if (path.empty()) {
            // The page just split was the root, so the tree grows by one level at the top and all
            // leaves stay at equal depth.
            const uint32_t root_no = header_.page_count++;
            PageBuf root{};
            root[kPgType] = kInternal;
            root[kPgTag] = uint8_t(tag_);
            put_u16(&root[kPgCount], 2);
            std::memcpy(&root[kPgEntries], all.data(), entry_len_);
            put_u32(&root[kPgEntries + entry_len_ + kInnerChild], no);
            put_u32(&root[kPgEntries + entry_len_ + kInnerCount], left_count);
            std::memcpy(&root[kPgEntries + esz], sep.data(), entry_len_);
            put_u32(&root[kPgEntries + esz + entry_len_ + kInnerChild], right_no);
            put_u32(&root[kPgEntries + esz + entry_len_ + kInnerCount], right_count);
            if (auto s = write_page(root_no, root); !s) return s;
            header_.tags[tag_].root = root_no;
            return Status::ok();
        }
    }
    // Reached when the path was empty from the start, a case insert() deals with by itself before
    // calling.
    return Status::ok();
}

// Takes out one exact entry. Pages are not merged: an emptied leaf stays in the chain and under
// its parent with a count of 0, and the separators above remain usable as lower bounds.
Status Tree::remove(const std::string& e) {
    if (e.size() != entry_len_) return Status::error(Code::invalid, "wrong entry length for " + path_);
    std::vector<std::pair<uint32_t, int>> path;
    PageBuf leaf;
    uint32_t leaf_no = 0;
    if (auto s = descend(e, false, leaf, leaf_no, &path); !s) return s;
    const size_t count = get_u16(&leaf[kPgCount]);
    const auto* ep = reinterpret_cast<const uint8_t*>(e.data());
    const size_t lo = leaf_lower_bound(leaf, ep, entry_len_);
    // Unlike a second insert, removing what is not there is an error: it means the index and its
    // table disagree.
    if (lo >= count || std::memcmp(&leaf[kPgEntries + lo * entry_len_], ep, entry_len_) != 0)
        return corrupt("an entry of record " + std::to_string(entry_recno(e)) + " is missing");
    uint8_t* at = &leaf[kPgEntries + lo * entry_len_];
    std::memmove(at, at + entry_len_, (count - lo - 1) * entry_len_);
    // The slot freed at the end is blanked, so that no stale copy of the last entry stays behind
    // the count.
    std::memset(&leaf[kPgEntries + (count - 1) * entry_len_], 0, entry_len_);
    put_u16(&leaf[kPgCount], uint16_t(count - 1));
    if (auto s = write_page(leaf_no, leaf); !s) return s;
    return adjust_counts(path, -1);
}

// Walks the tree from left to right. `last` is carried from leaf to leaf, so the order is checked
// across page borders too; `entries` returns the number found under this page.
Status Tree::verify_node(uint32_t no, int depth, std::vector<bool>& seen, std::string& last, bool& have_last,
                         std::vector<uint32_t>& leaves, uint32_t& entries) {
    if (depth >= kMaxDepth) return corrupt("the tree is too deep");
    // Has to precede the look into `seen`, which has one place for each page of the file.
    if (no >= seen.size() || no == 0) return corrupt("page number out of range");
    if (seen[no]) return corrupt("page " + std::to_string(no) + " is reached twice");
    seen[no] = true;
    PageBuf p;
    if (auto s = read_page(no, p); !s) return s;
    const size_t count = get_u16(&p[kPgCount]);
    if (p[kPgType] == kLeaf) {
        leaves.push_back(no);
        entries = uint32_t(count);
        for (size_t i = 0; i < count; ++i) {
            std::string e(reinterpret_cast<const char*>(&p[kPgEntries + i * entry_len_]), entry_len_);
            // Equal entries are refused as well, since the record number makes each one distinct.
            if (have_last && compare(reinterpret_cast<const uint8_t*>(e.data()), e.size(),
                                     reinterpret_cast<const uint8_t*>(last.data()), last.size()) <= 0)
                return corrupt("entries out of order in page " + std::to_string(no));
            last = std::move(e);
            have_last = true;
        }
        return Status::ok();
    }
    entries = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t under = 0;
        if (auto s = verify_node(child_of(p, i), depth + 1, seen, last, have_last, leaves, under); !s) return s;
        // The stored count is compared with what was really found below, the one place where the
        // two are held against each other for the whole tree.
        if (under != count_of(p, i)) return corrupt("wrong entry count in page " + std::to_string(no));
        entries += under;
    }
    return Status::ok();
}

// Pages still held in the cache should be flushed first: new ones at the end may be missing from
// the file, and the size test would then fail on a sound tree.
Status Tree::verify() {
    auto size = file_.size();
    if (!size) return size.status();
    if (uint64_t(header_.page_count) * kPageSize > *size) return corrupt("page count beyond the end of the file");
    std::vector<bool> seen(header_.page_count, false);
    std::string last;
    bool have_last = false;
    std::vector<uint32_t> leaves;
    uint32_t entries = 0;
    if (auto s = verify_node(header_.tags[tag_].root, 0, seen, last, have_last, leaves, entries); !s) return s;
    // The sibling links must run through the leaves in the order the tree holds them.
    for (size_t i = 0; i < leaves.size(); ++i) {
        PageBuf p;
        if (auto s = read_page(leaves[i], p, kLeaf); !s) return s;
        // If the tree holds leaves 3, 7 and 5 in that order, page 7 must point back to 3 and on to
        // 5; the outer ends must hold 0.
        const uint32_t want_next = i + 1 < leaves.size() ? leaves[i + 1] : 0;
        const uint32_t want_prev = i > 0 ? leaves[i - 1] : 0;
        if (get_u32(&p[kPgNext]) != want_next || get_u32(&p[kPgPrev]) != want_prev)
            return corrupt("broken sibling link at page " + std::to_string(leaves[i]));
    }
    return Status::ok();
}

// `sorted` has the entries back to back without gaps and must hold at least `n` of them; the
// length is not checked here.
Status build_tree(File& file, Header& header, size_t tag, const std::vector<char>& sorted, size_t n,
                  const std::string& path) {
    const size_t elen = size_t(header.tags[tag].key_len) + 4;
    size_t i = 0;
    return build_tree(file, header, tag, n, [&] { return sorted.data() + elen * i++; }, path);
}

// Builds the tree bottom-up on new pages after the current end, writing to the file directly and
// not through a PageCache. `next` is called once per entry and must give them in rising order
// without duplicates, which is not checked. Each pointer has to stay good until its entry is
// copied.
Status build_tree(File& file, Header& header, size_t tag, size_t n, const std::function<const char*()>& next,
                  const std::string& path) {
    const size_t elen = size_t(header.tags[tag].key_len) + 4;
    const size_t leaf_cap = (kChecksumAt - kPgEntries) / elen;
    const size_t inner_cap = (kChecksumAt - kPgEntries) / (elen + kInnerExtra);
    // Pages are written in batches to keep the number of writes small on big tables.
    std::vector<uint8_t> batch;
    uint32_t batch_first = header.page_count;
    auto flush = [&]() -> Status {
        if (batch.empty()) return Status::ok();
        auto s = file.write_at(uint64_t(batch_first) * kPageSize, batch.data(), batch.size());
        batch.clear();
        // The pages emitted so far are all counted by now, so the next batch starts at this
        // number.
        batch_first = header.page_count;
        return s;
    };
    // A page's number is the page count at the time it is emitted, so pages must be emitted in the
    // order their numbers were given out.
    auto emit = [&](PageBuf& b) -> Status {
        seal(b);
        batch.insert(batch.end(), b.begin(), b.end());
        ++header.page_count;
        if (batch.size() >= (1u << 20)) return flush();
        return Status::ok();
    };

    struct Ref {
        std::string first;
        uint32_t page;
        uint32_t entries;
    };
    std::vector<Ref> level;
    // With room for 100 entries per leaf, 250 entries give leaves of 100, 100 and 50. No entries
    // still give one empty leaf, so that the tag has a root to read.
    const size_t leaves = n == 0 ? 1 : (n + leaf_cap - 1) / leaf_cap;
    const uint32_t first_leaf = header.page_count;
    for (size_t i = 0; i < leaves; ++i) {
        PageBuf b{};
        const size_t from = i * leaf_cap, cnt = std::min(leaf_cap, n - std::min(n, from));
        b[kPgType] = kLeaf;
        b[kPgTag] = uint8_t(tag);
        put_u16(&b[kPgCount], uint16_t(cnt));
        // The next leaf's number is known before it exists, because the leaves are emitted one
        // after another with nothing in between.
        put_u32(&b[kPgNext], i + 1 < leaves ? first_leaf + uint32_t(i) + 1 : 0);
        put_u32(&b[kPgPrev], i > 0 ? first_leaf + uint32_t(i) - 1 : 0);
        for (size_t k = 0; k < cnt; ++k) {
            const char* e = next();
            // A null pointer means that the source failed. The tag's root is still the old one
            // then, although the page count may have grown.
            if (!e) return Status::error(Code::io, "index " + path + ": the sorted entries of a tag could not be read");
            std::memcpy(&b[kPgEntries + k * elen], e, elen);
        }
        // The blank entry stands for the single leaf of an empty tree; there is no level above it,
        // so it does not become a separator.
        level.push_back({cnt ? std::string(reinterpret_cast<const char*>(&b[kPgEntries]), elen) : std::string(elen, '\0'),
                         first_leaf + uint32_t(i), uint32_t(cnt)});
        if (auto s = emit(b); !s) return s;
    }
    // With room for 50 slots per inner page, 120 leaves give inner pages of 50, 50 and 20, and
    // those three give one root. A single leaf is the root itself.
    while (level.size() > 1) {
        std::vector<Ref> up;
        for (size_t from = 0; from < level.size(); from += inner_cap) {
            const size_t cnt = std::min(inner_cap, level.size() - from);
            PageBuf b{};
            b[kPgType] = kInternal;
            b[kPgTag] = uint8_t(tag);
            put_u16(&b[kPgCount], uint16_t(cnt));
            uint32_t entries = 0;
            for (size_t k = 0; k < cnt; ++k) {
                uint8_t* e = &b[kPgEntries + k * (elen + kInnerExtra)];
                std::memcpy(e, level[from + k].first.data(), elen);
                put_u32(e + elen + kInnerChild, level[from + k].page);
                put_u32(e + elen + kInnerCount, level[from + k].entries);
                entries += level[from + k].entries;
            }
            // Must come before emit(), which raises the page count that is this page's number.
            up.push_back({level[from].first, header.page_count, entries});
            if (auto s = emit(b); !s) return s;
        }
        level = std::move(up);
    }
    // The last batch has to be in the file before the tag is pointed at its new root.
    if (auto s = flush(); !s) return s;
    header.tags[tag].root = level[0].page;
    (void)path;
    return Status::ok();
}

}  // namespace engine::cdx
