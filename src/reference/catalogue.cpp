/*
 * Maps a reference identifier to the settings its users work from, through fixed tables and no
 * file access. An identifier with a mode marker goes through parse_browser_id first, since
 * browser_setup and lookup_setup match the bare name alone. Both of these trim and upper-case
 * their argument, so case and outer blanks do not matter, and both give nothing for a name they do
 * not hold. The two mappings are kept apart, so a change of a table, tag or field name for one
 * reference usually has to be made in both. They also differ in what they cover: V_NCURV and
 * V_NESTVOY are known to the browser mapping but not to the lookup mapping.
 */
#include "reference/catalogue.h"

#include "util/numbers.h"
#include "util/text.h"

namespace reference {

// The text is upper-cased before the search, so a marker is found in any case and at any place in
// the identifier. For example " v_nports<show>" gives nkl "V_NPORTS" and Mode::show; without a
// marker the mode stays normal.
BrowserId parse_browser_id(const std::string& id) {
    BrowserId out;
    std::string nkl = util::to_upper(id);
    static const std::pair<const char*, Mode> markers[] = {
        {"<SAVE>", Mode::save}, {"<OPEN>", Mode::open}, {"<SHOW>", Mode::show}};
    // One marker is taken at most, and the order of the array decides which. A second marker would
    // stay in nkl, and the mappings would then not know the identifier.
    for (const auto& [marker, mode] : markers) {
        const auto at = nkl.find(marker);
        if (at == std::string::npos) continue;
        nkl.erase(at, std::string(marker).size());
        out.mode = mode;
        break;
    }
    // Trimmed after the marker is cut out, so blanks that stood between name and marker go as
    // well.
    out.nkl = util::trim(nkl);
    return out;
}

// The result is a reference, so the empty case needs a string that outlives the call; hence the
// static one.
const std::string& BrowserSetup::zag() const {
    static const std::string none;
    return columns.empty() ? none : columns.front().header;
}

namespace {

// Builds the setup shared by the small code lists. Table and alias are the same, ord_bd stays
// empty, so rows come in record order, and fld_code and fld_name keep their default "kod".
// `with_note` false leaves out the "name" column, for lists that append columns of their own.
BrowserSetup code_list(const char* nkl, const char* caption, const char* table, const char* head,
                      EditorKind editor, bool with_note = true) {
    BrowserSetup s;
    s.nkl = nkl;
    s.caption = caption;
    s.nam_bd = s.nam_alias = table;
    s.columns = {{head, "kod"}};
    if (with_note) s.columns.push_back({"Note", "name"});
    s.nam_edit = editor;
    return s;
}

}  // namespace

// Starts from the defaults of BrowserSetup and lets the matching branch override them, so a branch
// that says nothing about doadd, doedit or app_code leaves adding and editing allowed and no code
// counter.
std::optional<BrowserSetup> browser_setup(const std::string& nkl_in, const std::string& spr_cur, int year) {
    const std::string nkl = util::to_upper(util::trim(nkl_in));
    BrowserSetup s;
    s.nkl = nkl;
    if (nkl == "V_NCURV") {
        s.caption = "Currency Rates of Exchange to " + util::trim(spr_cur);
        s.nam_bd = s.nam_alias = "CURVAL";
        s.ord_bd = "VAL_NAME";
        s.fld_code = s.fld_name = "val_name";
        s.columns = {{"Cur", "val_name"}, {"Date", "val_date"}, {"Rate Of Exchange", "val_cur"}};
        s.nam_edit = EditorKind::ed_curv;
    } else if (nkl == "V_NPORTS") {
        s.caption = "Ports";
        s.nam_bd = s.nam_alias = "PORTS";
        s.ord_bd = "PORTS2";
        s.fld_code = "kod_port";
        s.fld_name = "name_port";
        s.columns = {{"Port Name", "name_port"}};
        s.nam_edit = EditorKind::ed_port;
        s.app_code = "PORT";
    } else if (nkl == "V_NSHIP") {
        // Here the table and its alias differ: the table is opened as VESSEL but addressed as
        // SHIPFILE, which is also the name of the order tag.
        s.caption = "Vessels";
        s.nam_bd = "VESSEL";
        s.nam_alias = "SHIPFILE";
        s.ord_bd = "SHIPFILE";
        s.fld_code = s.fld_name = "shipname";
        s.columns = {{"Vessel", "shipname"}, {"Built", "blt"},   {"DWT", "dwt"},   {"DWCC", "dwcc"},
                     {"DRAFT", "draft"},     {"LOA", "loa"},     {"BEAM", "beam"}, {"CCGR", "ccgr"}};
        s.nam_edit = EditorKind::ed_ship;
    } else if (nkl == "V_NCARG") {
        s.caption = "Cargo";
        s.nam_bd = s.nam_alias = "CARGO";
        s.ord_bd = "NAME_CARGO";
        s.fld_code = "kod_cargo";
        s.fld_name = "name_cargo";
        s.columns = {{"Cargo Name", "name_cargo"}};
        s.nam_edit = EditorKind::ed_cargo;
        s.app_code = "CARG";
    } else if (nkl == "V_NSTRAN") {
        s.caption = "Countries";
        s.nam_bd = s.nam_alias = "KLASVAL";
        s.ord_bd = "name_count";
        s.fld_code = "kod_count";
        s.fld_name = "name_count";
        s.columns = {{"Country Name", "name_count"}, {"EU ETS", "eu_ets", ColumnKind::yes_blank}};
        s.nam_edit = EditorKind::ed_stran;
    } else if (nkl == "V_NVAL") {
        // Currencies and countries are two views of the same KLASVAL table and share the ed_stran
        // editor. Adding is switched off in this view, while editing an existing row stays
        // possible.
        s.caption = "Currencies";
        s.nam_bd = s.nam_alias = "KLASVAL";
        s.ord_bd = "kod_val";
        s.fld_code = s.fld_name = "kod_val";
        s.columns = {{"Cur", "kod_val"}, {"CurrencyName", "val_engnam"}};
        s.nam_edit = EditorKind::ed_stran;
        s.doadd = false;
    } else if (nkl == "V_NEDG") {
        // code_list returns a complete setup that replaces `s`, including the nkl set above, so
        // the identifier is passed again. Anything that departs from the shared form must be set
        // after this call, or it is lost.
        s = code_list("V_NEDG", "Units Of Cargo Quantity", "EDG", "Units", EditorKind::ed_name);
    } else if (nkl == "V_NFRED") {
        s = code_list("V_NFRED", "Units Of Freight Rate", "FRED", "Units", EditorKind::ed_name);
    } else if (nkl == "V_NLDRED") {
        s = code_list("V_NLDRED", "Units Of Loading/Discharging Rate", "LDRED", "Units", EditorKind::ed_name);
    } else if (nkl == "V_NAMDOW") {
        s = code_list("V_NAMDOW", "Days Of Week", "NAMDOW", "Days", EditorKind::none);
        s.doadd = s.doedit = false;
    } else if (nkl == "V_NTERMS") {
        s = code_list("V_NTERMS", "LayTime Terms", "TERMS", "Terms", EditorKind::ed_terms, false);
        // The field name is empty because the column is put together from several fields of the
        // record; the kind tells how to show it.
        s.columns.push_back({"Exclude Period", "", ColumnKind::terms_period});
    } else if (nkl == "V_NOILTYPE") {
        s = code_list("V_NOILTYPE", "Types Of Oil", "OILTYPE", "Oil Types", EditorKind::ed_oil, false);
        s.columns.insert(s.columns.end(), {{"CO2, t/t", "co2"},
                                           {"CH4, t/t", "ch4"},
                                           {"N2O, t/t", "n2o"},
                                           {"CO2 Equiv, t/t", "", ColumnKind::co2e}});
    } else if (nkl == "V_NPEXP") {
        // The year goes into both the caption and the table name, while the alias stays fixed.
        // With year 2025 the table is PEXP2025 under the alias PEXPYEAR, so showing another year
        // takes a new setup from this function.
        s.caption = "PortExpenses " + std::to_string(year);
        s.nam_bd = "PEXP" + std::to_string(year);
        s.nam_alias = "PEXPYEAR";
        s.ord_bd = "d_port";
        s.fld_code = s.fld_name = "d_am_dm";
        s.columns = {{"Port", "d_port"}, {"Vessel", "d_vessel"}, {"Cargo", "d_cargo"}, {"Qtty", "d_qty"},
                     {" ", "d_unit"},    {"D/A Net", "d_am_dm"}, {"NFix", "d_fix"},    {"DateArr", "d_date"}};
        s.nam_edit = EditorKind::ed_pexp;
        s.numeric_code = true;
        s.year_selector = true;
    } else if (nkl == "V_NESTVOY") {
        s.caption = "Voyages";
        s.nam_bd = s.nam_alias = "ESTVOY";
        s.ord_bd = "name_est";
        s.fld_code = "kod_est";
        s.fld_name = "name_est";
        s.columns = {{"Voyages", "name_est"}};
        s.doadd = s.doedit = false;
    } else if (nkl == "V_NSTYP") {
        s.caption = "Vessel's Cost";
        s.nam_bd = s.nam_alias = "ESTMTYP";
        s.ord_bd = "NAME";
        s.fld_code = "kod";
        s.fld_name = "name";
        s.columns = {{"expenses", "name"}};
        // The cargo editor serves this list too. It works for both because editor_allows_save
        // checks the field named by fld_name, "name" here and "name_cargo" for cargo.
        s.nam_edit = EditorKind::ed_cargo;
        s.app_code = "ESMT";
    } else {
        return std::nullopt;
    }
    return s;
}

// Looks the identifier up in a constant table; the port expenses are handled apart, as they have
// no table or code to search.
std::optional<LookupSetup> lookup_setup(const std::string& nkl_in) {
    const std::string nkl = util::to_upper(util::trim(nkl_in));
    struct Row {
        const char *nkl, *bd, *ali, *ordc, *ordn, *code, *name;
        int len;
    };
    // The rows are positional: nkl, table, alias, code tag, name tag, code field, name field, code
    // length. Where code and name are the same field, as for vessels and currencies, both tags are
    // the same as well. Empty tags mean the list is read without an index.
    static const Row rows[] = {
        {"V_NPORTS", "PORTS", "PORTS", "PORTS", "PORTS2", "kod_port", "name_port", 4},
        {"V_NCARG", "CARGO", "CARGO", "KOD_CARGO", "NAME_CARGO", "kod_cargo", "name_cargo", 4},
        {"V_NSHIP", "VESSEL", "SHIPFILE", "SHIPFILE", "SHIPFILE", "shipname", "shipname", 20},
        {"V_NSTRAN", "KLASVAL", "KLASVAL", "KOD_COUNT", "NAME_COUNT", "kod_count", "name_count", 2},
        {"V_NVAL", "KLASVAL", "KLASVAL", "KOD_VAL", "KOD_VAL", "kod_val", "kod_val", 3},
        {"V_NEDG", "EDG", "EDG", "", "", "kod", "kod", 2},
        {"V_NFRED", "FRED", "FRED", "", "", "kod", "kod", 2},
        {"V_NLDRED", "LDRED", "LDRED", "", "", "kod", "kod", 5},
        {"V_NTERMS", "TERMS", "TERMS", "", "", "kod", "kod", 9},
        {"V_NAMDOW", "NAMDOW", "NAMDOW", "", "", "kod", "kod", 3},
        {"V_NOILTYPE", "OILTYPE", "OILTYPE", "", "", "kod", "kod", 6},
        {"V_NSTYP", "ESTMTYP", "ESTMTYP", "", "", "kod", "name", 4},
    };
    for (const Row& r : rows) {
        if (nkl != r.nkl) continue;
        return LookupSetup{r.nkl, r.bd, r.ali, r.ordc, r.ordn, r.code, r.name, r.len, false};
    }
    // Table, tags and fields stay empty and len_code stays 0, so a caller has to look at `numeric`
    // before using them.
    if (nkl == "V_NPEXP") {
        LookupSetup s;
        s.nkl = nkl;
        s.numeric = true;
        return s;
    }
    return std::nullopt;
}

std::string unknown_browser_notice(const std::string& nkl) {
    return "<formclas.init> ERROR!! reference id not founded! " + nkl;
}

std::string unknown_lookup_notice(const std::string& nkl) {
    return "<ref_call.init> ERROR!! reference id not founded! " + nkl;
}

}  // namespace reference
