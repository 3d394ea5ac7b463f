/*
 * Lists, changes and deletes the currency rates stored in CURVEST for the current estimate.
 * refresh_list reads the estimate's records into rows_, and publish turns them into the text rows
 * the window shows. change_rate and delete_selected work on the selected row, finding its record
 * again by estimate code and currency and locking it before they write.
 */
#include "calc/voycur.h"

#include "util/numbers.h"
#include "util/text.h"

namespace calc {

using namespace util;

namespace {

constexpr size_t kCodeWidth = 4;
constexpr size_t kCurrencyWidth = 3;

// The code is padded because it begins the table's key and the currency follows directly: code
// "12" with EUR is sought as "12  EUR".
std::string estimate_code(estimate::CurrentEstimate& est) { return pad_right(est.voy.text("kod_est"), kCodeWidth); }

}  // namespace

std::string VoyCurList::caption() const {
    return "Voyage Currency Rates to " + trim(est_.context().settings.spr_cur);
}

void VoyCurList::refresh_list() {
    rows_.clear();
    auto& ctx = est_.context();
    if (ctx.tables) {
        estimate::TablePtr t = ctx.tables->open("CURVEST");
        const std::string code = estimate_code(est_);
        if (t) {
            // The code alone finds the estimate's first record; its other records follow in key
            // order, so the loop ends at the first one with a different code.
            auto found = t->seek(code);
            for (bool ok = found && *found; ok && !t->eof(); ok = static_cast<bool>(t->skip(1))) {
                auto raw = t->get_raw("val_estvoy");
                if (!raw || pad_right(*raw, kCodeWidth) != code) break;
                auto name = t->get("val_name");
                auto rate = t->get("val_cur");
                rows_.push_back({name ? pad_right(name->text(), kCurrencyWidth) : std::string(),
                                 rate ? rate->number() : 0});
            }
        }
    }
    // -1 stands for no selection. After a deletion the old index may lie past the end, and then
    // the first row is chosen.
    if (rows_.empty())
        selected_ = -1;
    else if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size()))
        selected_ = 0;
    publish();
}

void VoyCurList::publish() {
    ListRows rows;
    for (size_t i = 0; i < rows_.size(); ++i) rows.push_back(row_text(i));
    model_.set_rows(std::move(rows));
}

std::vector<std::string> VoyCurList::row_text(size_t row) const {
    if (row >= rows_.size()) return {};
    return {rows_[row].currency, fmt(rows_[row].rate, 19, 11)};
}

void VoyCurList::select(int row) {
    // A row outside the list is ignored and the earlier selection stays.
    if (row >= 0 && row < static_cast<int>(rows_.size())) selected_ = row;
}

bool VoyCurList::change_rate(double rate) {
    if (selected_ < 0) return false;
    auto& row = rows_[static_cast<size_t>(selected_)];
    row.rate = rate;
    publish();
    auto& ctx = est_.context();
    estimate::TablePtr t = ctx.tables ? ctx.tables->open("CURVEST") : nullptr;
    auto found = t ? t->seek(estimate_code(est_) + row.currency) : engine::Result<bool>(false);
    if (!found || !*found) {
        if (ctx.ui) ctx.ui->wait_notice(row.currency + " NOT FOUND ... ", 2);
        return false;
    }
    if (!ctx.tables->rec_lock(*t)) return false;
    const engine::Status st = t->replace("val_cur", engine::Value(rate));
    (void)t->unlock();
    if (!st) {
        // A rate the field cannot hold: the stored one stays and the list shows it again.
        if (ctx.ui) ctx.ui->message("Not stored: " + st.message(), data::Buttons::ok, data::Icon::exclamation, "Kovran");
        // The table is released before refresh_list opens it again to bring back the stored rate.
        t.reset();
        refresh_list();
        return false;
    }
    return true;
}

bool VoyCurList::delete_selected() {
    if (selected_ < 0) return false;
    auto& ctx = est_.context();
    const std::string cur = rows_[static_cast<size_t>(selected_)].currency;
    // With no user interface to ask, nothing is deleted.
    if (!ctx.ui || ctx.ui->ask({data::Topic::delete_row, "Delete ROE " + cur + " ?", data::Buttons::yes_no,
                                data::Icon::question, "Brinmoor ** Delete **", cur}) != data::Answer::yes)
        return false;
    bool removed = false;
    {
        // The inner block closes the table before the list is read again. A missing record or a
        // refused lock leaves removed false, and the refresh still runs.
        estimate::TablePtr t = ctx.tables ? ctx.tables->open("CURVEST") : nullptr;
        auto found = t ? t->seek(estimate_code(est_) + cur) : engine::Result<bool>(false);
        if (found && *found && ctx.tables->rec_lock(*t)) {
            removed = static_cast<bool>(t->delete_record());
            (void)t->unlock();
        }
    }
    refresh_list();
    return removed;
}

}  // namespace calc
