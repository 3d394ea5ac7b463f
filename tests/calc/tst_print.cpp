// The print table and the estimate printout's lines.

#include <gtest/gtest.h>

#include <filesystem>

#include "util/numbers.h"
#include "util/text.h"
#include "print/table/print_bas.h"
#include "calc/results.h"
#include "calc_fixture.h"

using namespace calc;
using calc_testing::CalcSeat;
using calc_testing::TempDir;

namespace {

// The name source returns the same stem at every call, so the table's name is predictable and a
// second table in one directory meets a name already taken. A failed create is recorded with its
// message and gives nullptr; EXPECT does not end the calling test.
std::unique_ptr<print_bas> make(const std::string& dir, const std::string& stem = "1234567") {
    auto pb = print_bas::create(dir, [stem] { return stem; });
    EXPECT_TRUE(pb) << pb.status().message();
    return pb ? std::move(*pb) : nullptr;
}

// Keeps order and repeated ids, so a comparison checks the sequence of lines and how often each id
// occurs.
std::vector<std::string> ids(const std::vector<PrintLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.id);
    return out;
}

}  // namespace

TEST(PrintTable, LinesComeBackInNumberOrderThenWrittenOrder) {
    TempDir tmp;
    auto pb = make(tmp.str());
    ASSERT_TRUE(pb);
    EXPECT_EQ(pb->ali(), "P1234567");
    EXPECT_TRUE(std::filesystem::exists(pb->file_p()));
    // Route (20) and bunker (60) lines written alternately, a heading (10) last.
    for (int i = 1; i <= 3; ++i) {
        // new_pnam begins a line with its id and sort number, and the new_plist after it fills
        // that same line, so the two calls must stay paired in this order.
        pb->new_pnam("ROU_DET", 20);
        pb->new_plist("route " + std::to_string(i));
        pb->new_pnam("BUN_DET", 60);
        pb->new_plist("bunker " + std::to_string(i));
    }
    // No new_plist follows, so the text stays empty and the line reads "VES_ZAG:". No later line
    // begins either, so lines() must also deliver the line still being filled.
    pb->new_pnam("VES_ZAG", 10);
    const auto lines = pb->lines();
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l.id + ":" + l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"VES_ZAG:", "ROU_DET:route 1", "ROU_DET:route 2",
                                                "ROU_DET:route 3", "BUN_DET:bunker 1",
                                                "BUN_DET:bunker 2", "BUN_DET:bunker 3"}));
}

TEST(PrintTable, NewPlistSetsOnlyTextColumns) {
    TempDir tmp;
    auto pb = make(tmp.str());
    pb->new_pnam("X", 5);
    // The arguments are main text, id, heading, amount, then columns 1, 2 and so on. An empty id
    // stays on the current line. For the optional columns {} means "leave as it is", while an
    // empty string is a value that clears.
    pb->new_plist("main", "", "head", "amount", "one", "two");
    // Absent columns stay; an empty text clears; an empty main text leaves `text`.
    pb->new_plist("", "", {}, std::string(), {}, "TWO", "three");
    PrintLine l = pb->current();
    EXPECT_EQ(l.text, "main");
    EXPECT_EQ(l.zag, "head");
    EXPECT_EQ(l.amo, "");
    EXPECT_EQ(l.col(1), "one");
    EXPECT_EQ(l.col(2), "TWO");
    EXPECT_EQ(l.col(3), "three");
    // A new id appends a further line numbered 999.
    pb->new_plist("", "NEXT");
    const auto lines = pb->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].id, "NEXT");
    EXPECT_EQ(lines[1].nm, 999);
    // Texts longer than their column are cut to it, as the table stores them.
    pb->new_plist("", "", std::string(60, 'z'));
    EXPECT_EQ(pb->current().zag, std::string(50, 'z'));
}

