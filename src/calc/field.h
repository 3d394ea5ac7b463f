#pragma once
// Reading a field of the current record: a field that a table of another version lacks, or
// a record that cannot be read, reads as the empty value rather than failing the whole
// calculation.

#include "data/interaction.h"
#include "engine/table.h"
#include "engine/value.h"

namespace calc {

inline engine::Value field(const engine::Table& table, const char* name) {
    auto v = table.get(name);
    return v ? *v : engine::Value{};
}

// After a walk of a table ("top, while not EOF, skip"): a move that failed ended it at EOF
// before its end, and the person is told which table could not be read, so that figures
// from part of a table never pass for the whole. True when the walk reached the end.
inline bool walked_through(const engine::Table& table, data::Interaction* ui) {
    const engine::Status& st = table.move_error();
    if (st) return true;
    if (ui)
        ui->message("Can't Read " + table.path() + ": " + st.message() + " (" + std::to_string(st.errnum()) + " )",
                    data::Buttons::ok, data::Icon::stop, "Kovran");
    return false;
}

}  // namespace calc
