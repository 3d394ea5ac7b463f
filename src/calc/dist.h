#pragma once
// The distance table: sea miles between two ports, the same both ways. One procedure looks
// a pair up, stores a distance for it and, when its caller allows, asks the person for a
// distance the table does not know.

#include <optional>
#include <string>

#include "data/interaction.h"
#include "estimate/context.h"

namespace calc {

// The order in which a pair's codes are put together for the lookup: at the first byte
// where they differ the lower byte comes first; when none differs within the first code,
// the second comes first. True when `a` comes first.
bool dist_first(const std::string& a, const std::string& b);

// Distance between ports `mp1` and `mp2` (4-byte codes): the stored distance of the pair
// in either order, 0 when there is none (a stored 0 counts as none). With `d12` the pair
// takes that distance: a record found either way is changed in place, a new one keeps the
// caller's order, and the result is the distance the pair held before. With `do_ask` and
// no distance found the person is asked; SAVE stores the number given, OK uses it once.
// Equal or empty codes give 0 and nothing is read, stored or asked.
double DISP12(estimate::Context& ctx, const std::string& mp1, const std::string& mp2,
              std::optional<double> d12 = std::nullopt, bool do_ask = false);

// The free entry of distances ("Distances New"): ports are found by name, each pair picked
// is looked up without asking, SAVE stores its number for a pair of two different ports.
data::DistanceRequest free_distance_entry(estimate::Context& ctx);

// Largest distance the program enters and shows: five digits.
inline constexpr double kMaxDistance = data::kMaxDistance;

}  // namespace calc
