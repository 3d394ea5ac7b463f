#pragma once
// The distance window without its widgets. Asking mode: the route needs a distance the
// table lacks; the two ports are fixed, SAVE hands the distance typed back to be stored
// and OK uses it for this calculation only. Free-entry mode (Tools > Distances New): the
// person picks any two ports, sees the stored distance of the pair, and SAVE stores a new
// one, pair after pair, through the request's own look-up and store.

#include <string>

#include "data/interaction.h"

namespace windows {

class ask_dist {
public:
    explicit ask_dist(const data::DistanceRequest& request);

    std::string caption() const { return free() ? "New Distances" : "Ports Distances "; }
    // The second button: "OK" when asking, "CLOSE" in free entry.
    std::string close_caption() const { return free() ? "CLOSE" : "OK"; }
    bool ports_enabled() const { return free(); }
    bool free() const { return request_.free_entry; }

    const std::string& mp1() const { return mp1_; }
    const std::string& mp2() const { return mp2_; }
    const std::string& name1() const { return name1_; }
    const std::string& name2() const { return name2_; }
    // A port the lookup field found in free entry (an empty code: the field was emptied).
    // The distance box then shows the stored distance of the pair, 0 when there is none,
    // the pair is incomplete or both ports are the same.
    void set_port1(const std::string& code, const std::string& name);
    void set_port2(const std::string& code, const std::string& name);

    double dist = 0;  // the distance box; what the window gives back when it closes
    // SAVE: in free entry stores the box for the pair (nothing without two different
    // ports) and the window stays open; asking, the window closes with SAVE.
    bool save();

private:
    void look_up();
    const data::DistanceRequest& request_;
    std::string mp1_, mp2_, name1_, name2_;
};

}  // namespace windows
