#pragma once
// The Distances window's rules: a chain of ports with the stored distance of every leg and
// the total, a leg's distance typed and stored, and for the selected port every port a
// distance is stored to (the group list). It never asks for a distance the table lacks:
// such a leg is 0. Nothing of the estimate is touched; the chain lives only in the window.

#include <string>
#include <vector>

#include "calc/list_models.h"
#include "estimate/context.h"

namespace tools {

struct ChainPort {
    std::string code, name;  // 4-byte code, name as the ports table holds it
    double miles = 0;        // from the previous port; 0 for the first
};

struct GroupRow {
    std::string name, code;
    double dist = 0;
};

class Distanc {
public:
    explicit Distanc(estimate::Context& ctx);

    // Enter or a double click in the ports grid: the port joins the chain at its end and
    // becomes the selected row.
    void add_port(const std::string& code, const std::string& name);
    // The person selected a chain row (from 0); -1 when none.
    void select(int row);
    // Delete in the chain: the row goes, the legs are recomputed and the row above it (the
    // first when the first went) is selected.
    void remove(int row);
    // Rows dragged to another place: `first` goes before the row now at `to`.
    void move(int first, int to);
    // Leaving "Miles" after changing it: asks "Save Distance ?" for a leg that is not the
    // first; Yes stores it for the pair and recomputes the chain. True when stored.
    bool leave_miles(double miles);
    // Every leg and the total anew.
    void calk_route();
    // The group list for the selected port; "Recalculate" calls it whatever ChGroup says.
    void disp_group();

    bool ChGroup = true;

    const std::vector<ChainPort>& chain() const { return chain_; }
    int selected() const { return selected_; }
    double total() const { return total_; }
    const std::vector<GroupRow>& group() const { return group_; }
    // What the read-only fields show.
    std::string TxtviewFrom() const;
    std::string TxtviewTo() const;
    double TxtMiles() const;
    std::string TxtviewList() const { return TxtviewTo(); }
    std::string mp1() const;
    // The group list's first heading: "From " and the port's name.
    std::string group_heading() const { return group_heading_; }

    // The lists as the window shows them.
    calc::ListModel& chain_model() { return chain_model_; }
    calc::ListModel& group_model() { return group_model_; }

private:
    double leg(size_t row);
    void show_chain();
    estimate::Context& ctx_;
    std::vector<ChainPort> chain_;
    std::vector<GroupRow> group_;
    int selected_ = -1;
    double total_ = 0;
    std::string group_heading_ = "From ";
    calc::ListModel chain_model_;
    calc::ListModel group_model_;
};

}  // namespace tools
