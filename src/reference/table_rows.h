#pragma once
// The rows of a table in its current order, as a grid shows them: the count, and the cells
// of the rows on the screen only, read when the grid asks for them and kept for a moment in
// a small window of rows. Rows are found by their position through the engine's grid
// access (the tag's entry counts), so nothing is copied of the rest of the table and a grid
// over a million records opens and scrolls as fast as over a hundred. Another seat's
// changes show at the next `reread`.

#include <cstdint>
#include <string>
#include <vector>

#include "calc/emissions.h"
#include "engine/table.h"
#include "reference/catalogue.h"
#include "util/row_model.h"

namespace reference {

class TableRows : public util::RowModel {
public:
    TableRows(engine::Table& table, std::vector<Column> columns);

    int row_count() const override { return count_; }
    int column_count() const override { return static_cast<int>(columns_.size()); }
    std::string header(int column) const override;
    std::string cell(int row, int column) const override;
    util::Align align(int column) const override;
    // The characters the field of a column holds; 0 for a column worked out of others.
    int width(int column) const;

    // Puts the table on the record of a row; false when there is no such row.
    bool go_row(int row);
    // The row of the table's current record; -1 at the end of the table. The table stays on
    // that record.
    int row_of_current();
    // Counts again and forgets the rows read; tells the grid what changed.
    void reread();
private:
    void fill(int row) const;
    std::string row_cell(const engine::Table::Row& row, int column) const;

    engine::Table& table_;
    std::vector<Column> columns_;
    int count_ = 0;
    // A window of rows read last.
    mutable int cache_first_ = 0;
    mutable std::vector<std::vector<std::string>> cache_;
};

// The text a grid shows for a field of the current record: text as stored, numbers to the
// field's width and decimals, dates day first.
std::string field_cell(const engine::Table& table, const std::string& field);
// A fuel type's CO2 equivalent per tonne as the fuel types show it, to the decimals of its
// finest factor, so that nothing of the factors is hidden.
std::string co2e_cell(const calc::EmissionFactors& factors);
// A date as the program shows it: day first, "05.03.2024"; "" for the empty date.
std::string date_cell(engine::Date date);

}  // namespace reference
