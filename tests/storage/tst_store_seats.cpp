// Several seats on one data directory, each a real process (this binary run again):
//   - two seats save the same estimate over and over at the same time, each with its own
//     number of route points and cargoes changing from save to save: both keep running
//     and the stored estimate is always one whole save, numbered from 1 without gaps,
//     with no record doubled or left over;
//   - two seats save an estimate while a third deletes it and a fourth opens it, all let
//     go at the same moment, round after round: every seat finishes every round (none
//     waits for ever on another), the opening seat never reads a route point twice, and
//     after each round the estimate is either gone from every table or one whole save
//     under one header;
//   - a seat is killed at the Nth change it makes while saving an estimate over its stored
//     one (fewer points, and more), N = 1, 2, ... until the save gets through: after each death the estimate opens at another seat with one
//     header and route points and cargoes numbered 1, 2, ..., each record whole (of the
//     old save or the new), a neighbouring estimate untouched, and the next save stores
//     it whole;
//   - a seat opening an estimate is stopped after reading route point 2 while another seat
//     saves the estimate with one point and then three: it reads each number once;
//   - a seat deletes an estimate while another seat has the route points table open: the
//     records are invisible at once, and the table is packed as soon as the other seat
//     closes it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "data/layouts.h"
#include "faultfs.h"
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

// churn DIR TMP CODE TAG ACTION ROUNDS: in each round, when DIR/go-ROUND exists, saves
// (ACTION "save", the shape of seat TAG), deletes or opens the estimate CODE, and tells
// DIR/ready-TAG-ROUND and DIR/done-TAG-ROUND.
RegisterRole churn("churn", [](const std::vector<std::string>& a) {
    Seat seat(a[0], a[1]);
    pace(seat);
    seat.ui.default_answer = data::Answer::yes;
    const std::string code = unhex(a[2]);
    const std::string& tag = a[3];
    const std::string& action = a[4];
    const int rounds = std::stoi(a[5]);
    for (int round = 1; round <= rounds; ++round) {
        const std::string r = std::to_string(round);
        const std::string mark = tag + "-" + r;
        if (action == "save") {
            std::vector<Point> points;
            for (int i = 1; i <= points_for(tag, round); ++i)
                points.push_back({mark + "-" + std::to_string(i), "D", double(i)});
            std::vector<Cargo> cargoes;
            for (int i = 1; i <= cargoes_for(tag, round); ++i)
                cargoes.push_back({mark + "-" + std::to_string(i), double(i)});
            fill(seat.est, mark, points, cargoes);
            seat.est.mkod_est = code;
            seat.est.mname_est = "SHARED";
            seat.est.voy.set("kod_est", engine::Value(code));
            seat.est.voy.set("name_est", engine::Value(std::string("SHARED")));
        }
        seat.picker.answers = {code + "SHARED"};
        raise_flag(a[0] + "/ready-" + mark);
        if (!wait_for_flag(a[0] + "/go-" + r)) return 10;
        if (action == "save" && !seat.store.save_voy("SAVE")) return 20;
        if (action == "delete" && !seat.store.del_voy()) return 21;
        if (action == "open") {
            if (!seat.store.open_voy()) return 22;
            auto& route = seat.est.tmp_est();
            int last = 0;
            for ((void)route.go_top(); !route.eof(); (void)route.skip(1)) {
                const int n = route.get("num_point")->integer();
                if (n <= last) return 23;
                last = n;
            }
        }
        raise_flag(a[0] + "/done-" + mark);
    }
    return 0;
});

int names_count(engine::Table& t, const std::string& prefix) {
    int n = 0;
    const bool points = t.field("cport") != nullptr;
    for ((void)t.go_top(); !t.eof(); (void)t.skip(1))
        n += t.get(points ? "cport" : "ccarg")->text().starts_with(prefix);
    return n;
}

size_t coded_records(const std::string& path) {
    size_t n = 0;
    auto t = open_shared(path);
    for ((void)t->go_top(); !t->eof(); (void)t->skip(1)) n += *t->get_raw("kod_est") != std::string(4, ' ');
    return n;
}