TEST(PrintTable, ALineThatCannotBeWrittenIsTheErrorAndLeavesNoPartOfItself) {
    TempDir tmp;
    auto pb = make(tmp.str());
    pb->new_pnam("A", 1);
    pb->new_plist("first");
    // A line is written when the next begins, with every value it was given; `nm` 1000
    // does not fit N(3), so this one is refused whole, and reading the status says so.
    pb->new_pnam("B", 1000);
    pb->new_plist("second");
    // The returned status converts to true when all went well, so EXPECT_FALSE here means that an
    // error is present.
    EXPECT_FALSE(pb->error());
    EXPECT_EQ(pb->error().code(), engine::Code::invalid);
    // The failure sticks: a later line with a valid number is not taken up, and set() returns the
    // first error's code again.
    pb->new_pnam("C", 3);
    EXPECT_EQ(pb->set("text", "third").code(), engine::Code::invalid) << "after a failure, nothing";
    const auto lines = pb->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "first");
    // The table's own record count is checked beside lines(), so a stray record that the reading
    // passed over would still show.
    EXPECT_EQ(pb->table().record_count(), 1u) << "no blank or half-filled line";
}

TEST(PrintTable, ZapAndTheFilesGoWithTheObject) {
    TempDir tmp;
    std::string path;
    {
        auto pb = make(tmp.str());
        pb->new_pnam("A", 1);
        // Line A was begun but no other line followed it, so zapping has to drop the pending line
        // as well as the stored ones.
        ASSERT_TRUE(pb->zap_print_rp().is_ok());
        EXPECT_TRUE(pb->lines().empty());
        path = pb->file_p();
        // A second print table of this seat drawn in the same hundredth takes the next name.
        auto other = make(tmp.str());
        // Both tables are given stem 1234567; the first still holds P1234567, so the number is
        // raised by one.
        EXPECT_EQ(other->ali(), "P1234568");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // Both objects ended with the block above. An empty directory shows that the files of the
    // second table went too, not just the path remembered from the first.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(PrintTable, AMissingDirectoryIsAnErrorNotACrash) {
    // create is called directly because make() would record the expected failure as a test
    // failure.
    auto pb = print_bas::create("/nonexistent-kovran-dir/TMP", [] { return std::string("0000001"); });
    EXPECT_FALSE(pb);
}

// --- The estimate printout

namespace {

// Load at SANTOS, discharge at "PORTO ALEGRE"; one cargo; two fuels.
void printout_estimate(CalcSeat& seat) {
    // Both ports name these terms. Blank weekdays and zero hours leave no excluded period, so
    // every day counts.
    seat.add_terms("SHINC", "", 0, "", 0);
    // In these names l is laden and b ballast, and 1 and 2 are the two fuels. z_con1 is the first
    // fuel's port rate; the second fuel has none here, which leaves its port half blank in the
    // printout.
    seat.voy({{"z_vessel", "AURORA"}, {"z_sl1", 13.5}, {"z_sb1", 14.0}, {"z_cl1", 30.0}, {"z_cb1", 25.0},
              {"z_cl2", 0.1}, {"z_cb2", 0.1}, {"z_con1", 3.0}, {"z_bunktyp", "IFO380"},
              {"z_gastyp", "MGO"}, {"z_bunk_pr", 500.0}, {"z_gas_pr", 800.0}, {"dem", 5000.0}});
    // Without isl this is a ballast leg: 1200 miles at 14 knots is 1200 / (14 x 24) = 3.571 days,
    // burning 25 t and 0.1 t a day.
    seat.point(1, {{"cport", "SANTOS"}, {"stat", "L"}, {"dist", 1200.0}, {"dssea", 3.571},
                   {"arr", make_datetime(2026, 1, 2, 6, 0)}, {"warr", "Fri"},
                   {"dep", make_datetime(2026, 1, 4, 6, 0)}, {"wdep", "Sun"}, {"dsport", 2.0},
                   {"pexp_am", 20000.0}, {"pexp_cur", "USD"}, {"qty", 30000.0}, {"unit", "MT"},
                   {"ldrate", 15000.0}, {"ldred", "MT/D"}, {"lterm", "SHINC"}});
    // A laden leg: 600 / (13.5 x 24) = 1.852 days at 30 t a day. The dates are left out to test a
    // blank arrival, and the rate has a fraction to test its decimals.
    seat.point(2, {{"cport", "PORTO ALEGRE"}, {"stat", "D"}, {"dist", 600.0}, {"dssea", 1.852},
                   {"isl", true}, {"dsport", 3.0}, {"pexp_am", 15000.0}, {"pexp_cur", "USD"},
                   {"qty", 30000.0}, {"unit", "MT"}, {"ldrate", 10000.5}, {"ldred", "MT/D"},
                   {"lterm", "SHINC"}});
    seat.cargo(1, {{"ccarg", "SUGAR"}, {"cqty", 30000.0}, {"cunit", "MT"}, {"frtcur", "USD"},
                   {"frtrat", 25.0}, {"frtun", "MT"}, {"grfrt", 750000.0}, {"compct", 3.75}});
}

}  // namespace

TEST(EstimatePrintout, HeaderRouteBunkerCargoAndResultLines) {
    CalcSeat seat;
    printout_estimate(seat);
    auto pb = make(seat.tmp_dir.str());
    Resultsm r(*seat.est, "TOOLEST");
    ASSERT_TRUE(r.print_est(*pb));
    const auto lines = pb->lines();
    // Two points give two ROU_DET and two BUN_DET lines. Of the six result lines the last takes
    // the id RES_DET2, because it also carries the captions for the figures of RES_TOT.
    EXPECT_EQ(ids(lines),
              (std::vector<std::string>{"VES_ZAG", "VES_DET1", "VES_DET2", "START", "ROU_ZAG",
                                        "ROU_DET", "ROU_DET", "ROU_TOT", "MIL_ZAG", "MIL_DET",
                                        "DAY_ZAG", "DAY_DET", "CAR_ZAG", "CAR_LIN", "CAR_DET",
                                        "EXP_ZAG", "BUN_PR", "BUN_ZAG", "BUN_DET", "BUN_DET",
                                        "BUN_TOT", "RES_ZAG", "RES_DET", "RES_DET", "RES_DET",
                                        "RES_DET", "RES_DET", "RES_DET2", "RES_TOT", "RES_ZAG",
                                        "RES_TCH", "RES_TCH", "RES_TCH"}));
    // nth counts from 0 and goes down on matching ids alone, since && skips the decrement for
    // other lines. If nothing matches, the test is marked failed and an empty line is returned, so
    // the remaining checks still run.
    auto find = [&](const std::string& id, int nth = 0) {
        for (const auto& l : lines)
            if (l.id == id && nth-- == 0) return l;
        ADD_FAILURE() << "no line " << id;
        return PrintLine{};
    };
    EXPECT_EQ(find("VES_ZAG").zag, "AURORA");
    EXPECT_EQ(find("VES_DET1").text, "AURORA");
    EXPECT_EQ(find("VES_DET2").text, "");  // the vessel name only once

    const PrintLine rou1 = find("ROU_DET");
    EXPECT_EQ(rou1.text, "SANTOS");
    EXPECT_EQ(rou1.zag, "L");
    // Figures are padded on the left to a fixed width, so the leading blanks belong to the
    // expected value.
    EXPECT_EQ(rou1.amo, " 1200");
    EXPECT_EQ(rou1.col(1), "  3.571");
    EXPECT_EQ(rou1.col(2), "02.01.2026 06:00 Fri");
    EXPECT_EQ(rou1.col(3), "30000.000 mt");
    EXPECT_EQ(rou1.col(4), "15000 mt/d SHINC");
    EXPECT_EQ(rou1.col(5), "04.01.2026 06:00 Sun");
    EXPECT_EQ(rou1.col(6), "  2.000");
    const PrintLine rou2 = find("ROU_DET", 1);
    // The port name is shortened for the route line: PORTO ALEGRE becomes P.ALEGRE.
    EXPECT_EQ(rou2.text, "P.ALEGRE");
    EXPECT_EQ(rou2.col(2), "");  // no arrival: nothing, not a lone weekday blank
    EXPECT_EQ(rou2.col(4), "10000.5 mt/d SHINC");

    // Bunkers of SANTOS: sea 3.571 d ballast: 89.275 t and 0.357 t; port 2 d: 6 t, none of
    // the second fuel (blank half).
    const PrintLine bun1 = find("BUN_DET");
    EXPECT_EQ(bun1.amo, " 89.275/  0.357");
    // The cost is taken from the unrounded quantity: 0.3571 t x 800 = 285.68, whereas the printed
    // 0.357 would give 285.60.
    EXPECT_EQ(bun1.col(1), "44637.50/  285.68");
    EXPECT_EQ(bun1.col(2), "  6.000/");
    EXPECT_EQ(bun1.col(3), " 3000.00/");
    EXPECT_EQ(bun1.col(4), "    20000.00 USD");
    EXPECT_EQ(bun1.col(5), "    1.00000");
    EXPECT_EQ(bun1.col(6), "    20000.00");
    const PrintLine tot = find("BUN_TOT");
    // Sea: 89.275 + 1.852 x 30 = 144.835; 0.357 + 0.185 = 0.5423 -> 0.542.
    EXPECT_EQ(tot.amo, "144.835/  0.542");
    // Port days 2 + 3 at 3 t a day.
    EXPECT_EQ(tot.col(2), " 15.000/");
    EXPECT_EQ(tot.col(6), "    35000.00");

    const PrintLine car = find("CAR_DET");
    EXPECT_EQ(car.text, "SUGAR");
    EXPECT_EQ(car.amo, "30000.000 MT");
    EXPECT_EQ(car.col(1), "USD");
    EXPECT_EQ(car.col(2), "       25.00 MT");
    EXPECT_EQ(car.col(3), " 3.75 %");
    EXPECT_EQ(car.col(4), "   750000.00");
    EXPECT_EQ(car.col(6), "   750000.00");

    EXPECT_EQ(find("ROU_TOT").amo, " 1800");
    EXPECT_EQ(find("ROU_TOT").col(1), "  5.423");
    EXPECT_EQ(find("ROU_TOT").col(6), "  5.000");
    const PrintLine mil = find("MIL_DET");
    // Ballast, laden and total miles; the first leg counts as ballast because its isl is not set.
    EXPECT_EQ(mil.text + "|" + mil.zag + "|" + mil.amo, "  1200|   600|  1800");
    const PrintLine day = find("DAY_DET");
    EXPECT_EQ(day.text, "  3.571");
    EXPECT_EQ(day.col(2), " 2.000");  // allowed load: 30,000 / 15,000
    EXPECT_EQ(day.col(5), " 3.000");  // allowed discharge: 30,000 / 10,000.5 = 2.9999 -> 3.00
    EXPECT_EQ(day.col(9), "10.423");

    // The fuel name is padded to six places, hence the extra blanks after MGO; the RES_DET2 text
    // pads it the same way.
    EXPECT_EQ(find("EXP_ZAG").text, "IFO380 500.00 /mt \\ MGO    800.00 /mt");
    EXPECT_EQ(find("RES_ZAG").zag, "RESULTS, USD");
    // Result lines: freight and demurrage are income (text2), the others expenses (text1).
    EXPECT_EQ(find("RES_DET").text, "FREIGHT");
    EXPECT_EQ(find("RES_DET").col(2), "   750000.00");
    EXPECT_EQ(find("RES_DET", 1).text, "COMMISSION");
    // 3.75 % of 750,000.00.
    EXPECT_EQ(find("RES_DET", 1).col(1), "    28125.00");
    EXPECT_EQ(find("RES_DET", 2).text, "DEMURRAGE");
    EXPECT_EQ(find("RES_DET", 2).col(2), "     5000.00");
    EXPECT_EQ(find("RES_DET", 3).text, "PORTEXPENSES");
    // 144.835 + 15 = 159.835 t x 500 = 79,917.50
    EXPECT_EQ(find("RES_DET", 4).text, "ifo380 cons 159.835mt at 500.00USD");
    EXPECT_EQ(find("RES_DET", 4).col(1), "    79917.50");
    const PrintLine last = find("RES_DET2");
    EXPECT_EQ(last.text, "mgo    cons 0.542mt at 800.00USD");
    // Here the total is rounded to three decimals before pricing: 0.542 x 800 = 433.60, where
    // 0.5423 would give 433.84. The bunker lines price the unrounded figure.
    EXPECT_EQ(last.col(1), "      433.60");
    EXPECT_EQ(last.col(3), "Net Revenue");
    EXPECT_EQ(last.col(4), "Voy Dur");
    EXPECT_EQ(last.col(5), "T/CH Equiv");
    // Voyage costs 79,917.50 + 433.60 + 35,000 + 28,125 = 143,476.10; income 755,000;
    // surplus 611,523.90 over 10.423 days = 58,670.43.
    const PrintLine res = find("RES_TOT");
    EXPECT_EQ(res.col(1), "   143476.10");
    EXPECT_EQ(res.col(2), "   755000.00");
    EXPECT_EQ(res.col(3), "   611523.90");
    EXPECT_EQ(res.col(4), " 10.423");
    // 611,523.90 / 10.423 = 58,670.62.
    EXPECT_EQ(res.col(5), "    58670.62");
    EXPECT_EQ(find("RES_ZAG", 1).zag, "VOYAGE PROFIT, USD/day");
    EXPECT_EQ(find("RES_TCH").zag, "T/CH EQUIV");
    EXPECT_EQ(find("RES_TCH", 2).text, "    58670.62");  // no running cost
}

TEST(EstimatePrintout, FreightLineAlwaysOthersOnlyWhenNotZero) {
    CalcSeat seat;
    auto pb = make(seat.tmp_dir.str());
    Resultsm r(*seat.est, "TOOLEST");
    r.print_est(*pb);
    std::vector<std::string> res;
    for (const auto& l : pb->lines())
        if (l.id.rfind("RES_DET", 0) == 0) res.push_back(l.id + ":" + l.text + ":" + l.col(2));
    // Nothing but the freight line, which is then the last one.
    EXPECT_EQ(res, (std::vector<std::string>{"RES_DET2:FREIGHT:        0.00"}));
    // No fuel: no vessel fuel lines, no expense parts.
    for (const auto& l : pb->lines()) {
        EXPECT_NE(l.id, "VES_DET1");
        EXPECT_NE(l.id, "VES_DET2");
        if (l.id == "EXP_ZAG") {
            EXPECT_EQ(l.text, "");
        }
    }
}

TEST(EstimatePrintout, ExtraDaysLineAndAReprintStartsAfresh) {
    CalcSeat seat;
    // Only the laden sea rate is set, so the extra sea day shows that it burns at that rate: 1 x
    // 30 = 30 t, 3,000.00 at 100. The 2 extra port days burn 2 x 3 = 6 t, 600.00.
    seat.voy({{"z_cl1", 30.0}, {"z_con1", 3.0}, {"z_bunk_pr", 100.0}, {"extraseads", 1.0}, {"extrads", 2.0}});
    auto pb = make(seat.tmp_dir.str());
    Resultsm r(*seat.est, "TOOLEST");
    r.print_est(*pb);
    // Printing again into the same table must replace the first printout; if it appended, the
    // count below would be 2.
    r.print_est(*pb);
    int extra = 0;
    for (const auto& l : pb->lines())
        if (l.id == "BUN_DET" && l.text == "extra") {
            ++extra;
            EXPECT_EQ(l.amo, " 30.000/");
            EXPECT_EQ(l.col(1), " 3000.00/");
            EXPECT_EQ(l.col(2), "  6.000/");
            EXPECT_EQ(l.col(3), "  600.00/");
        }
    EXPECT_EQ(extra, 1);
}
