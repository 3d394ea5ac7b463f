#include "windows/model/results_model.h"

#include "util/numbers.h"
#include "util/text.h"

namespace windows {

namespace {

double field_of(const calc::ResultsView& v, const std::string& name) {
    static const std::vector<std::pair<const char*, double calc::ResultsView::*>> map = {
        {"TxtMiles", &calc::ResultsView::TxtMiles},         {"TxtTotDs", &calc::ResultsView::TxtTotDs},
        {"TxtExtraSeaDs", &calc::ResultsView::TxtExtraSeaDs}, {"TxtExtraDs", &calc::ResultsView::TxtExtraDs},
        {"TxtBunkCost", &calc::ResultsView::TxtBunkCost},   {"TxtPortCost", &calc::ResultsView::TxtPortCost},
        {"TxtCanalCost", &calc::ResultsView::TxtCanalCost}, {"TxtExtraCost", &calc::ResultsView::TxtExtraCost},
        {"TxtEtsCost", &calc::ResultsView::TxtEtsCost},
        {"TxtGrossExp", &calc::ResultsView::TxtGrossExp},   {"TxtGrFrt", &calc::ResultsView::TxtGrFrt},
        {"TxtComm", &calc::ResultsView::TxtComm},           {"TxtDes", &calc::ResultsView::TxtDes},
        {"TxtDem", &calc::ResultsView::TxtDem},             {"TxtGrossSplus", &calc::ResultsView::TxtGrossSplus},
        {"TxtEquiv", &calc::ResultsView::TxtEquiv},         {"TxtRun", &calc::ResultsView::TxtRun},
        {"TxtDailyNet", &calc::ResultsView::TxtDailyNet},
        {"TxtEmFuel", &calc::ResultsView::TxtEmFuel},       {"TxtEmCo2", &calc::ResultsView::TxtEmCo2},
        {"TxtEmCo2e", &calc::ResultsView::TxtEmCo2e},       {"TxtEmFuelScope", &calc::ResultsView::TxtEmFuelScope},
        {"TxtEmCo2eScope", &calc::ResultsView::TxtEmCo2eScope}, {"TxtEuaQty", &calc::ResultsView::TxtEuaQty},
        {"TxtEuaPr", &calc::ResultsView::TxtEuaPr},         {"TxtEuaCost", &calc::ResultsView::TxtEuaCost},
    };
    for (const auto& [n, m] : map)
        if (name == n) return v.*m;
    return 0;
}

std::vector<calc::ListRow> calc::ResultsView::*list_of(const std::string& name) {
    if (name == "ListMiles") return &calc::ResultsView::ListMiles;
    if (name == "ListSCds") return &calc::ResultsView::ListSCds;
    if (name == "ListAllow") return &calc::ResultsView::ListAllow;
    if (name == "ListLDds") return &calc::ResultsView::ListLDds;
    if (name == "ListCostDay") return &calc::ResultsView::ListCostDay;
    if (name == "ListBunkCost") return &calc::ResultsView::ListBunkCost;
    return &calc::ResultsView::ListPortCost;
}

}  // namespace

const std::vector<ResultField>& ResultsModel::fields() {
    static const std::vector<ResultField> f = {
        {"TOTAL , Miles", "TxtMiles", 5, 0, ""},
        {"TOTAL , Days", "TxtTotDs", 7, 3, ""},
        {"Extra SEA Days", "TxtExtraSeaDs", 7, 3, "extraseads"},
        {"Extra PRT Days", "TxtExtraDs", 7, 3, "extrads"},
        {"BunkCosts, ", "TxtBunkCost", 9, 2, ""},
        {"PortCosts, ", "TxtPortCost", 9, 2, ""},
        {"CanalCosts, ", "TxtCanalCost", 9, 2, ""},
        {"ExtraCosts, ", "TxtExtraCost", 9, 2, "extracost"},
        {"EU ETS, ", "TxtEtsCost", 9, 2, ""},
        {"Voyage Costs, ", "TxtGrossExp", 12, 2, ""},
        {"GROSS Freight, ", "TxtGrFrt", 12, 2, ""},
        {"Commission, ", "TxtComm", 12, 2, ""},
        {"Despatch, ", "TxtDes", 12, 2, "des"},
        {"Demurrage, ", "TxtDem", 12, 2, "dem"},
        {"GROSS Surplus, ", "TxtGrossSplus", 12, 2, ""},
        {"T / CH Equiv", "TxtEquiv", 11, 2, ""},
        {"RUNNING Cost, ", "TxtRun", 9, 2, "run"},
        {"DAILY Net, ", "TxtDailyNet", 11, 2, ""},
        {"FUEL, t", "TxtEmFuel", 9, 3, ""},
        {"CO2, t", "TxtEmCo2", 9, 3, ""},
        {"CO2 Equiv, t", "TxtEmCo2e", 9, 3, ""},
        {"FUEL In Scope, t", "TxtEmFuelScope", 9, 3, ""},
        {"CO2 Equiv In Scope, t", "TxtEmCo2eScope", 9, 3, ""},
        {"ALLOWANCES, t", "TxtEuaQty", 9, 3, ""},
        {"Allowance Price, EUR/t", "TxtEuaPr", 8, 2, "z_eua_pr"},
        {"Allowances Cost, ", "TxtEuaCost", 9, 2, ""},
    };
    return f;
}

const std::vector<std::string>& ResultsModel::emission_fields() {
    static const std::vector<std::string> n = {"TxtEmFuel",  "TxtEmCo2",  "TxtEmCo2e", "TxtEmFuelScope",
                                               "TxtEmCo2eScope", "TxtEuaQty", "TxtEuaPr",  "TxtEuaCost"};
    return n;
}

const std::vector<std::string>& ResultsModel::list_names() {
    static const std::vector<std::string> n = {"ListMiles",   "ListSCds",     "ListAllow",   "ListLDds",
                                               "ListCostDay", "ListBunkCost", "ListPortCost"};
    return n;
}

ResultsModel::ResultsModel(estimate::CurrentEstimate& est, calc::RateLookup roe)
    : est_(est), res_(est, "RESULTS", std::move(roe)) {
    for (const auto& name : list_names()) {
        // No headers: each row carries its own caption in its first column.
        const size_t columns = name == "ListBunkCost" ? 3 : 2;
        std::vector<util::Align> aligns(columns, util::Align::right);
        aligns[0] = util::Align::left;
        lists_.push_back(std::make_unique<util::TextRowModel>(std::vector<std::string>(columns), aligns));
    }
}

std::string ResultsModel::field_caption(const ResultField& f) const {
    std::string c = f.caption;
    if (c.size() >= 2 && c.compare(c.size() - 2, 2, ", ") == 0) c += util::trim(est_.context().settings.spr_cur);
    return c;
}

double ResultsModel::value(const std::string& name) const { return field_of(res_.results, name); }

std::string ResultsModel::text(const std::string& name) const {
    for (const auto& f : fields())
        if (name == f.name) return util::fmt(value(name), f.width, f.decimals);
    return {};
}

util::TextRowModel& ResultsModel::list(const std::string& name) {
    const auto& names = list_names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return *lists_[i];
    return *lists_.back();
}

void ResultsModel::resultsm() {
    const double run_before = est_.voy.number("run");
    res_.resultsm();
    // The running cost the calculation fills in from the vessel's belongs to the estimate:
    // it is saved with it and stays until the person types another.
    if (run_before == 0 && res_.results.TxtRun != 0) est_.voy.set("run", engine::Value(res_.results.TxtRun));
    for (const auto& name : list_names()) list(name).set_rows(res_.results.*list_of(name));
}

void ResultsModel::set_counted(bool counted) {
    est_.voy.set("z_eua_exc", engine::Value(!counted));
    resultsm();
}

void ResultsModel::set_input(const std::string& name, double v) {
    // A negative price would make the allowances an income: refused, the stored one stays.
    if (name == "TxtEuaPr" && v < 0) {
        if (auto* ui = est_.context().ui)
            ui->message("The allowance price cannot be negative: " + util::fmt_trim(v, 2), data::Buttons::ok,
                        data::Icon::exclamation, "Kovran");
        return;
    }
    for (const auto& f : fields())
        if (name == f.name && *f.bound) {
            est_.voy.set(f.bound, engine::Value(util::round_to(v, f.decimals)));
            resultsm();
            return;
        }
}

}  // namespace windows
