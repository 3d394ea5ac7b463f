// kovran-data's commands on real data directories; the round trip of export and import
// with every byte value in a code; the real program's exit codes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/layouts.h"
#include "datatool/commands.h"
#include "util/csv.h"
#include "tool_run.h"
#include "datatool/field_text.h"
#include "datatool/tool_interaction.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A temporary directory whose path these tests pass around as text.
struct Dir : testsupport::TempDir {
    Dir() : TempDir("tool") {}
    // The base class is built before this member, so str() already has its path when it is read
    // here.
    const std::string path = str();
};


// Opens a table, shared unless asked otherwise, and hands it to the caller, who holds it open for
// as long as the pointer lives. A failed open is recorded as a test failure and gives null, but
// does not end the test by itself.
std::unique_ptr<engine::Table> open(const std::string& path, bool exclusive = false) {
    auto t = engine::Table::open(path, {exclusive ? engine::OpenMode::exclusive : engine::OpenMode::shared});
    EXPECT_TRUE(t) << t.status().message();
    return t ? std::move(*t) : nullptr;
}

// What the tool counts as a failure the program reported: a failure counted is what stops
// a calculation before its figures are shown. Each message goes to the error stream with
// the answer nobody at the seat can give.
TEST(HeadlessInteraction, StopsWarningsAndRetryQuestionsAreFailuresOtherMessagesAreNot) {
    using data::Buttons;
    using data::Icon;
    using data::Topic;
    // One row per kind of question. The stop and exclamation icons count as failures, and so does
    // a retry question, which is answered Cancel. An information message and a yes/no question do
    // not count. The quit question is answered No and prints nothing.
    const struct {
        data::Question question;
        bool failure;
        data::Answer answer;
        const char* shown;
    } cases[] = {
        {{Topic::none, "Voyage X Can't Be Saved", Buttons::ok, Icon::stop, "Kovran", ""}, true, data::Answer::ok,
         "kovran-data: Voyage X Can't Be Saved\n"},
        {{Topic::none, "Not stored: too wide", Buttons::ok, Icon::exclamation, "Kovran", ""}, true,
         data::Answer::ok, "kovran-data: Not stored: too wide\n"},
        {{Topic::lock_retry, "Record Can't Be Locked..", Buttons::retry_cancel, Icon::none, "Kovran", ""}, true,
         data::Answer::cancel, "kovran-data: Record Can't Be Locked.. (cancelled)\n"},
        {{Topic::none, "Voyage X Was Deleted... ", Buttons::ok, Icon::information, "Kovran", ""}, false,
         data::Answer::ok, "kovran-data: Voyage X Was Deleted... \n"},
        {{Topic::overwrite_estimate, "Overwrite Voyage <<X..>> ?", Buttons::yes_no, Icon::question, "Kovran", ""},
         false, data::Answer::no, "kovran-data: Overwrite Voyage <<X..>> ? (answered No)\n"},
        {data::quit_question(), false, data::Answer::no, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question.text);
        std::ostringstream err;
        // A new object and stream for each row, so the failure count starts at zero and the text
        // holds this row's message alone.
        data::HeadlessInteraction ui(err, 0);
        EXPECT_EQ(ui.ask(c.question), c.answer);
        EXPECT_EQ(ui.failures(), c.failure ? 1 : 0);
        EXPECT_EQ(err.str(), c.shown);
    }
    // Of the short notices, the one of a table that cannot be used is a failure.
    std::ostringstream err;
    // Both notices go to the same object, so the count carries over: it stays 0 after the first
    // and reaches 1 after the second, and the stream holds both lines.
    data::HeadlessInteraction ui(err, 0);
    ui.wait_notice("NUM_POINT   3->  2", 0.1);
    EXPECT_EQ(ui.failures(), 0);
    ui.wait_notice("/data/curvest.dbf Can't Be Used ...", -1);
    EXPECT_EQ(ui.failures(), 1);
    EXPECT_EQ(err.str(), "kovran-data: NUM_POINT   3->  2\nkovran-data: /data/curvest.dbf Can't Be Used ...\n");
}

