#pragma once
// What the data tool says about the values its seat refused to give.

#include <string>

#include "data/headless.h"

namespace datatool {

// A refusal as one line (UTF-8) for the person who ran the command: the currency or the
// pair of ports that is missing.
std::string describe_refusal(const data::HeadlessInteraction::Refusal& r);

}  // namespace datatool
