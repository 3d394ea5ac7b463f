#pragma once
// The distance window without its widgets. Asking mode: the route needs a distance the
// table lacks; the two ports are fixed, SAVE stores the distance typed and OK uses it for
// this calculation only. Free-entry mode (Tools > Distances New): the person picks any two
// ports, sees the stored distance of the pair, and SAVE stores a new one, pair after pair.

#include <string>

#include "estimate/context.h"

namespace windows {

class ask_dist {
public:
    ask_dist(estimate::Context& ctx, std::string mp1, std::string mp2, bool isnewdist);

    std::string caption() const { return isnewdist_ ? "New Distances" : "Ports Distances "; }
    // The second button: "OK" when asking, "CLOSE" in free entry.
    std::string close_caption() const { return isnewdist_ ? "CLOSE" : "OK"; }
    bool ports_enabled() const { return isnewdist_; }
    bool isnewdist() const { return isnewdist_; }

    const std::string& mp1() const { return mp1_; }
    const std::string& mp2() const { return mp2_; }
    // A port picked or typed (free entry): the distance shows the stored one of the pair,
    // 0 when there is none, the pair is incomplete or both ports are the same.
    void set_mp1(const std::string& code);
    void set_mp2(const std::string& code);

    double dist = 0;  // the distance box; what the window gives back when it closes
    // Stores the distance box for the pair; nothing without two different ports. True
    // when stored. Asking mode closes the window after it, free entry stays open.
    bool save();

private:
    void look_up();
    estimate::Context& ctx_;
    std::string mp1_, mp2_;
    bool isnewdist_;
};

}  // namespace windows
