#pragma once
// The reference browser and editor window `view_kls`, without its widgets: the table of an
// identifier in its order, the grid's current row, the find box of the incremental search,
// the LIST / EDIT / ADD tabs with the record object and its editor's rules, OK and CANCEL,
// the show, open and save modes, and the port-expense year. The window shows this and
// forwards the person's keys and clicks.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/access.h"
#include "estimate/record.h"
#include "reference/catalogue.h"
#include "reference/ref_table.h"
#include "reference/table_rows.h"

namespace reference {

enum class Tab { list, edit, add, del };

struct BrowserSettings {
    std::string spr_cur;  // base currency, for the rates caption
    int cur_year = 2026;  // the port-expense year shown first, and the last one offered
};

inline constexpr const char* kNoDataFor = "No Data For ";
inline constexpr int kFirstExpenseYear = 1992;

class Browser {
public:
    // `id`: the identifier with its mode marker; `startnm`: text to stand on, or for a
    // numeric reference `startnum`; `doselect`: a pick is needed when the start matches
    // nothing.
    Browser(data::TableAccess& access, const std::string& id, BrowserSettings settings);
    ~Browser();

    // Maps the identifier and opens the table; false (the person was told) when the
    // identifier is not known or the table cannot be opened: the window does not show and
    // its result is empty.
    bool open(const std::string& startnm, double startnum = 0, bool doselect = false);

    const BrowserSetup& setup() const { return *setup_; }
    Mode mode() const { return mode_; }
    bool only_show() const { return mode_ == Mode::show; }
    bool estimates_mode() const { return mode_ == Mode::open || mode_ == Mode::save; }
    const std::string& caption() const { return caption_; }
    bool doselect() const { return doselect_; }

    // --- The grid
    TableRows& rows() { return *rows_; }
    int current_row() const { return current_; }
    // The person moved to a row (arrow keys, a click); in open and save mode the name box
    // takes that row's name.
    void set_current_row(int row);
    // Home, End and the other moving keys empty the find box.
    void moving_key();
    // Reads the table again (another seat may have changed it), keeping the current record.
    void reread();

    // --- Incremental search. True when the grid moved.
    const std::string& find_text() const { return find_; }
    bool search_char(char c);   // Windows-1251 letter, digit or "."
    bool search_backspace();

    // --- Tabs and buttons
    Tab tab() const { return tab_; }
    bool tab_enabled(Tab t) const;
    // EDIT or ADD starts an edit of the current record or of a new one; false when it cannot.
    bool activate(Tab t);
    std::string ok_caption() const;  // "OK" on LIST, "SAVE" on EDIT and ADD
    bool ok_enabled() const;
    bool cancel_enabled() const;
    // True when the window closes.
    bool ok();
    bool cancel();

    // --- The edit under way
    estimate::Record& record() { return record_; }
    // The editor's controls call it after a change: re-checks SAVE and marks the edit changed.
    void check_save();
    // A change that does not re-check SAVE (the boxes of the vessel editor but two).
    bool waschanged = false;
    data::TableAccess& access() { return access_; }

    // --- Open and save modes
    std::string name_box;  // Windows-1251

    // --- The result handed to the caller: code and name, or the amount.
    const std::string& result_text() const { return ret_text_; }
    double result_number() const { return ret_number_; }

    // --- Port-expense year
    int year() const { return year_; }
    // Enter or a double click on the spinner: true when the year now shown is `year`; false
    // after "No Data For " (the spinner goes back to the year shown).
    bool choose_year(int year);
    // Around the change of year: the grid lets go of the old rows and takes the new ones.
    std::function<void()> on_table_closing;
    std::function<void()> on_table_opened;

private:
    bool open_dbf();
    void findstart(const std::string& startnm);
    bool search(const std::string& text);
    void choose();
    bool save_record();
    void back_to_list();
    std::string current_code_and_name();
    bool on_record();
    // The row of the table's current record; -1 at the end of the table.
    int row_of_record();

    data::TableAccess& access_;
    std::string id_;
    BrowserSettings settings_;
    Mode mode_ = Mode::normal;
    std::optional<BrowserSetup> setup_;
    std::string caption_;
    std::unique_ptr<RefTable> table_;
    std::unique_ptr<TableRows> rows_;
    int current_ = -1;
    std::string find_;
    Tab tab_ = Tab::list;
    estimate::Record record_;
    uint32_t cur_nrec_ = 0;  // the record being edited (0: none, or an ADD)
    bool editing_ = false;
    bool save_enabled_ = false;
    bool doselect_ = false;
    std::string ret_text_;
    double ret_number_ = 0;
    int year_ = 0;
};

}  // namespace reference
