/*
 * Keeps two ports and their distance in step: a changed port looks the pair up again, and saving
 * hands the distance to the store only in free entry.
 */
#include "windows/model/ask_dist.h"

#include "util/numbers.h"
#include "util/text.h"

namespace windows {

// The request is held by reference and must outlive this object.
ask_dist::ask_dist(const data::DistanceRequest& request)
    : request_(request),
      mp1_(request.from_code),
      mp2_(request.to_code),
      name1_(request.from_name),
      name2_(request.to_name) {}

void ask_dist::set_port1(const std::string& code, const std::string& name) {
    mp1_ = code;
    name1_ = name;
    look_up();
}

void ask_dist::set_port2(const std::string& code, const std::string& name) {
    mp2_ = code;
    name2_ = name;
    look_up();
}

void ask_dist::look_up() { dist = request_.look_up ? request_.look_up(mp1_, mp2_) : 0; }

bool ask_dist::save() {
    // Done before the mode check, so asking mode also hands back the kept form.
    dist = data::miles_as_kept(dist);
    if (!free()) return true;
    if (util::trim(mp1_).empty() || util::trim(mp2_).empty() || mp1_ == mp2_ || !request_.store) return false;
    request_.store(mp1_, mp2_, dist);
    return true;
}

}  // namespace windows
