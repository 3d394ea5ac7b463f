#pragma once
// The Cargo & L/D Ports window: the load and discharge ports with their terms and the
// cargoes with their freight, edited straight into the working tables.

#include <QToolButton>
#include <QWidget>
#include <memory>

#include "app/ui/row_table_model.h"
#include "windows/fields.h"
#include "windows/host.h"
#include "windows/model/cargo_ld.h"
#include "windows/model/reference_lookup.h"

namespace windows {

class car_ld_window : public QWidget, public app::EstimateWindow {
    Q_OBJECT
public:
    explicit car_ld_window(Host host, QWidget* parent = nullptr);
    Q_INVOKABLE void refresh_list(bool refr_cargo = false);
    void refresh(estimate::Refresh what) override {
        if (what == estimate::Refresh::all) refresh_list(true);
    }
    car_ld& model() { return model_; }

    ListView *ListPort, *ListCargo;
    CodeField *ref_callPort, *TxtStat, *Ref_callUnit, *Ref_callLDRed, *Ref_callLterm, *Ref_callcur;
    NumField *TxtQty, *TxtLDrate, *Ref_callPEXP;
    CodeField *Ref_callCARGO, *Ref_callCunit, *Ref_callFRTCUR, *Ref_callFRTUN;
    NumField *TxtCqty, *TxtFrtRat, *TxtGrFrt, *TxtComPct;
    QToolButton *ComAddPort, *ComAddCargo;

private:
    CodeField* code_field(const char* name, const char* accessible, Reference ref,
                          std::function<void(const Coded&)> set);
    void show_port_fields();
    void show_cargo_fields();
    void after_add();
    Host host_;
    car_ld model_;
    std::unique_ptr<app::RowTableModel> ports_, cargoes_;
};

}  // namespace windows
