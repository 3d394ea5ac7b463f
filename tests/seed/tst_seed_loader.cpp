// The seed loader on small seed directories of its own: what it fills, what it never
// touches, and how it refuses bad input without leaving half a table.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "data/access.h"
#include "data/cp1251.h"
#include "data/layouts.h"
#include "data/paths.h"
#include "data/testing/fake_interaction.h"
#include "datatool/commands.h"
#include "engine/workspace.h"
#include "files.h"
#include "support/temp_dir.h"
#include "seed/csv.h"
#include "seed/seed.h"

namespace fs = std::filesystem;
using seedtest::read_rows;
using seedtest::write_file;

namespace {

// Passed as the year to each seeding the tests run through seed::fill and
// seed::fill_new_directory. The yearly table is spelled out as PEXP2031 further down, so a change
// here must be made there too.
constexpr int kYear = 2031;

// A laid-out, empty data directory and a seed directory to write small CSV files into.
class Loader : public ::testing::Test {
protected:
    // Only the seed directory is created by hand; the data directory is laid out by the same init
    // code the command uses. A failed ASSERT here keeps the test body from running on a half-made
    // directory.
    void SetUp() override {
        fs::create_directory(seed_dir());
        std::ostringstream out, err;
        ASSERT_TRUE(datatool::init_data_directory(data_dir(), out, err).ok) << err.str();
    }

    std::string data_dir() const { return dir_.file("CLASS"); }
    std::string seed_dir() const { return dir_.file("seed"); }
    // Goes from logical name to layout to the path on disk. The lookup result is dereferenced
    // untested, so the name must be one that find_data_table knows.
    std::string table(const std::string& logical) const {
        return data::resolve_file(data_dir(), data::find_data_table(logical)->file);
    }
    // Tests that call this twice with one name count on the second text replacing the first.
    void seed_file(const std::string& name, const std::string& text) const { write_file(seed_dir() + "/" + name, text); }
    // Each call goes through the same access_, so a second fill in one test meets the tables just
    // as the first one left them.
    seed::Outcome fill(const std::vector<std::string>& tables) {
        return seed::fill(access_, seed_dir(), tables, kYear);
    }
    // Opens the table on its own, outside ws_, and counts what is physically there, records marked
    // deleted included. A table that fails to open also gives 0.
    uint32_t records(const std::string& logical) const {
        auto t = engine::Table::open(table(logical));
        return t ? (*t)->record_count() : 0;
    }

    // Declaration order matters: access_ is built from ws_, ui_ and dir_, so they must come before
    // it. Destruction runs backwards, so the temporary directory goes last, after everything that
    // may hold files in it.
    testsupport::TempDir dir_;
    engine::Workspace ws_;
    data::testing::FakeInteraction ui_;
    data::TableAccess access_{ws_, ui_, dir_.file("CLASS")};
};

const char* kEdg = "kod,name,edg_t\nMT,METRIC TONNES,1\nLT,LONG TONS,1.016047\n";

TEST(SeedCsv, ReadsWhatTheSeedFilesUse) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<std::string>> rows;
    };
    // Expected rows leave out the header. A blank line yields no row, while a line of bare commas
    // yields a row of empty cells. The byte-order mark is a literal of its own because the letters
    // a and b are hex digits and would otherwise be read into the \xBF escape.
    const std::vector<Case> cases = {
        {"plain", "a,b\n1,2\n3,4\n", {{"1", "2"}, {"3", "4"}}},
        {"crlf and no last line end", "a,b\r\n1,2\r\n3,4", {{"1", "2"}, {"3", "4"}}},
        {"byte-order mark", "\xEF\xBB\xBF" "a,b\n1,2\n", {{"1", "2"}}},
        {"quoted comma and quote", "a,b\n\"x, \"\"y\"\"\",2\n", {{"x, \"y\"", "2"}}},
        {"quoted line break", "a,b\n\"two\nlines\",2\n", {{"two\nlines", "2"}}},
        {"empty cells and lines", "a,b,c\n\n,,\n1,,3\n", {{"", "", ""}, {"1", "", "3"}}},
        {"utf-8 kept as it is", "a\nТ/СУТ\n", {{"Т/СУТ"}}},
    };
    for (const auto& c : cases) {
        seed::CsvFile f;
        std::string error;
        ASSERT_TRUE(seed::parse_csv(c.text, "t.csv", f, error)) << c.name << ": " << error;
        // Fatal on purpose: the loop below indexes f.rows by the expected count.
        ASSERT_EQ(f.rows.size(), c.rows.size()) << c.name;
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(f.rows[i].cells, c.rows[i]) << c.name;
    }
    seed::CsvFile f;
    std::string error;
    // The skipped blank line still counts: header on 1, blank on 2, so the first row is on 3.
    ASSERT_TRUE(seed::parse_csv("a,b\n\n1,2\n", "t.csv", f, error));
    EXPECT_EQ(f.rows[0].line, 3);  // messages name the line the row is on
}

