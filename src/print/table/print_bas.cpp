/*
 * Collects a printout's lines in a temporary DBF table and reads them back sorted for the layout.
 * new_pnam starts a line, new_plist and set fill it, and its values wait in held_ until write_held
 * appends them as one record, which happens when the next line starts or when the lines, the
 * status or the table are asked for. A kept failure stops further writing until zap_print_rp,
 * which also has to be called before the table is used for another printout.
 */
#include "print/table/print_bas.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "calc/field.h"
#include "util/numbers.h"
#include "util/text.h"
#include "data/access.h"
#include "estimate/current_estimate.h"

namespace print {

using calc::field;
using util::rtrim;

using namespace util;

namespace {

// Bounds the search for a free name, so that it ends in an error and not in an endless loop.
constexpr int kNameAttempts = 1000;

const char* const kTextCols[10] = {"text1", "text2", "text3", "text4", "text5",
                                   "text6", "text7", "text8", "text9", "text10"};

}  // namespace

std::vector<engine::FieldDef> print_fields() {
    std::vector<engine::FieldDef> f = {
        {"id", 'C', 11, 0}, {"nm", 'N', 3, 0}, {"zag", 'C', 50, 0}, {"amo", 'C', 30, 0},
        {"text1", 'C', 35, 0},
    };
    // kTextCols counts from 0, so column text2 is entry 1.
    for (int i = 2; i <= 10; ++i) f.push_back({kTextCols[i - 1], 'C', 30, 0});
    f.push_back({"text", 'C', 150, 0});
    return f;
}

engine::Result<std::unique_ptr<print_bas>> print_bas::create(const std::string& dir_tmp,
                                                             std::function<std::string()> name_tmp) {
    if (!name_tmp) name_tmp = [] { return data::NAME_TMP(); };
    std::string stem = name_tmp();
    engine::Status last;
    // The stem moves on in the loop's step, so each `continue` below tries a new name.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, stem = estimate::next_stem(stem)) {
        const std::string ali = "P" + stem;
        const std::string path = (std::filesystem::path(dir_tmp) / (ali + ".DBF")).string();
        if (std::filesystem::exists(path)) continue;
        last = engine::Table::create(path, print_fields(), {{"nm", "nm", ""}});
        if (!last) {
            // Another seat may have taken the name between the look and the create.
            if (std::filesystem::exists(path)) continue;
            // The file still does not exist, so the name was not the trouble and further names
            // would not help.
            return last;
        }
        engine::OpenOptions opt;
        opt.mode = engine::OpenMode::exclusive;
        auto table = engine::Table::open(path, opt);
        if (!table) return table.status();
        (void)(*table)->set_order("nm");
        // The constructor is private and out of reach for std::make_unique, hence the plain new.
        std::unique_ptr<print_bas> pb(new print_bas());
        pb->table_ = std::move(*table);
        pb->ali_ = ali;
        pb->file_p_ = path;
        return pb;
    }
    return engine::Status::error(engine::Code::io,
                                 "No free name for a print table in " + dir_tmp);
}

print_bas::~print_bas() {
    if (!table_) return;
    write_held();
    (void)table_->close();
    // The table object goes before its files do: Windows refuses to delete a file that is still
    // open.
    table_.reset();
    // With an error code, remove reports a failure without throwing, which a destructor must not
    // do. A companion file that does not exist is no error either.
    std::error_code ec;
    std::filesystem::path p(file_p_);
    std::filesystem::remove(p, ec);
    // Both spellings are tried because some file systems tell upper from lower case.
    for (const char* ext : {".CDX", ".cdx", ".FPT", ".fpt"}) {
        p.replace_extension(ext);
        std::filesystem::remove(p, ec);
    }
}

// For the 11 wide `id`, a value of 14 bytes keeps its first 11; shorter values pass unchanged.
engine::Value print_bas::cut(const std::string& field, const std::string& value) const {
    const engine::FieldDef* f = table_->field(field);
    return engine::Value(f ? value.substr(0, static_cast<size_t>(f->length)) : value);
}

// A second value for a field replaces the first, so the append in write_held names no field twice.
void print_bas::hold(int field, engine::Value value) const {
    for (auto& [f, v] : held_)
        if (f == field) {
            v = std::move(value);
            return;
        }
    held_.emplace_back(field, std::move(value));
}

// Const, with the held state mutable, so that error() can write the line before it gives the
// status.
void print_bas::write_held() const {
    if (!holding_) return;
    holding_ = false;
    // After an earlier failure the line is dropped; its values stay in held_ until zap_print_rp
    // clears them.
    if (!error_) return;
    // The line goes in whole or not at all: no blank or half-filled line in the printout.
    std::vector<std::pair<std::string, engine::Value>> values;
    values.reserve(held_.size());
    for (auto& [f, v] : held_) values.emplace_back(table_->fields()[static_cast<size_t>(f)].name, v);
    held_.clear();
    error_ = table_->append(values);
}

