/*
 * Maps grid rows onto positions in a tag's key order: row 0 stands at `base_`, and row n at
 * `base_` + n. refresh and reread measure that window, and cell and recno then fetch records
 * through row_at, which keeps a small cache of blocks. The window and the cached blocks are a
 * snapshot, so they are renewed together. Set a prefix or call refresh before reading, since a new
 * model has no rows.
 */
#include "estimate/table_rows.h"

#include <algorithm>

#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"

namespace estimate {

TableRowModel::TableRowModel(engine::Table& table, std::string tag, std::vector<TableColumn> columns, int block_rows,
                             int cached_blocks)
    : table_(table),
      tag_(std::move(tag)),
      columns_(std::move(columns)),
      block_rows_(std::max(1, block_rows)),
      cached_blocks_(std::max(1, cached_blocks)) {
    // Field indexes are looked up once here, so later reads need no search by name; a negative
    // index marks a column without a field.
    for (auto& c : columns_) field_of_.push_back(table_.field_index(c.field));
}

// Works on the caller's variables rather than the members, so that reread can compare the new
// window with the old one. Both start at 0 and stay so when a step fails.
engine::Status TableRowModel::count_rows(uint32_t& base, int& rows) const {
    base = 0;
    rows = 0;
    engine::Status s = table_.set_order(tag_);
    for (size_t i = 0; s && i < columns_.size(); ++i)
        if (field_of_[i] < 0 && !columns_[i].compute)
            s = engine::Status::error(engine::Code::not_found,
                                      "no field " + columns_[i].field + " in " + table_.path());
    if (!s) return s;
    auto from = prefix_.empty() ? engine::Result<uint32_t>(0u) : table_.key_position(prefix_);
    auto n = prefix_.empty() ? table_.count() : table_.count_prefix(prefix_);
    if (!from) return from.status();
    if (!n) return n.status();
    base = *from;
    // Rows are counted in int, so a larger count is cut to INT32_MAX.
    rows = int(std::min<uint32_t>(*n, uint32_t(INT32_MAX)));
    return s;
}

engine::Status TableRowModel::refresh() {
    begin_reset();
    cache_.clear();
    error_ = count_rows(base_, rows_);
    end_reset();
    return error_;
}

engine::Status TableRowModel::reread() {
    uint32_t base = 0;
    int rows = 0;
    const engine::Status s = count_rows(base, rows);
    // Emptied before observers are told, so that the cells they ask for again come from the table.
    cache_.clear();
    // An equal count is not enough. If 3 rows start at position 10 and a key is added before them,
    // the count stays 3 but the base becomes 11, so the rows need the full reset.
    if (rows == rows_ && base == base_) {
        error_ = s;
        if (rows_ > 0) notify_changed(0, rows_ - 1);
        return s;
    }
    begin_reset();
    base_ = base;
    rows_ = rows;
    error_ = s;
    end_reset();
    return s;
}

engine::Status TableRowModel::set_prefix(std::string prefix) {
    prefix_ = std::move(prefix);
    return refresh();
}

std::string TableRowModel::header(int column) const {
    return column >= 0 && size_t(column) < columns_.size() ? columns_[size_t(column)].caption : std::string();
}

const engine::Table::Row* TableRowModel::row_at(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    // Rounds down to the start of the block: with 64 rows a block, row 130 gives 128. If there are
    // 150 rows, that last block asks for just 22.
    const int first = row / block_rows_ * block_rows_;
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first != first) continue;
        // Moves the block to the front without copying its rows, which keeps the list in order of
        // use.
        cache_.splice(cache_.begin(), cache_, it);
        const auto& rows = cache_.front().rows;
        return size_t(row - first) < rows.size() ? &rows[size_t(row - first)] : nullptr;
    }
    // The cursor of the caller's table is left alone: rows() does not move it.
    engine::Status s = table_.set_order(tag_);
    auto got = s ? table_.rows(base_ + uint32_t(first), uint32_t(std::min(block_rows_, rows_ - first)))
                 : engine::Result<std::vector<engine::Table::Row>>(s);
    // Failed attempts count too. A failure leaves nothing in the cache, so the next request for
    // the row tries again.
    ++blocks_read_;
    if (!got) {
        error_ = got.status();
        return nullptr;
    }
    cache_.push_front({first, std::move(*got)});
    // Drops the least recently used block. A row pointer handed out earlier may point into it, so
    // callers should finish with a pointer before asking for another row.
    if (int(cache_.size()) > cached_blocks_) cache_.pop_back();
    const auto& rows = cache_.front().rows;
    return size_t(row - first) < rows.size() ? &rows[size_t(row - first)] : nullptr;
}

