/*
 * Turns a daily voyage result into a month-by-month repayment table. take_voyage() fills equiv,
 * calk_res() derives the nets from it, and build_schedule() reads net30 as it stands, so
 * calk_res() must run after equiv or run changes and before the schedule is built. calc_credit()
 * then copies rows_ into model_ as text; print_lines() uses the same row_text(), which keeps list
 * and printout alike.
 */
#include "calc/credit.h"

#include <cmath>

#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "print/table/print_bas.h"
#include "calc/results.h"
#include "estimate/current_estimate.h"

namespace calc {

using namespace util;

namespace {

constexpr int kMaxMonths = 600;

}  // namespace

const char* month_name(int month) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

const char* CreditCalc::heading() {
    return "Month         Payment         DEBT              Percent        Total Payment     Balance";
}

void CreditCalc::set_mode(Mode mode) {
    mode_ = mode;
    if (mode_ == Mode::max_payment) years = 0;
}

void CreditCalc::take_voyage(double tce_per_day) {
    equiv = round_to(tce_per_day, 2);
    calk_res();
}

void CreditCalc::take_voyage(estimate::CurrentEstimate& est, bool at_opening) {
    Resultsm calc(est, "CREDIT");
    calc.resultsm();
    // The estimate's running cost as its result shows it (the vessel's while it has none).
    if (at_opening) run = round_to(calc.result.running_cost, 2);
    // run is settled first, since credit_fields() takes it and calk_res() subtracts it.
    take_voyage(credit_fields(calc.result, run).TxtEquiv);
}

bool CreditCalc::calculate(estimate::CurrentEstimate& est, engine::Date today) {
    // An equiv of exactly 0 stands for not yet taken; at_opening is false so that a running cost
    // typed in is kept.
    if (equiv == 0) take_voyage(est, false);
    return calc_credit(today);
}

engine::Status CreditCalc::print_lines(print_bas& pb) const {
    if (auto st = pb.zap_print_rp(); !st) return st;
    for (size_t i = 0; i < rows_.size(); ++i) {
        pb.new_pnam("C_CUR", 0);
        if (!pb.error()) return pb.error();
        const auto cols = row_text(i);
        for (size_t c = 0; c < cols.size(); ++c)
            if (auto st = pb.set("text" + std::to_string(c + 1), cols[c]); !st) return st;
    }
    return engine::Status::ok();
}

void CreditCalc::calk_res() {
    daily_net = round_to(equiv - run, 2);
    net30 = round_to(daily_net * 30, 2);
}

void CreditCalc::refuse(const std::string& text) {
    if (ui_) ui_->message(text, data::Buttons::ok, data::Icon::stop, "Kovran");
}

bool CreditCalc::calc_credit(engine::Date today) {
    const bool built = build_schedule(today);
    ListRows rows;
    // The list is refilled after a refusal too: rows_ is then empty, so an earlier schedule does
    // not stay in view.
    for (size_t i = 0; i < rows_.size(); ++i) rows.push_back(row_text(i));
    model_.set_rows(std::move(rows));
    return built;
}

bool CreditCalc::build_schedule(engine::Date today) {
    rows_.clear();
    tot_payment = tot_percent = tot_total = tot_balance = 0;

    // Per cent a month, not a fraction, hence the division by 100 where it is applied.
    const double r = percent / 12.0;
    double debt = round_to(tot_credit, 2);
    const double first_interest = round_to(debt * r / 100.0, 2);

    long months = 0;
    if (mode_ == Mode::period) {
        months = std::lround(round_to(years * 12.0, 0));
        if (months <= 0) {
            refuse("Credit Period Is Less Than One Month ...");
            return false;
        }
    } else {
        if (net30 < first_interest) {
            refuse("Monthly Net is Less Than Credit Percent ...");
            return false;
        }
        const double left = round_to(net30 - first_interest, 2);
        if (left <= 0) {
            // Nothing is left of the monthly net to repay the principal with.
            refuse("Monthly Net Only Covers Credit Percent ...");
            return false;
        }
        // Rounding to 9 decimals before ceil keeps floating-point residue on a whole quotient from
        // adding a month. A debt of 1000 with 300 left a month gives 3.33, so 4 months of 250. A
        // debt no larger than left, zero included, takes 1 month.
        months = left < debt ? static_cast<long>(std::ceil(round_to(debt / left, 9))) : 1;
        if (months > kMaxMonths) {
            refuse("Credit Period Is More Than 50 Years ...");
            return false;
        }
        years = round_to(months / 12.0, 2);
    }
    const double payment = round_to(debt / static_cast<double>(months), 2);

    int year = 0, month = 0, day = 0;
    date_parts(today, year, month, day);
    for (long i = 1; i <= months; ++i) {
        // Stepping before the row is made skips today's month; a schedule built in December starts
        // with January of the next year.
        if (++month > 12) {
            month = 1;
            ++year;
        }
        CreditRow row;
        row.month = month;
        row.year = year;
        row.interest = round_to(debt * r / 100.0, 2);
        // The last row pays whatever is left, so rounding leaves no residue. With 1000 at 12 per
        // cent over 3 months the payments are 333.33, 333.33 and 333.34, and the interest 10.00,
        // 6.67 and 3.33.
        row.payment = i < months ? payment : debt;
        debt = i < months ? round_to(debt - payment, 2) : 0;
        row.debt = debt;
        row.total = round_to(row.payment + row.interest, 2);
        row.balance = round_to(net30 - row.total, 2);
        rows_.push_back(row);
        tot_payment += row.payment;
        tot_percent += row.interest;
        tot_total += row.total;
        tot_balance += row.balance;
    }
    tot_payment = round_to(tot_payment, 2);
    tot_percent = round_to(tot_percent, 2);
    tot_total = round_to(tot_total, 2);
    tot_balance = round_to(tot_balance, 2);
    return true;
}

std::vector<std::string> CreditCalc::row_text(size_t i) const {
    if (i >= rows_.size()) return {};
    const auto& row = rows_[i];
    return {month_name(row.month), std::to_string(row.year), fmt(row.payment, 12, 2), fmt(row.debt, 12, 2),
            fmt(row.interest, 12, 2), fmt(row.total, 12, 2), fmt(row.balance, 12, 2)};
}

}  // namespace calc
