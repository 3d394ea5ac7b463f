#pragma once
// A scripted person for headless tests: answers questions from a queue and records
// every message; end_program throws so a test can see that the program would end here.

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/interaction.h"

namespace apptest {

struct ProgramEnded : std::runtime_error {
    ProgramEnded() : std::runtime_error("program ended") {}
};

class FakeInteraction : public data::Interaction {
public:
    struct Message {
        std::string text;
        data::Buttons buttons;
        data::Icon icon;
        std::string title;
    };
    std::deque<data::Answer> answers;  // taken in turn; "no" when the queue is empty
    std::vector<Message> messages;
    std::vector<std::string> notices;

    data::Answer message(const std::string& text, data::Buttons buttons, data::Icon icon,
                         const std::string& title) override {
        messages.push_back({text, buttons, icon, title});
        if (answers.empty()) return data::Answer::no;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void show_notice(const std::string& text) override { notices.push_back(text); }
    void clear_notice() override {}
    data::Key wait_notice(const std::string& text, double) override {
        notices.push_back(text);
        return data::Key::none;
    }
    data::Key wait_key(double) override { return data::Key::none; }
    data::Key last_key() override { return data::Key::none; }
    data::NumberEntry ask_number(const std::string&, const std::string& prompt, double initial) override {
        notices.push_back(prompt);
        return {initial, false};
    }
    [[noreturn]] void end_program() override { throw ProgramEnded(); }
};

}  // namespace apptest
