#pragma once
// The rates fixed for the current estimate, as the Voyage Currency Rates window lists
// them: one row per currency in currency order, a rate that can be changed, a row that can
// be removed (the next lookup of that currency then goes back to the dated rates).

#include <string>
#include <vector>

#include "calc/list_models.h"
#include "estimate/current_estimate.h"

namespace calc {

struct VoyCurRow {
    std::string currency;  // three letters
    double rate = 0;
};

class VoyCurList {
public:
    explicit VoyCurList(estimate::CurrentEstimate& est) : est_(est) {}

    std::string caption() const;  // "Voyage Currency Rates to " and the base currency
    // Reads the rows again; the selection stays when it is still a row, else row 0.
    void refresh_list();
    const std::vector<VoyCurRow>& rows() const { return rows_; }
    // The list as the window shows it: the two columns of row_text().
    util::TextRowModel& model() { return model_; }
    // The list's two columns for a row: the code, and the rate 19 wide with 11 decimals.
    std::vector<std::string> row_text(size_t row) const;

    int selected() const { return selected_; }  // -1 with no rows
    void select(int row);
    // The rate field: enabled only with a row selected.
    bool rate_enabled() const { return selected_ >= 0; }

    // A new rate for the selected row (the rate field's validation): the row and the
    // stored rate take it. False, with a notice, when the stored record is gone.
    bool change_rate(double rate);
    // The Delete key: asks, then removes the selected currency's rate. True when removed.
    bool delete_selected();

private:
    estimate::CurrentEstimate& est_;
    void publish();

    std::vector<VoyCurRow> rows_;
    ListModel model_{{"", ""}, {}, {util::Align::left, util::Align::right}};
    int selected_ = -1;
};

}  // namespace calc
