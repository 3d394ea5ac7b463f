/*
 * Looks up a stored estimate by the start of its name, works out its results or printout, and
 * writes them as text, JSON or a PDF; it can also list the stored estimates. A command line passes
 * through run_estimate_command to list_estimates or to calculate, and each of these opens a Seat
 * that holds the tables, the message handler and a temporary directory for the length of one
 * command. calculate loads the estimate into working tables and runs the same calculation twice:
 * first with GuardedSource refusing locks and appends, then, if nothing was refused or failed,
 * with writing allowed. The order matters, because a missing rate or distance must stop the
 * command before the data directory changes. Figures go to `out` at the very end, after both
 * passes have succeeded.
 */
#include "datatool/estimates_cmd.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <random>

#include "app/core/settings.h"
#include "util/numbers.h"
#include "util/text.h"
#include "print/table/print_bas.h"
#include "calc/results.h"
#include "calc/roe.h"
#include "calc/route.h"
#include "data/access.h"
#include "data/cp1251.h"
#include "data/layouts.h"
#include "data/paths.h"
#include "datatool/commands.h"
#include "datatool/field_text.h"
#include "datatool/results_text.h"
#include "datatool/tool_interaction.h"
#include "engine/workspace.h"
#include "estimate/catalogue_source.h"
#include "estimate/current_estimate.h"
#include "estimate/estimate_store.h"

namespace datatool {

namespace fs = std::filesystem;

namespace {

// The base currency of a new settings file ("USD").
std::string default_currency() {
    // Asking a Settings object filled with its own defaults keeps this fallback equal to what the
    // program gives a new settings file, with no second copy of the currency to maintain here.
    app::Settings fresh;
    fresh.set_defaults({});
    return util::trim(fresh.text("spr_cur"));
}

// Table text is in code page 1251 while the command line and the messages are UTF-8, so names
// taken from a table pass through here before they go into a message.
std::string utf8(const std::string& cp1251) { return data::cp1251_to_utf8(cp1251); }

// A directory of this run's own for the working tables and the print table, removed with
// whatever is left in it.
struct RunDirectory {
    // Stays empty when no directory could be made; calculate tests for that before it creates any
    // working table.
    std::string path;
    RunDirectory() {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        std::random_device rd;
        // create_directory returns false for a directory that already exists, so a number another
        // run has taken leads to a new draw instead of two runs sharing one directory. After 100
        // failed draws the path stays empty.
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const fs::path p = base / ("kovran-data-" + std::to_string(rd()));
            if (fs::create_directory(p, ec)) path = p.string();
        }
    }
    ~RunDirectory() {
        // The error_code form keeps a file system failure from throwing out of the destructor;
        // what cannot be removed is left behind without a message.
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    // A copy would delete the directory when it went away, while the other object still used it.
    // This also makes Seat impossible to copy or move, which its inner pointers rely on.
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;
};

// The stored tables as the command reaches them. Until `writes` is set nothing is written:
// a record is never locked or appended (so a rate found is used without being fixed, and
// nothing is stored), and a table whose file or index is missing counts as absent rather
// than being made. The command first works everything out that way; only when nothing was
// missing does it set `writes` and do it again for real.
class GuardedSource : public estimate::TableSource {
public:
    // `inner` is held by reference and must outlive the guard; Seat ensures this by declaring its
    // catalogue before its tables.
    GuardedSource(estimate::TableSource& inner, std::string dir) : inner_(inner), dir_(std::move(dir)) {}
    // Set in one place, by calculate after a clean first pass. list_estimates leaves it false, so
    // listing neither locks nor appends a record.
    bool writes = false;

