/*
 * Holds the rules and calculations behind the reference editors, apart from any widget.
 * editor_allows_save is the gate for SAVE and picks its checks by editor kind; for laytime terms
 * and oil types it relies on terms_problem and oil_problem, which return a message for the person
 * or an empty string when nothing is wrong. Typed numbers come in through typed_number, whose NaN
 * for unreadable text is what oil_problem looks for. The remaining functions look up vessels and
 * countries, copy one vessel's data to another and compose a vessel's description.
 */
#include "reference/editors.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "util/numbers.h"
#include "util/text.h"
#include "reference/ref_table.h"

namespace reference {

namespace {

bool filled(const estimate::Record& r, const std::string& field) { return !util::trim(r.text(field)).empty(); }

// Gives 1 for SUN to 7 for SAT, and 0 for a blank or unknown day.
int weekday_number(const std::string& day) {
    static const std::string days = "SUNMONTUEWEDTHUFRISAT";
    const std::string d = util::to_upper(util::trim(day));
    if (d.size() != 3) return 0;
    const auto at = days.find(d);
    // A match must start on a multiple of 3, or letters from two neighbouring days would pass:
    // "UNM" is found at position 1 and is refused. "TUE" at position 6 gives 3.
    return at == std::string::npos || at % 3 != 0 ? 0 : static_cast<int>(at / 3) + 1;
}

std::string whole(double v) { return util::fmt_trim(v, 0); }

}  // namespace

// Counts from midnight of the first day: minus the starting hour, plus 24 for each day stepped,
// plus the ending hour. SAT 12 to MON 8 gives -12 + 48 + 8 = 44. An unknown day on either side
// means no excepted period, so 0.
double excluded_hours(const std::string& from, double hfrom, const std::string& to, double hto) {
    int day = weekday_number(from);
    const int last = weekday_number(to);
    if (day == 0 || last == 0) return 0;
    double hours = -hfrom;
    while (day != last) {
        hours += 24;
        day = day == 7 ? 1 : day + 1;
    }
    hours += hto;
    // A negative sum arises when both days are the same and the end is earlier than the start, so
    // the period runs round the week: MON 20 to MON 8 gives -12, then 156.
    if (hours < 0) hours += 168;
    return hours;
}

// The ratio of the whole week to the hours that count: 44 excluded hours give 168 / 124, about
// 1.355. A full week excluded, such as MON 0 to SUN 24, would divide by zero and gives nothing
// instead.
std::optional<double> terms_multiplier(const std::string& from, double hfrom, const std::string& to, double hto) {
    const double ex = excluded_hours(from, hfrom, to, hto);
    if (ex >= 168) return std::nullopt;
    return 168.0 / (168.0 - ex);
}

std::string terms_problem(const estimate::Record& r) {
    // An empty code is not reported here; editor_allows_save refuses it by its own check.
    if (!filled(r, "kod")) return "";
    for (const char* h : {"exh_from", "exh_to"}) {
        const double v = r.number(h);
        if (v < 0 || v > 24) return "Hours Are From 0 To 24";
    }
    if (!terms_multiplier(r.text("exd_from"), r.number("exh_from"), r.text("exd_to"), r.number("exh_to")))
        return "The Excepted Period Covers The Whole Week";
    return "";
}

// Without a first day there is no period, so the other three values are reset and no stale hours
// or end day stay in the record.
void from_day_stored(estimate::Record& r) {
    if (filled(r, "exd_from")) return;
    r.set("exh_from", 0.0);
    r.set("exd_to", std::string("   "));
    r.set("exh_to", 0.0);
}

calc::EmissionFactors oil_factors(const estimate::Record& r) {
    auto factor = [&](const char* f) { return r.has(f) ? r.number(f) : 0.0; };
    return {factor("co2"), factor("ch4"), factor("n2o")};
}

std::string oil_problem(const estimate::Record& r) {
    struct Factor {
        const char* field;
        const char* gas;
        double most;
    };
    // The first problem found is returned, in the order CO2, CH4, N2O. A gas whose field the
    // record lacks is skipped, just as oil_factors counts it as 0.
    for (const Factor& f : {Factor{"co2", "CO2", kMaxCo2}, Factor{"ch4", "CH4", kMaxCh4}, Factor{"n2o", "N2O", kMaxN2o}}) {
        if (!r.has(f.field)) continue;
        const double v = r.number(f.field);
        const std::string gas = f.gas;
        // Tested first because NaN is neither below 0 nor above the limit, and would otherwise be
        // reported as having too many decimals.
        if (std::isnan(v)) return gas + " Must Be A Number, Tonnes Per Tonne Of Fuel";
        if (v < 0) return gas + " Cannot Be Negative";
        int decimals = 0;
        for (const auto& def : r.fields())
            if (util::same_name(def.name, f.field)) decimals = def.decimals;
        // The number of decimals comes from the field's own definition, so a value that the field
        // would round is refused rather than silently altered.
        if (util::round_to(v, decimals) != v)
            return gas + " Takes At Most " + std::to_string(decimals) + " Decimals";
        if (v > f.most) {
            // Trailing zeros are cut while a point is present, so "3.20" becomes "3.2" and "3.00"
            // becomes "3", but zeros of a whole number stay.
            std::string most = util::fmt_trim(f.most, decimals);
            while (most.find('.') != std::string::npos && (most.back() == '0' || most.back() == '.')) most.pop_back();
            return "A Tonne Of Fuel Gives At Most " + most + " t Of " + gas;
        }
    }
    return "";
}

// Accepts a comma or a point as decimal sign: "1,5" gives 1.5. Empty text counts as 0. Anything
// else, such as "1,234.5" with its two signs or a lone "-", gives NaN.
double typed_number(const std::string& text) {
    std::string t = util::trim(text);
    if (t.empty()) return 0;
    for (char& c : t)
        if (c == ',') c = '.';
    size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0, digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return std::numeric_limits<double>::quiet_NaN();
    }
    if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
    // Whatever the program's locale: the point is the decimal point.
    double v = 0;
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    std::from_chars(first, t.data() + t.size(), v);
    return v;
}

