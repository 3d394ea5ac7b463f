// The scripted fake that every layer's tests use in place of the person at the screen.

#include <gtest/gtest.h>

#include "data/testing/fake_interaction.h"

namespace {

using data::testing::FakeInteraction;

TEST(FakeInteraction, AnswersFromItsScriptAndRecordsEverything) {
    FakeInteraction ui;
    ui.answers = {data::Answer::no, data::Answer::retry};
    ui.keys = {data::Key::none, data::Key::esc};
    ui.numbers = {{12.5, true}};
    int waits_seen = 0;
    ui.on_wait = [&](int n) { waits_seen = n; };

    EXPECT_EQ(ui.message("Q1", data::Buttons::yes_no, data::Icon::question, "Kovran"), data::Answer::no);
    ui.show_notice("N");
    EXPECT_EQ(ui.notice(), "N");
    EXPECT_EQ(ui.wait_key(1), data::Key::none);
    EXPECT_EQ(ui.wait_notice("W", 2), data::Key::esc);
    EXPECT_EQ(ui.last_key(), data::Key::esc);
    EXPECT_EQ(ui.last_key(), data::Key::none);
    ui.clear_notice();
    EXPECT_EQ(ui.notice(), "");
    EXPECT_EQ(ui.message("Q2", data::Buttons::retry_cancel, data::Icon::stop, "Kovran"), data::Answer::retry);
    auto n = ui.ask_number("Rate", "USD", 1.0);
    EXPECT_EQ(n.value, 12.5);
    EXPECT_TRUE(n.save);

    EXPECT_EQ(waits_seen, 2);
    EXPECT_EQ(ui.texts(FakeInteraction::Kind::message), (std::vector<std::string>{"Q1", "Q2"}));
    EXPECT_EQ(ui.count(FakeInteraction::Kind::wait_key), 1);
    EXPECT_EQ(ui.last_message()->icon, data::Icon::stop);
}

TEST(FakeInteraction, UnscriptedQuestionsAndEndingTheProgramThrow) {
    FakeInteraction ui;
    EXPECT_THROW(ui.message("?", data::Buttons::yes_no, data::Icon::question, "Kovran"),
                 data::testing::UnscriptedQuestion);
    EXPECT_THROW(ui.ask_number("c", "p", 0), data::testing::UnscriptedQuestion);
    ui.default_answer = data::Answer::yes;
    EXPECT_EQ(ui.message("?", data::Buttons::yes_no, data::Icon::question, "Kovran"), data::Answer::yes);
    EXPECT_THROW(ui.end_program(), data::testing::ProgramEnded);
    EXPECT_EQ(ui.count(FakeInteraction::Kind::end_program), 1);
}

}  // namespace
