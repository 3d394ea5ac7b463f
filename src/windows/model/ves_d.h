#pragma once
// The Vessel Details window without its widgets: the vessel of the current estimate and the
// twelve values it copies from the vessels reference into the estimate header. Speeds and
// consumptions may then be changed for this estimate alone; the fuel names and the running
// cost change only with the vessel.

#include <string>
#include <vector>

#include "estimate/current_estimate.h"

namespace windows {

class ves_d {
public:
    explicit ves_d(estimate::CurrentEstimate& est) : est_(est) {}

    std::string caption() const { return "Vessel Details"; }

    // The header's vessel name as the lookup field shows it.
    std::string vessel() const;
    // A header value by its field name (z_sl1 ... z_costval).
    double number(const std::string& field) const;
    std::string text(const std::string& field) const;

    // The vessel typed and confirmed (or picked): `name` is what the lookup resolved, ""
    // when the typed name is not in the reference. When it differs from the header's
    // vessel the twelve values are copied from the reference (all emptied when the vessel
    // is not there). True when the vessel changed.
    bool set_vessel(const std::string& name);
    // A speed or consumption typed for this estimate.
    void set_value(const std::string& field, double value);

    // Header fields that are typed here, and those copied from the reference.
    static const std::vector<std::string>& editable_fields();
    static const std::vector<std::pair<std::string, std::string>>& copied_fields();  // shipfile -> voy

private:
    estimate::CurrentEstimate& est_;
};

}  // namespace windows
