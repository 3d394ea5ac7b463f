#include "reference/estimates.h"

#include "util/numbers.h"
#include "util/text.h"

namespace reference {

std::string EstimatesWindow::pick(const Request& request) {
    if (request.mode == Mode::save) return show_("V_NESTVOY<SAVE>", request.name);
    if (request.caption == estimate::kDeleteCaption) return show_("V_NESTVOY<OPEN>", "Delete Voyage");
    return show_("V_NESTVOY<OPEN>", request.name);
}

std::string unsaved_question(const estimate::CurrentEstimate& est) {
    const std::string name = util::rtrim(est.mname_est);
    return "Save Changes Of Voyage <<" + name.substr(0, std::min<size_t>(20, name.size())) + "..>> ?";
}

bool open_asking_first(estimate::CurrentEstimate& est, estimate::EstimateStore& store, data::Interaction& ui) {
    if (est.has_changes()) {
        switch (ui.ask({data::Topic::other, unsaved_question(est), data::Buttons::yes_no_cancel, data::Icon::question,
                        estimate::kProgramTitle, est.mname_est})) {
        case data::Answer::yes:
            // Saved under its code, or under a name asked for when it has none yet; an
            // estimate that was not saved after all is not replaced.
            if (!store.save_voy(util::trim(est.mkod_est).empty() ? "SAVE_AS" : "SAVE")) return false;
            break;
        case data::Answer::no: break;
        default: return false;
        }
    }
    return store.open_voy();
}

}  // namespace reference