std::vector<std::string> names_and_qty(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(std::to_string(l.num_point) + " " + l.name + " " + std::to_string(l.qty));
    return out;
}

// The stored estimate is one whole save of round `round`, by either seat: its header, its
// route points and cargoes numbered from 1, nothing doubled or left over.
void expect_one_whole_save(const TempDir& dir, const std::string& code, int round, bool or_none = false) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (or_none && stored_headers(dir.str()).empty()) {
        // Deleted last: nothing of it is left in any table.
        EXPECT_TRUE(stored_lines(dir.str(), "estpww.dbf", code).empty());
        EXPECT_TRUE(stored_lines(dir.str(), "estcww.dbf", code).empty());
        return;
    }
    EXPECT_EQ(stored_headers(dir.str()), (std::map<std::string, std::string>{{code, "SHARED"}}));
    auto header = open_shared(dir.file("estvww.dbf"));
    ASSERT_EQ(*header->count(), 1u) << "one header for the code";
    ASSERT_TRUE(header->go_top().is_ok());
    const std::string mark = rtrim(header->get("z_vessel")->text());
    ASSERT_TRUE(mark == "A-" + std::to_string(round) || mark == "B-" + std::to_string(round)) << mark;
    const std::string tag = mark.substr(0, 1);
    for (const auto& [file, count] : {std::pair{std::string("estpww.dbf"), points_for(tag, round)},
                                      std::pair{std::string("estcww.dbf"), cargoes_for(tag, round)}}) {
        SCOPED_TRACE(file);
        const auto lines = stored_lines(dir.str(), file, code);
        std::vector<std::string> got, want;
        for (const auto& l : lines) got.push_back(std::to_string(l.num_point) + " " + l.name);
        for (int i = 1; i <= count; ++i) want.push_back(std::to_string(i) + " " + mark + "-" + std::to_string(i));
        EXPECT_EQ(got, want);
        EXPECT_EQ(*open_shared(dir.file(file))->count(), uint32_t(count)) << "no record left over";
    }
}

