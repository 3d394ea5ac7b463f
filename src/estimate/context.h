#pragma once
// What the estimate and its calculations need from the rest of the program: the settings
// they read, today's date, the stored tables by logical name, and the person at the seat.
// The program fills it from its settings and the table catalogue; tests from a temporary
// data directory and a scripted person.

#include <functional>
#include <memory>
#include <string>

#include "data/interaction.h"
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
};

// Appends a record to `table` and fills it under its lock with `write`: true when written,
// false when no record was added (the append given up or not allowed; whatever there was
// to tell was told on the way). A lock or a write refused takes the appended record back,
// so that no blank record stays behind, and is returned.
inline engine::Result<bool> append_record(TableSource& tables, engine::Table& table,
                                          const std::function<engine::Status()>& write) {
    if (!tables.add_rec(table)) return false;
    engine::Status st = tables.rec_lock(table)
                            ? write()
                            : engine::Status::error(engine::Code::in_use, "the new record of " + table.path() +
                                                                                 " could not be locked");
    if (!st) (void)table.delete_record();  // the refusal above is what counts; a pack removes the record either way
    (void)table.unlock();  // the lock goes with the table when it is closed
    if (!st) return st;
    return true;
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