TEST(SeedCsv, RefusesMalformedFilesNamingTheLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    for (const auto& c : {Case{"a,b\n1,2\n3\n", "t.csv:3: 1 fields where the header has 2"},
                          Case{"a,b\n\"1,2\n", "t.csv:2: a quoted field is never closed"},
                          Case{"", "t.csv: no header row"}}) {
        seed::CsvFile f;
        std::string error;
        EXPECT_FALSE(seed::parse_csv(c.text, "t.csv", f, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(Loader, FillsAnEmptyTableAndNeverTouchesOneWithRecords) {
    seed_file("edg.csv", kEdg);
    auto first = fill({"EDG"});
    ASSERT_TRUE(first.ok()) << first.error;
    ASSERT_EQ(first.filled.size(), 1u);
    EXPECT_EQ(first.filled[0].records, 2);
    auto rows = read_rows(table("EDG"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at("kod"), "LT");
    // read_rows gives cells as text, so the value is parsed back and compared as a number,
    // whatever padding the field stores.
    EXPECT_DOUBLE_EQ(std::stod(rows[1].at("edg_t")), 1.016047);

    // A second seeding, with other data, finds records and changes nothing.
    seed_file("edg.csv", "kod,name,edg_t\nKG,KILOGRAMS,0.001\n");
    // The lower-case name reaches the same table as EDG did above.
    auto second = fill({"edg"});
    ASSERT_TRUE(second.ok()) << second.error;
    // Leaving a table alone counts as success: ok() holds, filled is empty, and only the note
    // tells what happened.
    EXPECT_TRUE(second.filled.empty());
    ASSERT_EQ(second.notes.size(), 1u);
    EXPECT_EQ(second.notes[0], "edg.dbf: holds records, left as it is");
    EXPECT_EQ(read_rows(table("EDG")).size(), 2u);
}

TEST_F(Loader, ATableWhoseRecordsAreAllDeletedIsStillLeftAlone) {
    {
        // The inner block closes this exclusive handle before fill has to open the same table.
        auto t = engine::Table::open(table("FRED"), {engine::OpenMode::exclusive});
        ASSERT_TRUE(t);
        ASSERT_TRUE((*t)->append_blank());
        ASSERT_TRUE((*t)->replace("kod", engine::Value("LM")));
        ASSERT_TRUE((*t)->delete_record());
    }
    seed_file("fred.csv", "kod,name\nMT,PER TONNE\n");
    auto o = fill({"FRED"});
    ASSERT_TRUE(o.ok()) << o.error;
    EXPECT_TRUE(o.filled.empty());
    // Deleting only marks the record, so the count is still 1. That physical count is what makes
    // the table not empty for the loader.
    EXPECT_EQ(records("FRED"), 1u);
}

TEST_F(Loader, ABadRowIsReportedAndTheTableStaysEmpty) {
    struct Case {
        const char* row;
        const char* message;  // what the error must say, after "edg.csv:3: "
    };
    // The field is 14 wide with 9 decimals. 123456789 is short enough as typed, but stored it
    // needs 9 digits, the point and 9 decimals, 19 characters. The last case checks only the field
    // name here; the character itself is looked for after the loop.
    for (const auto& c : {
             Case{"KG,A NAME OF TWENTY-ONE.,0.001", "name: \"A NAME OF TWENTY-ONE.\" is longer than the field's 20"},
             Case{"KG,KILOGRAMS,abc", "edg_t: \"abc\" is not a number"},
             Case{"KG,KILOGRAMS,0.0000000001", "edg_t: \"0.0000000001\" has more decimals than the field's 9"},
             Case{"KG,KILOGRAMS,123456789", "edg_t: \"123456789\" does not fit the field's 14 characters"},
             Case{"KG,公斤,0.001", "name: "},
         }) {
        seed_file("edg.csv", std::string(kEdg).substr(0, std::string(kEdg).rfind("LT")) + c.row + "\n");
        auto o = fill({"EDG"});
        EXPECT_FALSE(o.ok()) << c.row;
        EXPECT_NE(o.error.find(std::string("edg.csv:3: ") + c.message), std::string::npos) << o.error;
        EXPECT_EQ(records("EDG"), 0u) << c.row;
    }
    // A character the code page cannot hold is named.
    auto o = fill({"EDG"});
    // No new seed file was written, so this fill read the row left by the last pass of the loop.
    EXPECT_NE(o.error.find("公"), std::string::npos) << o.error;
}

// Cells of the types the seed files use for dates, logical flags and whole numbers: what
// is taken, and the message for what is not (after "<file>:<line>: <field>: ").
TEST(SeedCells, DatesDateTimesLogicalsAndWholeNumbersAreTakenOrRefusedWithTheirMessages) {
    using engine::Value;
    const engine::FieldDef date{"d_date", 'D', 8, 0}, stamp{"arr", 'T', 8, 0}, flag{"IsL", 'L', 1, 0},
        whole{"n", 'I', 4, 0};
    const char* not_date = " is not a date written YYYY-MM-DD";
    const char* not_stamp = " is not a date-time written YYYY-MM-DD HH:MM[:SS[.mmm]]";
    // A date-time is a day number plus milliseconds since midnight: 08:30 is 510 minutes, so 510 *
    // 60000, and 15.250 seconds add 15250.
    const int32_t jan5 = engine::Date::from_ymd(2026, 1, 5).jdn;
    // The edges: 2028 is a leap year and 2026 is not, hours stop at 23, a fraction needs exactly
    // three digits, flags are upper case only, and 9999999999 is past the 32-bit maximum of
    // 2147483647.
    const struct {
        const engine::FieldDef& field;
        std::string cell;
        std::optional<Value> value;  // nothing: refused with `message` after the quoted cell
        std::string message;
    } cases[] = {
        {date, "2028-02-29", Value(engine::Date::from_ymd(2028, 2, 29)), ""},
        {date, "2026-02-29", std::nullopt, not_date},
        {date, "2026-13-01", std::nullopt, not_date},
        {date, "05.01.2026", std::nullopt, not_date},
        {date, "2026-1-5", std::nullopt, not_date},
        {stamp, "2026-01-05 08:30", Value(engine::DateTime{jan5, 510 * 60000}), ""},
        {stamp, "2026-01-05 08:30:15.250", Value(engine::DateTime{jan5, 510 * 60000 + 15250}), ""},
        {stamp, "2026-01-05 24:00", std::nullopt, not_stamp},
        {stamp, "2026-01-05 08:60", std::nullopt, not_stamp},
        {stamp, "2026-01-05", std::nullopt, not_stamp},
        {stamp, "2026-01-05 08:30:15.25", std::nullopt, not_stamp},
        {flag, "T", Value(true), ""},
        {flag, "F", Value(false), ""},
        {flag, "Y", std::nullopt, " is not T or F"},
        {flag, "t", std::nullopt, " is not T or F"},
        {whole, "-42", Value(int32_t(-42)), ""},
        {whole, "4.5", std::nullopt, " is not a whole number"},
        {whole, "12abc", std::nullopt, " is not a whole number"},
        {whole, "9999999999", std::nullopt, " is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.name + " " + c.cell);
        Value v;
        bool set = false;
        std::string error;
        EXPECT_EQ(seed::cell_value(c.field, c.cell, v, set, error), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(set);
            EXPECT_EQ(v, *c.value);
        } else {
            // cell_value itself quotes the cell and gives the reason; file, line and field are put
            // in front by the loader, as the bad-date test below shows.
            EXPECT_EQ(error, "\"" + c.cell + "\"" + c.message);
        }
    }
    // An empty cell leaves any field blank.
    for (const auto* f : {&date, &stamp, &flag, &whole}) {
        Value v;
        // Starts as true, the opposite of what is expected, so the check passes only if cell_value
        // clears it. The loop above starts from false for the same reason.
        bool set = true;
        std::string error;
        EXPECT_TRUE(seed::cell_value(*f, "", v, set, error)) << f->name;
        EXPECT_FALSE(set) << f->name;
    }
}

// A bad date in a seed file names the file, the line and the field, and fills nothing.
TEST_F(Loader, ABadDateNamesTheFileLineAndField) {
    seed_file("curval.csv", "val_name,val_date,val_cur\nEUR,2026-01-02,1.08\nEUR,2026-02-30,1.09\n");
    auto o = fill({"CURVAL"});
    EXPECT_EQ(o.error, "curval.csv:3: val_date: \"2026-02-30\" is not a date written YYYY-MM-DD");
    EXPECT_EQ(records("CURVAL"), 0u);
}

TEST_F(Loader, CodesComeFromTheCountersAndNamesBecomeCodes) {
    seed_file("klasval.csv", "kod_count,kod_val,name_count,val_engnam\nNL,EUR,NETHERLANDS,EURO\nSG,SGD,SINGAPORE,SINGAPORE DOLLAR\n");
    seed_file("ports.csv", "name_port,kod_cntry,lat,lon\nROTTERDAM,NL,52,4\nSINGAPORE,SG,1.2,103.8\nNOWHERE,XX,0,0\n");
    seed_file("distances.csv", "port1,port2,distance\nROTTERDAM,SINGAPORE,8382\nROTTERDAM,ATLANTIS,99\nSINGAPORE,ATLANTIS,98\n");
    auto o = fill({"DISTPORT", "PORTS", "KLASVAL"});  // filled in the order references need
    ASSERT_TRUE(o.ok()) << o.error;
    ASSERT_EQ(o.filled.size(), 3u);
    EXPECT_EQ(o.filled[0].file, "klasval.dbf");
    EXPECT_EQ(o.filled[2].file, "distport.dbf");

    auto ports = read_rows(table("PORTS"));
    ASSERT_EQ(ports.size(), 2u);  // the port of an unknown country is left out
    // Codes are handed out in file order and differ by one in the last byte.
    EXPECT_EQ(ports[0].at("kod_port"), std::string("\x0F\x0F\x0F\x10"));
    EXPECT_EQ(ports[1].at("kod_port"), std::string("\x0F\x0F\x0F\x11"));
    auto counters = read_rows(data::resolve_file(data_dir(), data::counters_table().file));
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0].at("typ_inf"), "PORT");
    // The counter holds the last code given out, that of SINGAPORE; the rejected third port has
    // not moved it on.
    EXPECT_EQ(counters[0].at("cur_key"), ports[1].at("kod_port"));

    auto dist = read_rows(table("DISTPORT"));
    ASSERT_EQ(dist.size(), 1u);
    EXPECT_EQ(dist[0].at("kodp1"), ports[0].at("kod_port"));
    EXPECT_EQ(dist[0].at("kodp2"), ports[1].at("kod_port"));
    // Rows naming what the tables do not hold are counted, the first one named.
    bool noted = false;
    for (const auto& n : o.notes)
        noted |= n == "distport.dbf: 2 rows left out, naming a record the referenced table does not hold "
                      "(first: distances.csv:3, port2 ATLANTIS)";
    EXPECT_TRUE(noted);
}

TEST_F(Loader, AYearlyPortExpenseTableIsMadeFromTheTemplate) {
    seed_file("port-expenses.csv", "d_port,d_vessel,d_am_dm,d_ds,d_hs,d_min,note\nSUEZ CANAL,SUPRAMAX 58,210000,1,0,0,x\n");
    // Without the ports and vessels the rows cannot be checked: they are left out.
    auto o = fill({"PEXP2031"});
    ASSERT_TRUE(o.ok()) << o.error;
    ASSERT_EQ(o.filled.size(), 1u);
    EXPECT_EQ(o.filled[0].file, "PEXP2031.dbf");
    // Rows left out are not an error: the table is still made and listed as filled, with 0
    // records.
    EXPECT_EQ(o.filled[0].records, 0);
    ASSERT_TRUE(data::file_exists(table("PEXP2031")));
    auto t = engine::Table::open(table("PEXP2031"));
    ASSERT_TRUE(t);
    // The new table must come with its index, and the d_port order must be selectable, not just
    // the data file present.
    EXPECT_FALSE((*t)->index_missing());
    EXPECT_TRUE((*t)->set_order("d_port"));
}

TEST_F(Loader, ANewDirectoryGetsOnlyWhatInitMadeAndEveryCounter) {
    // EDG existed before: init keeps it, and its own record stays the only one.
    {
        auto t = engine::Table::open(table("EDG"), {engine::OpenMode::exclusive});
        ASSERT_TRUE(t);
        ASSERT_TRUE((*t)->append_blank());
        ASSERT_TRUE((*t)->replace("kod", engine::Value("XX")));
    }
    seed_file("edg.csv", kEdg);
    seed_file("fred.csv", "kod,name\nLM,LUMPSUM\n");
    // This list, not the set of seed files, decides what may be filled. EDG is missing from it, so
    // edg.csv is ignored and the XX record stays alone.
    std::vector<std::string> created = {table("FRED"), data::resolve_file(data_dir(), data::counters_table().file)};
    auto o = seed::fill_new_directory(access_, seed_dir(), created, kYear);
    // The yearly table does not exist yet and has no file to fill from: that is the fault.
    EXPECT_NE(o.error.find("port-expenses.csv: cannot be read"), std::string::npos) << o.error;
    EXPECT_EQ(read_rows(table("EDG")).size(), 1u);
    // FRED was filled before the fault was met and keeps its row; a failure in one table does not
    // undo the others.
    EXPECT_EQ(read_rows(table("FRED")).size(), 1u);

    // A header with no rows is enough for the file to be readable. Removing the table puts it back
    // to not existing, whether or not the first attempt made it; fs::remove accepts a missing
    // file.
    seed_file("port-expenses.csv", "d_port,d_vessel,d_am_dm\n");
    fs::remove(table("PEXP2031"));
    o = seed::fill_new_directory(access_, seed_dir(), created, kYear);
    ASSERT_TRUE(o.ok()) << o.error;
    std::set<std::string> counters;
    for (const auto& r : read_rows(data::resolve_file(data_dir(), data::counters_table().file)))
        counters.insert(r.at("typ_inf"));
    // Here every counter in kCounters gets a record, unlike a plain fill, which left only PORT in
    // the test above. Sets make the order irrelevant.
    EXPECT_EQ(counters, std::set<std::string>(seed::kCounters.begin(), seed::kCounters.end()));
}

TEST_F(Loader, SeedOnlyFillsOneEmptyTableFromTheCommandLine) {
    seed_file("oiltype.csv", "kod,name\nVLSFO,FUEL OIL 0.50% S\nLSMGO,MARINE GASOIL\n");
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(datatool::run({"init", data_dir(), "--seed-only", "OILTYPE", "--seed", seed_dir()}, in, out, err), 0)
        << err.str();
    EXPECT_NE(out.str().find("seeded   oiltype.dbf (2 records)"), std::string::npos) << out.str();
    // Again: the table holds records now, so nothing is filled and the command fails.
    std::ostringstream out2, err2;
    // seed::fill treats a table with records as success; with --seed-only the command turns the
    // same case into exit code 1. Fresh streams for each run keep earlier output out of the
    // searches.
    EXPECT_EQ(datatool::run({"init", data_dir(), "--seed-only", "OILTYPE", "--seed", seed_dir()}, in, out2, err2), 1);
    EXPECT_EQ(read_rows(table("OILTYPE")).size(), 2u);
    // A seed directory without the table's file, or no directory at all, is named.
    std::ostringstream out3, err3;
    // The data directory serves as a seed directory that exists but has no fred.csv, a different
    // failure from the missing directory tried last.
    EXPECT_EQ(datatool::run({"init", data_dir(), "--seed-only", "FRED", "--seed", data_dir()}, in, out3, err3), 1);
    EXPECT_NE(err3.str().find("fred.csv: cannot be read"), std::string::npos) << err3.str();
    std::ostringstream out4, err4;
    EXPECT_EQ(datatool::run({"init", data_dir(), "--seed", dir_.file("none")}, in, out4, err4), 1);
    EXPECT_NE(err4.str().find("is not a directory of seed files"), std::string::npos) << err4.str();
}

TEST(SeedDir, IsFoundBesideTheProgramOrInTheSourceTree) {
    testsupport::TempDir dir;
    fs::create_directories(dir.file("bin/seed"));
    write_file(dir.file("bin/seed/ports.csv"), "name_port\n");
    // Only the program's location counts: no kovran-data file is ever created here.
    EXPECT_EQ(seed::find_seed_dir(dir.file("bin/kovran-data")), dir.file("bin/seed"));
    // A directory given explicitly wins over the one beside the program and comes back unchanged.
    EXPECT_EQ(seed::find_seed_dir(dir.file("bin/kovran-data"), "/given"), "/given");
    // Nothing beside a program elsewhere: the source tree's data/seed.
    EXPECT_TRUE(seed::is_seed_dir(seed::find_seed_dir(dir.file("elsewhere/kovran-data"))));
}

}  // namespace
