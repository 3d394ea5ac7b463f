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
#include "reference/ui/ref_call.h"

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

    using Lookup = reference::ui::ref_call;
    ListView *ListPort, *ListCargo;
    Lookup *ref_callPort, *Ref_callUnit, *Ref_callLDRed, *Ref_callLterm, *Ref_callPEXP, *Ref_callcur;
    TextField* TxtStat;
    NumField *TxtQty, *TxtLDrate;
    Lookup *Ref_callCARGO, *Ref_callCunit, *Ref_callFRTCUR, *Ref_callFRTUN;
    NumField *TxtCqty, *TxtFrtRat, *TxtGrFrt, *TxtComPct;
    QToolButton *ComAddPort, *ComAddCargo;

private:
    // A lookup whose code the model keeps: `set` gets the code (trailing blanks removed) and
    // the text the box shows.
    Lookup* lookup(const char* name, const char* nkl, const QString& accessible, int chars,
                   std::function<std::string()> get,
                   std::function<void(const std::string& code, const std::string& shown)> set);
    void show_port_fields();
    void show_cargo_fields();
    void after_add();
    Host host_;
    car_ld model_;
    std::unique_ptr<app::RowTableModel> ports_, cargoes_;
};

}  // namespace windows
