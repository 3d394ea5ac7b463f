#pragma once
// The Voyage Currency Rates window: the rates fixed for the current estimate, one per
// currency, to be changed or removed.

#include <QWidget>
#include <memory>

#include "app/ui/row_table_model.h"
#include "calc/voycur.h"
#include "util/row_model.h"
#include "windows/fields.h"
#include "windows/host.h"

namespace windows {

class voycur : public QWidget, public app::EstimateWindow {
    Q_OBJECT
public:
    explicit voycur(Host host, QWidget* parent = nullptr);
    void refresh_list();
    void refresh(estimate::Refresh) override { refresh_list(); }
    calc::VoyCurList& model() { return list_; }

private:
    void show_rows();
    void load_fields();
    Host host_;
    calc::VoyCurList list_;
    util::TextRowModel rows_{{"", ""}, {util::Align::left, util::Align::right}};
    std::unique_ptr<app::RowTableModel> adapter_;
    ListView* ListROE;
    QLineEdit* TxtCUR;
    NumField* TxtROE;
};

}  // namespace windows
