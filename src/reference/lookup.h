#pragma once
// The lookup field `ref_call` without its widgets: a text box (`ref_name`) holding a name or a
// code (or the port-expense amount), and the place that receives the code (`var_code`).
// A typed value is looked up when the box is left (`storclas("CHECK")`); the button, or
// Alt+F1, picks in the reference browser (`storclas("CALL")`). Texts are Windows-1251.

#include <functional>
#include <optional>
#include <string>

#include "data/access.h"
#include "engine/value.h"
#include "reference/catalogue.h"

namespace reference {

// What the field asks the browser: the identifier, the start value and whether a pick is
// needed. The browser answers with the code followed by the name ("" when nothing was
// chosen), or with the amount for the port expenses.
struct BrowseRequest {
    std::string nkl;
    std::string start_text;
    double start_number = 0;
    bool doselect = false;
};
struct BrowseResult {
    std::string text;
    double number = 0;
};
using Browse = std::function<BrowseResult(const BrowseRequest&)>;

// Where a field keeps its code: a window's property, an editor's, or a field of a record
// object; read and written each time it is used.
struct CodeSlot {
    std::function<engine::Value()> get;
    std::function<void(const engine::Value&)> set;
};

// Where the focus goes after the field acted (the keystrokes the field would queue).
enum class FocusMove { none, next, back_to_box };

class RefCall {
public:
    // A field of an identifier that the mapping does not know shows the notice and stays a
    // plain box that finds nothing and opens no browser (`known()` is false).
    RefCall(data::TableAccess& access, std::string nkl);

    bool known() const { return setup_.has_value(); }
    bool numeric() const { return setup_ && setup_->numeric; }
    const std::string& nkl() const { return nkl_; }
    const std::optional<LookupSetup>& setup() const { return setup_; }

    // --- Properties the window sets
    CodeSlot var_code;
    int len_code = -1;       // -1: the reference's code width; 0: the width of the code held now
    bool iscode_name = false;
    bool doselect = false;
    bool isinedform = false;
    std::string ischanged;   // "?" before a store: "Y" or "N" after it
    Browse browse;
    // Set in an editor: marks the window changed and re-checks its SAVE.
    std::function<void()> edform_changed;
    // The window's own handling after the base store (its storclas override).
    std::function<void(RefCall&)> after_store;
    // The application's printing flag: while it is set, leaving the box checks nothing.
    std::function<bool()> isstartrep;

    // --- The text box
    std::string text;   // Windows-1251
    double number = 0;  // the port-expense amount
    // The value being stored came from the browser, not from typing (a picked port-expense
    // amount is in the base currency; a typed one keeps the currency).
    bool picked = false;

    // "CHECK" for a typed value, "CALL" for a pick. True when the value was accepted.
    bool storclas(const std::string& what_do);
    // "cd": the code of a name; "par_nm": the name of a code. Padded to the field's width;
    // blank when nothing was found.
    std::string check_ref(const std::string& par_nm, const std::string& what_ret);
    // Sets the text box from the code held in `var_code`.
    void initname();

    // Leaving the text box, by the key `lastkey` (13 Enter, 24 Down arrow ...).
    FocusMove leave(int lastkey);
    // The button (or Alt+F1).
    FocusMove call();

    int code_width() const;
    // The text the box shows: the name or code without its trailing blanks.
    std::string shown_text() const;

private:
    void store(const engine::Value& code);

    data::TableAccess& access_;
    std::string nkl_;
    std::optional<LookupSetup> setup_;
    FocusMove after_call_ = FocusMove::none;
};

}  // namespace reference
