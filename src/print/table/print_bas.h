#pragma once
// A print table: the report lines one printout hands to its layout. Each line carries a
// section identifier `id` that tells the layout how to print it and an order number `nm`;
// the layout reads the lines in ascending `nm`, lines of one `nm` in the order written.
// Every value is text, already formatted by the writer.
//
// The table lives in the temporary directory under "P" + a time-of-day name, opened
// exclusively; it is closed and its files deleted when the object goes. Its fields and
// the estimate printout's lines are listed in ../printout.md.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/status.h"
#include "engine/table.h"

namespace print {

// One line as the layout reads it.
struct PrintLine {
    std::string id;
    int nm = 0;
    std::string zag;
    std::string amo;
    std::array<std::string, 10> t;  // text1 .. text10
    std::string text;
    const std::string& col(int i) const { return t[static_cast<size_t>(i - 1)]; }
};

// A column argument of new_plist: a text (an empty one included) sets the column, nothing
// leaves it as it is.
using Col = std::optional<std::string>;

class print_bas {
public:
    // Creates the print table in `dir_tmp`. `name_tmp` draws the seven-digit stem; a name
    // whose file exists (another seat's, or this seat's other print table) is never
    // overwritten: the next number is taken.
    static engine::Result<std::unique_ptr<print_bas>> create(const std::string& dir_tmp,
                                                             std::function<std::string()> name_tmp = {});
    ~print_bas();
    print_bas(const print_bas&) = delete;
    print_bas& operator=(const print_bas&) = delete;

    const std::string& ali() const { return ali_; }      // alias: the file's stem
    const std::string& file_p() const { return file_p_; }  // the table file's full path
    engine::Table& table() {
        write_held();
        return *table_;
    }

    // A printout is written as a run of lines with no test after each: the first write
    // that fails is kept in error(), and every later new_pnam / new_plist does nothing, so
    // that the writer reads one status at the end (as a stream's fail state).
    // A line is written when the next one begins (or when the lines are read), with every
    // value it was given meanwhile: one append, no replace after it.
    const engine::Status& error() const {
        write_held();
        return error_;
    }

    // Appends a line with `id` and `nm`; it becomes the current line.
    void new_pnam(const std::string& new_id, int new_nm);
    // Fills the current line: `text` when `last_txt` is not empty, each other column when
    // its argument is a text. Then, when `new_id` is not empty, appends a line with that
    // `id` and `nm` 999.
    void new_plist(const std::string& last_txt, const std::string& new_id = "",
                             Col last_zag = {}, Col last_amo = {}, Col last_t1 = {},
                             Col last_t2 = {}, Col last_t3 = {}, Col last_t4 = {},
                             Col last_t5 = {}, Col last_t6 = {}, Col last_t7 = {},
                             Col last_t8 = {}, Col last_t9 = {}, Col last_t10 = {});
    // Sets one column of the current line ("id", "zag", "amo", "text", "text1" .. "text10");
    // after a failure, does nothing and gives error().
    engine::Status set(const std::string& field, const std::string& value);
    // Empties the print table and forgets an earlier failure.
    engine::Status zap_print_rp();

    // The lines as the layout reads them: ascending `nm`, lines of one `nm` as written.
    // A read that fails ends the lines there and is kept in error().
    std::vector<PrintLine> lines();
    // The current line as it stands.
    PrintLine current();

private:
    print_bas() = default;
    engine::Status put(const std::string& field, const std::string& value);
    // The current line, not yet written: its values by field (unset ones stay blank).
    // Written by write_held(), which keeps its failure in error_.
    void write_held() const;
    void hold(int field, engine::Value value) const;
    // A text cut to the width of its column, as the table stores it.
    engine::Value cut(const std::string& field, const std::string& value) const;

    std::unique_ptr<engine::Table> table_;
    std::string ali_;
    std::string file_p_;
    mutable engine::Status error_;
    mutable bool holding_ = false;
    mutable std::vector<std::pair<int, engine::Value>> held_;
};

// Field layout of a print table: id C11, nm N3, zag C50, amo C30, text1 C35, text2..text10
// C30, text C150, with the tag `nm` on `nm`.
std::vector<engine::FieldDef> print_fields();

}  // namespace print
