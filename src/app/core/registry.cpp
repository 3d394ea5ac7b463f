/*
 * Decides whether a request for a window opens, shows or closes it. The name becomes a slot key,
 * the key is looked up in a fixed list, and WindowOps reports whether that slot is live; no state
 * about windows is kept here.
 */
#include "app/core/registry.h"

#include <algorithm>

#include "app/core/paths.h"
#include "util/text.h"

namespace app {

const std::vector<std::string>& window_slots() {
    static const std::vector<std::string> slots = {
        "OFORMDISTANC", "OFORMCAR_LD", "OFORMRESULTS", "OFORMROUTE_T",  "OFORMTCH_FRT",
        "OFORMVES_D",   "OFORMVOYCUR", "OFORMCREDIT",  "OFORMVES_COST",
    };
    return slots;
}

std::string slot_of(const std::string& window_name) { return "OFORM" + util::ascii_upper(util::trim(window_name)); }

bool has_slot(const std::string& window_name) {
    const auto& slots = window_slots();
    return std::find(slots.begin(), slots.end(), slot_of(window_name)) != slots.end();
}

std::string dosinglform(WindowOps& ops, const std::string& name, bool notopen, const std::string& param) {
    const std::string slot = slot_of(name);
    const bool kept = has_slot(name);
    // A name without a slot has no instance to find again, so it opens anew, and with notopen it
    // does nothing.
    if (!kept || !ops.is_live(slot)) {
        if (notopen) return "";
        return ops.open(name, slot, param, kept) ? "OPEN" : "";
    }
    if (notopen) {
        ops.release(slot);
        return "CLOSE";
    }
    ops.bring_forward(slot);
    return "SHOW";
}

void releasemasfrm(WindowOps& ops, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        const std::string slot = slot_of(name);
        if (has_slot(name) && ops.is_live(slot)) ops.release(slot);
    }
}

const std::vector<std::string>& exit_windows() {
    // Case does not matter here, since slot_of turns "Route_t" into "OFORMROUTE_T".
    static const std::vector<std::string> names = {"car_ld", "Route_t", "Ves_d", "Results", "Tch_frt", "distanc"};
    return names;
}

}  // namespace app
