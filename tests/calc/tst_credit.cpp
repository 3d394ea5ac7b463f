// The credit calculator: schedules in both modes, the refusals, and the nets taken from
// the voyage. Interest is charged in the last month too, on the debt before its payment.

#include <gtest/gtest.h>

#include "calc/credit.h"
#include "util/datetime.h"
#include "print/table/print_bas.h"
#include "estimate/estimate_fixture.h"

namespace {

using calc::CreditCalc;
using testing_support::FakeUi;

struct Expected {
    double payment, debt, interest, total, balance;
};

void expect_rows(const CreditCalc& c, const std::vector<Expected>& want) {
    ASSERT_EQ(c.rows().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("month " + std::to_string(i + 1));
        const auto& r = c.rows()[i];
        EXPECT_DOUBLE_EQ(r.payment, want[i].payment);
        EXPECT_DOUBLE_EQ(r.debt, want[i].debt);
        EXPECT_DOUBLE_EQ(r.interest, want[i].interest);
        EXPECT_DOUBLE_EQ(r.total, want[i].total);
        EXPECT_DOUBLE_EQ(r.balance, want[i].balance);
    }
}

CreditCalc make(FakeUi& ui, double credit, double percent, double net30) {
    CreditCalc c(&ui);
    c.tot_credit = credit;
    c.percent = percent;
    c.net30 = net30;
    return c;
}

const engine::Date kToday = util::make_date(2026, 4, 15);

TEST(Credit, MaxPaymentChargesInterestEveryMonthTheLastIncluded) {
    // 900.00 at 1 % a month, 300.00 net a month: 9.00 of interest leaves 291.00, so
    // 900 / 291 = 3.09 gives 4 months of 225.00. The last month pays 1 % of the 225.00
    // still owed (2.25), like every month before it.
    FakeUi ui;
    auto c = make(ui, 900, 12, 300);
    c.set_mode(CreditCalc::Mode::max_payment);
    ASSERT_TRUE(c.calc_credit(kToday));
    expect_rows(c, {{225, 675, 9, 234, 66},
                    {225, 450, 6.75, 231.75, 68.25},
                    {225, 225, 4.5, 229.5, 70.5},
                    {225, 0, 2.25, 227.25, 72.75}});
    EXPECT_DOUBLE_EQ(c.years, 0.33);
    EXPECT_DOUBLE_EQ(c.tot_payment, 900);
    EXPECT_DOUBLE_EQ(c.tot_percent, 22.5);
    EXPECT_DOUBLE_EQ(c.tot_total, 922.5);
    EXPECT_DOUBLE_EQ(c.tot_balance, 277.5);
    EXPECT_TRUE(ui.messages.empty());
    // The schedule starts in the month after today's.
    EXPECT_EQ(c.row_text(0), (std::vector<std::string>{"May", "2026", "      225.00", "      675.00", "        9.00",
                                                       "      234.00", "       66.00"}));
    EXPECT_EQ(c.row_text(3)[0], "August");
}

TEST(Credit, PeriodSplitsTheDebtIntoEqualPayments) {
    // 0.25 years = 3 months of 300.00; interest 9.00, 6.00 and, on the last 300.00, 3.00.
    FakeUi ui;
    auto c = make(ui, 900, 12, 300);
    c.years = 0.25;
    ASSERT_TRUE(c.calc_credit(kToday));
    expect_rows(c, {{300, 600, 9, 309, -9}, {300, 300, 6, 306, -6}, {300, 0, 3, 303, -3}});
    EXPECT_DOUBLE_EQ(c.tot_balance, -18);
}

TEST(Credit, LastPaymentTakesWhatRoundingLeft) {
    // 1000.00 over 3 months: payments of 333.33, 333.33 and the 333.34 left; no interest.
    FakeUi ui;
    auto c = make(ui, 1000, 0, 500);
    c.years = 0.25;
    ASSERT_TRUE(c.calc_credit(kToday));
    expect_rows(c, {{333.33, 666.67, 0, 333.33, 166.67}, {333.33, 333.34, 0, 333.33, 166.67},
                    {333.34, 0, 0, 333.34, 166.66}});
    EXPECT_DOUBLE_EQ(c.tot_payment, 1000);
}

TEST(Credit, OneMonthWhenTheNetCoversTheWholeCredit) {
    FakeUi ui;
    auto c = make(ui, 200, 12, 300);
    c.set_mode(CreditCalc::Mode::max_payment);
    ASSERT_TRUE(c.calc_credit(kToday));
    expect_rows(c, {{200, 0, 2, 202, 98}});
    EXPECT_DOUBLE_EQ(c.years, 0.08);
}

TEST(Credit, DecemberIsFollowedByJanuaryOfTheNextYear) {
    FakeUi ui;
    auto c = make(ui, 300, 0, 100);
    c.years = 0.25;
    ASSERT_TRUE(c.calc_credit(util::make_date(2026, 12, 31)));
    ASSERT_EQ(c.rows().size(), 3u);
    EXPECT_EQ(c.row_text(0)[0], "January");
    EXPECT_EQ(c.row_text(0)[1], "2027");
    EXPECT_EQ(c.row_text(2)[0], "March");
}

TEST(Credit, RefusalsShowTheirMessageAndLeaveTheScheduleEmpty) {
    struct Case {
        const char* name;
        CreditCalc::Mode mode;
        double credit, percent, net30, years;
        const char* message;
    };
    const Case cases[] = {
        {"net below the first interest", CreditCalc::Mode::max_payment, 900, 12, 8.99, 0,
         "Monthly Net is Less Than Credit Percent ..."},
        {"net equal to the first interest", CreditCalc::Mode::max_payment, 900, 12, 9, 0,
         "Monthly Net Only Covers Credit Percent ..."},
        {"more than 600 months", CreditCalc::Mode::max_payment, 100000, 0, 166.66, 0,
         "Credit Period Is More Than 50 Years ..."},
        {"a period of no months", CreditCalc::Mode::period, 900, 12, 300, 0.04,
         "Credit Period Is Less Than One Month ..."},
        {"no period at all", CreditCalc::Mode::period, 900, 12, 300, 0, "Credit Period Is Less Than One Month ..."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FakeUi ui;
        auto c = make(ui, k.credit, k.percent, k.net30);
        c.set_mode(k.mode);
        c.years = k.years;
        // A schedule of an earlier run must not survive a refusal.
        c.tot_payment = 1;
        EXPECT_FALSE(c.calc_credit(kToday));
        EXPECT_TRUE(c.rows().empty());
        EXPECT_EQ(c.tot_payment, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, k.message);
        EXPECT_EQ(ui.messages[0].title, "Kovran");
        EXPECT_EQ(ui.messages[0].icon, data::Icon::stop);
    }
}

TEST(Credit, ExactlySixHundredMonthsIsAllowed) {
    FakeUi ui;
    auto c = make(ui, 60000, 0, 100);
    c.set_mode(CreditCalc::Mode::max_payment);
    ASSERT_TRUE(c.calc_credit(kToday));
    EXPECT_EQ(c.rows().size(), 600u);
    EXPECT_DOUBLE_EQ(c.years, 50);
    EXPECT_DOUBLE_EQ(c.rows().back().debt, 0);
}

TEST(Credit, MaxPaymentClearsThePeriodAndTheVoyageGivesTheNets) {
    FakeUi ui;
    CreditCalc c(&ui);
    c.years = 2;
    c.set_mode(CreditCalc::Mode::max_payment);
    EXPECT_EQ(c.years, 0);
    EXPECT_FALSE(c.period_enabled());
    c.run = 5000;
    // The equivalent is taken to 2 decimals half away from zero on its decimal value.
    c.take_voyage(12345.675);
    EXPECT_DOUBLE_EQ(c.equiv, 12345.68);
    EXPECT_DOUBLE_EQ(c.daily_net, 7345.68);
    EXPECT_DOUBLE_EQ(c.net30, 220370.4);
    c.run = 8000;
    c.calk_res();
    EXPECT_DOUBLE_EQ(c.daily_net, 4345.68);
    EXPECT_DOUBLE_EQ(c.net30, 130370.4);
}

TEST(Credit, TheVoyageGivesItsEquivalentAndTheScheduleIsPrinted) {
    // Demurrage of 100,000.00 over 10 extra sea days with no costs: 10,000.00 a day; less
    // the estimate's running cost of 4,000.00 leaves 6,000.00 a day, 180,000.00 a month.
    testing_support::Installation inst;
    testing_support::Seat seat(inst);
    seat.start();
    auto& voy = seat.est->voy;
    voy.set("dem", engine::Value(100000.0));
    voy.set("extraseads", engine::Value(10.0));
    voy.set("run", engine::Value(4000.0));

    CreditCalc c(&seat.ui);
    c.take_voyage(*seat.est, true);
    EXPECT_DOUBLE_EQ(c.run, 4000);
    EXPECT_DOUBLE_EQ(c.equiv, 10000);
    EXPECT_DOUBLE_EQ(c.daily_net, 6000);
    EXPECT_DOUBLE_EQ(c.net30, 180000);

    // Calculate keeps an equivalent that is there, and takes the voyage's again when it is 0.
    c.equiv = 9000;
    c.calk_res();
    c.tot_credit = 900000;
    c.percent = 6;
    c.years = 0.5;
    ASSERT_TRUE(c.calculate(*seat.est, kToday));
    EXPECT_DOUBLE_EQ(c.net30, 150000);
    c.equiv = 0;
    ASSERT_TRUE(c.calculate(*seat.est, kToday));
    EXPECT_DOUBLE_EQ(c.equiv, 10000);
    EXPECT_DOUBLE_EQ(c.net30, 180000);
    // 900,000.00 over 6 months at 0.5 % a month: 150,000.00 a month, interest 4,500.00 first.
    ASSERT_EQ(c.rows().size(), 6u);
    EXPECT_DOUBLE_EQ(c.rows()[0].interest, 4500);
    EXPECT_DOUBLE_EQ(c.rows()[5].interest, 750);
    EXPECT_DOUBLE_EQ(c.rows()[0].balance, 25500);

    auto pb = calc::print_bas::create(inst.tmp_dir.string());
    ASSERT_TRUE(pb) << pb.status().message();
    (*pb)->new_pnam("OLD", 5);
    ASSERT_TRUE((*pb)->error());
    ASSERT_TRUE(c.print_lines(**pb));
    auto lines = (*pb)->lines();
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].id, "C_CUR");
        const auto cols = c.row_text(i);
        for (int k = 1; k <= 7; ++k) EXPECT_EQ(util::rtrim(lines[i].col(k)), util::rtrim(cols[size_t(k - 1)]));
    }
    EXPECT_EQ(lines[0].col(1), "May");
    EXPECT_EQ(util::trim(lines[5].col(3)), "150000.00");
}

}  // namespace