// A field is quoted when it holds a comma, a quote or a line break, or begins or ends with
// a blank (which other readers would drop); every field reads back as it was written.
TEST(Csv, FieldsThatNeedItAreQuotedAndEachReadsBackAsWritten) {
    // An embedded quote is doubled inside the quoted field. An empty field is written bare, while
    // one made only of blanks is quoted.
    const struct {
        std::string field, written;
    } cases[] = {
        {"plain", "plain"},
        {"two words", "two words"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"   ", "\"   \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::ostringstream out;
        // The second column shows that the reader ends the first field in the right place. In the
        // line break case the reader must go on past a newline inside quotes, since the row ends
        // only at the CRLF after x.
        util::write_csv_row(out, {c.field, "x"});
        EXPECT_EQ(out.str(), c.written + ",x\r\n");
        std::istringstream in(out.str());
        util::CsvReader reader(in);
        std::string error;
        const auto row = reader.next(error);
        EXPECT_EQ(error, "");
        ASSERT_TRUE(row);
        EXPECT_EQ(*row, (std::vector<std::string>{c.field, "x"}));
    }
}

TEST(Init, CreatesEveryTableEmptyAndKeepsWhatExists) {
    Dir dir;
    // The test does not make this subdirectory itself, so init has to create the directory as well
    // as the tables in it.
    const std::string data = dir.file("CLASS");
    ToolRun first = tool({"init", data});
    ASSERT_EQ(first.rc, 0) << first.err;
    for (const auto& layout : data::data_directory_tables()) {
        auto t = open(data + "/" + layout.file);
        ASSERT_TRUE(t) << layout.file;
        EXPECT_EQ(t->fields(), layout.fields) << layout.file;
        EXPECT_EQ(t->tags(), layout.tags) << layout.file;
        EXPECT_EQ(*t->count(), 0u) << layout.file;
        EXPECT_NE(first.out.find("created  " + layout.file), std::string::npos) << layout.file;
    }
    {
        // The inner block closes ports.dbf before init runs again, so the second run meets a table
        // that holds one row and is not open elsewhere.
        auto ports = open(data + "/ports.dbf");
        ASSERT_TRUE(ports->append_blank());
        ASSERT_TRUE(ports->replace("name_port", engine::Value("ROTTERDAM")));
    }
    // Table and index both go, so the second run has to create terms anew while it leaves the
    // others alone.
    fs::remove(data + "/terms.dbf");
    fs::remove(data + "/terms.cdx");
    ToolRun second = tool({"init", data});
    ASSERT_EQ(second.rc, 0) << second.err;
    EXPECT_NE(second.out.find("kept     ports.dbf (exists)"), std::string::npos);
    EXPECT_NE(second.out.find("created  terms.dbf"), std::string::npos);
    // The row added above is still there: init did not create the table over the existing one.
    EXPECT_EQ(*open(data + "/ports.dbf")->count(), 1u);
}

// The steps build on one directory, and their order matters: each check also sees what the earlier
// steps left behind. A stale index and an older layout leave the exit code at 0, while a missing
// or damaged table makes it 1.
TEST(Check, ReportsMissingAndDamagedTablesAndBuildsMissingIndexes) {
    Dir dir;
    ASSERT_EQ(tool({"init", dir.path}).rc, 0);
    ToolRun clean = tool({"check", dir.path});
    EXPECT_EQ(clean.rc, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("ok       distport.dbf: 0 records"), std::string::npos) << clean.out;

    // An index left behind by a write it never saw.
    fs::copy_file(dir.file("cargo.cdx"), dir.file("old.cdx"));
    {
        auto cargo = open(dir.file("cargo.dbf"));
        ASSERT_TRUE(cargo->append_blank());
        ASSERT_TRUE(cargo->replace_raw("kod_cargo", "\x0F\x0F\x0F\x10"));
        ASSERT_TRUE(cargo->replace("name_cargo", engine::Value("COAL")));
    }
    // Puts back the index copied before COAL was added, so the table has a record its index does
    // not know. The block above must have closed the table first, or its own index writes could
    // still follow.
    fs::copy_file(dir.file("old.cdx"), dir.file("cargo.cdx"), fs::copy_options::overwrite_existing);
    fs::remove(dir.file("old.cdx"));
    ToolRun stale = tool({"check", dir.path});
    EXPECT_EQ(stale.rc, 0) << stale.out << stale.err;
    {
        // The seek goes through the tag, so it finds COAL only if the index has caught up with the
        // table.
        auto cargo = open(dir.file("cargo.dbf"));
        ASSERT_TRUE(cargo->set_order("name_cargo"));
        EXPECT_TRUE(*cargo->seek(std::string("COAL")));
    }

    // A vessels table of an earlier version: no tonnage, a narrow running cost.
    fs::remove(dir.file("shipfile.dbf"));
    fs::remove(dir.file("shipfile.cdx"));
    // The old index was removed along with the table, so this one starts with its own single tag.
    // It keeps just two fields, one of them narrower than the layout, which gives one note for a
    // missing field and one for a differing width.
    ASSERT_TRUE(engine::Table::create(dir.file("shipfile.dbf"),
                                      {{"shipname", 'C', 20, 0}, {"vescostqty", 'N', 8, 2}}, {{"shipfile", "shipname", ""}}));
    ToolRun old = tool({"check", dir.path});
    EXPECT_EQ(old.rc, 0) << "an earlier layout is no fault: the program upgrades it";
    EXPECT_NE(old.out.find("note     shipfile.dbf: no field grt (the program adds it)"), std::string::npos) << old.out;
    EXPECT_NE(old.out.find("note     shipfile.dbf: field vescostqty is N(8,2), the layout says N(10,2)"), std::string::npos);

    // Four separate faults for one run. The missing ports index and the unreadable terms index can
    // be built from the tables, so they are put right and not counted. The absent fred.dbf and the
    // shortened cargo.dbf cannot, and they are the 2 problems reported.
    fs::remove(dir.file("ports.cdx"));
    std::ofstream(dir.file("terms.cdx"), std::ios::binary | std::ios::trunc) << "not an index";
    fs::remove(dir.file("fred.dbf"));
    fs::resize_file(dir.file("cargo.dbf"), 100);  // cut short inside the header
    ToolRun bad = tool({"check", dir.path});
    EXPECT_EQ(bad.rc, 1);
    EXPECT_NE(bad.out.find("MISSING  fred.dbf"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("DAMAGED  cargo.dbf"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("built    ports.dbf"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("rebuilt  terms.dbf: 0 records, index damaged, built anew"), std::string::npos) << bad.out;
    EXPECT_NE(bad.err.find("2 problem(s)"), std::string::npos) << bad.err;
    // A rebuilt index must carry the tags of the catalogue's layout, since neither the deleted
    // file nor the overwritten one could supply them.
    auto ports = open(dir.file("ports.dbf"));
    EXPECT_FALSE(ports->index_missing());
    EXPECT_EQ(ports->tags(), data::catalogue_entry("PORTS")->tags);
    EXPECT_EQ(open(dir.file("terms.dbf"))->tags(), data::catalogue_entry("TERMS")->tags);
}

// Every byte value 0..255 spread over the codes of 64 route points.
std::string code_of(int record) {
    std::string code;
    // Record 0 gets bytes 0 to 3, record 10 gets 40 to 43 and record 63 gets 252 to 255, so no
    // byte value appears in two codes.
    for (int k = 0; k < 4; ++k) code += static_cast<char>(record * 4 + k);
    return code;
}

// Fills the table with values that are hard to carry through text, leaving some fields blank. It
// returns void because the ASSERT macros need that; a failed one leaves this function only, and
// the calling test goes on.
void fill_route_points(engine::Table& t) {
    for (int r = 0; r < 64; ++r) {
        ASSERT_TRUE(t.append_blank());
        ASSERT_TRUE(t.replace_raw("kod_est", code_of(r)));
        // The same codes in reverse order, so a mix-up between the two code columns would show.
        ASSERT_TRUE(t.replace_raw("mport", code_of(63 - r)));
        ASSERT_TRUE(t.replace("num_point", engine::Value(r + 1)));
        // Cyrillic, a backslash, a comma and a quote in one name.
        ASSERT_TRUE(t.replace_raw("cport", std::string("\xCC\xCE\xD1\xCA\xC2\xC0 \\, \"X\" ") + std::to_string(r)));
        // Every third record, from the first, leaves the distance blank. A blank must come back as
        // a blank and not as zero, which the raw comparison can tell apart.
        if (r % 3) {
            ASSERT_TRUE(t.replace("dssea", engine::Value(r * 1.125)));
        }
        if (r % 2) {
            // Record 1 falls one day after 29 February, on 1 March, at 61001 ms, which is
            // 00:01:01.001. Record 63 has 3843063 ms, a little over an hour, so the time stays
            // within its day.
            engine::DateTime arr{engine::Date::from_ymd(2024, 2, 29).jdn + r, r * 61001};
            ASSERT_TRUE(t.replace("arr", engine::Value(arr)));
        }
        if (r % 4 != 3) {
            // The logical field takes all three states: false for remainders 0 and 2, true for 1,
            // and unset for 3.
            ASSERT_TRUE(t.replace("IsL", engine::Value(r % 4 == 1)));
        }
        // In the first record -12345.678 takes ten characters with its sign and point, the full
        // width of the field.
        ASSERT_TRUE(t.replace("qty", engine::Value(-12345.678 + r)));
    }
    // A deleted record is not carried over.
    ASSERT_TRUE(t.append_blank());
    // Leaves 65 records in the file, of which the export should give 64. Were this one carried
    // over, the import's row count would show it.
    ASSERT_TRUE(t.replace("num_point", engine::Value(999)));
    ASSERT_TRUE(t.delete_record());
}

// Reads the table as raw field bytes, so two tables compare equal only if their stored form is the
// same, blanks included. The empty order name drops any tag, and records come in the order they
// were written. The loop also ends if a move fails.
std::vector<std::vector<std::string>> stored(engine::Table& t) {
    std::vector<std::vector<std::string>> rows;
    EXPECT_TRUE(t.set_order(""));
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) {
        std::vector<std::string> row;
        for (const auto& f : t.fields()) row.push_back(*t.get_raw(f.name));
        rows.push_back(row);
    }
    return rows;
}

TEST(ExportImport, RoundTripKeepsEveryByteOfEveryField) {
    Dir from, to;
    ASSERT_EQ(tool({"init", from.path}).rc, 0);
    ASSERT_EQ(tool({"init", to.path}).rc, 0);
    {
        // The block closes the table before the export opens it.
        auto t = open(from.file("estpww.dbf"));
        fill_route_points(*t);
    }
    ToolRun out = tool({"export", from.path, "ESTPORT"});
    ASSERT_EQ(out.rc, 0) << out.err;
    EXPECT_EQ(out.out.substr(0, out.out.find("\r\n")),
              "kod_est,num_point,new_point,mport,cport,stat,dist,dssea,arr,warr,dep,wdep,dsport,pexp_am,pexp_cur,qty,"
              "unit,ldrate,ldred,lterm,IsL");
    EXPECT_NE(out.out.find("2024-03-01 00:01:01.001,"), std::string::npos) << "29 February and a day, 61001 ms";
    // Bytes that cannot stand as plain text are written as \x and two hex digits. 0x0F is a
    // control character, and 0x98 has no character in the Windows-1251 code page.
    EXPECT_NE(out.out.find("\\x0F"), std::string::npos);
    EXPECT_NE(out.out.find("\\x98"), std::string::npos);
    // The Cyrillic bytes come out as UTF-8, two bytes to a letter. The backslash is doubled
    // because it starts an escape, the quotes are doubled as CSV requires, and the comma is why
    // the whole field is quoted.
    EXPECT_NE(out.out.find("\"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90 \\\\, \"\"X\"\" 0\""), std::string::npos);

    // The dash makes import read its rows from the input stream, here the text just exported. The
    // table is named by its file stem this time, where the export used its logical name.
    ToolRun in = tool({"import", to.path, "estpww", "-"}, out.out);
    ASSERT_EQ(in.rc, 0) << in.err;
    EXPECT_EQ(in.out, "imported 64 rows into estpww.dbf\n");
    auto a = open(from.file("estpww.dbf"));
    auto b = open(to.file("estpww.dbf"));
    EXPECT_EQ(stored(*a), stored(*b));
    // Exporting the copy gives the same text again, so nothing was changed on the way in that the
    // raw comparison would have to explain.
    EXPECT_EQ(tool({"export", to.path, "estpww"}).out, out.out);
    // The index was kept current by the import.
    ASSERT_TRUE(b->set_order("kod_est"));
    ASSERT_TRUE(*b->seek(code_of(10)));
    // Record 10 was given num_point 11, one more than its index, so the seek landed on the right
    // row and not merely on some row.
    EXPECT_EQ((*b->get("num_point")).integer(), 11);
}

TEST(ExportImport, DatesAndTheUnassignedByteInOtherTables) {
    Dir dir;
    ASSERT_EQ(tool({"init", dir.path}).rc, 0);
    const std::string csv =
        "val_name,val_date,val_cur\r\n"
        "USD,2024-01-05,90.12345678901\r\n"
        "EUR,,\r\n"
        "\\x98\\x00A,1999-12-31,-0.5\r\n"
        "GBP,2024-02-29,+1234567.12345678901\r\n";
    ToolRun in = tool({"import", dir.path, "curval", "-"}, csv);
    ASSERT_EQ(in.rc, 0) << in.err;
    ToolRun out = tool({"export", dir.path, "CURVAL"});
    // Numbers come back in the field's own form: -0.5 is filled to eleven decimals and the plus
    // sign is dropped. The empty date and number stay empty, and the zero byte does not cut off
    // the A after it.
    EXPECT_EQ(out.out,
              "val_name,val_date,val_cur\r\n"
              "USD,2024-01-05,90.12345678901\r\n"
              "EUR,,\r\n"
              "\\x98\\x00A,1999-12-31,-0.50000000000\r\n"
              "GBP,2024-02-29,1234567.12345678901\r\n");
}

TEST(Import, ABadRowIsNamedAndNothingIsWritten) {
    Dir dir;
    ASSERT_EQ(tool({"init", dir.path}).rc, 0);
    struct Case {
        const char* csv;
        const char* message;
    };
    const Case cases[] = {
        {"kod,name\nA,ONE\nB,TWO\n\xE4\xB8\xAD,THREE\n", "row 3 (line 4), field kod: the character"},
        {"kod,name\nA,ONE\nB,TWO\nC,\"TH\"REE\n", "row 3 (line 4): text after a closing quote"},
        {"kod,name\nA,ONE\nBBBBB,TWO\n", "row 2 (line 3), field kod: the text is 5 characters long; the field holds 4"},
        {"kod,name\nA\n", "row 1 (line 2): 1 values where the header has 2"},
        {"kod,name\nA,\\q\n", "row 1 (line 2), field name: a backslash must be followed"},
        {"kod,nope\nA,B\n", "the header names \"nope\", which is not a field"},
        {"", "no header row"},
    };
    for (const auto& c : cases) {
        ToolRun r = tool({"import", dir.path, "ESTMTYP", "-"}, c.csv);
        EXPECT_EQ(r.rc, 1) << c.csv;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // In several cases good rows come before the bad one, so an empty table shows that the
        // rows are checked before any is stored. It also leaves the table ready for the next case.
        EXPECT_EQ(*open(dir.file("estmtyp.dbf"))->count(), 0u) << c.csv;
    }
    // Values the field cannot hold exactly are refused, not rounded or cut: 12.345 has three
    // decimals for a field of two, and the long number has 13 digits for a width of 12.
    const Case typed[] = {
        {"kod_line,amo\nA,12.345\n", "field amo: \"12.345\" has more decimals than the field's 2"},
        {"kod_line,amo\nA,1234567890123\n", "field amo: \"1234567890123\" does not fit the field's 12 characters"},
        {"kod_line,amo\nA,12a\n", "field amo: \"12a\" is not a number"},
    };
    for (const auto& c : typed) {
        ToolRun r = tool({"import", dir.path, "ESTVCOST", "-"}, c.csv);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The first date has the right form but does not exist, as 2023 is not a leap year; the second
    // is in the wrong form.
    const Case dated[] = {
        {"val_name,val_date\nUSD,2023-02-29\n", "field val_date: \"2023-02-29\" is not a date of the form YYYY-MM-DD"},
        {"val_name,val_date\nUSD,05.03.2024\n", "is not a date of the form YYYY-MM-DD"},
    };
    for (const auto& c : dated) {
        ToolRun r = tool({"import", dir.path, "CURVAL", "-"}, c.csv);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(PackAndReindex, DeletedRecordsLeaveAndTagsAreRebuilt) {
    Dir dir;
    ASSERT_EQ(tool({"init", dir.path}).rc, 0);
    ASSERT_EQ(tool({"import", dir.path, "CARGO", "-"}, "kod_cargo,name_cargo\nA,COAL\nB,GRAIN\nC,ORE\n").rc, 0);
    {
        // Deleting only marks the record. It is pack that removes it, which leaves 2 of the 3
        // imported rows.
        auto t = open(dir.file("cargo.dbf"));
        ASSERT_TRUE(t->go_to(2));
        ASSERT_TRUE(t->delete_record());
    }
    ToolRun packed = tool({"pack", dir.path, "cargo"});
    ASSERT_EQ(packed.rc, 0) << packed.err;
    EXPECT_EQ(packed.out, "packed   cargo.dbf: 2 records, 1 removed\n");
    EXPECT_EQ(open(dir.file("cargo.dbf"))->record_count(), 2u);

    // With the index file gone, reindex cannot take the tags from it and has to bring them back
    // from elsewhere.
    fs::remove(dir.file("cargo.cdx"));
    ToolRun re = tool({"reindex", dir.path, "CARGO"});
    ASSERT_EQ(re.rc, 0) << re.err;
    auto t = open(dir.file("cargo.dbf"));
    ASSERT_FALSE(t->index_missing());
    ASSERT_TRUE(t->set_order("name_cargo"));
    ASSERT_TRUE(*t->seek(std::string("ORE")));

    // A table another seat holds exclusively is reported, not waited for without end.
    auto holder = open(dir.file("ports.dbf"), true);
    ToolRun busy = tool({"--wait", "0.2", "pack", dir.path, "PORTS"});
    EXPECT_EQ(busy.rc, 1);
    EXPECT_NE(busy.err.find("another seat"), std::string::npos) << busy.err;
}

TEST(CommandLine, TablesByNameOrStemAndWrongArguments) {
    Dir dir;
    ASSERT_EQ(tool({"init", dir.path}).rc, 0);
    std::string error;
    // A table may be named by logical name or by file stem, in either case, and the path returned
    // keeps the file's own spelling. Failure gives an empty path and a reason in error.
    EXPECT_EQ(datatool::table_path(dir.path, "VESSEL", error), dir.file("shipfile.dbf"));
    EXPECT_EQ(datatool::table_path(dir.path, "shipfile", error), dir.file("shipfile.dbf"));
    EXPECT_EQ(datatool::table_path(dir.path, "acc_inf", error), dir.file("ACC_INF.DBF"));
    // The catalogue knows yearly names, but init does not make this table, so the answer is that
    // it does not exist.
    EXPECT_EQ(datatool::table_path(dir.path, "PEXP2024", error), "");
    EXPECT_NE(error.find("does not exist"), std::string::npos);
    EXPECT_EQ(datatool::table_path(dir.path, "nosuch", error), "");

    // Exit code 2 means the command line itself is wrong: no command, a missing or unknown one, or
    // a wait that is not a number. A well-formed command that fails, as with an unknown table,
    // gives 1.
    EXPECT_EQ(tool({}).rc, 2);
    EXPECT_EQ(tool({"export", dir.path}).rc, 2);
    EXPECT_EQ(tool({"frobnicate", dir.path}).rc, 2);
    EXPECT_EQ(tool({"--wait", "soon", "check", dir.path}).rc, 2);
    EXPECT_EQ(tool({"export", dir.path, "nosuch"}).rc, 1);
    ToolRun help = tool({"--help"});
    EXPECT_EQ(help.rc, 0);
    EXPECT_NE(help.out.find("0x98"), std::string::npos);
    EXPECT_NE(help.out.find("\\xHH"), std::string::npos);
}

// Runs the built program through the shell, with its error stream joined to the output so that one
// string holds both. The shell splits args at blanks, so a single argument must not contain one
// unless it is quoted.
int run_program(const std::string& args, std::string& output) {
    const testsupport::Ran ran = testsupport::run_shell(std::string(KOVRAN_DATA_PROGRAM) + " " + args + " 2>&1");
    output = ran.out;
    return ran.rc;
}

TEST(Program, ExitCodesAndOutputOfTheRealProgram) {
    Dir dir;
    std::string out;
    EXPECT_EQ(run_program("", out), 2);
    EXPECT_NE(out.find("usage: kovran-data [--wait SECONDS] COMMAND DIR [ARGS]"), std::string::npos);
    // The option is given by hand because this run does not pass through tool(), which adds it to
    // init.
    EXPECT_EQ(run_program("init " + dir.path + " --no-seed", out), 0) << out;
    EXPECT_EQ(run_program("export " + dir.path + " NOSUCH", out), 1);
    // The stream is a temporary that is closed at the end of this statement, so the rows are on
    // disk before the program reads them.
    std::ofstream(dir.file("rows.csv")) << "kod,name,co2\nAB,FUEL,3.114\n";
    EXPECT_EQ(run_program("import " + dir.path + " OILTYPE " + dir.file("rows.csv"), out), 0) << out;
    EXPECT_EQ(run_program("export " + dir.path + " OILTYPE", out), 0);
    // Columns the imported file left out are exported as empty fields.
    EXPECT_EQ(out, "kod,name,co2,ch4,n2o\r\nAB,FUEL,3.114,,\r\n");
}

}  // namespace

// What the program needs of an imported row beyond its field types: an estimate's route
// mode is C or D, and laytime terms carry the multiplier the days mode divides by (worked
// out from the excepted period when the file leaves it out, as the terms editor does).
TEST(Import, RouteModesAndTermsMultipliers) {
    Dir dir;
    ASSERT_EQ(tool({"init", dir.path}).rc, 0);
    // An unknown letter, an empty mode and a lower-case c are all refused, so the check is exact
    // about case. Row 1 is valid each time, yet the table stays empty.
    for (const char* mode : {"X", "", "c"}) {
        ToolRun r = tool({"import", dir.path, "estvww", "-"}, std::string("kod_est,name_est,z_cal_ds\nA,ONE,C\nB,TWO,") + mode + "\n");
        EXPECT_EQ(r.rc, 1) << mode;
        EXPECT_NE(r.err.find("row 2 (line 3): the route mode z_cal_ds is \"" + std::string(mode) + "\", not C"),
                  std::string::npos) << r.err;
        EXPECT_EQ(*open(dir.file("estvww.dbf"))->count(), 0u);
    }
    ASSERT_EQ(tool({"import", dir.path, "estvww", "-"}, "kod_est,name_est,z_cal_ds\nA,ONE,C\nB,TWO,D\n").rc, 0);

    // SAT 12:00 to MON 08:00 leaves 124 of 168 hours: 1.354839; no period: every hour, 1.
    ToolRun t = tool({"import", dir.path, "terms", "-"},
                     "kod,name,exd_from,exh_from,exd_to,exh_to\nSATPMSHEX,SAT PM SHEX,SAT,12,MON,8\nSHINC,SHINC,,,,\n");
    // The excepted period runs 12 hours of Saturday, 24 of Sunday and 8 of Monday, 44 in all. The
    // multiplier is the whole week over what is left: 168 / 124 = 1.354839.
    ASSERT_EQ(t.rc, 0) << t.err;
    // A multiplier given in the file is kept, even where the period would give another. A zero
    // counts as not given and is worked out from the period.
    ToolRun given = tool({"import", dir.path, "terms", "-"},
                         "kod,name,exd_from,exh_from,exd_to,exh_to,mult\nKEPT,KEPT,SAT,12,MON,8,1.5\nZERO,ZERO,SAT,12,MON,8,0\n");
    ASSERT_EQ(given.rc, 0) << given.err;
    const std::string terms = tool({"export", dir.path, "terms"}).out;
    EXPECT_NE(terms.find("SATPMSHEX,SAT PM SHEX,SAT,12.00,MON,8.00,1.354839"), std::string::npos) << terms;
    EXPECT_NE(terms.find("SHINC,SHINC,,,,,1.000000"), std::string::npos) << terms;
    EXPECT_NE(terms.find("KEPT,KEPT,SAT,12.00,MON,8.00,1.500000"), std::string::npos) << terms;
    EXPECT_NE(terms.find("ZERO,ZERO,SAT,12.00,MON,8.00,1.354839"), std::string::npos) << terms;
    // A period that leaves nothing to count gives no multiplier: the row is refused.
    ToolRun none = tool({"import", dir.path, "terms", "-"}, "kod,name,exd_from,exh_from,exd_to,exh_to\nALL,ALL,SUN,0,SAT,24\n");
    // Sunday 0:00 to Saturday 24:00 covers all 168 hours, so there would be nothing left to divide
    // by.
    EXPECT_EQ(none.rc, 1);
    EXPECT_NE(none.err.find("leaves no time of the week to count"), std::string::npos) << none.err;
}

// The usage names the date-time form export writes, milliseconds and all, and import
// takes it back.
TEST(Import, TheUsageGivesTheDateTimeFormExportWrites) {
    Dir dir;
    ASSERT_EQ(tool({"init", dir.path}).rc, 0);
    // One time with milliseconds and one without, since import must accept both forms.
    const std::string csv = "kod_est,num_point,arr\r\nA,1,2024-03-01 00:01:01.001\r\nB,2,2024-03-01 10:00:00\r\n";
    ASSERT_EQ(tool({"import", dir.path, "estpww", "-"}, csv).rc, 0);
    const std::string out = tool({"export", dir.path, "estpww"}).out;
    EXPECT_NE(out.find(",2024-03-01 00:01:01.001,"), std::string::npos) << out;
    // The comma right after the seconds shows that whole seconds are exported without a .000
    // ending.
    EXPECT_NE(out.find(",2024-03-01 10:00:00,"), std::string::npos) << out;
    // Run without arguments, the tool prints its usage on the error stream.
    const std::string usage = tool({}).err;
    EXPECT_NE(usage.find("YYYY-MM-DD HH:MM:SS.mmm"), std::string::npos) << usage;
}
