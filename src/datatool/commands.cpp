/*
 * Runs the administrator's commands on a directory of .dbf tables: creating, checking, reindexing,
 * packing, recovering, exporting and importing them. run() takes the --wait prefix off the
 * arguments, matches the command word and calls one function per command, whose exit code it
 * returns. Those functions turn a directory and a table name into paths, open the tables through
 * the engine and report on two streams, results on `out` and failures on `err`. Reading is done on
 * shared opens, while rebuilding an index, packing and recovering need the table exclusively. The
 * wait for a held table is the one piece of state shared by them, so it must be set before a
 * command starts.
 */
#include "datatool/commands.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "calc/laytime.h"
#include "data/layouts.h"
#include "data/paths.h"
#include "datatool/estimates_cmd.h"
#include "datatool/field_text.h"
#include "engine/bulk.h"
#include "seed/batch.h"
#include "util/csv.h"
#include "util/text.h"

namespace datatool {

namespace fs = std::filesystem;

namespace {

// Seconds an open may wait for a table that is held elsewhere. Each open in these commands reads
// it at the moment of opening, so a change affects later opens only.
double tool_wait = kToolWait;

// Messages show this short form, without the directory.
std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// Every table file in the directory, by name.
std::vector<std::string> table_files(const std::string& dir) {
    // The error_code overloads keep the iteration from throwing: a directory that cannot be opened
    // gives an empty list, and a failure midway ends the list there.
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && util::ascii_lower(it->path().extension().string()) == ".dbf")
            out.push_back(it->path().string());
    // Directory iteration has no defined order; sorting makes the commands work and report in the
    // same order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

// A failed open comes back as a status inside the result, so callers test the result before they
// dereference it.
engine::Result<std::unique_ptr<engine::Table>> open_table(const std::string& path, bool exclusive,
                                                          engine::FileSystem* fs = nullptr) {
    engine::OpenOptions options;
    options.mode = exclusive ? engine::OpenMode::exclusive : engine::OpenMode::shared;
    options.retry_seconds = tool_wait;
    options.fs = fs;
    return engine::Table::open(path, options);
}

// Adds advice to the three codes that mean somebody else holds the table or a record; other
// messages pass through unchanged. verdict() groups the same three codes, so a new code of this
// kind belongs in both.
std::string describe(const engine::Status& st) {
    switch (st.code()) {
    case engine::Code::in_use:
    case engine::Code::access_denied:
    case engine::Code::record_in_use:
        return st.message() + " (another seat is using it; try again when it is free)";
    default:
        return st.message();
    }
}

// The word `check` puts in front of a table it could not go through: another seat's
// work is no damage, nor is storage that cannot be written.
std::string verdict(const engine::Status& st) {
    // Each word carries its own padding because the file name is written directly after it. "BUSY"
    // and "DAMAGED" are padded to nine characters to line up with "ok" and "note"; "read-only" has
    // nine letters already and takes one more space as separator.
    switch (st.code()) {
    case engine::Code::in_use:
    case engine::Code::access_denied:
    case engine::Code::record_in_use:
        return "BUSY     ";
    case engine::Code::read_only:
        return "read-only ";
    default:
        return "DAMAGED  ";
    }
}

// The tags the program expects of a table file (none for a table it does not know).
std::vector<engine::TagDef> expected_tags(const std::string& path) {
    // The lookup uses the file name without directory and extension, so /data/ports.dbf is looked
    // up as "ports".
    auto layout = data::find_data_table(fs::path(path).stem().string());
    return layout ? layout->tags : std::vector<engine::TagDef>{};
}

// Compares by tag name alone: a tag that exists under the wanted name counts as present whatever
// its expression or filter. With A and B wanted and only A in the index, the result is B; tags
// that exist but are not wanted are ignored.
std::vector<engine::TagDef> missing_tags(engine::Table& t, const std::vector<engine::TagDef>& wanted) {
    std::vector<engine::TagDef> missing;
    // With no usable index the table has no tags to offer, so every wanted tag comes out as
    // missing.
    std::vector<engine::TagDef> have = t.index_missing() ? std::vector<engine::TagDef>{} : t.tags();
    for (const auto& w : wanted) {
        bool found = std::any_of(have.begin(), have.end(), [&](const auto& h) { return util::same_name(h.name, w.name); });
        if (!found) missing.push_back(w);
    }
    return missing;
}

// The tables a command without TABLE works on, or the one TABLE names.
bool targets(const std::string& dir, const std::string& table, std::vector<std::string>& paths, std::ostream& err) {
    // An empty name means the whole directory. That succeeds even when no table is found, and the
    // caller's loop then has nothing to do.
    if (table.empty()) {
        paths = table_files(dir);
        return true;
    }
    std::string error;
    std::string path = table_path(dir, table, error);
    if (path.empty()) {
        err << "kovran-data: " << error << "\n";
        return false;
    }
    paths = {path};
    return true;
}

// Reads every field of every live record: a damaged record shows here.
engine::Status read_all(engine::Table& t, uint32_t& records) {
    // The count is complete only when the returned status is good; after a failure it holds the
    // records read before the bad one.
    records = 0;
    // The empty order name selects no tag, so the walk does not depend on an index that may itself
    // be missing or stale.
    engine::Status st = t.set_order("");
    if (!st) return st;
    // The status is tested before eof() on each turn, so a failed go_top or skip ends the loop and
    // is what the function returns.
    for (st = t.go_top(); st && !t.eof(); st = t.skip(1)) {
        for (int i = 0; i < static_cast<int>(t.fields().size()); ++i) {
            // A damaged value's message names the file, the record and the field.
            if (auto v = t.get(i); !v) return v.status();
        }
        ++records;
    }
    return st;
}

// Walks every tag; true when each holds exactly the live records.
bool tags_agree(engine::Table& t, uint32_t records) {
    // Compares counts, not keys. With 10 live records, an unfiltered tag that yields 9 fails,
    // while a filtered tag passes with 9 and fails with 11. The table is left ordered by the last
    // tag walked, so a caller that reads on must set its own order.
    for (const auto& tag : t.tags()) {
        if (!t.set_order(tag.name)) return false;
        uint32_t n = 0;
        engine::Status st;
        for (st = t.go_top(); st && !t.eof(); st = t.skip(1)) ++n;
        // A filtered tag holds fewer.
        if (!st || (tag.filter.empty() ? n != records : n > records)) return false;
    }
    return true;
}

// The table that TABLE names, opened shared; nullptr when it is not there or cannot be
// opened (told on `err`).
std::unique_ptr<engine::Table> open_named(const std::string& dir, const std::string& table, std::string& path,
                                          std::ostream& err, engine::FileSystem* fs = nullptr) {
    std::string error;
    // `path` is filled before the open is tried, so the caller can name the file in its own
    // messages later.
    path = table_path(dir, table, error);
    if (path.empty()) {
        err << "kovran-data: " << error << "\n";
        return nullptr;
    }
    auto opened = open_table(path, false, fs);
    if (!opened) {
        err << "kovran-data: " << describe(opened.status()) << "\n";
        return nullptr;
    }
    return std::move(*opened);
}

// Work files of a pack, a structure change, a create or a copy that was interrupted: each
// goes unless a seat at work still holds it. Returns the problems found.
int clear_work_files(const std::string& dir, std::ostream& out) {
    // The names are gathered first and removed afterwards, so the directory is not changed while
    // it is being iterated.
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (engine::Table::is_work_file_name(it->path().filename().string())) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    int problems = 0;
    for (const auto& p : found) {
        const std::string name = p.filename().string();
        std::error_code lec;
        // symlink_status looks at the link itself and not at what it points to. A link to a
        // regular file therefore lands here too, and remove() takes away the link, leaving its
        // target alone.
        if (!fs::is_regular_file(fs::symlink_status(p, lec))) {
            // Nothing the engine makes: a link or a device planted under a work file's name.
            if (fs::remove(p, lec))
                out << "removed  " << name << ": not a file the program makes (a link?), under a work file's name\n";
            else {
                out << "note     " << name << ": not a file the program makes, and it cannot be removed: " << lec.message() << "\n";
                ++problems;
            }
            continue;
        }
        // The engine decides whether the file may go. A file in use and one on read-only storage
        // are reported but not counted as problems; any other failure is counted and so makes
        // `check` fail.
        engine::Status st = engine::Table::remove_work_file(p.string());
        if (st)
            out << "removed  " << name << ": a work file left over by an interrupted change\n";
        else if (st.code() == engine::Code::in_use)
            out << "note     " << name << ": a work file of a change under way at another seat, left alone\n";
        else if (st.code() == engine::Code::read_only)
            out << "read-only " << name << ": a work file left over by an interrupted change, kept: " << st.message() << "\n";
        else {
            out << "note     " << name << ": a work file left over by an interrupted change, which cannot be removed: "
                << st.message() << "\n";
            ++problems;
        }
    }
    return problems;
}

// How to take back records that a table's file holds after its counted ones, when it
// holds any.
std::string recovery(const std::string& path) {
    // Opens the table a second time, now asking for the records beyond the header's count, to
    // learn whether there are any to offer.
    engine::OpenOptions look;
    look.take_back_records = true;
    look.retry_seconds = tool_wait;
    auto t = engine::Table::open(path, look);
    // An empty string means there is nothing to suggest, which lets `check` append the result to
    // its line without a test. For the same reason the hint below begins with its own "; ".
    if (!t) return "";
    auto n = (*t)->records_beyond_count();
    if (!n || *n == 0) return "";
    return "; to take them back into the table: kovran-data recover " + fs::path(path).parent_path().string() + " " +
           fs::path(path).stem().string() + " (then look at them: export)";
}

}  // namespace

// Opens the table twice: first shared, for the record count as it stands, then exclusively, for
// the recovery itself. Success is reported only after every live record has been read through, so
// records that come back unreadable end in a failure.
int recover(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::string path = table_path(dir, table, error);
    if (path.empty()) {
        err << "kovran-data: " << error << "\n";
        return kExitFailed;
    }
    engine::OpenOptions options;
    options.mode = engine::OpenMode::exclusive;
    options.retry_seconds = tool_wait;
    options.take_back_records = true;
    // Must run before the exclusive open, since the difference between the two counts is what gets
    // reported: 120 before and 125 after prints "5 taken back". The lambda also limits the life of
    // the shared handle, which is closed on return and so cannot stand in the way of the exclusive
    // open.
    const uint32_t before = [&] {
        engine::OpenOptions look = options;
        look.mode = engine::OpenMode::shared;
        auto t = engine::Table::open(path, look);
        return t ? (*t)->record_count() : 0u;
    }();
    auto t = engine::Table::open(path, options);
    uint32_t records = 0;
    // read_all() runs only when the open succeeded, and the test on `st` below covers both
    // failures, so `*t` is not touched without a table.
    engine::Status st = t ? read_all(**t, records) : t.status();
    if (!st) {
        err << "kovran-data: " << file_name(path) << ": " << describe(st) << "\n";
        return kExitFailed;
    }
    out << "recovered " << file_name(path) << ": " << (*t)->record_count() << " records, "
        << (*t)->record_count() - before << " taken back\n";
    return kExitOk;
}

// A negative wait is taken as 0. run() refuses negative values by itself; the clamp serves other
// callers.
void set_wait(double seconds) { tool_wait = seconds < 0 ? 0 : seconds; }
double wait_seconds() { return tool_wait; }

// Returns an empty string with the reason in `error` when the name is refused or the file does not
// exist; a path that is returned was found to exist. The catalogue is asked first, and only a name
// it does not know is tried as a file stem.
std::string table_path(const std::string& dir, const std::string& table, std::string& error) {
    // TABLE names a table of DIR, never a file elsewhere.
    if (table.empty() || table == "." || table == ".." || table.find_first_of("/\\:") != std::string::npos ||
        fs::path(table).is_absolute()) {
        error = "\"" + table + "\" is not a table name: give a logical name or a file stem of a table in " + dir +
                ", without a directory";
        return "";
    }
    // Once the catalogue knows the name, its file decides: if that file is missing the answer is
    // an error, with no second try as a stem.
    if (auto layout = data::find_data_table(table)) {
        std::string path = data::resolve_file(dir, layout->file);
        if (data::file_exists(path)) return path;
        error = "table " + table + " (" + path + ") does not exist";
        return "";
    }
    std::string path = data::resolve_file(dir, table + ".dbf");
    if (data::file_exists(path)) return path;
    error = "no table " + table + " in " + dir + " (a logical name of the catalogue or a file stem)";
    return "";
}

// Can be run again on a directory that is partly filled: existing tables are kept and only absent
// ones created. One table that cannot be created clears `ok` but does not stop the rest, so a
// single run shows all such failures.
InitReport init_data_directory(const std::string& dir, std::ostream& out, std::ostream& err) {
    InitReport report;
    std::error_code ec;
    // A directory that exists already is no error here.
    fs::create_directories(dir, ec);
    if (ec) {
        err << "kovran-data: cannot create " << dir << ": " << ec.message() << "\n";
        report.ok = false;
        return report;
    }
    for (const auto& layout : data::data_directory_tables()) {
        std::string path = data::resolve_file(dir, layout.file);
        if (data::file_exists(path)) {
            out << "kept     " << file_name(path) << " (exists)\n";
            report.kept.push_back(path);
            continue;
        }
        engine::Status st = engine::Table::create(path, layout.fields, layout.tags);
        if (!st) {
            err << "kovran-data: cannot create " << path << ": " << st.message() << "\n";
            report.ok = false;
            continue;
        }
        out << "created  " << file_name(path) << "\n";
        // Seeding is given this list, so it must hold only tables made in this run; a kept table
        // may contain the user's own records.
        report.created.push_back(path);
    }
    return report;
}

// Goes from the cheap tests to the dear ones for each table: open, read every field, compare the
// layout, then walk the tags. A failure at one stage is counted and moves on to the next table. An
// index that could be repaired is not a problem and leaves the exit code at success.
int check(const std::string& dir, std::ostream& out, std::ostream& err) {
    if (!fs::is_directory(dir)) {
        err << "kovran-data: " << dir << " is not a directory\n";
        return kExitFailed;
    }
    int problems = 0;
    for (const auto& layout : data::data_directory_tables()) {
        if (!data::file_exists(data::resolve_file(dir, layout.file))) {
            out << "MISSING  " << layout.file << "\n";
            ++problems;
        }
    }
    problems += clear_work_files(dir, out);
    for (const auto& path : table_files(dir)) {
        const std::string name = file_name(path);
        // Shared is enough for reading and lets other seats go on working; the exclusive open
        // comes further down, only for a table whose index needs work.
        auto opened = open_table(path, false);
        if (!opened) {
            out << verdict(opened.status()) << name << ": " << describe(opened.status()) << recovery(path) << "\n";
            ++problems;
            continue;
        }
        auto& t = **opened;
        uint32_t records = 0;
        if (engine::Status st = read_all(t, records); !st) {
            out << verdict(st) << name << ": " << describe(st) << "\n";
            ++problems;
            continue;
        }
        auto layout = data::find_data_table(fs::path(path).stem().string());
        if (layout) {
            // Differences in fields are printed as notes and not added to `problems`, so they do
            // not change the exit code.
            for (const auto& want : layout->fields) {
                const engine::FieldDef* have = t.field(want.name);
                if (!have)
                    out << "note     " << name << ": no field " << want.name << " (the program adds it)\n";
                else if (have->type != want.type || have->length != want.length || have->decimals != want.decimals)
                    out << "note     " << name << ": field " << want.name << " is " << have->type << "(" << have->length
                        << "," << have->decimals << "), the layout says " << want.type << "(" << want.length << ","
                        << want.decimals << ")\n";
            }
        }
        // A table without a layout has no wanted tags, so nothing can be missing from it; it can
        // still be found stale.
        auto missing = missing_tags(t, layout ? layout->tags : std::vector<engine::TagDef>{});
        // tags_agree() walks the whole table once per tag, so it comes last and is skipped when
        // the index is absent or incomplete, where the answer could not matter.
        bool stale = missing.empty() && !t.index_missing() && !tags_agree(t, records);
        // An index file the engine could not read opens as none at all.
        const bool unreadable = t.index_missing() && data::file_exists(data::index_file_of(path));
        // Everything after this block may rely on one of two cases: the index is stale, or at
        // least one tag is missing.
        if (missing.empty() && !stale) {
            out << "ok       " << name << ": " << records << " records"
                << (t.read_only() ? " (read-only: read, never written)" : "") << "\n";
            continue;
        }
        (void)t.close();
        // The shared handle must be closed first, or this process would itself hold the table it
        // now wants exclusively. After the close `t` must not be used again.
        auto ex = open_table(path, true);
        engine::Status st = ex ? engine::Status::ok() : ex.status();
        if (st) {
            if (stale) {
                st = (*ex)->reindex();
            } else {
                // `layout` cannot be empty here: when the index is not stale, some tag is missing,
                // and wanted tags come only from a layout. The missing tags are worked out afresh
                // on the new handle, as another seat may have changed the index between the two
                // opens.
                for (const auto& tag : missing_tags(**ex, layout->tags))
                    if (st) st = (*ex)->create_tag(tag);
            }
        }
        if (!st) {
            out << verdict(st) << name << ": the index cannot be rebuilt: " << describe(st) << "\n";
            ++problems;
            continue;
        }
        out << (stale || unreadable ? "rebuilt  " : "built    ") << name << ": " << records << " records, index "
            << (stale ? "rebuilt" : unreadable ? "damaged, built anew" : "built") << "\n";
    }
    if (problems) err << "kovran-data: " << problems << " problem(s) in " << dir << "\n";
    return problems ? kExitFailed : kExitOk;
}

// A failure on one table is reported and the remaining tables are still done; the exit code tells
// whether any failed.
int reindex(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    if (!targets(dir, table, paths, err)) return kExitFailed;
    int failed = 0;
    for (const auto& path : paths) {
        auto ex = open_table(path, true);
        engine::Status st = ex ? engine::Status::ok() : ex.status();
        // Tags that the layout wants and the index lacks are created first, then the reindex
        // covers old and new ones together. The first failed create stops the further creates and
        // the reindex.
        if (st)
            for (const auto& tag : missing_tags(**ex, expected_tags(path)))
                if (st) st = (*ex)->create_tag(tag);
        if (st) st = (*ex)->reindex();
        if (!st) {
            err << "kovran-data: " << file_name(path) << ": " << describe(st) << "\n";
            ++failed;
            continue;
        }
        out << "reindexed " << file_name(path) << "\n";
    }
    return failed ? kExitFailed : kExitOk;
}

int pack(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    if (!targets(dir, table, paths, err)) return kExitFailed;
    int failed = 0;
    for (const auto& path : paths) {
        auto ex = open_table(path, true);
        engine::Status st = ex ? engine::Status::ok() : ex.status();
        // Has to be read before the pack, which lowers the count: 100 records before and 93 after
        // prints "7 removed".
        uint32_t before = st ? (*ex)->record_count() : 0;
        if (st) st = (*ex)->pack();
        if (!st) {
            err << "kovran-data: " << file_name(path) << ": " << describe(st) << "\n";
            ++failed;
            continue;
        }
        out << "packed   " << file_name(path) << ": " << (*ex)->record_count() << " records, "
            << before - (*ex)->record_count() << " removed\n";
    }
    return failed ? kExitFailed : kExitOk;
}

// Rows are written as they are read, so a failure midway leaves the header and the earlier rows on
// `out`; the exit code is what tells a complete export from a partial one.
int export_table(const std::string& dir, const std::string& table, std::ostream& out, std::ostream& err) {
    std::string path;
    auto opened = open_named(dir, table, path, err);
    if (!opened) return kExitFailed;
    auto& t = *opened;
    std::vector<std::string> row;
    for (const auto& f : t.fields()) row.push_back(f.name);
    util::write_csv_row(out, row);
    engine::Status st = t.set_order("");
    // Set when the callback stops the scan over a cell it has already reported. It is tested
    // before `st`, so the same failure is not reported a second time.
    bool cell_failed = false;
    if (st) st = t.scan([&] {
        row.clear();
        for (const auto& f : t.fields()) {
            auto cell = export_cell(t, f);
            if (!cell) {
                if (cell.status().code() == engine::Code::corrupt)  // names the file, the record and the field
                    err << "kovran-data: " << cell.status().message() << "\n";
                else
                    err << "kovran-data: " << file_name(path) << ", record " << t.recno() << ", field " << f.name
                        << ": " << cell.status().message() << "\n";
                cell_failed = true;
                return false;
            }
            row.push_back(*cell);
        }
        util::write_csv_row(out, row);
        return true;
    });
    if (cell_failed) return kExitFailed;
    if (!st) {
        err << "kovran-data: " << file_name(path) << ": " << st.message() << "\n";
        return kExitFailed;
    }
    // Buffered output can fail as late as this, for instance on a full disk. Flushing before the
    // stream is tested makes such a failure show in the exit code.
    out.flush();
    return out ? kExitOk : kExitFailed;
}

namespace {

// The cell of field `name` in a row, or nullptr when the file has no such column.
Cell* cell_of(const std::vector<const engine::FieldDef*>& columns, std::vector<Cell>& cells, const char* name) {
    // `columns` and `cells` run in parallel, so the index of the field is the index of its cell.
    // The pointer returned is good only while `cells` is not resized.
    for (size_t i = 0; i < columns.size(); ++i)
        if (util::same_name(columns[i]->name, name)) return &cells[i];
    return nullptr;
}

// A column the file lacks and a cell left empty look the same to the callers: both give an empty
// string.
std::string cell_text(const Cell* c) { return c && !c->empty ? util::trim(c->raw) : std::string(); }

// What the program needs of a row that the field types alone do not say: an estimate's
// route mode is "C" or "D"; laytime terms carry their multiplier, which the days mode
// divides by (worked out here from the excepted period when the file leaves it empty or
// 0, as the terms editor does). False with the reason when the row cannot be used.
bool settle_row(const engine::Table& t, const std::vector<const engine::FieldDef*>& columns, std::vector<Cell>& cells,
                std::string& error) {
    // The kind of table is told by the fields it has, not by its name. A file without a z_cal_ds
    // column yields an empty mode and is refused at its first row.
    if (t.field("z_cal_ds")) {
        const std::string mode = cell_text(cell_of(columns, cells, "z_cal_ds"));
        if (mode != "C" && mode != "D") {
            error = "the route mode z_cal_ds is \"" + mode + "\", not C (calendar) or D (days)";
            return false;
        }
    }
    const engine::FieldDef* mult_field = t.field("mult");
    if (mult_field && t.field("exd_from") && t.field("exh_from") && t.field("exd_to") && t.field("exh_to")) {
        // The caller gives every row of terms a mult cell, empty when the file has none.
        Cell* mult = cell_of(columns, cells, "mult");
        // strtod gives 0 for an empty string, so a blank, "0" and "0.00" all go on to the
        // calculation, while "1.5" is kept as the file gave it.
        if (!mult || std::strtod(cell_text(mult).c_str(), nullptr) != 0) return true;
        calc::Terms terms;
        terms.exd_from = cell_text(cell_of(columns, cells, "exd_from"));
        terms.exh_from = std::strtod(cell_text(cell_of(columns, cells, "exh_from")).c_str(), nullptr);
        terms.exd_to = cell_text(cell_of(columns, cells, "exd_to"));
        terms.exh_to = std::strtod(cell_text(cell_of(columns, cells, "exh_to")).c_str(), nullptr);
        const double m = calc::terms_multiplier(terms);
        // The days mode divides by the multiplier, so a row that would store zero or less is
        // refused.
        if (m <= 0) {
            error = "the terms have no multiplier and their excepted period leaves no time of the week to count";
            return false;
        }
        char buf[64];
        // Written with the field's own number of decimals and passed through import_cell like a
        // value from the file, so it meets the same checks: 0.75 in a field of 4 decimals becomes
        // "0.7500".
        std::snprintf(buf, sizeof buf, "%.*f", mult_field->decimals, m);
        return import_cell(*mult_field, buf, *mult, error);
    }
    return true;
}

}  // namespace

// Works in two passes. The first parses and checks every row and spools finished records to a
// temporary file; the second copies the spool into the table in bulk. An error in the first pass
// returns before the table is written, which is why its messages can say that nothing was
// imported.
int import_table(const std::string& dir, const std::string& table, std::istream& in, std::ostream& out,
                 std::ostream& err, engine::FileSystem* fs) {
    std::string path;
    auto opened = open_named(dir, table, path, err, fs);
    if (!opened) return kExitFailed;
    auto& t = *opened;
    const std::string name = file_name(path);

    std::string error;
    util::CsvReader reader(in);
    auto header = reader.next(error);
    if (!header || !error.empty()) {
        err << "kovran-data: " << name << ": " << (header ? error : "the file is empty: no header row") << "\n";
        return kExitFailed;
    }
    std::vector<const engine::FieldDef*> columns;
    for (const auto& h : *header) {
        const engine::FieldDef* f = t.field(h);
        if (!f) {
            err << "kovran-data: " << name << ": the header names \"" << h << "\", which is not a field of the table\n";
            return kExitFailed;
        }
        // Compares the field found and not the text of the header, so two spellings that resolve
        // to one field also count as a repetition.
        if (std::find(columns.begin(), columns.end(), f) != columns.end()) {
            err << "kovran-data: " << name << ": the header names " << h << " twice\n";
            return kExitFailed;
        }
        columns.push_back(f);
    }
    // Laytime terms without a multiplier column get one, worked out row by row.
    const size_t given = columns.size();
    if (const engine::FieldDef* mult = t.field("mult"); mult && t.field("exd_from") &&
                                                       std::find(columns.begin(), columns.end(), mult) == columns.end())
        columns.push_back(mult);

    // Every row is read and checked before anything is written; the records they make
    // wait in a spool file, so that memory stays the same whatever the size of the input,
    // and the table is held only for the length of the write.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> spool(std::tmpfile(), &std::fclose);
    if (!spool) {
        err << "kovran-data: " << name << ": no temporary file for the rows: " << std::strerror(errno)
            << "; nothing was imported\n";
        return kExitFailed;
    }
    // One record buffer and one set of cells serve all rows, so both must be reset for each row or
    // values would carry over from the row before.
    engine::Table::NewRecord rec(t);
    uint64_t rows = 0;
    int row_number = 0;
    std::vector<Cell> cells(columns.size());
    while (auto fields = reader.next(error)) {
        ++row_number;
        auto where = [&] {
            return name + ", row " + std::to_string(row_number) + " (line " + std::to_string(reader.line()) + ")";
        };
        if (!error.empty()) {
            err << "kovran-data: " << where() << ": " << error << "; nothing was imported\n";
            return kExitFailed;
        }
        // Skipped without being stored, though it has already advanced the row number used in
        // messages.
        if (fields->size() == 1 && fields->front().empty()) continue;  // a blank line
        if (fields->size() != given) {
            err << "kovran-data: " << where() << ": " << fields->size() << " values where the header has " << given
                << "; nothing was imported\n";
            return kExitFailed;
        }
        for (auto& c : cells) c = Cell{};
        // Worked-out columns start as empty; settle_row() below fills them in.
        for (size_t i = given; i < columns.size(); ++i) cells[i].empty = true;
        for (size_t i = 0; i < given; ++i) {
            if (!import_cell(*columns[i], (*fields)[i], cells[i], error)) {
                err << "kovran-data: " << where() << ", field " << columns[i]->name << ": " << error
                    << "; nothing was imported\n";
                return kExitFailed;
            }
        }
        // Runs only after all cells of the row are converted, because its rules look at several
        // columns at once, in whatever order the file has them.
        if (!settle_row(t, columns, cells, error)) {
            err << "kovran-data: " << where() << ": " << error << "; nothing was imported\n";
            return kExitFailed;
        }
        rec.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            // An empty cell is not set at all, so the field keeps what clear() gave it.
            if (cells[i].empty) continue;
            const char type = columns[i]->type;
            const int field = t.field_index(columns[i]->name);
            // Types C, N and F are stored from the cell's raw text, the other types from its
            // parsed value.
            engine::Status st = type == 'C' || type == 'N' || type == 'F' ? rec.set_raw(field, cells[i].raw)
                                                                          : rec.set(field, cells[i].value);
            if (!st) {
                err << "kovran-data: " << where() << ", field " << columns[i]->name << ": " << st.message()
                    << "; nothing was imported\n";
                return kExitFailed;
            }
        }
        // Records are written back to back with no separator; the reading side finds their borders
        // by the fixed record length alone.
        if (std::fwrite(rec.bytes().data(), 1, rec.bytes().size(), spool.get()) != rec.bytes().size()) {
            err << "kovran-data: " << name << ": the temporary file for the rows cannot be written: "
                << std::strerror(errno) << "; nothing was imported\n";
            return kExitFailed;
        }
        ++rows;
    }
    // With no rows the function returns before the bulk write begins, leaving the table as it was.
    if (rows == 0) {
        out << "imported 0 rows into " << name << "\n";
        return kExitOk;
    }

