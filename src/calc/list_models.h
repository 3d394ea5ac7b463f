#pragma once
// The lists of the estimate and tool windows as row models: their columns, header captions
// (a caption over a code or weekday column spans it), hidden columns, cell texts and marks.
// Each list's owner keeps its model current; the window shows it through the one adapter.

#include <string>
#include <vector>

#include "util/row_model.h"

namespace calc {

using ListRows = std::vector<std::vector<std::string>>;

// A list of texts with its columns set up: one caption per shown column, a caption that
// covers the columns after it up to the next caption (hidden ones aside), hidden columns.
// `captions` holds one entry per column: "" continues the caption before it.
class ListModel : public util::TextRowModel {
public:
    ListModel(std::vector<std::string> captions, std::vector<int> hidden_columns,
              std::vector<util::Align> aligns = {});
};

// The route list: twelve columns; "Sun" and "Sat" in red in the two weekday columns.
class RouteListModel : public ListModel {
public:
    RouteListModel();
    util::CellMark mark(int row, int column) const override;
};

// The Cargo window's two lists (route points that load or discharge, and the cargoes) and
// the Distances window's chain; their windows fill them.
ListModel cargo_ports_model();
ListModel cargo_list_model();
ListModel distance_chain_model();

// A list of texts as a model's rows.
template <typename Rows>
ListRows list_rows(const Rows& rows) {
    ListRows out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.emplace_back(r.begin(), r.end());
    return out;
}

}  // namespace calc
