/*
 * Lays out the outcome of an estimate in three columns of figures and small tables, with a group
 * for emissions below. Fields are found by name: the constructor files each one in fields_, and
 * show_figures copies the model's value of that name into it. When an input is left or the box is
 * ticked, the value goes to the model and all figures are then read back. A refresh of the
 * estimate takes the longer path through resultsm, which has the model compute first.
 * ChkEuaCounted must exist before figures are shown.
 */
#include "windows/results_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include "app/ui/input_watch.h"

namespace windows {

// host_ is declared before model_, so it is already filled when the model takes host_.est from it.
results::results(Host host, QWidget* parent) : QWidget(parent), host_(std::move(host)), model_(host_.est) {
    setObjectName("results");
    setWindowTitle(QString::fromStdString(model_.caption()));
    setAccessibleName(windowTitle());

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);

    auto list_of = [this](const std::string& name, int rows) {
        auto* v = new ListView(QString::fromStdString(name), QString::fromStdString(name), this);
        // Not the view's child: it must go before the model it observes (see the header).
        adapters_.push_back(std::make_unique<app::RowTableModel>(model_.list(name)));
        // The view only borrows the adapter. Growing adapters_ moves the owning pointers, not the
        // adapters, so this address stays valid.
        v->setModel(adapters_.back().get());
        v->horizontalHeader()->hide();
        v->setFocusPolicy(Qt::NoFocus);
        v->setShowGrid(false);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        v->setFixedHeight(rows_height(v, rows));
        // Room for the widest row the calculation writes (caption and figures).
        const int chars = name == "ListLDds" || name == "ListBunkCost" || name == "ListPortCost" ? 32 : 24;
        v->setMinimumWidth(v->fontMetrics().horizontalAdvance(QString(chars, '9')) + 8);
        return v;
    };
    // Three columns read top to bottom: the voyage, its costs, its earnings.
    const std::vector<std::vector<std::string>> columns = {
        {"TxtMiles", "ListMiles", "TxtTotDs", "ListSCds", "TxtExtraSeaDs", "TxtExtraDs", "ListAllow", "ListLDds"},
        {"TxtBunkCost", "ListBunkCost", "TxtPortCost", "ListPortCost", "TxtCanalCost", "TxtExtraCost", "TxtEtsCost", "TxtGrossExp",
         "ListCostDay"},
        {"TxtGrFrt", "TxtComm", "TxtDes", "TxtDem", "TxtGrossSplus", "TxtEquiv", "TxtRun", "TxtDailyNet"},
    };
    QWidget* previous = nullptr;
    // A field with its caption; the inputs are bold, take the focus in the order made and
    // recompute when left.
    auto field_of = [this, &previous](const std::string& name, QWidget* parent) {
        // The name must be one of ResultsModel::fields(), because f is dereferenced straight after
        // the search.
        const ResultField* f = nullptr;
        for (const auto& rf : ResultsModel::fields())
            if (name == rf.name) f = &rf;
        auto* field = new NumField(QString::fromStdString(name), {}, f->width, f->decimals, parent);
        field->setAccessibleName(q(model_.field_caption(*f)).trimmed());
        // An empty bound marks a figure that is only shown; any other text makes the field an
        // input.
        const bool input = *f->bound != '\0';
        field->setReadOnly(!input);
        if (!input) field->setFocusPolicy(Qt::NoFocus);
        else {
            QFont bold = field->font();
            bold.setBold(true);
            field->setFont(bold);
            // previous outlives each call, so the tab chain runs on from the columns into the
            // emissions group and ends at the check box.
            if (previous) setTabOrder(previous, field);
            previous = field;
            connect(field, &Field::left, this, [this, field, name] {
                model_.set_input(name, field->value());
                show_figures();
            });
        }
        fields_[name] = field;
        return std::make_pair(caption(q(model_.field_caption(*f)), field, parent), field);
    };
    for (size_t c = 0; c < columns.size(); ++c) {
        int row = 0;
        for (const auto& name : columns[c]) {
            // Each column takes two grid columns, caption and field: c = 1 gives 2 and 3. A list
            // spans both.
            const int col = static_cast<int>(c) * 2;
            if (name.rfind("List", 0) == 0) {
                const int rows = name == "ListPortCost" || name == "ListSCds" ? 4 : 2;
                grid->addWidget(list_of(name, rows), row++, col, 1, 2);
                continue;
            }
            const auto [label, field] = field_of(name, this);
            grid->addWidget(label, row, col);
            grid->addWidget(field, row++, col + 1);
        }
    }

    // The emissions and the allowances, under the three columns: the voyage's tonnes, those
    // in scope with the allowances, then the price, the cost and whether it is counted.
    auto* group = new QGroupBox("EMISSIONS AND EU ETS", this);
    group->setObjectName("GrpEts");
    group->setAccessibleName(group->title());
    auto* g = new QGridLayout(group);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(3);
    const auto& names = ResultsModel::emission_fields();
    for (size_t i = 0; i < names.size(); ++i) {
        // Three columns of caption and field, an empty column between them.
        const int col = static_cast<int>(i / 3) * 3, row = static_cast<int>(i % 3);
        const auto [label, field] = field_of(names[i], group);
        g->addWidget(label, row, col);
        g->addWidget(field, row, col + 1);
    }
    ChkEuaCounted = new QCheckBox("Counted In Voyage Costs", group);
    ChkEuaCounted->setObjectName("ChkEuaCounted");
    ChkEuaCounted->setAccessibleName(ChkEuaCounted->text());
    // This is the cell a ninth emission field would take (i = 8), so there is room for eight at
    // most.
    g->addWidget(ChkEuaCounted, 2, 6, 1, 2);
    if (previous) setTabOrder(previous, ChkEuaCounted);
    app::on_checked(ChkEuaCounted, this, [this](bool on) {
        model_.set_counted(on);
        show_figures();
    });
    for (int gap : {2, 5}) g->setColumnMinimumWidth(gap, 12);
    g->setColumnStretch(8, 1);
    // The longest column, the costs, has nine entries in rows 0 to 8. Another entry there would
    // need this row and the stretch row moved down.
    grid->addWidget(group, 9, 0, 1, 6);
    grid->setRowStretch(10, 1);
    listen(host_, *this, *this, estimate::Listener::results);
    resultsm();
}

// Gives null for an unknown name, and for the lists too, as they are not kept in fields_.
NumField* results::field(const std::string& name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

void results::resultsm() {
    model_.resultsm();
    show_figures();
}

void results::show_figures() {
    for (auto& [name, f] : fields_) f->set_value(model_.value(name));
    app::show_checked(ChkEuaCounted, model_.counted());
    for (auto* v : findChildren<ListView*>()) v->resizeColumnsToContents();
}

}  // namespace windows
