#pragma once
// Everything the logic layers ask of a person goes through this interface: notices,
// questions, the key wait with Esc, values to type, and ending the program at once.
// The program implements it with Qt dialogs; tests implement it with a scripted fake.
// Texts are the program's own bytes (Windows-1251); the implementation converts them.

#include <optional>
#include <string>

namespace data {

enum class Icon { none, question, information, exclamation, stop };
// yes_no_cancel: Cancel (or Esc) goes back to what the person was doing.
enum class Buttons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel };
enum class Answer { ok, cancel, yes, no, retry };
enum class Key { none, esc, other };

// What a one-number prompt gives back: the number in its field when it closed, and whether
// the person closed it with SAVE (keep the number for later lookups) rather than OK (use
// it this once).
struct NumberEntry {
    double value = 0;
    bool save = false;
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // A message box with the given buttons, icon and title; returns the button chosen.
    virtual Answer message(const std::string& text, Buttons buttons, Icon icon,
                           const std::string& title) = 0;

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

    // A modal prompt for one number (a rate of exchange, a distance) that starts at
    // `initial` and closes with SAVE or OK; `prompt` may hold several lines.
    virtual NumberEntry ask_number(const std::string& caption, const std::string& prompt,
                                   double initial) = 0;

    // Ends the program at once: no quit confirmation, nothing saved. Never returns.
    [[noreturn]] virtual void end_program() = 0;
};

}  // namespace data
