/*
 * Hands out copies of field lists that the data layer's table definitions hold, so the estimate's
 * layouts follow those definitions.
 */
#include "estimate/layouts.h"

#include "data/layouts.h"

namespace estimate {

std::vector<engine::FieldDef> voy_fields() { return data::catalogue_entry("ESTVOY")->fields; }
std::vector<engine::FieldDef> route_point_fields() { return data::route_points_table().fields; }
std::vector<engine::FieldDef> cargo_fields() { return data::cargoes_table().fields; }

engine::TagDef point_tag() { return {kPointTag, "num_point", ""}; }

}  // namespace estimate
