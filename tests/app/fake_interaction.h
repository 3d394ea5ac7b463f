#pragma once
// The shared scripted person, set up as the app's tests expect it: a question left
// unscripted is answered No, a number prompt left unscripted keeps its initial number.
// It also keeps the messages and notices in the plain lists these tests read.

#include <string>
#include <vector>

#include "data/testing/fake_interaction.h"

namespace apptest {

using data::testing::ProgramEnded;

class FakeInteraction : public data::testing::FakeInteraction {
public:
    struct Message {
        std::string text;
        data::Buttons buttons;
        data::Icon icon;
        std::string title;
    };
    std::vector<Message> messages;
    std::vector<std::string> notices;  // notices and waits with a notice

    FakeInteraction() {
        default_answer = data::Answer::no;
        keep_initial_number = true;
    }

    data::Answer ask(const data::Question& q) override {
        messages.push_back({q.text, q.buttons, q.icon, q.title});
        return data::testing::FakeInteraction::ask(q);
    }
    void show_notice(const std::string& text) override {
        notices.push_back(text);
        data::testing::FakeInteraction::show_notice(text);
    }
    data::Key wait_notice(const std::string& text, double timeout_seconds) override {
        notices.push_back(text);
        return data::testing::FakeInteraction::wait_notice(text, timeout_seconds);
    }
};

}  // namespace apptest
