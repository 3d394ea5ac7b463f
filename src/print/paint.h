#pragma once
// Puts a report's pages on a paged device (a printer, the preview's printer, a PDF file)
// as real text in a fixed-pitch font with Cyrillic, sized so that the layout's width in
// characters fills the printable width (never above 10 points). The grid of characters
// is the layout's; this only measures the paper and draws.

#include <QPageSize>
#include <QString>
#include <string>
#include <vector>

#include "print/layout.h"

class QPagedPaintDevice;

namespace print {

// The characters a page holds for a layout on a device.
struct Grid {
    double point_size = 10;
    double line_height = 0;  // device pixels
    int rows_per_page = 1;
};

// Margins and orientation of the layout on the device; the device keeps its paper size.
void prepare_device(QPagedPaintDevice& device, const Layout& layout);
Grid grid_for(const Layout& layout, QPagedPaintDevice& device);

// Lays the report out for the device and paints it; returns the number of pages.
int paint_report(QPagedPaintDevice& device, const Layout& layout, const std::vector<PrintLine>& lines,
                 const Values& values);

// The report as a PDF file; false with a message naming the file when it cannot be written.
bool write_pdf(const std::string& path, const Layout& layout, const std::vector<PrintLine>& lines,
               const Values& values, QPageSize::PageSizeId paper, std::string* error);

// The report's fixed-pitch font (DejaVu Sans Mono where installed).
QString report_font_family();

}  // namespace print