    // An absent table comes back as a null pointer, which callers test just as they test a failed
    // open. The deleter does nothing because there is no table to release. Once `writes` is set
    // the presence test is skipped and the inner source alone decides what happens with a missing
    // file.
    estimate::TablePtr open(const std::string& logical, bool exclusive = false) override {
        if (!writes && !present(logical)) return estimate::TablePtr(nullptr, [](engine::Table*) {});
        return inner_.open(logical, exclusive);
    }
    // The && stops before the inner source is called, so while `writes` is false the caller sees
    // an ordinary "not locked" and no lock is attempted. Both add_rec forms work the same way.
    bool rec_lock(engine::Table& table) override { return writes && inner_.rec_lock(table); }
    bool add_rec(engine::Table& table) override { return writes && inner_.add_rec(table); }
    bool add_rec(engine::Table& table, const engine::Table::NewRecord& record) override {
        return writes && inner_.add_rec(table, record);
    }

private:
    bool present(const std::string& logical) const {
        const auto entry = data::catalogue_entry(logical);
        if (!entry) return true;  // the catalogue says so itself
        // A table with a primary tag needs both its data file and its index file to count as
        // present; one without a tag needs the data file alone. A data file whose index was
        // deleted is therefore absent in the first pass, not rebuilt.
        const std::string path = data::resolve_file(dir_, entry->file);
        return data::file_exists(path) && (!entry->primary_tag() || data::file_exists(data::index_file_of(path)));
    }
    estimate::TableSource& inner_;
    std::string dir_;
};

// The estimates window, as the command answers it: the estimate it found by name.
class FoundEstimate : public estimate::EstimatesPicker {
public:
    // The answer is fixed beforehand and the request is ignored, so the store's usual opening path
    // runs without a person choosing. calculate passes the estimate's code followed directly by
    // its name.
    explicit FoundEstimate(std::string pick) : pick_(std::move(pick)) {}
    std::string pick(const Request&) override { return pick_; }

private:
    std::string pick_;
};

// One seat on the data directory, for one command: the work areas, the catalogue, the
// tables behind their guard, and (for the calculations) the current estimate.
struct Seat {
    // Members are built in the order they are declared below, not in the order of this list, and
    // each one takes references to earlier ones. Reordering the declarations would hand out
    // references to objects not yet built.
    Seat(const std::string& dir, const std::string& base, std::ostream& err)
        : ui(err, wait_seconds()), access(ws, ui, dir), catalogue(access), tables(catalogue, dir) {
        ctx.settings.dir_tmp = run_dir.path;
        ctx.settings.spr_cur = base;
        // The context points at members of this same Seat, so it is valid only as long as the Seat
        // stays in place.
        ctx.tables = &tables;
        ctx.ui = &ui;
        ctx.today = [] { return util::today(); };
    }
    ~Seat() {
        est.reset();  // its working tables go with it, before the directory does
        // Tables are closed here because the members are destroyed after this body, and the
        // directory holding the working files should go only when no table is open in it.
        ws.close_all();
    }

