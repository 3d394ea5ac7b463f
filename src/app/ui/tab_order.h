#pragma once
// A window's Tab order given once, as the list of its controls in reading order.

#include <QWidget>
#include <initializer_list>

namespace app {

inline void tab_order(std::initializer_list<QWidget*> reading_order) {
    QWidget* before = nullptr;
    for (QWidget* w : reading_order) {
        if (before) QWidget::setTabOrder(before, w);
        before = w;
    }
}

}  // namespace app
