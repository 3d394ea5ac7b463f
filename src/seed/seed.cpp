/*
 * Fills empty tables of the data directory from CSV files, driven by the list in `sources()`. For
 * each wanted table `fill_one` opens it exclusively and reads its CSV; `prepare` then converts the
 * cells, replaces names by codes read from other tables, and passes each record to a `Writer`,
 * which draws new codes and adds to a bulk write committed at the end. Referenced tables must be
 * filled before those that name them. An `Outcome` collects filled tables, notes and the first
 * error, which stops the run.
 */
#include "seed/seed.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "data/cp1251.h"
#include "data/layouts.h"
#include "data/paths.h"
#include "engine/bulk.h"
#include "engine/platform.h"
#include "engine/table.h"
#include "seed/csv.h"
#include "util/text.h"

namespace seed {

namespace {

namespace fs = std::filesystem;

// A field whose value is the code (or the name) of a record of another table, found by
// the name in a CSV column: `field` = `code_field` of the record of `table` whose
// `name_field` equals the cell. A reference whose code field is the name field itself
// only checks that the record exists (a running-cost line's vessel, a port's country).
struct Ref {
    std::string field;
    // The CSV heading, which may differ from the field: `kod_exp` is filled from the column
    // `expense`.
    std::string column;
    std::string table;
    std::string name_field;
    std::string code_field;
};

// What fills one table: its CSV file, the field that takes a new counter code for every
// record (with its counter), and the references. Every other column named like a field
// fills that field; columns that are no field (notes, sources, coordinates) are left out.
struct Source {
    std::string table;  // logical name; "PEXP" stands for the yearly port-expense table
    std::string csv;
    // Set together with `counter`, or both are empty. A CSV column of this name is ignored,
    // because the code is drawn anew for each record.
    std::string code_field;
    std::string counter;
    std::vector<Ref> refs;
};

// The order matters: `fill` follows it, and references are looked up in the tables on disk. PORTS
// thus stands before DISTPORT, VESSEL and ESTMTYP before ESTVCOST, and ESTVOY before its route,
// cargo and rates. A table moved ahead of one it refers to would find no names there in a new
// directory, and its rows would be left out.
const std::vector<Source>& sources() {
    static const std::vector<Source> list = {
        {"KLASVAL", "klasval.csv", "", "", {}},
        {"EDG", "edg.csv", "", "", {}},
        {"FRED", "fred.csv", "", "", {}},
        {"LDRED", "ldred.csv", "", "", {}},
        {"NAMDOW", "namdow.csv", "", "", {}},
        {"OILTYPE", "oiltype.csv", "", "", {}},
        {"TERMS", "terms.csv", "", "", {}},
        {"CURVAL", "curval.csv", "", "", {}},
        {"PORTS", "ports.csv", "kod_port", "PORT",
         {{"kod_cntry", "kod_cntry", "KLASVAL", "kod_count", "kod_count"}}},
        {"CARGO", "cargo.csv", "kod_cargo", "CARG", {}},
        {"VESSEL", "shipfile.csv", "", "",
         {{"flag", "flag", "KLASVAL", "kod_count", "kod_count"}}},
        {"ESTMTYP", "estmtyp.csv", "kod", "ESMT", {}},
        {"ESTVCOST", "estvcost.csv", "kod_line", "ESVC",
         {{"vessel", "vessel", "VESSEL", "shipname", "shipname"},
          {"kod_exp", "expense", "ESTMTYP", "name", "kod"}}},
        {"DISTPORT", "distances.csv", "", "",
         {{"kodp1", "port1", "PORTS", "name_port", "kod_port"},
          {"kodp2", "port2", "PORTS", "name_port", "kod_port"}}},
        {"PEXP", "port-expenses.csv", "", "",
         {{"d_port", "d_port", "PORTS", "name_port", "name_port"},
          {"d_vessel", "d_vessel", "VESSEL", "shipname", "shipname"}}},
        {"ESTVOY", "demo-estimate.csv", "kod_est", "ESTP",
         {{"z_vessel", "z_vessel", "VESSEL", "shipname", "shipname"}}},
        {"ESTPORT", "demo-route.csv", "", "",
         {{"kod_est", "estimate", "ESTVOY", "name_est", "kod_est"},
          {"mport", "cport", "PORTS", "name_port", "kod_port"}}},
        {"ESTCARGO", "demo-cargo.csv", "", "",
         {{"kod_est", "estimate", "ESTVOY", "name_est", "kod_est"},
          {"mcarg", "ccarg", "CARGO", "name_cargo", "kod_cargo"}}},
        {"CURVEST", "demo-rates.csv", "", "",
         {{"val_estvoy", "estimate", "ESTVOY", "name_est", "kod_est"}}},
    };
    return list;
}

// `logical` must be PEXP or a name in the catalogue, whose entry is dereferenced directly. The
// year matters for PEXP alone.
data::TableLayout layout_of(const std::string& logical, int year) {
    if (logical == "PEXP") return data::port_expenses_table(year);
    return *data::catalogue_entry(logical);
}

std::string where(const std::string& csv, int line) { return csv + ":" + std::to_string(line); }

// --- Cells to field values

bool parse_number(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    // The whole cell must be consumed, so "12x" and "12 " are refused. `from_chars` also accepts
    // "inf" and "nan", hence the test for a finite value.
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// Refuses empty text, trailing characters and values beyond int. A minus sign is accepted, so
// callers that need a range test it themselves.
bool parse_int(std::string_view text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "YYYY-MM-DD", a real calendar day.
bool parse_date(std::string_view text, engine::Date& out) {
    int y = 0, m = 0, d = 0;
    // The length is tested first, which keeps the fixed positions used below inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (!parse_int(text.substr(0, 4), y) || !parse_int(text.substr(5, 2), m) || !parse_int(text.substr(8, 2), d))
        return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    out = engine::Date::from_ymd(y, m, d);
    // Day 30 of February passes the range test above, so the date is converted back and must give
    // the same year, month and day.
    int y2 = 0, m2 = 0, d2 = 0;
    out.to_ymd(y2, m2, d2);
    return y2 == y && m2 == m && d2 == d;
}

// "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM:SS.mmm". The route
// calculation stores arrivals to the millisecond (a leg's sea time is rarely whole
// minutes), and the demo estimate holds exactly what it computes.
bool parse_datetime(std::string_view text, engine::DateTime& out) {
    engine::Date day;
    // At least 16 characters are needed before positions 10 and 13 may be read; the seconds and
    // milliseconds are looked at only for the lengths 19 and 23.
    if (text.size() < 16 || text[10] != ' ' || text[13] != ':' || !parse_date(text.substr(0, 10), day)) return false;
    int h = 0, mi = 0, s = 0, ms = 0;
    if (!parse_int(text.substr(11, 2), h) || !parse_int(text.substr(14, 2), mi)) return false;
    if (text.size() == 19 || text.size() == 23) {
        if (text[16] != ':' || !parse_int(text.substr(17, 2), s)) return false;
        // Three characters such as "-12" parse as a number, so a negative count is refused here.
        if (text.size() == 23 && (text[19] != '.' || !parse_int(text.substr(20, 3), ms) || ms < 0)) return false;
    } else if (text.size() != 16) {
        return false;
    }
    if (h < 0 || mi < 0 || s < 0 || h > 23 || mi > 59 || s > 59) return false;
    // The time is kept as milliseconds since midnight: 10:30:15.250 gives ((10 * 60 + 30) * 60 +
    // 15) * 1000 + 250 = 37815250.
    out = {day.jdn, ((h * 60 + mi) * 60 + s) * 1000 + ms};
    return true;
}

// A number fits N(width, decimals) when it is written with its decimals in `width`
// characters; a cell with more decimals than the field keeps would lose them, so it is
// refused (trailing zeros do not count).
bool fits_numeric(const std::string& cell, double v, const engine::FieldDef& f, std::string& error) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", f.decimals, v);
    // The point, the sign and the padded decimals all take room. With length 6 and 2 decimals,
    // 1234.5 becomes "1234.50", 7 characters, and is refused, while -99.99 just fits.
    if (static_cast<int>(std::string(buf).size()) > f.length) {
        error = "does not fit the field's " + std::to_string(f.length) + " characters";
        return false;
    }
    auto point = cell.find('.');
    if (point != std::string::npos) {
        // In "12.50" the last character other than 0 is at 3 and the point at 2, which counts as
        // one decimal. In "12.00" it is the point itself, so there are none.
        auto last = cell.find_last_not_of('0');
        int decimals = last > point ? static_cast<int>(last - point) : 0;
        if (decimals > f.decimals) {
            error = "has more decimals than the field's " + std::to_string(f.decimals);
            return false;
        }
    }
    return true;
}

}  // namespace

bool cell_value(const engine::FieldDef& f, const std::string& cell, engine::Value& value, bool& set,
                std::string& error) {
    // An empty cell succeeds for a field of any type and leaves `value` untouched; the caller then
    // does not set the field at all.
    set = !cell.empty();
    if (!set) return true;
    switch (f.type) {
    case 'C': {
        auto text = data::utf8_to_cp1251(cell);
        if (!text.ok()) {
            error = text.error;
            return false;
        }
        // The length is measured after the conversion, because the field holds cp1251 bytes. Ten
        // Cyrillic letters take 20 bytes in the UTF-8 cell but 10 here.
        if (static_cast<int>(text.bytes.size()) > f.length) {
            error = "\"" + cell + "\" is longer than the field's " + std::to_string(f.length) + " characters";
            return false;
        }
        value = engine::Value(text.bytes);
        return true;
    }
    case 'N':
    case 'F': {
        double v = 0;
        if (!parse_number(cell, v)) {
            error = "\"" + cell + "\" is not a number";
            return false;
        }
        if (!fits_numeric(cell, v, f, error)) {
            // `fits_numeric` gives only the reason, so the cell's text is put in front of it.
            error = "\"" + cell + "\" " + error;
            return false;
        }
        value = engine::Value(v);
        return true;
    }
    case 'I': {
        int v = 0;
        if (!parse_int(cell, v)) {
            error = "\"" + cell + "\" is not a whole number";
            return false;
        }
        value = engine::Value(static_cast<int32_t>(v));
        return true;
    }
    case 'D': {
        engine::Date d;
        if (!parse_date(cell, d)) {
            error = "\"" + cell + "\" is not a date written YYYY-MM-DD";
            return false;
        }
        value = engine::Value(d);
        return true;
    }
    case 'T': {
        engine::DateTime t;
        if (!parse_datetime(cell, t)) {
            error = "\"" + cell + "\" is not a date-time written YYYY-MM-DD HH:MM[:SS[.mmm]]";
            return false;
        }
        value = engine::Value(t);
        return true;
    }
    case 'L':
        // Exactly these two capital letters count; "t", "1" or "true" is an error.
        if (cell == "T" || cell == "F") {
            value = engine::Value(cell == "T");
            return true;
        }
        error = "\"" + cell + "\" is not T or F";
        return false;
    default:
        // A filled cell for such a field stops the seeding of the table, so its text is not
        // dropped silently.
        error = std::string("fields of type ") + f.type + " are not seeded";
        return false;
    }
}

namespace {

// --- Tables

struct Record {
    // The CSV line the record came from, kept so that an error while storing it can point there.
    int line = 0;
    std::vector<std::pair<std::string, engine::Value>> values;
    std::vector<std::pair<std::string, std::string>> raw;  // codes found by name: their bytes
};

std::string describe(const engine::Status& s) { return s.message().empty() ? "engine error" : s.message(); }

// Opens a table of the data directory exclusively, building its tags when its index is
// missing (a yearly table just copied from the template has none).
engine::Result<std::unique_ptr<engine::Table>> open_exclusive(const std::string& path,
                                                              const data::TableLayout& layout) {
    engine::OpenOptions options;
    options.mode = engine::OpenMode::exclusive;
    auto table = engine::Table::open(path, options);
    if (!table) return table.status();
    if ((*table)->index_missing()) {
        for (const auto& tag : layout.tags)
            if (auto st = (*table)->create_tag(tag); !st) return st;
    }
    return table;
}

// Names to codes of a table: `name_field` (trailing blanks dropped) to the raw bytes of
// `code_field`, the first record of each name winning as a key search finds it.
bool read_names(const std::string& dir, const Ref& ref, int year, std::map<std::string, std::string>& out,
                std::string& error) {
    auto layout = layout_of(ref.table, year);
    std::string path = data::resolve_file(dir, layout.file);
    if (!data::file_exists(path)) {
        error = path + " is missing: its names cannot be looked up";
        return false;
    }
    auto table = engine::Table::open(path);
    if (!table) {
        error = describe(table.status());
        return false;
    }
    auto& t = **table;
    // Declared outside the loop because a failed step ends the loop just as the end of the table
    // does; the test after the loop tells the two apart.
    engine::Status st;
    for (st = t.go_top(); st && !t.eof(); st = t.skip()) {
        // Raw bytes are read without decoding. `prepare` converts each cell to cp1251 before
        // searching, so both sides of the comparison are in the same encoding, and letter case
        // counts.
        auto name = t.get_raw(ref.name_field);
        auto code = t.get_raw(ref.code_field);
        if (!name || !code) {
            error = describe(!name ? name.status() : code.status());
            return false;
        }
        out.try_emplace(util::rtrim_padding(*name), *code);
    }
    if (!st) {
        error = describe(st);
        return false;
    }
    (void)t.close();  // only read: nothing a close could lose
    return true;
}

// Every row of the CSV turned into field values, references resolved, and handed to `emit`
// one by one (false from it stops, with `error` set).
bool prepare(const std::string& dir, const Source& src, const data::TableLayout& layout, const CsvFile& csv,
             int year, const std::function<bool(const Record&)>& emit, std::vector<std::string>& notes,
             std::string& error) {
    // Ties a position in the row's cells to the field it fills, so headings are matched once and
    // not for each row.
    struct Column {
        int index;
        const engine::FieldDef* field;
    };
    std::vector<Column> columns;
    std::set<std::string> referenced;
    for (const auto& r : src.refs) referenced.insert(util::ascii_lower(r.field));
    for (size_t i = 0; i < csv.header.size(); ++i) {
        const auto* f = layout.field(csv.header[i]);
        // Referenced fields are excluded because their cells hold names to be looked up.
        // `kod_cntry` in ports.csv is both a column and a reference, and without this test it
        // would be set twice.
        if (f && !referenced.count(util::ascii_lower(f->name)) && !util::same_name(f->name, src.code_field))
            columns.push_back({static_cast<int>(i), f});
    }
    struct Lookup {
        const Ref* ref;
        int column;
        const engine::FieldDef* field;
        std::map<std::string, std::string> names;
    };
    std::vector<Lookup> lookups;
    for (const auto& r : src.refs) {
        Lookup l{&r, csv.column(r.column), layout.field(r.field), {}};
        // A reference without its column or field fails the whole table before any row is handled.
        if (l.column < 0 || !l.field) {
            error = src.csv + ": no column " + r.column + " for the field " + r.field;
            return false;
        }
        // The names are read once for each reference, before the rows; DISTPORT, with two
        // references to PORTS, therefore reads that table twice.
        if (!read_names(dir, r, year, l.names, error)) return false;
        lookups.push_back(std::move(l));
    }

    int skipped = 0;
    std::string first_skipped;
    for (const auto& row : csv.rows) {
        Record rec;
        rec.line = row.line;
        for (const auto& c : columns) {
            engine::Value v;
            bool set = false;
            // A cell that cannot be converted stops the whole table, unlike an unknown name below,
            // which costs only its own row.
            if (!cell_value(*c.field, row.cells[c.index], v, set, error)) {
                error = where(src.csv, row.line) + ": " + c.field->name + ": " + error;
                return false;
            }
            if (set) rec.values.emplace_back(c.field->name, std::move(v));
        }
        bool resolved = true;
        for (const auto& l : lookups) {
            const std::string& cell = row.cells[l.column];
            // An empty reference leaves the field blank and does not count as an unknown name.
            if (cell.empty()) continue;
            auto name = data::utf8_to_cp1251(cell);
            // A cell that has no cp1251 form cannot match a stored name, so it is treated as not
            // found.
            auto it = name.ok() ? l.names.find(name.bytes) : l.names.end();
            if (it == l.names.end()) {
                resolved = false;
                if (first_skipped.empty())
                    first_skipped = where(src.csv, row.line) + ", " + l.ref->column + " " + cell;
                // Stopping at the first unknown name counts the row once, even when both ports of
                // a distance are missing.
                break;
            }
            rec.raw.emplace_back(l.field->name, it->second);
        }
        // Decided before `emit`, so a row left out draws no code from a counter.
        if (!resolved) {
            ++skipped;
            continue;
        }
        if (!emit(rec)) return false;
    }
    if (skipped > 0)
        notes.push_back(layout.file + ": " + std::to_string(skipped) +
                        " rows left out, naming a record the referenced table does not hold (first: " +
                        first_skipped + ")");
    return true;
}

// Writes the prepared records into the empty table, all or none: on a failure before the
// records are part of it the table is left empty, so that a later `--seed-only` fills it.
class Writer {
public:
    // Access, source and table are kept by reference and must outlive the writer. The calls go
    // `begin`, `add` for each record, then `commit`.
    Writer(data::TableAccess& access, const Source& src, engine::Table& table)
        : access_(access), src_(src), table_(table), bulk_(table), rec_(table) {}

