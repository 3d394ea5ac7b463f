#pragma once
// What the estimate and its calculations need from the rest of the program: the settings
// they read, today's date, the stored tables by logical name, and the person at the seat.
// The program fills it from its settings and the table catalogue; tests from a temporary
// data directory and a scripted person.

#include <functional>
#include <memory>
#include <string>

#include "data/interaction.h"
#include "engine/bulk.h"
#include "engine/table.h"
#include "engine/value.h"

namespace estimate {

// An open stored table for one piece of work; closed (and its area freed) when dropped.
using TablePtr = std::unique_ptr<engine::Table, std::function<void(engine::Table*)>>;

class TableSource {
public:
    virtual ~TableSource() = default;
    // Opens a stored table by its logical name ("CURVAL", "PEXP2026" ...) in its primary
    // order, waiting as the access layer waits; null with the failure reported when it
    // cannot be opened.
    virtual TablePtr open(const std::string& logical, bool exclusive = false) = 0;
    // Locks the current record, waiting until it is had; false only when the person gave up.
    virtual bool rec_lock(engine::Table& table) = 0;
    // Appends a blank record and makes it current.
    virtual bool add_rec(engine::Table& table) = 0;
    // Appends a whole record in one write and makes it current, waiting as add_rec()
    // waits; false when the append was given up or refused (nothing appended).
    virtual bool add_rec(engine::Table& table, const engine::Table::NewRecord& record) = 0;
};

// Appends a record to `table` with these values (and raw bytes, as replace_raw() takes
// them) in one write, so that no seat ever sees it blank or half filled: true when
// written, false when no record was added (the append given up or not allowed; whatever
// there was to tell was told on the way). A value the field cannot hold is returned, and
// nothing is appended.
inline engine::Result<bool> append_record(TableSource& tables, engine::Table& table,
                                          const std::vector<std::pair<std::string, engine::Value>>& values,
                                          const std::vector<std::pair<std::string, std::string>>& raw = {}) {
    engine::Table::NewRecord record(table);
    for (const auto& [field, bytes] : raw)
        if (auto st = record.set_raw(field, bytes); !st) return st;
    for (const auto& [field, value] : values)
        if (auto st = record.set(field, value); !st) return st;
    return tables.add_rec(table, record);
}

struct Settings {
    std::string dir_tmp;         // temporary directory, a native path
    std::string spr_cur;         // base currency, three letters
    bool spr_isroefix = false;   // new estimates run in days mode
};

struct Context {
    Settings settings;
    TableSource* tables = nullptr;
    data::Interaction* ui = nullptr;
    // The computer's date; tests fix it.
    std::function<engine::Date()> today;
};

}  // namespace estimate
