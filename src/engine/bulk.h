#pragma once
// Whole records built before they are written, and many of them appended all or none.
// How an append stays whole when its seat dies: docs/table-engine.md, "Appends".

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/table.h"

namespace engine {

// A new record for one table, blank to begin with. Each value is checked as replace()
// and replace_raw() check theirs, so that a record that is built is one the table takes.
class Table::NewRecord {
public:
    explicit NewRecord(const Table& table);
    Status set(const std::string& field, const Value& value);
    Status set(int field, const Value& value);
    // Raw bytes as replace_raw() stores them (codes; a number's text).
    Status set_raw(const std::string& field, const std::string& bytes);
    Status set_raw(int field, const std::string& bytes);
    // Blank again, for the next record.
    void clear();
    const std::string& bytes() const { return bytes_; }

private:
    const Table* table_;
    std::string bytes_;
};

// Appends many records to one table so that either all of them become part of it or none
// does, whatever happens on the way (a write that fails, a seat killed, a power cut once
// commit() has returned). From begin() to the end, the table's header lock and write byte
// are held (nothing of them on a table opened exclusively): other seats wait as they wait
// for any write, and see the table as it was until the commit. The records go to the file
// in large writes; the index is brought up to date at the commit, by sorting when many
// records were added. Until the commit or the cancel the table takes no other call: the
// bulk append holds its write byte.
class Table::Bulk {
public:
    explicit Bulk(Table& table);
    ~Bulk();  // cancels what was not committed
    Bulk(const Bulk&) = delete;
    Bulk& operator=(const Bulk&) = delete;

    // Takes the locks, waiting as long as the table's retry (108 when another seat keeps
    // them). Refused on a table that cannot be written, or one with records after its count.
    Status begin();
    // Adds a record (built for this table). A failed write takes back everything added:
    // the table is then as it was, and the Bulk is done.
    Status add(const NewRecord& record) { return add(record.bytes()); }
    // The same for a record's bytes as NewRecord::bytes() gave them (kept aside meanwhile).
    Status add(std::string_view record);
    // Records added so far.
    uint32_t added() const { return added_; }
    // Makes every added record part of the table. A failure before that point takes them
    // all back (committed() false: the table is as it was); one after it (committed()
    // true: every record is in) says what failed after the change, and the next call at
    // any seat rebuilds the index.
    Status commit();
    bool committed() const { return committed_; }
    // Takes back every record added; the table is as it was.
    void cancel();

private:
    Status flush();
    Status take_back(const Status& why);
    void let_go();

    Table& table_;
    std::string buffer_;
    uint64_t end_ = 0;        // where the table's records end (the first added record)
    uint64_t written_ = 0;    // bytes of added records in the file
    uint32_t base_ = 0;       // the count before
    uint32_t added_ = 0;
    bool active_ = false, took_header_ = false, committed_ = false;
};

}  // namespace engine
