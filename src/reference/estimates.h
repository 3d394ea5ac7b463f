#pragma once
// The estimates window as the storage asks for it: the browser on "V_NESTVOY" in open or save
// mode. And the one question the storage does not ask itself: an open that would drop
// changes of the current estimate that were never saved asks first.

#include <functional>
#include <string>

#include "data/interaction.h"
#include "estimate/current_estimate.h"
#include "estimate/estimate_store.h"

namespace reference {

class EstimatesWindow : public estimate::EstimatesPicker {
public:
    // Runs the browser on an identifier with its start value and gives its result.
    using Show = std::function<std::string(const std::string& id, const std::string& startnm)>;
    explicit EstimatesWindow(Show show) : show_(std::move(show)) {}
    std::string pick(const Request& request) override;

private:
    Show show_;
};

// "Save Changes Of Voyage <<name..>> ?" (Yes, No, Cancel): Yes saves first (and an open
// goes on only when it was saved), No drops the changes, Cancel goes back.
std::string unsaved_question(const estimate::CurrentEstimate& est);

// Opens a stored estimate, asking first when the current one has unsaved changes. True when
// an estimate was opened.
bool open_asking_first(estimate::CurrentEstimate& est, estimate::EstimateStore& store, data::Interaction& ui);

}  // namespace reference
