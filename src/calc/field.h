#pragma once
// Reading a field of the current record: a field that a table of another version lacks, or
// a record that cannot be read, reads as the empty value rather than failing the whole
// calculation.

#include "engine/table.h"
#include "engine/value.h"

namespace calc {

inline engine::Value field(const engine::Table& table, const char* name) {
    auto v = table.get(name);
    return v ? *v : engine::Value{};
}

}  // namespace calc
