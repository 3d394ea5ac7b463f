#pragma once
// A scripted stand-in for the person at the screen, for tests: it records everything the
// program shows or asks, answers questions and key waits from a script, and turns
// end_program() into an exception the test can catch.
//
//   data::testing::FakeInteraction ui;
//   ui.answers = {data::Answer::no};         // the next questions, in order
//   ui.keys = {data::Key::esc};              // the next key waits, in order
//   ui.rates = {{1.07, true}};               // the next rate windows, in order
//   ui.distances = {{2150, false}};          // the next distance windows, in order
//   ui.on_wait = [&](int n) { ... };         // runs at every wait (n counts from 1)
//   EXPECT_THROW(code_that_may_end(), data::testing::ProgramEnded);

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/interaction.h"

namespace data::testing {

// Thrown by FakeInteraction::end_program(): the program would have ended here.
struct ProgramEnded : std::runtime_error {
    ProgramEnded() : std::runtime_error("the program ended") {}
};

// Thrown when the program asks a question the script has no answer for.
struct UnscriptedQuestion : std::runtime_error {
    explicit UnscriptedQuestion(const std::string& text)
        : std::runtime_error("unscripted question: " + text) {}
};

class FakeInteraction : public Interaction {
public:
    enum class Kind { message, notice, clear_notice, wait_notice, wait_key, ask_rate, ask_distance, end_program };
    struct Event {
        Kind kind;
        std::string text;  // message or notice text; empty for the others
        Buttons buttons = Buttons::ok;
        Icon icon = Icon::none;
        std::string title;
        double seconds = 0;  // the timeout of a wait; the suggested rate of ask_rate
        Topic topic = Topic::none;
    };

    // Everything shown or asked, in order.
    std::vector<Event> events;
    // Answers to message(), in order. With none left: `default_yes_no` for a Yes/No box
    // when set, else `default_answer` when set, OK for a box with only OK, else an
    // UnscriptedQuestion is thrown (a test should know every question it causes).
    std::deque<Answer> answers;
    std::optional<Answer> default_yes_no;
    std::optional<Answer> default_answer;
    // Answers of the rate and distance windows, in order. With none left: the window closes
    // with OK on what it starts with (the suggested rate; 0 miles) when `keep_initial_number`
    // is set, else an UnscriptedQuestion is thrown. Each request is kept as it was asked.
    std::deque<RateAnswer> rates;
    std::deque<DistanceAnswer> distances;
    bool keep_initial_number = false;
    std::vector<RateRequest> rate_requests;
    std::vector<DistanceRequest> distance_requests;
    // Keys returned by the waits (wait_key, wait_notice), in order; Key::none when empty.
    std::deque<Key> keys;
    // Runs at the start of every wait with the wait's number, from 1: lets a test act
    // while the program waits (release a lock, kill a seat).
    std::function<void(int)> on_wait;
    // Real time each wait takes, as a share of the seconds asked for: 0 (the default) does
    // not sleep; tests that wait on another process set a small share so as not to spin.
    double sleep_share = 0;

    Answer ask(const Question& q) override {
        events.push_back({Kind::message, q.text, q.buttons, q.icon, q.title, 0, q.topic});
        if (!answers.empty()) {
            Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        if (default_yes_no && q.buttons == Buttons::yes_no) return *default_yes_no;
        if (default_answer) return *default_answer;
        // A box with only OK has nothing to decide.
        if (q.buttons == Buttons::ok) return Answer::ok;
        throw UnscriptedQuestion(q.text);
    }

    void show_notice(const std::string& text) override {
        events.push_back({Kind::notice, text, Buttons::ok, Icon::none, "", 0});
        notice_ = text;
    }

    void clear_notice() override {
        events.push_back({Kind::clear_notice, "", Buttons::ok, Icon::none, "", 0});
        notice_.clear();
    }

    Key wait_notice(const std::string& text, double timeout_seconds) override {
        events.push_back({Kind::wait_notice, text, Buttons::ok, Icon::none, "", timeout_seconds});
        return wait(timeout_seconds < 0 ? 0 : timeout_seconds);
    }

    Key wait_key(double seconds) override {
        events.push_back({Kind::wait_key, "", Buttons::ok, Icon::none, "", seconds});
        return wait(seconds);
    }

    Key last_key() override {
        Key k = last_;
        last_ = Key::none;
        return k;
    }

    RateAnswer ask_rate(const RateRequest& r) override {
        events.push_back({Kind::ask_rate, r.currency, Buttons::ok, Icon::none, "Currency Rates", r.suggested});
        rate_requests.push_back(r);
        if (rates.empty()) {
            if (keep_initial_number) return {rate_as_kept(r.suggested), false};
            throw UnscriptedQuestion("rate of " + r.currency);
        }
        RateAnswer a = rates.front();
        rates.pop_front();
        // The window's field holds no more than this.
        a.rate = rate_as_kept(a.rate);
        if (!r.save_offered) a.save = false;
        return a;
    }

    DistanceAnswer ask_distance(const DistanceRequest& r) override {
        events.push_back({Kind::ask_distance, r.from_code + r.to_code, Buttons::ok, Icon::none,
                          r.free_entry ? "New Distances" : "Ports Distances ", 0});
        distance_requests.push_back(r);
        if (distances.empty()) {
            if (keep_initial_number) return {0, false};
            throw UnscriptedQuestion("distance from " + r.from_name + " to " + r.to_name);
        }
        DistanceAnswer a = distances.front();
        distances.pop_front();
        a.miles = miles_as_kept(a.miles);
        return a;
    }

    [[noreturn]] void end_program() override {
        events.push_back({Kind::end_program, "", Buttons::ok, Icon::none, "", 0});
        throw ProgramEnded();
    }

    // --- For the test's checks
    // The notice on the screen now ("" when none).
    const std::string& notice() const { return notice_; }
    int waits() const { return waits_; }
    std::vector<std::string> texts(Kind kind) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e.text);
        return out;
    }
    int count(Kind kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    const Event* last_message() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == Kind::message) return &*it;
        return nullptr;
    }

private:
    Key wait(double seconds) {
        ++waits_;
        if (on_wait) on_wait(waits_);
        if (sleep_share > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds * sleep_share));
        Key k = Key::none;
        if (!keys.empty()) {
            k = keys.front();
            keys.pop_front();
        }
        if (k != Key::none) last_ = k;
        return k;
    }

    std::string notice_;
    Key last_ = Key::none;
    int waits_ = 0;
};

// The scripted person that also keeps the messages and the notices it was shown in plain
// lists, for tests that read them in order. The test folders set its defaults for what
// their code asks.
class RecordingInteraction : public FakeInteraction {
public:
    struct Message {
        std::string text;
        Buttons buttons = Buttons::ok;
        Icon icon = Icon::none;
        std::string title;
    };
    std::vector<Message> messages;
    std::vector<std::string> notices;  // notices and waits with a notice

    Answer ask(const Question& q) override {
        messages.push_back({q.text, q.buttons, q.icon, q.title});
        return FakeInteraction::ask(q);
    }
    void show_notice(const std::string& text) override {
        notices.push_back(text);
        FakeInteraction::show_notice(text);
    }
    Key wait_notice(const std::string& text, double timeout_seconds) override {
        notices.push_back(text);
        return FakeInteraction::wait_notice(text, timeout_seconds);
    }
};

}  // namespace data::testing
