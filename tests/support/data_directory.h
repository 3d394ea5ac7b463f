#pragma once
// A data directory laid out from the layouts: every table the program keeps there, empty,
// with its tags. Header-only, so that the support library itself needs no table engine;
// the tests that use it link the access layer.

#include <stdexcept>
#include <string>

#include "data/layouts.h"
#include "engine/table.h"

namespace testsupport {

// Creates the tables in DIR (which must exist); throws, naming the table, when one cannot
// be made.
inline void lay_out_data_directory(const std::string& dir) {
    for (const auto& t : data::data_directory_tables()) {
        auto st = engine::Table::create(dir + "/" + t.file, t.fields, t.tags);
        if (!st) throw std::runtime_error("cannot create " + t.file + ": " + st.message());
    }
}

}  // namespace testsupport
