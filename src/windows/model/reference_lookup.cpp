/*
 * Turns typed text into a stored code, and a stored code back into display text, by reading a
 * reference table row by row from the top. Both directions take table, columns and width from
 * source_of. Whether that entry has a name column decides how codes are read: raw with one, as
 * text without. No state is kept between calls.
 */
#include "windows/model/reference_lookup.h"

#include "util/numbers.h"
#include "util/text.h"

namespace windows {

namespace {

struct Source {
    const char* logical;
    const char* code;
    const char* name;   // null: the code is what the field shows and what is typed
    size_t width;
};

Source source_of(Reference ref) {
    switch (ref) {
    case Reference::port: return {"PORTS", "kod_port", "name_port", 4};
    case Reference::cargo: return {"CARGO", "kod_cargo", "name_cargo", 4};
    case Reference::vessel: return {"VESSEL", "shipname", nullptr, 20};
    case Reference::unit: return {"EDG", "kod", nullptr, 2};
    case Reference::ldrate_unit: return {"LDRED", "kod", nullptr, 5};
    case Reference::terms: return {"TERMS", "kod", nullptr, 9};
    case Reference::freight_unit: return {"FRED", "kod", nullptr, 2};
    case Reference::currency: return {"KLASVAL", "kod_val", nullptr, 3};
    }
    return {"", "", nullptr, 0};
}

std::string field_text(engine::Table& t, const char* name, bool raw) {
    if (raw) {
        auto v = t.get_raw(name);
        return v ? util::rtrim(*v) : std::string();
    }
    auto v = t.get(name);
    return v ? util::rtrim(v->text()) : std::string();
}

}  // namespace

size_t code_width(Reference ref) { return source_of(ref).width; }

std::optional<Coded> resolve(estimate::Context& ctx, Reference ref, const std::string& typed_in) {
    const std::string typed = util::to_upper(util::trim(typed_in));
    // An engaged but empty Coded means the field was cleared, which callers can tell apart from
    // nullopt, the answer for no match.
    if (typed.empty()) return Coded{};
    if (!ctx.tables) return std::nullopt;
    const Source s = source_of(ref);
    estimate::TablePtr t = ctx.tables->open(s.logical);
    if (!t) return std::nullopt;
    const bool coded_by_number = s.name != nullptr;  // counter codes: raw bytes
    std::optional<Coded> by_prefix;
    for (auto st = t->go_top(); st && !t->eof(); st = t->skip(1)) {
        const std::string code = field_text(*t, s.code, coded_by_number);
        if (code.empty()) continue;
        const std::string shown = s.name ? field_text(*t, s.name, false) : code;
        const std::string cmp = util::to_upper(shown);
        if (cmp == typed) return Coded{code, shown};
        // A prefix match is remembered but does not end the scan, because a full match further
        // down must win. With rows ROTTERDAM, ROTTNEST and ROTT, typing "rott" returns ROTT;
        // without the last row it returns ROTTERDAM, the first in table order.
        if (!by_prefix && util::begins_with(cmp, typed)) by_prefix = Coded{code, shown};
    }
    return by_prefix;
}

std::string shown_for(estimate::Context& ctx, Reference ref, const std::string& code_in) {
    const Source s = source_of(ref);
    const std::string code = util::rtrim(code_in);
    // Without a name column the code is its own display text, so the table is not opened at all.
    if (!s.name || code.empty() || !ctx.tables) return code;
    estimate::TablePtr t = ctx.tables->open(s.logical);
    if (!t) return code;
    for (auto st = t->go_top(); st && !t->eof(); st = t->skip(1))
        if (field_text(*t, s.code, true) == code) return field_text(*t, s.name, false);
    return code;
}

}  // namespace windows