engine::Status print_bas::put(const std::string& field, const std::string& value) {
    const int i = table_->field_index(field);
    if (i < 0) return engine::Status::error(engine::Code::not_found, "No field " + field + " in " + file_p_);
    // A held line changes in memory only, so a write failure shows up at the later append.
    // Otherwise the record the table stands on is changed at once.
    if (holding_) {
        hold(i, cut(field, value));
        return engine::Status::ok();
    }
    return table_->replace(field, cut(field, value));
}

// The line before is written first, and if that fails this one does not begin.
void print_bas::new_pnam(const std::string& new_id, int new_nm) {
    write_held();
    if (!error_) return;
    holding_ = true;
    hold(table_->field_index("id"), cut("id", new_id));
    hold(table_->field_index("nm"), engine::Value(static_cast<double>(new_nm)));
}

engine::Status print_bas::set(const std::string& field, const std::string& value) {
    // A status is true when it is ok, here and in the rest of the class. An unknown field name is
    // kept as a failure too, and stops the lines after it.
    if (error_) error_ = put(field, value);
    return error_;
}

void print_bas::new_plist(const std::string& last_txt, const std::string& new_id,
                          Col last_zag, Col last_amo, Col last_t1, Col last_t2,
                          Col last_t3, Col last_t4, Col last_t5, Col last_t6,
                          Col last_t7, Col last_t8, Col last_t9, Col last_t10) {
    if (!error_) return;
    // With no line held and the table at its end, the collected values have no line to go to and
    // are dropped without an error.
    std::vector<std::pair<std::string, engine::Value>> values;
    if (!last_txt.empty()) values.emplace_back("text", cut("text", last_txt));
    if (last_zag) values.emplace_back("zag", cut("zag", *last_zag));
    if (last_amo) values.emplace_back("amo", cut("amo", *last_amo));
    const Col* cols[10] = {&last_t1, &last_t2, &last_t3, &last_t4, &last_t5,
                           &last_t6, &last_t7, &last_t8, &last_t9, &last_t10};
    for (int i = 0; i < 10; ++i)
        if (*cols[i]) values.emplace_back(kTextCols[i], cut(kTextCols[i], **cols[i]));
    if (holding_) {
        // The line not yet written takes them: it goes in with them, in one append.
        for (auto& [f, v] : values) hold(table_->field_index(f), std::move(v));
    } else if (!table_->eof()) {
        // A line already written (its lines were read meanwhile): one write for all of them.
        if (!values.empty()) error_ = table_->replace(values);
        if (!error_) return;
    }
    // 999 is the largest whole number the three-digit `nm` can hold, so such a line sorts after
    // those with smaller numbers.
    if (!new_id.empty()) new_pnam(new_id, 999);
}

// The held line is thrown away, not written. error_ takes the status of the zap itself, so a zap
// that fails keeps the table blocked.
engine::Status print_bas::zap_print_rp() {
    holding_ = false;
    held_.clear();
    error_ = table_->zap();
    return error_;
}

PrintLine print_bas::current() {
    write_held();
    PrintLine l;
    // At the end of the table the line comes back with empty texts and `nm` 0.
    if (table_->eof()) return l;
    l.id = rtrim(field(*table_, "id").text());
    l.nm = field(*table_, "nm").integer();
    l.zag = rtrim(field(*table_, "zag").text());
    l.amo = rtrim(field(*table_, "amo").text());
    for (int i = 0; i < 10; ++i) l.t[static_cast<size_t>(i)] = rtrim(field(*table_, kTextCols[i]).text());
    l.text = rtrim(field(*table_, "text").text());
    return l;
}

std::vector<PrintLine> print_bas::lines() {
    // Read in record order, a chunk at a time, then sorted by `nm`: lines of one number
    // keep the order they were written in (record order).
    write_held();
    std::vector<std::pair<uint32_t, PrintLine>> rows;
    // The scan moves the table, so the position is kept and restored: new_plist and set may still
    // change the current record afterwards.
    const uint32_t here = table_->recno();
    engine::Status st = table_->scan([&] {
        rows.emplace_back(table_->recno(), current());
        return true;
    });
    // Only an ok status is replaced, so the first failure is the one kept.
    if (!st && error_) error_ = st;
    // Records 1, 2 and 3 with `nm` 5, 2 and 5 come out as 2, 1, 3. Comparing record numbers on a
    // tie makes this independent of the order in which the scan delivers them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.nm != b.second.nm ? a.second.nm < b.second.nm : a.first < b.first;
    });
    (void)table_->go_to(here);
    std::vector<PrintLine> out;
    out.reserve(rows.size());
    for (auto& r : rows) out.push_back(std::move(r.second));
    return out;
}

}  // namespace print
