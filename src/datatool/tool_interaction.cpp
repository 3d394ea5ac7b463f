#include "datatool/tool_interaction.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "calc/numbers.h"
#include "data/access.h"
#include "data/cp1251.h"

namespace datatool {

namespace {

std::string utf8(const std::string& cp1251) { return data::cp1251_to_utf8(cp1251); }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        out.push_back(text.substr(pos, end - pos));
    out.push_back(text.substr(pos));
    return out;
}

// The part of `line` after `word` and a blank, when the line begins with it.
bool after(const std::string& line, const std::string& word, std::string& rest) {
    if (line.compare(0, word.size() + 1, word + " ") != 0) return false;
    rest = calc::trim(line.substr(word.size() + 1));
    return true;
}

// The program's waiting notices end with how a person cancels; nobody can here.
std::string without_cancel_hint(const std::string& notice) {
    const size_t at = notice.find(" To Cancel Press");
    return calc::rtrim(at == std::string::npos ? notice : notice.substr(0, at));
}

}  // namespace

ToolInteraction::ToolInteraction(std::ostream& err, double wait_seconds) : err_(err), wait_limit_(wait_seconds) {}

data::Answer ToolInteraction::message(const std::string& text, data::Buttons buttons, data::Icon icon,
                                      const std::string&) {
    if (buttons == data::Buttons::yes_no && text == data::kQuitQuestion) {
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

void ToolInteraction::show_notice(const std::string& text) { notice_ = text; }

void ToolInteraction::clear_notice() { notice_.clear(); }

data::Key ToolInteraction::wait_notice(const std::string& text, double) {
    // Short notices of the program (renumbered points, a failure retried once) need no
    // pause where nobody reads them, but they tell what happened.
    notice_ = text;
    err_ << "kovran-data: " << utf8(text) << "\n";
    return data::Key::none;
}

data::Key ToolInteraction::wait_key(double seconds) {
    if (waited_ >= wait_limit_) {
        gave_up_ = true;
        return data::Key::esc;
    }
    const double step = std::min(seconds, wait_limit_ - waited_);
    if (step > 0) std::this_thread::sleep_for(std::chrono::duration<double>(step));
    waited_ += step;
    return data::Key::none;
}

data::Key ToolInteraction::last_key() { return gave_up_ ? data::Key::esc : data::Key::none; }

data::NumberEntry ToolInteraction::ask_number(const std::string& caption, const std::string& prompt, double) {
    refusals_.push_back({subject_, caption, prompt});
    // 0 with OK: the calculation goes on as if the person left the field empty, and
    // nothing is stored for it.
    return {0, false};
}

void ToolInteraction::end_program() {
    const std::string what = notice_.empty() ? std::string("a table or record another seat holds")
                                             : without_cancel_hint(notice_);
    throw GaveUpWaiting{utf8(what)};
}

std::string describe_refusal(const ToolInteraction::Refusal& r, const std::string& base_currency) {
    const std::vector<std::string> lines = lines_of(r.prompt);
    if (!r.subject.empty()) {
        std::string text = "no rate of exchange for " + r.subject + " to " + base_currency;
        // "RATE of Exchange CUR to BASE on DATE", then the suggested rate and its date.
        if (const size_t on = lines[0].rfind(" on "); on != std::string::npos)
            text += " on " + calc::trim(lines[0].substr(on + 4));
        text += ": the estimate has none of its own and the dated rates none of that day";
        if (lines.size() > 1) {
            const std::string suggestion = calc::trim(lines[1]);
            const size_t gap = suggestion.find(' ');
            if (gap != std::string::npos && std::strtod(suggestion.c_str(), nullptr) != 0) {
                // The rate field shows eleven decimals; the message needs only the digits.
                std::string rate = suggestion.substr(0, gap);
                if (rate.find('.') != std::string::npos) {
                    rate.erase(rate.find_last_not_of('0') + 1);
                    if (rate.back() == '.') rate.pop_back();
                }
                text += " (the newest earlier rate is " + rate + " of " + calc::trim(suggestion.substr(gap)) + ")";
            }
        }
        return utf8(text);
    }
    std::string from, to;
    if (lines.size() >= 2 && after(lines[0], "from", from) && after(lines[1], "to", to))
        return utf8("no distance from " + from + " to " + to + " in the distance table");
    std::string text = calc::trim(r.caption) + ":";
    for (const auto& l : lines) text += " " + calc::trim(l);
    return "a question nobody can answer here: " + utf8(text);
}

}  // namespace datatool
