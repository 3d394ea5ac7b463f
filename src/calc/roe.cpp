#include "calc/roe.h"

#include <cstdio>

#include "calc/field.h"
#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"

namespace calc {

using namespace util;

namespace {

constexpr size_t kCurrencyWidth = 3;
constexpr size_t kCodeWidth = 4;

// Date and rate of the newest rate dated on or before `dd`; rate 0 when none.
struct Suggestion {
    double rate = 0;
    engine::Date date;
};

Suggestion suggest(engine::Table& curval, const std::string& cur, engine::Date dd, data::Interaction* ui) {
    Suggestion s;
    auto found = curval.seek(cur);
    if (!found || !*found) return s;
    for (; !curval.eof(); (void)curval.skip(1)) {  // a failed move ends at EOF, told below
        auto name = curval.get("val_name");
        if (!name || pad_right(name->text(), kCurrencyWidth) != cur) break;
        auto date = curval.get("val_date");
        if (date && !date->date().empty() && date->date() <= dd) {
            auto rate = curval.get("val_cur");
            s.rate = rate ? rate->number() : 0;
            s.date = date->date();
            break;
        }
    }
    (void)walked_through(curval, ui);  // no suggestion then; the person is told why
    return s;
}

// The rate goes on being used for this estimate; the person learns that it was not kept.
void tell_not_saved(data::Interaction* ui, const engine::Status& st) {
    if (ui)
        ui->message("The Rate Was Not Saved: " + st.message() + " (" + std::to_string(st.errnum()) + " )",
                    data::Buttons::ok, data::Icon::stop, "Kovran");
}

}  // namespace

std::string roe_date_key(engine::Date date) {
    const int days = make_date(2095, 1, 1).jdn - date.jdn;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d", days);
    return buf;
}

double get_roe(estimate::CurrentEstimate& est, const std::string& cc_in, engine::Date dd) {
    auto& ctx = est.context();
    const std::string cc = pad_right(cc_in, kCurrencyWidth);
    if (!trim(ctx.settings.spr_cur).empty() && cc == pad_right(ctx.settings.spr_cur, kCurrencyWidth)) return 1;
    if (trim(cc).empty() || dd.empty() || !ctx.tables) return 0;
    const std::string code = pad_right(est.voy.text("kod_est"), kCodeWidth);

    {
        estimate::TablePtr curvest = ctx.tables->open("CURVEST");
        if (curvest) {
            auto found = curvest->seek(code + cc);
            if (!found) {
                // A rate that cannot be read is not a rate that is missing: asking for one
                // would store a second rate for the estimate.
                (void)walked_through(*curvest, ctx.ui);
                return 0;
            }
            if (*found) {
                auto v = curvest->get("val_cur");
                return v ? v->number() : 0;
            }
        }
    }

    double rate = 0;
    bool have_rate = false;
    Suggestion suggestion;
    {
        estimate::TablePtr curval = ctx.tables->open("CURVAL");
        if (curval) {
            auto found = curval->seek(cc + roe_date_key(dd));
            if (!found) {
                (void)walked_through(*curval, ctx.ui);
                return 0;
            }
            if (*found) {
                auto v = curval->get("val_cur");
                rate = v ? v->number() : 0;
                have_rate = true;
            } else {
                suggestion = suggest(*curval, cc, dd, ctx.ui);
            }
        }
    }

    if (!have_rate && ctx.ui) {
        data::RateRequest request;
        request.currency = cc;
        request.base_currency = pad_right(ctx.settings.spr_cur, kCurrencyWidth);
        request.day = dd;
        request.suggested = data::rate_as_kept(suggestion.rate);
        request.suggested_day = suggestion.date;
        const auto entry = ctx.ui->ask_rate(request);
        rate = data::rate_as_kept(entry.rate);
        // A rate of 0 kept as the day's rate would turn every later amount in this
        // currency into 0 without asking again: SAVE keeps only a real rate.
        if (entry.save && rate > 0) {
            estimate::TablePtr curval = ctx.tables->open("CURVAL");
            if (curval) {
                const auto st = estimate::append_record(
                    *ctx.tables, *curval,
                    {{"val_name", engine::Value(cc)}, {"val_date", engine::Value(dd)}, {"val_cur", engine::Value(rate)}});
                if (!st) tell_not_saved(ctx.ui, st.status());
            }
        }
    }

    if (rate != 0) {
        estimate::TablePtr curvest = ctx.tables->open("CURVEST");
        if (curvest) {
            const auto st = estimate::append_record(*ctx.tables, *curvest,
                                                    {{"val_name", engine::Value(cc)}, {"val_cur", engine::Value(rate)}},
                                                    {{"val_estvoy", code}});
            if (!st) tell_not_saved(ctx.ui, st.status());
        }
        curvest.reset();
        est.rates_changed();
    }
    return rate;
}

}  // namespace calc
