// The layouts every table is created from: the catalogue's entries, fields the other
// layers rely on, and tags whose keys name real fields.

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "data/layouts.h"

namespace {

using data::TableLayout;

// Collects the field names an index expression uses: letters, digits and underscores gather into
// one word, and any other character ends it. From STR(num,4) it keeps num alone, since STR is a
// function and 4 starts with a digit. Names keep their case and may repeat.
std::vector<std::string> identifiers(const std::string& expr) {
    std::vector<std::string> out;
    std::string cur;
    bool in_date = false;
    // The blank added at the end closes the last word; without it a name that ends the expression
    // would stay in cur and be lost.
    for (char c : expr + " ") {
        // Text between braces names no field. The opening brace still acts as a separator below,
        // so a word just before it is kept.
        if (c == '{') in_date = true;
        if (c == '}') in_date = false;
        if (!in_date && (std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            cur += c;
        } else {
            // Only STR and EMPTY, in capitals, are known as functions. A tag that uses another one
            // must have it added here, or the test below looks it up as a field and fails.
            if (!cur.empty() && !std::isdigit(static_cast<unsigned char>(cur[0])) && cur != "STR" && cur != "EMPTY")
                out.push_back(cur);
            cur.clear();
        }
    }
    return out;
}

TEST(Layouts, EveryTagKeyAndFilterNamesFieldsOfItsTable) {
    auto tables = data::data_directory_tables();
    tables.push_back(data::port_expenses_table(2024));
    tables.push_back(data::route_points_table());
    tables.push_back(data::cargoes_table());
    for (const auto& t : tables) {
        std::set<std::string> names;
        for (const auto& f : t.fields) {
            EXPECT_LE(f.name.size(), 10u) << t.file << " " << f.name;
            EXPECT_TRUE(names.insert(f.name).second) << t.file << " has " << f.name << " twice";
        }
        for (const auto& tag : t.tags) {
            EXPECT_LE(tag.name.size(), 10u) << t.file << " " << tag.name;
            // The blank between key and filter keeps their words apart: kod followed directly by
            // amo would read as the one name kodamo. An empty filter adds nothing to check.
            for (const auto& id : identifiers(tag.key + " " + tag.filter))
                EXPECT_NE(t.field(id), nullptr) << t.file << " tag " << tag.name << " names " << id;
        }
    }
}

// The name asked for need not match the file: VESSEL is found, while its file stem SHIPFILE is
// not. A yearly name is PEXP with exactly four digits, so PEXP203 and PEXP20311 are refused, and
// pexp1999 gives its file name in capitals.
TEST(Layouts, CatalogueFindsLogicalNamesInAnyCaseAndYearlyTables) {
    struct Case {
        const char* asked;
        const char* file;  // "" when the catalogue does not know the name
        const char* primary;
        data::WhenMissing missing;
    };
    const Case cases[] = {
        {"VESSEL", "shipfile.dbf", "shipfile", data::WhenMissing::ask},
        {"ports", "ports.dbf", "ports", data::WhenMissing::ask},
        {"EstVoy", "estvww.dbf", "name_est", data::WhenMissing::ask},
        {"ESTMTYP", "estmtyp.dbf", "kod", data::WhenMissing::create},
        {"estvcost", "estvcost.dbf", "vessel", data::WhenMissing::create},
        {"PEXP2031", "PEXP2031.dbf", "d_kodvoy", data::WhenMissing::copy_template},
        {"pexp1999", "PEXP1999.dbf", "d_kodvoy", data::WhenMissing::copy_template},
        {"EDG", "edg.dbf", "", data::WhenMissing::ask},
        {"PEXP203", "", "", data::WhenMissing::ask},
        {"PEXP20311", "", "", data::WhenMissing::ask},
        {"PEXPABCD", "", "", data::WhenMissing::ask},
        {"SHIPFILE", "", "", data::WhenMissing::ask},
        {"NOSUCH", "", "", data::WhenMissing::ask},
    };
    for (const auto& c : cases) {
        auto entry = data::catalogue_entry(c.asked);
        if (!*c.file) {
            EXPECT_FALSE(entry) << c.asked;
            continue;
        }
        ASSERT_TRUE(entry) << c.asked;
        EXPECT_EQ(entry->file, c.file) << c.asked;
        EXPECT_EQ(entry->when_missing, c.missing) << c.asked;
        // A table may have no primary tag, as EDG here; that is compared as an empty name instead
        // of dereferencing null.
        EXPECT_EQ(entry->primary_tag() ? entry->primary_tag()->name : "", c.primary) << c.asked;
    }
}

TEST(Layouts, FieldsOtherLayersDependOn) {
    struct Case {
        const char* table;
        const char* field;
        char type;
        int width;
        int decimals;
    };
    const Case cases[] = {
        {"ESTVCOST", "kod_line", 'C', 4, 0}, {"ESTVCOST", "vessel", 'C', 20, 0},
        {"ESTVCOST", "kod_exp", 'C', 4, 0},  {"ESTVCOST", "amo", 'N', 12, 2},
        {"ESTMTYP", "kod", 'C', 4, 0},       {"ESTMTYP", "name", 'C', 20, 0},
        {"DISTPORT", "kodp1", 'C', 4, 0},    {"DISTPORT", "distance", 'N', 5, 0},
        {"ESTVOY", "z_bunk_pr", 'N', 8, 2},  {"ESTVOY", "z_cl1", 'N', 6, 3},
        {"ESTVOY", "extraseads", 'N', 7, 3}, {"ESTVOY", "z_start", 'T', 8, 0},
        {"ESTPORT", "qty", 'N', 10, 3},      {"ESTPORT", "IsL", 'L', 1, 0},
        {"ESTCARGO", "cqty", 'N', 10, 3},    {"VESSEL", "vescostqty", 'N', 10, 2},
        {"VESSEL", "holdh", 'C', 250, 0},    {"VESSEL", "grt", 'N', 7, 0},
        {"CURVAL", "val_date", 'D', 8, 0},   {"CURVEST", "val_estvoy", 'C', 4, 0},
        {"TERMS", "kod", 'C', 9, 0},         {"LDRED", "kod", 'C', 5, 0},
        {"OILTYPE", "kod", 'C', 6, 0},       {"NAMDOW", "kod", 'C', 3, 0},
        {"acc_inf", "cur_key", 'C', 4, 0},   {"portexp", "d_port", 'C', 20, 0},
    };
    for (const auto& c : cases) {
        auto t = data::find_data_table(c.table);
        ASSERT_TRUE(t) << c.table;
        const auto* f = t->field(c.field);
        ASSERT_NE(f, nullptr) << c.table << "." << c.field;
        EXPECT_EQ(f->type, c.type) << c.table << "." << c.field;
        EXPECT_EQ(f->length, c.width) << c.table << "." << c.field;
        EXPECT_EQ(f->decimals, c.decimals) << c.table << "." << c.field;
    }
    // A lower bound, unlike the exact widths above: the field may grow but must not shrink below
    // 85.
    EXPECT_GE(data::catalogue_entry("ESTVOY")->field("name_est")->length, 85);
}

// Compares the field lists whole, so a field added or resized on one side only fails here. Tags
// are not compared.
TEST(Layouts, WorkingTablesHoldTheStoredTablesFields) {
    EXPECT_EQ(data::route_points_table().fields, data::catalogue_entry("ESTPORT")->fields);
    EXPECT_EQ(data::cargoes_table().fields, data::catalogue_entry("ESTCARGO")->fields);
    EXPECT_EQ(data::port_expenses_table(2024).fields, data::portexp_template().fields);
}

TEST(Layouts, DataDirectoryHoldsEveryCatalogueTableCountersAndTemplate) {
    std::set<std::string> files;
    for (const auto& t : data::data_directory_tables()) files.insert(t.file);
    // The set holds file names, so two tables sharing one file would make the count fall short.
    // The two beyond the catalogue are checked by name next.
    EXPECT_EQ(files.size(), data::catalogue_tables().size() + 2);
    EXPECT_TRUE(files.count("ACC_INF.DBF"));
    EXPECT_TRUE(files.count("portexp.dbf"));
    // Unlike catalogue_entry, this lookup takes the file stem as well as the logical name.
    EXPECT_TRUE(data::find_data_table("shipfile"));
    EXPECT_TRUE(data::find_data_table("VESSEL"));
    EXPECT_FALSE(data::find_data_table("nosuch"));
}

}  // namespace
