#pragma once
// The Vessel Details window: the vessel of the estimate and its speeds, consumptions, fuel
// names and running cost, bound to the estimate header.

#include <QWidget>
#include <map>
#include <memory>

#include "reference/ui/ref_call.h"
#include "windows/fields.h"
#include "windows/host.h"
#include "windows/model/ves_d.h"

namespace windows {

class ves_d_window : public QWidget, public app::EstimateWindow {
    Q_OBJECT
public:
    explicit ves_d_window(Host host, QWidget* parent = nullptr);
    // Shows the header's vessel and every value again.
    void refresh_list();
    void refresh(estimate::Refresh what) override {
        if (what == estimate::Refresh::all) refresh_list();
    }
    reference::ui::ref_call* ref_callVes;
    NumField* value_field(const std::string& header_field) const;

private:
    Host host_;
    ves_d model_;
    std::map<std::string, NumField*> numbers_;
    std::map<std::string, QLineEdit*> texts_;
};

}  // namespace windows