TEST(StoreSeats, TwoSeatsSavingTheSameEstimateEndWithOneWholeSave) {
    TempDir dir("seats");
    make_data_dir(dir.str());
    std::string code;
    {
        Seat first(dir.str(), dir.file("tmp0"));
        fill(first.est, "FIRST", {{"P1", "L", 1}, {"P2", "D", 2}, {"P3", "D", 3}, {"P4", "D", 4}}, {{"C1", 1}});
        first.picker.answers = {"    SHARED"};
        ASSERT_TRUE(first.store.save_voy("SAVE_AS"));
        code = first.est.mkod_est;
    }
    // Each round both seats are let go at the same moment.
    const int rounds = 30;
    const int a = start_seat("save-rounds", {dir.str(), dir.file("tmpA"), hex(code), "A", std::to_string(rounds)});
    const int b = start_seat("save-rounds", {dir.str(), dir.file("tmpB"), hex(code), "B", std::to_string(rounds)});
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

TEST(StoreSeats, SavingDeletingAndOpeningOneEstimateAtOnceNeitherHangsNorMixes) {
    TempDir dir("churn");
    make_data_dir(dir.str());
    std::string code;
    {
        Seat first(dir.str(), dir.file("tmp0"));
        fill(first.est, "FIRST", {{"P1", "L", 1}, {"P2", "D", 2}}, {{"C1", 1}});
        first.picker.answers = {"    SHARED"};
        ASSERT_TRUE(first.store.save_voy("SAVE_AS"));
        code = first.est.mkod_est;
    }
    const int rounds = 25;
    struct Role {
        std::string tag, action;
        int pid = 0;
    };
    std::vector<Role> seats = {{"A", "save"}, {"B", "save"}, {"D", "delete"}, {"O", "open"}};
    struct Reap {
        std::vector<Role>& seats;
        ~Reap() {
            for (auto& seat : seats)
                if (seat.pid > 0) (void)wait_seat_for(seat.pid, 0);
        }
    } reap{seats};
    for (auto& seat : seats)
        seat.pid = start_seat("churn", {dir.str(), dir.file("tmp" + seat.tag), hex(code), seat.tag,
                                        seat.action, std::to_string(rounds)});
    for (int round = 1; round <= rounds && !HasFailure(); ++round) {
        const std::string r = std::to_string(round);
        for (const auto& seat : seats)
            ASSERT_TRUE(wait_for_flag(dir.file("ready-" + seat.tag + "-" + r), 30));
        raise_flag(dir.file("go-" + r));
        for (const auto& seat : seats)
            EXPECT_TRUE(wait_for_flag(dir.file("done-" + seat.tag + "-" + r), 30))
                << seat.action << " seat did not finish round " << r;
        expect_one_whole_save(dir, code, round, true);
    }
    for (auto& seat : seats) {
        EXPECT_EQ(wait_seat_for(seat.pid, 30), 0) << seat.action << " seat";
        seat.pid = 0;
    }
}

// The stored tables opened straight through a fault-injecting file system (one that kills
// the seat at its Nth change, or one whose hooks stop it at a point of a race); locks and
// appends as the access layer takes them, without a person to ask.
struct DirectSource : estimate::TableSource {
    DirectSource(std::string dir, engine::FileSystem& fs) : dir(std::move(dir)), fs(fs) {}
    std::string dir;
    engine::FileSystem& fs;
    double retry = 30;  // seconds a refused open or lock is tried again
    estimate::TablePtr open(const std::string& logical, bool exclusive) override {
        const auto entry = *data::catalogue_entry(logical);
        engine::OpenOptions o;
        o.mode = exclusive ? engine::OpenMode::exclusive : engine::OpenMode::shared;
        o.retry_seconds = retry;
        o.fs = &fs;
        auto t = engine::Table::open(dir + "/" + entry.file, o);
        if (!t || !(*t)->set_order(entry.primary_tag()->name))
            return estimate::TablePtr(nullptr, [](engine::Table*) {});
        return estimate::TablePtr(t->release(), [](engine::Table* p) { delete p; });
    }
    bool rec_lock(engine::Table& t) override { return t.lock_record().is_ok(); }
    bool add_rec(engine::Table& t) override { return t.append_blank().is_ok(); }
    bool add_rec(engine::Table& t, const engine::Table::NewRecord& r) override { return t.append(r).is_ok(); }
};

// Old and new shapes of the estimate in the crash loop: a line's name tells whose it is.
std::vector<Point> shaped_points(const std::string& tag, int n) {
    std::vector<Point> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(
            {tag + "-" + std::to_string(i), i == 1 ? "L" : "D", (tag == "OLD" ? 100.0 : 0.0) + i});
    return out;
}
std::vector<Cargo> shaped_cargoes(const std::string& tag, int n) {
    std::vector<Cargo> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({tag + "-" + std::to_string(i), (tag == "OLD" ? 100.0 : 0.0) + i});
    return out;
}

// save-dying DIR TMP CODE N POINTS CARGOES: saves the estimate CODE with POINTS route
// points and CARGOES cargoes named NEW-i, killed at its Nth change of a file.
RegisterRole save_dying("save-dying", [](const std::vector<std::string>& a) {
    Seat seat(a[0], a[1]);
    fill(seat.est, "NEW", shaped_points("NEW", std::stoi(a[4])),
         shaped_cargoes("NEW", std::stoi(a[5])));
    seat.est.mkod_est = unhex(a[2]);
    seat.est.mname_est = "DYING";
    enginetest::FaultFs fs(std::stol(a[3]), enginetest::FaultFs::Mode::kill);
    DirectSource source(a[0], fs);
    estimate::EstimateStore store(seat.est, source, seat.picker, {});
    return store.save_voy("SAVE") ? 0 : 20;
});

TEST(StoreSeats, ASeatKilledInTheMiddleOfASaveLeavesAReadableEstimate) {
    TempDir dir("dying");
    namespace fs = std::filesystem;
    const std::string pristine = dir.file("pristine");
    fs::create_directories(pristine);
    make_data_dir(pristine);
    std::string code, neighbour;
    {
        Seat seat(pristine, dir.file("tmp0"));
        fill(seat.est, "NEXT DOOR", shaped_points("NEXT", 4), shaped_cargoes("NEXT", 2));
        seat.picker.answers = {"    NEXT DOOR"};
        ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
        neighbour = seat.est.mkod_est;
        fill(seat.est, "OLD", shaped_points("OLD", 5), shaped_cargoes("OLD", 2));
        seat.picker.answers = {"    DYING"};
        ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
        code = seat.est.mkod_est;
    }
    const auto next_points = stored_lines(pristine, "estpww.dbf", neighbour);
    const auto next_cargoes = stored_lines(pristine, "estcww.dbf", neighbour);

    struct Shape {
        int points, cargoes;
    };
    // A killed seat's last write reaches the file whole or not at all; a write torn inside
    // one record (a power cut) is beyond what a save can mend.
    for (const Shape shape : {Shape{3, 1}, Shape{8, 3}}) {
        bool through = false;
        for (long n = 1; !through && n < 2000 && !HasFailure(); ++n) {
            const std::string when = "killed at change " + std::to_string(n) + ", saving " +
                                     std::to_string(shape.points) + " points over 5";
            SCOPED_TRACE(when);
            const std::string work = dir.file("work");
            fs::remove_all(work);
            fs::copy(pristine, work);
            const int seat = start_seat(
                "save-dying", {work, dir.file("tmpD"), hex(code), std::to_string(n),
                               std::to_string(shape.points), std::to_string(shape.cargoes)});
            const int exit = wait_seat_for(seat, 30);
            ASSERT_TRUE(exit == 0 || exit == 128 + SIGKILL) << "the seat ended with " << exit;
            through = exit == 0;

            // Another seat opens what is left: one header, lines numbered 1, 2, ...,
            // each whole, of the old save or the new.
            Seat reader(work, dir.file("tmpR"));
            reader.picker.answers = {code + "DYING"};
            ASSERT_TRUE(reader.store.open_voy());
            auto headers = open_shared(work + "/estvww.dbf");
            ASSERT_TRUE(headers->set_order("kod_est").is_ok());
            ASSERT_TRUE(*headers->seek(code));
            ASSERT_TRUE(headers->skip(1).is_ok());
            EXPECT_TRUE(headers->eof() || *headers->get_raw("kod_est") != code) << "one header";
            for (auto* table : {&reader.est.tmp_est(), &reader.est.tmp_cargo()}) {
                const bool points = table == &reader.est.tmp_est();
                int expected = 0;
                for ((void)table->go_top(); !table->eof(); (void)table->skip(1)) {
                    const int num = table->get("num_point")->integer();
                    const std::string name = rtrim(table->get(points ? "cport" : "ccarg")->text());
                    const double qty = table->get(points ? "qty" : "cqty")->number();
                    EXPECT_EQ(num, ++expected) << name;
                    EXPECT_TRUE((name == "OLD-" + std::to_string(num) && qty == 100 + num) ||
                                (name == "NEW-" + std::to_string(num) && qty == num))
                        << num << " " << name << " " << qty;
                }
                EXPECT_GE(expected, 1);
            }
            if (through) {
                EXPECT_EQ(names_count(reader.est.tmp_est(), "NEW-"), shape.points);
                EXPECT_EQ(names_count(reader.est.tmp_cargo(), "NEW-"), shape.cargoes);
            }
            EXPECT_EQ(names_and_qty(stored_lines(work, "estpww.dbf", neighbour)),
                      names_and_qty(next_points));
            EXPECT_EQ(names_and_qty(stored_lines(work, "estcww.dbf", neighbour)),
                      names_and_qty(next_cargoes));

            // Nothing is left locked: the next save stores the estimate whole.
            fill(reader.est, "AGAIN", shaped_points("NEW", 6), shaped_cargoes("NEW", 2));
            ASSERT_TRUE(reader.store.save_voy("SAVE"));
            EXPECT_EQ(stored_lines(work, "estpww.dbf", code).size(), 6u);
            EXPECT_EQ(stored_lines(work, "estcww.dbf", code).size(), 2u);
            // A seat killed between an append and its first write leaves a blank
            // record, of no estimate; none with a code is left over.
            EXPECT_EQ(coded_records(work + "/estpww.dbf"), 6u + next_points.size());
            EXPECT_EQ(coded_records(work + "/estcww.dbf"), 2u + next_cargoes.size());
        }
        EXPECT_TRUE(through);
    }
}

// Reads take no lock, so another seat may save the estimate twice while this seat walks
// its route points. The reader is stopped when it has read point 2 and is about to move
// on; the other seat saves the estimate with one point (points 2 and 3 go) and then with
// three (2 and 3 come back as new records, behind the reader's place in the key order).
// The reader then meets point 2 once more and must pass over it: 1, 2, 3, each once.
TEST(StoreSeats, OpenReadsEachPointNumberOnceWhileAnotherSeatSavesTwice) {
    TempDir dir("reread");
    make_data_dir(dir.str());
    Seat writer(dir.str(), dir.file("tmpW"));
    fill(writer.est, "FIRST", {{"P1", "L", 1}, {"P2", "D", 2}, {"P3", "D", 3}}, {{"C1", 1}});
    writer.picker.answers = {"    SHARED"};
    ASSERT_TRUE(writer.store.save_voy("SAVE_AS"));
    const std::string code = writer.est.mkod_est;
    const auto stored = stored_lines(dir.str(), "estpww.dbf", code);
    ASSERT_EQ(stored.size(), 3u);

    // Where point 2's record begins in the file: header length and record length from
    // the table's header.
    const std::string points = dir.file("estpww.dbf");
    std::string head(12, '\0');
    std::ifstream(points, std::ios::binary).read(head.data(), 12);
    auto u16 = [&](size_t at) { return uint64_t(uint8_t(head[at])) | uint64_t(uint8_t(head[at + 1])) << 8; };
    const uint64_t second = u16(8) + (stored[1].recno - 1) * u16(10);

    enginetest::FaultFs fs;
    bool read_second = false, saved = false;
    fs.after = [&](const enginetest::FaultFs::Call& c, const engine::Status&) {
        if (c.kind == enginetest::FaultFs::Call::Kind::read && c.path == points && c.offset == second)
            read_second = true;
    };
    fs.before = [&](const enginetest::FaultFs::Call& c) {
        if (saved || !read_second || c.kind != enginetest::FaultFs::Call::Kind::lock || c.path != points) return;
        saved = true;
        fill(writer.est, "ONE", {{"N1", "L", 1}}, {{"C1", 1}});
        EXPECT_TRUE(writer.store.save_voy("SAVE"));
        fill(writer.est, "THREE", {{"T1", "L", 1}, {"T2", "D", 2}, {"T3", "D", 3}}, {{"C1", 1}});
        EXPECT_TRUE(writer.store.save_voy("SAVE"));
    };
    Seat reader(dir.str(), dir.file("tmpR"));
    DirectSource source(dir.str(), fs);
    estimate::EstimateStore store(reader.est, source, reader.picker, {});
    reader.picker.answers = {code + "SHARED"};
    ASSERT_TRUE(store.open_voy());
    EXPECT_TRUE(saved) << "the reader was stopped after point 2";

    std::vector<int> numbers;
    auto& route = reader.est.tmp_est();
    for ((void)route.go_top(); !route.eof(); (void)route.skip(1)) {
        auto n = route.get("num_point");
        ASSERT_TRUE(n) << n.status().message();
        numbers.push_back(n->integer());
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
}

// A seat whose save or open fails on the way, its tables reached straight (a lock another
// seat holds is refused at once, and the file system can refuse a read): the failure is
// said once, and nothing is stored or changed.
class StoreFailures : public ::testing::Test {
protected:
    void SetUp() override {
        fill(seat.est, "KEPT", {{"K1", "L", 1}, {"K2", "D", 2}, {"K3", "D", 3}}, {{"C1", 1}});
        seat.picker.answers = {"    KEPT"};
        ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
        kept = seat.est.mkod_est;
        source.retry = 0;
        seat.ui.events.clear();
    }
    std::string bytes(const std::string& file) {
        std::ifstream in(dir.file(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> messages() { return seat.ui.texts(data::testing::FakeInteraction::Kind::message); }

    // Laid out before the seat starts on it.
    struct LaidOut : TempDir {
        LaidOut() : TempDir("failures") { make_data_dir(str()); }
    } dir;
    Seat seat{dir.str(), dir.file("tmp")};
    std::string kept;
    enginetest::FaultFs fs;
    DirectSource source{dir.str(), fs};
    const std::string new_code = std::string("\x0F\x0F\x0F\x30", 4);
    estimate::EstimateStore store{seat.est, source, seat.picker, [this](const std::string&) { return new_code; }};
};

TEST_F(StoreFailures, ASaveAsWhoseHeaderCannotBeAppendedStoresNothing) {
    auto other = open_shared(dir.file("estvww.dbf"));
    ASSERT_TRUE(other->lock_header().is_ok());
    const std::string points = bytes("estpww.dbf"), headers = bytes("estvww.dbf");
    fill(seat.est, "NEVER", {{"N1", "L", 1}, {"N2", "D", 2}}, {{"C1", 1}});
    seat.picker.answers = {"    NEVER"};
    EXPECT_FALSE(store.save_voy("SAVE_AS"));
    EXPECT_EQ(messages(), std::vector<std::string>{"Voyage NEVER Can't Be Saved"});
    EXPECT_EQ(seat.est.mkod_est, kept) << "the estimate keeps its code";
    EXPECT_EQ(bytes("estvww.dbf"), headers);
    EXPECT_EQ(bytes("estpww.dbf"), points);
}

TEST_F(StoreFailures, ASaveWhoseHeaderIsHeldByAnotherSeatWritesNoLine) {
    auto other = open_shared(dir.file("estvww.dbf"));
    ASSERT_TRUE(other->set_order("kod_est").is_ok());
    ASSERT_TRUE(*other->seek(kept));
    ASSERT_TRUE(other->lock_record().is_ok());
    const std::string points = bytes("estpww.dbf"), cargoes = bytes("estcww.dbf"), headers = bytes("estvww.dbf");
    fill(seat.est, "KEPT", {{"X1", "L", 1}}, {{"X", 2}, {"Y", 3}});
    EXPECT_FALSE(store.save_voy("SAVE"));
    EXPECT_EQ(messages(), std::vector<std::string>{"Voyage KEPT Can't Be Saved"});
    EXPECT_EQ(bytes("estvww.dbf"), headers);
    EXPECT_EQ(bytes("estpww.dbf"), points);
    EXPECT_EQ(bytes("estcww.dbf"), cargoes);
}

// The estimate was deleted at another seat: its header is made again under the headers
// table's header lock (byte 0x7FFFFFFE of the table file), which this seat's first try
// cannot have. The save says so and makes neither a header nor a line.
TEST_F(StoreFailures, ASaveThatCannotTakeTheHeadersLockMakesNoHeader) {
    {
        auto other = open_shared(dir.file("estvww.dbf"));
        ASSERT_TRUE(other->set_order("kod_est").is_ok());
        ASSERT_TRUE(*other->seek(kept));
        ASSERT_TRUE(other->lock_record().is_ok());
        ASSERT_TRUE(other->delete_record().is_ok());
    }
    const std::string headers = dir.file("estvww.dbf");
    int refused = 0;
    fs.refuse = [&](const enginetest::FaultFs::Call& c) {
        return c.kind == enginetest::FaultFs::Call::Kind::lock && c.path == headers && c.offset == 0x7FFFFFFEu &&
               refused++ == 0;
    };
    const std::string points = bytes("estpww.dbf"), before = bytes("estvww.dbf");
    fill(seat.est, "KEPT", {{"X1", "L", 1}}, {{"X", 2}});
    EXPECT_FALSE(store.save_voy("SAVE"));
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Voyage KEPT Can't Be Saved: ", 0), 0u) << shown[0];
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(bytes("estvww.dbf"), before);
    EXPECT_EQ(bytes("estpww.dbf"), points);
}

// A route point that cannot be read: the open says so and the estimate on the screen stays
// as it was, rather than opening a route that stops short.
TEST_F(StoreFailures, AnOpenThatCannotReadAPointLeavesTheCurrentEstimateAlone) {
    const auto stored = stored_lines(dir.str(), "estpww.dbf", kept);
    ASSERT_EQ(stored.size(), 3u);
    std::string head(12, '\0');
    std::ifstream(dir.file("estpww.dbf"), std::ios::binary).read(head.data(), 12);
    auto u16 = [&](size_t at) { return uint64_t(uint8_t(head[at])) | uint64_t(uint8_t(head[at + 1])) << 8; };
    const uint64_t second = u16(8) + (stored[1].recno - 1) * u16(10);
    const std::string points = dir.file("estpww.dbf");
    fs.refuse = [&](const enginetest::FaultFs::Call& c) {
        return c.kind == enginetest::FaultFs::Call::Kind::read && c.path == points && c.offset == second;
    };
    fill(seat.est, "ON SCREEN", {{"S1", "L", 1}}, {{"S", 1}});
    seat.est.mkod_est = new_code;
    seat.picker.answers = {kept + "KEPT"};
    EXPECT_FALSE(store.open_voy());
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Voyage Can't Be Opened: ", 0), 0u) << shown[0];
    EXPECT_EQ(seat.est.mkod_est, new_code);
    EXPECT_EQ(rtrim(seat.est.voy.text("z_vessel")), "ON SCREEN");
    auto& route = seat.est.tmp_est();
    ASSERT_TRUE(route.go_top().is_ok());
    EXPECT_EQ(rtrim(route.get("cport")->text()), "S1");
    EXPECT_EQ(*route.count(), 1u);
}

TEST(StoreSeats, DeleteWhileAnotherSeatHasATableOpenHidesAtOnceAndPacksLater) {
    TempDir dir("delete");
    make_data_dir(dir.str());
    Seat seat(dir.str(), dir.file("tmp"));
    pace(seat);
    fill(seat.est, "KEEP", {{"K1", "L", 1}, {"K2", "D", 2}}, {{"C", 1}});
    seat.picker.answers = {"    KEEP"};
    ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
    const std::string keep = seat.est.mkod_est;
    fill(seat.est, "GO", {{"G1", "L", 1}, {"G2", "D", 2}, {"G3", "D", 3}}, {{"C", 1}});
    seat.picker.answers = {"    GO"};
    ASSERT_TRUE(seat.store.save_voy("SAVE_AS"));
    const std::string doomed = seat.est.mkod_est;

    const int holder = start_seat("hold-open", {dir.str(), "estpww.dbf"});
    ASSERT_TRUE(wait_for_flag(dir.file("holding")));

    const std::string points = dir.file("estpww.dbf");
    bool looked = false;
    seat.ui.on_wait = [&](int) {
        if (looked) return;
        looked = true;
        // The seat waits for the route points table; the deleted records are gone from
        // every read already, though still in the file.
        EXPECT_EQ(seat.ui.notice(), "Waiting File " + points + " ... To Cancel Press <ESC> ...");
        EXPECT_TRUE(stored_lines(dir.str(), "estpww.dbf", doomed).empty());
        EXPECT_EQ(stored_lines(dir.str(), "estpww.dbf", keep).size(), 2u);
        EXPECT_EQ(open_shared(points)->record_count(), 5u);
        EXPECT_TRUE(stored_lines(dir.str(), "estcww.dbf", doomed).empty());
        EXPECT_EQ(stored_headers(dir.str()).size(), 1u);
        raise_flag(dir.file("release"));
    };
    seat.picker.answers = {doomed + "GO"};
    seat.ui.answers = {data::Answer::yes, data::Answer::ok};
    ASSERT_TRUE(seat.store.del_voy());
    EXPECT_TRUE(looked) << "the pack waited for the other seat";
    EXPECT_EQ(wait_seat(holder), 0);

    EXPECT_EQ(open_shared(points)->record_count(), 2u) << "packed once the other seat closed it";
    EXPECT_EQ(open_shared(dir.file("estvww.dbf"))->record_count(), 1u);
    ASSERT_NE(seat.ui.last_message(), nullptr);
    EXPECT_EQ(seat.ui.last_message()->text, "Voyage GO Was Deleted... ");
}

}  // namespace
