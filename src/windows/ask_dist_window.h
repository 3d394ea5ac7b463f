#pragma once
// The distance window: asks for a distance the table lacks (the two ports fixed), or in
// free entry (Tools > Distances New) takes distances for any pairs of ports.

#include <QDialog>

#include "data/access.h"
#include "reference/ui/ref_call.h"
#include "windows/fields.h"
#include "windows/model/ask_dist.h"

namespace windows {

class ask_dist_window : public QDialog {
    Q_OBJECT
public:
    ask_dist_window(const data::DistanceRequest& request, data::TableAccess& access, QWidget* parent = nullptr);
    ask_dist& model() { return model_; }
    // What the window gives back: the distance box and whether SAVE closed it.
    data::DistanceAnswer answer() const { return {TxDist->value(), saved_}; }

    reference::ui::ref_call* ref_callP1;
    reference::ui::ref_call* Ref_callP2;
    NumField* TxDist;

private:
    reference::ui::ref_call* port_field(const char* name, const char* accessible, bool first,
                                        data::TableAccess& access);
    ask_dist model_;
    bool saved_ = false;
};

// The window, modal, for a request of the calculation or of the Tools menu.
data::DistanceAnswer ask_distance(const data::DistanceRequest& request, data::TableAccess& access, QWidget* parent);

}  // namespace windows
