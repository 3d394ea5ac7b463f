#pragma once
// The "Currency Rates" window: a rate of exchange the tables do not hold, asked of the
// person. SAVE keeps the rate as the rate of that day for every later lookup; OK uses it
// for this estimate only. Either way the number in the rate field is what it gives back.

#include <QDialog>
#include <string>

#include "util/datetime.h"
#include "data/interaction.h"
#include "windows/fields.h"

namespace windows {

class rate_ex : public QDialog {
    Q_OBJECT
public:
    explicit rate_ex(const data::RateRequest& request, QWidget* parent = nullptr);
    // The number in the rate field and whether SAVE closed the window.
    data::RateAnswer answer() const;
    NumField* TxtRate;

private:
    bool saved_ = false;
};

// Opens the window modally and gives its answer.
data::RateAnswer ask_rate(const data::RateRequest& request, QWidget* parent);

}  // namespace windows
