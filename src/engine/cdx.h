#pragma once
// The index file: a header page with the tag directory and the stamp of the table as of
// the last write, then one B+tree per tag in fixed-size pages. Byte layout and the write
// protocol: docs/table-engine.md, "The index file".

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform.h"
#include "engine/status.h"

namespace engine::cdx {

inline constexpr uint32_t kPageSize = 4096;
inline constexpr char kMagic[8] = {'K', 'V', 'R', 'N', 'I', 'D', 'X', '1'};
// Version 2 keeps a count of entries per child in inner pages; an index of version 1 is
// rebuilt in place by the first call that finds it.
inline constexpr uint32_t kFormatVersion = 2;
inline constexpr uint32_t kFormatVersionUncounted = 1;
inline constexpr size_t kChecksumAt = kPageSize - 8;  // every page ends with its checksum
inline constexpr size_t kMaxTags = 15;
inline constexpr size_t kMaxExprLen = 115;
inline constexpr size_t kMaxTagName = 10;
inline constexpr int kMaxDepth = 32;

// Header page (page 0). Its state (dirty mark, generation, stamp, page count, roots)
// sits in the first sector with a checksum of its own, apart from the tag directory,
// so that a write torn by a killed seat can damage only the state: a state whose
// checksum fails reads as dirty, and the index is rebuilt from the directory.
inline constexpr size_t kHdrMagic = 0;
inline constexpr size_t kHdrVersion = 8;
inline constexpr size_t kHdrPageSize = 12;
inline constexpr size_t kStateAt = 16;
inline constexpr size_t kHdrDirty = 16;
inline constexpr size_t kHdrGeneration = 24;
inline constexpr size_t kHdrStampCount = 32;
inline constexpr size_t kHdrStampSize = 40;
inline constexpr size_t kHdrStampMtime = 48;
inline constexpr size_t kHdrStampDevice = 56;
inline constexpr size_t kHdrStampInode = 64;
inline constexpr size_t kHdrPageCount = 72;
inline constexpr size_t kHdrRoots = 80;           // u32 per tag slot
inline constexpr size_t kStateChecksum = 140;     // u64 over bytes kStateAt..140
inline constexpr size_t kStateEnd = 148;
inline constexpr size_t kHdrTagCount = 160;
inline constexpr size_t kHdrTags = 192;
inline constexpr size_t kTagSlot = 256;
// Inside a tag slot.
inline constexpr size_t kTagName = 0;      // 16 bytes, NUL-padded
inline constexpr size_t kTagKeyType = 16;  // 1 text, 2 number
inline constexpr size_t kTagKeyLen = 18;   // u16
inline constexpr size_t kTagKey = 24;      // 116 bytes, NUL-padded
inline constexpr size_t kTagFilter = 140;  // 116 bytes, NUL-padded
// The directory's checksum, at kChecksumAt, covers bytes 0..kStateAt and kStateEnd..kChecksumAt.

// Tree pages.
inline constexpr uint8_t kLeaf = 1;
inline constexpr uint8_t kInternal = 2;
inline constexpr size_t kPgType = 0;
inline constexpr size_t kPgTag = 1;
inline constexpr size_t kPgCount = 2;  // u16
inline constexpr size_t kPgNext = 4;   // u32, leaves: right sibling or 0
inline constexpr size_t kPgPrev = 8;   // u32, leaves: left sibling or 0
inline constexpr size_t kPgEntries = 16;
// An inner entry: a leaf-style entry, the child's page number (u32), then the number of
// leaf entries under that child (u32).
inline constexpr size_t kInnerChild = 0;  // offsets after the entry bytes
inline constexpr size_t kInnerCount = 4;
inline constexpr size_t kInnerExtra = 8;

// What the index knew of the table file when it was last written.
struct Stamp {
    uint32_t count = 0;
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

struct TagInfo {
    std::string name, key, filter;
    uint8_t key_type = 1;
    uint16_t key_len = 0;
    uint32_t root = 0;
};

struct Header {
    bool dirty = false;
    uint64_t generation = 0;
    Stamp stamp;
    uint32_t page_count = 1;
    std::vector<TagInfo> tags;
};

using PageBuf = std::array<uint8_t, kPageSize>;

uint64_t checksum(const uint8_t* page);
Result<Header> read_header(File& file, const std::string& path);
Status write_header(File& file, const Header& header, const std::string& path);
// Writes the state part of the header page alone (the directory stays as it is): what
// every write does before and after it changes anything.
Status write_state(File& file, const Header& header, const std::string& path);
// Reads the state part of the header page into `header` (whose tags come from an earlier
// read_header): the per-call look at the index. A torn or implausible state reads as dirty.
Status read_state(File& file, Header& header, const std::string& path);
// The generation of a clean, whole state; false when the state is dirty, torn or unreadable.
bool clean_generation(File& file, uint64_t& generation);

// Three-way comparison of byte strings as unsigned bytes; a proper prefix sorts first.
int compare(const uint8_t* a, size_t alen, const uint8_t* b, size_t blen);

// Entries are the key bytes followed by the record number, 4 bytes big-endian, so that
// entries are unique and sort by key, then by record number.
std::string make_entry(const std::string& key, uint32_t recno);
uint32_t entry_recno(const std::string& entry);

// Tree pages one open keeps between calls. They hold for one generation of the index:
// every write of any seat raises it, and every call reads it, so a call that finds another
// generation drops them and reads afresh (docs/table-engine.md, "Pages kept between calls").
// With write-back (an open no other seat shares), written pages stay here until flush():
// the index is marked dirty on disk meanwhile, so a seat killed before the flush leaves an
// index that is rebuilt.
class PageCache {
public:
    // Pages kept at most: the inner pages of a big tag and a good share of its leaves.
    static constexpr size_t kMaxPages = 2048;   // 8 MB
    // Written pages held back at most; beyond, they are written out (the index stays dirty).
    static constexpr size_t kMaxHeld = 4096;    // 16 MB

