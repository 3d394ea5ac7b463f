#include "windows/results_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

namespace windows {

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
    for (size_t c = 0; c < columns.size(); ++c) {
        int row = 0;
        for (const auto& name : columns[c]) {
            const int col = static_cast<int>(c) * 2;
            if (name.rfind("List", 0) == 0) {
                const int rows = name == "ListPortCost" || name == "ListSCds" ? 4 : 2;
                grid->addWidget(list_of(name, rows), row++, col, 1, 2);
                continue;
            }
            const ResultField* f = nullptr;
            for (const auto& rf : ResultsModel::fields())
                if (name == rf.name) f = &rf;
            auto* field = new NumField(QString::fromStdString(name), {}, f->width, f->decimals, this);
            field->setAccessibleName(q(model_.field_caption(*f)).trimmed());
            const bool input = *f->bound != '\0';
            field->setReadOnly(!input);
            if (!input) field->setFocusPolicy(Qt::NoFocus);
            else {
                QFont bold = field->font();
                bold.setBold(true);
                field->setFont(bold);
                if (previous) setTabOrder(previous, field);
                previous = field;
                connect(field, &Field::left, this, [this, field, name] {
                    model_.set_input(name, field->value());
                    show_figures();
                });
            }
            fields_[name] = field;
            grid->addWidget(caption(q(model_.field_caption(*f)), field, this), row, col);
            grid->addWidget(field, row++, col + 1);
        }
    }
    grid->setRowStretch(9, 1);
    listen(host_, *this, *this, estimate::Listener::results);
    resultsm();
}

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
    for (auto* v : findChildren<ListView*>()) v->resizeColumnsToContents();
}

}  // namespace windows
