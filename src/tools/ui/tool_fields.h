#pragma once
// What the tool windows share: number fields on the shared txt control, captions, a list
// on the program's one item model, and the Print/Preview pair with its print table.

#include <QGridLayout>
#include <QLabel>
#include <QTableView>
#include <memory>
#include <string>

#include "app/ui/row_table_model.h"
#include "print/print_com.h"
#include "print/table/print_bas.h"
#include "reference/ui/controls.h"

namespace tools::ui {

// A txt for a number: `width` characters, shown with `decimals`.
reference::ui::txt* number_field(const char* name, const QString& caption, int width, QWidget* parent,
                                 bool read_only = false);
double number_of(const reference::ui::txt* field);
void show_number(reference::ui::txt* field, double value, int width, int decimals);

// A caption that names its field for assistive technology.
QLabel* caption_for(const QString& text, QWidget* field, QWidget* parent);

// A read-only list over a row model, one row selected at a time.
QTableView* list_view(const char* name, const QString& caption, util::RowModel& rows, QWidget* parent);

// A window's print table and Print/Preview pair.
struct PrintPair {
    print::print_com* buttons = nullptr;
    std::unique_ptr<print::print_bas> table;
    // Made at the first print: the table lives in the temporary directory.
    print::print_bas* ensure(const std::string& dir_tmp, data::Interaction& ui);
};

}  // namespace tools::ui
