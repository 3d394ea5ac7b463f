#pragma once
// The seed loader as the data tool runs it, at a seat where nobody sits
// (data::HeadlessInteraction): a wait for another seat lasts at most a while and is then
// given up, and the tool ends with a failure instead of hanging.

#include <iosfwd>
#include <string>
#include <vector>

namespace seed {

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
