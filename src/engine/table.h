#pragma once
// A table: one .dbf file (Visual FoxPro layout, read also from dBase III / FoxPro 2) and
// its index file (same stem, extension .cdx, our own format) holding every tag.
// Formats, lock bytes and how the files survive a killed seat: docs/table-engine.md.
//
// A Table is one open of the file by one seat. Two Tables on the same file, in this
// process or another, behave as two seats: they see each other's locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform.h"
#include "engine/status.h"
#include "engine/value.h"

namespace engine {

// A field as the table's header describes it. Types: 'C' text, 'N' numeric, 'F' float,
// 'D' date, 'T' date-time, 'L' logical, 'I' integer. Names are compared without regard to
// case and kept as given (at most 10 characters).
struct FieldDef {
    std::string name;
    char type = 'C';
    int length = 1;
    int decimals = 0;
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

// An index tag: a name (at most 10 characters), a key expression and an optional filter.
// Expressions are the small language of docs/table-engine.md: field names, '+', STR(),
// a date constant minus a date field, !EMPTY(field).
struct TagDef {
    std::string name;
    std::string key;
    std::string filter;
    friend bool operator==(const TagDef&, const TagDef&) = default;
};

enum class OpenMode { shared, exclusive };

struct OpenOptions {
    OpenMode mode = OpenMode::shared;
    // Seconds the engine keeps retrying a refused open or lock before it reports the
    // refusal; 0 reports at once.
    double retry_seconds = 0;
    FileSystem* fs = nullptr;  // nullptr: FileSystem::os()
    // A table whose file holds whole records after those its header counts is refused as
    // damaged, and so is one whose count names records beyond the end of the file. With an
    // exclusive open this sets the count to the whole records the file holds instead,
    // taking back the ones after the count or giving up the ones that never reached the
    // disk (the index is rebuilt). A shared open then only looks: records_beyond_count()
    // tells how many there are after the count.
    bool take_back_records = false;
};

struct CreateOptions {
    uint8_t codepage_mark = 0xC9;  // Windows-1251
    FileSystem* fs = nullptr;
};

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens a table. Refused with 108 when another seat holds it exclusively, with 1705
    // for an exclusive open while another seat has it open. When the index file is
    // missing the table opens all the same in record order and `index_missing()` is true
    // (the caller builds the tags). An index that no longer matches the table, or is
    // damaged, is rebuilt by the first call that needs it; an index whose tag directory is
    // unreadable (or of another format) counts as missing.
    // The index file is the table's stem with ".CDX" when the table's extension is upper
    // case ("PORTS.DBF"), else ".cdx"; when only the other case exists, that one.
    // The table opens positioned on its first record, in record order. A Table is used by
    // one thread at a time.
    static Result<std::unique_ptr<Table>> open(const std::string& path, const OpenOptions& options = {});

    // Creates a new table file (refused when it exists) with the given fields and tags;
    // the index file is written when there are tags. Nothing stays open.
    static Status create(const std::string& path, const std::vector<FieldDef>& fields,
                         const std::vector<TagDef>& tags = {}, const CreateOptions& options = {});

    // Copies the table file alone (not its index) to a new path; refused when `to` exists.
    static Status copy_file(const std::string& from, const std::string& to, FileSystem* fs = nullptr);

    // Work files: a pack, a structure change, a create or a copy writes its new file under
    // the target's name with ".new" and a random suffix. True for such a name (and for the
    // plain ".new" of earlier versions).
    static bool is_work_file_name(const std::string& file_name);
    // Removes a work file left behind by an interrupted change, unless a seat still holds
    // it (Code::in_use: the seat at work holds it from its first byte).
    static Status remove_work_file(const std::string& path, FileSystem* fs = nullptr);

    // Closes the table, releasing every lock this open holds. An exclusive open writes the
    // index pages it held back first (see flush) and reports a failure to do so.
    Status close();
    // An exclusive open marks its index dirty at its first write and keeps the index pages
    // it changes in memory; this writes them and marks the index clean again. Close does
    // it too. Nothing to do for a shared open, whose every write is on disk at once.
    Status flush();

    // --- What the table is
    const std::string& path() const;
    bool exclusive() const;
    // Opened from storage that cannot be written (a read-only file system, a file or an
    // index without write permission): everything reads; every write is refused with
    // Code::read_only; an index that is out of date is rebuilt in memory for this open.
    bool read_only() const;
    bool index_missing() const;
    uint8_t codepage_mark() const;
    const std::vector<FieldDef>& fields() const;
    // Index of a field by name (any case), or -1.
    int field_index(const std::string& name) const;
    const FieldDef* field(const std::string& name) const;
    std::vector<TagDef> tags() const;
    // Records in the file, deleted ones included (the header's count).
    uint32_t record_count() const;
    // Whole records in the file after the counted ones (a blank one a killed append left
    // aside): damage, see OpenOptions::take_back_records.
    Result<uint32_t> records_beyond_count();
    // Live records: what every read sees; in a tag's order, those the tag holds (its
    // filter applies).
    Result<uint32_t> count();
    // Every live record in record order, for a reader of the whole table (an export): the
    // records come a chunk of up to 1 MB at a time, each chunk read in one read session,
    // and `visit` finds the table on each record in turn (get, get_raw, recno). What
    // another seat writes shows from the next chunk on; records appended meanwhile are
    // visited too. `visit` returns false to stop there; else the table ends at EOF. A
    // failed read ends the walk at EOF with its error (kept in move_error as well).
    Status scan(const std::function<bool()>& visit);

