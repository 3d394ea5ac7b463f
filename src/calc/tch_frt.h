#pragma once
// Freight rate against time-charter equivalent, for one cargo of the estimate at a time:
// a table of 12 freight rates with the T/C equivalent each gives, and a table of 12 T/C
// equivalents with the freight rate each needs. Only the chosen cargo's rate varies; every
// other figure of the estimate is held, so both tables answer
//     T/C equivalent x total days = S + freight in base currency at the rate x (1 - c/100)
// where S is the surplus without this cargo's net freight.
//
// This is the window's model: the window shows these fields and forwards its events.

#include <string>
#include <vector>

#include "calc/list_models.h"
#include "print/table/print_bas.h"
#include "calc/results.h"

namespace calc {

class TchFrt {
public:
    explicit TchFrt(estimate::CurrentEstimate& est, RateLookup roe = {});

    // --- The window's controls
    std::vector<ListRow> ListCargo;  // number (hidden), name, quantity, unit, currency,
                                     // rate, rate unit, gross freight
    int selected = 0;                // chosen row, from 1; 0 when none
    double TxtF = 0;                 // freight rate the freight table starts at
    double TxtStepF = 0.25;
    double TxtT = 0;                 // T/C equivalent the T/C table starts at
    double TxtStepT = 200.00;
    std::string TxtFcur1;            // the cargo's freight currency
    std::string TxtFcur2;            // the base currency
    std::string EdF_T;               // "FRT Rate >> T/CH Equiv"
    std::string EdT_F;               // "T/CH Equiv >> FRT Rate "
    // The cargo list and the two tables as the window shows them: the freight table's rows
    // are a rate and its T/C equivalent, the T/C table's a T/C equivalent and its rate.
    ListModel cargo_model{{"", "", "", "", "", "", "", ""}, {0}};
    ListModel freight_table{{"FRT Rate", "T/CH Equiv"}, {}, {util::Align::right, util::Align::right}};
    ListModel tce_table{{"T/CH Equiv", "FRT Rate"}, {}, {util::Align::right, util::Align::right}};
    double TxtFT = 0;                // the last T/C equivalent computed
    double TxtTF = 0;                // the last rate computed
    // Set by the results calculation.
    double tmp_inc = 0, tmp_day = 0, voy_cost = 0;
    std::string mname;

    // Fills the cargo list, keeps the chosen row (row 1 when none or past the end) and
    // acts as if it had just been chosen.
    void refresh_list();
    // The person chose row `row` (from 1): both tables start again from its rate and 0.
    void choose(int row);
    // "WHEN": both tables from the cargo's rate and from 0; "FT": the freight table from
    // TxtF; "TF": the T/C table from TxtT.
    void tch_frt(const std::string& what_do);
    // The printout's lines: one per cargo row, "C_CUR" for the chosen one, "C_OTH" for the
    // others; `name` is the estimate's name for the layout.
    void do_rep(print_bas& pb, const std::string& name);

private:
    estimate::CurrentEstimate& est_;
    RateLookup roe_;
    std::vector<CargoLine> rows_;  // the cargoes behind the list's rows
};

}  // namespace calc
