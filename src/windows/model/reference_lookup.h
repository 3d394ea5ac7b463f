#pragma once
// Resolving what a person types into a coded field against its reference table: a port or
// a cargo by the beginning of its name, a vessel by its name, a unit, a rate unit, laytime
// terms, a freight unit or a currency by its code. The program's equality is a prefix
// comparison, so "ROTT" finds ROTTERDAM; an exact code comes before a name that begins
// with the text.

#include <optional>
#include <string>

#include "estimate/context.h"

namespace windows {

enum class Reference { port, cargo, vessel, unit, ldrate_unit, terms, freight_unit, currency };

struct Coded {
    std::string code;   // raw bytes, as the record holds it (trailing blanks removed)
    std::string shown;  // what the field shows: the name, or the code itself
};

// The record the typed text names; an empty text gives an empty code; nothing when the
// reference holds no such record (or cannot be opened).
std::optional<Coded> resolve(estimate::Context& ctx, Reference ref, const std::string& typed);

// What a field shows for a stored code: the port's or cargo's name, else the code.
std::string shown_for(estimate::Context& ctx, Reference ref, const std::string& code);

// Width of the code a field takes.
size_t code_width(Reference ref);

}  // namespace windows