    // Declared first so that it is destroyed last, after everything that may have files in the
    // directory.
    RunDirectory run_dir;
    data::HeadlessInteraction ui;
    engine::Workspace ws;
    data::TableAccess access;
    estimate::CatalogueSource catalogue;
    GuardedSource tables;
    estimate::Context ctx;
    // Null until calculate creates it; listing needs no current estimate.
    std::unique_ptr<estimate::CurrentEstimate> est;
};

// Tests the data file before a Seat is made, which gives a message naming the missing file. The
// index is not tested here; if it is missing, the guarded open returns null and the caller reports
// that the estimates cannot be read.
bool has_estimates_table(const std::string& dir, std::ostream& err) {
    const auto entry = data::catalogue_entry("ESTVOY");
    if (entry && data::file_exists(data::resolve_file(dir, entry->file))) return true;
    err << "kovran-data: " << dir << " holds no stored estimates (" << (entry ? entry->file : "ESTVOY")
        << " is missing)\n";
    return false;
}

// The base currency of the settings file `file`, read as the program reads it; the default
// of a new settings file when no file is named.
std::optional<std::string> base_currency(const std::string& file, std::ostream& err) {
    // Only an unnamed file falls back to the default. A named file that cannot be read, or whose
    // currency is blank, ends the command, because using the default instead would show amounts in
    // a currency nobody asked for.
    if (file.empty()) return default_currency();
    app::Settings settings;
    if (!settings.read(file)) {
        err << "kovran-data: cannot read the settings file " << file << "\n";
        return std::nullopt;
    }
    const std::string cur = util::trim(settings.text("spr_cur"));
    if (cur.empty()) {
        err << "kovran-data: the settings file " << file << " names no base currency (spr_cur)\n";
        return std::nullopt;
    }
    return cur;
}

// The stored estimate whose name begins with `prefix`, by the key search of the name
// order: the first in name order when several do.
struct Match {
    // All three are still in code page 1251. The code is kept as read, while name and vessel have
    // lost their trailing blanks.
    std::string code, name, vessel;
    int count = 0;  // how many names begin with the prefix
};
// `prefix` must already be in code page 1251, since it is compared with table keys; calculate
// converts it. An empty result means that the reason is already on `err`.
std::optional<Match> find_estimate(Seat& seat, const std::string& prefix, std::ostream& err) {
    estimate::TablePtr t = seat.tables.open("ESTVOY");
    if (!t) {
        err << "kovran-data: the stored estimates cannot be read\n";
        return std::nullopt;
    }
    engine::Status st = t->set_order("name_est");
    // The seek runs only if the name order was set; otherwise the failed status is carried into
    // `found`. That leaves two cases to tell apart below: an error in `found` itself, and a
    // successful search whose answer is false.
    auto found = st ? t->seek(prefix) : engine::Result<bool>(st);
    if (!found) {
        err << "kovran-data: " << found.status().message() << "\n";
        return std::nullopt;
    }
    if (!*found) {
        err << "kovran-data: no stored estimate's name begins with \"" << utf8(prefix) << "\"\n";
        return std::nullopt;
    }
    Match m;
    auto code = t->get_raw("kod_est");
    auto name = t->get("name_est");
    auto vessel = t->get("z_vessel");
    if (!code || !name || !vessel) {
        err << "kovran-data: the stored estimate cannot be read: "
            << (!code ? code.status() : !name ? name.status() : vessel.status()).message() << "\n";
        return std::nullopt;
    }
    // The values are copied before the counting loop, which moves the table off the matching
    // record.
    m.code = *code;
    m.name = util::rtrim(name->text());
    m.vessel = util::rtrim(vessel->text());
    // Names with the same beginning are neighbours in name order, so counting stops at the first
    // that differs. With "ALFA 1", "ALFA 2" and "BETA" stored and the prefix "ALFA", the seek
    // stands on "ALFA 1", the count reaches 2 and "BETA" ends the loop. A failed skip or read ends
    // the count but keeps the match, as the count serves only for a notice.
    for (; !t->eof(); st = t->skip(1)) {
        if (!st) break;
        auto n = t->get("name_est");
        if (!n || !util::begins_with(n->text(), prefix)) break;
        ++m.count;
    }
    return m;
}

// The refusals of a pass, each once, as lines for the error stream.
std::vector<std::string> missing_values(const data::HeadlessInteraction& ui) {
    // Several steps can ask for the same rate or distance, so equal lines are dropped. The search
    // through the list keeps them in the order they were first asked for.
    std::vector<std::string> lines;
    for (const auto& r : ui.refusals()) {
        std::string line = describe_refusal(r);
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
    return lines;
}

// The two results values run resultsm and read its figures; the other two run print_est and read
// the lines of the print table.
enum class Output { results_text, results_json, printout, pdf };

int calculate(const std::string& dir, const std::string& name_utf8, const EstimateOptions& options, Output what,
              std::ostream& out, std::ostream& err) {
    // The settings, the name's encoding and the presence of the table are checked before the Seat
    // exists, so these failures leave no temporary directory to clean up. Each failure in this
    // function returns kExitFailed; kExitUsage belongs to the argument parser.
    const std::optional<std::string> base = base_currency(options.settings, err);
    if (!base) return kExitFailed;
    // The stored names are in code page 1251, so the search needs the same bytes. A name that
    // cannot be converted is refused rather than searched for in an altered form.
    const data::Cp1251Text name = data::utf8_to_cp1251(name_utf8);
    if (!name.ok()) {
        err << "kovran-data: the name \"" << name_utf8 << "\" cannot be looked up: " << name.error << "\n";
        return kExitFailed;
    }
    if (!has_estimates_table(dir, err)) return kExitFailed;

    Seat seat(dir, *base, err);
    if (seat.run_dir.path.empty()) {
        std::error_code ec;
        err << "kovran-data: no temporary directory for the working tables in "
            << fs::temp_directory_path(ec).string() << "\n";
        return kExitFailed;
    }
    try {
        const std::optional<Match> match = find_estimate(seat, name.bytes, err);
        if (!match) return kExitFailed;
        // Only a notice: the command goes on with the first match and the exit code is not
        // affected.
        if (match->count > 1)
            err << "kovran-data: " << match->count << " stored estimates begin with \"" << name_utf8
                << "\"; this is \"" << utf8(match->name) << "\"\n";

        seat.est = std::make_unique<estimate::CurrentEstimate>(seat.ctx);
        // The working tables have to exist before the store can load the estimate into them. They
        // go into the run directory through ctx.settings.dir_tmp.
        if (engine::Status st = seat.est->create_tmpdbf(); !st) {
            err << "kovran-data: " << utf8(st.message()) << "\n";
            return kExitFailed;
        }
        estimate::CurrentEstimate& est = *seat.est;
        FoundEstimate picker(match->code + match->name);
        estimate::EstimateStore store(est, seat.tables, picker, [](const std::string&) { return std::string(); });
        if (!store.open_voy()) {
            err << "kovran-data: the estimate \"" << utf8(match->name) << "\" cannot be opened\n";
            return kExitFailed;
        }

        // As the program does before any result: the Route window's list works out the
        // laden legs and the numbering (and with --recalc "Recalculate Route" follows).
        // The working tables are this run's own copies, so nothing stored changes here.
        // A route without points is left as it is: making the list would add a first one.
        const bool has_points = !calc::read_points(est).empty();
        // This runs while `writes` is still false and reports to the same seat.ui, so a distance
        // refused here is caught by the check after the first pass.
        if (has_points) {
            calc::list_route route(est);
            route.refresh_list(false);
            if (options.recalc) route.calc_route(1, "S");
        }

        // The lookup of the windows.
        calc::RateLookup rates = [&](const std::string& cc, util::Date dd) { return calc::get_roe(est, cc, dd); };
        const bool printing = what == Output::printout || what == Output::pdf;
        // Created for the results commands too, but its failure matters only when printing, which
        // is why the pass dereferences it in the printing branch alone.
        auto print_table = calc::print_bas::create(seat.run_dir.path);
        if (printing && !print_table) {
            err << "kovran-data: " << utf8(print_table.status().message()) << "\n";
            return kExitFailed;
        }
        // Declared outside the lambda so that the figures of the last pass are still there for the
        // output below.
        std::unique_ptr<calc::Resultsm> calc;
        // Each pass builds a new Resultsm, so the second starts without figures left from the
        // first.
        auto pass = [&] {
            calc = std::make_unique<calc::Resultsm>(est, printing ? "TOOLEST" : "RESULTS", rates);
            if (printing)
                calc->print_est(**print_table);
            else
                calc->resultsm();
        };

        // First without writing anything: every value the program would ask for shows here,
        // and so does any failure it reported (above, in its own words).
        pass();
        // Refusals are listed here by name. Failures were already reported by seat.ui when they
        // happened, so they add only the closing line.
        if (const auto missing = missing_values(seat.ui); !missing.empty() || seat.ui.failures() > 0) {
            for (const auto& line : missing) err << "kovran-data: " << line << "\n";
            err << "kovran-data: stopped; nothing was written to " << dir << "\n";
            return kExitFailed;
        }

        // From here on locks and appends reach the stored tables, and opening is no longer held
        // back for a missing file.
        seat.tables.writes = true;
        if (options.recalc && !has_points)
            err << "kovran-data: \"" << utf8(match->name) << "\" has no route points: nothing to recalculate\n";
        // Storing has to wait until this point because the guard refuses the locks and appends of
        // a save while `writes` is false. An estimate without route points is no failure: the
        // notice above is given and the figures are still shown.
        if (options.recalc && has_points && !store.save_voy("SAVE")) {
            err << "kovran-data: the recalculated route of \"" << utf8(match->name) << "\" could not be stored\n";
            return kExitFailed;
        }
        // The same calculation again, now able to store a rate it finds for the estimate. Its
        // figures replace those of the first pass.
        pass();
        // Nothing clears seat.ui between the passes, but its list was empty at the first check, so
        // whatever is found now arose after writing was allowed.
        if (const auto missing = missing_values(seat.ui); !missing.empty()) {
            // Only another seat changing the rates between the two passes gets here.
            for (const auto& line : missing) err << "kovran-data: " << line << "\n";
            err << "kovran-data: stopped: the rates changed while the figures were worked out\n";
            return kExitFailed;
        }
        // The message does not say that nothing was written, because by now the route or a rate
        // may have been stored.
        if (seat.ui.failures() > 0) {
            err << "kovran-data: stopped; the figures are not shown\n";
            return kExitFailed;
        }

        // Nothing has been written to `out` before this point, so a run that failed earlier leaves
        // it empty and a script does not receive half a result.
        const EstimateHeading heading{match->code, match->name, est.voy.text("z_vessel"), *base};
        switch (what) {
        case Output::results_text:
            write_results_text(out, heading, calc->results);
            break;
        case Output::results_json:
            // The JSON form also receives the emissions record, which supplies the values for each
            // route point; the text form gets the results alone.
            write_results_json(out, heading, calc->results, &calc->result.emissions);
            break;
        case Output::printout:
            write_print_lines(out, (*print_table)->lines());
            break;
        case Output::pdf:
            // The writer gives its own message on `err`, so a failure needs only the exit code
            // here. The confirmation goes to `out` after the file is written.
            if (!write_estimate_pdf(options, match->name, (*print_table)->lines(), err)) return kExitFailed;
            out << "kovran-data: " << options.pdf << " written\n";
            break;
        }
        return kExitOk;
    } catch (const data::GaveUpWaiting& gave_up) {
        // A wait that runs out arrives here as an exception from wherever the table was needed.
        // `seat` is declared outside the try block, so it is still cleaned up on return.
        err << "kovran-data: gave up after " << wait_seconds() << " seconds: " << gave_up.what
            << " (another seat is using it; try again when it is free)\n";
        return kExitFailed;
    }
}

}  // namespace

int list_estimates(const std::string& dir, std::ostream& out, std::ostream& err) {
    if (!has_estimates_table(dir, err)) return kExitFailed;
    // The Seat requires a base currency, but the list shows no amounts, so the default does and no
    // settings file is read.
    Seat seat(dir, default_currency(), err);
    try {
        estimate::TablePtr t = seat.tables.open("ESTVOY");
        if (!t) {
            err << "kovran-data: the stored estimates cannot be read\n";
            return kExitFailed;
        }
        engine::Status st = t->set_order("name_est");
        // go_top runs only if the order was set, and a failed skip ends the loop through the `st`
        // test. After the loop a good `st` therefore means that the end of the table was reached.
        // An empty table prints nothing and returns kExitOk.
        for (st = st ? t->go_top() : st; st && !t->eof(); st = t->skip(1)) {
            auto code = t->get_raw("kod_est");
            auto name = t->get("name_est");
            auto vessel = t->get("z_vessel");
            if (!code || !name || !vessel) {
                // The first of the three that failed supplies the message. Leaving by break skips
                // the loop's own skip, which would otherwise overwrite this status.
                st = !code ? code.status() : !name ? name.status() : vessel.status();
                break;
            }
            out << encode_text(*code) << '\t' << encode_text(util::rtrim(name->text())) << '\t'
                << encode_text(util::rtrim(vessel->text())) << "\n";
        }
        // Lines already written stay in `out`, so a caller must look at the exit code to know
        // whether the list is complete.
        if (!st) {
            err << "kovran-data: estvww, record " << t->recno() << ": " << st.message() << "\n";
            return kExitFailed;
        }
        return kExitOk;
    } catch (const data::GaveUpWaiting& gave_up) {
        err << "kovran-data: gave up after " << wait_seconds() << " seconds: " << gave_up.what << "\n";
        return kExitFailed;
    }
}

int estimate_results(const std::string& dir, const std::string& name, const EstimateOptions& options,
                     std::ostream& out, std::ostream& err) {
    return calculate(dir, name, options, options.json ? Output::results_json : Output::results_text, out, err);
}

int estimate_printout(const std::string& dir, const std::string& name, const EstimateOptions& options,
                      std::ostream& out, std::ostream& err) {
    // The options are passed on whole, so calculate would also honour `recalc` here if a direct
    // caller set it; the argument parser accepts --recalc for results alone.
    return calculate(dir, name, options, Output::printout, out, err);
}

int estimate_print(const std::string& dir, const std::string& name, const EstimateOptions& options,
                   std::ostream& out, std::ostream& err) {
    // Expects options.pdf and options.paper to be filled in properly; run_estimate_command checks
    // both before calling.
    return calculate(dir, name, options, Output::pdf, out, err);
}

bool is_estimate_command(const std::string& command) {
    // These names must agree with the dispatch at the end of run_estimate_command, where anything
    // that is not one of the first three is run as printout.
    return command == "estimates" || command == "results" || command == "printout" || command == "print";
}

int run_estimate_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // `args` must hold at least the command; at() throws std::out_of_range on an empty list.
    const std::string& command = args.at(0);
    std::vector<std::string> positional;
    EstimateOptions options;
    bool wrong = false;
    // Options may stand before, between or after the positional arguments. For "print D N --pdf
    // x.pdf" the loop stores D and N, takes x.pdf together with --pdf by moving `i` one further,
    // and ends with two positionals, the number wanted.
    for (size_t i = 1; i < args.size() && !wrong; ++i) {
        const std::string& a = args[i];
        // An option is recognised only with a command it belongs to. "printout D N --json" falls
        // through to the test for a leading "--" and is wrong, and so is an option that needs a
        // value but stands last. When an option is repeated, the last value counts.
        if (a == "--json" && command == "results")
            options.json = true;
        else if (a == "--recalc" && command == "results")
            options.recalc = true;
        else if (a == "--settings" && command != "estimates" && i + 1 < args.size())
            options.settings = args[++i];
        else if (a == "--pdf" && command == "print" && i + 1 < args.size())
            options.pdf = args[++i];
        else if (a == "--paper" && command == "print" && i + 1 < args.size())
            options.paper = args[++i];
        else if (a.starts_with("--"))
            wrong = true;
        else
            positional.push_back(a);
    }
    const size_t wanted = command == "estimates" ? 1 : 2;
    // --pdf is compulsory for print, while the paper passes unset because it starts as A4. The
    // comparison is exact, so "a4" is refused.
    if (command == "print" && (options.pdf.empty() || (options.paper != "A4" && options.paper != "Letter")))
        wrong = true;
    if (wrong || positional.size() != wanted) {
        err << "kovran-data: wrong arguments for " << command << "\n\n" << usage();
        return kExitUsage;
    }
    // The count was checked above, so positional[0] exists for each command and positional[1] for
    // those that take a name.
    if (command == "estimates") return list_estimates(positional[0], out, err);
    if (command == "results") return estimate_results(positional[0], positional[1], options, out, err);
    if (command == "print") return estimate_print(positional[0], positional[1], options, out, err);
    return estimate_printout(positional[0], positional[1], options, out, err);
}

std::string estimate_commands_usage() {
    // The options shown here are the ones run_estimate_command parses; a change to either has to
    // be made in both.
    return "  estimates DIR             list the stored estimates in name order, one a line:\n"
           "                            code, name and vessel, tab-separated and escaped as\n"
           "                            export escapes text\n"
           "  results DIR NAME [--json] [--recalc] [--settings FILE]\n"
           "                            every figure of the Results window for the stored\n"
           "                            estimate whose name begins with NAME (the first in name\n"
           "                            order when several do), its emissions group included,\n"
           "                            as aligned text or, with --json, one JSON object that\n"
           "                            also holds the emissions of each route point; amounts\n"
           "                            in the base currency of the settings file FILE (USD\n"
           "                            without one); --recalc first recalculates the route\n"
           "                            from the voyage start, as \"Recalculate Route\" does,\n"
           "                            and stores it in the estimate\n"
           "  printout DIR NAME [--settings FILE]\n"
           "                            the lines of the estimate printout in reading order, one\n"
           "                            a line: nm, id, zag, amo, text1 .. text10 and text,\n"
           "                            tab-separated, text escaped as export escapes it\n"
           "  print DIR NAME --pdf FILE [--paper A4|Letter] [--settings FILE]\n"
           "                            the estimate printout as the program prints it, into\n"
           "                            the PDF file FILE (A4 unless told), with the company of\n"
           "                            the settings file in its page header; needs no display\n";
}

std::string estimate_commands_notes() {
    // The promise that nothing is written after a refusal rests on calculate finishing its first
    // pass before it sets `writes`; moving a save ahead of that check would make this text untrue.
    return "results, printout and print write to DIR only where the program would: --recalc stores the\n"
           "recalculated route, and a currency the estimate uses for the first time gets today's\n"
           "dated rate fixed for the estimate. A rate of exchange or a distance that the program\n"
           "would ask a person for stops the command with a message naming the currency or the\n"
           "ports; nothing is written then.\n";
}

}  // namespace datatool