    // Keeps the pages when they are of `generation`, else drops them; the pages then belong to it.
    void use_generation(uint64_t generation) {
        if (generation != generation_) clear();
        generation_ = generation;
    }
    // The caller's own write raised the generation: the pages it holds are of the new one.
    void raise_generation(uint64_t generation) { generation_ = generation; }
    const PageBuf* find(uint32_t no) const {
        auto it = pages_.find(no);
        return it == pages_.end() ? nullptr : &it->second.page;
    }
    // A page as read from the file or written to it.
    void keep(uint32_t no, const PageBuf& page);
    // A written page held back (write-back only).
    void hold(uint32_t no, const PageBuf& page);
    bool write_back = false;
    bool holds_writes() const { return held_ > 0; }
    bool flush_due() const { return held_ >= kMaxHeld; }
    // Writes the held pages to the file, in order, neighbours in one write.
    Status flush(File& file);
    // Forgets every page, held ones too (the index is rebuilt, or its file replaced).
    void clear() {
        pages_.clear();
        held_ = 0;
    }

private:
    struct Slot {
        PageBuf page;
        bool held = false;
    };
    void make_room();
    std::unordered_map<uint32_t, Slot> pages_;
    size_t held_ = 0;
    uint64_t generation_ = 0;
};

// One tag's tree inside an open index file. Without a page cache every operation reads
// what it needs; with one, pages come from it as long as the caller has found them current.
class Tree {
public:
    Tree(File& file, Header& header, size_t tag, const std::string& path, PageCache* cache = nullptr);

    struct Cursor {
        bool valid = false;
        uint32_t page = 0;
        int index = 0;
        PageBuf buf{};
    };

    size_t entry_len() const { return entry_len_; }
    // The entry a valid cursor stands on.
    std::string entry(const Cursor& c) const {
        return std::string(reinterpret_cast<const char*>(&c.buf[kPgEntries + size_t(c.index) * entry_len_]), entry_len_);
    }
    // Inserting an entry that is there already changes nothing.
    Status insert(const std::string& entry);
    // Removing an entry that is not there reports the index as damaged.
    Status remove(const std::string& entry);

    // Number of entries in the tree.
    Result<uint32_t> size();
    // Number of entries below `probe` (a key prefix or a whole entry): the position of the
    // first entry >= probe.
    Result<uint32_t> rank(const std::string& probe);
    // The entry at position `pos` (from 0); the cursor is invalid when pos >= size().
    Status at(uint32_t pos, Cursor& c);

    Status seek_ge(const std::string& probe, Cursor& c);  // first entry >= probe
    Status seek_lt(const std::string& probe, Cursor& c);  // last entry < probe
    Status first(Cursor& c);
    Status last(Cursor& c);
    Status next(Cursor& c);
    Status prev(Cursor& c);

    // Checks every page of the tree: links, order, sizes. For damaged-file detection.
    Status verify();

private:
    Status corrupt(const std::string& why) const;
    Status read_page(uint32_t no, PageBuf& buf, uint8_t want_type = 0);
    Status write_page(uint32_t no, PageBuf& buf);
    size_t capacity(uint8_t type) const;
    int child_slot(const PageBuf& p, const std::string& probe, bool strict) const;
    // The first entry of a leaf that is not below `probe` (a key prefix or a whole entry).
    size_t leaf_lower_bound(const PageBuf& leaf, const uint8_t* probe, size_t probe_len) const;
    Status descend(const std::string& probe, bool strict, PageBuf& leaf, uint32_t& leaf_no,
                   std::vector<std::pair<uint32_t, int>>* path);
    Status skip_empty_forward(Cursor& c);
    Status skip_empty_backward(Cursor& c);
    Status insert_into_parent(std::vector<std::pair<uint32_t, int>>& path, std::string sep, uint32_t right,
                              uint32_t left_count, uint32_t right_count);
    // Adds `delta` to the count of the child taken at every step of `path`.
    Status adjust_counts(const std::vector<std::pair<uint32_t, int>>& path, int delta);
    size_t inner_size() const { return entry_len_ + kInnerExtra; }
    uint32_t child_of(const PageBuf& p, size_t slot) const;
    uint32_t count_of(const PageBuf& p, size_t slot) const;
    uint32_t page_total(const PageBuf& p) const;  // entries under a page
    Status verify_node(uint32_t no, int depth, std::vector<bool>& seen, std::string& last, bool& have_last,
                       std::vector<uint32_t>& leaves, uint32_t& entries);

    File& file_;
    Header& header_;
    size_t tag_;
    std::string path_;
    size_t entry_len_;
    PageCache* cache_;
};

// Writes a tag's tree of `n` sorted entries (flat, entry_len bytes each) into fresh pages
// at the end of the file and points the tag at its root. Does not write the header.
Status build_tree(File& file, Header& header, size_t tag, const std::vector<char>& sorted, size_t n,
                  const std::string& path);
// The same with the `n` entries given one at a time, in order, by `next` (nullptr: they
// could not be had; the build stops with an error).
Status build_tree(File& file, Header& header, size_t tag, size_t n, const std::function<const char*()>& next,
                  const std::string& path);

}  // namespace engine::cdx
