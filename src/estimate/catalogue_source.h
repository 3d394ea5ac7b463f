#pragma once
// The estimate's stored tables through the table catalogue of the access layer: opened by
// logical name in their primary order, written under its record locks and appends.

#include <map>
#include <string>

#include "data/access.h"
#include "estimate/context.h"

namespace estimate {

class CatalogueSource : public TableSource {
public:
    explicit CatalogueSource(data::TableAccess& access) : access_(access) {}

    TablePtr open(const std::string& logical, bool exclusive = false) override;
    bool rec_lock(engine::Table& table) override;
    bool add_rec(engine::Table& table) override;
    bool add_rec(engine::Table& table, const engine::Table::NewRecord& record) override;

private:
    data::TableAccess& access_;
    std::map<const engine::Table*, std::string> aliases_;
};

}  // namespace estimate
