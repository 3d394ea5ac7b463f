// kovran-data's commands over stored estimates, run as the real program on real data
// directories: the list, the results (text and JSON), the printout lines, the recalculation
// of the route, and the values the program would ask a person for.
//
// The fixture directory holds four stored estimates of one voyage (the whole-estimate
// voyage of the calculation tests: AURORA, Novorossiysk - Suez Canal - Singapore, 60,000 MT
// of wheat at EUR 42.50, every figure worked out by hand there):
//   A "AURORA <wheat> NOVOROSSIYSK-SINGAPORE"  the route as the Route window computed it
//   B "AURORA <wheat> STALE ROUTE"             the canal leg stored as 1,400 miles with the
//                                              times that went with it (the table says 1,512)
//   C "BRAVO <wheat> GBP"                      Singapore's expenses in GBP, which has no rate
//                                              of today (only an older one)
//   D "CHARLIE <wheat> KOPER"                  Koper in place of Singapore; the distance table
//                                              knows no Suez Canal - Koper
//   E "ЯНТАРЬ <пшеница>"                     A's voyage under a Cyrillic name
// EUR has a rate dated today (1.08), so its first use fixes it for the estimate.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/table.h"
#include "support/programs.h"
#include "support/temp_dir.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;

using testsupport::read_file;
using testsupport::shell_quoted;
using testsupport::TempDir;

struct ToolRun {
    int rc = -1;
    std::string out, err;
};

// The real program, with its error stream caught in a file of `scratch`.
ToolRun kovran_data(const std::vector<std::string>& args, const TempDir& scratch) {
    std::string cmd = shell_quoted(KOVRAN_DATA_PROGRAM);
    for (const auto& a : args) cmd += testsupport::cat(" ", shell_quoted(a));
    const std::string err = scratch.file("stderr");
    const testsupport::Ran ran = testsupport::run_shell(cmd + " 2>" + shell_quoted(err));
    return {ran.rc, ran.out, read_file(err)};
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path().string());
    return files;
}

// The names of the files whose bytes differ (or that came or went).
std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after)
        if (!before.count(name) || before.at(name) != bytes) names.push_back(name);
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) names.push_back(name);
    return names;
}

std::string today_iso() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

std::string today_text() {
    const std::string iso = today_iso();
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

// The value text of a top-level key of the results' JSON object (one key a line).
std::string json_value(const std::string& json, const std::string& key) {
    const std::string marker = "\n  \"" + key + "\": ";
    const size_t at = json.find(marker);
    if (at == std::string::npos) return "(missing " + key + ")";
    const size_t from = at + marker.size();
    std::string v = json.substr(from, json.find('\n', from) - from);
    if (!v.empty() && v.back() == ',') v.pop_back();
    return v;
}

// The JSON without the lines that name the estimate.
std::string figures_of(const std::string& json) {
    std::string out;
    std::istringstream in(json);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  \"name\"", 0) != 0 && line.rfind("  \"code\"", 0) != 0) out += line + "\n";
    return out;
}

const char* const kHeaderCols =
    "kod_est,name_est,z_vessel,z_start,z_cal_ds,z_sl1,z_sb1,z_cl1,z_cl2,z_cb1,z_cb2,z_con1,z_con2,"
    "z_bunktyp,z_gastyp,z_bunk_pr,z_gas_pr,z_costqty,z_costval,run,dem,des,extracost,extrads,extraseads\n";
const char* const kPointCols =
    "kod_est,num_point,new_point,mport,cport,stat,dist,dssea,arr,warr,dep,wdep,dsport,pexp_am,pexp_cur,"
    "qty,unit,ldrate,ldred,lterm,IsL\n";

std::string header_row(const std::string& code, const std::string& name) {
    return code + "," + name +
           ",AURORA,2026-01-05 08:00:00,C,13.5,14.0,30.000,0.100,26.000,0.100,3.000,0.200,VLSFO,MGO,"
           "560.00,820.00,5000.00,EUR,0,15000.00,4000.00,2500.00,0.500,1.000\n";
}

