#pragma once
// The "Currency Rates" window: a rate of exchange the tables do not hold, asked of the
// person. SAVE keeps the rate as the rate of that day for every later lookup; OK uses it
// for this estimate only. Either way the number in the rate field is what it gives back.

#include <QDialog>
#include <string>

#include "calc/datetime.h"
#include "data/interaction.h"
#include "windows/fields.h"

namespace windows {

struct RateQuestion {
    std::string currency;       // three letters
    std::string base;           // the base currency
    calc::Date date;            // the day asked for
    double suggested = 0;       // the newest older rate, 0 when none
    calc::Date suggested_date;  // its date; empty when none
};

class rate_ex : public QDialog {
    Q_OBJECT
public:
    explicit rate_ex(const RateQuestion& question, QWidget* parent = nullptr);
    // The number in the rate field and whether SAVE closed the window.
    data::NumberEntry entry() const;
    NumField* TxtRate;

private:
    bool saved_ = false;
};

// Opens the window modally and gives its answer.
data::NumberEntry ask_rate(const RateQuestion& question, QWidget* parent);

}  // namespace windows
