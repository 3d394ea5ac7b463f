/*
 * Copies a vessel's speeds, consumptions, fuel names and running cost from the VESSEL table into
 * the estimate header, where they can then be edited. All values live in the header; the class
 * keeps none itself. copied_fields pairs table fields with header fields and drives both the
 * emptying and the copying in set_vessel, so a new pair there is covered by both steps.
 */
#include "windows/model/ves_d.h"

#include "util/numbers.h"
#include "util/text.h"

namespace windows {

const std::vector<std::string>& ves_d::editable_fields() {
    static const std::vector<std::string> f = {"z_sl1", "z_sb1", "z_cl1", "z_cl2", "z_cb1", "z_cb2", "z_con1", "z_con2"};
    return f;
}

const std::vector<std::pair<std::string, std::string>>& ves_d::copied_fields() {
    static const std::vector<std::pair<std::string, std::string>> f = {
        {"sl1", "z_sl1"}, {"sb1", "z_sb1"}, {"cl1", "z_cl1"},         {"cl2", "z_cl2"},
        {"cb1", "z_cb1"}, {"cb2", "z_cb2"}, {"conprt1", "z_con1"},    {"conprt2", "z_con2"},
        {"bunktyp1", "z_bunktyp"}, {"bunktyp2", "z_gastyp"}, {"vescostqty", "z_costqty"}, {"vescostval", "z_costval"},
    };
    return f;
}

std::string ves_d::vessel() const { return util::rtrim(est_.voy.text("z_vessel")); }
double ves_d::number(const std::string& field) const { return est_.voy.number(field); }
std::string ves_d::text(const std::string& field) const { return util::rtrim(est_.voy.text(field)); }

bool ves_d::set_vessel(const std::string& name_in) {
    const std::string name = util::rtrim(name_in);
    // Both names are compared without trailing blanks. Confirming the same vessel again stops
    // here, so values changed for this estimate are not overwritten from the table.
    if (name == vessel()) return false;
    auto& voy = est_.voy;
    voy.set("z_vessel", engine::Value(name));
    // Every value is emptied first: a vessel that is not found leaves none of the old one's.
    for (const auto& f : voy.fields())
        for (const auto& [from, to] : copied_fields())
            if (util::same_name(f.name, to)) voy.set(to, estimate::Record::blank_value(f));
    auto& ctx = est_.context();
    if (name.empty() || !ctx.tables) return true;
    estimate::TablePtr t = ctx.tables->open("VESSEL");
    if (!t) return true;
    (void)t->set_order("shipfile");
    // The name is padded to 20 characters for the search in the shipfile order.
    auto found = t->seek(util::pad_right(name, 20));
    // Still true: the header already has the new name and blank values, so the vessel has changed
    // even without a record.
    if (!found || !*found) return true;
    for (const auto& [from, to] : copied_fields()) {
        auto v = t->get(from);
        if (v) voy.set(to, *v);
    }
    return true;
}

void ves_d::set_value(const std::string& field, double value) { est_.voy.set(field, engine::Value(value)); }

}  // namespace windows
