#pragma once
// The person at the seat, as kovran-data stands in for one: nobody. Messages go to the
// error stream; a value the program would ask for (a rate of exchange, a distance) is
// refused and noted, so that the command can stop and name what was missing instead of
// guessing; questions are answered No. A wait for a table or record another seat holds
// lasts the tool's wait and is then given up, as a person would quit the program.

#include <iosfwd>
#include <string>
#include <vector>

#include "data/interaction.h"

namespace datatool {

// Thrown by end_program() when a wait was given up; the command that ran the calculation
// catches it and reports. It leaves the program's layers through their own cleanup (tables
// close as their holders go), as ending the program would.
struct GaveUpWaiting {
    std::string what;  // what was waited for, in the program's words
};

class ToolInteraction : public data::Interaction {
public:
    // `wait_seconds`: how long a wait for another seat lasts before it is given up.
    ToolInteraction(std::ostream& err, double wait_seconds);

    // A value asked for and refused: the prompt's caption and text, and the `subject` the
    // command had set when it was asked (the currency being looked up), "" when none.
    struct Refusal {
        std::string subject;
        std::string caption;
        std::string prompt;
    };
    const std::vector<Refusal>& refusals() const { return refusals_; }
    // How many failures the program reported (a message with a stop or warning icon, or a
    // Retry/Cancel question, which is cancelled).
    int failures() const { return failures_; }
    void clear_refusals() { refusals_.clear(); }
    void set_subject(std::string subject) { subject_ = std::move(subject); }

    data::Answer message(const std::string& text, data::Buttons buttons, data::Icon icon,
                         const std::string& title) override;
    void show_notice(const std::string& text) override;
    void clear_notice() override;
    data::Key wait_notice(const std::string& text, double timeout_seconds) override;
    data::Key wait_key(double seconds) override;
    data::Key last_key() override;
    data::NumberEntry ask_number(const std::string& caption, const std::string& prompt, double initial) override;
    [[noreturn]] void end_program() override;

private:
    std::ostream& err_;
    double wait_limit_;
    double waited_ = 0;
    bool gave_up_ = false;
    int failures_ = 0;
    std::string notice_;
    std::string subject_;
    std::vector<Refusal> refusals_;
};

// A refusal as one line for the person who ran the command: the currency or the pair of
// ports that is missing.
std::string describe_refusal(const ToolInteraction::Refusal& r, const std::string& base_currency);

}  // namespace datatool
