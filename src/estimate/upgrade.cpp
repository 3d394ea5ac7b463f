#include "estimate/upgrade.h"

#include "estimate/record.h"
#include "data/cp1251.h"

namespace estimate {

namespace {

constexpr const char* kTitle = "Kovran";

bool is_number(const engine::FieldDef& f) { return f.type == 'N' || f.type == 'F'; }

}  // namespace

std::string upgrade_failed_message(const std::string& path, const std::string& why) {
    return data::from_native(path) + " Can't Be Upgraded: " + data::from_native(why) + " ... The Table Stays As It Was";
}

std::vector<engine::FieldDef> widened(const std::vector<engine::FieldDef>& fields,
                                      const std::vector<Widening>& widenings) {
    std::vector<engine::FieldDef> out = fields;
    for (const auto& w : widenings) {
        bool found = false;
        for (auto& f : out) {
            if (!util::same_name(f.name, w.field)) continue;
            found = true;
            if (w.type == 'L') continue;
            // A field already wider is never narrowed: that could cut a value.
            if (!is_number(f) || f.length < w.width) f = {f.name, 'N', w.width, w.decimals};
        }
        if (!found) out.push_back(w.type == 'L' ? engine::FieldDef{w.field, 'L', 1, 0}
                                                : engine::FieldDef{w.field, 'N', w.width, w.decimals});
    }
    return out;
}

bool narrower(const engine::Table& table, const std::string& name, int width) {
    const engine::FieldDef* f = table.field(name);
    return !f || f->length < width;
}

bool lacks_number(const engine::Table& table, const std::string& name) {
    const engine::FieldDef* f = table.field(name);
    return !f || !is_number(*f);
}

bool widen_table(TableSource& tables, data::Interaction& ui, const std::string& logical,
                 const std::vector<Widening>& widenings, const std::string& notice) {
    if (!notice.empty()) ui.show_notice(notice);
    bool ok = false;
    // The open waits while other seats have the table; when it is given up the catalogue
    // has already told the person why.
    if (TablePtr t = tables.open(logical, true)) {
        const auto target = widened(t->fields(), widenings);
        if (target == t->fields()) {
            ok = true;
        } else if (engine::Status st = t->change_structure(target); st) {
            ok = true;
        } else {
            const std::string path = t->path();
            t.reset();
            if (!notice.empty()) ui.clear_notice();
            ui.message(upgrade_failed_message(path, st.message()), data::Buttons::ok, data::Icon::stop, kTitle);
            return false;
        }
    }
    if (!notice.empty()) ui.clear_notice();
    return ok;
}

void upgrade_tables(TableSource& tables, data::Interaction& ui) {
    // Where one look decides two changes, the table that carries the marker field is
    // changed last: a failure of the other leaves the marker old, so the next start
    // tries both again.

    // 1 to 3: the vessels table.
    if (TablePtr ship = tables.open("VESSEL")) {
        if (lacks_number(*ship, "grt")) {
            // Tonnage first; the other vessel steps follow at the next start.
            ship.reset();
            widen_table(tables, ui, "VESSEL", {{"grt", 7, 0}, {"nrt", 7, 0}}, "UPGRADE TABLE SHIPFILE");
        } else {
            const bool cost = narrower(*ship, "vescostqty", 10);
            const bool consumption = narrower(*ship, "conprt1", 6);
            ship.reset();
            if (cost && widen_table(tables, ui, "ESTVOY", {{"z_costqty", 10, 2}, {"run", 10, 2}}, "UPGRADE ESTVWW: "))
                widen_table(tables, ui, "VESSEL", {{"vescostqty", 10, 2}}, "UPGRADE SHIPFILE: VESEL COST FIELD");
            if (consumption)
                widen_table(tables, ui, "VESSEL",
                            {{"conprt1", 6, 3}, {"conprt2", 6, 3}, {"cb1", 6, 3}, {"cb2", 6, 3},
                             {"cl1", 6, 3}, {"cl2", 6, 3}},
                            "UPGRADE BUNKER CONSUMPTION");
        }
    }

    // 4: the headers' consumptions; the same look tells whether step 6 is due.
    bool emissions = false;
    if (TablePtr headers = tables.open("ESTVOY")) {
        const bool old = narrower(*headers, "z_cl1", 6);
        emissions = lacks_number(*headers, "z_eua_pr");
        headers.reset();
        if (old)
            widen_table(tables, ui, "ESTVOY",
                        {{"z_cl1", 6, 3}, {"z_cl2", 6, 3}, {"z_cb1", 6, 3}, {"z_cb2", 6, 3},
                         {"z_con1", 6, 3}, {"z_con2", 6, 3}},
                        "UPGRADE ESTVWW: BUNKER CONSUMPTION  FIELD");
    }

    // 5: quantities of route points (the marker) and cargoes.
    if (TablePtr points = tables.open("ESTPORT")) {
        const bool old = narrower(*points, "qty", 10);
        points.reset();
        if (old && widen_table(tables, ui, "ESTCARGO", {{"cqty", 10, 3}}, "UPGRADE ESTCWW: CARGO QTTY FIELD"))
            widen_table(tables, ui, "ESTPORT", {{"qty", 10, 3}}, "UPGRADE ESTPWW: CARGO QTTY FIELD");
    }

    // 6: the emissions: fuel types' factors, countries' flag, and last the headers'
    // allowance price, the marker.
    if (emissions && widen_table(tables, ui, "OILTYPE", {{"co2", 6, 3}, {"ch4", 8, 5}, {"n2o", 8, 5}},
                                 "UPGRADE OILTYPE: EMISSION FACTORS") &&
        widen_table(tables, ui, "KLASVAL", {{"eu_ets", 1, 0, 'L'}}, "UPGRADE KLASVAL: EU ETS FLAG"))
        widen_table(tables, ui, "ESTVOY", {{"z_eua_pr", 8, 2}, {"z_eua_exc", 1, 0, 'L'}},
                    "UPGRADE ESTVWW: EMISSION ALLOWANCES");
}

bool upgrade_fuel_prices(TableSource& tables, data::Interaction& ui, TablePtr& headers, int year) {
    if (!headers || !narrower(*headers, "z_bunk_pr", 8)) return static_cast<bool>(headers);
    headers.reset();
    widen_table(tables, ui, "ESTVOY", {{"z_bunk_pr", 8, 2}, {"z_gas_pr", 8, 2}},
                "UPGRADE VOYAGE " + std::to_string(year));
    headers = tables.open("ESTVOY");
    return static_cast<bool>(headers);
}

}  // namespace estimate
