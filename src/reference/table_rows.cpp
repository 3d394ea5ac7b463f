#include "reference/table_rows.h"

#include <cstdio>
#include <cstdlib>

#include "util/numbers.h"
#include "util/text.h"

namespace reference {

namespace {

constexpr int kWindowRows = 64;

std::string hours(double h) { return util::fmt(h, 2, 0); }

}  // namespace

std::string date_cell(engine::Date d) {
    if (d.empty()) return "";
    int y = 0, m = 0, day = 0;
    d.to_ymd(y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, m, y);
    return buf;
}

std::string field_cell(const engine::Table& table, const std::string& field) {
    const engine::FieldDef* f = table.field(field);
    if (!f) return "";
    auto v = table.get(field);
    if (!v) return "";
    switch (f->type) {
    case 'C': {
        auto raw = table.get_raw(field);
        return raw ? util::rtrim(*raw) : std::string();
    }
    case 'N':
    case 'F':
    case 'I': return util::fmt(v->number(), f->length, f->decimals);
    case 'D': return date_cell(v->date());
    case 'T': return date_cell(v->date());
    case 'L': return v->logical() ? "T" : "F";
    default: return v->text();
    }
}

TableRows::TableRows(engine::Table& table, std::vector<Column> columns)
    : table_(table), columns_(std::move(columns)) {
    auto n = table_.count();
    count_ = n ? static_cast<int>(*n) : 0;
}

std::string TableRows::header(int column) const {
    return column >= 0 && column < column_count() ? columns_[column].header : std::string();
}

util::Align TableRows::align(int column) const {
    if (column < 0 || column >= column_count() || columns_[column].kind != ColumnKind::field) return util::Align::left;
    const engine::FieldDef* f = table_.field(columns_[column].field);
    return f && (f->type == 'N' || f->type == 'F' || f->type == 'I') ? util::Align::right : util::Align::left;
}

std::string TableRows::cell_of_current(int column) const {
    const Column& c = columns_[column];
    if (c.kind == ColumnKind::terms_period) {
        auto num = [this](const char* f) {
            auto v = table_.get(f);
            return v ? v->number() : 0.0;
        };
        return util::pad_right(field_cell(table_, "exd_from"), 3) + "(" + hours(num("exh_from")) + ") - " +
               util::pad_right(field_cell(table_, "exd_to"), 3) + "(" + hours(num("exh_to")) + ")";
    }
    return field_cell(table_, c.field);
}

bool TableRows::seek_position(int64_t pos) {
    if (pos < 0 || pos >= count_) return false;
    // From the nearest known place: the top, the bottom or the last position reached.
    int64_t from = 0;
    int64_t dist = pos;
    int start = 0;  // 0 top, 1 bottom, 2 anchor
    if (count_ - 1 - pos < dist) {
        dist = count_ - 1 - pos;
        from = count_ - 1;
        start = 1;
    }
    if (anchor_pos_ >= 0 && std::llabs(pos - anchor_pos_) < dist) {
        from = anchor_pos_;
        start = 2;
    }
    engine::Status st;
    if (start == 0) st = table_.go_top();
    else if (start == 1) st = table_.go_bottom();
    else {
        st = table_.go_to(anchor_recno_);
        if (st && table_.deleted()) {
            anchor_pos_ = -1;
            return seek_position(pos);
        }
    }
    if (!st) return false;
    if (pos != from) st = table_.skip(pos - from);
    if (!st || table_.eof() || table_.bof()) {
        anchor_pos_ = -1;
        return false;
    }
    anchor_pos_ = pos;
    anchor_recno_ = table_.recno();
    return true;
}

bool TableRows::go_row(int row) { return seek_position(row); }

int TableRows::row_of_current() {
    if (table_.eof()) return -1;
    const uint32_t rec = table_.recno();
    if (anchor_pos_ >= 0 && anchor_recno_ == rec) return static_cast<int>(anchor_pos_);
    // Counted from the top in the order: the place of a record in a tag is not kept.
    int64_t pos = 0;
    for (auto st = table_.go_top(); st && !table_.eof(); st = table_.skip(1), ++pos) {
        if (table_.recno() == rec) {
            anchor_pos_ = pos;
            anchor_recno_ = rec;
            return static_cast<int>(pos);
        }
    }
    return -1;
}

void TableRows::fill(int row) const {
    auto* self = const_cast<TableRows*>(this);
    const uint32_t keep = table_.recno();
    cache_.clear();
    cache_first_ = std::max(0, row - kWindowRows / 4);
    if (self->seek_position(cache_first_)) {
        for (int r = cache_first_; r < count_ && static_cast<int>(cache_.size()) < kWindowRows; ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < column_count(); ++c) cells.push_back(cell_of_current(c));
            cache_.push_back(std::move(cells));
            if (r + 1 < count_ && !(table_.skip(1) && !table_.eof())) break;
        }
        // The walk left the table further on; the anchor stays at the window's first row.
    }
    (void)table_.go_to(keep);
}

std::string TableRows::cell(int row, int column) const {
    if (row < 0 || row >= count_ || column < 0 || column >= column_count()) return "";
    if (row < cache_first_ || row >= cache_first_ + static_cast<int>(cache_.size())) fill(row);
    const int i = row - cache_first_;
    if (i < 0 || i >= static_cast<int>(cache_.size())) return "";
    return cache_[i][column];
}

void TableRows::reread() {
    auto n = table_.count();
    const int now = n ? static_cast<int>(*n) : 0;
    cache_.clear();
    cache_first_ = 0;
    anchor_pos_ = -1;
    if (now != count_) {
        begin_reset();
        count_ = now;
        end_reset();
    } else if (count_ > 0) {
        notify_changed(0, count_ - 1);
    }
}

}  // namespace reference
