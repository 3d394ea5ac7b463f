#include "estimate/layouts.h"

namespace estimate {

std::vector<engine::FieldDef> voy_fields() {
    return {
        {"kod_est", 'C', 4, 0},    {"name_est", 'C', 50, 0},  {"z_vessel", 'C', 20, 0},
        {"z_start", 'T', 8, 0},    {"z_cal_ds", 'C', 1, 0},   {"z_sl1", 'N', 5, 1},
        {"z_sb1", 'N', 5, 1},      {"z_cl1", 'N', 6, 3},      {"z_cl2", 'N', 6, 3},
        {"z_cb1", 'N', 6, 3},      {"z_cb2", 'N', 6, 3},      {"z_con1", 'N', 6, 3},
        {"z_con2", 'N', 6, 3},     {"z_bunktyp", 'C', 6, 0},  {"z_gastyp", 'C', 6, 0},
        {"z_bunk_pr", 'N', 8, 2},  {"z_gas_pr", 'N', 8, 2},   {"z_costqty", 'N', 10, 2},
        {"z_costval", 'C', 3, 0},  {"run", 'N', 10, 2},       {"dem", 'N', 12, 2},
        {"des", 'N', 12, 2},       {"extracost", 'N', 9, 2},  {"extrads", 'N', 7, 3},
        {"extraseads", 'N', 7, 3},
    };
}

std::vector<engine::FieldDef> route_point_fields() {
    return {
        {"kod_est", 'C', 4, 0},  {"num_point", 'N', 3, 0}, {"new_point", 'N', 3, 0},
        {"mport", 'C', 4, 0},    {"cport", 'C', 20, 0},    {"stat", 'C', 1, 0},
        {"dist", 'N', 5, 0},     {"dssea", 'N', 7, 3},     {"arr", 'T', 8, 0},
        {"warr", 'C', 3, 0},     {"dep", 'T', 8, 0},       {"wdep", 'C', 3, 0},
        {"dsport", 'N', 7, 3},   {"pexp_am", 'N', 12, 2},  {"pexp_cur", 'C', 3, 0},
        {"qty", 'N', 10, 3},     {"unit", 'C', 2, 0},      {"ldrate", 'N', 8, 2},
        {"ldred", 'C', 5, 0},    {"lterm", 'C', 9, 0},     {"IsL", 'L', 1, 0},
    };
}

std::vector<engine::FieldDef> cargo_fields() {
    return {
        {"kod_est", 'C', 4, 0},  {"num_point", 'N', 3, 0}, {"mcarg", 'C', 4, 0},
        {"ccarg", 'C', 20, 0},   {"cqty", 'N', 10, 3},     {"cunit", 'C', 2, 0},
        {"frtcur", 'C', 3, 0},   {"frtrat", 'N', 12, 2},   {"frtun", 'C', 2, 0},
        {"grfrt", 'N', 12, 2},   {"compct", 'N', 5, 2},
    };
}

engine::TagDef point_tag() { return {kPointTag, "num_point", ""}; }

}  // namespace estimate
