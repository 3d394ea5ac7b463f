/*
 * Turns column descriptions into functions that make the text of a cell, and hands them to the
 * base row model together with the table's order. A plain column formats its value by the field's
 * type; a computed one reads the fields it needs from the row by position. field_cell applies the
 * same formatting to the current record, so a single value reads as it does in the grid.
 */
#include "reference/table_rows.h"

#include <cstdio>

#include "util/numbers.h"
#include "util/text.h"

namespace reference {

namespace {

std::string hours(double h) { return util::fmt(h, 2, 0); }

// The text a grid shows for a value of a field.
std::string value_cell(const engine::FieldDef& f, const engine::Value& v) {
    // Numbers take their width and decimals from the field's definition: 12.5 in a field with two
    // decimals shows as 12.50. A 'T' value shows its date without the time.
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
    // Day, month and a four-digit year take ten characters and the closing zero, within the
    // sixteen here.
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

namespace {

// The value of a field in a row read by the grid; the empty value when the table has no
// such field.
engine::Value value_in(const engine::Table::Row& row, int field) {
    // A position outside the row, negative ones included, gives an empty value, so a computed
    // column can still show its other parts.
    return field >= 0 && field < static_cast<int>(row.values.size()) ? row.values[static_cast<size_t>(field)]
                                                                      : engine::Value();
}

estimate::TableColumn table_column(const engine::Table& table, const Column& c) {
    estimate::TableColumn out{c.field, c.header, {}, {}, util::Align::left};
    // Positions are looked up once for each column and captured by value below, so making a cell
    // needs no search by field name.
    auto at = [&table](const char* field) { return table.field_index(field); };
    switch (c.kind) {
    case ColumnKind::terms_period:
        out.compute = [from_d = at("exd_from"), from_h = at("exh_from"), to_d = at("exd_to"),
                       to_h = at("exh_to")](const engine::Table::Row& r) {
            // Days are padded to three characters to keep the brackets in line: SAT 12 to MON 17
            // reads "SAT(12) - MON(17)".
            return util::pad_right(util::rtrim(value_in(r, from_d).text()), 3) + "(" +
                   hours(value_in(r, from_h).number()) + ") - " +
                   util::pad_right(util::rtrim(value_in(r, to_d).text()), 3) + "(" + hours(value_in(r, to_h).number()) +
                   ")";
        };
        break;
    case ColumnKind::co2e:
        out.compute = [co2 = at("co2"), ch4 = at("ch4"), n2o = at("n2o")](const engine::Table::Row& r) {
            return co2e_cell({value_in(r, co2).number(), value_in(r, ch4).number(), value_in(r, n2o).number()});
        };
        out.computed_align = util::Align::right;
        break;
    case ColumnKind::yes_blank:
        out.compute = [field = table.field_index(c.field)](const engine::Table::Row& r) {
            return value_in(r, field).logical() ? std::string("Yes") : std::string();
        };
        break;
    case ColumnKind::field:
        if (const engine::FieldDef* f = table.field(c.field))
            out.format = [f = *f](const engine::Value& v) { return value_cell(f, v); };
        else  // a field this table lacks shows nothing, and the rest of the grid stays
            out.compute = [](const engine::Table::Row&) { return std::string(); };
        break;
    }
    return out;
}

std::vector<estimate::TableColumn> table_columns(const engine::Table& table, const std::vector<Column>& columns) {
    std::vector<estimate::TableColumn> out;
    for (const auto& c : columns) out.push_back(table_column(table, c));
    return out;
}

}  // namespace

// The base receives the order in force at this moment, so the table's order must be set before the
// rows are made.
TableRows::TableRows(engine::Table& table, const std::vector<Column>& columns)
    : estimate::TableRowModel(table, table.order(), table_columns(table, columns)) {
    // One width is added for each column, in the order of the columns, because width() finds it by
    // the column's number. A column without a field, or with one the table lacks, gets 0.
    for (const auto& c : columns) {
        const engine::FieldDef* f = c.field.empty() ? nullptr : table.field(c.field);
        widths_.push_back(f ? f->length : 0);
    }
    (void)refresh();
}

int TableRows::width(int column) const {
    return column >= 0 && column < static_cast<int>(widths_.size()) ? widths_[static_cast<size_t>(column)] : 0;
}

}  // namespace reference
