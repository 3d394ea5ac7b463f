/*
 * Works out, for one chosen cargo, the T/C equivalent that each of twelve freight rates gives and
 * the freight rate that each of twelve T/C equivalents needs. refresh_list reads the cargoes and
 * ends in choose, which loads the row's rate and has tch_frt fill both tables; later calls can
 * redo one table from TxtF or TxtT. Each calculation takes the results of the whole estimate,
 * removes this cargo's net freight and puts a trial freight in its place. TxtF and TxtT are both
 * input and output, since a run leaves its last step in them.
 */
#include "calc/tch_frt.h"

#include "util/numbers.h"
#include "util/text.h"

namespace calc {

using namespace util;

namespace {

constexpr int kSteps = 12;
constexpr const char* kLineEnd = "\r\n";

}  // namespace

// Without a lookup the estimate's own rates are used. The same roe_ converts the trial freights
// and is given to Resultsm, which keeps both on the same exchange rates.
TchFrt::TchFrt(estimate::CurrentEstimate& est, RateLookup roe)
    : TxtFcur2(est.context().settings.spr_cur),
      est_(est),
      roe_(roe ? std::move(roe) : estimate_rates(est)) {}

void TchFrt::refresh_list() {
    ListCargo.clear();
    rows_ = read_cargoes(est_);
    for (const CargoLine& c : rows_)
        ListCargo.push_back({std::to_string(c.num_point), rtrim(c.ccarg), fmt(c.cqty, 9, 3),
                             trim(c.cunit), c.frtcur, fmt(c.frtrat, 12, 2), trim(c.frtun),
                             fmt(c.grfrt, 12, 2)});
    if (selected < 1 || selected > static_cast<int>(ListCargo.size())) selected = 1;
    cargo_model.set_rows(list_rows(ListCargo));
    choose(selected);
}

void TchFrt::choose(int row) {
    selected = row;
    if (row >= 1 && row <= static_cast<int>(ListCargo.size())) {
        const CargoLine& c = rows_[static_cast<size_t>(row - 1)];
        TxtFcur1 = c.frtcur;
        TxtF = c.frtrat;
    }
    tch_frt("WHEN");
}

void TchFrt::tch_frt(const std::string& what_do) {
    if (ListCargo.empty()) {
        EdF_T.clear();
        EdT_F.clear();
        freight_table.set_rows({});
        tce_table.set_rows({});
        return;
    }
    if (selected < 1 || selected > static_cast<int>(ListCargo.size())) selected = 1;
    // The cargo is read again by its number instead of being taken from rows_, so changes to the
    // estimate since the last refresh are counted.
    const int number = rows_[static_cast<size_t>(selected - 1)].num_point;
    CargoLine cargo;
    for (const CargoLine& c : read_cargoes(est_))
        if (c.num_point == number) {
            cargo = c;
            break;
        }

    estimate::Context& ctx = est_.context();
    const Date day = ctx.today ? ctx.today() : today();
    // With no freight currency the factor is 0: the cargo's freight adds nothing, and the T/C
    // table shows 0 for its rates.
    const double r = cargo.frtcur.empty() ? 0 : roe_(cargo.frtcur, day);
    const bool lump = trim(cargo.frtun) == kLumpSum;
    // Swaps the default step when the kind of rate changes: 200 for a lump sum, 0.25 for a rate
    // per unit. Another step, such as 150, survives the change.
    if (lump && TxtStepF <= 1) TxtStepF = 200.00;
    if (!lump && TxtStepF == 200.00) TxtStepF = 0.25;

    Resultsm res(est_, "TCH_FRT", roe_);
    res.resultsm();
    tmp_inc = res.tch.tmp_inc;
    tmp_day = res.tch.tmp_day;
    voy_cost = res.tch.voy_cost;

    Laytime lt(ctx);
    const double net_share = 1 - cargo.compct / 100;
    const double f0 = r * lt.FRT_ACC(cargo.frtrat, cargo.frtun, cargo.cqty, cargo.cunit);
    // The cargo's net freight comes out of the surplus here and out of the income below. With
    // income 500000, costs 200000, freight 300000 and 2.5% off, 292500 is removed, leaving a
    // surplus of 7500 and an income of 207500.
    const double rest_surplus = tmp_inc - voy_cost - f0 * net_share;
    const double income_without = tmp_inc - f0 * net_share;

    const bool when = what_do == "WHEN";
    const double start_f = when ? cargo.frtrat : TxtF;
    const double start_t = when ? 0 : TxtT;

    if (when || what_do == "FT") {
        std::string text;
        ListRows table;
        double rate = start_f, tce = 0;
        for (int k = 1; k <= kSteps; ++k) {
            // Each step is counted from the start, so rounding errors do not build up: 20.00 by
            // 0.25 ends at 22.75 in row 12.
            rate = start_f + (k - 1) * TxtStepF;
            if (cargo.cqty != 0 && tmp_day != 0) {
                tce = round_to((rest_surplus + r * lt.FRT_ACC(rate, cargo.frtun, cargo.cqty, cargo.cunit) *
                                                   net_share) / tmp_day, 2);
                table.push_back({fmt(rate, 12, 2), fmt(tce, 10, 2)});
                text += table.back()[0] + " " + table.back()[1];
            } else {
                tce = 0;
                table.push_back({fmt(rate, 12, 2), "0"});
                text += table.back()[0] + std::string(8, ' ') + "0";
            }
            text += kLineEnd;
        }
        // The last rate becomes the next start, so a following "FT" run goes on from 22.75 in that
        // example.
        TxtF = rate;
        TxtFT = tce;
        EdF_T = text;
        freight_table.set_rows(std::move(table));
    }

    if (when || what_do == "TF") {
        // Freight units per unit of rate: 1 for a lump sum, else the quantity in the rate's unit.
        double q;
        // A lump sum does not depend on quantity. Otherwise the quantity must be in the unit the
        // rate is quoted in, and is converted when the units differ.
        if (lump)
            q = 1;
        else if (rtrim(cargo.cunit) == rtrim(cargo.frtun))
            q = cargo.cqty;
        else
            q = lt.PRVD_EDG(cargo.cqty, cargo.cunit, cargo.frtun);
        // A quantity that cannot be put into the rate's unit has no rate either.
        const bool solvable = cargo.cqty != 0 && cargo.compct != 100 && r != 0 && q > 0;
        std::string text;
        ListRows table;
        double tce = start_t, rate = 0;
        for (int k = 1; k <= kSteps; ++k) {
            tce = start_t + (k - 1) * TxtStepT;
            if (solvable) {
                // The freight table's sum solved for the rate. With the figures above, 30 days at
                // 10000 need 500000; less 207500 that is 292500 net, 300000 gross, and over 15000
                // units at an exchange rate of 1 it gives 20.00. The solvable test keeps
                // net_share, r and q from being zero divisors.
                rate = round_to((voy_cost + tce * tmp_day - income_without) / net_share / r / q, 2);
                table.push_back({fmt(tce, 10, 2), fmt(rate, 12, 2)});
                text += table.back()[0] + " " + table.back()[1];
            } else {
                rate = 0;
                table.push_back({fmt(tce, 10, 2), "0"});
                text += table.back()[0] + std::string(9, ' ') + "0";
            }
            text += kLineEnd;
        }
        TxtT = tce;
        TxtTF = rate;
        EdT_F = text;
        tce_table.set_rows(std::move(table));
    }
}

void TchFrt::do_rep(print_bas& pb, const std::string& name) {
    (void)pb.zap_print_rp();  // a failure stays in pb.error(), where the report reads it
    for (size_t i = 0; i < ListCargo.size(); ++i) {
        const ListRow& row = ListCargo[i];
        // selected counts from 1 and i from 0, hence the shift before comparing.
        pb.new_pnam(static_cast<int>(i + 1) == selected ? "C_CUR" : "C_OTH", 0);
        pb.new_plist(row[1], "", {}, row[7], row[2], row[3], row[4], row[5], row[6]);
    }
    mname = name;
}

}  // namespace calc
