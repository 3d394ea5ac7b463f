#pragma once
// A record object: one record's fields held in memory by name, the way windows and editors
// work on a copy of a record and write it back. The current estimate's header `voy` is one.
// Fields are found by name without regard to case; copying between records and tables
// goes field by field by name, so tables of other versions with more or fewer fields work.

#include <string>
#include <vector>

#include "engine/status.h"
#include "engine/table.h"
#include "engine/value.h"
#include "util/text.h"

namespace estimate {

class Record {
public:
    Record() = default;
    // A blank record of these fields: texts empty, numbers 0, date-times empty, logicals false.
    explicit Record(std::vector<engine::FieldDef> fields);

    // The current record of a table (its fields and values).
    static engine::Result<Record> from_table(const engine::Table& table);
    // A blank record with the fields of a table (what its position past the last record holds).
    static Record blank_of(const engine::Table& table);

    const std::vector<engine::FieldDef>& fields() const { return fields_; }
    bool has(const std::string& name) const { return index(name) >= 0; }

    // Values by name. A name the record's fields do not have is a programming error (a
    // misspelt field, never a table of another version: copies between those go by
    // assign_from and write_to, which take the fields both have): built with the checks
    // (KOVRAN_CHECKS, every build but Release) it stops the program naming the field;
    // without them it reads as empty and set() refuses it with false.
    engine::Value get(const std::string& name) const;
    std::string text(const std::string& name) const;     // trailing blanks kept as stored
    double number(const std::string& name) const;
    engine::DateTime datetime(const std::string& name) const;
    bool logical(const std::string& name) const;
    bool set(const std::string& name, engine::Value value);

    // Copies every field both have from `other` (by name).
    void assign_from(const Record& other);
    // Writes every field this record and the table's current record both have.
    engine::Status write_to(engine::Table& table) const;
    // Sets every field this record and a new record of the table both have.
    engine::Status fill(engine::Table::NewRecord& out, const engine::Table& table) const;

    // The blank value of a field type.
    static engine::Value blank_value(const engine::FieldDef& field);

private:
    int index(const std::string& name) const;
    void unknown_field(const std::string& name) const;
    std::vector<engine::FieldDef> fields_;
    std::vector<engine::Value> values_;
};

}  // namespace estimate
