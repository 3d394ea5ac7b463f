#pragma once
// The rows of a reference table in its order as the browser opened it, as a grid shows
// them: the table's row model (rows found by position through the tag's entry counts, read
// a block at a time as the grid asks) with the references' columns, numbers to their
// field's width and dates day first. Another seat's changes show at the next `reread`.

#include <string>
#include <vector>

#include "calc/emissions.h"
#include "engine/table.h"
#include "estimate/table_rows.h"
#include "reference/catalogue.h"

namespace reference {

class TableRows : public estimate::TableRowModel {
public:
    TableRows(engine::Table& table, const std::vector<Column>& columns);

    // The characters the field of a column holds; 0 for a column worked out of others.
    int width(int column) const;

private:
    std::vector<int> widths_;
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
