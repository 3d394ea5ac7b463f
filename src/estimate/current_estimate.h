#pragma once
// The one current estimate of this seat: the header record `voy`, the route points in the
// working table `tmp_est` and the cargoes in `tmp_cargo`, with the estimate's code and
// name. The working tables are private tables of this seat in the temporary directory,
// opened exclusively from `create_tmpdbf` until the object goes, which deletes them.
// Open windows subscribe to `refresh_win` to be told that the estimate changed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/status.h"
#include "engine/table.h"
#include "estimate/context.h"
#include "estimate/record.h"

namespace estimate {

inline constexpr const char* kNewVoyageName = "NEW VOYAGE";
inline constexpr const char* kProgramTitle = "Kovran";

// What a refresh asks for: every estimate window rebuilt, or only the results.
enum class Refresh { all, res };

// Who listens: the lists of the estimate windows (Cargo, Route, Vessel, freight/TCE) hear
// only a full refresh; the Results and Voyage Currency Rates windows hear both. `rates`
// hears that a rate was fixed for the estimate (the Voyage Currency Rates list).
enum class Listener { lists, results, rates };

class CurrentEstimate {
public:
    explicit CurrentEstimate(Context& context);
    ~CurrentEstimate();
    CurrentEstimate(const CurrentEstimate&) = delete;
    CurrentEstimate& operator=(const CurrentEstimate&) = delete;

    // Creates and opens both working tables under names drawn from the time of day. A
    // name whose file already exists (another seat started in the same hundredth of a
    // second) is never overwritten: the next free name is taken. Fails with a message
    // that names the directory when the tables cannot be created.
    engine::Status create_tmpdbf();

    // Starts a new, empty estimate. With `ask` and a route of more than one point the
    // person is asked first; any answer but Yes changes nothing and gives false.
    bool new_voy(bool ask);

    // Tells the open windows that the estimate changed and sets the main caption on a
    // full refresh. Any text but one beginning with "RES" counts as a full refresh.
    void refresh_win(Refresh what = Refresh::all);
    void refresh_win(const std::string& what);

    // Subscriptions of open windows; the id drops the subscription again.
    int subscribe(Listener who, std::function<void(Refresh)> fn);
    void unsubscribe(int id);
    // Tells the `rates` listeners that the estimate's rates changed.
    void rates_changed();
    // The main window's caption, and a hook that receives it whenever it is set.
    const std::string& caption() const { return caption_; }
    void on_caption(std::function<void(const std::string&)> fn) { caption_hook_ = std::move(fn); }

    // --- The estimate
    Record voy;
    std::string mkod_est;              // 4 raw bytes once stored; empty for a new estimate
    std::string mname_est = kNewVoyageName;
    const std::string& est_file() const { return est_file_; }
    const std::string& est_cargo() const { return est_cargo_; }
    engine::Table& tmp_est() { return *tmp_est_; }
    engine::Table& tmp_cargo() { return *tmp_cargo_; }
    bool has_tables() const { return tmp_est_ && tmp_cargo_; }
    // Full path of a working table file from its stem.
    std::string working_path(const std::string& stem) const;

    Context& context() { return ctx_; }

    // Whether the estimate (header, route points, cargoes) differs from what it was when it
    // was last started, opened or saved; the storage marks it after each of those.
    bool has_changes();
    void mark_unchanged();

    // Seven digits of the time of day in hundredths of a second; tests replace the clock.
    std::function<std::string()> name_tmp;

private:
    engine::Result<std::unique_ptr<engine::Table>> create_one(const std::string& stem,
                                                              const std::vector<engine::FieldDef>& fields);
    void drop_tables();
    void load_blank_voy();

    Context& ctx_;
    std::unique_ptr<engine::Table> tmp_est_;
    std::unique_ptr<engine::Table> tmp_cargo_;
    std::string est_file_;
    std::string est_cargo_;
    std::string caption_;
    std::string unchanged_;  // the estimate as it was last marked, as text
    std::string snapshot();
    std::function<void(const std::string&)> caption_hook_;
    struct Subscription {
        int id;
        Listener who;
        std::function<void(Refresh)> fn;
    };
    std::vector<Subscription> subs_;
    int next_id_ = 1;
};

// The seven-digit stem after `stem`, wrapping after 9999999: the name a seat takes when
// the one it drew is already another's.
std::string next_stem(const std::string& stem);

}  // namespace estimate
