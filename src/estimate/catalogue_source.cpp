#include "estimate/catalogue_source.h"

namespace estimate {

TablePtr CatalogueSource::open(const std::string& logical, bool exclusive) {
    auto& ws = access_.workspace();
    // A table already open under this name belongs to an outer piece of work: it is
    // shared, and stays open when this one is done with it.
    if (!exclusive) {
        if (engine::Table* t = ws.table(logical); t != nullptr) return TablePtr(t, [](engine::Table*) {});
    }
    const std::string alias = access_.opn_basa(logical, "", exclusive, 0, true);
    if (alias.empty()) return TablePtr(nullptr, [](engine::Table*) {});
    engine::Table* t = ws.table(alias);
    if (!t) return TablePtr(nullptr, [](engine::Table*) {});
    aliases_[t] = alias;
    return TablePtr(t, [this, alias](engine::Table* table) {
        aliases_.erase(table);
        (void)access_.workspace().close(alias);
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

}  // namespace estimate