// The voyage's points: the load port, the canal leg (`canal`: its distance, days, times)
// and the last call (`last`: its port, distance, times and expense currency).
std::string point_rows(const std::string& code, const std::string& canal, const std::string& last) {
    return code + ",1,1,NOVO,NOVOROSSIYSK,L,672,2.000,2026-01-07 08:00:00,Wed,2026-01-10 08:00:00,Sat,3.000,"
                  "45000.00,EUR,60000,MT,20000,MT/D,SATPMSHEX,F\n" +
           code + ",2,2,SUEZ,SUEZ CANAL,C," + canal + ",0.771,250000.00,USD,,,,,,T\n" + code + ",3,3," + last +
           ",60000,MT,15000,MT/D,SATPMSHEX,T\n";
}

const char* const kCanal = "1512,4.667,2026-01-15 00:00:00,Thu,2026-01-15 18:30:00,Thu";
const char* const kStaleCanal = "1400,4.321,2026-01-14 15:42:00,Wed,2026-01-15 10:12:00,Thu";
const char* const kSingapore =
    "SING,SINGAPORE,D,5022,15.500,2026-01-31 06:30:00,Sat,2026-02-06 02:30:00,Fri,5.833,38000.00,USD";
const char* const kStaleSingapore =
    "SING,SINGAPORE,D,5022,15.500,2026-01-30 22:12:00,Fri,2026-02-05 18:12:00,Thu,5.833,38000.00,USD";
const char* const kSingaporeGbp =
    "SING,SINGAPORE,D,5022,15.500,2026-01-31 06:30:00,Sat,2026-02-06 02:30:00,Fri,5.833,38000.00,GBP";
const char* const kKoper =
    "KOPR,KOPER,D,3000,9.259,2026-01-24 13:12:00,Sat,2026-01-29 08:00:00,Thu,4.783,38000.00,USD";

// Codes are raw bytes; the CSV writes the control bytes escaped.
const char* const kCodeA = R"(\x0F\x0F\x0F\x11)";
const char* const kCodeB = R"(\x0F\x0F\x0F\x12)";
const char* const kCodeC = R"(\x0F\x0F\x0F\x13)";
const char* const kCodeD = R"(\x0F\x0F\x0F\x14)";
const char* const kCodeE = R"(\x0F\x0F\x0F\x15)";
const char* const kNameA = "AURORA <wheat> NOVOROSSIYSK-SINGAPORE";

class StoredEstimates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kovran_data({"init", data, "--no-seed"}, scratch).rc, 0);
        // Stored out of name order: the list must put them in it.
        const std::map<std::string, std::string> tables = {
            {"edg", "kod,name,edg_t\nMT,METRIC TONNES,1\n"},
            {"ldred", "kod,name\nMT/D,MT PER DAY\n"},
            {"terms", "kod,name,exd_from,exh_from,exd_to,exh_to,mult\n"
                      "SATPMSHEX,SATURDAY PM SHEX,SAT,12,MON,8,1.354839\n"},
            {"ports", "kod_port,name_port,kod_cntry\nNOVO,NOVOROSSIYSK,RU\nSUEZ,SUEZ CANAL,EG\n"
                      "SING,SINGAPORE,SG\nKOPR,KOPER,SI\n"},
            {"distport", "kodp1,kodp2,distance\nNOVO,SUEZ,1512\nSING,SUEZ,5022\n"},
            {"curval", "val_name,val_date,val_cur\nEUR,2025-01-02,1.02\nEUR," + today_iso() +
                           ",1.08\nGBP,2025-06-02,1.27\n"},
            {"estvww", kHeaderCols + header_row(kCodeD, "CHARLIE <wheat> KOPER") +
                           header_row(kCodeB, "AURORA <wheat> STALE ROUTE") + header_row(kCodeA, kNameA) +
                           header_row(kCodeC, "BRAVO <wheat> GBP") +
                           header_row(kCodeE, "ЯНТАРЬ <пшеница>")},
            {"estpww", kPointCols + point_rows(kCodeA, kCanal, kSingapore) +
                           point_rows(kCodeB, kStaleCanal, kStaleSingapore) +
                           point_rows(kCodeC, kCanal, kSingaporeGbp) + point_rows(kCodeD, kCanal, kKoper) +
                           point_rows(kCodeE, kCanal, kSingapore)},
            {"estcww", [] {
                 std::string csv = "kod_est,num_point,mcarg,ccarg,cqty,cunit,frtcur,frtrat,frtun,grfrt,compct\n";
                 for (const char* code : {kCodeA, kCodeB, kCodeC, kCodeD, kCodeE})
                     csv += std::string(code) + ",1,WHEA,WHEAT,60000,MT,EUR,42.50,MT,2550000.00,3.75\n";
                 return csv;
             }()},
        };
        for (const auto& [table, csv] : tables) {
            scratch.write(table + ".csv", csv);
            ToolRun r = kovran_data({"import", data, table, scratch.file(table + ".csv")}, scratch);
            ASSERT_EQ(r.rc, 0) << table << ": " << r.err;
        }
    }

    ToolRun run(std::vector<std::string> args) {
        args.insert(args.begin() + 1, data);
        return kovran_data(args, scratch);
    }
    std::string golden(const std::string& name) { return read_file(std::string(CLI_GOLDEN_DIR) + "/" + name); }

    TempDir scratch{"cli"};
    std::string data = scratch.file("CLASS");
};

