#pragma once
// The shared scripted person, set up as the estimate's tests expect it: a Yes/No question
// left unscripted is answered No, any other box OK, and a rate or distance window left
// unscripted closes with OK on what it starts with. It also keeps what was shown in the
// plain lists these tests read.

#include <string>
#include <vector>

#include "data/testing/fake_interaction.h"

namespace testing_support {

class FakeUi : public data::testing::FakeInteraction {
public:
    struct Shown {
        std::string text;
        std::string title;
        data::Icon icon = data::Icon::none;
    };

    std::vector<Shown> messages;
    std::vector<std::string> notices;

    FakeUi() {
        default_yes_no = data::Answer::no;
        default_answer = data::Answer::ok;
        keep_initial_number = true;
    }

    data::Answer ask(const data::Question& q) override {
        messages.push_back({q.text, q.title, q.icon});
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

}  // namespace testing_support
