// The catalogue (opn_basa), opening a table file (nal_ophi, net_use) and the lock-failure
// handler (err_lock).

#include <cctype>
#include <filesystem>
#include <system_error>

#include "data/access.h"
#include "data/layouts.h"
#include "data/paths.h"
#include "util/text.h"
#include "data/cp1251.h"

namespace data {

namespace {

// Compares by the file itself, so two spellings of one path still match. An error, such as a file
// that is not there, counts as "not the same" and does not throw.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

// The engine's retry for one step: the wait when above 0, else none.
double retry_for(double wait) { return wait > 0 ? wait : 0; }

}  // namespace

// Both references are kept, so the workspace and the interaction must outlive this object.
TableAccess::TableAccess(engine::Workspace& workspace, Interaction& ui, std::string data_dir)
    : ws_(workspace), ui_(ui), data_dir_(std::move(data_dir)) {}

std::string TableAccess::GET_AREA() const { return std::to_string(ws_.lowest_free(kFirstCatalogueArea)); }

// Turns a caller's text into a usable area number and never refuses: "12" gives 12, a known alias
// gives its area, and an empty text, "0", an unknown alias or something that is not a number gives
// the lowest free area from 11 up. As that last answer changes once an area is filled, callers
// resolve the text once and pass the number on.
int TableAccess::area_number(const std::string& nam_ali) const {
    std::string a = util::trim(nam_ali);
    if (!a.empty() && std::isalpha(static_cast<unsigned char>(a[0]))) {
        int area = ws_.area_of(a);
        return area > 0 ? area : ws_.lowest_free(kFirstCatalogueArea);
    }
    if (a.empty()) return ws_.lowest_free(kFirstCatalogueArea);
    try {
        int area = std::stoi(a);
        return area >= 1 && area <= engine::Workspace::kMaxArea ? area : ws_.lowest_free(kFirstCatalogueArea);
    } catch (...) {
        return ws_.lowest_free(kFirstCatalogueArea);
    }
}

// An answer other than yes simply returns, and the wait that called goes on.
void TableAccess::ask_quit() {
    if (ui_.ask(quit_question()) == Answer::yes) ui_.end_program();
}

// Decides what protect does next from two things: whether another seat holds the file or record,
// and whether a wait in seconds was given. Without a wait it shows a notice and keeps trying; with
// one it asks Retry or Cancel.
TableAccess::Verdict TableAccess::err_lock(const engine::Status& failure, double ss, const std::string& file,
                                           bool& notice_shown) {
    const int errnum = failure.errnum();
    if (errnum == engine::kErrFileInUse || errnum == engine::kErrRecordInUse || errnum == engine::kErrAccessDenied) {
        const bool record = errnum == engine::kErrRecordInUse;
        if (ss <= 0) {
            // The flag belongs to the caller and lasts for all attempts of one call, so the notice
            // is put up once and the caller knows to clear it.
            if (!notice_shown) {
                ui_.show_notice(record ? std::string(kRecordNotice)
                                       : "Waiting File " + from_native(file) + " ... To Cancel Press <ESC> ...");
                notice_shown = true;
            }
            // This key wait is the only pause of the loop here, since the engine gets no retry
            // time when ss is 0; without it a held file would be tried again back to back.
            if (ui_.wait_key(1.0) == Key::esc) ask_quit();
            return Verdict::repeat;
        }
        std::string text = record ? std::string("Record Can't Be Locked..") : "File " + from_native(file) + " Can't Be Locked..";
        // Retry gives `repeat`, not `repeat_once`, so the person may retry a held file or record
        // as often as they like.
        return ui_.ask({Topic::lock_retry, text, Buttons::retry_cancel, Icon::none, kTitle, file}) == Answer::retry
                   ? Verdict::repeat
                   : Verdict::give_up;
    }
    // Anything else: shown with the engine's message and number, then one more attempt.
    const std::string number = " (" + std::to_string(errnum) + " )";
    if (ss <= 0) {
        Key key = Key::none;
        if (!notice_shown) {
            key = ui_.wait_notice("Waiting " + from_native(failure.message()) + number + " ...", 2.0);
            notice_shown = true;
        }
        // When a notice was already up, no key wait ran above and `key` is still none; last_key()
        // then is the way an Esc gets noticed.
        if (key == Key::esc || ui_.last_key() == Key::esc) ask_quit();
        return Verdict::repeat_once;
    }
    return ui_.ask({Topic::failure_retry, from_native(failure.message()) + number, Buttons::retry_cancel, Icon::stop, kTitle, file}) ==
                   Answer::retry
               ? Verdict::repeat_once
               : Verdict::give_up;
}

// Runs the step until it succeeds, the person gives up, or it fails after a `repeat_once`. The
// step may therefore run many times and must bear being repeated.
engine::Status TableAccess::protect(const std::function<engine::Status()>& step, double wait,
                                    const std::string& file, bool& notice_shown) {
    bool handled = true;
    for (;;) {
        engine::Status st = step();
        if (st.is_ok()) return st;
        // A missing index is no failure: the table opens without it and its tags are built.
        if (st.errnum() == engine::kErrIndexMissing) return engine::Status::ok();
        // A step repeated without the handler that fails again goes back to its caller.
        if (!handled) return st;
        switch (err_lock(st, wait, file, notice_shown)) {
        case Verdict::repeat:
            break;
        case Verdict::repeat_once:
            // Nothing sets this back to true, so the next failure of whatever kind is returned.
            // For example: file in use, repeat; another error, one more attempt; file in use
            // again, returned to the caller.
            handled = false;
            break;
        case Verdict::give_up:
            return st;
        }
    }
}

// The area is emptied before the open is tried, so after a failure it holds nothing; the table it
// held before is not brought back.
bool TableAccess::net_use(const std::string& ffile, bool ex_use, double wwait, const std::string& nam_ali,
                          const std::string& calias) {
    bool notice_shown = false;
    const int area = area_number(nam_ali);
    // What the area held goes first: a seat reopening its own table exclusively must not
    // wait for itself.
    if (ws_.in_use(area)) (void)ws_.close(area);
    ws_.set_retry(retry_for(wwait));
    engine::OpenOptions options;
    options.mode = ex_use ? engine::OpenMode::exclusive : engine::OpenMode::shared;
    options.retry_seconds = retry_for(wwait);
    engine::Status st = protect(
        [&] {
            auto given = ws_.use(area, ffile, options, util::trim(calias));
            return given ? engine::Status::ok() : given.status();
        },
        wwait, ffile, notice_shown);
    // The wait applies to this open alone; left set, it would carry over to later work in the
    // workspace.
    ws_.set_retry(0);
    if (notice_shown) ui_.clear_notice();
    // An ok status is not enough: protect also turns a missing index into ok, so the area itself
    // is checked for an open table.
    return st.is_ok() && ws_.in_use(area);
}

// Passes `present` as false, so the file is looked for before it is opened.
bool TableAccess::nal_ophi(const std::string& nam_ali, const std::string& nam_dbf,
                           const std::vector<engine::TagDef>& tags, bool is_ex, double ss, bool notselect,
                           const std::string& calias) {
    return open_with_tags(nam_ali, nam_dbf, tags, is_ex, ss, notselect, calias, false);
}

// Works in a fixed order: select the area, check the file, open it, build the tags it lacks, set
// the order. The area is selected before the file check, so unless `notselect` is set it stays
// selected even when the table turns out to be missing.
bool TableAccess::open_with_tags(const std::string& nam_ali, const std::string& nam_dbf,
                                 const std::vector<engine::TagDef>& tags, bool is_ex, double ss, bool notselect,
                                 const std::string& calias, bool present) {
    if (ss < 0) ss = 5;
    // Tags with a blank name or key are dropped here. If none remain, the index is neither checked
    // nor built and no order is set.
    std::vector<engine::TagDef> wanted;
    for (const auto& tag : tags)
        if (!util::trim(tag.name).empty() && !util::trim(tag.key).empty()) wanted.push_back(tag);
    const int area = area_number(nam_ali);
    // The resolved number is passed to every net_use below, so each reopening lands in the same
    // area; resolving an empty text again could pick another one.
    const std::string area_text = std::to_string(area);
    if (!notselect) (void)ws_.select(area);

    if (!present && !file_exists(nam_dbf)) {
        if (ui_.ask({Topic::table_missing_quit, from_native(nam_dbf) + " Not Found ... Quit ? ", Buttons::yes_no, Icon::question,
                     kTitle, nam_dbf}) == Answer::yes)
            ui_.end_program();
        return false;
    }
    if (!net_use(nam_dbf, is_ex, ss, area_text, calias)) {
        ui_.wait_notice(from_native(nam_dbf) + kCantBeUsed, -1);
        return false;
    }

    // Compares by tag name only: a tag that exists under the wanted name but with another key
    // counts as present. A missing index file counts as having no tags, so all wanted ones are
    // returned.
    auto missing_tags = [&](engine::Table* t) {
        std::vector<engine::TagDef> missing;
        if (wanted.empty()) return missing;
        std::vector<engine::TagDef> have = t->index_missing() ? std::vector<engine::TagDef>{} : t->tags();
        for (const auto& tag : wanted) {
            bool found = false;
            for (const auto& h : have) found = found || util::same_name(h.name, tag.name);
            if (!found) missing.push_back(tag);
        }
        return missing;
    };

    if (!missing_tags(ws_.table(area)).empty()) {
        // Building tags needs the table to ourselves: reopen it exclusively in the same
        // area (waiting while other seats have it open), build, and reopen as asked.
        const int remembered = ws_.selected();
        if (!net_use(nam_dbf, true, ss, area_text, "")) {
            ui_.wait_notice(from_native(nam_dbf) + kCantBeUsed, -1);
            return false;
        }
        (void)ws_.select(area);
        // net_use closed and reopened the area, so the table pointer must be fetched again; one
        // taken earlier would no longer be valid.
        engine::Table* t = ws_.table(area);
        // Another seat may have built them while this one waited.
        for (const auto& tag : missing_tags(t)) {
            bool notice_shown = false;
            engine::Status st = protect([&] { return t->create_tag(tag); }, ss, nam_dbf, notice_shown);
            if (notice_shown) ui_.clear_notice();
            // Closing on failure keeps a table with only part of its tags from staying open for
            // the caller.
            if (!st) {
                (void)ws_.close(area);
                ui_.wait_notice(from_native(nam_dbf) + kCantBeUsed, -1);
                return false;
            }
        }
        (void)ws_.select(remembered);
        // The exclusive opening above was made without an alias. It can stay only if the caller
        // wanted exclusive use and gave no alias; otherwise the table is opened once more as
        // asked.
        if (!is_ex || !util::trim(calias).empty()) {
            if (!net_use(nam_dbf, is_ex, ss, area_text, calias)) {
                ui_.wait_notice(from_native(nam_dbf) + kCantBeUsed, -1);
                return false;
            }
        }
    }
    if (!wanted.empty()) {
        engine::Table* t = ws_.table(area);
        // The first usable tag is the primary one, so the order of `tags` matters. A table that
        // cannot take this order is closed and not handed over unsorted.
        if (!t || !t->set_order(wanted.front().name)) {
            (void)ws_.close(area);
            ui_.wait_notice(from_native(nam_dbf) + kCantBeUsed, -1);
            return false;
        }
    }
    return true;
}

// Resolves the name in the catalogue, provides a missing file where the entry allows it, then
// returns the path, reuses an open table or opens it. A table already open keeps its area, and the
// requested one is ignored.
std::string TableAccess::opn_basa(const std::string& nam_in, const std::string& area_in, bool is_ex, double secwait,
                                  bool notselect, const std::string& /*curr_year*/, const std::string& calias) {
    const std::string dir = util::trim(data_dir_);
    std::string nam = util::ascii_upper(util::trim(nam_in));
    bool path_only = false;
    if (!nam.empty() && nam[0] == '?') {
        path_only = true;
        nam = util::trim(nam.substr(1));
    }
    const std::string area = std::to_string(area_number(area_in));
    if (secwait < 0) secwait = 5;

    auto entry = catalogue_entry(nam);
    if (!entry) {
        ui_.wait_notice("Table " + from_native(nam) + " Is Not In The Catalogue ...", -1);
        return "";
    }
    // Renamed only after the lookup, which uses the name as asked; the search for an open table
    // below needs the new name.
    if (nam == "VESSEL") nam = "SHIPFILE";
    // One look at the file: the catalogue's name in any case, and whether it is there.
    bool present = false;
    const std::string path = resolve_file(dir, entry->file, &present);

    if (!present) {
        if (entry->when_missing == WhenMissing::create) {
            engine::Status st = engine::Table::create(path, entry->fields, entry->tags);
            // Another seat may have created it a moment earlier.
            if (!st && !file_exists(path)) {
                ui_.message(from_native(st.message()) + " (" + std::to_string(st.errnum()) + " )", Buttons::ok, Icon::stop, kTitle);
                return "";
            }
        } else if (entry->when_missing == WhenMissing::copy_template) {
            const std::string from = resolve_file(dir, portexp_template().file);
            // The copy's result is ignored because the check below decides. If the file is still
            // missing, open_with_tags asks about it.
            if (file_exists(from)) (void)engine::Table::copy_file(from, path);
        }
        present = file_exists(path);
    }

    if (path_only) {
        // A missing table file is asked about like any opening (its index is missing too).
        if (entry->primary_tag() && !file_exists(index_file_of(path))) {
            // The highest free area and `notselect` keep this short opening away from the caller's
            // areas and selection. It serves only to build the index, and the path is returned
            // even if that fails.
            const std::string high = std::to_string(ws_.highest_free());
            if (nal_ophi(high, path, entry->tags, false, 5, true, "")) (void)ws_.close(std::stoi(high));
        }
        return path;
    }

    if (engine::Table* open = ws_.table(nam)) {
        // The plain text comparison comes first and spares the file system a question when the
        // paths are spelled alike.
        if (open->path() == path || same_file(open->path(), path)) {
            if (!is_ex && notselect) return nam;
            if (!is_ex) {
                (void)ws_.select(nam);
                return nam;
            }
            // This seat cannot wait for itself: the earlier open gives way to the exclusive one.
            (void)ws_.close(nam);
        } else {
            // The name belongs to another file, which stays open, so the caller gets the alias the
            // area really has.
            if (!open_with_tags(area, path, entry->tags, is_ex, secwait, notselect, calias, present)) return "";
            return ws_.alias_of(area_number(area));
        }
    }
    if (!open_with_tags(area, path, entry->tags, is_ex, secwait, notselect, calias, present)) return "";
    return nam;
}

}  // namespace data
