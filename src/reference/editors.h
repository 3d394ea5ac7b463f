#pragma once
// The rules of the reference record editors, apart from their panels: when SAVE is allowed,
// the laytime multiplier of laytime terms, the emission factors of a fuel type, the analog
// vessel and the vessel's description.

#include <optional>
#include <string>

#include "calc/emissions.h"
#include "data/access.h"
#include "engine/table.h"
#include "estimate/record.h"
#include "reference/catalogue.h"

namespace reference {

// Whether the editor of `setup` lets the record object be saved now.
bool editor_allows_save(const BrowserSetup& setup, const estimate::Record& record);

// --- Laytime terms (ed_terms)
// Hours of the week the excepted period from `from`(`hfrom`) to `to`(`hto`) covers; 0 when
// either day is empty. A period that ends before it starts on the same weekday runs round
// the week.
double excluded_hours(const std::string& from, double hfrom, const std::string& to, double hto);
// 168 / (168 - excluded hours); 1 without a period. Nothing for a period that covers the
// whole week (no laytime would ever count): such terms cannot be saved.
std::optional<double> terms_multiplier(const std::string& from, double hfrom, const std::string& to, double hto);
// Why the terms in the record object cannot be saved, or "" when they can.
std::string terms_problem(const estimate::Record& record);
// After the from-day was stored: an empty from-day empties the rest of the period.
void from_day_stored(estimate::Record& record);

// --- Fuel types (ed_oil)
// What a fuel type can give off per tonne burnt, at most: all of its mass as carbon burnt to
// CO2 (44/12), and far beyond any engine's methane slip or nitrous oxide. A larger figure
// is a slip of the keyboard, and it would price every voyage on that fuel.
inline constexpr double kMaxCo2 = 3.667;
inline constexpr double kMaxCh4 = 0.1;
inline constexpr double kMaxN2o = 0.01;
// The emission factors in the record object (zeros for a table without them).
calc::EmissionFactors oil_factors(const estimate::Record& record);
// Why the emission factors in the record object cannot be saved, or "" when they can: not a
// number, negative, more decimals than the field keeps, or beyond what a fuel can give off.
std::string oil_problem(const estimate::Record& record);
// A number as a person types it into a box ("3.114", "3,114", " -1"): its value; 0 for an
// empty box; NaN for text that is no number, so that the rule above can tell it.
double typed_number(const std::string& text);

// --- Vessels (ed_ship)
// The vessel of that name (padded to the name's width) in the vessels table, if there is one.
std::optional<estimate::Record> find_vessel(data::TableAccess& access, const std::string& name);
// Takes every particular of the analog into the record object, keeping the name being edited
// and putting the analog's name into `shiptyp`.
void take_analog(estimate::Record& record, const estimate::Record& analog);
// The description for the clipboard; `flag_country`: the flag country's name.
std::string vessel_description(const estimate::Record& vessel, const std::string& flag_country);
// The name of a country by its code, "" when not found.
std::string country_name(data::TableAccess& access, const std::string& code);

}  // namespace reference
