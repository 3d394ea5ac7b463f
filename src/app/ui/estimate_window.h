#pragma once
// The one way an open window hears that the current estimate changed. A window that shows
// the estimate implements `refresh` and, when it opens, asks the application object to
// tell it (`kovran::listen`); it is told until it is destroyed, whichever part of the
// program changed the estimate (a window, an open, a save, the route's recalculation).

#include "estimate/current_estimate.h"

namespace app {

class EstimateWindow {
public:
    virtual ~EstimateWindow() = default;
    // `all`: the estimate was replaced or its route or cargoes changed, rebuild everything
    // shown; `res`: only the figures changed. A `rates` listener hears `res` when a rate
    // of exchange was fixed for the estimate.
    virtual void refresh(estimate::Refresh what) = 0;
};

}  // namespace app
