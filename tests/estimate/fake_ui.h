#pragma once
// The shared scripted person, set up as the estimate's tests expect it: a Yes/No question
// left unscripted is answered No, any other box OK, and a number prompt left unscripted
// keeps its initial number. It also keeps what was shown and asked in the plain lists
// these tests read.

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
    struct Asked {
        std::string caption;
        std::string prompt;
        double initial = 0;
    };

    std::vector<Shown> messages;
    std::vector<Asked> asked;
    std::vector<std::string> notices;

    FakeUi() {
        default_yes_no = data::Answer::no;
        default_answer = data::Answer::ok;
        keep_initial_number = true;
    }

    data::Answer message(const std::string& text, data::Buttons buttons, data::Icon icon,
                         const std::string& title) override {
        messages.push_back({text, title, icon});
        return data::testing::FakeInteraction::message(text, buttons, icon, title);
    }
    void show_notice(const std::string& text) override {
        notices.push_back(text);
        data::testing::FakeInteraction::show_notice(text);
    }
    data::Key wait_notice(const std::string& text, double timeout_seconds) override {
        notices.push_back(text);
        return data::testing::FakeInteraction::wait_notice(text, timeout_seconds);
    }
    data::NumberEntry ask_number(const std::string& caption, const std::string& prompt, double initial) override {
        asked.push_back({caption, prompt, initial});
        return data::testing::FakeInteraction::ask_number(caption, prompt, initial);
    }
};

}  // namespace testing_support
