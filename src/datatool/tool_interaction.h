#pragma once
// The person at the seat, as kovran-data stands in for one: nobody. Messages go to the
// error stream; a value the program would ask for (a rate of exchange, a distance) is
// refused and noted, so that the command can stop and name what was missing instead of
// guessing; questions are answered No. A wait for a table or record another seat holds
// lasts the tool's wait and is then given up, as a person would quit the program.

#include <iosfwd>
#include <optional>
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

    // A value asked for and refused: a rate of exchange or a distance, as it was asked.
    struct Refusal {
        std::optional<data::RateRequest> rate;
        std::optional<data::DistanceRequest> distance;
    };
    const std::vector<Refusal>& refusals() const { return refusals_; }
    // How many failures the program reported (a message with a stop or warning icon, a
    // Retry/Cancel question, which is cancelled, or a table that cannot be used).
    int failures() const { return failures_; }
    void clear_refusals() { refusals_.clear(); }

    data::Answer ask(const data::Question& question) override;
    void show_notice(const std::string& text) override;
    void clear_notice() override;
    data::Key wait_notice(const std::string& text, double timeout_seconds) override;
    data::Key wait_key(double seconds) override;
    data::Key last_key() override;
    data::RateAnswer ask_rate(const data::RateRequest& request) override;
    data::DistanceAnswer ask_distance(const data::DistanceRequest& request) override;
    [[noreturn]] void end_program() override;

private:
    std::ostream& err_;
    double wait_limit_;
    double waited_ = 0;
    bool gave_up_ = false;
    int failures_ = 0;
    std::string notice_;
    std::vector<Refusal> refusals_;
};

// A refusal as one line (UTF-8) for the person who ran the command: the currency or the
// pair of ports that is missing.
std::string describe_refusal(const ToolInteraction::Refusal& r);

}  // namespace datatool
