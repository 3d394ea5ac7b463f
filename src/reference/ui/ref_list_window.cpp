/*
 * Shows the reference names in a list and hands the identifier of the chosen row to the callback
 * given at construction. A double click, VIEW and Enter all go through highlighted and start_ref,
 * which turn a row number counted from 1 into an identifier. An event filter on the list catches
 * Enter, while Escape climbs to keyPressEvent and becomes a click on CLOSE. The first showing sets
 * the sub-window's frame and place, once only.
 */
#include "reference/ui/ref_list_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "reference/ref_list.h"
#include "reference/ui/controls.h"

namespace reference::ui {

ref_list::ref_list(std::function<void(const std::string&)> browse, QWidget* parent)
    : QWidget(parent), browse_(std::move(browse)) {
    setObjectName("ref_list");
    setWindowTitle("References List");
    list_ = new QListWidget(this);
    list_->setObjectName("List1");
    list_->setAccessibleName("References");
    for (const auto& row : reference::ref_list_rows()) list_->addItem(from_table(row.text));
    list_->setCurrentRow(-1);
    list_->installEventFilter(this);
    app::follow_selection(list_);
    const int rows = list_->count();
    // Tall enough to show every row without scrolling: 11 rows of 18 pixels with a frame of 1 need
    // 198 + 2 + 4 = 204.
    list_->setMinimumHeight(list_->sizeHintForRow(0) * rows + 2 * list_->frameWidth() + 4);
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + 24);
    view_ = new QPushButton("&VIEW", this);
    view_->setObjectName("ComView");
    view_->setAccessibleName("VIEW");
    close_ = new QPushButton("C&LOSE", this);
    close_->setObjectName("ComClose");
    close_->setAccessibleName("CLOSE");
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(view_);
    buttons->addWidget(close_);
    lay->addLayout(buttons);
    connect(view_, &QPushButton::clicked, this, [this] { start_ref(highlighted()); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { start_ref(highlighted()); });
    connect(close_, &QPushButton::clicked, this, [this] {
        // In the MDI area the parent is the sub-window, and closing that takes the frame away
        // together with the list.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
        else close();
    });
    setTabOrder(list_, view_);
    setTabOrder(view_, close_);
}

int ref_list::highlighted() const {
    // List rows count from 0 and the result from 1, so the third row gives 2 + 1 = 3 and 0 is left
    // to mean no selection.
    return list_->selectedItems().isEmpty() ? 0 : list_->row(list_->selectedItems().front()) + 1;
}

void ref_list::start_ref(int i) {
    const std::string id = reference::start_ref_id(i);
    // An empty identifier or a missing callback ends the call here, with the focus left where it
    // was.
    if (id.empty() || !browse_) return;
    browse_(id);
    list_->setFocus();
}

bool ref_list::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            start_ref(highlighted());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ref_list::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ref_list::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_) return;
    // Set before the work below: changing the window flags hides the sub-window, and the show that
    // follows can bring this event round again.
    placed_ = true;
    // Centred across the work area, at its top edge; no minimise or maximise button.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        sub->adjustSize();
        if (auto* area = sub->mdiArea()) {
            // A further list opens beside the ones already there.
            int others = 0;
            // Each list already open shifts this one by 30 pixels. In an area 1000 wide, a list
            // 400 wide goes to x = 300, y = 0, and with one other open to 330, 30.
            for (auto* s : area->subWindowList())
                if (s != sub && s->widget() && s->widget()->objectName() == "ref_list") ++others;
            const int x = std::max(0, (area->viewport()->width() - sub->width()) / 2) + others * 30;
            sub->move(x, others * 30);
        }
        sub->show();
    }
    list_->setFocus();
}

}  // namespace reference::ui
