/*
 * Converts cargo quantities between units, turns cargo rates into laytime days, works out freight,
 * and counts time under laytime terms. Quantities go through tonnes: tonnes_per_unit() feeds
 * PRVD_EDG(), which serves PRVD_LDR() and FRT_ACC(). Terms go from find_terms() through
 * week_table() to counted_minutes(). A Laytime object opens TERMS and EDG at first need and keeps
 * them for later calls. A failed conversion is -1 from PRVD_EDG(), while the laytime and freight
 * methods turn failure into 0.
 */
#include "calc/laytime.h"

#include <algorithm>
#include <cmath>

#include "calc/field.h"
#include "util/numbers.h"
#include "util/text.h"

namespace calc {

using namespace util;

namespace {

constexpr double kDayMinutes = kMinutesPerDay;
// Width of the terms code that a route point keeps.
constexpr size_t kTermCodeWidth = 9;

}  // namespace

bool is_tonnes_code(std::string_view unit) {
    const std::string u = trim(unit);
    if (u.empty()) return false;
    // "MT" must match whole, but a leading Latin or Cyrillic T is enough, so "TON" is tonnes and
    // "MTS" is not.
    return u == "MT" || u[0] == 'T' || begins_with(u, cyr::T);
}

// Turns the excluded period of the terms into minutes per weekday, 1 to 7. For day 6 at 12:00 to
// day 1 at 08:00, begin[6] is 720, end[6] and end[7] are 1440 and end[1] is 480. If either day
// code is not recognised, no period is set.
WeekTable week_table(const Terms& terms) {
    WeekTable w;
    const int f = weekday_of_code(terms.exd_from);
    const int t = weekday_of_code(terms.exd_to);
    if (f == 0 || t == 0) return w;
    w.has_period = true;
    const double from_min = std::clamp(terms.exh_from * 60, 0.0, kDayMinutes);
    const double to_min = std::clamp(terms.exh_to * 60, 0.0, kDayMinutes);
    if (f == t) {
        w.begin[f] = from_min;
        w.end[f] = to_min;
        return w;
    }
    w.begin[f] = from_min;
    // d % 7 + 1 wraps day 7 to day 1, so a period may run over the end of the week.
    for (int d = f; d != t; d = d % 7 + 1) w.end[d] = kDayMinutes;
    w.end[t] = to_min;
    return w;
}

// Walks the calendar days and adds up to two counted windows for each: before the excluded part
// and after it. The first day is cut at the start time and the last at the end time; both cuts
// apply when they are the same day. Starting at 10:00 on a day whose first window ends at 12:00
// and whose second is empty, that day adds 120 minutes. A missing or reversed span gives 0.
double counted_minutes(const WeekTable& week, DateTime from, DateTime to) {
    if (from.empty() || to.empty() || !(to > from)) return 0;
    const double start_min = minute_of_day(from);
    const double end_min = minute_of_day(to);
    double total = 0;
    for (int32_t day = from.jdn; day <= to.jdn; ++day) {
        const int d = weekday(Date{day});
        const double windows[2][2] = {{0, week.first_end(d)}, {week.second_begin(d), kDayMinutes}};
        for (const auto& win : windows) {
            double b = win[0], e = win[1];
            if (day == from.jdn) {
                if (e <= start_min) continue;
                b = std::max(b, start_min);
            }
            if (day == to.jdn) {
                if (b >= end_min) continue;
                e = std::min(e, end_min);
            }
            if (e > b) total += e - b;
        }
    }
    return total;
}

double counted_hours_per_week(const WeekTable& week) {
    double minutes = 0;
    for (int d = 1; d <= 7; ++d)
        minutes += week.first_end(d) + (kDayMinutes - week.second_begin(d));
    return minutes / 60;
}

double terms_multiplier(const Terms& terms) {
    const double hours = counted_hours_per_week(week_table(terms));
    // 168 is the hours in a week: with 124 of them counted, the factor is about 1.35. A week with
    // no counted time gives 0 instead of a division by zero.
    return hours > 0 ? 168 / hours : 0;
}

std::optional<Terms> Laytime::find_terms(std::string_view code) {
    const std::string wanted = rtrim(code);
    if (trim(wanted).empty()) return std::nullopt;
    // ctx_.tables must be set by now. A failed open leaves terms_ empty, so the next call tries
    // again.
    if (!terms_) terms_ = ctx_.tables->open("TERMS");
    if (!terms_) return std::nullopt;
    engine::Table& t = *terms_;
    auto found = t.seek(wanted);
    if (!found || !*found) return std::nullopt;
    // The first key that begins with the code; a shorter code must match a whole code, a
    // code of the full point width may stand for a longer one in the table.
    for (; !t.eof(); (void)t.skip()) {  // a failed move ends at EOF, told below
        const std::string kod = rtrim(field(t, "kod").text());
        // Stopping here relies on the keys being in order, where codes with a common beginning
        // stand together.
        if (!begins_with(kod, wanted)) break;
        if (kod == wanted || wanted.size() >= kTermCodeWidth) {
            Terms r;
            r.kod = kod;
            r.name = rtrim(field(t, "name").text());
            r.exd_from = field(t, "exd_from").text();
            r.exh_from = field(t, "exh_from").number();
            r.exd_to = field(t, "exd_to").text();
            r.exh_to = field(t, "exh_to").number();
            r.mult = field(t, "mult").number();
            return r;
        }
    }
    (void)walked_through(t, ctx_.ui);  // not found either way; a failed read is told
    return std::nullopt;
}

std::optional<double> Laytime::tonnes_per_unit(std::string_view code) {
    const std::string wanted = trim(code);
    if (wanted.empty()) return std::nullopt;
    if (is_tonnes_code(wanted)) return 1.0;
    if (!edg_) edg_ = ctx_.tables->open("EDG");
    if (!edg_) return std::nullopt;
    engine::Table& t = *edg_;
    for ((void)t.go_top(); !t.eof(); (void)t.skip()) {  // a failed move ends at EOF, told below
        // The table's code need only begin with the wanted one, so the first such record in table
        // order decides.
        if (!begins_with(field(t, "kod").text(), wanted)) continue;
        const double factor = field(t, "edg_t").number();
        // PRVD_EDG() divides by this factor, so a zero counts as no conversion.
        if (factor == 0) return std::nullopt;
        return factor;
    }
    (void)walked_through(t, ctx_.ui);  // no conversion either way; a failed read is told
    return std::nullopt;
}

double Laytime::PRVD_EDG(double qty_in, std::string_view edg_in, std::string_view edg_out) {
    if (rtrim(edg_in) == rtrim(edg_out)) return qty_in;
    const auto in = tonnes_per_unit(edg_in);
    if (!in) return -1;
    const double tonnes = qty_in * *in;
    const auto out = tonnes_per_unit(edg_out);
    if (!out) return -1;
    return tonnes / *out;
}

// Picks the formula by how the rate code begins, so the order of the tests matters: plain days and
// hours, then the quantity's own unit, which needs no conversion, then the known rate units, and
// last a general split at the slash. 30000 MT at 5000 "MT/D" gives 6 days; at 500 "MT/H" it gives
// 30000 / 500 / 24 = 2.5.
double Laytime::PRVD_LDR(double m_qty, std::string_view edg_qty, double qty_ldr,
                         std::string_view ldr) {
    if (qty_ldr == 0) return 0;
    const std::string rate_unit(ldr);
    const std::string unit = trim(edg_qty);
    auto is = [&](std::initializer_list<std::string_view> codes) {
        for (auto c : codes)
            if (begins_with(rate_unit, c)) return true;
        return false;
    };
    auto converted = [&](std::string_view to) { return PRVD_EDG(m_qty, edg_qty, to); };

    double days = 0;
    if (is({"DS", "TTLD", cyr::SUT})) {
        days = qty_ldr;
    } else if (is({"HRS", "TTLH", cyr::CH})) {
        days = qty_ldr / 24;
    } else if (!unit.empty() && begins_with(rate_unit, unit + "/D")) {
        days = m_qty / qty_ldr;
    } else if (!unit.empty() && begins_with(rate_unit, unit + "/H")) {
        days = m_qty / qty_ldr / 24;
    } else if (is({"T/D"})) {
        // With a positive rate, a failed conversion makes days negative here and in the branches
        // like it, and the range test at the end turns that into 0.
        days = converted("MT") / qty_ldr;
    } else if (is({cyr::T_SUT})) {
        days = converted(cyr::T) / qty_ldr;
    } else if (is({"T/H"})) {
        days = converted("MT") / qty_ldr / 24;
    } else if (is({cyr::T_CH})) {
        days = converted(cyr::T) / qty_ldr / 24;
    } else if (is({"CM/D"})) {
        days = converted("CM") / qty_ldr;
    } else if (is({cyr::M3_S})) {
        days = converted(cyr::M3) / qty_ldr;
    } else if (is({"CM/H"})) {
        days = converted("CM") / qty_ldr / 24;
    } else if (is({cyr::M3_CH})) {
        days = converted(cyr::M3) / qty_ldr / 24;
    } else if (is({"CF/D"})) {
        days = converted("CF") / qty_ldr;
    } else if (const size_t slash = rate_unit.find('/'); slash != std::string::npos && slash > 0) {
        // A rate in another unit of quantity per day or hour ("MT/D" for a quantity in
        // "LT"): the quantity is put into the rate's unit first; no conversion, no laytime.
        const std::string per = trim(rate_unit.substr(slash + 1));
        const double qty = converted(trim(rate_unit.substr(0, slash)));
        if (qty >= 0 && begins_with(per, "D")) days = qty / qty_ldr;
        if (qty >= 0 && begins_with(per, "H")) days = qty / qty_ldr / 24;
    }
    // The limit holds for the days as they are shown: 999.995 rounds to 1000.00, too many.
    const double shown = round_to(days, 2);
    if (shown > 0 && shown < 1000) return shown;
    return 0;
}

double Laytime::FRT_ACC(double rat, std::string_view un_rat, double m_cqty, std::string_view un_c) {
    // For a lump sum the rate is itself the freight, whatever the quantity.
    if (trim(un_rat) == kLumpSum) return std::max(rat, 0.0);
    double freight;
    if (rtrim(un_rat) == rtrim(un_c)) {
        freight = rat * m_cqty;
    } else {
        // The cargo is put into the rate's unit; when that cannot be done the freight is 0, not a
        // figure in mixed units.
        const double qty = PRVD_EDG(m_cqty, un_c, un_rat);
        freight = qty < 0 ? 0 : qty * rat;
    }
    return freight < 0 ? 0 : freight;
}

double Laytime::NINA_LAY(std::string_view lt) {
    auto terms = find_terms(lt);
    // The factor as stored in TERMS, not the one terms_multiplier() would work out from the
    // excluded period.
    return terms ? terms->mult : 0;
}

double Laytime::NINA_LAYC(DateTime dtm_from, DateTime dtm_to, std::string_view tl) {
    if (dtm_from.empty() || dtm_to.empty()) return 0;
    auto terms = find_terms(tl);
    if (!terms) return 0;
    // Minutes to days: 2160 counted minutes are 1.5 days.
    return counted_minutes(week_table(*terms), dtm_from, dtm_to) / kDayMinutes;
}

// This and the functions below build a Laytime for one call, so tables it needs are opened afresh
// each time; for many lookups, keep one Laytime object instead.
double PRVD_LDR(estimate::Context& ctx, double m_qty, std::string_view edg_qty, double qty_ldr,
                std::string_view ldr) {
    return Laytime(ctx).PRVD_LDR(m_qty, edg_qty, qty_ldr, ldr);
}

double PRVD_EDG(estimate::Context& ctx, double qty_in, std::string_view edg_in,
                std::string_view edg_out) {
    return Laytime(ctx).PRVD_EDG(qty_in, edg_in, edg_out);
}

double FRT_ACC(estimate::Context& ctx, double rat, std::string_view un_rat, double m_cqty,
               std::string_view un_c) {
    return Laytime(ctx).FRT_ACC(rat, un_rat, m_cqty, un_c);
}

double NINA_LAY(estimate::Context& ctx, std::string_view lt) { return Laytime(ctx).NINA_LAY(lt); }

double NINA_LAYC(estimate::Context& ctx, DateTime dtm_from, DateTime dtm_to, std::string_view tl) {
    return Laytime(ctx).NINA_LAYC(dtm_from, dtm_to, tl);
}

}  // namespace calc
