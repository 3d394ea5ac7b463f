#pragma once
// The reference identifiers ("V_N..."): what each one names for the browser window
// (`view_kls`) and for the lookup field (`ref_call`). A window gives a lookup field or the
// browser nothing but an identifier; these two mappings (`case_nkl`) turn it into the table,
// the code and name fields, the tags to search with, the caption, the grid's columns, the
// editor and what may be changed.

#include <optional>
#include <string>
#include <vector>

namespace reference {

// How the browser was asked to open: the marker "<SHOW>", "<OPEN>" or "<SAVE>" after the
// identifier, or none.
enum class Mode { normal, show, open, save };

struct BrowserId {
    std::string nkl;  // upper case, marker removed
    Mode mode = Mode::normal;
};
// Upper-cases an identifier and takes its mode marker off.
BrowserId parse_browser_id(const std::string& id);

// What a grid column shows: a field of the record, the excepted period of laytime terms
// ("SAT(12) - MON( 8)"), a fuel type's CO2 equivalent per tonne, or a logical field as "Yes"
// or nothing (so that the few that are set stand out).
enum class ColumnKind { field, terms_period, co2e, yes_blank };

struct Column {
    std::string header;
    std::string field;
    ColumnKind kind = ColumnKind::field;
};

// The editor a reference is added and edited with.
enum class EditorKind { none, ed_curv, ed_port, ed_ship, ed_cargo, ed_stran, ed_name, ed_oil, ed_terms, ed_pexp };

struct BrowserSetup {
    std::string nkl;
    std::string caption;
    std::string nam_bd;     // logical table name ("PEXP" + year for the port expenses)
    std::string nam_alias;  // alias the window uses
    std::string ord_bd;     // order tag; "" record order
    std::string fld_code = "kod";
    std::string fld_name = "kod";
    std::vector<Column> columns;  // the first shows fld_name under `zag`
    EditorKind nam_edit = EditorKind::none;
    std::string app_code;  // counter that gives added records their code; "" none
    bool doadd = true;
    bool doedit = true;
    bool dodel = false;
    bool numeric_code = false;  // the port expenses: a pick returns the amount alone
    bool year_selector = false;
    const std::string& zag() const;
};

// The browser's mapping. `spr_cur`: the base currency (the rates caption); `year`: the
// port-expense year shown. Nothing for an identifier the mapping does not know.
std::optional<BrowserSetup> browser_setup(const std::string& nkl, const std::string& spr_cur, int year);

// The lookup field's mapping (Part of `ref_call`).
struct LookupSetup {
    std::string nkl;
    std::string bd_kls;    // logical table; "" for the port-expense amount
    std::string ali_kls;
    std::string ordc_kls;  // tag to find a code; "" read from the first record
    std::string ordn_kls;  // tag to find a name
    std::string kls_code;
    std::string kls_name;
    int len_code = 0;
    bool numeric = false;  // the field holds a number (the port-expense amount)
};
std::optional<LookupSetup> lookup_setup(const std::string& nkl);

// The notices for an identifier that the mappings do not know.
std::string unknown_browser_notice(const std::string& nkl);
std::string unknown_lookup_notice(const std::string& nkl);

}  // namespace reference
