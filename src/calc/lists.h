#pragma once
// The two lists of the Route window that show the route point by point from another angle:
// what each leg and stay burns of the two fuels and what it costs (with the two fuel prices,
// which the person sets here), and per port the allowed laytime, the counted and estimated
// days and the port expenses. Both are for reading; the window shows what these hold.

#include <string>

#include "calc/list_models.h"
#include "calc/results.h"

namespace calc {

class list_bunk {
public:
    explicit list_bunk(estimate::CurrentEstimate& est, RateLookup roe = {});

    // Recomputes the list and its totals, re-reads the two prices and sets their captions
    // from the current fuel names; the first row is selected when there is one.
    void refresh_list();
    // The person changed a price (on validation, when changed): it is stored in the
    // estimate and the list recomputed.
    void valid_bunk_pr(double price);
    void valid_gas_pr(double price);

    const BunkerList& list() const { return res_.bunk; }
    util::TextRowModel& model() { return model_; }
    static const std::vector<std::string>& headers();
    double TxtBunk_pr = 0;
    double TxtGas_pr = 0;
    std::string bunk_caption;  // the first fuel's name and " Price"
    std::string gas_caption;
    std::string unit_caption;  // the base currency and "/mt", beside both prices
    int selected = 0;          // from 1; 0 with no rows

private:
    estimate::CurrentEstimate& est_;
    Resultsm res_;
    ListModel model_;
};

class list_ds {
public:
    explicit list_ds(estimate::CurrentEstimate& est, RateLookup roe = {});

    // Recomputes the list and its totals; `typ_list` is the route mode the Route window
    // shows ("C" counts the laytime from the dates, "D" through the multiplier).
    void refresh_list(const std::string& typ_list);

    const LaytimeList& list() const { return list_; }
    util::TextRowModel& model() { return model_; }
    // Column headers; the last names the base currency.
    std::vector<std::string> headers() const;
    int selected = 0;

private:
    estimate::CurrentEstimate& est_;
    RateLookup roe_;
    LaytimeList list_;
    ListModel model_;
};

}  // namespace calc
