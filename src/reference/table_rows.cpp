#include "reference/table_rows.h"

#include <cstdio>

#include "util/numbers.h"
#include "util/text.h"

namespace reference {

namespace {

constexpr int kWindowRows = 64;

std::string hours(double h) { return util::fmt(h, 2, 0); }

// The text a grid shows for a value of a field.
std::string value_cell(const engine::FieldDef& f, const engine::Value& v) {
    switch (f.type) {
    case 'C': return util::rtrim(v.text());
    case 'N':
    case 'F':
    case 'I': return util::fmt(v.number(), f.length, f.decimals);
    case 'D':
    case 'T': return date_cell(v.date());
    case 'L': return v.logical() ? "T" : "F";
    default: return v.text();
    }
}

}  // namespace

std::string co2e_cell(const calc::EmissionFactors& f) { return util::fmt(f.co2e(), 9, 5); }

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
    return v ? value_cell(*f, *v) : std::string();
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
    if (column < 0 || column >= column_count()) return util::Align::left;
    if (columns_[column].kind == ColumnKind::co2e) return util::Align::right;
    if (columns_[column].kind != ColumnKind::field) return util::Align::left;
    const engine::FieldDef* f = table_.field(columns_[column].field);
    return f && (f->type == 'N' || f->type == 'F' || f->type == 'I') ? util::Align::right : util::Align::left;
}

int TableRows::width(int column) const {
    if (column < 0 || column >= column_count() || columns_[column].field.empty()) return 0;
    const engine::FieldDef* f = table_.field(columns_[column].field);
    return f ? f->length : 0;
}

std::string TableRows::row_cell(const engine::Table::Row& row, int column) const {
    auto value = [&](const std::string& field) -> std::pair<const engine::FieldDef*, engine::Value> {
        const int i = table_.field_index(field);
        if (i < 0 || i >= static_cast<int>(row.values.size())) return {nullptr, {}};
        return {&table_.fields()[static_cast<size_t>(i)], row.values[static_cast<size_t>(i)]};
    };
    const Column& c = columns_[static_cast<size_t>(column)];
    if (c.kind == ColumnKind::terms_period) {
        return util::pad_right(util::rtrim(value("exd_from").second.text()), 3) + "(" +
               hours(value("exh_from").second.number()) + ") - " +
               util::pad_right(util::rtrim(value("exd_to").second.text()), 3) + "(" +
               hours(value("exh_to").second.number()) + ")";
    }
    if (c.kind == ColumnKind::co2e)
        return co2e_cell({value("co2").second.number(), value("ch4").second.number(), value("n2o").second.number()});
    if (c.kind == ColumnKind::yes_blank) return value(c.field).second.logical() ? "Yes" : "";
    const auto [f, v] = value(c.field);
    return f ? value_cell(*f, v) : std::string();
}

bool TableRows::go_row(int row) {
    if (row < 0 || row >= count_) return false;
    return table_.go_position(static_cast<uint32_t>(row)) && !table_.eof();
}

int TableRows::row_of_current() {
    if (table_.eof()) return -1;
    auto pos = table_.position();
    if (!pos || static_cast<int>(*pos) >= count_) return -1;
    return static_cast<int>(*pos);
}

void TableRows::fill(int row) const {
    cache_.clear();
    cache_first_ = std::max(0, row - kWindowRows / 4);
    auto rows = table_.rows(static_cast<uint32_t>(cache_first_), kWindowRows);
    if (!rows) return;
    for (const auto& r : *rows) {
        std::vector<std::string> cells;
        for (int c = 0; c < column_count(); ++c) cells.push_back(row_cell(r, c));
        cache_.push_back(std::move(cells));
    }
}

std::string TableRows::cell(int row, int column) const {
    if (row < 0 || row >= count_ || column < 0 || column >= column_count()) return "";
    if (row < cache_first_ || row >= cache_first_ + static_cast<int>(cache_.size())) fill(row);
    const int i = row - cache_first_;
    if (i < 0 || i >= static_cast<int>(cache_.size())) return "";
    return cache_[static_cast<size_t>(i)][static_cast<size_t>(column)];
}

void TableRows::reread() {
    auto n = table_.count();
    const int now = n ? static_cast<int>(*n) : 0;
    cache_.clear();
    cache_first_ = 0;
    if (now != count_) {
        begin_reset();
        count_ = now;
        end_reset();
    } else if (count_ > 0) {
        notify_changed(0, count_ - 1);
    }
}

}  // namespace reference
