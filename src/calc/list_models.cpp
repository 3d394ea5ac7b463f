/*
 * Sets up the row models of the route, cargo and distance lists from three parallel descriptions:
 * one caption per column, the indexes of hidden columns, and one alignment per column. ListModel
 * turns empty captions into header spans, and the factory functions and RouteListModel only supply
 * the columns. Rows are filled in later by each model's owner.
 */
#include "calc/list_models.h"

#include <algorithm>

#include "calc/route.h"

namespace calc {

namespace {

using util::Align;

// A caption spans the columns after it that have none, passing over hidden ones.
std::vector<util::HeaderSpan> spans_of(const std::vector<std::string>& captions, const std::vector<int>& hidden) {
    auto is_hidden = [&](int c) { return std::find(hidden.begin(), hidden.end(), c) != hidden.end(); };
    std::vector<util::HeaderSpan> spans;
    const int n = static_cast<int>(captions.size());
    for (int c = 0; c < n; ++c) {
        if (captions[c].empty() || is_hidden(c)) continue;
        // A hidden column ends the run even when its caption is empty. In the cargo ports list "L
        // / D  Rate" at 5 takes in column 6 and gives the span {5, 2}, while "Currency" at 9 gets
        // none because column 10 is hidden.
        int end = c + 1;
        while (end < n && captions[end].empty() && !is_hidden(end)) ++end;
        if (end - c > 1) spans.push_back({c, end - c, captions[c]});
    }
    return spans;
}

}  // namespace

ListModel::ListModel(std::vector<std::string> captions, std::vector<int> hidden_columns,
                     std::vector<util::Align> aligns)
    : util::TextRowModel(captions, std::move(aligns)) {
    // `captions` was copied into the base, not moved, because it is read again here;
    // `hidden_columns` must be read before the next line moves it away.
    set_spans(spans_of(captions, hidden_columns));
    set_hidden(std::move(hidden_columns));
}

RouteListModel::RouteListModel()
    : ListModel({"", "Port", "", "Dist", "DS Sea", "ARRIVAL", "", "DEPARTURE", "", "DS Port", "PortExp", "CUR"},
                {kColPort},
                {Align::left, Align::left, Align::left, Align::right, Align::right, Align::left, Align::left,
                 Align::left, Align::left, Align::right, Align::right, Align::left}) {}

util::CellMark RouteListModel::mark(int row, int column) const {
    if (column != kColWArr && column != kColWDep) return util::CellMark::none;
    // Only the first three characters are compared, so text after the weekday does not matter, and
    // an empty cell stays unmarked.
    const std::string day = cell(row, column).substr(0, 3);
    return day == "Sun" || day == "Sat" ? util::CellMark::red : util::CellMark::none;
}

ListModel cargo_ports_model() {
    return ListModel({"", "PORT ", "L/D", "Qtty", " Unit", "L / D  Rate", "", "LayTIME", "PortExpenses", "Currency", ""},
                     {0, 10},
                     {Align::left, Align::left, Align::left, Align::right, Align::left, Align::right, Align::left,
                      Align::left, Align::right, Align::left, Align::left});
}

ListModel cargo_list_model() {
    return ListModel({"", "Cargo", "Qtty", " Unit", "Currency", "Freight RATE", " Unit", "GROSS Freight", "", "% Comm"},
                     {0, 8},
                     {Align::left, Align::left, Align::right, Align::left, Align::left, Align::right, Align::left,
                      Align::right, Align::left, Align::right});
}

ListModel distance_chain_model() {
    return ListModel({"Port", "Miles", ""}, {2}, {Align::left, Align::right, Align::left});
}

}  // namespace calc
