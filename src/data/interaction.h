#pragma once
// Everything the logic layers ask of a person goes through this interface: notices,
// questions, the key wait with Esc, values to type, and ending the program at once.
// The program implements it with Qt dialogs; tests implement it with a scripted fake; the
// data tool and the seed loader with a seat where nobody sits.
// Each question and each value asked for is a typed request: whoever answers reads its
// fields (which question, which currency, which ports), never the text shown.
// Texts are the program's own bytes (Windows-1251); the implementation converts them.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "engine/value.h"

namespace data {

enum class Icon { none, question, information, exclamation, stop };
// yes_no_cancel: Cancel (or Esc) goes back to what the person was doing.
enum class Buttons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel };
enum class Answer { ok, cancel, yes, no, retry };
enum class Key { none, esc, other };

// Which question a message box asks, so that an answer can be chosen without reading its
// text. `none` is a box that only tells something (its one button is OK).
enum class Topic {
    none,
    quit,                // "Do You Want To Quit ?": Yes ends the program
    directories_quit,    // the program's directories are wrong: Yes ends the program
    table_missing_quit,  // a table file is missing: Yes ends the program
    lock_retry,          // a file or record another seat holds: Retry or Cancel
    failure_retry,       // a step of the table engine failed: Retry or Cancel
    clear_estimate,      // start a new estimate over the current one
    overwrite_estimate,  // save over a stored estimate of that name
    delete_estimate,     // delete a stored estimate
    delete_row,          // delete the row of a list (route point, rate, cargo, port, cost line)
    save_edit,           // keep the changes of a record editor
    copy_analog_vessel,  // fill a new vessel from one of the same type
    save_distance,       // store a distance typed in a list
    save_running_cost,   // copy the running cost into the vessel's record
    other,               // a question no seat answers but a person
};

struct Question {
    Topic topic = Topic::none;
    std::string text;
    Buttons buttons = Buttons::ok;
    Icon icon = Icon::none;
    std::string title;
    // What the question is about, as the caller knows it (a table's path, an estimate's
    // name, the row's currency or port); "" when nothing in particular.
    std::string subject;
};

// The program's title of its boxes, and its one quit question, asked after Esc in a wait
// and when the program is closed.
inline constexpr const char* kTitle = "Kovran";
inline constexpr const char* kQuitQuestion = "Do You Want To Quit ?";
inline Question quit_question() { return {Topic::quit, kQuitQuestion, Buttons::yes_no, Icon::question, kTitle, ""}; }

// Rates of exchange keep 7 integer digits and 11 decimals in their fields.
inline constexpr int kRateDecimals = 11;
inline constexpr int kRateWidth = 19;  // 7 + point + 11
inline constexpr int kRateIntegerDigits = 7;

// A rate of exchange the tables do not hold: base-currency units for one unit of
// `currency` on `day`. `suggested` is the newest earlier rate (0 and an empty date when
// there is none); the field starts with it.
struct RateRequest {
    std::string currency;       // 3 letters
    std::string base_currency;  // 3 letters
    engine::Date day;
    double suggested = 0;
    engine::Date suggested_day;
    bool save_offered = true;  // whether SAVE (keep the rate as that day's rate) is offered
};

// The rate in the field when the window closed, to 11 decimals, and whether it closed with
// SAVE (keep it for later lookups) rather than OK (use it this once).
struct RateAnswer {
    double rate = 0;
    bool save = false;
};

// The rate as its field keeps it: 11 decimals, within the field's width; 0 for what the
// field cannot hold (negative, 10,000,000 or more, infinite or NaN).
inline double rate_as_kept(double rate) {
    if (!std::isfinite(rate) || rate <= 0 || rate >= std::pow(10.0, kRateIntegerDigits)) return 0;
    // Rounded on its decimal digits, as the field shows them: 0.0000393 stays 0.0000393.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", kRateDecimals, rate);
    return std::strtod(buf, nullptr);
}

// A port as a distance window shows it: its 4-byte code and its name.
struct PortPick {
    std::string code;
    std::string name;
};

// A distance between two ports the distance table does not know. In asking mode the two
// ports are given and shown by name; in free entry (`free_entry`) the person picks the
// ports (`find_port`: the first port whose name begins with the typed text), the window
// shows what `look_up` gives for each pair and hands SAVE's number to `store`, until it
// is closed.
struct DistanceRequest {
    std::string from_code, to_code;  // 4-byte port codes; empty in free entry
    std::string from_name, to_name;  // the ports' names ("" when the ports table lacks them)
    bool free_entry = false;
    std::function<std::optional<PortPick>(const std::string& typed)> find_port;
    std::function<double(const std::string& from, const std::string& to)> look_up;
    std::function<void(const std::string& from, const std::string& to, double miles)> store;
};

// The number in the distance box when the window closed (whole miles, 0..99999), and
// whether it closed with SAVE.
struct DistanceAnswer {
    double miles = 0;
    bool save = false;
};

// Largest distance the program enters and shows: five digits.
inline constexpr double kMaxDistance = 99999;

// The distance as the five-digit box keeps it: whole miles, 0 for what it cannot hold.
inline double miles_as_kept(double miles) {
    const double m = std::round(miles);
    return m >= 0 && m <= kMaxDistance ? m : 0;
}

class Interaction {
public:
    virtual ~Interaction() = default;

    // A message box: the question's buttons, icon and title; returns the button chosen.
    virtual Answer ask(const Question& question) = 0;
    // A box with no particular topic (most often one that only tells something).
    Answer message(const std::string& text, Buttons buttons, Icon icon, const std::string& title) {
        return ask({buttons == Buttons::ok ? Topic::none : Topic::other, text, buttons, icon, title, ""});
    }

    // A notice that stays on the screen while the program goes on, until clear_notice()
    // or the next notice.
    virtual void show_notice(const std::string& text) = 0;
    virtual void clear_notice() = 0;

    // A notice that waits for a key or a click, or at most `timeout_seconds` (below 0:
    // no limit); returns the key pressed (Key::none when the time ran out).
    virtual Key wait_notice(const std::string& text, double timeout_seconds) = 0;

    // Waits up to `seconds` for a key while the program shows what it shows; returns the
    // key pressed, Key::none when none was.
    virtual Key wait_key(double seconds) = 0;

    // The last key the person pressed since the program last asked (Key::none if none).
    virtual Key last_key() = 0;

    // The modal window for a rate of exchange; the answer is kept as its field keeps it.
    virtual RateAnswer ask_rate(const RateRequest& request) = 0;

    // The modal window for a distance between two ports.
    virtual DistanceAnswer ask_distance(const DistanceRequest& request) = 0;

    // Ends the program at once: no quit confirmation, nothing saved. Never returns.
    [[noreturn]] virtual void end_program() = 0;
};

}  // namespace data
