#pragma once
// Plain windows for a rate of exchange and for a distance between two ports, in the
// program's words: what the Qt side shows when no estimate window has put its own in.
// Both are modal and return what their field held when they closed.

#include <QString>

#include "data/interaction.h"

class QWidget;

namespace app {

// "Currency Rates": the currency, the day and the suggestion read-only, the rate field
// with 7 integer digits and 11 decimals, SAVE (when offered) and OK.
data::RateAnswer plain_rate_window(const data::RateRequest& request, QWidget* parent);

// "Ports Distances " (asking) or "New Distances" (free entry): the two ports, the
// five-digit distance box, SAVE and OK (CLOSE in free entry, where SAVE keeps it open).
data::DistanceAnswer plain_distance_window(const data::DistanceRequest& request, QWidget* parent);

// The rate as its field shows it: 11 decimals.
QString rate_field_text(double rate);

}  // namespace app
