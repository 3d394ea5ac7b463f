/*
 * Turns the expense lines stored for one vessel into a list, a total and a cost per day. Reading
 * the tables, totalling and restoring the selection happen in one pass, refresh_exp(), which a
 * deletion also runs so that the list follows the table. The daily cost is derived again whenever
 * the total or the number of days changes. Writing it into the vessel's record is a separate step
 * that the person confirms.
 */
#include "tools/model/ves_cost.h"

#include <algorithm>

#include "util/numbers.h"
#include "util/text.h"

namespace tools {

VesCost::VesCost(estimate::Context& ctx, std::string mves, std::string spr_cur)
    : ctx_(ctx),
      mves_(std::move(mves)),
      spr_cur_(std::move(spr_cur)),
      model_({"Payment", "Amount", ""}, {2}, {util::Align::left, util::Align::right, util::Align::left}) {}

// Static, so it can be asked before a window exists. A name made only of spaces counts as no
// vessel.
bool VesCost::may_open(const std::string& z_vessel, data::Interaction& ui) {
    if (!util::trim(z_vessel).empty()) return true;
    ui.message("Select Vessel, Please ...", data::Buttons::ok, data::Icon::stop, "Kovran");
    return false;
}

std::string VesCost::amount_text(double amo) const { return util::fmt(amo, 12, 2); }

void VesCost::refresh_exp(bool no_refresh) {
    // The selection is remembered by line code, not by row number, since rows can shift when the
    // table is read again.
    const std::string keep = selected >= 0 && selected < static_cast<int>(lines_.size())
                                 ? lines_[static_cast<size_t>(selected)].kod_line
                                 : std::string();
    std::vector<CostLine> read;
    TxtTotAmo = 0;
    if (ctx_.tables) {
        estimate::TablePtr cost = ctx_.tables->open("ESTVCOST");
        estimate::TablePtr types = ctx_.tables->open("ESTMTYP");
        if (cost) {
            // The key is brought to exactly 20 characters, cut or padded with spaces, because the
            // loop below compares the stored field with it for equality.
            std::string vessel = mves_.substr(0, 20);
            vessel.resize(20, ' ');
            (void)cost->set_order("vessel");
            auto found = cost->seek(vessel);
            for (; found && !cost->eof(); (void)cost->skip(1)) {
                auto v = cost->get("vessel");
                // The first record of another vessel ends the loop, which relies on the vessel
                // order keeping a vessel's lines together. A seek that lands on no match ends here
                // too.
                if (!v || v->text() != vessel) break;
                CostLine l;
                if (auto k = cost->get_raw("kod_exp")) l.kod_exp = *k;
                if (auto k = cost->get_raw("kod_line")) l.kod_line = *k;
                auto a = cost->get("amo");
                l.amo = a ? a->number() : 0;
                if (types) {
                    // A line whose expense type is not found keeps an empty name but still counts
                    // in the total.
                    auto hit = types->seek(l.kod_exp);
                    if (hit && *hit)
                        if (auto n = types->get("name")) l.name = n->text();
                }
                TxtTotAmo += l.amo;
                read.push_back(std::move(l));
            }
        }
    }
    TxtTotAmo = util::round_to(TxtTotAmo, 2);
    std::vector<std::vector<std::string>> rows;
    for (const auto& l : read) rows.push_back({util::rtrim(l.name), amount_text(l.amo), l.kod_line});
    if (no_refresh) {
        // The rows are written over in place: the list keeps its position.
        lines_ = std::move(read);
        model_.set_rows(std::move(rows));
    } else {
        lines_ = std::move(read);
        model_.reset_rows(std::move(rows));
    }
    // Clearing the selection first lets a remembered code that has gone fall back to row 0; an
    // empty list stays at -1.
    selected = -1;
    if (!keep.empty()) select_code(keep);
    if (selected < 0 && !lines_.empty()) selected = 0;
    runcost();
}

// An unknown code leaves the selection as it was.
void VesCost::select_code(const std::string& kod_line) {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kod_line == kod_line) selected = static_cast<int>(i);
}

// Zero days give a cost of 0 instead of a division by zero. A total of 1000 over 30 days gives
// 33.33.
void VesCost::runcost() { TxtRunCost = TxtTotDs != 0 ? util::round_to(TxtTotAmo / TxtTotDs, 2) : 0; }

void VesCost::set_days(double days) {
    TxtTotDs = days;
    runcost();
}

bool VesCost::delete_line(int row) {
    if (row < 0 || row >= static_cast<int>(lines_.size())) return false;
    const CostLine line = lines_[static_cast<size_t>(row)];
    if (ctx_.ui->message("Delete " + util::trim(line.name) + " ?", data::Buttons::yes_no, data::Icon::question,
                         "Kovran") != data::Answer::yes)
        return false;
    bool deleted = false;
    if (estimate::TablePtr cost = ctx_.tables ? ctx_.tables->open("ESTVCOST") : nullptr) {
        (void)cost->set_order("kod_line");
        auto found = cost->seek(line.kod_line);
        if (found && *found && ctx_.tables->rec_lock(*cost)) {
            deleted = static_cast<bool>(cost->delete_record());
            (void)cost->unlock();
        }
    }
    // The selection moves up before the refresh, which takes the code to keep from the old rows.
    // When row 0 was deleted its code is no longer found, and the new first row is selected.
    selected = std::max(0, row - 1);
    refresh_exp();
    return deleted;
}

bool VesCost::copy_to_vessel() {
    if (ctx_.ui->message("Do You Want To Save Running Cost in Vessel's Description ?", data::Buttons::yes_no,
                         data::Icon::question, "Kovran") != data::Answer::yes)
        return false;
    estimate::TablePtr ships = ctx_.tables ? ctx_.tables->open("VESSEL") : nullptr;
    if (!ships) return false;
    auto found = ships->seek(mves_);
    if (!found || !*found) return false;  // a vessel no longer in the reference: nothing written
    // Without the record lock nothing is written. Once locked, the record is unlocked whether or
    // not the replace succeeds.
    if (!ctx_.tables->rec_lock(*ships)) return false;
    const bool ok = static_cast<bool>(ships->replace({{"vescostqty", engine::Value(TxtRunCost)},
                                                      {"vescostval", engine::Value(spr_cur_)}}));
    (void)ships->unlock();
    if (ok) ctx_.ui->message("Running Cost Was Saved ...", data::Buttons::ok, data::Icon::information, "Kovran");
    return ok;
}

// Prints the rows last read by refresh_exp() without opening the tables, so paper and list agree.
void VesCost::print_lines(print::print_bas& pb) const {
    (void)pb.zap_print_rp();
    for (const auto& l : lines_) {
        (void)pb.new_pnam("C_CUR", 0);
        (void)pb.new_plist("", "", {}, {}, util::rtrim(l.name), amount_text(l.amo));
    }
}

}  // namespace tools
