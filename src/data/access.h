#pragma once
// The table access layer: every stored table reached by its logical name through the
// catalogue (`opn_basa`), opened with its index tags built when missing, and waited for
// when another seat holds it; record locks and appends (`rec_lock`, `add_rec`); the
// counters that issue codes (`new_name`); small utilities.
//
// A refusal by another seat never ends an operation by surprise: the layer waits, tells the
// person what it waits for, and lets them give up only by ending the program (or, where a
// wait in seconds was given, by a Retry/Cancel question). Everything shown or asked goes
// through data::Interaction. The layer keeps no state between calls.

#include <functional>
#include <string>
#include <vector>

#include "data/interaction.h"
#include "engine/status.h"
#include "engine/table.h"
#include "engine/workspace.h"

namespace data {

// The message box title of the layer's questions and messages.
inline constexpr const char* kRecordNotice = "Waiting Record ... To Cancel Press <ESC> ...";
// Ends the notice of a table that could not be opened or made ready: "<path> Can't Be Used ...".
inline constexpr const char* kCantBeUsed = " Can't Be Used ...";
// Work areas 1 to 10 belong to callers that choose their own; the catalogue starts at 11.
inline constexpr int kFirstCatalogueArea = 11;

class TableAccess {
public:
    // `data_dir`: the data directory (setting spr_klas); the catalogue's tables and ACC_INF
    // live there.
    TableAccess(engine::Workspace& workspace, Interaction& ui, std::string data_dir);

    engine::Workspace& workspace() { return ws_; }
    Interaction& ui() { return ui_; }
    const std::string& data_dir() const { return data_dir_; }
    void set_data_dir(std::string dir) { data_dir_ = std::move(dir); }

    // --- The catalogue
    // Opens the table of a logical name (any case). A leading "?" asks for the table's file
    // path only: the index is built when missing and nothing stays open. `area` empty: the
    // lowest free area from 11 up. `secwait` below 0 stands for "not a number" (5 seconds).
    // Result: the name the table is used under (the logical name; "SHIPFILE" for
    // "VESSEL"; "W" + area when the alias was taken by another file), the path for a "?"
    // request, "" when nothing was opened. A name the catalogue does not know shows a
    // notice and gives "".
    std::string opn_basa(const std::string& nam, const std::string& area = "", bool is_ex = false,
                         double secwait = 0, bool notselect = false, const std::string& curr_year = "",
                         const std::string& calias = "");

    // Opens a table file in a work area (a number as text), builds its tags when its index
    // is missing (the primary tag first) and sets the primary tag's order. False when it
    // is not open afterwards (the person was told why).
    bool nal_ophi(const std::string& nam_ali, const std::string& nam_dbf,
                  const std::vector<engine::TagDef>& tags, bool is_ex, double ss = 5,
                  bool notselect = false, const std::string& calias = "");

    // Opens a table file shared or exclusive under the lock-failure handler. `nam_ali`: a
    // work area number as text, or an alias. True when the area holds an open table.
    bool net_use(const std::string& ffile, bool ex_use, double wwait, const std::string& nam_ali,
                 const std::string& calias = "");

    // The lowest free work area from 11 upward, as text.
    std::string GET_AREA() const;

    // --- Record locks and appends
    // Locks the current record of `ali_bas`, waiting (notice, Esc asks whether to quit)
    // for as long as another seat holds it. False only when the lock cannot be had at all
    // (no such alias, no current record, a failure that repeats) or, with a wait above 0,
    // when the person cancels.
    bool rec_lock(double wwait, const std::string& ali_bas);
    // Appends a blank record to `ali`, which becomes current, waiting while another seat
    // holds the table's header. False when the append was given up (nothing appended):
    // the caller must not write.
    bool add_rec(double wwait, const std::string& ali);
    // The same with a whole record, written in one go (nullptr: a blank one).
    bool add_rec(double wwait, const std::string& ali, const engine::Table::NewRecord* record);
    // Bookmark of the position of `ali`: "TOP", "BOTTOM" or the record number in 10
    // characters, right-aligned.
    std::string CNREC(const std::string& ali);
    // Puts `ali` back on a bookmark of CNREC ("BOTTOM" is the last record, not past it).
    void go_bookmark(const std::string& ali, const std::string& bookmark);

    // --- Counters
    // The next code of a named counter of ACC_INF: 4 raw bytes. Waits for the counter's
    // record like every writer. Ends the program when the counter has run out. "" only
    // when ACC_INF is there but cannot be opened or written (the person was told).
    std::string new_name(const std::string& typ_info);

    // --- The lock-failure handler, for steps of callers outside the layer. Runs `step`,
    // and when it fails, waits, asks, repeats or gives up as the handler's table says.
    // `file`: the table's path for the file notices. `notice_shown`: the call's notice
    // flag (the caller clears the notice when it is set).
    engine::Status protect(const std::function<engine::Status()>& step, double wait,
                           const std::string& file, bool& notice_shown);

private:
    enum class Verdict { repeat, repeat_once, give_up };
    Verdict err_lock(const engine::Status& failure, double ss, const std::string& file, bool& notice_shown);
    void ask_quit();
    // nal_ophi for a file the caller has just found there (`present`), which is not looked for again.
    bool open_with_tags(const std::string& nam_ali, const std::string& nam_dbf, const std::vector<engine::TagDef>& tags,
                        bool is_ex, double ss, bool notselect, const std::string& calias, bool present);
    int area_number(const std::string& nam_ali) const;

    engine::Workspace& ws_;
    Interaction& ui_;
    std::string data_dir_;
};

// The successor of a counter code (step 5 of new_name): false when all four positions
// were at 255 (the counter has overflowed).
bool next_code(std::string& code);

// Seven digits from the time of day in hundredths of a second ("0000550" at 00:00:05.50).
std::string NAME_TMP();
std::string NAME_TMP_at(double seconds_since_midnight);

// Resets the code-page mark (byte 29) of a closed table file. A file that is not a table of
// the expected kind is left unchanged with the notice "<path>: NON DBF <<CPZERO>>".
// True when the mark was written; a missing file does nothing.
bool CPZERO(const std::string& fname, unsigned char cpbyte, Interaction& ui);

}  // namespace data
