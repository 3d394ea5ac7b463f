/*
 * Keeps the figures and lists of the Results window in step with the estimate. An edit goes
 * through set_input or set_counted, which write to the estimate header and then call resultsm;
 * that runs the calculator and refills the list models. The getters read the calculator's last
 * result and compute nothing themselves, so resultsm has to run before they show current figures.
 */
#include "windows/model/results_model.h"

#include "util/numbers.h"

namespace windows {

namespace {

// Gives a pointer to member, so the caller can apply it to whichever result it holds. An unknown
// name falls through to ListPortCost, the same list that ResultsModel::list falls back to, since
// that is the last in list_names().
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

const std::vector<ResultField>& ResultsModel::fields() { return calc::result_figures(); }

const std::vector<std::string>& ResultsModel::emission_fields() {
    // Built on the first call and kept, so the returned reference stays valid and the names keep
    // the order of fields().
    static const std::vector<std::string> n = [] {
        std::vector<std::string> names;
        for (const auto& f : fields())
            if (f.emissions) names.push_back(f.name);
        return names;
    }();
    return n;
}

const std::vector<std::string>& ResultsModel::list_names() {
    static const std::vector<std::string> n = {"ListMiles",   "ListSCds",     "ListAllow",   "ListLDds",
                                               "ListCostDay", "ListBunkCost", "ListPortCost"};
    return n;
}

ResultsModel::ResultsModel(estimate::CurrentEstimate& est, calc::RateLookup roe)
    : est_(est), res_(est, "RESULTS", std::move(roe)) {
    // The models are pushed in the order of list_names(), because list() uses a name's index there
    // as the index into lists_.
    for (const auto& name : list_names()) {
        // No headers: each row carries its own caption in its first column.
        const size_t columns = name == "ListBunkCost" ? 3 : 2;
        std::vector<util::Align> aligns(columns, util::Align::right);
        aligns[0] = util::Align::left;
        lists_.push_back(std::make_unique<util::TextRowModel>(std::vector<std::string>(columns), aligns));
    }
}

std::string ResultsModel::field_caption(const ResultField& f) const {
    return calc::figure_caption(f, est_.context().settings.spr_cur);
}

double ResultsModel::value(const std::string& name) const {
    const calc::ResultFigure* f = calc::result_figure(name);
    // The figure holds a pointer to member that picks its number out of the results; an unknown
    // name gives 0.
    return f ? res_.results.*(f->value) : 0;
}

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
    // Read before the calculation, so that a computed running cost is stored just when the header
    // had none: 0 before and 4500 after stores 4500, while 5000 before is left alone here.
    const double run_before = est_.voy.number("run");
    res_.resultsm();
    // The running cost the calculation fills in from the vessel's belongs to the estimate:
    // it is saved with it and stays until the person types another.
    if (run_before == 0 && res_.results.TxtRun != 0) est_.voy.set("run", engine::Value(res_.results.TxtRun));
    for (const auto& name : list_names()) list(name).set_rows(res_.results.*list_of(name));
}

void ResultsModel::set_counted(bool counted) {
    // The header flag has the opposite sense: it is true when the allowances are left out.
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
    // An empty bound marks a figure that is not an input, so typing into it or giving an unknown
    // name changes nothing. The value is rounded to the decimals of its field before it is stored:
    // with two decimals, 12.346 becomes 12.35.
    for (const auto& f : fields())
        if (name == f.name && *f.bound) {
            est_.voy.set(f.bound, engine::Value(util::round_to(v, f.decimals)));
            resultsm();
            return;
        }
}

}  // namespace windows
