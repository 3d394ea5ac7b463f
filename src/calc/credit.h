#pragma once
// The credit calculator: whether, and how fast, the voyage's monthly net repays a credit.
// The daily net is the time-charter equivalent per day less the running cost; the monthly
// net is 30 days of it. The schedule runs month by month from the month after today's,
// over a given period or as fast as the monthly net allows. Interest is charged every
// month, the last one included, on the debt before that month's payment.

#include <string>
#include <vector>

#include "calc/list_models.h"
#include "data/interaction.h"
#include "engine/status.h"
#include "engine/value.h"

namespace estimate {
class CurrentEstimate;
}

namespace print {
class print_bas;
}

namespace calc {

using print::print_bas;

struct CreditRow {
    int month = 0;  // 1 .. 12
    int year = 0;
    double payment = 0;   // principal repaid
    double debt = 0;      // debt after the payment
    double interest = 0;
    double total = 0;     // payment + interest
    double balance = 0;   // monthly net - total
};

class CreditCalc {
public:
    enum class Mode { period = 1, max_payment = 2 };

    explicit CreditCalc(data::Interaction* ui = nullptr) : ui_(ui) {}

    // --- The window's fields
    double equiv = 0;       // T/C equivalent per day
    double run = 0;         // running cost per day
    double daily_net = 0;   // shown only
    double net30 = 0;       // shown only
    double tot_credit = 0;  // credit amount
    double percent = 0;     // yearly interest, per cent
    double years = 0;       // credit period; shows the months found / 12 in max-payment mode

    Mode mode() const { return mode_; }
    // Max-payment mode clears the period, which is then found by the calculation.
    void set_mode(Mode mode);
    bool period_enabled() const { return mode_ == Mode::period; }

    // Takes the voyage's T/C equivalent per day (rounded to 2 decimals) and recomputes the
    // nets against the running cost field.
    void take_voyage(double tce_per_day);
    // Runs the voyage result of the current estimate in the credit calculator's mode and
    // takes its T/C equivalent; at the window's opening the running cost field first takes
    // the estimate's daily running cost.
    void take_voyage(estimate::CurrentEstimate& est, bool at_opening);
    // Daily net and monthly net from the two editable fields.
    void calk_res();
    // The Calculate button: with no T/C equivalent the voyage's figures are taken again,
    // then the schedule is built.
    bool calculate(estimate::CurrentEstimate& est, engine::Date today);
    // The printout's lines: the print table emptied, then one line per schedule row.
    engine::Status print_lines(print_bas& pb) const;
    // Builds the schedule from the fields, starting the month after `today`. A refusal
    // shows its message and leaves the schedule empty (false).
    bool calc_credit(engine::Date today);

    const std::vector<CreditRow>& rows() const { return rows_; }
    // The schedule as the window lists it: the seven columns of row_text().
    util::TextRowModel& model() { return model_; }
    // The seven columns of a row as the list and the printout show them.
    std::vector<std::string> row_text(size_t row) const;
    static const char* heading();

    double tot_payment = 0, tot_percent = 0, tot_total = 0, tot_balance = 0;

private:
    void refuse(const std::string& text);
    bool build_schedule(engine::Date today);
    data::Interaction* ui_;
    Mode mode_ = Mode::period;
    std::vector<CreditRow> rows_;
    ListModel model_{{"Month", "", "Payment", "DEBT", "Percent", "Total Payment", "Balance"},
                     {},
                     {util::Align::left, util::Align::left, util::Align::right, util::Align::right, util::Align::right,
                      util::Align::right, util::Align::right}};
};

// The full English name of month 1 .. 12.
const char* month_name(int month);

}  // namespace calc