bool editor_allows_save(const BrowserSetup& setup, const estimate::Record& r) {
    switch (setup.nam_edit) {
    case EditorKind::ed_curv:
        return !r.get("val_date").date().empty() && r.number("val_cur") != 0 && filled(r, "val_name");
    case EditorKind::ed_name: return filled(r, "kod");
    case EditorKind::ed_oil: return filled(r, "kod") && oil_problem(r).empty();
    case EditorKind::ed_cargo: return filled(r, setup.fld_name);
    case EditorKind::ed_port: return filled(r, "name_port");
    case EditorKind::ed_stran: return filled(r, "kod_count") && filled(r, "name_count");
    case EditorKind::ed_terms: return filled(r, "kod") && terms_problem(r).empty();
    case EditorKind::ed_ship: return filled(r, "shipname");
    case EditorKind::ed_pexp: return filled(r, "d_port") && filled(r, "d_vessel") && r.number("d_am_dm") != 0;
    case EditorKind::none: return false;
    }
    return false;
}

std::optional<estimate::Record> find_vessel(data::TableAccess& access, const std::string& name) {
    if (util::trim(name).empty()) return std::nullopt;
    auto ref = RefTable::open(access, "VESSEL", "SHIPFILE", "SHIPFILE");
    if (!ref) return std::nullopt;
    engine::Table& t = ref->table();
    // The key is upper-cased and padded to the full width of the field, so that a short name
    // cannot match a longer one that begins with it.
    auto found = t.seek(util::pad_right(util::to_upper(name), static_cast<size_t>(field_width(t, "shipname"))));
    if (!found || !*found) return std::nullopt;
    auto rec = estimate::Record::from_table(t);
    if (!rec) return std::nullopt;
    return *rec;
}

// The vessel's own name is kept aside before the copy and put back after it; the analog's name is
// recorded in shiptyp.
void take_analog(estimate::Record& record, const estimate::Record& analog) {
    const std::string name = record.text("shipname");
    record.assign_from(analog);
    record.set("shipname", name);
    record.set("shiptyp", analog.text("shipname"));
}

// A blank code, a table that does not open and a code not found all give an empty string, so
// callers cannot tell them apart.
std::string country_name(data::TableAccess& access, const std::string& code) {
    if (util::trim(code).empty()) return "";
    auto ref = RefTable::open(access, "KLASVAL", "KLASVAL", "kod_count");
    if (!ref) return "";
    auto found = ref->table().seek(util::pad_right(code, 2));
    if (!found || !*found) return "";
    return field_text(ref->table(), "name_count");
}

std::string vessel_description(const estimate::Record& v, const std::string& flag_country) {
    const std::string nl = "\r\n";
    auto t = [&](const char* f) { return util::trim(v.text(f)); };
    std::string out;
    out += std::string(10, ' ') + "M/V " + v.text("shipname") + nl;
    out += "blt " + t("blt") + ", " + util::trim(flag_country.substr(0, std::min<size_t>(6, flag_country.size()))) +
           " flag" + nl;
    out += t("type") + ", " + whole(v.number("dwt")) + "mts DWT" + nl;
    out += whole(v.number("dwcc")) + "mts DWCC, ";
    // A grain capacity text longer than 20 characters starts on a line of its own.
    if (t("ccgr").size() > 20) out += nl;
    out += t("ccgr") + "' grain capacity" + nl;
    out += whole(v.number("grt")) + "mts GRT, " + whole(v.number("nrt")) + "mts NRT," + nl;
    out += util::fmt_trim(v.number("loa"), 2) + "m loa, " + util::fmt_trim(v.number("beam"), 2) + "m beam" + nl;
    out += "drft " + util::fmt_trim(v.number("draft"), 2) + "m, " + t("tanktop") + nl;
    out += t("ho") + " holds/" + t("ha") + " hatches" + nl;
    const std::string holdh = v.text("holdh");
    // holdh is one long text cut into lines of 50 characters, at most five. The first blank slice
    // ends the output, even if text follows it.
    for (size_t i = 0; i < 5 && i * 50 < holdh.size(); ++i) {
        const std::string slice = holdh.substr(i * 50, 50);
        if (util::trim(slice).empty()) break;
        out += slice + nl;
    }
    out += t("gear") + nl;
    return out;
}

}  // namespace reference
