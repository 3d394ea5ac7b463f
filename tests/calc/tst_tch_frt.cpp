// Freight rate against T/C equivalent: both 12-line tables, the step rules and the "0"
// lines, on the current estimate's real working tables.

#include <gtest/gtest.h>

#include <sstream>

#include "util/numbers.h"
#include "util/text.h"
#include "calc/tch_frt.h"
#include "calc_fixture.h"

using namespace calc;
using calc_testing::CalcSeat;
using calc_testing::worked_example;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

}  // namespace

TEST(TchFrt, WorkedExampleBothTables) {
    CalcSeat seat;
    worked_example(seat);
    TchFrt w(*seat.est);
    w.refresh_list();  // opening fills the list and both tables at once
    ASSERT_EQ(w.ListCargo.size(), 1u);
    EXPECT_EQ(w.ListCargo[0], (ListRow{"1", "SOYBEANS", "50000.000", "MT", "USD", "       20.00", "MT",
                                       "  1000000.00"}));
    EXPECT_EQ(w.TxtFcur1, "USD");
    EXPECT_EQ(w.TxtFcur2, "USD");
    EXPECT_EQ(w.tmp_inc, 1000000);
    EXPECT_EQ(w.tmp_day, 38);
    EXPECT_EQ(w.voy_cost, 235000);

    const auto ft = lines_of(w.EdF_T);
    ASSERT_EQ(ft.size(), 12u);
    EXPECT_EQ(ft[0], "       20.00   20131.58");
    // Each step of 0.25 adds 50,000 x 0.25 x 0.975 / 38 = 320.72 a day.
    EXPECT_EQ(ft[1], "       20.25   20452.30");
    EXPECT_EQ(ft[11], "       22.75   23659.54");
    EXPECT_EQ(w.TxtF, 22.75);
    EXPECT_EQ(w.TxtFT, 23659.54);

    // The T/C table from 0: (235,000 - 25,000) / 0.975 / 50,000 = 4.31 at 0 a day.
    const auto tf = lines_of(w.EdT_F);
    ASSERT_EQ(tf.size(), 12u);
    EXPECT_EQ(tf[0], "      0.00         4.31");
    EXPECT_EQ(tf[1], "    200.00         4.46");
    EXPECT_EQ(w.TxtT, 2200);

    // The T/C table started at 20,131.58 gives back the rate of 20.00.
    w.TxtT = 20131.58;
    w.tch_frt("TF");
    EXPECT_EQ(lines_of(w.EdT_F)[0], "  20131.58        20.00");
    EXPECT_EQ(lines_of(w.EdF_T)[0], "       20.00   20131.58");  // the other table stays

    // Enter in the freight field again continues from its last line.
    w.tch_frt("FT");
    EXPECT_EQ(lines_of(w.EdF_T)[0], "       22.75   23659.54");
}

TEST(TchFrt, StepRules) {
    CalcSeat seat;
    worked_example(seat);
    seat.cargo(2, {{"ccarg", "MACHINERY"}, {"cqty", 10.0}, {"cunit", "MT"}, {"frtcur", "USD"},
                   {"frtrat", 150000.0}, {"frtun", "LM"}, {"grfrt", 150000.0}, {"compct", 0.0}});
    TchFrt w(*seat.est);
    w.refresh_list();
    struct Case {
        int row;
        double step_before;
        double step_after;
    } cases[] = {
        {2, 0.25, 200.00},  // lump sum: a step of 1 or less becomes 200.00
        {2, 1.00, 200.00},
        {2, 50.0, 50.0},
        {1, 200.00, 0.25},  // per unit: exactly 200.00 becomes 0.25
        {1, 0.50, 0.50},    // any other step stays
        {1, 199.99, 199.99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " step " << c.step_before);
        w.TxtStepF = c.step_before;
        w.choose(c.row);
        EXPECT_EQ(w.TxtStepF, c.step_after);
    }
    // A lump sum's freight table: 150,000 + 200 a line, each line its whole freight.
    w.TxtStepF = 0.25;
    w.choose(2);
    const auto ft = lines_of(w.EdF_T);
    EXPECT_EQ(ft[0].substr(0, 12), "   150000.00");
    EXPECT_EQ(ft[1].substr(0, 12), "   150200.00");
    // ... and its T/C table (Q = 1): 25,000 a day over 38 days needs 235,000 + 950,000
    // - 1,000,000 of the other cargo = 185,000.
    w.TxtT = 25000;
    w.tch_frt("TF");
    EXPECT_EQ(lines_of(w.EdT_F)[0], "  25000.00    185000.00");
}

