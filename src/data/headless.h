#pragma once
// The person at a seat where nobody sits: the data tool's commands and the seed loader.
// Messages go to the error stream; a value the program would ask for (a rate of exchange, a distance) is
// refused and noted, so that the command can stop and name what was missing instead of
// guessing; questions are answered No. A wait for a table or record another seat holds
// lasts the tool's wait and is then given up, as a person would quit the program.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "data/interaction.h"

namespace data {

// Thrown by end_program() when a wait was given up; the command that ran the work catches
// it and reports. It leaves the program's layers through their own cleanup (tables
// close as their holders go), as ending the program would.
struct GaveUpWaiting {
    std::string what;  // what was waited for, in the program's words
};

class HeadlessInteraction : public Interaction {
public:
    // `wait_seconds`: how long a wait for another seat lasts before it is given up.
    HeadlessInteraction(std::ostream& err, double wait_seconds);

    // A value asked for and refused: a rate of exchange or a distance, as it was asked.
    struct Refusal {
        std::optional<RateRequest> rate;
        std::optional<DistanceRequest> distance;
    };
    const std::vector<Refusal>& refusals() const { return refusals_; }
    // How many failures the program reported (a message with a stop or warning icon, a
    // Retry/Cancel question, which is cancelled, or a table that cannot be used).
    int failures() const { return failures_; }
    void clear_refusals() { refusals_.clear(); }

    Answer ask(const Question& question) override;
    void show_notice(const std::string& text) override;
    void clear_notice() override;
    Key wait_notice(const std::string& text, double timeout_seconds) override;
    Key wait_key(double seconds) override;
    Key last_key() override;
    RateAnswer ask_rate(const RateRequest& request) override;
    DistanceAnswer ask_distance(const DistanceRequest& request) override;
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

}  // namespace data
