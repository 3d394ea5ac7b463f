// The scripted fake that every layer's tests use in place of the person at the screen.

#include <gtest/gtest.h>

#include "data/testing/fake_interaction.h"

namespace {

using data::testing::FakeInteraction;

TEST(FakeInteraction, AnswersFromItsScriptAndRecordsEverything) {
    FakeInteraction ui;
    // message and ask take their answers from this one queue, in the order of the calls.
    ui.answers = {data::Answer::no, data::Answer::retry, data::Answer::yes};
    ui.keys = {data::Key::none, data::Key::esc};
    // The script says to save, but the request below does not offer it, so the fake must turn the
    // flag off.
    ui.rates = {{0.0000393, true}};
    ui.distances = {{123456, true}, {2150.4, false}};
    int waits_seen = 0;
    ui.on_wait = [&](int n) { waits_seen = n; };

    EXPECT_EQ(ui.message("Q1", data::Buttons::yes_no, data::Icon::question, "Kovran"), data::Answer::no);
    ui.show_notice("N");
    EXPECT_EQ(ui.notice(), "N");
    EXPECT_EQ(ui.wait_key(1), data::Key::none);
    // A timed notice takes its key from the same script as wait_key and also counts as a wait.
    EXPECT_EQ(ui.wait_notice("W", 2), data::Key::esc);
    EXPECT_EQ(ui.last_key(), data::Key::esc);
    // Reading the last key clears it, so one Esc cannot be acted on twice.
    EXPECT_EQ(ui.last_key(), data::Key::none);
    ui.clear_notice();
    EXPECT_EQ(ui.notice(), "");
    EXPECT_EQ(ui.message("Q2", data::Buttons::retry_cancel, data::Icon::stop, "Kovran"), data::Answer::retry);
    EXPECT_EQ(ui.ask(data::quit_question()), data::Answer::yes);
    const auto rate = ui.ask_rate({"EUR", "USD", {}, 1.07, {}, false});
    EXPECT_EQ(rate.rate, 0.0000393);
    EXPECT_FALSE(rate.save) << "SAVE was not offered";
    // What the five-digit box cannot hold is no distance; whole miles otherwise.
    EXPECT_EQ(ui.ask_distance({}).miles, 0);
    // 2150.4 is cut to 2150, while 123456 above has six digits and gives 0.
    EXPECT_EQ(ui.ask_distance({}).miles, 2150);
    ASSERT_EQ(ui.rate_requests.size(), 1u);
    EXPECT_EQ(ui.rate_requests[0].currency, "EUR");

    EXPECT_EQ(waits_seen, 2);
    // A question put through ask is recorded as a message too, so tests can count both kinds
    // together.
    EXPECT_EQ(ui.texts(FakeInteraction::Kind::message),
              (std::vector<std::string>{"Q1", "Q2", data::kQuitQuestion}));
    ASSERT_NE(ui.last_message(), nullptr);
    EXPECT_EQ(ui.last_message()->topic, data::Topic::quit);
    EXPECT_EQ(ui.count(FakeInteraction::Kind::wait_key), 1);
}

TEST(FakeInteraction, UnscriptedQuestionsAndEndingTheProgramThrow) {
    FakeInteraction ui;
    // A question that the test did not foresee fails loudly instead of getting a made-up answer.
    EXPECT_THROW(ui.message("?", data::Buttons::yes_no, data::Icon::question, "Kovran"),
                 data::testing::UnscriptedQuestion);
    EXPECT_THROW(ui.ask_rate({}), data::testing::UnscriptedQuestion);
    EXPECT_THROW(ui.ask_distance({}), data::testing::UnscriptedQuestion);
    // The default answer steps in once the script is empty.
    ui.default_answer = data::Answer::yes;
    EXPECT_EQ(ui.message("?", data::Buttons::yes_no, data::Icon::question, "Kovran"), data::Answer::yes);
    EXPECT_THROW(ui.end_program(), data::testing::ProgramEnded);
    // The event is recorded before the exception is thrown, so it can still be counted afterwards.
    EXPECT_EQ(ui.count(FakeInteraction::Kind::end_program), 1);
}

}  // namespace
