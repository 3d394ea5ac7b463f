#pragma once
// The distance window: asks for a distance the table lacks (the two ports fixed), or in
// free entry (Tools > Distances New) takes distances for any pairs of ports.

#include <QDialog>

#include "windows/fields.h"
#include "windows/model/ask_dist.h"

namespace windows {

class ask_dist_window : public QDialog {
    Q_OBJECT
public:
    ask_dist_window(estimate::Context& ctx, const std::string& mp1, const std::string& mp2, bool isnewdist,
                    QWidget* parent = nullptr);
    ask_dist& model() { return model_; }
    // The number in the distance box.
    double dist() const { return TxDist->value(); }

    CodeField* ref_callP1;
    CodeField* Ref_callP2;
    NumField* TxDist;

private:
    void port_typed(CodeField* field, bool first);
    estimate::Context& ctx_;
    ask_dist model_;
};

// Asking mode, modal: the distance the person gave (0 for none) and whether SAVE stored it.
data::NumberEntry ask_distance(estimate::Context& ctx, const std::string& mp1, const std::string& mp2,
                               QWidget* parent);

}  // namespace windows
