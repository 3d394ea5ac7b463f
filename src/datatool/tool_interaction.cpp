/*
 * Turns a value that was asked for and refused into one line of UTF-8. A missing rate is tried
 * first, then a missing distance, and a refusal with neither gets a general sentence.
 */
#include "datatool/tool_interaction.h"

#include "data/cp1251.h"
#include "datatool/field_text.h"
#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"

namespace datatool {

namespace {

std::string utf8(const std::string& cp1251) { return data::cp1251_to_utf8(cp1251); }

}  // namespace

std::string describe_refusal(const data::HeadlessInteraction::Refusal& r) {
    if (r.rate) {
        const data::RateRequest& q = *r.rate;
        std::string text = "no rate of exchange for " + util::trim(q.currency) + " to " + util::trim(q.base_currency);
        if (!q.day.empty()) text += " on " + util::date_text(q.day);
        text += ": the estimate has none of its own and the dated rates none of that day";
        if (q.suggested != 0) {
            // The field shows eleven decimals; the message needs only the digits.
            std::string rate = util::fmt_trim(q.suggested, data::kRateDecimals);
            // Zeros are cut only after a decimal point; otherwise 100 would shrink to 1.
            // "1.25000000000" becomes "1.25", and "2.00000000000" loses its point too.
            if (rate.find('.') != std::string::npos) {
                rate.erase(rate.find_last_not_of('0') + 1);
                if (rate.back() == '.') rate.pop_back();
            }
            text += " (the newest earlier rate is " + rate;
            if (!q.suggested_day.empty()) text += " of " + util::date_text(q.suggested_day);
            text += ")";
        }
        // The rate message is converted once, as a whole. The distance message converts each name
        // separately, because encode_text already returns UTF-8 and a second conversion would
        // garble it.
        return utf8(text);
    }
    if (r.distance) {
        const data::DistanceRequest& q = *r.distance;
        const auto name = [](const std::string& n, const std::string& code) {
            // A port with a blank name is shown by its escaped code.
            return util::trim(n).empty() ? "the port of code " + encode_text(code) : utf8(util::trim(n));
        };
        return "no distance from " + name(q.from_name, q.from_code) + " to " + name(q.to_name, q.to_code) +
               " in the distance table";
    }
    return "a value nobody can give here";
}

}  // namespace datatool
