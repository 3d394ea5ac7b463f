// Counters that issue codes, temporary names and the code-page mark.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/access.h"
#include "data/layouts.h"
#include "data/testing/fake_interaction.h"
#include "access_fixture.h"
#include "support/data_directory.h"
#include "support/seats.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using data::testing::FakeInteraction;
using data::testing::ProgramEnded;

// Builds a code from byte values. Those above 127 keep their bits in a char even where char is
// signed, so 255 is the highest byte of a code and not -1.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The usable bytes run from 15 to 255 without 32, 34 and 39. Past 255 a position goes back to 15
// and the one to its left moves on.
TEST(NextCode, SuccessorsSkipBlankQuoteAndApostropheAndCarryLeftwards) {
    struct Case {
        std::string from, to;
    };
    // For example, 31 is followed by 33 because 32 is the blank. The skip also holds for a carry:
    // in 15, 31, 255 the last byte returns to 15 and the 31 becomes 33.
    const Case cases[] = {
        {bytes({15, 15, 15, 15}), bytes({15, 15, 15, 16})},
        {bytes({15, 15, 15, 16}), bytes({15, 15, 15, 17})},
        {bytes({15, 15, 15, 31}), bytes({15, 15, 15, 33})},
        {bytes({15, 15, 15, 33}), bytes({15, 15, 15, 35})},
        {bytes({15, 15, 15, 38}), bytes({15, 15, 15, 40})},
        {bytes({15, 15, 15, 254}), bytes({15, 15, 15, 255})},
        {bytes({15, 15, 15, 255}), bytes({15, 15, 16, 15})},
        {bytes({15, 15, 31, 255}), bytes({15, 15, 33, 15})},
        {bytes({15, 255, 255, 255}), bytes({16, 15, 15, 15})},
        {bytes({'A', 'B', 'C', 'D'}), bytes({'A', 'B', 'C', 'E'})},
    };
    for (const auto& c : cases) {
        // next_code changes its argument in place, so it works on a copy of the table entry.
        std::string code = c.from;
        ASSERT_TRUE(data::next_code(code));
        EXPECT_EQ(code, c.to);
    }
    std::string full = bytes({255, 255, 255, 255});
    // With every position at 255 there is nothing left to carry into, and the function reports
    // this by returning false.
    EXPECT_FALSE(data::next_code(full));
}

// The helpers open ACC_INF directly through the engine, apart from the workspace, so they see what
// is stored in the file and can act as another seat.
struct Counters : datatest::AccessTest {
    // The codes stored for a counter, one for each of its records.
    std::vector<std::string> stored_all(const std::string& counter) {
        std::vector<std::string> codes;
        auto t = engine::Table::open(dir.file("ACC_INF.DBF"));
        if (!t) {
            // ADD_FAILURE is used because the ASSERT macros need a function that returns nothing.
            ADD_FAILURE() << t.status().message();
            return codes;
        }
        for (auto st = (*t)->go_top(); st && !(*t)->eof(); st = (*t)->skip(1)) {
            // The field is padded with blanks to its width, and they must go before the name is
            // compared.
            std::string name = (*(*t)->get("typ_inf")).text();
            while (!name.empty() && name.back() == ' ') name.pop_back();
            // A code is read as raw bytes, since its values are not text and must not pass through
            // a character conversion.
            if (name == counter) codes.push_back(*(*t)->get_raw("cur_key"));
        }
        return codes;
    }
    std::string stored(const std::string& counter) {
        const auto codes = stored_all(counter);
        return codes.empty() ? "<none>" : codes.front();
    }
    // Always appends. Calling it for a counter that already has a record would give that counter a
    // second one.
    void store(const std::string& counter, const std::string& code) {
        auto t = engine::Table::open(dir.file("ACC_INF.DBF"));
        ASSERT_TRUE(t);
        ASSERT_TRUE((*t)->append_blank());
        ASSERT_TRUE((*t)->replace("typ_inf", engine::Value(counter)));
        ASSERT_TRUE((*t)->replace_raw("cur_key", code));
    }
};

