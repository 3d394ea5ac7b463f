#pragma once
// Every table's field layout and index tags, in one place. The catalogue creates tables
// from it, `kovran-data init` lays out a data directory with it, and the seed loader, the
// upgrades and the estimate code read field names and widths from it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"

namespace data {

// What the catalogue does when a table's file is missing.
enum class WhenMissing {
    ask,            // "<path> Not Found ... Quit ? "
    create,         // created empty with its tags
    copy_template,  // the yearly port-expense tables: a copy of "portexp.dbf"
};

struct TableLayout {
    std::string logical;  // the catalogue's logical name, upper case; "" outside the catalogue
    std::string file;     // file name in the data (or temporary) directory, e.g. "estvww.dbf"
    std::vector<engine::FieldDef> fields;
    std::vector<engine::TagDef> tags;  // the primary tag first; empty: record order only
    WhenMissing when_missing = WhenMissing::ask;

    // The file name without its extension: the table's default alias.
    std::string stem() const;
    const engine::FieldDef* field(std::string_view name) const;
    const engine::TagDef* primary_tag() const { return tags.empty() ? nullptr : &tags.front(); }
};

// Width of the stored estimate's name. Proposed names reach 85 characters (vessel, cargo and
// two ports of 20 each, 5 of separators); a few more leave room for a typed suffix.
inline constexpr int kNameEstWidth = 90;
// A counter code: 4 raw bytes.
inline constexpr int kCodeWidth = 4;

// The catalogue's entries in their order, the yearly port-expense tables excepted.
const std::vector<TableLayout>& catalogue_tables();

// The entry of a logical name (any case), "PEXP" followed by a 4-digit year included;
// nothing for a name the catalogue does not know.
std::optional<TableLayout> catalogue_entry(std::string_view logical);

// A yearly port-expense table ("PEXP2024", file "PEXP2024.dbf"): the template's fields and
// the tags `d_kodvoy` and `d_port`.
TableLayout port_expenses_table(int year);
// The template "portexp.dbf" that the yearly tables are copied from (no tags).
const TableLayout& portexp_template();
// The counters table ACC_INF, opened by file name, without index.
const TableLayout& counters_table();
// The working tables of the current estimate (files named by the caller, in the temporary
// directory): the route points and the cargoes, each with the tag `num_point`. Their fields
// are those of the stored tables "ESTPORT" and "ESTCARGO".
const TableLayout& route_points_table();
const TableLayout& cargoes_table();

// Every table a data directory must hold: the catalogue's, ACC_INF and the template.
std::vector<TableLayout> data_directory_tables();

// A table of the data directory by logical name or by file stem (any case), yearly
// port-expense tables included: what `kovran-data` accepts as TABLE.
std::optional<TableLayout> find_data_table(std::string_view name);

}  // namespace data