TEST_F(StoredEstimates, ListedInNameOrderWithTheirCodesEscaped) {
    const auto before = snapshot(data);
    ToolRun r = run({"estimates"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kCodeA) + "\t" + kNameA + "\tAURORA\n" + kCodeB +
                         "\tAURORA <wheat> STALE ROUTE\tAURORA\n" + kCodeC + "\tBRAVO <wheat> GBP\tAURORA\n" +
                         kCodeD + "\tCHARLIE <wheat> KOPER\tAURORA\n" + kCodeE + "\tЯНТАРЬ <пшеница>\tAURORA\n");
    EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});
}

// Every field and list of the Results window, against the whole-estimate figures: days
// 2.000 ballast, 20.167 laden, 0.771 canal, 3.000 + 5.833 in port, 1.500 extra = 33.271;
// fuel 717.322 t x 560 + 4.338 t x 820; freight 2,550,000 EUR x 1.08; the running cost
// 5,000 EUR a day = 5,400.00.
TEST_F(StoredEstimates, ResultsAsJsonAreTheWholeEstimateFigures) {
    const auto before = snapshot(data);
    ToolRun r = run({"results", "AURORA <wheat> N", "--json"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::pair<const char*, const char*> expected[] = {
        {"name", "\"AURORA <wheat> NOVOROSSIYSK-SINGAPORE\""},
        {"code", R"("\\x0F\\x0F\\x0F\\x11")"},
        {"vessel", "\"AURORA\""},
        {"currency", "\"USD\""},
        {"TxtMiles", "7206"},
        {"TxtTotDs", "33.271"},
        {"TxtExtraSeaDs", "1.000"},
        {"TxtExtraDs", "0.500"},
        {"TxtBunkCost", "405257.48"},
        {"TxtPortCost", "86600.00"},
        {"TxtCanalCost", "250000.00"},
        {"TxtExtraCost", "2500.00"},
        {"TxtGrossExp", "744357.48"},
        {"TxtGrFrt", "2754000.00"},
        {"TxtComm", "103275.00"},
        {"TxtDes", "4000.00"},
        {"TxtDem", "15000.00"},
        {"TxtGrossSplus", "1917367.52"},
        {"TxtEquiv", "57628.79"},
        {"TxtRun", "5400.00"},
        {"TxtDailyNet", "52228.79"},
        {"ListMiles", R"j([["Ballast", "  672"], ["Laden", " 6534"]])j"},
        {"ListSCds", R"j([["Ballast", "  2.000"], ["Laden", " 20.167"], ["Canal", "  0.771"], ["Other", "  0.000"]])j"},
        {"ListAllow", R"j([["LOAD (Allowed)", " 3.000"], ["DISCH(Allowed)", " 4.000"]])j"},
        {"ListLDds", R"j([["LOAD (Estim)", " 3.000\\ 3.000"], ["DISCH(Estim)", " 4.000\\ 5.833"]])j"},
        {"ListCostDay", R"j([["Cost/MT", "   12.41"], ["Cost/pday", "22372.56"]])j"},
        {"ListBunkCost", R"j([["VLSFO", " 717.322mt", "401700.3"], ["MGO", "   4.338mt", " 3557.16"]])j"},
        {"ListPortCost", R"j([["Novorossiysk        ", " 48600.00"], ["Suez canal          ", "250000.00"], )j"
                         R"j(["Singapore           ", " 38000.00"]])j"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(json_value(r.out, key), value) << key;

    // The same voyage under a Cyrillic name: found by a Cyrillic beginning, shown in UTF-8.
    ToolRun cyrillic = run({"results", "ЯНТ", "--json"});
    ASSERT_EQ(cyrillic.rc, 0) << cyrillic.err;
    EXPECT_EQ(json_value(cyrillic.out, "name"), "\"ЯНТАРЬ <пшеница>\"");
    EXPECT_EQ(figures_of(cyrillic.out), figures_of(r.out));

    // EUR was used for the first time: its rate of today is fixed for the estimate, and
    // that is all that was written (the running cost filled in is not stored).
    EXPECT_EQ(changed(before, snapshot(data)), (std::vector<std::string>{"curvest.cdx", "curvest.dbf"}));
    ToolRun rates = kovran_data({"export", data, "curvest"}, scratch);
    EXPECT_EQ(rates.out, std::string("val_estvoy,val_name,val_cur\r\n") + kCodeA + ",EUR,1.08000000000\r\n" +
                             kCodeE + ",EUR,1.08000000000\r\n");

    // From then on the estimate's own rate holds, even when the day's rate changes.
    scratch.write("later.csv", "val_name,val_date,val_cur\nEUR,2026-01-01,9.99\n");
    ASSERT_EQ(kovran_data({"import", data, "curval", scratch.file("later.csv")}, scratch).rc, 0);
    const auto fixed = snapshot(data);
    ToolRun again = run({"results", "AURORA <wheat> N", "--json"});
    EXPECT_EQ(again.out, r.out);
    EXPECT_EQ(changed(fixed, snapshot(data)), std::vector<std::string>{});
}

TEST_F(StoredEstimates, TextAndPrintoutAsGoldenFiles) {
    // "AURORA" begins two names: the first in name order is taken, and the person told.
    ToolRun text = run({"results", "AURORA"});
    ASSERT_EQ(text.rc, 0) << text.err;
    EXPECT_EQ(text.err, "kovran-data: 2 stored estimates begin with \"AURORA\"; this is \"" + std::string(kNameA) +
                            "\"\n");
    EXPECT_EQ(text.out, golden("aurora-results.txt"));

    const auto before = snapshot(data);
    ToolRun lines = run({"printout", "AURORA <wheat> N"});
    ASSERT_EQ(lines.rc, 0) << lines.err;
    EXPECT_EQ(lines.out, golden("aurora-printout.tsv"));
    EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});
    // The stored estimate has no running cost of its own: both take the vessel's, and the
    // printout's profit is the results' daily net.
    EXPECT_NE(text.out.find("RUNNING Cost, USD           5400.00"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("DAILY Net, USD             52228.79"), std::string::npos) << text.out;
    EXPECT_NE(lines.out.find("RUNNING COST\t\t\t\t\t\t\t\t\t\t\t\t     5400.00"), std::string::npos);
    EXPECT_NE(lines.out.find("VOYAGE PROFIT\t\t\t\t\t\t\t\t\t\t\t\t    52228.79"), std::string::npos);
}

TEST_F(StoredEstimates, RecalcStoresTheRouteAsTheRouteWindowWorksItOut) {
    ToolRun a = run({"results", "AURORA <wheat> N", "--json"});
    ASSERT_EQ(a.rc, 0) << a.err;

    // As stored, the stale leg gives other figures, and nothing of the route is written.
    const auto before = snapshot(data);
    ToolRun stale = run({"results", "AURORA <wheat> S", "--json"});
    ASSERT_EQ(stale.rc, 0) << stale.err;
    EXPECT_EQ(json_value(stale.out, "TxtMiles"), "7094");
    EXPECT_EQ(json_value(stale.out, "ListSCds"),
              R"j([["Ballast", "  2.000"], ["Laden", " 19.821"], ["Canal", "  0.771"], ["Other", "  0.000"]])j");
    for (const char* table : {"estvww", "estpww", "estcww"})
        EXPECT_EQ(before.at(std::string(table) + ".dbf"), snapshot(data).at(std::string(table) + ".dbf"));

    // Recalculated from the voyage start: the distance table's 1,512 miles, the canal's
    // stay carried over, the laytime walked again; the figures are the other estimate's.
    ToolRun recalc = run({"results", "AURORA <wheat> S", "--json", "--recalc"});
    ASSERT_EQ(recalc.rc, 0) << recalc.err;
    EXPECT_EQ(figures_of(recalc.out), figures_of(a.out));
    ToolRun points = kovran_data({"export", data, "estpww"}, scratch);
    const std::string stored = std::string(kCodeB) + ",2,2,SUEZ,SUEZ CANAL,C,1512,4.667,2026-01-15 00:00:00,Thu,"
                                                     "2026-01-15 18:30:00,Thu,0.771,250000.00,USD";
    EXPECT_NE(points.out.find(stored), std::string::npos) << points.out;
    EXPECT_NE(points.out.find(std::string(kCodeB) + ",3,3,SING,SINGAPORE,D,5022,15.500,2026-01-31 06:30:00,Sat,"
                                                    "2026-02-06 02:30:00,Fri,5.833"),
              std::string::npos)
        << points.out;

    // Stored now: without --recalc the same figures, and nothing more is written.
    const auto after = snapshot(data);
    ToolRun reread = run({"results", "AURORA <wheat> S", "--json"});
    EXPECT_EQ(reread.out, recalc.out);
    EXPECT_EQ(changed(after, snapshot(data)), std::vector<std::string>{});
}

// The laden flags are the program's to work out, whatever an import stored: an estimate
// whose points all say ballast gives the figures of the same route with its flags right.
// A route without points is left alone, even with --recalc.
TEST_F(StoredEstimates, LadenFlagsAreWorkedOutAndAnEmptyRouteIsNotFilled) {
    const char* const kCodeF = R"(\x0F\x0F\x0F\x16)";
    const char* const kCodeG = R"(\x0F\x0F\x0F\x17)";
    std::string points = point_rows(kCodeF, kCanal, kSingapore);
    for (size_t at; (at = points.find(",T\n")) != std::string::npos;) points.replace(at, 3, ",F\n");
    const std::map<std::string, std::string> more = {
        {"estvww", kHeaderCols + header_row(kCodeF, "DELTA <all ballast>") + header_row(kCodeG, "ECHO <no route>")},
        {"estpww", kPointCols + points},
        {"estcww", "kod_est,num_point,mcarg,ccarg,cqty,cunit,frtcur,frtrat,frtun,grfrt,compct\n" + std::string(kCodeF) +
                       ",1,WHEA,WHEAT,60000,MT,EUR,42.50,MT,2550000.00,3.75\n"},
    };
    for (const auto& [table, csv] : more) {
        scratch.write(table + "-more.csv", csv);
        ASSERT_EQ(kovran_data({"import", data, table, scratch.file(table + "-more.csv")}, scratch).rc, 0) << table;
    }
    ToolRun a = run({"results", "AURORA <wheat> N", "--json"});
    ASSERT_EQ(a.rc, 0) << a.err;
    const auto before = snapshot(data);
    ToolRun d = run({"results", "DELTA", "--json"});
    ASSERT_EQ(d.rc, 0) << d.err;
    EXPECT_EQ(figures_of(d.out), figures_of(a.out));
    // Only the rates are fixed for its first use; the estimate stays as stored.
    EXPECT_EQ(changed(before, snapshot(data)), (std::vector<std::string>{"curvest.cdx", "curvest.dbf"}));

    const auto stored = snapshot(data);
    ToolRun e = run({"results", "ECHO", "--recalc"});
    EXPECT_EQ(e.rc, 0) << e.err;
    EXPECT_NE(e.err.find("has no route points: nothing to recalculate"), std::string::npos) << e.err;
    const auto now = snapshot(data);
    for (const char* table : {"estvww.dbf", "estpww.dbf", "estcww.dbf"}) EXPECT_TRUE(stored.at(table) == now.at(table)) << table;
    EXPECT_EQ(kovran_data({"export", data, "estpww"}, scratch).out.find(kCodeG), std::string::npos);
}

// What the program would ask a person for stops the command, names what is missing and
// leaves every file as it was: not even the EUR rate, a first use, is fixed.
TEST_F(StoredEstimates, MissingRateOrDistanceStopsAndWritesNothing) {
    scratch.write("eur.mem", "# the settings of an installation that counts in euros\nspr_cur C \"EUR\"\n");
    const std::string gbp = "kovran-data: no rate of exchange for GBP to USD on " + today_text() +
                            ": the estimate has none of its own and the dated rates none of that day"
                            " (the newest earlier rate is 1.27 of 02.06.2025)\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"results", "BRAVO"}, gbp},
        {{"results", "BRAVO", "--json", "--recalc"}, gbp},
        {{"printout", "BRAVO"}, gbp},
        {{"results", "CHARLIE", "--recalc"},
         "kovran-data: no distance from SUEZ CANAL to KOPER in the distance table\n"},
        {{"results", "AURORA <wheat> N", "--settings", scratch.file("eur.mem")},
         "kovran-data: no rate of exchange for USD to EUR on " + today_text() +
             ": the estimate has none of its own and the dated rates none of that day\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        const auto before = snapshot(data);
        ToolRun r = run(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message + "kovran-data: stopped; nothing was written to " + data + "\n");
        EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});
    }
    // Without --recalc the stored route of CHARLIE needs no distance.
    EXPECT_EQ(run({"results", "CHARLIE"}).rc, 0);
}

// A failure the program reports on the way stops the command: no figures, nothing
// written. Here the recalculated route cannot be stored in the working tables: at a laden
// speed of 0.1 knots the 5,023 miles from Suez to Singapore take 2,092.917 days at sea,
// more than the field holds.
TEST_F(StoredEstimates, AFailureReportedOnTheWayStopsBeforeAnyFigure) {
    auto change = [&](const std::string& file, const std::string& tag, const std::string& key, const char* field,
                      double value) {
        auto opened = engine::Table::open(data + "/" + file);
        ASSERT_TRUE(opened) << opened.status().message();
        auto& t = **opened;
        ASSERT_TRUE(t.set_order(tag));
        auto found = t.seek(key);
        ASSERT_TRUE(found && *found) << key;
        ASSERT_TRUE(t.lock_record());
        ASSERT_TRUE(t.replace(field, engine::Value(value)));
    };
    change("estvww.dbf", "name_est", kNameA, "z_sl1", 0.1);
    change("distport.dbf", "dist12", "SINGSUEZ", "distance", 5023);
    const auto before = snapshot(data);
    ToolRun r = run({"results", kNameA, "--recalc"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("kovran-data: Not stored: ", 0), 0u) << r.err;
    const std::string stopped = "kovran-data: stopped; nothing was written to " + data + "\n";
    EXPECT_TRUE(r.err.ends_with(stopped)) << r.err;
    EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});
}

