#pragma once
// Numbered work areas with aliases, as the access layer addresses tables.

#include <map>
#include <memory>
#include <string>

#include "engine/table.h"

namespace engine {

class Workspace {
public:
    static constexpr int kMaxArea = 32767;

    // Opens `path` in work area `area` (closing what was there) under `alias`; an empty
    // alias gives the file stem. When another area already uses that alias, the alias
    // becomes "W" followed by the area number. Returns the alias given.
    Result<std::string> use(int area, const std::string& path, const OpenOptions& options,
                            const std::string& alias = "");
    Status close(int area);
    Status close(const std::string& alias);
    void close_all();

    // The table in an area or under an alias (any case); nullptr when none.
    Table* table(int area) const;
    Table* table(const std::string& alias) const;
    // The area of an alias, or 0.
    int area_of(const std::string& alias) const;
    std::string alias_of(int area) const;
    bool in_use(int area) const { return table(area) != nullptr; }

    // Selecting an empty area is allowed (a table is then opened there); an alias must
    // name an open table.
    Status select(int area);
    Status select(const std::string& alias);
    int selected() const { return selected_; }
    Table* current() const { return table(selected_); }

    // The lowest free area at or above `from`, and the highest free area.
    int lowest_free(int from = 1) const;
    int highest_free() const;

    // The file system every open goes through when its options name none (tests put a
    // fault-injecting one here); nullptr: the operating system's.
    void set_file_system(FileSystem* fs) { fs_ = fs; }

    // The engine's automatic retry in seconds for opens and locks in every area.
    void set_retry(double seconds);
    double retry() const { return retry_; }

private:
    struct Area {
        std::string alias;
        std::unique_ptr<Table> table;
    };
    std::map<int, Area> areas_;
    int selected_ = 1;
    double retry_ = 0;
    FileSystem* fs_ = nullptr;
};

}  // namespace engine
