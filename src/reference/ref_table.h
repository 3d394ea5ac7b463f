#pragma once
// A reference table opened for one window or one search, in a work area of its own: the
// caller's windows may have the same table open under its usual alias, and their order,
// filter and position are never disturbed by a browser or a lookup. Closed when dropped.

#include <memory>
#include <string>

#include "data/access.h"
#include "engine/table.h"

namespace reference {

class RefTable {
public:
    // Opens a logical table shared through the catalogue (its index built when missing) under
    // `alias`, in the order `tag` ("" record order). Null when it cannot be opened: the
    // catalogue has told the person why.
    static std::unique_ptr<RefTable> open(data::TableAccess& access, const std::string& logical,
                                          const std::string& alias, const std::string& tag);
    ~RefTable();
    RefTable(const RefTable&) = delete;
    RefTable& operator=(const RefTable&) = delete;

    engine::Table& table() { return *table_; }
    const std::string& alias() const { return alias_; }
    // Record lock and append through the access layer, which waits for other seats.
    bool rec_lock();
    bool add_rec();
    void unlock() { (void)table_->unlock(); }

private:
    RefTable(data::TableAccess& access, int area, engine::Table* table, std::string alias)
        : access_(access), area_(area), table_(table), alias_(std::move(alias)) {}
    data::TableAccess& access_;
    int area_;
    engine::Table* table_;
    std::string alias_;
};

// The raw bytes of a text field, or a number's value as text; "" for a missing field.
std::string field_text(const engine::Table& table, const std::string& field);
// A field's width in the table (0 when it has none of that name).
int field_width(const engine::Table& table, const std::string& field);

}  // namespace reference
