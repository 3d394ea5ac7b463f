#pragma once
// Field layouts of the current estimate: the header (the stored headers table has the
// same fields), the route point and the cargo records. The stored route point and cargo
// tables have the same fields as the working ones, so one list serves both.

#include <vector>

#include "engine/table.h"

namespace estimate {

std::vector<engine::FieldDef> voy_fields();
std::vector<engine::FieldDef> route_point_fields();
std::vector<engine::FieldDef> cargo_fields();

// The one tag both working tables carry, and the order they are always read in.
inline constexpr const char* kPointTag = "num_point";
engine::TagDef point_tag();

}  // namespace estimate