// A table the calculation needs that cannot be used (the estimates' own rates, damaged)
// stops the command. With its index there it is met while nothing is written yet; with
// its index missing it counts as absent until the pass that may write, where the table is
// opened (and its index built), and it fails there: the figures are not shown either.
TEST_F(StoredEstimates, ATableThatCannotBeUsedStopsTheCommand) {
    scratch.write("CLASS/curvest.dbf", "this is not a table");
    const std::string unusable = "kovran-data: " + data + "/curvest.dbf Can't Be Used ...\n";
    for (const bool index : {true, false}) {
        SCOPED_TRACE(index ? "index there" : "index missing");
        if (!index) fs::remove(data + "/curvest.cdx");
        const auto before = snapshot(data);
        ToolRun r = run({"results", kNameA});
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(unusable), std::string::npos) << r.err;
        const std::string stopped = index ? "kovran-data: stopped; nothing was written to " + data + "\n"
                                          : std::string("kovran-data: stopped; the figures are not shown\n");
        EXPECT_TRUE(r.err.ends_with(stopped)) << r.err;
        EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});
    }
}

TEST_F(StoredEstimates, CommandLineAndDirectoryFaults) {
    scratch.write("blank.mem", "spr_cur C \"   \"\n");
    const struct {
        std::vector<std::string> args;
        int rc;
        std::string message;
    } cases[] = {
        {{"results", data}, 2, "kovran-data: wrong arguments for results\n"},
        {{"results", data, "A", "--csv"}, 2, "kovran-data: wrong arguments for results\n"},
        {{"printout", data, "A", "--json"}, 2, "kovran-data: wrong arguments for printout\n"},
        {{"estimates", data, "A"}, 2, "kovran-data: wrong arguments for estimates\n"},
        {{"results", data, "ZULU"}, 1, "kovran-data: no stored estimate's name begins with \"ZULU\"\n"},
        {{"results", data, "AURORA", "--settings", scratch.file("none.mem")}, 1,
         "kovran-data: cannot read the settings file " + scratch.file("none.mem") + "\n"},
        {{"results", data, "AURORA", "--settings", scratch.file("blank.mem")}, 1,
         "kovran-data: the settings file " + scratch.file("blank.mem") + " names no base currency (spr_cur)\n"},
        {{"printout", scratch.file("nowhere"), "AURORA"}, 1,
         "kovran-data: " + scratch.file("nowhere") + " holds no stored estimates (estvww.dbf is missing)\n"},
        {{"results", data, "ЯНТАРЬ <wheat>"}, 1, "kovran-data: no stored estimate's name begins with \"ЯНТАРЬ <wheat>\"\n"},
        {{"results", data, "中"}, 1,
         "kovran-data: the name \"中\" cannot be looked up: the character \"中\" (U+4E2D) cannot be written in "
         "Windows-1251\n"},
    };
    const auto before = snapshot(data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        ToolRun r = kovran_data(c.args, scratch);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message);
    }
    EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});
}

