// Several seats on one data directory, each a real process (this binary run again):
//   - two seats save the same estimate over and over at the same time, each with its own
//     number of route points and cargoes changing from save to save: both keep running
//     and the stored estimate is always one whole save, numbered from 1 without gaps,
//     with no record doubled or left over;
//   - a seat deletes an estimate while another seat has the route points table open: the
//     records are invisible at once, and the table is packed as soon as the other seat
//     closes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support.h"

namespace {

using namespace storage_test;

// A seat's person: waits take a little real time, so that seats do not spin.
void pace(Seat& seat) { seat.ui.sleep_share = 0.005; }

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

std::string unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// The shape of a seat's save in a round: route points and cargoes.
int points_for(const std::string& tag, int round) { return tag == "A" ? (round % 2 ? 3 : 7) : (round % 2 ? 5 : 2); }
int cargoes_for(const std::string& tag, int round) { return tag == "A" ? 1 + round % 3 : 2 - round % 2; }

// save-rounds DIR TMP CODE TAG ROUNDS: saves the estimate CODE once in each round, when
// DIR/go-ROUND exists, and tells DIR/ready-TAG-ROUND and DIR/done-TAG-ROUND.
RegisterRole save_rounds("save-rounds", [](const std::vector<std::string>& a) {
    Seat seat(a[0], a[1]);
    pace(seat);
    const std::string code = unhex(a[2]);
    const std::string& tag = a[3];
    const int rounds = std::stoi(a[4]);
    for (int round = 1; round <= rounds; ++round) {
        const std::string r = std::to_string(round);
        const std::string mark = tag + "-" + r;
        std::vector<Point> points;
        for (int i = 1; i <= points_for(tag, round); ++i) points.push_back({mark + "-" + std::to_string(i), "D", double(i)});
        std::vector<Cargo> cargoes;
        for (int i = 1; i <= cargoes_for(tag, round); ++i) cargoes.push_back({mark + "-" + std::to_string(i), double(i)});
        fill(seat.est, mark, points, cargoes);
        seat.est.mkod_est = code;
        seat.est.mname_est = "SHARED";
        seat.est.voy.set("kod_est", engine::Value(code));
        seat.est.voy.set("name_est", engine::Value(std::string("SHARED")));
        raise_flag(a[0] + "/ready-" + tag + "-" + r);
        if (!wait_for_flag(a[0] + "/go-" + r)) return 10;
        if (!seat.store.save_voy("SAVE")) return 20;
        raise_flag(a[0] + "/done-" + tag + "-" + r);
    }
    return 0;
});

// The stored estimate is one whole save of round `round`, by either seat: its header, its
// route points and cargoes numbered from 1, nothing doubled or left over.
void expect_one_whole_save(const TempDir& dir, const std::string& code, int round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(stored_headers(dir.path), (std::map<std::string, std::string>{{code, "SHARED"}}));
    auto header = open_shared(dir.file("estvww.dbf"));
    ASSERT_TRUE(header->go_top().is_ok());
    const std::string mark = rtrim(header->get("z_vessel")->text());
    ASSERT_TRUE(mark == "A-" + std::to_string(round) || mark == "B-" + std::to_string(round)) << mark;
    const std::string tag = mark.substr(0, 1);
    for (const auto& [file, count] : {std::pair{std::string("estpww.dbf"), points_for(tag, round)},
                                      std::pair{std::string("estcww.dbf"), cargoes_for(tag, round)}}) {
        SCOPED_TRACE(file);
        const auto lines = stored_lines(dir.path, file, code);
        std::vector<std::string> got, want;
        for (const auto& l : lines) got.push_back(std::to_string(l.num_point) + " " + l.name);
        for (int i = 1; i <= count; ++i) want.push_back(std::to_string(i) + " " + mark + "-" + std::to_string(i));
        EXPECT_EQ(got, want);
        EXPECT_EQ(*open_shared(dir.file(file))->count(), uint32_t(count)) << "no record left over";
    }
}

TEST(StoreSeats, TwoSeatsSavingTheSameEstimateEndWithOneWholeSave) {
    TempDir dir("seats");
    make_data_dir(dir.path);
    std::string code;
    {
        Seat first(dir.path, dir.file("tmp0"));
        fill(first.est, "FIRST", {{"P1", "L", 1}, {"P2", "D", 2}, {"P3", "D", 3}, {"P4", "D", 4}}, {{"C1", 1}});
        first.picker.answers = {"    SHARED"};
        ASSERT_TRUE(first.store.save_voy("SAVE_AS"));
        code = first.est.mkod_est;
    }
    // Each round both seats are let go at the same moment.
    const int rounds = 30;
    const int a = start_seat("save-rounds", {dir.path, dir.file("tmpA"), hex(code), "A", std::to_string(rounds)});
    const int b = start_seat("save-rounds", {dir.path, dir.file("tmpB"), hex(code), "B", std::to_string(rounds)});
    for (int round = 1; round <= rounds && !HasFatalFailure(); ++round) {
        const std::string r = std::to_string(round);
        ASSERT_TRUE(wait_for_flag(dir.file("ready-A-" + r)) && wait_for_flag(dir.file("ready-B-" + r)));
        raise_flag(dir.file("go-" + r));
        ASSERT_TRUE(wait_for_flag(dir.file("done-A-" + r)) && wait_for_flag(dir.file("done-B-" + r)));
        expect_one_whole_save(dir, code, round);
    }
    EXPECT_EQ(wait_seat(a), 0);
    EXPECT_EQ(wait_seat(b), 0);
}

TEST(StoreSeats, DeleteWhileAnotherSeatHasATableOpenHidesAtOnceAndPacksLater) {
    TempDir dir("delete");
    make_data_dir(dir.path);
    Seat seat(dir.path, dir.file("tmp"));
    pace(seat);
    fill(seat.est, "KEEP", {{"K1", "L", 1}, {"K2", "D", 2}}, {{"C", 1}});
    seat.picker.answers = {"    KEEP"};
    ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
    const std::string keep = seat.est.mkod_est;
    fill(seat.est, "GO", {{"G1", "L", 1}, {"G2", "D", 2}, {"G3", "D", 3}}, {{"C", 1}});
    seat.picker.answers = {"    GO"};
    ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
    const std::string doomed = seat.est.mkod_est;

    const int holder = start_seat("hold-open", {dir.path, "estpww.dbf"});
    ASSERT_TRUE(wait_for_flag(dir.file("holding")));

    const std::string points = dir.file("estpww.dbf");
    bool looked = false;
    seat.ui.on_wait = [&](int) {
        if (looked) return;
        looked = true;
        // The seat waits for the route points table; the deleted records are gone from
        // every read already, though still in the file.
        EXPECT_EQ(seat.ui.notice(), "Waiting File " + points + " ... To Cancel Press <ESC> ...");
        EXPECT_TRUE(stored_lines(dir.path, "estpww.dbf", doomed).empty());
        EXPECT_EQ(stored_lines(dir.path, "estpww.dbf", keep).size(), 2u);
        EXPECT_EQ(open_shared(points)->record_count(), 5u);
        EXPECT_TRUE(stored_lines(dir.path, "estcww.dbf", doomed).empty());
        EXPECT_EQ(stored_headers(dir.path).size(), 1u);
        raise_flag(dir.file("release"));
    };
    seat.picker.answers = {doomed + "GO"};
    seat.ui.answers = {data::Answer::yes, data::Answer::ok};
    ASSERT_TRUE(seat.store.del_voy());
    EXPECT_TRUE(looked) << "the pack waited for the other seat";
    EXPECT_EQ(wait_seat(holder), 0);

    EXPECT_EQ(open_shared(points)->record_count(), 2u) << "packed once the other seat closed it";
    EXPECT_EQ(open_shared(dir.file("estvww.dbf"))->record_count(), 1u);
    EXPECT_EQ(seat.ui.last_message()->text, "Voyage GO Was Deleted... ");
}

}  // namespace
