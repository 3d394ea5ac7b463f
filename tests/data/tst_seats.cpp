// Several seats on one data directory, each a real process (this binary run again as a
// seat). What each test shows:
//   - a seat waits on another's record lock with the record notice and writes once the
//     other releases it; Esc then No goes on waiting;
//   - Esc then Yes ends the waiting seat, which writes nothing;
//   - a lock holder that is killed releases the waiter;
//   - 8 seats drawing 200 codes each from one new counter get 1,600 distinct codes;
//   - 4 seats appending 500 records each to one indexed table leave 2,000 records, each
//     found by seek in every tag;
//   - an exclusive open waits until the last shared seat has closed the table.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "data/access.h"
#include "data/testing/fake_interaction.h"
#include "support/data_directory.h"
#include "support/seats.h"
#include "support/temp_dir.h"

namespace {

using data::testing::FakeInteraction;
using data::testing::ProgramEnded;
using Kind = FakeInteraction::Kind;

constexpr int kEnded = 3;  // exit code of a seat whose person chose to quit

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

// A seat's person: waits take a little real time, so that seats do not spin.
struct SeatPerson : FakeInteraction {
    SeatPerson() { sleep_share = 0.005; }
};

// --- The seats

// hold-record DIR RECNO: locks a record of ESTMTYP until DIR/release exists.
testsupport::RegisterRole hold_record("hold-record", [](const std::vector<std::string>& a) {
    engine::Workspace ws;
    SeatPerson person;
    data::TableAccess access(ws, person, a[0]);
    if (access.opn_basa("ESTMTYP") != "ESTMTYP") return 10;
    if (!ws.table("estmtyp")->go_to(std::stoul(a[1])) || !access.rec_lock(0, "estmtyp")) return 11;
    testsupport::raise_flag(a[0] + "/held");
    if (!testsupport::wait_for_flag(a[0] + "/release")) return 12;
    (void)ws.table("estmtyp")->unlock();
    ws.close_all();
    return 0;
});

// wait-record DIR RECNO TEXT: Esc and Yes at the first wait; writes TEXT if it gets the lock.
testsupport::RegisterRole wait_record("wait-record", [](const std::vector<std::string>& a) {
    engine::Workspace ws;
    SeatPerson person;
    person.keys = {data::Key::esc};
    person.answers = {data::Answer::yes};
    data::TableAccess access(ws, person, a[0]);
    if (access.opn_basa("ESTMTYP") != "ESTMTYP") return 10;
    engine::Table* t = ws.table("estmtyp");
    if (!t->go_to(std::stoul(a[1]))) return 11;
    testsupport::raise_flag(a[0] + "/waiting");
    try {
        if (!access.rec_lock(0, "estmtyp")) return 12;
    } catch (const ProgramEnded&) {
        return kEnded;
    }
    (void)t->replace("name", engine::Value(a[2]));
    (void)t->unlock();
    return 0;
});

// hold-open DIR NAME: has ESTMTYP open shared until DIR/release-NAME exists.
testsupport::RegisterRole hold_open("hold-open", [](const std::vector<std::string>& a) {
    engine::Workspace ws;
    SeatPerson person;
    data::TableAccess access(ws, person, a[0]);
    if (access.opn_basa("ESTMTYP") != "ESTMTYP") return 10;
    testsupport::raise_flag(a[0] + "/open-" + a[1]);
    if (!testsupport::wait_for_flag(a[0] + "/release-" + a[1])) return 12;
    ws.close_all();
    return 0;
});

// draw DIR COUNTER N OUT: draws N codes, one call each, and writes them to OUT in hex.
testsupport::RegisterRole draw("draw", [](const std::vector<std::string>& a) {
    engine::Workspace ws;
    SeatPerson person;
    data::TableAccess access(ws, person, a[0]);
    std::ofstream out(a[3]);
    for (int i = 0, n = std::stoi(a[2]); i < n; ++i) {
        std::string code = access.new_name(a[1]);
        if (code.size() != 4) return 13;
        out << hex(code) << "\n";
    }
    return out ? 0 : 14;
});

std::string line_code(int seat, int i) {
    return {static_cast<char>('A' + seat), static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
            static_cast<char>('0' + i % 10)};
}
std::string seat_vessel(int seat) { return "SEAT " + std::string(1, static_cast<char>('A' + seat)); }

// append DIR SEAT N: appends N running-cost lines through add_rec and rec_lock.
testsupport::RegisterRole append("append", [](const std::vector<std::string>& a) {
    engine::Workspace ws;
    SeatPerson person;
    data::TableAccess access(ws, person, a[0]);
    const int seat = std::stoi(a[1]);
    if (access.opn_basa("ESTVCOST") != "ESTVCOST") return 10;
    engine::Table* t = ws.table("estvcost");
    for (int i = 0, n = std::stoi(a[2]); i < n; ++i) {
        if (!access.add_rec(0, "estvcost") || !access.rec_lock(0, "estvcost")) return 11;
        std::string kod_exp = line_code(3 - seat, n - 1 - i);
        if (!t->replace_raw("kod_line", line_code(seat, i)) || !t->replace("vessel", engine::Value(seat_vessel(seat))) ||
            !t->replace_raw("kod_exp", kod_exp) || !t->replace("amo", engine::Value(i * 1.25)))
            return 12;
        (void)t->unlock();
    }
    ws.close_all();
    return 0;
});

// --- The tests

struct Seats : ::testing::Test {
    testsupport::TempDir dir;
    engine::Workspace ws;
    FakeInteraction ui;
    data::TableAccess access{ws, ui, dir.str()};

