/*
 * Keeps a record as two parallel vectors, where the value at an index belongs to the field at that
 * index, and turns names into indexes for reading and writing. A record starts blank or as a copy
 * of a table's current record, is changed in memory, and reaches a table again only through
 * write_to or fill. These copies match fields by name and pass over those the other side lacks.
 */
#include "estimate/record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/bulk.h"

namespace estimate {

Record::Record(std::vector<engine::FieldDef> fields) : fields_(std::move(fields)) {
    values_.reserve(fields_.size());
    for (const auto& f : fields_) values_.push_back(blank_value(f));
}

// A type letter not listed here gets a default-constructed value.
engine::Value Record::blank_value(const engine::FieldDef& field) {
    switch (field.type) {
    case 'C': return engine::Value(std::string());
    case 'N':
    case 'F': return engine::Value(0.0);
    case 'I': return engine::Value(int32_t{0});
    case 'L': return engine::Value(false);
    case 'D': return engine::Value(engine::Date{});
    case 'T': return engine::Value(engine::DateTime{});
    default: return engine::Value();
    }
}

engine::Result<Record> Record::from_table(const engine::Table& table) {
    Record r(table.fields());
    // One index serves both sides because the record's fields were just taken from this table in
    // its own order.
    for (size_t i = 0; i < r.fields_.size(); ++i) {
        auto v = table.get(static_cast<int>(i));
        if (!v) return v.status();
        // A logical field that holds neither value reads as false, as a blank record does.
        r.values_[i] = v->is_null() ? blank_value(r.fields_[i]) : *v;
    }
    return r;
}

Record Record::blank_of(const engine::Table& table) { return Record(table.fields()); }

// Searches from the front, so the first match wins; -1 tells callers that the name is absent.
int Record::index(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (util::same_name(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void Record::unknown_field(const std::string& name) const {
#ifdef KOVRAN_CHECKS
    std::string known;
    for (const auto& f : fields_) known += " " + f.name;
    std::fprintf(stderr, "programming error: no field %s in this record (its fields:%s)\n", name.c_str(), known.c_str());
    std::abort();
#else
    (void)name;
#endif
}

engine::Value Record::get(const std::string& name) const {
    const int i = index(name);
    // Without KOVRAN_CHECKS unknown_field returns, so the next line must still guard against index
    // -1.
    if (i < 0) unknown_field(name);
    return i < 0 ? engine::Value() : values_[static_cast<size_t>(i)];
}

std::string Record::text(const std::string& name) const { return get(name).text(); }
double Record::number(const std::string& name) const { return get(name).number(); }
engine::DateTime Record::datetime(const std::string& name) const { return get(name).datetime(); }
bool Record::logical(const std::string& name) const { return get(name).logical(); }

bool Record::set(const std::string& name, engine::Value value) {
    const int i = index(name);
    if (i < 0) {
        unknown_field(name);
        return false;
    }
    values_[static_cast<size_t>(i)] = std::move(value);
    return true;
}

// Fields that `other` lacks keep their present values, and values are copied without conversion
// between field types.
void Record::assign_from(const Record& other) {
    for (size_t i = 0; i < fields_.size(); ++i) {
        const int j = other.index(fields_[i].name);
        if (j >= 0) values_[i] = other.values_[static_cast<size_t>(j)];
    }
}

// Gathers the shared fields first and hands them over in a single replace call, whose status is
// returned as it is.
engine::Status Record::write_to(engine::Table& table) const {
    std::vector<std::pair<std::string, engine::Value>> values;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (table.field_index(fields_[i].name) >= 0) values.emplace_back(fields_[i].name, values_[i]);
    return table.replace(values);
}

engine::Status Record::fill(engine::Table::NewRecord& out, const engine::Table& table) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        const int f = table.field_index(fields_[i].name);
        if (f < 0) continue;
        // Stops at the first refused value; fields set before it stay set in `out`.
        if (auto st = out.set(f, values_[i]); !st) return st;
    }
    return engine::Status::ok();
}

}  // namespace estimate