std::string TableRowModel::text_of(int column, const engine::Value& v) const {
    const TableColumn& c = columns_[size_t(column)];
    if (c.format) return c.format(v);
    const engine::FieldDef& f = table_.fields()[size_t(field_of_[size_t(column)])];
    switch (f.type) {
    case 'N':
    case 'F': return util::fmt_trim(v.number(), f.decimals);
    // Goes through a 64-bit integer so that the text has no decimal part.
    case 'I': return std::to_string(int64_t(v.number()));
    case 'D': return util::date_text(v.date());
    case 'T': return util::datetime_text(v.datetime());
    case 'L': return v.is_logical() ? (v.logical() ? "T" : "F") : "";
    default: return util::rtrim(v.text());
    }
}

std::string TableRowModel::cell(int row, int column) const {
    if (column < 0 || size_t(column) >= columns_.size()) return {};
    const TableColumn& c = columns_[size_t(column)];
    // A computed column may have no field, so only plain columns are turned away here.
    if (!c.compute && field_of_[size_t(column)] < 0) return {};
    const engine::Table::Row* r = row_at(row);
    if (!r) return {};
    if (c.compute) return c.compute(*r);
    return text_of(column, r->values[size_t(field_of_[size_t(column)])]);
}

util::Align TableRowModel::align(int column) const {
    if (column < 0 || size_t(column) >= columns_.size()) return util::Align::left;
    if (columns_[size_t(column)].compute) return columns_[size_t(column)].computed_align;
    if (field_of_[size_t(column)] < 0) return util::Align::left;
    const char type = table_.fields()[size_t(field_of_[size_t(column)])].type;
    return type == 'N' || type == 'F' || type == 'I' ? util::Align::right : util::Align::left;
}

uint32_t TableRowModel::recno(int row) const {
    const engine::Table::Row* r = row_at(row);
    return r ? r->recno : 0;
}

engine::Result<int> TableRowModel::row_of_key(const std::string& prefix) {
    if (auto s = table_.set_order(tag_); !s) return s;
    auto pos = table_.key_position(prefix);
    if (!pos) return pos.status();
    // Tested before the subtraction, which is unsigned and would wrap round to a huge row. With
    // base 10 and 3 rows, position 7 gives row 0, 11 gives row 1, and 20 is held to 3, one past
    // the last row.
    if (*pos < base_) return 0;
    return int(std::min<uint32_t>(*pos - base_, uint32_t(rows_)));
}

// Clamps to the window as row_of_key does, so a current record outside the prefix gives row 0 or
// the row count, not a row that shows it.
engine::Result<int> TableRowModel::row_of_current() {
    if (auto s = table_.set_order(tag_); !s) return s;
    auto pos = table_.position();
    if (!pos) return pos.status();
    if (*pos < base_) return 0;
    return int(std::min<uint32_t>(*pos - base_, uint32_t(rows_)));
}

engine::Status TableRowModel::go_row(int row) {
    if (auto s = table_.set_order(tag_); !s) return s;
    // Checked against the last count, so a row beyond the shown window cannot move the cursor to a
    // key outside the prefix.
    if (row < 0 || row >= rows_)
        return engine::Status::error(engine::Code::invalid, "no row " + std::to_string(row) + " in " + table_.path());
    return table_.go_position(base_ + uint32_t(row));
}

}  // namespace estimate
