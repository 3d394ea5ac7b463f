#pragma once
// The vessel running cost window's rules: the expense lines of the estimate's vessel in
// order of expense type, their total over the running days, the daily running cost, and
// copying it into the vessel's record. Lines are added and changed in ed_rcost.

#include <string>
#include <vector>

#include "calc/list_models.h"
#include "data/access.h"
#include "estimate/context.h"
#include "print/table/print_bas.h"

namespace tools {

struct CostLine {
    std::string name, kod_line, kod_exp;
    double amo = 0;
};

class VesCost {
public:
    VesCost(estimate::Context& ctx, std::string mves, std::string spr_cur);

    // The window opens only for an estimate with a vessel; otherwise the person is told.
    static bool may_open(const std::string& z_vessel, data::Interaction& ui);

    // Reads the vessel's lines and recomputes the totals. With `no_refresh` the rows keep
    // their places (after an edit); otherwise the list is rebuilt. A selected row stays; the
    // first is selected when none was.
    void refresh_exp(bool no_refresh = false);
    // Leaving "RUNNING Days".
    void set_days(double days);
    // The selected row, from 0 (-1: none).
    int selected = -1;
    // Selects the row of a line code (after an ADD).
    void select_code(const std::string& kod_line);
    // Delete in the list: asks, deletes the line and rebuilds the list; true when deleted.
    bool delete_line(int row);
    // ComSave: asks, then writes the daily cost and the base currency into the vessel.
    bool copy_to_vessel();
    // The printout's lines: one per row, "C_CUR", text1 the name, text2 the amount.
    void print_lines(print::print_bas& pb) const;

    const std::string& mves() const { return mves_; }
    const std::vector<CostLine>& lines() const { return lines_; }
    double TxtTotAmo = 0;
    double TxtTotDs = 30;
    double TxtRunCost = 0;
    std::string amount_text(double amo) const;

    calc::ListModel& model() { return model_; }

private:
    void runcost();
    estimate::Context& ctx_;
    std::string mves_;
    std::string spr_cur_;
    std::vector<CostLine> lines_;
    calc::ListModel model_;
};

}  // namespace tools
