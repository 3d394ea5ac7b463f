/*
 * Keeps the bunker list and the laytime list of the Route window in step with the current
 * estimate. Each refresh recalculates from the estimate's tables and header, then replaces the
 * model's rows, so nothing is patched row by row. A changed fuel price goes into the header first
 * and reaches the list through the same refresh.
 */
#include "calc/lists.h"

#include "util/numbers.h"
#include "util/text.h"

namespace calc {

using namespace util;

list_bunk::list_bunk(estimate::CurrentEstimate& est, RateLookup roe)
    : est_(est),
      res_(est, "LIST_BUNK", std::move(roe)),
      model_(headers(), {},
             {Align::left, Align::left, Align::right, Align::right, Align::right, Align::right, Align::right,
              Align::right, Align::right}) {}

const std::vector<std::string>& list_bunk::headers() {
    static const std::vector<std::string> h = {"PORT Name", "Stat",    "DS Sea",       "Cons At Sea",
                                               "Costs At Sea", "DS Port", "Cons At Port", "Costs At Port",
                                               "Cons In ETS Scope"};
    return h;
}

void list_bunk::refresh_list() {
    res_.res_bunk();
    const estimate::Record& voy = est_.voy;
    TxtBunk_pr = voy.number("z_bunk_pr");
    TxtGas_pr = voy.number("z_gas_pr");
    bunk_caption = trim(voy.text("z_bunktyp")) + " Price";
    gas_caption = trim(voy.text("z_gastyp")) + " Price";
    unit_caption = est_.context().settings.spr_cur + "/mt";
    selected = res_.bunk.ListBunk.empty() ? 0 : 1;
    model_.set_rows(list_rows(res_.bunk.ListBunk));
}

void list_bunk::valid_bunk_pr(double price) {
    // The price must be stored before the refresh, which reads it back from the header; a typed
    // 512.345 is therefore kept and shown as 512.35.
    est_.voy.set("z_bunk_pr", engine::Value(round_to(price, 2)));
    refresh_list();
}

void list_bunk::valid_gas_pr(double price) {
    est_.voy.set("z_gas_pr", engine::Value(round_to(price, 2)));
    refresh_list();
}

// headers() reads `est_`, so `est_` has to stay declared before `model_`. An empty `roe` is
// replaced by the estimate's own rate lookup.
list_ds::list_ds(estimate::CurrentEstimate& est, RateLookup roe)
    : est_(est),
      roe_(roe ? std::move(roe) : estimate_rates(est)),
      model_(headers(), {}, {Align::left, Align::right, Align::right, Align::right, Align::left, Align::right}) {}

void list_ds::refresh_list(const std::string& typ_list) {
    list_ = laytime_list(est_, typ_list, roe_);
    selected = list_.ListDS.empty() ? 0 : 1;
    // The last caption names the base currency, which Options may have changed.
    if (model_.header(5) != headers()[5]) model_.set_headers(headers());
    // Set after the headers, so rows in a newly chosen base currency do not stand under the old
    // caption.
    model_.set_rows(list_rows(list_.ListDS));
}

std::vector<std::string> list_ds::headers() const {
    return {"PORT Name", "Allowed Days", "Estim Days", "PortExp", "Cur",
            "PortExp(" + est_.context().settings.spr_cur + ")"};
}

}  // namespace calc
