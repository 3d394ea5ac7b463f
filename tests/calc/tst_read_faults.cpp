// A shared table that stops answering in the middle of the results pass and of the
// printout (the fault file system refuses every read of the dated rates after the first
// few): the walk over the rates ends at once, and the person is told which table could not
// be read, instead of a walk that visits the same record for ever.
#include <gtest/gtest.h>

#include <atomic>

#include "calc/results.h"
#include "calc_fixture.h"
#include "engine/faultfs.h"
#include "print/table/print_bas.h"
#include "util/datetime.h"

using namespace calc;
using calc_testing::CalcSeat;

namespace {

// A route with its expenses in pounds, and pound rates dated after the estimate's day
// ahead of the one rate that would serve: the suggestion walks over them.
void pound_estimate(CalcSeat& seat) {
    seat.voy({{"z_vessel", "AURORA"}, {"z_sl1", 12.0}, {"z_sb1", 13.0}, {"z_cl1", 25.0}, {"z_cb1", 22.0}});
    seat.point(1, {{"cport", "SANTOS"}, {"stat", "L"}, {"dist", 1200.0}, {"dssea", 3.571}, {"dsport", 2.0},
                   {"pexp_am", 20000.0}, {"pexp_cur", "GBP"}});
    seat.point(2, {{"cport", "RIO"}, {"stat", "D"}, {"dist", 600.0}, {"dssea", 1.852}, {"dsport", 3.0}});
    for (int d = 10; d >= 1; --d) seat.add_rate("GBP", util::make_date(2027, 1, d), 1.3);
    seat.add_rate("GBP", util::make_date(2026, 12, 1), 1.25);
}

struct Failing {
    enginetest::FaultFs fs;
    std::atomic<int> reads{0};
    int after = 0;  // reads of the rates table that still pass
    explicit Failing(CalcSeat& seat, int pass) : after(pass) {
        const std::string curval = seat.data_dir.file("curval.dbf");
        fs.refuse = [this, curval](const enginetest::FaultFs::Call& c) {
            return c.kind == enginetest::FaultFs::Call::Kind::read && c.path == curval && ++reads > after;
        };
        seat.ws.set_file_system(&fs);
    }
};

bool told_of_curval(const CalcSeat& seat) {
    for (const auto& t : seat.ui.texts(data::testing::FakeInteraction::Kind::message))
        if (t.rfind("Can't Read ", 0) == 0 && t.find("curval.dbf") != std::string::npos &&
            t.find("injected read failure") != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(ReadFaults, TheResultsPassEndsAndSaysWhichTableItCouldNotRead) {
    for (int pass : {2, 4, 6}) {
        SCOPED_TRACE(pass);
        CalcSeat seat;
        pound_estimate(seat);
        seat.ui.keep_initial_number = true;
        Failing f(seat, pass);
        Resultsm r(*seat.est, "RESULTS");
        (void)r.resultsm();  // true whatever the rates said; the message is what tells
        EXPECT_TRUE(told_of_curval(seat));
        EXPECT_LT(f.reads.load(), 1000) << "the walk ended";
    }
}

TEST(ReadFaults, ThePrintoutEndsAndSaysWhichTableItCouldNotRead) {
    CalcSeat seat;
    pound_estimate(seat);
    seat.ui.keep_initial_number = true;
    Failing f(seat, 3);
    auto pb = print_bas::create(seat.tmp_dir.str(), [] { return std::string("0000001"); });
    ASSERT_TRUE(pb) << pb.status().message();
    Resultsm r(*seat.est, "TOOLEST");
    (void)r.print_est(**pb);  // the lines are written; the message tells what they lack
    EXPECT_TRUE(told_of_curval(seat));
    EXPECT_LT(f.reads.load(), 1000);
}