TEST_F(Counters, ANewCounterStartsAtItsFirstCodeAndEachCallTakesTheNext) {
    // A new counter issues 15, 15, 15, 16 first; the code with 15 in all four places is not given
    // out.
    EXPECT_EQ(access.new_name("ESTP"), bytes({15, 15, 15, 16}));
    EXPECT_EQ(access.new_name("ESTP"), bytes({15, 15, 15, 17}));
    EXPECT_EQ(access.new_name("PORT"), bytes({15, 15, 15, 16}));
    // The record keeps the code issued last, not the next free one. The second counter below does
    // not disturb it.
    EXPECT_EQ(stored("ESTP"), bytes({15, 15, 15, 17}));
    EXPECT_EQ(stored("PORT"), bytes({15, 15, 15, 16}));
    // ACC_INF is closed again and nothing was shown.
    EXPECT_EQ(ws.table("ACC_INF"), nullptr);
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(Counters, TheCurrentAreaIsSelectedAgainAfterwards) {
    ASSERT_EQ(access.opn_basa("PORTS"), "PORTS");
    const int area = ws.selected();
    (void)access.new_name("PORT");
    // new_name opens ACC_INF in the workspace for its own use, and callers rely on their area
    // being selected again.
    EXPECT_EQ(ws.selected(), area);
}

TEST_F(Counters, AnOverflowIsToldAndEndsTheProgramWithoutWriting) {
    store("CARG", bytes({255, 255, 255, 255}));
    // The exception comes before any code is returned, so no caller can go on with a code that was
    // used before.
    EXPECT_THROW(access.new_name("CARG"), ProgramEnded);
    ASSERT_NE(ui.last_message(), nullptr);
    EXPECT_EQ(ui.last_message()->text, " Counter <CARG> Overflow !!!! ");
    EXPECT_EQ(ui.last_message()->icon, data::Icon::stop);
    EXPECT_EQ(ui.last_message()->buttons, data::Buttons::ok);
    // The stored code must not wrap round, or the next run would start issuing old codes again.
    EXPECT_EQ(stored("CARG"), bytes({255, 255, 255, 255}));
}

TEST_F(Counters, AMissingCountersTableIsAskedForUntilItIsBack) {
    fs::rename(dir.file("ACC_INF.DBF"), dir.file("saved.dbf"));
    // The person answers No twice; the file is back after the second.
    struct Restoring : FakeInteraction {
        // Must be set before the first question: calling an empty std::function throws.
        std::function<void()> after_answer;
        data::Answer ask(const data::Question& q) override {
            // The base class goes first, so the message is already recorded when after_answer
            // counts the messages.
            data::Answer a = FakeInteraction::ask(q);
            after_answer();
            return a;
        }
    } person;
    person.answers = {data::Answer::no, data::Answer::no};
    person.after_answer = [&] {
        // The first No finds the table still missing and leads to a second question. During the
        // second the file comes back, and the next look succeeds.
        if (person.count(FakeInteraction::Kind::message) == 2) fs::rename(dir.file("saved.dbf"), dir.file("ACC_INF.DBF"));
    };
    // A separate access object sends the questions to this person instead of the fixture's ui.
    data::TableAccess seat(ws, person, dir.str());
    EXPECT_EQ(seat.new_name("ESMT"), bytes({15, 15, 15, 16}));
    EXPECT_EQ(person.texts(FakeInteraction::Kind::message),
              std::vector<std::string>(2, dir.file("ACC_INF.DBF") + " Not Found ... Quit ? "));
    ASSERT_NE(person.last_message(), nullptr);
    EXPECT_EQ(person.last_message()->topic, data::Topic::table_missing_quit);
}

TEST_F(Counters, ADamagedCountersTableIsToldAndGivesNoCode) {
    {
        std::ofstream f(dir.file("ACC_INF.DBF"), std::ios::binary | std::ios::trunc);
        f << "not a table at all";
    }
    // An empty answer means no code. Unlike an absent table, a damaged one is not asked about
    // again and again.
    EXPECT_EQ(access.new_name("ESTP"), "");
    EXPECT_EQ(ui.texts(FakeInteraction::Kind::wait_notice).back(), dir.file("ACC_INF.DBF") + " Can't Be Used ...");
    EXPECT_EQ(ui.count(FakeInteraction::Kind::message), 0) << "no quit question for a file that is there";
    EXPECT_EQ(ws.table("ACC_INF"), nullptr);
}

// Another seat makes the counter's first record after this seat's first look found none
// and while it waits for the header lock: the look again under the lock finds that
// record, and this seat takes its next code instead of making a second record that
// would issue the same codes again.
TEST_F(Counters, AFirstRecordMadeMeanwhileByAnotherSeatIsFoundUnderTheHeaderLock) {
    auto other = engine::Table::open(dir.file("ACC_INF.DBF"));
    ASSERT_TRUE(other);
    // The other seat holds the header, so new_name cannot append the first record at once and has
    // to wait.
    ASSERT_TRUE((*other)->lock_header());
    ui.on_wait = [&](int n) {
        // Only the first wait may act; a later one would append a second record for the same
        // counter.
        if (n != 1) return;
        // Shows that the record really does not exist until this moment, so the first look cannot
        // have found it.
        EXPECT_EQ(stored_all("ESTP").size(), 0u);
        EXPECT_TRUE((*other)->append_blank());
        EXPECT_TRUE((*other)->replace("typ_inf", engine::Value("ESTP")));
        EXPECT_TRUE((*other)->replace_raw("cur_key", bytes({15, 15, 15, 16})));
        // Releasing the header last makes the finished record visible before new_name can get the
        // lock.
        EXPECT_TRUE((*other)->unlock());
    };
    // The other seat has taken 16, so this one must get 17. Returning 16 would mean that the
    // second look was left out.
    EXPECT_EQ(access.new_name("ESTP"), bytes({15, 15, 15, 17}));
    EXPECT_EQ(ui.waits(), 1) << "the seat waited for the header once";
    EXPECT_EQ(stored_all("ESTP"), std::vector<std::string>{bytes({15, 15, 15, 17})}) << "one record of the counter";
}

TEST(NameTmp, SevenDigitsOfTheTimeOfDay) {
    struct Case {
        double seconds;
        const char* name;
    };
    // The name is the hundredths of a second since midnight, padded with zeros: 37805.25 gives
    // 3780525. The last moment of the day gives 8639999, so seven digits are enough.
    const Case cases[] = {
        {5.5, "0000550"}, {37805.25, "3780525"}, {0, "0000000"}, {86399.99, "8639999"}, {59.07, "0005907"},
    };
    for (const auto& c : cases) EXPECT_EQ(data::NAME_TMP_at(c.seconds), c.name) << c.seconds;
    // The real clock cannot be predicted, so only the length and the digits are checked.
    std::string now = data::NAME_TMP();
    ASSERT_EQ(now.size(), 7u);
    EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
}

TEST(Cpzero, ResetsTheMarkOfATableAndRefusesOtherFiles) {
    testsupport::TempDir dir;
    const std::string table = dir.file("estvww.dbf");
    const auto layout = *data::catalogue_entry("ESTVOY");
    ASSERT_TRUE(engine::Table::create(table, layout.fields, layout.tags));
    auto read_all = [](const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    std::string before = read_all(table);
    // Byte 29 of the header holds the mark. It must not be zero beforehand, or the reset would
    // prove nothing. The cast is needed because a signed char would compare as a negative number.
    ASSERT_EQ(static_cast<unsigned char>(before[29]), 0xC9);
    FakeInteraction ui;
    EXPECT_TRUE(data::CPZERO(table, 0, ui));
    std::string after = read_all(table);
    EXPECT_EQ(after[29], 0);
    // Putting the old mark back in the copy lets one comparison cover every other byte of the
    // file.
    after[29] = before[29];
    EXPECT_EQ(after, before);  // nothing else changed
    EXPECT_TRUE(ui.events.empty());

    struct Case {
        const char* name;
        std::string content;
    };
    std::string memo(32, '\0');
    memo[0] = static_cast<char>(139);
    std::string memo2(32, '\0');
    memo2[0] = static_cast<char>(203);
    std::string reserved(32, '\0');
    reserved[0] = 0x30;
    reserved[30] = 1;
    // Three of the files are long enough but are refused for their header bytes; the last has only
    // three bytes and does not even reach the mark.
    const Case cases[] = {{"memo.dbf", memo}, {"memo2.dbf", memo2}, {"reserved.dbf", reserved}, {"short.dbf", "abc"}};
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before CPZERO reads it.
        std::ofstream(dir.file(c.name), std::ios::binary) << c.content;
        FakeInteraction u;
        EXPECT_FALSE(data::CPZERO(dir.file(c.name), 0, u));
        EXPECT_EQ(u.texts(FakeInteraction::Kind::wait_notice),
                  (std::vector<std::string>{dir.file(c.name) + ": NON DBF <<CPZERO>>"}));
        // A refused file must stay exactly as it was.
        EXPECT_EQ(read_all(dir.file(c.name)), c.content);
    }
    FakeInteraction u;
    // A file that does not exist also gives false, but without a notice, so the caller has only
    // the result to go by.
    EXPECT_FALSE(data::CPZERO(dir.file("missing.dbf"), 0, u));
    EXPECT_TRUE(u.events.empty());
}

}  // namespace