    // --- Order and navigation. Deleted records are skipped by every move and seek.
    // A move that fails (go_top, go_bottom, go_to, skip, seek, go_position) leaves the
    // table at EOF and keeps its error in move_error(), so that a loop of skips ends
    // however the reads fail; the caller tells a failed walk from a finished one there.
    // Sets the controlling tag; "" is record order. The position stays on the same record.
    Status set_order(const std::string& tag);
    const std::string& order() const;
    Status go_top();
    Status go_bottom();
    // Goes to a record number, deleted or not (a bookmark's way back). Past the last
    // record: EOF.
    Status go_to(uint32_t recno);
    Status skip(int64_t n = 1);
    bool bof() const;
    bool eof() const;
    // The error of the last move (or of finding the first record after the open); ok when
    // it succeeded.
    const Status& move_error() const;
    // Current record number; record_count() + 1 at EOF.
    uint32_t recno() const;
    // In the controlling tag: the first key that begins with `prefix` (text keys) or that
    // equals the value (keys of one numeric or date field). Not found: the position is at
    // EOF and the result is false.
    Result<bool> seek(const std::string& prefix);
    Result<bool> seek(const Value& key);
    Result<bool> seek(const char* prefix) { return seek(std::string(prefix)); }

    // --- Grid access: what a list needs to show a big table a screenful at a time.
    // Positions count from 0 over what the current order shows. In a tag's order that is
    // the live records the tag holds (its filter applied), found through the tag's entry
    // counts without reading other records; in record order the live records, found by
    // reading the record flags up to the position.
    // Where seek() would land: the position of the first key that begins with `prefix` or
    // sorts after it (text tags), of the first key >= the value (number tags).
    Result<uint32_t> key_position(const std::string& prefix);
    Result<uint32_t> key_position(const Value& key);
    Result<uint32_t> key_position(const char* prefix) { return key_position(std::string(prefix)); }
    // The number of keys that begin with `prefix` (text tags).
    Result<uint32_t> count_prefix(const std::string& prefix);
    // The current record's position; count() at EOF.
    Result<uint32_t> position();
    // Makes the record at `pos` current; past the last one: EOF.
    Status go_position(uint32_t pos);
    // A record as a list shows it: its number and every field's value, in field order.
    struct Row {
        uint32_t recno = 0;
        std::vector<Value> values;
    };
    // Up to `n` records from position `first` on (fewer at the end); the current record
    // stays where it is.
    Result<std::vector<Row>> rows(uint32_t first, uint32_t n);

    // --- The current record
    bool deleted() const;
    Result<Value> get(const std::string& field) const;
    Result<Value> get(int field_index) const;
    // The field's bytes as stored (a numeric field's text, a code's raw bytes).
    Result<std::string> get_raw(const std::string& field) const;

    // --- Writes. Each keeps every tag current. The caller holds the record's lock or has
    // the table exclusively (the engine does not check: the access layer does).
    // Appends a blank record under the header lock and makes it current. Refused with 108
    // while another seat holds the header; works while this open holds it (lock_header),
    // and then leaves it held.
    Status append_blank();
    // A whole new record, built before anything is written (engine/bulk.h) ...
    class NewRecord;
    // ... appended as append_blank() appends, with all its values in one write: no seat
    // ever sees it blank or half filled. Every value is checked before anything is written.
    Status append(const NewRecord& record);
    Status append(const std::vector<std::pair<std::string, Value>>& values);
    // Many new records appended all or none (engine/bulk.h).
    class Bulk;
    Status replace(const std::string& field, const Value& value);
    Status replace(const std::vector<std::pair<std::string, Value>>& values);
    // Stores the raw bytes of one text field (codes); shorter input is blank-padded.
    // On an N or F field: a number's text as stored ("-12.50"), every digit kept,
    // right-aligned; refused unless it is a number with no more decimals than the field
    // that fits its width.
    Status replace_raw(const std::string& field, const std::string& bytes);
    // The rule that decides what a field can hold, as every write applies it, for those
    // who check values before they write any: a value as replace() takes it, and a
    // number's text as replace_raw() stores it on an N or F field (leading zeros and a
    // plus sign dropped). The messages name the field; the caller adds where it was.
    static Status check_value(const FieldDef& field, const Value& value);
    static Result<std::string> number_text(const FieldDef& field, const std::string& text);
    Status delete_record();
    Status recall();

    // --- Locks. At most one record lock per open: locking a record releases the previous
    // one. A table opened exclusively counts as locked.
    // Locks the current record (refused with 109) and reads it again, so that get() then
    // gives the record as it is in the file now.
    Status lock_record();
    Status lock_header();           // refused with 108
    Status unlock();                // every lock this open holds
    bool record_locked() const;     // this open holds the current record's lock
    void set_retry(double seconds); // the engine's automatic retry for opens and locks
    double retry() const;

    // Rebuilds every tag from the records; works on a shared open too (other seats wait
    // for the length of it).
    Status reindex();

    // --- Exclusive work (refused with 1705 unless opened exclusively)
    Status pack();                  // removes deleted records, rebuilds the index
    Status zap();                   // removes every record
    // Adds a tag (or replaces the one of that name) and builds it. Over a missing or
    // foreign index it starts a new index file, and the table's header no longer claims
    // a compound index of another format.
    Status create_tag(const TagDef& tag);
    // Changes the structure to `target`: fields found by name keep each record's value
    // (converted to the new width; a value that would not fit refuses the whole change),
    // new numeric fields are 0 and other new fields blank; fields not in `target` go.
    // Written to a new file that replaces the old one atomically; tags are kept and
    // rebuilt (a tag over a field that goes refuses the change). On failure the table is
    // as it was.
    Status change_structure(const std::vector<FieldDef>& target);

    // The engine's own inside; declared here so that its implementation files share it.
    struct Impl;

private:
    Table();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
