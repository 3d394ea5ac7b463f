#include "windows/model/ask_dist.h"

#include "util/numbers.h"
#include "util/text.h"

namespace windows {

ask_dist::ask_dist(const data::DistanceRequest& request)
    : request_(request),
      mp1_(request.from_code),
      mp2_(request.to_code),
      name1_(request.from_name),
      name2_(request.to_name) {}

bool ask_dist::set_port(const std::string& typed, std::string& code, std::string& name) {
    std::optional<data::PortPick> pick;
    if (!util::trim(typed).empty() && request_.find_port) pick = request_.find_port(util::to_upper(util::trim(typed)));
    code = pick ? pick->code : std::string();
    name = pick ? pick->name : std::string();
    look_up();
    return pick.has_value() || util::trim(typed).empty();
}

bool ask_dist::set_port1(const std::string& typed) { return set_port(typed, mp1_, name1_); }
bool ask_dist::set_port2(const std::string& typed) { return set_port(typed, mp2_, name2_); }

void ask_dist::look_up() { dist = request_.look_up ? request_.look_up(mp1_, mp2_) : 0; }

bool ask_dist::save() {
    dist = data::miles_as_kept(dist);
    if (!free()) return true;
    if (util::trim(mp1_).empty() || util::trim(mp2_).empty() || mp1_ == mp2_ || !request_.store) return false;
    request_.store(mp1_, mp2_, dist);
    return true;
}

}  // namespace windows
