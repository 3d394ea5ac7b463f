// The distance table: one lookup both ways, stores that keep one record per pair, and the
// question for a distance the table does not know.

#include <gtest/gtest.h>

#include "calc/dist.h"
#include "estimate/estimate_fixture.h"

namespace {

using namespace testing_support;
using calc::DISP12;

// Port codes are raw bytes; these sort A < B < C byte by byte.
const std::string A = std::string("\x10\x10\x10\x41");
const std::string B = std::string("\x10\x10\x10\x42");
const std::string C = std::string("\x10\x10\x11\x0F");

class Dist : public ::testing::Test {
protected:
    Dist() : seat(inst) {
        inst.add_port(A, "SANTOS");
        inst.add_port(B, "ANTWERP");
        inst.add_port(C, "SUEZ");
    }
    std::vector<estimate::Record> pairs() { return inst.records("distport.dbf"); }
    Installation inst;
    Seat seat;
};

TEST(DistOrder, TheLowerByteAtTheFirstDifferenceComesFirst) {
    struct Case {
        std::string a, b;
        bool a_first;
    };
    const Case cases[] = {
        {"AAAB", "AAAC", true},
        {"AAAC", "AAAB", false},
        {"\xF0" "AAA", "\x10" "AAA", false},  // bytes compare unsigned
        {"AAAA", "AAAA", false},              // no difference: the second comes first
    };
    for (const auto& k : cases) EXPECT_EQ(calc::dist_first(k.a, k.b), k.a_first) << k.a << " " << k.b;
}

TEST_F(Dist, APairIsFoundEitherWayAndAStoreChangesItInPlace) {
    inst.add_distance(B, A, 5380);
    EXPECT_EQ(DISP12(seat.ctx, A, B), 5380);
    EXPECT_EQ(DISP12(seat.ctx, B, A), 5380);
    // Storing for (A, B) changes the (B, A) record and adds none; the result is the old one.
    EXPECT_EQ(DISP12(seat.ctx, A, B, 5400.0), 5380);
    auto stored = pairs();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text("kodp1"), B);
    EXPECT_EQ(stored[0].number("distance"), 5400);
    EXPECT_TRUE(seat.ui.distance_requests.empty());
}

TEST_F(Dist, ANewPairIsStoredInTheCallersOrder) {
    EXPECT_EQ(DISP12(seat.ctx, C, A, 3300.0), 0);
    auto stored = pairs();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text("kodp1"), C);
    EXPECT_EQ(stored[0].text("kodp2"), A);
    EXPECT_EQ(stored[0].number("distance"), 3300);
    EXPECT_EQ(DISP12(seat.ctx, A, C), 3300);
}

TEST_F(Dist, EqualOrEmptyCodesGiveNothingAndAskNothing) {
    inst.add_distance(A, A, 10);
    for (const auto& [p1, p2] : std::vector<std::pair<std::string, std::string>>{{A, A}, {A, ""}, {"", B}, {"    ", B}}) {
        EXPECT_EQ(DISP12(seat.ctx, p1, p2, std::nullopt, true), 0);
        EXPECT_EQ(DISP12(seat.ctx, p1, p2, 77.0, true), 0);
    }
    EXPECT_TRUE(seat.ui.distance_requests.empty());
    EXPECT_EQ(pairs().size(), 1u);
}

TEST_F(Dist, AnUnknownPairIsAskedAndSaveKeepsIt) {
    // OK uses the distance once; a later lookup asks again.
    seat.ui.distances = {{2150, false}};
    EXPECT_EQ(DISP12(seat.ctx, A, B, std::nullopt, true), 2150);
    ASSERT_EQ(seat.ui.distance_requests.size(), 1u);
    const auto& q = seat.ui.distance_requests[0];
    EXPECT_FALSE(q.free_entry);
    EXPECT_EQ(q.from_code, A);
    EXPECT_EQ(q.to_code, B);
    EXPECT_EQ(q.from_name, "SANTOS");
    EXPECT_EQ(q.to_name, "ANTWERP");
    EXPECT_TRUE(pairs().empty());
    // Without asking the pair stays unknown.
    EXPECT_EQ(DISP12(seat.ctx, A, B), 0);

    // SAVE stores it in the order of the question.
    seat.ui.distances = {{2150, true}};
    EXPECT_EQ(DISP12(seat.ctx, B, A, std::nullopt, true), 2150);
    auto stored = pairs();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text("kodp1"), B);
    EXPECT_EQ(DISP12(seat.ctx, A, B, std::nullopt, true), 2150);
    EXPECT_EQ(seat.ui.distance_requests.size(), 2u);
}

TEST_F(Dist, AStoredZeroCountsAsMissing) {
    // SAVE with nothing typed stores the pair with 0, which later lookups still ask for.
    seat.ui.distances = {{0, true}, {0, false}};
    EXPECT_EQ(DISP12(seat.ctx, A, C, std::nullopt, true), 0);
    ASSERT_EQ(pairs().size(), 1u);
    EXPECT_EQ(DISP12(seat.ctx, A, C, std::nullopt, true), 0);
    EXPECT_EQ(seat.ui.distance_requests.size(), 2u);
    // A number the five-digit field cannot hold is no distance.
    seat.ui.distances = {{123456, true}};
    EXPECT_EQ(DISP12(seat.ctx, A, C, std::nullopt, true), 0);
    EXPECT_EQ(pairs()[0].number("distance"), 0);
}

}  // namespace