    bool begin(std::string& error) {
        if (auto st = bulk_.begin(); !st) return fail(describe(st), error);
        return true;
    }
    bool add(const Record& r, std::string& error) {
        std::string code;
        if (!src_.counter.empty()) {
            // Drawn for one record at a time. Cancelling the bulk write drops the records, but
            // nothing in this class gives drawn codes back.
            code = access_.new_name(src_.counter);
            // Any other length means that no code was obtained, and the record must not be stored
            // without one.
            if (code.size() != static_cast<size_t>(data::kCodeWidth))
                return fail("no code from the counter " + src_.counter + " (ACC_INF cannot be written)", error);
        }
        // Text values are stored as their bytes, so codes go in unchanged.
        rec_.clear();
        // Each setting below runs only while `st` is still good, so the first failure is kept and
        // reported with the CSV line.
        engine::Status st;
        for (const auto& [field, value] : r.values)
            if (st) st = rec_.set(field, value);
        for (const auto& [field, bytes] : r.raw)
            if (st) st = rec_.set(field, engine::Value(bytes));
        if (st && !code.empty()) st = rec_.set(src_.code_field, engine::Value(code));
        if (!st) return fail(where(src_.csv, r.line) + ": " + describe(st), error);
        if (st = bulk_.add(rec_); !st) return fail(describe(st), error);
        ++added_;
        return true;
    }
    bool commit(std::string& error) {
        // This does not go through `fail`, which would cancel records that may already be part of
        // the table.
        if (auto st = bulk_.commit(); !st) {
            // After the commit the records are in, and the message says what failed after it.
            error = table_.path() + ": " + describe(st);
            return false;
        }
        return true;
    }
    int added() const { return added_; }
    void cancel() { bulk_.cancel(); }

private:
    // Ends the bulk write and puts the table's path in front of the reason, as in "<path>:
    // ports.csv:7: <reason>". It returns false so that callers can return its result directly.
    bool fail(const std::string& why, std::string& error) {
        bulk_.cancel();
        error = table_.path() + ": " + why;
        return false;
    }
    data::TableAccess& access_;
    const Source& src_;
    engine::Table& table_;
    engine::Table::Bulk bulk_;
    engine::Table::NewRecord rec_;
    int added_ = 0;
};

// Fills one table from its source; false with `error` when it could not be filled.
bool fill_one(data::TableAccess& access, const std::string& seed_dir, const Source& src, int year, Outcome& out) {
    const std::string dir = access.data_dir();
    auto layout = layout_of(src.table, year);
    std::string path = data::resolve_file(dir, layout.file);
    if (!data::file_exists(path)) {
        // Only the yearly table may be made on demand, from the template in the same directory.
        if (src.table != "PEXP") {
            out.error = path + " is missing: lay out the data directory with kovran-data init first";
            return false;
        }
        std::string tmpl = data::resolve_file(dir, data::portexp_template().file);
        if (auto st = engine::Table::copy_file(tmpl, path); !st) {
            out.error = path + " cannot be made from the template: " + describe(st);
            return false;
        }
    }
    auto opened = open_exclusive(path, layout);
    if (!opened) {
        out.error = path + ": " + describe(opened.status());
        return false;
    }
    auto& table = **opened;
    // This guard keeps a repeated run from adding the same records twice. It returns true so that
    // `fill` goes on to the next table, and since nothing is added to `filled`, a caller can tell
    // that the table was skipped.
    if (table.record_count() > 0) {
        out.notes.push_back(layout.file + ": holds records, left as it is");
        (void)table.close();  // nothing was written to it
        return true;
    }
    CsvFile csv;
    Writer writer(access, src, table);
    // The steps run left to right and stop at the first failure, so an unreadable CSV is found
    // before the bulk write begins. `prepare` and the writer share `out.error`, so whichever fails
    // leaves its message there.
    if (!read_csv((fs::path(seed_dir) / src.csv).string(), csv, out.error) || !writer.begin(out.error) ||
        !prepare(dir, src, layout, csv, year, [&](const Record& r) { return writer.add(r, out.error); }, out.notes,
                 out.error) ||
        !writer.commit(out.error)) {
        // Reached in several states: before `begin`, after `fail` has already cancelled, or after
        // a failed commit. The bulk write's `cancel` therefore has to accept all of these.
        writer.cancel();
        (void)table.close();  // the error above is the one reported
        return false;
    }
    // Closing can still fail after the commit, so the table is listed as filled only once this has
    // succeeded.
    if (auto st = table.close(); !st) {
        out.error = path + ": " + describe(st);
        return false;
    }
    out.filled.push_back({layout.file, writer.added()});
    return true;
}

// Gives ACC_INF a blank record for every counter that has none.
bool add_counters(const std::string& dir, Outcome& out) {
    const auto& layout = data::counters_table();
    std::string path = data::resolve_file(dir, layout.file);
    auto opened = open_exclusive(path, layout);
    if (!opened) {
        out.error = path + ": " + describe(opened.status());
        return false;
    }
    auto& t = **opened;
    std::set<std::string> present;
    engine::Status walked;
    for (walked = t.go_top(); walked && !t.eof(); walked = t.skip()) {
        auto name = t.get_raw("typ_inf");
        if (!name) {
            out.error = path + ": " + describe(name.status());
            return false;
        }
        // A deleted record does not count, so a counter left with only such a record gets a new
        // one. The padding is trimmed to make the name comparable with `kCounters`.
        if (!t.deleted()) present.insert(util::rtrim_padding(*name));
    }
    if (!walked) {
        out.error = path + ": " + describe(walked);
        return false;
    }
    for (const auto& counter : kCounters) {
        if (present.count(counter)) continue;
        // Only the name is given; the other fields are left to the append.
        if (auto st = t.append({{"typ_inf", engine::Value(counter)}}); !st) {
            out.error = path + ": " + describe(st);
            return false;
        }
    }
    if (auto st = t.close(); !st) {
        out.error = path + ": " + describe(st);
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> seed_files(int year) {
    std::vector<std::string> files;
    // The names come in the order of `sources()`, with the port-expense table named for the given
    // year.
    for (const auto& s : sources()) files.push_back(layout_of(s.table, year).file);
    return files;
}

Outcome fill(data::TableAccess& access, const std::string& seed_dir, const std::vector<std::string>& tables,
             int year) {
    Outcome out;
    std::set<std::string> wanted;  // file names, lower case
    for (const auto& name : tables) {
        // Every name is checked before a table is touched, so one unknown name fails the call with
        // nothing filled.
        auto layout = data::find_data_table(name);
        if (!layout) {
            out.error = name + ": not a table of the data directory";
            return out;
        }
        wanted.insert(util::ascii_lower(layout->file));
    }
    std::set<std::string> covered;
    for (const auto& s : sources()) {
        std::string file = util::ascii_lower(layout_of(s.table, year).file);
        if (s.table == "PEXP") {
            // Any yearly table asked for is seeded with the expenses of its own year.
            for (const auto& w : wanted) {
                // "pexp2024.dbf" has 12 characters, and positions 4 to 7 give 2024. That year, not
                // the `year` argument, picks the layout and file, so several yearly tables can be
                // filled in one call.
                if (w.size() == 12 && w.starts_with("pexp") && w.ends_with(".dbf")) {
                    covered.insert(w);
                    int y = std::stoi(w.substr(4, 4));
                    if (!fill_one(access, seed_dir, s, y, out)) return out;
                }
            }
            continue;
        }
        // The tables are filled in the order of the list, whatever order the caller gave.
        if (!wanted.count(file)) continue;
        covered.insert(file);
        // A failure stops here, but tables finished earlier stay filled and remain listed in
        // `out`.
        if (!fill_one(access, seed_dir, s, year, out)) return out;
    }
    for (const auto& w : wanted)
        if (!covered.count(w)) out.notes.push_back(w + ": the seed data has nothing for it");
    return out;
}

Outcome fill_new_directory(data::TableAccess& access, const std::string& seed_dir,
                           const std::vector<std::string>& created, int year) {
    std::set<std::string> made;
    // `created` holds paths, so only the file name is kept, in lower case, to match the layouts
    // whatever the letter case on disk.
    for (const auto& p : created) made.insert(util::ascii_lower(fs::path(p).filename().string()));
    std::vector<std::string> tables;
    for (const auto& file : seed_files(year)) {
        // The yearly table is also wanted when it simply does not exist, because `fill_one` can
        // make it from the template; the others must be among those just created.
        bool yearly = file == data::port_expenses_table(year).file;
        if (made.count(util::ascii_lower(file)) ||
            (yearly && !data::file_exists(data::resolve_file(access.data_dir(), file))))
            tables.push_back(fs::path(file).stem().string());
    }
    Outcome out = fill(access, seed_dir, tables, year);
    // Done last, and only when ACC_INF itself was just made. The result can be ignored because a
    // failure leaves its text in `out.error`.
    if (out.ok() && made.count(util::ascii_lower(data::counters_table().file))) add_counters(access.data_dir(), out);
    return out;
}

bool is_seed_dir(const std::string& dir) {
    std::error_code ec;
    // One file is enough to recognise the directory; the other CSV files are first missed when
    // their table is filled. The error code keeps an unreachable path from throwing, and it simply
    // counts as no.
    return !dir.empty() && fs::is_regular_file(fs::path(dir) / "ports.csv", ec);
}

std::string find_seed_dir(const std::string& program_path, const std::string& explicit_dir) {
    // An explicit choice is returned untested, with no fallback to the places below.
    if (!explicit_dir.empty()) return explicit_dir;
    std::vector<fs::path> candidates;
    if (!program_path.empty()) {
        std::error_code ec;
        // Links are resolved first, so a program started through a link still finds the seed files
        // beside the real one.
        fs::path exe = fs::weakly_canonical(fs::path(program_path), ec);
        if (ec) exe = fs::path(program_path);
        fs::path bin = exe.parent_path();
        // For a program in /opt/x/bin this tries /opt/x/bin/seed, then the share directory under
        // /opt/x. The first candidate holding ports.csv wins.
        candidates.push_back(bin / "seed");
        candidates.push_back(bin.parent_path() / "share" / "kovran" / "seed");
    }
#ifdef KOVRAN_SEED_SOURCE_DIR
    // Present only in builds that define the macro, and tried last, so files beside the program
    // come first.
    candidates.push_back(fs::path(KOVRAN_SEED_SOURCE_DIR));
#endif
    for (const auto& c : candidates)
        if (is_seed_dir(c.string())) return c.string();
    return "";
}

int current_year() {
    std::time_t now = std::time(nullptr);
    const std::tm local = engine::local_time(now);
    // `tm_year` counts from 1900, so 124 means 2024. Local time is used, so the year changes at
    // the seat's own midnight.
    return local.tm_year + 1900;
}

}  // namespace seed
