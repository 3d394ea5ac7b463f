#include "windows/model/ask_dist.h"

#include <cmath>

#include "calc/dist.h"
#include "calc/numbers.h"

namespace windows {

ask_dist::ask_dist(estimate::Context& ctx, std::string mp1, std::string mp2, bool isnewdist)
    : ctx_(ctx), mp1_(std::move(mp1)), mp2_(std::move(mp2)), isnewdist_(isnewdist) {}

void ask_dist::set_mp1(const std::string& code) {
    mp1_ = code;
    look_up();
}

void ask_dist::set_mp2(const std::string& code) {
    mp2_ = code;
    look_up();
}

void ask_dist::look_up() { dist = calc::DISP12(ctx_, mp1_, mp2_); }

bool ask_dist::save() {
    if (calc::trim(mp1_).empty() || calc::trim(mp2_).empty() || mp1_ == mp2_) return false;
    double miles = std::round(dist);
    if (!(miles >= 0 && miles <= calc::kMaxDistance)) miles = 0;
    dist = miles;
    (void)calc::DISP12(ctx_, mp1_, mp2_, miles, false);
    return true;
}

}  // namespace windows
