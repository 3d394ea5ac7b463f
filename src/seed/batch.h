#pragma once
// The seed loader as the data tool runs it: a person who answers nothing. Notices and
// messages go to a stream; a wait for another seat lasts at most `give_up_seconds`, after
// which the wait is given up as a person pressing Esc and answering Yes would: the tool
// ends with a failure instead of hanging.

#include <iosfwd>
#include <string>
#include <vector>

#include "data/interaction.h"

namespace seed {

class BatchInteraction : public data::Interaction {
public:
    BatchInteraction(std::ostream& err, double give_up_seconds);

    data::Answer ask(const data::Question& question) override;
    void show_notice(const std::string& text) override;
    void clear_notice() override {}
    data::Key wait_notice(const std::string& text, double timeout_seconds) override;
    data::Key wait_key(double seconds) override;
    data::Key last_key() override;
    data::RateAnswer ask_rate(const data::RateRequest& request) override;
    data::DistanceAnswer ask_distance(const data::DistanceRequest& request) override;
    [[noreturn]] void end_program() override;

private:
    data::Key wait(double seconds);

    std::ostream& err_;
    double give_up_;
    double waited_ = 0;
    std::string last_notice_;
};

// `kovran-data init DIR`, after the tables are laid out: fills those just made (`created`,
// their paths) from the seed files. `seed_dir` is the --seed option ("" to look for them).
// Returns the tool's exit code.
int seed_after_init(const std::string& dir, const std::vector<std::string>& created, const std::string& seed_dir,
                    std::ostream& out, std::ostream& err);

// `kovran-data init DIR --seed-only TABLE`: fills one existing, empty table.
int seed_only(const std::string& dir, const std::string& table, const std::string& seed_dir, std::ostream& out,
              std::ostream& err);

// The running program's own file, "" when the platform does not say.
std::string program_path();

}  // namespace seed
