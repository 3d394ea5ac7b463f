#pragma once
// The tool windows: freight rate against T/C equivalent (tch_frt), the credit calculator
// (credit), the vessel's running cost (ves_cost with its line editor ed_rcost) and the
// Distances window (distanc). Each shows its UI-free model and forwards what the person
// does to it.

#include <QDialog>
#include <QWidget>
#include <memory>

#include "app/ui/estimate_window.h"
#include "calc/credit.h"
#include "calc/tch_frt.h"
#include "tools/model/distanc.h"
#include "tools/model/ves_cost.h"
#include "tools/ui/tool_fields.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace app { class kovran; }
namespace estimate { class TableRowModel; }

namespace tools::ui {

class tch_frt : public QWidget, public app::EstimateWindow {
    Q_OBJECT
public:
    explicit tch_frt(app::kovran& app, QWidget* parent = nullptr);
    ~tch_frt() override;
    void refresh(estimate::Refresh what) override;
    calc::TchFrt& model() { return model_; }
    void refresh_list();

    reference::ui::txt *TxtF, *TxtStepF, *TxtT, *TxtStepT, *TxtFcur1, *TxtFcur2;
    QTableView *ListCargo, *EdF_T, *EdT_F;
    PrintPair print;

private:
    void show_fields();
    void run(const std::string& what_do);
    app::kovran& app_;
    calc::TchFrt model_;
};

class credit : public QWidget {
    Q_OBJECT
public:
    explicit credit(app::kovran& app, QWidget* parent = nullptr);
    ~credit() override;
    calc::CreditCalc& model() { return model_; }
    // Takes the voyage's figures (opening, the toolbar button while open, Calculate at 0).
    void take_voyage(bool at_opening);
    void calculate();

    reference::ui::txt *TxtEquiv, *TxtRun, *TxtDailyNet, *TxtNet30, *TxtTotCredit, *TxtPercent, *TxtYear;
    reference::ui::txt *TxtTotPayment, *TxtTotPercent, *TxtTotTotal, *TxtTotBalance;
    QRadioButton *OptPeriod, *OptMax;
    QToolButton* ComRecalk;
    QTableView* ListCredit;
    PrintPair print;

private:
    void show_fields();
    void read_fields();
    app::kovran& app_;
    calc::CreditCalc model_;
};

class ves_cost : public QWidget {
    Q_OBJECT
public:
    ves_cost(app::kovran& app, const std::string& vessel, QWidget* parent = nullptr);
    ~ves_cost() override;
    VesCost& model() { return model_; }
    void show_fields();
    // The tabs " Edit " and " Add ": the line editor, modal; `run_editor` is replaced by tests.
    void edit_line();
    void add_line();
    std::function<std::string(const std::string& what_do, const std::string& code)> run_editor;

    reference::ui::txt *Ref_callVes, *TxtTotAmo, *TxtTotDs, *TxtRunCost, *TxtCur;
    QTableView* ListPayments;
    QTabBar* tabs;
    QToolButton* ComSave;
    PrintPair print;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void select_row();
    app::kovran& app_;
    VesCost model_;
};

// The line editor of ves_cost: " << ADD >> EXPENSES" / " << EDIT >> EXPENSES".
std::string ed_rcost(app::kovran& app, QWidget* over, const std::string& what_do, const std::string& vessel,
                     const std::string& code);

class distanc : public QDialog {
    Q_OBJECT
public:
    explicit distanc(app::kovran& app, QWidget* parent = nullptr);
    ~distanc() override;
    Distanc& model() { return model_; }
    // Enter or a double click in the ports grid.
    void pick_port();
    void show_selected();

    QTableView *grid_kls1, *ListPorts, *Grid1;
    reference::ui::txt *ref_find, *TxtviewFrom, *TxtviewTo, *TxtMiles, *TxtviewSum, *TxtviewList;
    QCheckBox* ChGroup;
    QPushButton* ComSaldo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& typed);
    app::kovran& app_;
    estimate::TablePtr ports_;
    std::unique_ptr<estimate::TableRowModel> port_rows_;
    Distanc model_;
    QString typed_;
};

// Registers the four windows and the toolbar's recompute of tch_frt and credit.
void register_tool_windows(app::kovran& app);

}  // namespace tools::ui
