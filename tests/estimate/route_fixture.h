#pragma once
// Routes written straight into the working table, and read back, for the route tests.

#include <string>
#include <vector>

#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "estimate/current_estimate.h"
#include "estimate/estimate_fixture.h"

namespace testing_support {

struct P {
    std::string mport{};
    std::string cport{};
    std::string stat{};
    double dist = 0;
    engine::DateTime arr{};
    engine::DateTime dep{};
    double dsport = 0;
    double qty = 0;
    std::string unit{};
    double ldrate = 0;
    std::string ldred{};
    std::string lterm{};
    int num = 0;  // 0: the position in the list
};

inline void set_route(estimate::CurrentEstimate& est, const std::vector<P>& points) {
    auto& t = est.tmp_est();
    ASSERT_TRUE(t.zap());
    int n = 0;
    for (const auto& p : points) {
        ++n;
        ASSERT_TRUE(t.append_blank());
        ASSERT_TRUE(t.replace_raw("mport", p.mport));
        ASSERT_TRUE(t.replace({{"num_point", engine::Value(double(p.num ? p.num : n))},
                               {"cport", engine::Value(p.cport)},
                               {"stat", engine::Value(p.stat)},
                               {"dist", engine::Value(p.dist)},
                               {"arr", engine::Value(p.arr)},
                               {"warr", engine::Value(util::weekday_text(p.arr))},
                               {"dep", engine::Value(p.dep)},
                               {"wdep", engine::Value(util::weekday_text(p.dep))},
                               {"dsport", engine::Value(p.dsport)},
                               {"qty", engine::Value(p.qty)},
                               {"unit", engine::Value(p.unit)},
                               {"ldrate", engine::Value(p.ldrate)},
                               {"ldred", engine::Value(p.ldred)},
                               {"lterm", engine::Value(p.lterm)}}));
    }
}

// The route points in point order.
inline std::vector<estimate::Record> route(estimate::CurrentEstimate& est) {
    std::vector<estimate::Record> out;
    auto& t = est.tmp_est();
    EXPECT_TRUE(t.set_order("num_point"));
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) out.push_back(*estimate::Record::from_table(t));
    return out;
}

inline engine::DateTime at(int y, int m, int d, int hh, int mm) { return util::make_datetime(y, m, d, hh, mm); }

// Port codes of the route tests: raw bytes that sort A < B < C.
inline const std::string A = "\x10\x10\x10\x41";
inline const std::string B = "\x10\x10\x10\x42";
inline const std::string C = "\x10\x10\x10\x43";

// A seat with a new estimate on an empty installation; the vessel makes 10 knots in
// ballast and 12 laden.
class RouteTest : public ::testing::Test {
protected:
    RouteTest() : seat(inst) {
        seat.start();
        voy().set("z_sb1", engine::Value(10.0));
        voy().set("z_sl1", engine::Value(12.0));
    }
    estimate::CurrentEstimate& est() { return *seat.est; }
    estimate::Record& voy() { return seat.est->voy; }
    Installation inst;
    Seat seat;
};

}  // namespace testing_support
