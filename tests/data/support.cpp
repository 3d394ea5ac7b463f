/*
 * Creates an empty table file, with its fields and tags, for each entry in the layouts, throwing
 * at the first failure.
 */
#include "support.h"

#include <stdexcept>

#include "data/layouts.h"
#include "engine/table.h"

namespace support {

void lay_out_data_directory(const std::string& dir) {
    for (const auto& t : data::data_directory_tables()) {
        auto st = engine::Table::create(dir + "/" + t.file, t.fields, t.tags);
        if (!st) throw std::runtime_error("cannot create " + t.file + ": " + st.message());
    }
}

}  // namespace support
