#pragma once
// Rates of exchange: base-currency units for one unit of a currency. The first time an
// estimate needs a currency its rate is taken from the dated rates (or asked of the
// person) and fixed in the estimate's own rates; from then on the estimate keeps it.

#include <string>

#include "engine/value.h"
#include "estimate/current_estimate.h"

namespace calc {

// Days from `date` to 1 January 2095 as the rates table's key writes them: newest first.
std::string roe_date_key(engine::Date date);

// The rate of currency `cc` for the date `dd` (callers pass today): 1 for the base
// currency, the estimate's fixed rate when it has one, else the dated rate of that day,
// else the rate the person gives (starting from the newest older rate); a rate found or
// given is fixed for the estimate. 0 when there is none (nothing is fixed then).
double get_roe(estimate::CurrentEstimate& est, const std::string& cc, engine::Date dd);

}  // namespace calc
