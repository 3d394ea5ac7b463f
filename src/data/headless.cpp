#include "data/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "data/access.h"
#include "data/cp1251.h"
#include "util/text.h"

namespace data {

namespace {

std::string utf8(const std::string& cp1251) { return cp1251_to_utf8(cp1251); }

// The program's waiting notices end with how a person cancels; nobody can here.
std::string without_cancel_hint(const std::string& notice) {
    const size_t at = notice.find(" To Cancel Press");
    return util::rtrim(at == std::string::npos ? notice : notice.substr(0, at));
}

}  // namespace

HeadlessInteraction::HeadlessInteraction(std::ostream& err, double wait_seconds) : err_(err), wait_limit_(wait_seconds) {}

data::Answer HeadlessInteraction::ask(const data::Question& q) {
    const std::string& text = q.text;
    const data::Buttons buttons = q.buttons;
    const data::Icon icon = q.icon;
    if (q.topic == data::Topic::quit) {
        // Asked only after Esc, which this seat "presses" once its wait is over.
        return gave_up_ ? data::Answer::yes : data::Answer::no;
    }
    if (icon == data::Icon::stop || icon == data::Icon::exclamation || buttons == data::Buttons::retry_cancel)
        ++failures_;
    switch (buttons) {
    case data::Buttons::ok:
        err_ << "kovran-data: " << utf8(text) << "\n";
        return data::Answer::ok;
    case data::Buttons::ok_cancel:
        err_ << "kovran-data: " << utf8(text) << " (cancelled)\n";
        return data::Answer::cancel;
    case data::Buttons::yes_no:
        err_ << "kovran-data: " << utf8(text) << " (answered No)\n";
        return data::Answer::no;
    case data::Buttons::yes_no_cancel:
    case data::Buttons::retry_cancel:
        err_ << "kovran-data: " << utf8(text) << " (cancelled)\n";
        return data::Answer::cancel;
    }
    return data::Answer::cancel;
}

void HeadlessInteraction::show_notice(const std::string& text) { notice_ = text; }

void HeadlessInteraction::clear_notice() { notice_.clear(); }

data::Key HeadlessInteraction::wait_notice(const std::string& text, double) {
    // Short notices of the program (renumbered points, a failure retried once) need no
    // pause where nobody reads them, but they tell what happened.
    notice_ = text;
    err_ << "kovran-data: " << utf8(text) << "\n";
    // A table that cannot be used fails the command like a stop message: figures worked
    // out without it would be shown as if nothing were missing.
    if (text.ends_with(data::kCantBeUsed)) ++failures_;
    return data::Key::none;
}

data::Key HeadlessInteraction::wait_key(double seconds) {
    if (waited_ >= wait_limit_) {
        gave_up_ = true;
        return data::Key::esc;
    }
    const double step = std::min(seconds, wait_limit_ - waited_);
    if (step > 0) std::this_thread::sleep_for(std::chrono::duration<double>(step));
    waited_ += step;
    return data::Key::none;
}

data::Key HeadlessInteraction::last_key() { return gave_up_ ? data::Key::esc : data::Key::none; }

// Nothing is typed here: the calculation goes on as if the person left 0 in the field (OK),
// and nothing is stored for it; the command then names what was missing.
data::RateAnswer HeadlessInteraction::ask_rate(const data::RateRequest& request) {
    refusals_.push_back({request, std::nullopt});
    return {0, false};
}

data::DistanceAnswer HeadlessInteraction::ask_distance(const data::DistanceRequest& request) {
    refusals_.push_back({std::nullopt, request});
    return {0, false};
}

void HeadlessInteraction::end_program() {
    const std::string what = notice_.empty() ? std::string("a table or record another seat holds")
                                             : without_cancel_hint(notice_);
    throw GaveUpWaiting{utf8(what)};
}

}  // namespace data