    // All the rows or none: the records become part of the table in one step at the end.
    engine::Table::Bulk bulk(t);
    engine::Status st = bulk.begin();
    const size_t rl = rec.bytes().size();
    // The buffer holds whole records only, about 1 MiB of them: at 300 bytes a record, 1048576 /
    // 300 gives 3495 records, or 1048500 bytes. The max() keeps room for one record should a
    // single one be longer than that.
    std::vector<char> chunk(std::max<size_t>(1, (size_t(1) << 20) / rl) * rl);
    // Besides going back to the start, the seek is what C requires between writing and reading the
    // same stream, and it pushes out rows still buffered; a failure here can therefore mean a
    // failed write.
    if (st && std::fseek(spool.get(), 0, SEEK_SET) != 0)
        st = engine::Status::error(engine::Code::io, std::string("the temporary file cannot be read back: ") + std::strerror(errno));
    while (st) {
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), spool.get());
        // A remainder means a record was cut off. A short read without a stream error is simply
        // the end of the spool.
        if (got % rl != 0 || (got < chunk.size() && std::ferror(spool.get()))) {
            st = engine::Status::error(engine::Code::io, "the temporary file cannot be read back");
            break;
        }
        for (size_t at = 0; st && at < got; at += rl) st = bulk.add(std::string_view(chunk.data() + at, rl));
        // When the rows exactly fill the last chunk, one more read returns 0 bytes and ends the
        // loop here.
        if (got < chunk.size()) break;
    }
    if (st) st = bulk.commit();
    // A bad status alone does not mean the rows are absent, since commit() can fail after they
    // have become part of the table. Only when they have not is the bulk cancelled and "nothing
    // was imported" printed; otherwise the import is reported below, followed by the error and a
    // failing exit code.
    if (!st && !bulk.committed()) {
        bulk.cancel();
        err << "kovran-data: " << name << ": writing the rows failed: " << describe(st) << "; nothing was imported\n";
        return kExitFailed;
    }
    out << "imported " << rows << " rows into " << name << "\n";
    if (!st) {
        err << "kovran-data: " << name << ": " << describe(st) << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

// The commands, the exit codes and the default wait are written out here as plain text, so a
// change to run() or to kToolWait has to be repeated here.
std::string usage() {
    return "usage: kovran-data [--wait SECONDS] COMMAND DIR [ARGS]\n"
           "\n"
           "The administrator's tool for an installation's data directory DIR.\n"
           "\n"
           "  init DIR [--seed SEEDDIR] create every table the data directory must hold and fill\n"
           "                            the new ones with the reference data of SEEDDIR (found\n"
           "                            beside the tool when not given); a table that exists is\n"
           "                            not touched\n"
           "  init DIR --no-seed        the same, leaving every table empty\n"
           "  init DIR --seed-only TABLE [--seed SEEDDIR]\n"
           "                            fill one empty table with its reference data\n"
           "  check DIR                 open every table, report what is damaged, build missing\n"
           "                            and rebuild stale indexes\n"
           "  reindex DIR [TABLE]       rebuild the index of one table or of every table\n"
           "  pack DIR [TABLE]          remove deleted records for good\n"
           "  recover DIR TABLE         take back the records a damaged table's file holds after\n"
           "                            those its header counts (check names such tables)\n"
           "  export DIR TABLE          write the table as CSV to standard output\n"
           "  import DIR TABLE FILE     append the CSV rows of FILE (\"-\": standard input);\n"
           "                            a bad row is reported and nothing is written\n" +
           estimate_commands_usage() +
           "\n"
           "TABLE is a logical name of the catalogue (PORTS, VESSEL, PEXP2024 ...) or a file stem\n"
           "(ports, shipfile, acc_inf ...).\n"
           "\n"
           "CSV: a header row of field names, then one row per record; text in UTF-8, dates as\n"
           "YYYY-MM-DD, date-times as YYYY-MM-DD HH:MM:SS or, with milliseconds as export writes\n"
           "them when there are any, YYYY-MM-DD HH:MM:SS.mmm; logicals as T or F, an empty cell\n"
           "for an empty value. An estimate's route mode z_cal_ds is C or D; laytime terms\n"
           "without a multiplier get the one their excepted period gives. Text fields keep every byte: a control byte (0x00-0x1F, 0x7F) and 0x98,\n"
           "which Windows-1251 leaves unassigned, are written \\xHH, a backslash \\\\. Counter codes\n"
           "(4 raw bytes) therefore survive an export and an import unchanged.\n"
           "\n" +
           estimate_commands_notes() +
           "\n"
           "A table another seat holds is waited for 5 seconds (--wait SECONDS), then reported.\n"
           "\n"
           "Exit status: 0 done, 1 failed, 2 wrong command line.\n";
}

// Options of --wait are recognised only before the command word. Wrong command lines give
// kExitUsage together with the usage text, which keeps them apart from commands that ran and
// failed.
int run(const std::vector<std::string>& all_args, std::istream& in, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = all_args;
    // Starts from the default again, so that a wait given to an earlier call in the same process
    // does not carry over.
    set_wait(kToolWait);
    // May be repeated, in which case the last value holds.
    while (!args.empty() && args[0] == "--wait") {
        char* end = nullptr;
        double seconds = args.size() > 1 ? std::strtod(args[1].c_str(), &end) : -1;
        // The size test comes first and keeps args[1] from being read when it is not there. An
        // empty value fails because strtod stops where it began, and "5x" fails because text is
        // left over.
        if (args.size() < 2 || end == args[1].c_str() || *end || seconds < 0) {
            err << "kovran-data: --wait needs a number of seconds\n\n" << usage();
            return kExitUsage;
        }
        set_wait(seconds);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << usage();
        return args.empty() ? kExitUsage : kExitOk;
    }
    // A reference into `args`, which must therefore not be changed from here on.
    const std::string& command = args[0];
    auto wrong = [&] {
        err << "kovran-data: wrong arguments for " << command << "\n\n" << usage();
        return kExitUsage;
    };
    if (command == "init") {
        // init DIR [--seed SEEDDIR | --no-seed] [--seed-only TABLE]
        std::string dir, seed_dir, seed_table;
        bool no_seed = false;
        // The options may stand before or after DIR. An option that lacks its value, an unknown
        // one and a second bare word all end in the usage error.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--no-seed")
                no_seed = true;
            else if (args[i] == "--seed" && i + 1 < args.size())
                seed_dir = args[++i];
            else if (args[i] == "--seed-only" && i + 1 < args.size())
                seed_table = args[++i];
            else if (dir.empty() && !args[i].starts_with("--"))
                dir = args[i];
            else
                return wrong();
        }
        // --no-seed contradicts both other options, so the combination is refused instead of
        // letting one of them win.
        if (dir.empty() || (no_seed && (!seed_dir.empty() || !seed_table.empty()))) return wrong();
        // Returns before init_data_directory(), so this form creates no tables.
        if (!seed_table.empty()) return seed::seed_only(dir, seed_table, seed_dir, out, err);
        InitReport report = init_data_directory(dir, out, err);
        if (!report.ok) return kExitFailed;
        if (no_seed) return kExitOk;
        // Only the tables created a moment ago are handed over for filling; kept ones are left
        // out.
        return seed::seed_after_init(dir, report.created, seed_dir, out, err) == 0 ? kExitOk : kExitFailed;
    }
    if (command == "check") {
        if (args.size() != 2) return wrong();
        return check(args[1], out, err);
    }
    if (command == "reindex" || command == "pack") {
        if (args.size() != 2 && args.size() != 3) return wrong();
        const std::string table = args.size() == 3 ? args[2] : "";
        return command == "reindex" ? reindex(args[1], table, out, err) : pack(args[1], table, out, err);
    }
    if (command == "recover") {
        if (args.size() != 3) return wrong();
        return recover(args[1], args[2], out, err);
    }
    if (command == "export") {
        if (args.size() != 3) return wrong();
        return export_table(args[1], args[2], out, err);
    }
    if (command == "import") {
        if (args.size() != 4) return wrong();
        if (args[3] == "-") return import_table(args[1], args[2], in, out, err);
        // Binary mode hands the bytes to the CSV reader as they are, without the line-end
        // translation that text mode does on Windows.
        std::ifstream file(args[3], std::ios::binary);
        if (!file) {
            err << "kovran-data: cannot read " << args[3] << "\n";
            return kExitFailed;
        }
        return import_table(args[1], args[2], file, out, err);
    }
    if (is_estimate_command(command)) return run_estimate_command(args, out, err);
    err << "kovran-data: unknown command " << command << "\n\n" << usage();
    return kExitUsage;
}

}  // namespace datatool
