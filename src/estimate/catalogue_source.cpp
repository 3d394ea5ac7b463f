#include "estimate/catalogue_source.h"

#include "data/layouts.h"

namespace estimate {

TablePtr CatalogueSource::open(const std::string& logical, bool exclusive) {
    auto& ws = access_.workspace();
    const auto entry = data::catalogue_entry(logical);
    const std::string alias = entry ? entry->stem() : logical;
    // A table already open under its alias belongs to an outer piece of work: it is
    // shared, and stays open when this one is done with it.
    if (!exclusive) {
        if (engine::Table* t = ws.table(alias); t != nullptr) return TablePtr(t, [](engine::Table*) {});
    }
    // The table is found again by its work area: the name the catalogue answers with is
    // the logical name, not always the alias.
    const std::string area = access_.GET_AREA();
    if (access_.opn_basa(logical, area, exclusive, 0, true).empty()) return TablePtr(nullptr, [](engine::Table*) {});
    const int number = std::stoi(area);
    engine::Table* t = ws.table(number);
    if (!t) return TablePtr(nullptr, [](engine::Table*) {});
    aliases_[t] = ws.alias_of(number);
    return TablePtr(t, [this, number](engine::Table* table) {
        aliases_.erase(table);
        (void)access_.workspace().close(number);
    });
}

bool CatalogueSource::rec_lock(engine::Table& table) {
    auto it = aliases_.find(&table);
    if (it == aliases_.end()) return static_cast<bool>(table.lock_record());
    return access_.rec_lock(0, it->second);
}

bool CatalogueSource::add_rec(engine::Table& table) {
    auto it = aliases_.find(&table);
    if (it == aliases_.end()) return static_cast<bool>(table.append_blank());
    return access_.add_rec(0, it->second);
}

bool CatalogueSource::add_rec(engine::Table& table, const engine::Table::NewRecord& record) {
    auto it = aliases_.find(&table);
    if (it == aliases_.end()) return static_cast<bool>(table.append(record));
    return access_.add_rec(0, it->second, &record);
}

}  // namespace estimate
