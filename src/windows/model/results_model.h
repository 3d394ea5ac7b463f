#pragma once
// The Results window without its widgets: the result of the current estimate in the base
// currency, computed by the window's own calculator, with the inputs that belong next to
// it (extra sea and port days, extra costs, despatch, demurrage, running cost, and in the
// emissions group the allowance price and whether the allowances' cost is counted).
// Changing one stores it in the estimate header and computes the whole result again.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "calc/results.h"
#include "util/row_model.h"

namespace windows {

// One field of the window: its caption, name, width and decimals, and for the inputs the
// header field it is bound to.
using ResultField = calc::ResultFigure;

class ResultsModel {
public:
    explicit ResultsModel(estimate::CurrentEstimate& est, calc::RateLookup roe = {});

    std::string caption() const { return "RESULTS"; }
    static const std::vector<ResultField>& fields();
    // A field's caption as shown: captions ending in ", " take the base currency.
    std::string field_caption(const ResultField& f) const;
    // The figure of a field by its name, and as the field shows it (w.d).
    double value(const std::string& name) const;
    std::string text(const std::string& name) const;

    // Re-reads the inputs from the estimate and computes the result.
    void resultsm();
    // An input typed (on validation, when changed): stored in the header, then everything
    // is computed again. A negative allowance price is refused with a message.
    void set_input(const std::string& name, double value);

    // The emissions group's fields in reading order (the price among them), and whether
    // the allowances' cost is in the voyage costs: unticked, every other figure is as
    // without emissions, and the cost still shows in the group.
    static const std::vector<std::string>& emission_fields();
    bool counted() const { return res_.results.ChkEuaCounted; }
    void set_counted(bool counted);

    // The seven lists, by name: ListMiles, ListSCds, ListAllow, ListLDds, ListCostDay,
    // ListBunkCost, ListPortCost.
    static const std::vector<std::string>& list_names();
    util::TextRowModel& list(const std::string& name);
    const calc::ResultsView& view() const { return res_.results; }

private:
    estimate::CurrentEstimate& est_;
    calc::Resultsm res_;
    std::vector<std::unique_ptr<util::TextRowModel>> lists_;
};

}  // namespace windows
