/*
 * Paints a shaded caption and a picture behind the windows of the central MDI area, and lets a
 * callback decide whether the main window may close. Positions are worked out from the viewport
 * size at each paint and not stored.
 */
#include "app/ui/mainframe.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>

#include "app/core/banner.h"

namespace app {

QFont n_label::font() {
    QFont f("Tahoma");
    f.setPointSize(26);
    f.setBold(true);
    return f;
}

// Measures the trimmed caption in the font that paintEvent sets; change both together, or the
// placement no longer fits the drawn text.
QRect n_label::geometry(const QSize& area) const {
    const QFontMetrics metrics(font());
    const QString text = caption.trimmed();
    const int width = metrics.horizontalAdvance(text);
    const Placement p = banner_placement(area.width(), area.height(), width);
    return QRect(p.left, p.top, width + 4, metrics.height() + 4);
}

QRect m_label::geometry(const QSize& area) const {
    const Placement p = logo_placement(area.width(), area.height());
    return QRect(QPoint(p.left, p.top), picture.size());
}

MainArea::MainArea(QWidget* parent) : QMdiArea(parent) {
    setObjectName("MainArea");
    setBackground(QColor(0x3a, 0x5f, 0x86));
}

void MainArea::paintEvent(QPaintEvent* event) {
    // The base class fills the background, so it must run before the banner and logo are drawn.
    QMdiArea::paintEvent(event);
    QPainter painter(viewport());
    const QSize size = viewport()->size();
    if (banner.visible && !banner.caption.trimmed().isEmpty()) {
        const QRect r = banner.geometry(size);
        const QString text = banner.caption.trimmed();
        painter.setFont(n_label::font());
        // Label1 the shadow, Label2 the light edge, Label3 the caption itself.
        painter.setPen(QColor(0x10, 0x20, 0x30));
        // Later passes cover earlier ones: with the caption at (100, 50), the shadow starts at
        // (103, 53) and the light edge at (99, 49).
        painter.drawText(r.translated(3, 3), Qt::AlignLeft | Qt::AlignTop, text);
        painter.setPen(QColor(0x9f, 0xc3, 0xe6));
        painter.drawText(r.translated(-1, -1), Qt::AlignLeft | Qt::AlignTop, text);
        painter.setPen(QColor(0xf4, 0xf1, 0xe4));
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
    }
    if (logo.visible && !logo.picture.isNull()) painter.drawPixmap(logo.geometry(size).topLeft(), logo.picture);
}

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent), area_(new MainArea(this)) {
    setObjectName("MainFrame");
    setCentralWidget(area_);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // Without a callback the window closes; testing for that first avoids calling an empty
    // std::function, which throws.
    if (!on_close_request || on_close_request()) {
        event->accept();
        return;
    }
    event->ignore();
}

void centre_over(QWidget* window, const QWidget* over) {
    if (!over) return;
    // A 360 by 120 window over a centre of (500, 400) moves to (320, 340).
    window->move(over->frameGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace app