// A damaged route points table: the program's own report, then the command stops.
TEST_F(StoredEstimates, DamagedTableIsReported) {
    fs::resize_file(data + "/estpww.dbf", 700);
    const auto before = snapshot(data);
    ToolRun r = run({"results", "AURORA"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(data + "/estpww.dbf is damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kovran-data: the estimate \"" + std::string(kNameA) + "\" cannot be opened\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});
}

// Another seat holds the stored estimates exclusively (this test process, while the tool
// runs as its own process): the tool waits its --wait seconds, then gives up and says so.
TEST_F(StoredEstimates, TableHeldByAnotherSeatIsGivenUpAfterTheWait) {
    auto held = engine::Table::open(data + "/estvww.dbf", {engine::OpenMode::exclusive});
    ASSERT_TRUE(held) << held.status().message();
    for (const std::string command : {"estimates", "results"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {"--wait", "1", command, data};
        if (command == "results") args.push_back("AURORA");
        ToolRun r = kovran_data(args, scratch);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("kovran-data: gave up after 1 seconds: Waiting File " + data + "/estvww.dbf ..."),
                  std::string::npos)
            << r.err;
    }
    held->reset();
    EXPECT_EQ(run({"results", "AURORA"}).rc, 0);
}

// The demo estimate of a new installation's reference data through the three commands.
TEST(SeedDemo, ListedComputedAndPrinted) {
    TempDir scratch{"cli"};
    const std::string data = scratch.file("CLASS");
    ASSERT_EQ(kovran_data({"init", data}, scratch).rc, 0);
    const auto before = snapshot(data);

    ToolRun list = kovran_data({"estimates", data}, scratch);
    ASSERT_EQ(list.rc, 0) << list.err;
    EXPECT_NE(list.out.find("\tSUPRAMAX 58 <steam coal> TABONEO-KOPER\tSUPRAMAX 58\n"), std::string::npos) << list.out;

    // 55,000 t of steam coal at USD 24.50 with 3.75 % commission; Taboneo 25,000 and Koper
    // 52,000 port expenses, the Suez Canal 210,000; the vessel's USD 5,500 a day.
    ToolRun json = kovran_data({"results", data, "SUPRAMAX 58", "--json"}, scratch);
    ASSERT_EQ(json.rc, 0) << json.err;
    const std::pair<const char*, const char*> expected[] = {
        {"currency", "\"USD\""},        {"TxtGrFrt", "1347500.00"},    {"TxtComm", "50531.25"},
        {"TxtPortCost", "77000.00"},    {"TxtCanalCost", "210000.00"}, {"TxtRun", "5500.00"},
        {"TxtMiles", "7965"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(json_value(json.out, key), value) << key;
    const double gross = std::stod(json_value(json.out, "TxtGrFrt")), exp = std::stod(json_value(json.out, "TxtGrossExp"));
    const double comm = std::stod(json_value(json.out, "TxtComm")), days = std::stod(json_value(json.out, "TxtTotDs"));
    const double surplus = std::stod(json_value(json.out, "TxtGrossSplus"));
    // Koper is in the EU's emissions trading: half the passage from Taboneo (the canal lies
    // on it) and the days at Koper, at EUR 75.00 and the estimate's EUR rate, counted.
    const std::string ets = json_value(json.out, "emissions");
    for (const char* figure : {"\"allowances_t\": 1078.487", "\"price_eur\": 75.00", "\"cost\": 95001.18",
                               "\"cost_counted\": true"})
        EXPECT_NE(ets.find(figure), std::string::npos) << figure << " in " << ets;
    EXPECT_NEAR(surplus, gross - exp - comm - 95001.18, 0.005);
    EXPECT_NEAR(std::stod(json_value(json.out, "TxtEquiv")), surplus / days, 0.005);

    // The printout carries the same result.
    ToolRun print = kovran_data({"printout", data, "SUPRAMAX 58"}, scratch);
    ASSERT_EQ(print.rc, 0) << print.err;
    char equiv[32];
    std::snprintf(equiv, sizeof equiv, "%12.2f", std::stod(json_value(json.out, "TxtEquiv")));
    EXPECT_NE(print.out.find("90\tRES_TCH\tT/CH EQUIV\t\t\t\t\t\t\t\t\t\t\t\t" + std::string(equiv) + "\n"),
              std::string::npos)
        << print.out;
    EXPECT_NE(print.out.find("90\tRES_DET\t\t\t\t  1347500.00\t\t\t\t\t\t\t\t\tFREIGHT\n"), std::string::npos);
    // The allowances' cost among the voyage costs, and the emissions in a section of their own.
    EXPECT_NE(print.out.find("\t    95001.18\t\tNet Revenue\tVoy Dur\tT/CH Equiv\t\t\t\t\t\tEU ETS 1078.487t at 75.00EUR\n"),
              std::string::npos);
    EXPECT_NE(print.out.find("90\tRES_ZAG\tEMISSIONS AND EU ETS ALLOWANCES, t\t"), std::string::npos);
    EXPECT_NE(print.out.find("90\tRES_TCH\tALLOWANCES\t\t\t\t\t\t\t\t\t\t\t\t    1078.487\n"), std::string::npos);
    EXPECT_EQ(changed(before, snapshot(data)), std::vector<std::string>{});

    // The text has the same figures, the emissions group's below the lists: 759.004 t of
    // fuel, 2,363.869 t of CO2, 2,401.136 t CO2 equivalent; in scope 340.914 t of fuel and
    // 1,078.487 t CO2 equivalent (2026: all of it, CH4 and N2O included), at EUR 75.00 and
    // the estimate's EUR rate USD 95,001.18, counted.
    ToolRun text = kovran_data({"results", data, "SUPRAMAX 58"}, scratch);
    ASSERT_EQ(text.rc, 0) << text.err;
    EXPECT_NE(text.out.find("\nTxtEtsCost      EU ETS, USD                95001.18\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nTxtEquiv        T / CH Equiv               13605.17\n"), std::string::npos) << text.out;
    const std::string group = "  52000.00\n\n"
                              "TxtEmFuel       FUEL, t                     759.004\n"
                              "TxtEmCo2        CO2, t                     2363.869\n"
                              "TxtEmCo2e       CO2 Equiv, t               2401.136\n"
                              "TxtEmFuelScope  FUEL In Scope, t            340.914\n"
                              "TxtEmCo2eScope  CO2 Equiv In Scope, t      1078.487\n"
                              "TxtEuaQty       ALLOWANCES, t              1078.487\n"
                              "TxtEuaPr        Allowance Price, EUR/t        75.00\n"
                              "TxtEuaCost      Allowances Cost, USD       95001.18\n"
                              "ChkEuaCounted   Counted In Voyage Costs         Yes\n";
    ASSERT_GE(text.out.size(), group.size());
    EXPECT_EQ(text.out.substr(text.out.size() - group.size()), group) << text.out;
    EXPECT_EQ(json_value(json.out, "TxtEuaCost"), "95001.18");
    EXPECT_EQ(json_value(json.out, "ChkEuaCounted"), "true");
    // Without the cost the T/C equivalent would be (489,242.09 + 95,001.18) / 35.960 days.
    EXPECT_NEAR((surplus + 95001.18) / days, 16247.03, 0.005);

    // Every leg's distance is in the seeded distance table: the route recalculates
    // without a question and keeps its miles and its days.
    ToolRun recalc = kovran_data({"results", data, "SUPRAMAX 58", "--json", "--recalc"}, scratch);
    ASSERT_EQ(recalc.rc, 0) << recalc.err;
    EXPECT_EQ(json_value(recalc.out, "TxtMiles"), "7965");
    EXPECT_EQ(json_value(recalc.out, "TxtTotDs"), json_value(json.out, "TxtTotDs"));
}

}  // namespace
