/*
 * Keeps a chain of ports in which each entry holds the miles from the entry before it. A change to
 * the chain looks up the affected legs through DISP12, sums the total and rebuilds the displayed
 * rows. Selecting a row can then refresh a second list, of the ports with a stored distance to the
 * selected one; that list is read straight from the distance table, with the port on either side
 * of the pair.
 */
#include "tools/model/distanc.h"

#include <algorithm>

#include "calc/dist.h"
#include "util/numbers.h"
#include "util/text.h"

namespace tools {

Distanc::Distanc(estimate::Context& ctx)
    : ctx_(ctx),
      chain_model_(calc::distance_chain_model()),
      group_model_({"From ", "miles", ""}, {2}, {util::Align::left, util::Align::right, util::Align::left}) {}

// The row must exist in the chain. The port itself is passed first and the previous one second,
// the same order in which leave_miles() stores a distance.
double Distanc::leg(size_t row) {
    if (row == 0) return 0;
    return calc::DISP12(ctx_, chain_[row].code, chain_[row - 1].code, std::nullopt, false);
}

void Distanc::show_chain() {
    std::vector<std::vector<std::string>> rows;
    for (const auto& p : chain_) rows.push_back({util::rtrim(p.name), util::fmt(p.miles, 6, 0), p.code});
    chain_model_.reset_rows(std::move(rows));
}

void Distanc::calk_route() {
    total_ = 0;
    for (size_t i = 0; i < chain_.size(); ++i) {
        chain_[i].miles = leg(i);
        total_ += chain_[i].miles;
    }
    show_chain();
}

void Distanc::add_port(const std::string& code, const std::string& name) {
    chain_.push_back({code, name, 0});
    // Only the new leg is looked up: appending changes no earlier pair of neighbours, so their
    // miles still hold.
    chain_.back().miles = leg(chain_.size() - 1);
    total_ = 0;
    for (const auto& p : chain_) total_ += p.miles;
    show_chain();
    select(static_cast<int>(chain_.size()) - 1);
}

void Distanc::select(int row) {
    selected_ = row >= 0 && row < static_cast<int>(chain_.size()) ? row : -1;
    if (selected_ >= 0 && ChGroup && !util::trim(TxtviewList()).empty()) disp_group();
}

void Distanc::remove(int row) {
    if (row < 0 || row >= static_cast<int>(chain_.size())) return;
    chain_.erase(chain_.begin() + row);
    // Removing a row makes its neighbours adjacent: A, B, C without B needs the leg A to C, so the
    // legs are looked up again.
    calk_route();
    if (chain_.empty()) {
        selected_ = -1;
        return;
    }
    select(std::max(0, row - 1));
}

void Distanc::move(int first, int to) {
    const int n = static_cast<int>(chain_.size());
    // A target equal to the row count means after the last row. Dropping a row before itself or
    // before its follower would leave the order unchanged, so both end here.
    if (first < 0 || first >= n || to < 0 || to > n || to == first || to == first + 1) return;
    ChainPort p = chain_[static_cast<size_t>(first)];
    chain_.erase(chain_.begin() + first);
    // Erasing shifts the later rows up by one: moving row 0 before row 3 inserts at 2, while
    // moving row 3 before row 0 inserts at 0.
    const int at = to > first ? to - 1 : to;
    chain_.insert(chain_.begin() + at, p);
    calk_route();
    select(at);
}

bool Distanc::leave_miles(double miles) {
    if (selected_ <= 0) return false;
    if (ctx_.ui->message("Save Distance ?", data::Buttons::yes_no, data::Icon::question, "Brinmoor") !=
        data::Answer::yes)
        return false;
    const auto& here = chain_[static_cast<size_t>(selected_)];
    const auto& before = chain_[static_cast<size_t>(selected_ - 1)];
    calc::DISP12(ctx_, here.code, before.code, miles, false);
    const int keep = selected_;
    // The whole chain is looked up again because one pair can make several legs, as in A, B, A, B.
    calk_route();
    selected_ = keep;
    return true;
}

void Distanc::disp_group() {
    group_.clear();
    const std::string p = mp1();
    if (!p.empty() && ctx_.tables) {
        estimate::TablePtr dist = ctx_.tables->open("DISTPORT");
        estimate::TablePtr ports = ctx_.tables->open("PORTS");
        if (dist && ports) {
            // The order named by the tag has to run by the own field: seek goes to the port's
            // first record and the loop stops at the first record of another port. A record whose
            // other port is not in PORTS is skipped.
            auto add_from = [&](const char* tag, const char* own, const char* other) {
                if (!dist->set_order(tag)) return;
                auto found = dist->seek(p);
                if (!found) return;
                for (; !dist->eof(); (void)dist->skip(1)) {
                    auto a = dist->get(own);
                    if (!a || a->text() != p) break;
                    auto b = dist->get(other);
                    auto d = dist->get("distance");
                    if (!b || !d) continue;
                    auto hit = ports->seek(b->text());
                    if (!hit || !*hit) continue;
                    auto name = ports->get("name_port");
                    group_.push_back({name ? name->text() : std::string(), b->text(), d->number()});
                }
            };
            (void)ports->set_order("ports");
            add_from("dist12", "kodp1", "kodp2");
            add_from("dist21", "kodp2", "kodp1");
        }
    }
    // Rows with equal names stay in the order read, those of dist12 before those of dist21.
    std::stable_sort(group_.begin(), group_.end(), [](const GroupRow& a, const GroupRow& b) { return a.name < b.name; });
    group_heading_ = "From " + util::rtrim(TxtviewList());
    group_model_.set_headers({group_heading_, "miles", ""});
    std::vector<std::vector<std::string>> rows;
    for (const auto& g : group_) rows.push_back({util::rtrim(g.name), util::fmt(g.dist, 5, 0), g.code});
    group_model_.reset_rows(std::move(rows));
}

std::string Distanc::TxtviewFrom() const {
    return selected_ > 0 ? util::rtrim(chain_[static_cast<size_t>(selected_ - 1)].name) : std::string();
}

std::string Distanc::TxtviewTo() const {
    return selected_ >= 0 ? util::rtrim(chain_[static_cast<size_t>(selected_)].name) : std::string();
}

double Distanc::TxtMiles() const { return selected_ >= 0 ? chain_[static_cast<size_t>(selected_)].miles : 0; }

std::string Distanc::mp1() const { return selected_ >= 0 ? chain_[static_cast<size_t>(selected_)].code : std::string(); }

}  // namespace tools
