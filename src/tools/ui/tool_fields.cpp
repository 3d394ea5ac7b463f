/*
 * Builds the captioned number fields and lists that the tool windows share, and converts between a
 * field's text and a double. show_number and number_of are the two directions of that conversion.
 * A list is bound to a row model that the caller owns, and the print table is made on first demand
 * and then kept.
 */
#include "tools/ui/tool_fields.h"

#include <QHeaderView>

#include "app/ui/input_watch.h"
#include "data/interaction.h"
#include "util/numbers.h"
#include "util/text.h"

namespace tools::ui {

reference::ui::txt* number_field(const char* name, const QString& caption, int width, QWidget* parent,
                                 bool read_only) {
    reference::ui::txt* f = read_only ? static_cast<reference::ui::txt*>(new reference::ui::txtview(parent))
                                      : new reference::ui::txt(parent);
    f->setObjectName(name);
    f->setAccessibleName(caption);
    f->setAlignment(Qt::AlignRight);
    f->set_width(width);
    f->fit_chars(width + 1);
    return f;
}

double number_of(const reference::ui::txt* field) {
    const std::string t = util::trim(field->value());
    try {
        // stod reads the leading number and ignores the rest, so "12.5x" gives 12.5. Text such as
        // "abc" or a number out of range throws and ends as 0, the same as an empty field.
        return t.empty() ? 0 : std::stod(t);
    } catch (...) {
        return 0;
    }
}

void show_number(reference::ui::txt* field, double value, int width, int decimals) {
    field->set_value(util::trim(util::fmt(value, width, decimals)));
}

QLabel* caption_for(const QString& text, QWidget* field, QWidget* parent) {
    auto* l = new reference::ui::labfields(text, parent);
    l->setBuddy(field);
    return l;
}

QTableView* list_view(const char* name, const QString& caption, util::RowModel& rows, QWidget* parent) {
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setAccessibleName(caption);
    auto* model = new app::RowTableModel(rows, v);
    v->setModel(model);
    app::follow_selection(v);
    for (int c = 0; c < rows.column_count(); ++c) v->setColumnHidden(c, rows.hidden(c));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    v->horizontalHeader()->setStretchLastSection(true);
    v->setTabKeyNavigation(false);
    // The lambda holds rows by reference, so rows must outlive the view. Hiding is applied again
    // after each reset because rows may then hide other columns.
    QObject::connect(model, &QAbstractItemModel::modelReset, v, [v, &rows] {
        for (int c = 0; c < rows.column_count(); ++c) v->setColumnHidden(c, rows.hidden(c));
        v->resizeColumnsToContents();
    });
    return v;
}

print::print_bas* PrintPair::ensure(const std::string& dir_tmp, data::Interaction& ui) {
    if (!table) {
        auto made = print::print_bas::create(dir_tmp);
        if (!made) {
            // On failure table stays empty, so the next print tries again.
            ui.message(made.status().message(), data::Buttons::ok, data::Icon::stop, "Brinmoor");
            return nullptr;
        }
        table = std::move(*made);
    }
    return table.get();
}

}  // namespace tools::ui
