#pragma once
// Laytime and quantity conversions: days a port needs for its cargo at its L/D rate, unit
// conversions through metric tonnes, gross freight, and laytime counted through the week
// under a laytime terms record with its weekly excepted period.
//
// The reference tables are read through the estimate's table source by logical name ("EDG",
// "TERMS"). None of these shows a message: what cannot be worked out gives 0 (or -1 for a
// conversion) and the caller falls back.

#include <optional>
#include <string>
#include <string_view>

#include "util/datetime.h"
#include "estimate/context.h"

namespace calc {

using namespace util;

// Port status letters of a route point.
inline constexpr char kStatLoad = 'L';
inline constexpr char kStatDisch = 'D';
inline constexpr char kStatCanal = 'C';
inline constexpr char kStatOther = 'B';
inline constexpr char kStatTransit = 'T';

// The freight unit of a lump sum: the rate is the whole freight.
inline constexpr std::string_view kLumpSum = "LM";

// Cyrillic unit codes, Windows-1251 bytes.
namespace cyr {
inline constexpr std::string_view T = "\xD2";              // tonnes
inline constexpr std::string_view M3 = "\xCC" "3";         // cubic metres
inline constexpr std::string_view SUT = "\xD1\xD3\xD2";    // days (total laytime)
inline constexpr std::string_view CH = "\xD7";             // hours (total laytime)
inline constexpr std::string_view T_SUT = "\xD2/\xD1\xD3\xD2";  // tonnes per day
inline constexpr std::string_view T_CH = "\xD2/\xD7";           // tonnes per hour
inline constexpr std::string_view M3_S = "\xCC" "3/\xD1";       // cubic metres per day
inline constexpr std::string_view M3_CH = "\xCC" "3/\xD7";      // cubic metres per hour
}  // namespace cyr

// "MT" and every code that begins with the Latin "T" or the Cyrillic "Т" mean metric tonnes.
bool is_tonnes_code(std::string_view unit);

// A laytime terms record.
struct Terms {
    std::string kod;
    std::string name;
    std::string exd_from;  // weekday code on which the weekly excepted period begins
    double exh_from = 0;   // hour of that day
    std::string exd_to;    // weekday code on which it ends
    double exh_to = 0;
    double mult = 0;       // 168 / hours of the week outside the excepted period
};

// The week table of a terms record: per weekday (1 Sunday .. 7 Saturday) the begin mark B
// and the end mark E in minutes; laytime counts on such a day from minute 0 to B and from
// E to 1440. Without an excepted period both marks are 0 and every day counts whole.
struct WeekTable {
    double begin[8] = {};
    double end[8] = {};
    bool has_period = false;

    // The two counting windows of weekday `d`, in minutes; the second never starts before
    // the first ends, so no minute is counted twice.
    double first_end(int d) const { return begin[d]; }
    double second_begin(int d) const { return end[d] < begin[d] ? begin[d] : end[d]; }
};

WeekTable week_table(const Terms& terms);

// Minutes of laytime a week table counts from `from` to `to`; 0 when either is empty or
// `to` is not after `from`.
double counted_minutes(const WeekTable& week, DateTime from, DateTime to);

// Hours of one whole week that the table counts (168 without an excepted period), and the
// multiplier 168 / those hours that the terms editor stores (0 when nothing counts).
double counted_hours_per_week(const WeekTable& week);
double terms_multiplier(const Terms& terms);

// The conversions, reading the reference tables of `ctx`. One object serves a whole pass
// of a calculation: it opens each table the first time it needs it and keeps it open until
// it is dropped, so later edits by other seats are seen by the next pass.
class Laytime {
public:
    explicit Laytime(estimate::Context& ctx) : ctx_(ctx) {}

    // Days to load or discharge `m_qty` (unit `edg_qty`) at rate `qty_ldr` (rate unit `ldr`),
    // rounded to 2 decimals; 0 when no laytime can be worked out or it is 1000 days or more.
    double PRVD_LDR(double m_qty, std::string_view edg_qty, double qty_ldr, std::string_view ldr);
    // `qty_in` in unit `edg_in` converted to `edg_out` through metric tonnes; -1 when either
    // unit cannot be converted. Equal codes return the quantity without reading anything.
    double PRVD_EDG(double qty_in, std::string_view edg_in, std::string_view edg_out);
    // Gross freight in the freight currency, not rounded, never negative.
    double FRT_ACC(double rat, std::string_view un_rat, double m_cqty, std::string_view un_c);
    // The terms record's multiplier; 0 when the code is not found.
    double NINA_LAY(std::string_view lt);
    // Counted laytime in days between two date-times under terms `tl`, not rounded; 0 when
    // either date-time is empty, the terms are not found, or the end is not after the start.
    double NINA_LAYC(DateTime dtm_from, DateTime dtm_to, std::string_view tl);

    // The terms record of a code as a route point keeps it (9 characters, blank-padded).
    std::optional<Terms> find_terms(std::string_view code);

private:
    // Metric tonnes in one unit of `code`; nothing when the unit cannot be converted.
    std::optional<double> tonnes_per_unit(std::string_view code);

    estimate::Context& ctx_;
    estimate::TablePtr edg_;
    estimate::TablePtr terms_;
};

// The same as free procedures, each reading its table for the one call.
double PRVD_LDR(estimate::Context& ctx, double m_qty, std::string_view edg_qty, double qty_ldr,
                std::string_view ldr);
double PRVD_EDG(estimate::Context& ctx, double qty_in, std::string_view edg_in,
                std::string_view edg_out);
double FRT_ACC(estimate::Context& ctx, double rat, std::string_view un_rat, double m_cqty,
               std::string_view un_c);
double NINA_LAY(estimate::Context& ctx, std::string_view lt);
double NINA_LAYC(estimate::Context& ctx, DateTime dtm_from, DateTime dtm_to, std::string_view tl);

}  // namespace calc
