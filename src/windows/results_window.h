#pragma once
// The Results window: the outcome of the current estimate with the breakdowns behind it,
// its emissions and allowances, and the inputs that recompute it at once.

#include <QCheckBox>
#include <QWidget>
#include <map>
#include <memory>

#include "app/ui/row_table_model.h"
#include "windows/fields.h"
#include "windows/host.h"
#include "windows/model/results_model.h"

namespace windows {

class results : public QWidget, public app::EstimateWindow {
    Q_OBJECT
public:
    explicit results(Host host, QWidget* parent = nullptr);

    // Computes the result again and shows it (Resultsm1.resultsm).
    void resultsm();
    ResultsModel& model() { return model_; }
    NumField* field(const std::string& name) const;
    void refresh(estimate::Refresh) override { resultsm(); }

    QCheckBox* ChkEuaCounted;

private:
    void show_figures();
    Host host_;
    ResultsModel model_;
    std::map<std::string, NumField*> fields_;
    // Members go before the child widgets: the adapters are declared after the model
    // they observe, so they are gone first.
    std::vector<std::unique_ptr<app::RowTableModel>> adapters_;
};

}  // namespace windows
