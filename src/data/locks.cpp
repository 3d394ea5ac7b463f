// Record locks, appends and bookmarks.

#include <cstdio>

#include "data/access.h"

namespace data {

// Returns true once the current record is locked or needs no lock. With `wwait` above 0 the engine
// retries for that many seconds and then the person chooses Retry or Cancel; otherwise a notice
// stays up and the loop goes on until the lock is had, protect() reports a failure or the program
// ends.
bool TableAccess::rec_lock(double wwait, const std::string& ali_bas) {
    engine::Table* t = ws_.table(ali_bas);
    // No current record: there is nothing to wait for.
    if (!t || t->eof() || t->bof()) return false;
    bool notice_shown = false;
    const int remembered = ws_.selected();
    (void)ws_.select(ali_bas);
    const double retry = wwait > 0 ? wwait : 0;
    t->set_retry(retry);

    // Undoes the retry time, the selected area and the notice on every way out, also when an
    // exception from ending the program passes through. `notice` is a reference because the flag
    // is set only after this object is built.
    struct Restore {
        TableAccess& self;
        engine::Table* table;
        int area;
        bool& notice;
        ~Restore() {
            table->set_retry(0);
            (void)self.ws_.select(area);
            if (notice) self.ui_.clear_notice();
        }
    } restore{*this, t, remembered, notice_shown};

    for (;;) {
        if (t->exclusive() || t->record_locked()) return true;
        bool refused = false;
        engine::Status st = protect(
            [&] {
                engine::Status s = t->lock_record();
                // A record held by another seat is this loop's own business, not the handler's.
                if (s.errnum() == engine::kErrRecordInUse) {
                    // The refusal leaves through this flag while protect() sees success, so an ok
                    // status alone does not mean the record is locked: `refused` must be tested
                    // too.
                    refused = true;
                    return engine::Status::ok();
                }
                return s;
            },
            wwait, t->path(), notice_shown);
        if (!st) return false;
        if (!refused) return true;
        if (wwait > 0) {
            // The engine has retried for the seconds asked; the person decides.
            if (ui_.ask({Topic::lock_retry, "Record Can't Be Locked..", Buttons::retry_cancel, Icon::none, kTitle,
                         t->path()}) != Answer::retry)
                return false;
            continue;
        }
        if (!notice_shown) {
            ui_.show_notice(kRecordNotice);
            notice_shown = true;
        }
        // About 2.2 seconds pass between attempts. Esc in either wait leads to the quit question;
        // if that returns, the lock is tried again.
        Key key = ui_.wait_key(2.0);
        if (key != Key::esc) key = ui_.wait_key(0.2);
        if (key == Key::esc) ask_quit();
    }
}

bool TableAccess::add_rec(double wwait, const std::string& ali) { return add_rec(wwait, ali, nullptr); }

// A null `record` appends a blank one. The retry time is set back to 0 afterwards, so it does not
// carry over to later work on the table.
bool TableAccess::add_rec(double wwait, const std::string& ali, const engine::Table::NewRecord* record) {
    engine::Table* t = ws_.table(ali);
    if (!t) return false;
    bool notice_shown = false;
    const double retry = wwait > 0 ? wwait : 0;
    t->set_retry(retry);
    engine::Status st = protect([&] { return record ? t->append(*record) : t->append_blank(); }, wwait, t->path(),
                                notice_shown);
    t->set_retry(0);
    if (notice_shown) ui_.clear_notice();
    return st.is_ok();
}

// Record 42 gives "42" after eight spaces. The end is tested first, so a table at both end and
// beginning gives "BOTTOM".
std::string TableAccess::CNREC(const std::string& ali) {
    engine::Table* t = ws_.table(ali);
    if (!t || t->eof()) return "BOTTOM";
    if (t->bof()) return "TOP";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%10u", static_cast<unsigned>(t->recno()));
    return buf;
}

void TableAccess::go_bookmark(const std::string& ali, const std::string& bookmark) {
    engine::Table* t = ws_.table(ali);
    if (!t) return;
    if (bookmark == "TOP") {
        (void)t->go_top();
    } else if (bookmark == "BOTTOM") {
        (void)t->go_bottom();
    } else {
        // strtoul skips the leading spaces that CNREC() pads with, so its bookmarks read back as
        // the same number.
        unsigned long n = std::strtoul(bookmark.c_str(), nullptr, 10);
        (void)t->go_to(static_cast<uint32_t>(n));
    }
}

}  // namespace data
