/*
 * Opens a catalogued table in a free work area, held by an object that closes the area when
 * destroyed, and reads fields as text. Opening goes from catalogue entry to path, area and order,
 * and ends at the top of that order; a failure before the object is made gives null.
 */
#include "reference/ref_table.h"

#include "data/layouts.h"

namespace reference {

std::unique_ptr<RefTable> RefTable::open(data::TableAccess& access, const std::string& logical,
                                         const std::string& alias, const std::string& tag) {
    const auto entry = data::catalogue_entry(logical);
    if (!entry) {
        access.ui().wait_notice("Table " + logical + " Is Not In The Catalogue ...", -1);
        return nullptr;
    }
    const std::string path = access.opn_basa("?" + logical);
    if (path.empty()) return nullptr;
    const std::string area = std::to_string(access.workspace().highest_free());
    if (!access.nal_ophi(area, path, entry->tags, false, 5, true, alias)) return nullptr;
    const int number = std::stoi(area);
    engine::Table* t = access.workspace().table(number);
    if (!t) return nullptr;
    // The alias is read back from the workspace, because rec_lock and add_rec name the table by
    // it.
    std::unique_ptr<RefTable> out(new RefTable(access, number, t, access.workspace().alias_of(number)));
    // A tag that cannot be set leaves the table open in record order, so a caller must look at
    // order() before it seeks.
    if (!tag.empty() && !t->set_order(tag)) (void)t->set_order("");
    if (tag.empty()) (void)t->set_order("");
    (void)t->go_top();
    return out;
}

// A reference obtained from table() must not be used after this closes the area.
RefTable::~RefTable() { (void)access_.workspace().close(area_); }

bool RefTable::rec_lock() { return access_.rec_lock(0, alias_); }

bool RefTable::add_rec() { return access_.add_rec(0, alias_); }

std::string field_text(const engine::Table& table, const std::string& field) {
    const engine::FieldDef* f = table.field(field);
    if (!f) return "";
    if (f->type == 'C') {
        auto raw = table.get_raw(field);
        return raw ? *raw : std::string();
    }
    auto v = table.get(field);
    return v ? v->text() : std::string();
}

int field_width(const engine::Table& table, const std::string& field) {
    const engine::FieldDef* f = table.field(field);
    return f ? f->length : 0;
}

}  // namespace reference
