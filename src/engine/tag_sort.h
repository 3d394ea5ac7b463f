#pragma once
// The entries of one tag gathered for a build and handed to the tree in key order. They
// are sorted in memory while they fit a budget; past it, sorted runs go to a work file
// beside the index and are merged as the tree is written, so that building the tags of a
// table of any size takes the same memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/cdx.h"
#include "engine/platform.h"

namespace engine {

class TagSorter {
public:
    // `work_near`: the index's path (the work file is made beside it, when it is needed).
    TagSorter(FileSystem& fs, std::string work_near, size_t entry_len, size_t budget_bytes);
    ~TagSorter();
    TagSorter(const TagSorter&) = delete;
    TagSorter& operator=(const TagSorter&) = delete;

    Status add(const char* entry);
    size_t count() const { return count_; }
    // Writes the tag's tree of every entry added (cdx::build_tree).
    Status build(File& index, cdx::Header& h, size_t tag, const std::string& path);

private:
    Status spill();

    struct Run {
        uint64_t offset = 0;  // in the work file
        size_t n = 0;
    };
    FileSystem& fs_;
    std::string work_near_, work_path_;
    std::unique_ptr<File> work_;
    size_t elen_, budget_;
    std::vector<char> buffer_;
    std::vector<Run> runs_;
    uint64_t written_ = 0;
    size_t count_ = 0;
};

}  // namespace engine