TEST(TchFrt, ChoosingAnotherCargoRestartsBothTables) {
    CalcSeat seat;
    worked_example(seat);
    seat.cargo(2, {{"ccarg", "CORN"}, {"cqty", 1000.0}, {"cunit", "MT"}, {"frtcur", "USD"},
                   {"frtrat", 31.5}, {"frtun", "MT"}, {"grfrt", 31500.0}, {"compct", 0.0}});
    TchFrt w(*seat.est);
    w.refresh_list();
    w.TxtT = 5000;
    w.tch_frt("TF");
    w.choose(2);
    EXPECT_EQ(lines_of(w.EdF_T)[0].substr(0, 12), "       31.50");
    EXPECT_EQ(lines_of(w.EdT_F)[0].substr(0, 10), "      0.00");
    // The selection survives a refresh; a selection past the end falls back to row 1.
    w.refresh_list();
    EXPECT_EQ(w.selected, 2);
    w.selected = 9;
    w.refresh_list();
    EXPECT_EQ(w.selected, 1);
}

TEST(TchFrt, ZeroLines) {
    struct Case {
        const char* what;
        calc_testing::Fields cargo;
        bool freight_zero, tc_zero;
    } cases[] = {
        {"no quantity", {{"cqty", 0.0}}, true, true},
        {"no quantity, lump sum", {{"cqty", 0.0}, {"frtun", "LM"}}, true, true},
        {"all commission", {{"compct", 100.0}}, false, true},
        {"no rate of exchange", {{"frtcur", "NOK"}}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CalcSeat seat;
        worked_example(seat);
        seat.cargo(1, c.cargo);
        seat.ui.default_answer = data::Answer::ok;
        for (int i = 0; i < 4; ++i) seat.ui.rates.push_back({0, false});  // NOK stays without a rate
        TchFrt w(*seat.est);
        w.refresh_list();
        const auto ft = lines_of(w.EdF_T);
        const auto tf = lines_of(w.EdT_F);
        ASSERT_EQ(ft.size(), 12u);
        ASSERT_EQ(tf.size(), 12u);
        if (c.freight_zero) {
            EXPECT_EQ(ft[0], "       20.00        0");
        } else {
            EXPECT_EQ(ft[0].size(), 23u);  // the rate and a T/C equivalent
        }
        if (c.tc_zero) {
            EXPECT_EQ(tf[0], "      0.00         0");
            EXPECT_EQ(tf[11], "   2200.00         0");
        }
    }
}

TEST(TchFrt, NoCargoesEmptyTables) {
    CalcSeat seat;
    ASSERT_TRUE(seat.est->tmp_cargo().zap());
    TchFrt w(*seat.est);
    w.EdF_T = "old";
    w.refresh_list();
    EXPECT_TRUE(w.ListCargo.empty());
    EXPECT_EQ(w.EdF_T, "");
    EXPECT_EQ(w.EdT_F, "");
}

TEST(TchFrt, PrintoutLines) {
    CalcSeat seat;
    worked_example(seat);
    seat.cargo(2, {{"ccarg", "CORN"}, {"cqty", 1000.0}, {"cunit", "MT"}, {"frtcur", "USD"},
                   {"frtrat", 31.5}, {"frtun", "MT"}, {"grfrt", 31500.0}});
    TchFrt w(*seat.est);
    w.refresh_list();
    w.choose(2);
    auto pb = print_bas::create(seat.tmp_dir.str(), [] { return std::string("0000042"); });
    ASSERT_TRUE(pb);
    w.do_rep(**pb, "SOYBEANS SANTOS-ROTTERDAM");
    const auto lines = (*pb)->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].id, "C_OTH");
    EXPECT_EQ(lines[1].id, "C_CUR");
    EXPECT_EQ(lines[1].nm, 0);
    EXPECT_EQ(lines[1].text, "CORN");
    EXPECT_EQ(lines[1].col(1), " 1000.000");
    EXPECT_EQ(lines[1].col(2), "MT");
    EXPECT_EQ(lines[1].col(3), "USD");
    EXPECT_EQ(lines[1].col(4), "       31.50");
    EXPECT_EQ(lines[1].col(5), "MT");
    EXPECT_EQ(lines[1].amo, "    31500.00");
    EXPECT_EQ(w.mname, "SOYBEANS SANTOS-ROTTERDAM");
}
