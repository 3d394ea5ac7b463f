/*
 * Describes the tables as plain data, field lists joined with file names, index tags and the
 * action for a missing file, and finds a description by name. Small builders make the fields; a
 * list used by two layouts comes from one function, so the two cannot drift apart. The fixed
 * layouts are built on first use in function-local statics and handed out by const reference.
 * Yearly port-expense layouts depend on the year, so they are worked out at each call and returned
 * by value. A lookup tries logical names first and file stems second.
 */
#include "data/layouts.h"
#include "util/text.h"

#include <cctype>

namespace data {

namespace {

using engine::FieldDef;
using engine::TagDef;

// Each of these builders is named after the type letter it stores. D, T and L take no width
// because theirs is fixed: 8, 8 and 1.
FieldDef C(const char* name, int width) { return {name, 'C', width, 0}; }
// The width counts the point and the decimals: width 6 with 3 decimals leaves two integer digits,
// so 99.999 is the largest value.
FieldDef N(const char* name, int width, int decimals = 0) { return {name, 'N', width, decimals}; }
FieldDef D(const char* name) { return {name, 'D', 8, 0}; }
FieldDef T(const char* name) { return {name, 'T', 8, 0}; }
FieldDef L(const char* name) { return {name, 'L', 1, 0}; }

// The estimate header: the fields of `voy` and of the stored headers table.
std::vector<FieldDef> header_fields() {
    return {
        C("kod_est", kCodeWidth), C("name_est", kNameEstWidth), C("z_vessel", 20), T("z_start"),
        C("z_cal_ds", 1), N("z_sl1", 4, 1), N("z_sb1", 4, 1),
        N("z_cl1", 6, 3), N("z_cl2", 6, 3), N("z_cb1", 6, 3), N("z_cb2", 6, 3),
        N("z_con1", 6, 3), N("z_con2", 6, 3), C("z_bunktyp", 6), C("z_gastyp", 6),
        N("z_bunk_pr", 8, 2), N("z_gas_pr", 8, 2), N("z_costqty", 10, 2), C("z_costval", 3),
        N("run", 10, 2), N("dem", 12, 2), N("des", 12, 2), N("extracost", 9, 2),
        N("extrads", 7, 3), N("extraseads", 7, 3),
        // The emission allowances: their price in EUR a tonne (0: none priced) and, when
        // set, the cost left out of the voyage costs. Blank counts it, so a table that
        // receives the fields keeps its figures and a new estimate counts the cost.
        N("z_eua_pr", 8, 2), L("z_eua_exc"),
    };
}

// The width 3 of num_point must agree with STR(num_point,3) in the key of the stored table, or
// larger numbers would no longer fit their place in the key.
std::vector<FieldDef> route_point_fields() {
    return {
        C("kod_est", kCodeWidth), N("num_point", 3), N("new_point", 3), C("mport", kCodeWidth),
        C("cport", 20), C("stat", 1), N("dist", 5), N("dssea", 7, 3), T("arr"), C("warr", 3),
        T("dep"), C("wdep", 3), N("dsport", 7, 3), N("pexp_am", 12, 2), C("pexp_cur", 3),
        N("qty", 10, 3), C("unit", 2), N("ldrate", 8, 2), C("ldred", 5), C("lterm", 9),
        L("IsL"),
    };
}

// kod_est and num_point have the widths they have in the route points, since both stored tables
// are indexed by the same key expression.
std::vector<FieldDef> cargo_fields() {
    return {
        C("kod_est", kCodeWidth), N("num_point", 3), C("mcarg", kCodeWidth), C("ccarg", 20),
        N("cqty", 10, 3), C("cunit", 2), C("frtcur", 3), N("frtrat", 12, 2), C("frtun", 2),
        N("grfrt", 12, 2), N("compct", 5, 2),
    };
}

// shipname is the key of the table's one tag. Its width of 20 is also that of z_vessel, d_vessel
// and the vessel field of ESTVCOST, so a name fits uncut in each; change them together.
std::vector<FieldDef> vessel_fields() {
    return {
        C("shipname", 20), C("shiptyp", 20), C("type", 20), C("blt", 20), C("flag", 2),
        N("dwt", 7), N("dwcc", 7), N("draft", 5, 2), N("loa", 6, 2), N("beam", 5, 2),
        C("ccgr", 40), C("ho", 10), C("ha", 10), C("tanktop", 30), C("holdh", 250),
        C("htch", 30), C("gear", 40), N("grt", 7), N("nrt", 7), N("vescostqty", 10, 2),
        C("vescostval", 3), N("sl1", 4, 1), N("sb1", 4, 1), N("cl1", 6, 3), N("cl2", 6, 3),
        N("cb1", 6, 3), N("cb2", 6, 3), N("conprt1", 6, 3), N("conprt2", 6, 3),
        C("bunktyp1", 6), C("bunktyp2", 6),
    };
}

// Used for the template and for the yearly tables alike, so a copy of the template has the fields
// that the yearly layout promises.
std::vector<FieldDef> port_expense_fields() {
    return {
        C("d_kodvoy", kCodeWidth), C("d_port", 20), C("d_vessel", 20), C("d_cargo", 20),
        N("d_qty", 10, 3), C("d_unit", 2), N("d_am_dm", 12, 2), N("d_fix", 4), D("d_date"),
        N("d_ds", 4), N("d_hs", 4), N("d_min", 4),
    };
}

// A code list: the code and a note.
std::vector<FieldDef> code_list(int code_width) { return {C("kod", code_width), C("name", 20)}; }

// A fuel type: its code and note, and the tonnes of CO2, CH4 and N2O a tonne of it gives
// off when burnt.
std::vector<FieldDef> fuel_type_fields() {
    // Width 6 matches the fields that hold such a code: z_bunktyp, z_gastyp, bunktyp1 and
    // bunktyp2.
    auto f = code_list(6);
    f.insert(f.end(), {N("co2", 6, 3), N("ch4", 8, 5), N("n2o", 8, 5)});
    return f;
}

// A rate of exchange: up to 7 integer digits and 11 decimals.
FieldDef rate(const char* name) { return N(name, 19, 11); }

std::vector<TableLayout> build_catalogue() {
    // STR pads the number on the left to three characters, so text order is number order: point 2
    // gives "  2", which sorts before " 10". Unpadded, "10" would come before "2".
    const std::string point_key = "kod_est+STR(num_point,3)";
    // Logical names must be written in upper case here, because catalogue_entry() compares them
    // exactly with an upper-cased name. A tag is its name, its key and a filter, "" for none. As
    // an example of the CURVAL key, a rate of 1 January 2024 gets 25933 and one of 2 January
    // 25932, so the later one sorts first.
    return {
        {"ESTVOY", "estvww.dbf", header_fields(),
         {{"name_est", "name_est", ""}, {"kod_est", "kod_est", ""}}, WhenMissing::ask},
        {"ESTPORT", "estpww.dbf", route_point_fields(), {{"kod_est", point_key, ""}}, WhenMissing::ask},
        {"ESTCARGO", "estcww.dbf", cargo_fields(), {{"kod_est", point_key, ""}}, WhenMissing::ask},
        {"KLASVAL", "klasval.dbf",
         {C("kod_count", 2), C("kod_val", 3), C("name_count", 40), C("val_engnam", 30), L("eu_ets")},
         {{"name_count", "name_count", ""},
          {"kod_val", "kod_val", "!EMPTY(val_engnam)"},
          {"kod_count", "kod_count", ""}},
         WhenMissing::ask},
        {"VESSEL", "shipfile.dbf", vessel_fields(), {{"shipfile", "shipname", ""}}, WhenMissing::ask},
        {"CARGO", "cargo.dbf", {C("kod_cargo", kCodeWidth), C("name_cargo", 20)},
         {{"kod_cargo", "kod_cargo", ""}, {"name_cargo", "name_cargo", ""}}, WhenMissing::ask},
        {"PORTS", "ports.dbf", {C("kod_port", kCodeWidth), C("name_port", 20), C("kod_cntry", 2)},
         {{"ports", "kod_port", ""}, {"ports2", "name_port", ""}}, WhenMissing::ask},
        // Within one currency the newest rate comes first: the key holds the days from
        // the rate's date to 1 January 2095.
        {"CURVAL", "curval.dbf", {C("val_name", 3), D("val_date"), rate("val_cur")},
         {{"val_name", "val_name+STR({^2095-01-01}-val_date,5)", ""}}, WhenMissing::ask},
        {"CURVEST", "curvest.dbf", {C("val_estvoy", kCodeWidth), C("val_name", 3), rate("val_cur")},
         {{"val_estvoy", "val_estvoy+val_name", ""}}, WhenMissing::ask},
        {"EDG", "edg.dbf", {C("kod", 2), C("name", 20), N("edg_t", 14, 9)}, {}, WhenMissing::ask},
        {"FRED", "fred.dbf", code_list(2), {}, WhenMissing::ask},
        {"LDRED", "ldred.dbf", code_list(5), {}, WhenMissing::ask},
        {"NAMDOW", "namdow.dbf", code_list(3), {}, WhenMissing::ask},
        {"OILTYPE", "oiltype.dbf", fuel_type_fields(), {}, WhenMissing::ask},
        {"TERMS", "terms.dbf",
         {C("kod", 9), C("name", 30), C("exd_from", 3), N("exh_from", 5, 2), C("exd_to", 3),
          N("exh_to", 5, 2), N("mult", 10, 6)},
         {{"terms", "kod", ""}}, WhenMissing::ask},
        {"DISTPORT", "distport.dbf", {C("kodp1", kCodeWidth), C("kodp2", kCodeWidth), N("distance", 5)},
         {{"dist12", "kodp1+kodp2", ""}, {"dist21", "kodp2+kodp1", ""}}, WhenMissing::ask},
        {"ESTVCOST", "estvcost.dbf",
         {C("kod_line", kCodeWidth), C("vessel", 20), C("kod_exp", kCodeWidth), N("amo", 12, 2)},
         {{"vessel", "vessel+kod_exp", ""}, {"kod_line", "kod_line", ""}}, WhenMissing::create},
        {"ESTMTYP", "estmtyp.dbf", {C("kod", kCodeWidth), C("name", 20)},
         {{"kod", "kod", ""}, {"name", "name", ""}}, WhenMissing::create},
    };
}

// Lets through exactly four digits, so std::stoi in catalogue_entry() cannot throw on what follows
// "PEXP". The cast is needed because std::isdigit is undefined for negative values, which bytes
// above 127 become where char is signed.
bool is_year(std::string_view s) {
    if (s.size() != 4) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

// Cuts at the last dot: "estvww.dbf" gives "estvww". A name without a dot comes back whole, and
// the working tables, which have no file name, give "".
std::string TableLayout::stem() const {
    auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Ignores case and returns nullptr when no field matches. The pointer leads into this layout's own
// vector, so it must not outlive the layout; keep a layout returned by value in a variable before
// calling this.
const engine::FieldDef* TableLayout::field(std::string_view name) const {
    for (const auto& f : fields)
        if (util::same_name(f.name, name)) return &f;
    return nullptr;
}

const std::vector<TableLayout>& catalogue_tables() {
    static const std::vector<TableLayout> tables = build_catalogue();
    return tables;
}

std::optional<TableLayout> catalogue_entry(std::string_view logical) {
    std::string name = util::ascii_upper(logical);
    // Yearly tables are not in the list but computed from the name: "pexp2024" becomes "PEXP2024",
    // then year 2024. "PEXP24" fails the length test, goes on to the list and finds nothing there.
    if (name.size() == 8 && name.starts_with("PEXP") && is_year(std::string_view(name).substr(4)))
        return port_expenses_table(std::stoi(name.substr(4)));
    for (const auto& t : catalogue_tables())
        if (t.logical == name) return t;
    return std::nullopt;
}

TableLayout port_expenses_table(int year) {
    std::string name = "PEXP" + std::to_string(year);
    return {name, name + ".dbf", port_expense_fields(),
            {{"d_kodvoy", "d_kodvoy+d_port", ""}, {"d_port", "d_port+d_vessel", ""}},
            WhenMissing::copy_template};
}

// With no logical name it is out of reach for catalogue_entry(); find_data_table() finds it by its
// stem, "portexp". The tags of the yearly tables come from port_expenses_table(), not from here.
const TableLayout& portexp_template() {
    static const TableLayout t{"", "portexp.dbf", port_expense_fields(), {}, WhenMissing::ask};
    return t;
}

const TableLayout& counters_table() {
    static const TableLayout t{"", "ACC_INF.DBF", {C("typ_inf", 10), C("cur_key", kCodeWidth)}, {},
                               WhenMissing::ask};
    return t;
}

// A working table holds one estimate, so its key needs no kod_est in front, and num_point alone,
// being a number, sorts correctly without STR.
const TableLayout& route_points_table() {
    static const TableLayout t{"", "", route_point_fields(), {{"num_point", "num_point", ""}},
                               WhenMissing::create};
    return t;
}

const TableLayout& cargoes_table() {
    static const TableLayout t{"", "", cargo_fields(), {{"num_point", "num_point", ""}},
                               WhenMissing::create};
    return t;
}

// Works on a copy of the catalogue, so the two additions do not end up in the shared static list.
std::vector<TableLayout> data_directory_tables() {
    std::vector<TableLayout> all = catalogue_tables();
    all.push_back(counters_table());
    all.push_back(portexp_template());
    return all;
}

// "VESSEL" is found as a logical name, while "shipfile" misses the catalogue and matches the stem
// of the same table. A yearly table is found in the first step only, as data_directory_tables()
// does not list it. The result is a copy, so the temporary list may go.
std::optional<TableLayout> find_data_table(std::string_view name) {
    if (auto entry = catalogue_entry(name)) return entry;
    for (const auto& t : data_directory_tables())
        if (util::same_name(t.stem(), name)) return t;
    return std::nullopt;
}

}  // namespace data
