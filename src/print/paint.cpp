/*
 * Draws a report on a Qt paged device, with a PDF file as one such target. The device is given its
 * orientation and margins first, because the font size and rows per page are worked out from its
 * printable area; the rows are then paginated to that grid and drawn one by one. Fonts are
 * measured against the device itself, so its resolution is part of the result.
 */
#include "print/paint.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "data/cp1251.h"

namespace print {

namespace {

// An upper limit: wide layouts shrink the font, but narrow ones do not enlarge it.
constexpr double kMaxPoints = 10.0;
constexpr double kMarginMm = 12.0;

QFont report_font(double points, bool bold) {
    QFont f(report_font_family());
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    // Kerning would move characters off the grid that the column alignment depends on.
    f.setKerning(false);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QRectF paint_rect(QPagedPaintDevice& device) {
    return device.pageLayout().paintRectPixels(device.logicalDpiX());
}

}  // namespace

QString report_font_family() {
    // Looked up once and kept for the process. Qt's font database needs the application object, so
    // the first call must come after that is created.
    static const QString family = [] {
        for (const QString& wanted : {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")})
            if (QFontDatabase::families().contains(wanted)) return wanted;
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

// Call this before grid_for or paint_report, which read the printable area set here.
void prepare_device(QPagedPaintDevice& device, const Layout& layout) {
    device.setPageOrientation(layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

Grid grid_for(const Layout& layout, QPagedPaintDevice& device) {
    const QRectF area = paint_rect(device);
    const QFont probe = report_font(kMaxPoints, false);
    const double advance = QFontMetricsF(probe, &device).horizontalAdvance(QLatin1Char('M'));
    Grid g;
    g.point_size = kMaxPoints;
    // Scales by the ratio of available to needed width, with a little slack for rounding. For an
    // area of 600, an advance of 8 and 100 characters, 800 are needed, so the size is 10 * 600 /
    // 800 * 0.995, about 7.46 points.
    if (advance > 0 && advance * layout.width > area.width())
        g.point_size = kMaxPoints * area.width() / (advance * layout.width) * 0.995;
    g.line_height = QFontMetricsF(report_font(g.point_size, false), &device).lineSpacing();
    // Rounded down, so a row that would only partly fit is not counted.
    g.rows_per_page = std::max(1, static_cast<int>(std::floor(area.height() / g.line_height)));
    return g;
}

int paint_report(QPagedPaintDevice& device, const Layout& layout, const std::vector<PrintLine>& lines,
                 const Values& values) {
    const Grid g = grid_for(layout, device);
    const std::vector<Page> pages = paginate(layout, lines, values, g.rows_per_page);
    QPainter painter(&device);
    // Zero means painting could not start; paginate gives at least one page, so success is never
    // zero.
    if (!painter.isActive()) return 0;
    // The device's own origin is the printable area's top left corner.
    const QFont plain = report_font(g.point_size, false);
    const QFont bold = report_font(g.point_size, true);
    const double ascent = QFontMetricsF(plain, &device).ascent();
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) device.newPage();
        // drawText places the baseline, so the first row starts one ascent below the top edge.
        double y = ascent;
        for (const PageRow& row : pages[p]) {
            if (!row.text.empty()) {
                painter.setFont(row.bold ? bold : plain);
                painter.drawText(QPointF(0, y), QString::fromStdString(data::cp1251_to_utf8(row.text)));
            }
            y += g.line_height;
        }
    }
    // Ending the painter finishes the document before write_pdf looks for the file.
    painter.end();
    return static_cast<int>(pages.size());
}

bool write_pdf(const std::string& path, const Layout& layout, const std::vector<PrintLine>& lines,
               const Values& values, QPageSize::PageSizeId paper, std::string* error) {
    const QString file = QString::fromStdString(path);
    QPdfWriter writer(file);
    // Set before the grid is measured, since all pixel sizes follow from it.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Kovran"));
    const auto title = values.find("title");
    writer.setTitle(QString::fromStdString(
        data::cp1251_to_utf8(layout.name + (title != values.end() ? " " + title->second : std::string()))));
    writer.setPageSize(QPageSize(paper));
    prepare_device(writer, layout);
    if (paint_report(writer, layout, lines, values) == 0 || !QFileInfo(file).isFile()) {
        // The caller may pass null for the error; it is written only on failure.
        if (error) *error = "The printout cannot be written to " + path;
        return false;
    }
    return true;
}

}  // namespace print
