#pragma once
// A scripted person for the estimate's tests: answers questions and number prompts from
// queues, and records everything the program showed or asked.

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/interaction.h"

namespace testing_support {

class FakeUi : public data::Interaction {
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

    std::deque<data::Answer> answers;        // for message(); none left: No / OK
    std::deque<data::NumberEntry> numbers;   // for ask_number(); none left: OK with the initial value
    std::vector<Shown> messages;
    std::vector<Asked> asked;
    std::vector<std::string> notices;

    data::Answer message(const std::string& text, data::Buttons buttons, data::Icon icon,
                         const std::string& title) override {
        messages.push_back({text, title, icon});
        if (!answers.empty()) {
            auto a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == data::Buttons::yes_no ? data::Answer::no : data::Answer::ok;
    }
    void show_notice(const std::string& text) override { notices.push_back(text); }
    void clear_notice() override {}
    data::Key wait_notice(const std::string& text, double) override {
        notices.push_back(text);
        return data::Key::none;
    }
    data::Key wait_key(double) override { return data::Key::none; }
    data::Key last_key() override { return data::Key::none; }
    data::NumberEntry ask_number(const std::string& caption, const std::string& prompt, double initial) override {
        asked.push_back({caption, prompt, initial});
        if (!numbers.empty()) {
            auto n = numbers.front();
            numbers.pop_front();
            return n;
        }
        return {initial, false};
    }
    [[noreturn]] void end_program() override { throw std::runtime_error("the program was ended"); }
};

}  // namespace testing_support
