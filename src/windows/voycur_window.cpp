/*
 * Lists the estimate's currency rates and lets the selected one be changed or deleted. The
 * selection and the rates live in list_ and the widgets mirror it: a chosen row is passed to list_
 * before the fields are loaded, and an edit or a deletion changes list_ before the rows are
 * written again. The row text reaches the view through rows_ and adapter_.
 */
#include "windows/voycur_window.h"

#include <QGridLayout>
#include <QHeaderView>

namespace windows {

voycur::voycur(Host host, QWidget* parent) : QWidget(parent), host_(std::move(host)), list_(host_.est) {
    setObjectName("voycur");
    setWindowTitle(q(list_.caption()));
    setAccessibleName(windowTitle());
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    ListROE = new ListView("ListROE", "Voyage Currency Rates", this);
    adapter_ = std::make_unique<app::RowTableModel>(rows_);
    ListROE->setModel(adapter_.get());
    ListROE->horizontalHeader()->hide();
    ListROE->horizontalHeader()->setStretchLastSection(true);
    ListROE->setMinimumWidth(ListROE->fontMetrics().horizontalAdvance(QString(26, '9')) + 30);
    ListROE->setFixedHeight(rows_height(ListROE, 6));
    TxtCUR = new QLineEdit(this);
    TxtCUR->setObjectName("TxtCUR");
    TxtCUR->setReadOnly(true);
    TxtCUR->setFocusPolicy(Qt::NoFocus);
    TxtCUR->setFixedWidth(TxtCUR->fontMetrics().horizontalAdvance("WWW") + 16);
    TxtROE = new NumField("TxtROE", "Rate", 19, 9, this);
    grid->addWidget(ListROE, 0, 0, 1, 4);
    grid->addWidget(caption("Currency", TxtCUR, this), 1, 0);
    grid->addWidget(TxtCUR, 1, 1);
    grid->addWidget(caption("Rate", TxtROE, this), 1, 2);
    grid->addWidget(TxtROE, 1, 3);
    setTabOrder(ListROE, TxtROE);

    connect(ListROE, &ListView::row_chosen, this, [this](int row) {
        list_.select(row);
        load_fields();
    });
    connect(ListROE, &ListView::delete_pressed, this, [this](int row) {
        list_.select(row);
        if (list_.delete_selected()) refresh_list();
    });
    connect(TxtROE, &Field::left, this, [this] {
        // A false answer reloads everything, so the field goes back to the rate list_ holds. After
        // a change the field already shows the number and the rows alone are rewritten.
        if (list_.change_rate(TxtROE->value())) show_rows();
        else refresh_list();
    });
    listen(host_, *this, *this, estimate::Listener::results);
    listen(host_, *this, *this, estimate::Listener::rates);
    refresh_list();
}

void voycur::refresh_list() {
    list_.refresh_list();
    show_rows();
    load_fields();
}

void voycur::show_rows() {
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < list_.rows().size(); ++i) rows.push_back(list_.row_text(i));
    rows_.set_rows(std::move(rows));
    // The selection is taken from list_ again once the rows have been replaced.
    ListROE->select_row(list_.selected());
}

void voycur::load_fields() {
    const int sel = list_.selected();
    TxtROE->setEnabled(list_.rate_enabled());
    // A negative selection means no row. It must be caught here, before the cast below would turn
    // it into a huge index.
    if (sel < 0) {
        TxtCUR->clear();
        TxtROE->show_text({});
        return;
    }
    const auto& row = list_.rows()[static_cast<size_t>(sel)];
    TxtCUR->setText(q(row.currency));
    TxtROE->set_value(row.rate);
}

}  // namespace windows
