#pragma once
// A reference grid's rows: a table shown in one tag's order (its filter applied, and
// optionally only the keys that begin with a prefix), read a block of rows at a time as the
// grid asks for them, so that a table of a million records costs what the screen shows.
// The engine finds rows by position through the tag's entry counts.
//
// The table stays the caller's (opened through the access layer); the model sets the
// table's order to its tag before each read, and moves the current record only when told
// to (go_row). What another seat writes shows after refresh() or reread().

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "engine/status.h"
#include "engine/table.h"
#include "util/row_model.h"

namespace estimate {

struct TableColumn {
    std::string field;    // a field of the table (any case)
    std::string caption;  // the column's header
    // The cell's text for a value; empty: text without its trailing blanks, numbers with
    // the field's decimals, dates "dd.mm.yyyy", date-times "dd.mm.yyyy hh:mm", logicals
    // "T"/"F".
    std::function<std::string(const engine::Value&)> format;
    // A cell worked out of several fields of the row, in place of one field's value: such a
    // column needs no `field`, and aligns as `computed_align` says.
    std::function<std::string(const engine::Table::Row&)> compute{};
    util::Align computed_align = util::Align::left;
};

class TableRowModel : public util::RowModel {
public:
    // Rows are fetched `block_rows` at a time and at most `cached_blocks` blocks are kept.
    // A column whose field the table does not have shows nothing and is reported by
    // refresh().
    TableRowModel(engine::Table& table, std::string tag, std::vector<TableColumn> columns, int block_rows = 64,
                  int cached_blocks = 8);

    // Counts the rows again and forgets the cached ones (observers are told of a reset).
    engine::Status refresh();
    // The same, but when the count is as it was the observers are told only that every row
    // changed, so that a grid keeps its place and selection.
    engine::Status reread();
    // Shows only the keys that begin with `prefix` ("" for all); refreshes.
    engine::Status set_prefix(std::string prefix);

    int row_count() const override { return rows_; }
    int column_count() const override { return int(columns_.size()); }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;
    util::Align align(int column) const override;

    // The record shown in a row (0 when the row cannot be read).
    uint32_t recno(int row) const;
    // The row where a seek of `prefix` would land (row_count() when every key sorts
    // before it): where a grid scrolls to find a key.
    engine::Result<int> row_of_key(const std::string& prefix);
    // The row of the table's current record (row_count() at EOF).
    engine::Result<int> row_of_current();
    // Makes the record of a row the table's current record.
    engine::Status go_row(int row);

    // The last read that failed (a cell then shows nothing); ok when none did.
    const engine::Status& last_error() const { return error_; }
    // Blocks read since the model was made: what a grid costs.
    long blocks_read() const { return blocks_read_; }

private:
    struct Block {
        int first = 0;
        std::vector<engine::Table::Row> rows;
    };
    // The first key's position and the number of rows; 0 and 0 when they cannot be read.
    engine::Status count_rows(uint32_t& base, int& rows) const;
    const engine::Table::Row* row_at(int row) const;
    std::string text_of(int column, const engine::Value& v) const;

    engine::Table& table_;
    std::string tag_, prefix_;
    std::vector<TableColumn> columns_;
    std::vector<int> field_of_;  // the field index of each column, -1 when there is none
    int block_rows_, cached_blocks_;
    int rows_ = 0;
    uint32_t base_ = 0;  // the position of row 0 among the tag's keys
    mutable std::list<Block> cache_;  // most recently used first
    mutable engine::Status error_;
    mutable long blocks_read_ = 0;
};

}  // namespace estimate
