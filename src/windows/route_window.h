#pragma once
// The Route window: the voyage start, the route list with its edit fields in calendar or
// days mode, and the bunker and laytime views of the same route.

#include <QButtonGroup>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <memory>

#include "app/ui/row_table_model.h"
#include "reference/ui/ref_call.h"
#include "windows/fields.h"
#include "windows/host.h"
#include "windows/model/route_t.h"

namespace windows {

// The route list: rows can be dragged to a new place (or moved with Ctrl+Up / Ctrl+Down).
class RouteList : public ListView {
    Q_OBJECT
public:
    using ListView::ListView;
signals:
    void row_moved(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int pressed_row_ = -1;
};

class route_window : public QWidget, public app::EstimateWindow {
    Q_OBJECT
public:
    explicit route_window(Host host, QWidget* parent = nullptr);
    route_t& model() { return model_; }

    // Rebuilds the route list; with `refr_all` the start, mode and view are applied again.
    void refresh_list(bool refr_all);
    void refresh(estimate::Refresh what) override {
        if (what == estimate::Refresh::all) refresh_list(true);
    }
    void swi_typlist(const std::string& what_do, const std::string& mtyp_list);
    // The Cargo window's ports changed: the list is rebuilt (or rewritten in place).
    Q_INVOKABLE void refresh_route(bool rebuild);

    DateTimeField* TxtStart;
    QLineEdit* TxtWstart;
    QToolButton *OpRoute, *OpCalend, *OpDays, *OpResBunk, *OpResDs, *ComRecalk;
    QWidget *List_route1, *list_bunk1, *list_ds1;
    RouteList* ListRoute;
    reference::ui::ref_call *ref_callPort, *Ref_callPEXP, *Ref_callCUR;
    TextField* TxtStat;
    NumField *TxtDist, *TxtDsSea, *TxtDsPort;
    DateTimeField *TxtArr, *TxtDep;
    QLineEdit *TxtWArr, *TxtWDep;
    QToolButton *ComAddPort, *ComRecPort, *ComRecArr, *ComRecDep;
    ListView *ListBunk, *ListDS;
    NumField *TxtBunk_pr, *TxtGas_pr;
    QLineEdit *TxtDs, *TxtCs, *TxtSs, *TxtDp, *TxtCp, *TxtSp, *TxtScope, *TxtAllow, *TxtEst, *TxtPEXP;
    QLabel *LblBunk_pr, *LblGas_pr, *LblBunkUnit, *LblGasUnit;

private:
    // Resizing: the list of the view shown takes what the window's height gives (its
    // layout stretch); the hidden views take none.
    void build_route();
    void build_bunk();
    void build_ds();
    void show_fields();
    void after_edit();
    void show_view();
    void show_bunk();
    void show_ds();
    void tell_cargo();
    Host host_;
    route_t model_;
    std::unique_ptr<app::RowTableModel> route_rows_, bunk_rows_, ds_rows_;
    std::map<QWidget*, QWidget*> captions_;  // field -> its caption, hidden together
};

}  // namespace windows