    void SetUp() override {
        testsupport::lay_out_data_directory(dir.str());
        ui.sleep_share = 0.01;
        ASSERT_EQ(access.opn_basa("ESTMTYP"), "ESTMTYP");
        ASSERT_TRUE(access.add_rec(0, "estmtyp"));
        ASSERT_TRUE(ws.table("estmtyp")->replace("name", engine::Value("FIRST")));
        ws.close_all();
        ui.events.clear();
    }
    std::string name_of(uint32_t recno) {
        auto t = engine::Table::open(dir.file("estmtyp.dbf"));
        if (!t || !(*t)->go_to(recno)) {
            ADD_FAILURE() << "record " << recno << " of estmtyp cannot be read";
            return "<unreadable>";
        }
        auto name_value = (*t)->get("name");
        if (!name_value) {
            ADD_FAILURE() << name_value.status().message();
            return "<unreadable>";
        }
        std::string name = name_value->text();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        return name;
    }
};

TEST_F(Seats, AWaitingSeatShowsTheRecordNoticeAndWritesOnceTheOtherReleases) {
    testsupport::Seat holder("hold-record", {dir.str(), "1"});
    ASSERT_TRUE(testsupport::wait_for_flag(dir.file("held")));

    ASSERT_EQ(access.opn_basa("ESTMTYP"), "ESTMTYP");
    ASSERT_TRUE(ws.table("estmtyp")->go_to(1));
    // Esc in the second wait, No to the question; the holder lets go in the fourth.
    ui.keys = {data::Key::none, data::Key::esc};
    ui.answers = {data::Answer::no};
    ui.on_wait = [&](int n) {
        if (n == 4) testsupport::raise_flag(dir.file("release"));
    };
    ASSERT_TRUE(access.rec_lock(0, "estmtyp"));
    ASSERT_TRUE(ws.table("estmtyp")->replace("name", engine::Value("SECOND")));
    ASSERT_TRUE(ws.table("estmtyp")->unlock());

    EXPECT_GE(ui.waits(), 4);
    EXPECT_EQ(ui.texts(Kind::notice), (std::vector<std::string>{"Waiting Record ... To Cancel Press <ESC> ..."}));
    EXPECT_EQ(ui.texts(Kind::message), (std::vector<std::string>{"Do You Want To Quit ?"}));
    ASSERT_NE(ui.last_message(), nullptr);
    EXPECT_EQ(ui.last_message()->buttons, data::Buttons::yes_no);
    EXPECT_EQ(ui.events.back().kind, Kind::clear_notice);
    EXPECT_EQ(ui.notice(), "");
    EXPECT_EQ(holder.wait(), 0);
    ws.close_all();
    EXPECT_EQ(name_of(1), "SECOND");
}

TEST_F(Seats, EscAndYesEndTheWaitingSeatWithoutWriting) {
    ASSERT_EQ(access.opn_basa("ESTMTYP"), "ESTMTYP");
    ASSERT_TRUE(ws.table("estmtyp")->go_to(1));
    ASSERT_TRUE(access.rec_lock(0, "estmtyp"));

    testsupport::Seat waiter("wait-record", {dir.str(), "1", "FROM WAITER"});
    EXPECT_EQ(waiter.wait(), kEnded);
    ASSERT_TRUE(ws.table("estmtyp")->unlock());
    ws.close_all();
    EXPECT_EQ(name_of(1), "FIRST");
}

TEST_F(Seats, AKilledLockHolderReleasesTheWaiter) {
    testsupport::Seat holder("hold-record", {dir.str(), "1"});
    ASSERT_TRUE(testsupport::wait_for_flag(dir.file("held")));
    ASSERT_EQ(access.opn_basa("ESTMTYP"), "ESTMTYP");
    ASSERT_TRUE(ws.table("estmtyp")->go_to(1));
    ui.on_wait = [&](int n) {
        if (n == 1) holder.kill();
    };
    ASSERT_TRUE(access.rec_lock(0, "estmtyp"));
    EXPECT_EQ(holder.wait(), 128 + 9);
    EXPECT_EQ(ui.count(Kind::notice), 1);
    EXPECT_EQ(ui.count(Kind::message), 0);
}

TEST_F(Seats, EightSeatsDrawingFromOneNewCounterGetDistinctCodes) {
    constexpr int kSeats = 8, kEach = 200;
    std::vector<std::unique_ptr<testsupport::Seat>> seats;
    for (int s = 0; s < kSeats; ++s)
        seats.push_back(std::make_unique<testsupport::Seat>(
            "draw", std::vector<std::string>{dir.str(), "ESVC", std::to_string(kEach), dir.file("codes" + std::to_string(s))}));
    std::set<std::string> codes;
    for (int s = 0; s < kSeats; ++s) {
        EXPECT_EQ(seats[s]->wait(), 0) << "seat " << s;
        std::ifstream in(dir.file("codes" + std::to_string(s)));
        std::string previous;
        int n = 0;
        for (std::string line; std::getline(in, line); ++n) {
            EXPECT_GT(line, previous) << "a seat's codes increase";
            previous = line;
            codes.insert(line);
        }
        EXPECT_EQ(n, kEach);
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(kSeats * kEach));
    // The counter holds the last code issued, and it has one record.
    auto t = engine::Table::open(dir.file("ACC_INF.DBF"));
    ASSERT_TRUE(t);
    EXPECT_EQ(*(*t)->count(), 1u);
    ASSERT_TRUE((*t)->go_top());
    EXPECT_EQ(hex(*(*t)->get_raw("cur_key")), *codes.rbegin());
}

TEST_F(Seats, FourSeatsAppendingToOneIndexedTableLoseNothing) {
    constexpr int kSeats = 4, kEach = 500;
    std::vector<std::unique_ptr<testsupport::Seat>> seats;
    for (int s = 0; s < kSeats; ++s)
        seats.push_back(std::make_unique<testsupport::Seat>(
            "append", std::vector<std::string>{dir.str(), std::to_string(s), std::to_string(kEach)}));
    for (int s = 0; s < kSeats; ++s) EXPECT_EQ(seats[s]->wait(), 0) << "seat " << s;

    ASSERT_EQ(access.opn_basa("ESTVCOST"), "ESTVCOST");
    engine::Table* t = ws.table("estvcost");
    EXPECT_EQ(*t->count(), static_cast<uint32_t>(kSeats * kEach));
    for (int s = 0; s < kSeats; ++s) {
        for (int i = 0; i < kEach; ++i) {
            const std::string kod_line = line_code(s, i);
            const std::string kod_exp = line_code(3 - s, kEach - 1 - i);
            ASSERT_TRUE(t->set_order("kod_line"));
            ASSERT_TRUE(*t->seek(kod_line)) << kod_line;
            EXPECT_EQ(*t->get_raw("kod_exp"), kod_exp);
            const uint32_t recno = t->recno();
            ASSERT_TRUE(t->set_order("vessel"));
            ASSERT_TRUE(*t->seek(pad(seat_vessel(s), 20) + kod_exp)) << kod_line;
            EXPECT_EQ(t->recno(), recno);
            EXPECT_DOUBLE_EQ((*t->get("amo")).number(), i * 1.25);
        }
    }
}

TEST_F(Seats, AnExclusiveOpenWaitsUntilTheLastSharedSeatCloses) {
    testsupport::Seat first("hold-open", {dir.str(), "first"});
    testsupport::Seat second("hold-open", {dir.str(), "second"});
    ASSERT_TRUE(testsupport::wait_for_flag(dir.file("open-first")));
    ASSERT_TRUE(testsupport::wait_for_flag(dir.file("open-second")));

    bool second_released = false;
    int first_gone_at = 0;
    ui.on_wait = [&](int n) {
        if (n == 1) {
            testsupport::raise_flag(dir.file("release-first"));
            EXPECT_EQ(first.wait(), 0);
            first_gone_at = n;
        }
        if (n == 4) {
            second_released = true;
            testsupport::raise_flag(dir.file("release-second"));
        }
    };
    ASSERT_EQ(access.opn_basa("ESTMTYP", "", true), "ESTMTYP");
    EXPECT_TRUE(second_released);
    EXPECT_EQ(first_gone_at, 1);
    EXPECT_GE(ui.waits(), 4);
    EXPECT_TRUE(ws.table("estmtyp")->exclusive());
    EXPECT_EQ(ui.texts(Kind::notice),
              (std::vector<std::string>{"Waiting File " + dir.file("estmtyp.dbf") + " ... To Cancel Press <ESC> ..."}));
    EXPECT_EQ(second.wait(), 0);
}

}  // namespace
