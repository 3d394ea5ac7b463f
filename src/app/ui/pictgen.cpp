// Draws the program's pictures (menu bars, toolbar buttons with their disabled forms,
// "exit_sm.bmp", "logo.jpg") into a directory: `kovran-pictures DIR`.
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "app/core/menudef.h"

namespace {

// Ties a file name to a colour and a drawing. The glyph is plain text that must match a branch of
// draw_glyph() exactly: a spelling with no branch there draws nothing and reports nothing.
struct Look {
    const char* stem;   // the start of the file name
    QColor colour;
    const char* glyph;  // what the picture shows
};

// Pictures that share a stem share a look; the toolbar's are 32 pixels, the menu's 16.
const Look looks[] = {
    {"new", QColor(0x2e, 0x7d, 0x32), "page"},     {"open", QColor(0xc7, 0x8a, 0x1a), "folder"},
    {"save", QColor(0x1f, 0x5f, 0xa8), "disk"},    {"delete", QColor(0xb7, 0x1c, 0x1c), "cross"},
    {"previe", QColor(0x45, 0x5a, 0x64), "lens"},  {"prev", QColor(0x45, 0x5a, 0x64), "lens"},
    {"print", QColor(0x37, 0x47, 0x4f), "printer"},{"pr_", QColor(0x37, 0x47, 0x4f), "printer"},
    {"exit", QColor(0xb7, 0x1c, 0x1c), "door"},    {"route", QColor(0x00, 0x79, 0x6b), "route"},
    {"cargo", QColor(0x8d, 0x6e, 0x63), "box"},    {"ship", QColor(0x15, 0x65, 0xc0), "ship"},
    {"vessel", QColor(0x15, 0x65, 0xc0), "ship"},  {"ves_", QColor(0x15, 0x65, 0xc0), "ship"},
    {"curren", QColor(0xf9, 0xa8, 0x25), "coin"},  {"cur_", QColor(0xf9, 0xa8, 0x25), "coin"},
    {"result", QColor(0x6a, 0x1b, 0x9a), "chart"}, {"resul", QColor(0x6a, 0x1b, 0x9a), "chart"},
    {"tch", QColor(0x00, 0x83, 0x8f), "arrows"},   {"dist", QColor(0x5d, 0x40, 0x37), "ruler"},
    {"dis_", QColor(0x5d, 0x40, 0x37), "ruler"},   {"run", QColor(0xef, 0x6c, 0x00), "gear"},
    {"expens", QColor(0xad, 0x14, 0x57), "anchor"},{"disb", QColor(0xad, 0x14, 0x57), "anchor"},
    {"money", QColor(0x2e, 0x7d, 0x32), "coin"},   {"bank", QColor(0x2e, 0x7d, 0x32), "bank"},
    {"option", QColor(0x54, 0x6e, 0x7a), "gear"},  {"ref_", QColor(0x30, 0x3f, 0x9f), "list"},
};

// Takes the first entry whose stem begins the name, with case counting, so order matters once one
// stem begins another: "previe" stands before "prev". A new stem with its own look must come
// before any shorter stem that also fits. The reference points at static data, so the caller may
// keep it.
const Look& look_of(const QString& name) {
    for (const auto& l : looks)
        if (name.startsWith(l.stem)) return l;
    // The fallback for a name no stem fits. It is static because a reference to it is returned.
    static const Look plain{"", QColor(0x60, 0x60, 0x60), "page"};
    return plain;
}

// Draws one glyph into a square of side s. All shapes are given as fractions of the side and
// scaled by R and P, so one drawing serves both sizes: x = .22 lands at 7.04 in a 32-pixel picture
// and at 3.52 in a 16-pixel one. The pen and brush set first are the default for each branch, and
// a branch that changes them leaves them changed.
void draw_glyph(QPainter& p, const QString& glyph, const QColor& c, double s) {
    p.setPen(QPen(c.darker(160), s / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    auto R = [s](double x, double y, double w, double h) { return QRectF(x * s, y * s, w * s, h * s); };
    auto P = [s](double x, double y) { return QPointF(x * s, y * s); };
    if (glyph == "page") {
        p.setBrush(Qt::white);
        p.drawRect(R(.22, .1, .56, .8));
        p.setBrush(c);
        p.drawRect(R(.32, .3, .36, .08));
        p.drawRect(R(.32, .5, .36, .08));
    } else if (glyph == "folder") {
        p.drawRect(R(.1, .3, .8, .55));
        p.drawRect(R(.1, .22, .35, .12));
    } else if (glyph == "disk") {
        p.drawRect(R(.12, .12, .76, .76));
        p.setBrush(Qt::white);
        p.drawRect(R(.26, .12, .48, .3));
        p.drawRect(R(.3, .58, .4, .3));
    } else if (glyph == "cross") {
        // Lines take their colour from the pen and not the brush, so the dark outline pen is
        // replaced by one in the full colour, about 5.3 pixels thick at size 32.
        p.setPen(QPen(c, s / 6.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(.25, .25), P(.75, .75));
        p.drawLine(P(.75, .25), P(.25, .75));
    } else if (glyph == "lens") {
        p.setBrush(Qt::white);
        p.drawEllipse(R(.15, .15, .5, .5));
        p.setPen(QPen(c, s / 8.0, Qt::SolidLine, Qt::RoundCap));
        // The rim has its centre at .4 and radius .25, so its lower right point is near .4 + .25 *
        // .707 = .577. The handle starts there, at .58, and joins the ring.
        p.drawLine(P(.58, .58), P(.85, .85));
    } else if (glyph == "printer") {
        p.setBrush(Qt::white);
        p.drawRect(R(.28, .1, .44, .3));
        p.setBrush(c);
        // The body starts at .38, over the end of the upper sheet at .4. The lower sheet is drawn
        // after it so that it seems to come out of the front.
        p.drawRect(R(.1, .38, .8, .34));
        p.setBrush(Qt::white);
        p.drawRect(R(.28, .62, .44, .28));
    } else if (glyph == "door") {
        p.drawRect(R(.2, .1, .45, .8));
        p.setPen(QPen(Qt::white, s / 10.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(.45, .5), P(.9, .5));
        p.drawLine(P(.75, .35), P(.9, .5));
        p.drawLine(P(.75, .65), P(.9, .5));
    } else if (glyph == "route") {
        p.setPen(QPen(c, s / 10.0, Qt::DashLine, Qt::RoundCap));
        // drawPath() fills as well as strokes, so without this the open curve would be filled with
        // colour.
        p.setBrush(Qt::NoBrush);
        QPainterPath path(P(.15, .8));
        path.cubicTo(P(.3, .2), P(.7, .9), P(.85, .2));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(c.darker(140));
        // The dots are centred on the two ends of the curve: .07 + .16 / 2 = .15 and .72 + .16 / 2
        // = .8.
        p.drawEllipse(R(.07, .72, .16, .16));
        p.drawEllipse(R(.77, .12, .16, .16));
    } else if (glyph == "box") {
        p.drawRect(R(.15, .3, .7, .55));
        p.drawLine(P(.15, .45), P(.85, .45));
        p.drawLine(P(.5, .3), P(.5, .85));
    } else if (glyph == "ship") {
        QPainterPath hull(P(.05, .55));
        hull.lineTo(P(.95, .55));
        hull.lineTo(P(.8, .82));
        hull.lineTo(P(.2, .82));
        hull.closeSubpath();
        p.drawPath(hull);
        p.setBrush(Qt::white);
        p.drawRect(R(.55, .3, .25, .25));
        p.setBrush(c.darker(130));
        p.drawRect(R(.62, .15, .1, .15));
    } else if (glyph == "coin") {
        p.drawEllipse(R(.12, .12, .76, .76));
        QFont f("DejaVu Sans");
        // Pixel sizes are whole numbers, so the fraction is cut: 17 for a 32-pixel picture, 8 for
        // a 16-pixel one.
        f.setPixelSize(static_cast<int>(s * .55));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(R(.12, .12, .76, .76), Qt::AlignCenter, "$");
    } else if (glyph == "chart") {
        p.setBrush(c);
        p.drawRect(R(.15, .55, .18, .3));
        p.drawRect(R(.41, .35, .18, .5));
        p.drawRect(R(.67, .15, .18, .7));
    } else if (glyph == "arrows") {
        p.setPen(QPen(c, s / 9.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(.15, .35), P(.85, .35));
        p.drawLine(P(.7, .2), P(.85, .35));
        p.drawLine(P(.15, .65), P(.85, .65));
        p.drawLine(P(.15, .65), P(.3, .8));
    } else if (glyph == "ruler") {
        p.save();
        // Rotation turns about the origin, so the origin goes to the middle first and the ruler is
        // given in coordinates around zero. The save and restore keep the turn from whatever is
        // drawn next.
        p.translate(P(.5, .5));
        p.rotate(-35);
        p.drawRect(QRectF(-.42 * s, -.13 * s, .84 * s, .26 * s));
        // Five ticks divide the length .84 into six parts of .14, at -.28, -.14, 0, .14 and .28,
        // each from the upper edge to the middle line.
        for (int i = 1; i < 6; ++i) p.drawLine(QPointF((-.42 + i * .14) * s, -.13 * s), QPointF((-.42 + i * .14) * s, 0));
        p.restore();
    } else if (glyph == "gear") {
        p.save();
        p.translate(P(.5, .5));
        // The same tooth is drawn at the top eight times, turning 45 degrees after each, which
        // makes a full circle.
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-.07 * s, -.44 * s, .14 * s, .2 * s));
            p.rotate(45);
        }
        // R counts from the picture's corner, so the shifted origin must be undone before the disc
        // is drawn. The disc, of radius .28, then hides the inner ends of the teeth, which reach
        // in to .24.
        p.restore();
        p.drawEllipse(R(.22, .22, .56, .56));
        p.setBrush(Qt::white);
        p.drawEllipse(R(.4, .4, .2, .2));
    } else if (glyph == "anchor") {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, s / 10.0, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(R(.41, .08, .18, .18));
        p.drawLine(P(.5, .26), P(.5, .88));
        p.drawLine(P(.3, .38), P(.7, .38));
        // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 degrees and sweeping 180 gives the lower half of the ellipse.
        p.drawArc(R(.18, .45, .64, .45), 180 * 16, 180 * 16);
    } else if (glyph == "bank") {
        QPainterPath roof(P(.1, .35));
        roof.lineTo(P(.5, .1));
        roof.lineTo(P(.9, .35));
        roof.closeSubpath();
        p.drawPath(roof);
        for (double x : {.18, .43, .68}) p.drawRect(R(x, .4, .14, .38));
        p.drawRect(R(.1, .8, .8, .1));
    } else if (glyph == "list") {
        p.setBrush(Qt::white);
        p.drawRect(R(.15, .1, .7, .8));
        p.setBrush(c);
        for (double y : {.25, .45, .65}) p.drawRect(R(.25, y, .5, .08));
    }
}

// A pressed picture: the same glyph pushed in, on a darker ground.
QImage draw(const QString& name, int size, bool disabled, bool pressed = false) {
    // A new QImage has undefined pixels, so the fill below has to cover it before anything is
    // painted. The format carries no transparency: the ground colour becomes part of the picture.
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(pressed ? QColor(0xc4, 0xc9, 0xd0) : QColor(0xec, 0xec, 0xec));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Shifts the glyph one pixel right and down. This must come before draw_glyph(), whose own
    // save and restore pairs return to this shifted state.
    if (pressed) p.translate(1, 1);
    const Look& l = look_of(name);
    draw_glyph(p, l.glyph, l.colour, size);
    // Painting ends here so that no painter still holds the image when it is converted or
    // returned.
    p.end();
    if (disabled) {
        // The trip through grey drops the colour, and the way back gives the same pixel format as
        // an enabled picture.
        QImage grey = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x) {
                const int v = qGray(grey.pixel(x, y));
                // Squeezes 0..255 into 150..240, which makes the picture pale and low in contrast.
                // Black becomes 150, and the ground 236 becomes 150 + 21240 / 255 = 233. The
                // multiplication must come first, since 90 / 255 is 0 in whole numbers.
                const int light = 150 + v * 90 / 255;
                grey.setPixel(x, y, qRgb(light, light, light));
            }
        return grey;
    }
    return img;
}

QImage draw_logo() {
    QImage img(180, 100, QImage::Format_RGB32);
    img.fill(QColor(0x3a, 0x5f, 0x86));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xf4, 0xf1, 0xe4), 3));
    p.setBrush(Qt::NoBrush);
    // The ring has radius 38 about (46, 50), the same centre as the rose below, whose tips reach
    // out 34 and so stay inside it.
    p.drawEllipse(QRectF(8, 12, 76, 76));
    // A compass rose: the four points.
    p.setBrush(QColor(0xf4, 0xf1, 0xe4));
    p.setPen(Qt::NoPen);
    const QPointF c(46, 50);
    // One upward triangle is drawn at turns of 0, 90, 180 and 270 degrees. The restore makes each
    // turn start from upright instead of adding to the last.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(c);
        p.rotate(90 * i);
        QPainterPath point(QPointF(0, -34));
        point.lineTo(QPointF(7, 0));
        point.lineTo(QPointF(-7, 0));
        point.closeSubpath();
        p.drawPath(point);
        p.restore();
    }
    QFont f("DejaVu Sans");
    f.setPixelSize(20);
    f.setBold(true);
    // The name fits beside the rose in whatever face the system gives for it.
    while (f.pixelSize() > 10 && QFontMetrics(f).horizontalAdvance("KOVRAN") > 84) f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(QColor(0xf4, 0xf1, 0xe4));
    p.drawText(QRectF(90, 30, 88, 26), Qt::AlignLeft | Qt::AlignVCenter, "KOVRAN");
    f.setPixelSize(10);
    f.setBold(false);
    // The painter keeps its own copy of the font, so the changes to f count only once it is set
    // again.
    p.setFont(f);
    p.drawText(QRectF(90, 56, 88, 16), Qt::AlignLeft | Qt::AlignVCenter, "voyage estimates");
    return img;
}

}  // namespace

// Returns 2 when the directory argument is missing, 1 when the directory or a picture cannot be
// written, and 0 when all are done. The first failure ends the run, and pictures already written
// stay.
int main(int argc, char* argv[]) {
    // Qt chooses its platform while the application object is built, so this has to come first.
    // With "offscreen" no display is needed, yet fonts work for the coin and the logo.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kovran-pictures DIR\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates the directory itself with any missing parents, and succeeds when it already exists.
    if (!dir.mkpath(".")) return 1;
    for (const auto& file : app::picture_files()) {
        const QString name = QString::fromStdString(file);
        bool ok = false;
        if (name == "logo.jpg") {
            ok = draw_logo().save(dir.filePath(name), "JPG", 92);
        } else {
            // Menu pictures end in "16"; toolbar pictures are larger.
            const bool small = name.contains("16.");
            // The dot in the test ties the mark to the end of the stem: "save_ds.bmp" would be
            // drawn disabled.
            const bool disabled = name.contains("_ds.");
            bool pressed = false;
            // Being pressed is not read from the file name: a picture is pressed when some toolbar
            // entry names it as its pressed picture.
            for (const auto& b : app::toolest()) pressed = pressed || b.pressed_picture == file;
            // The format is given outright, so the extension in the name has no say in what is
            // written.
            ok = draw(name, small ? 16 : 32, disabled, pressed).save(dir.filePath(name), "BMP");
        }
        if (!ok) {
            std::fprintf(stderr, "kovran-pictures: cannot write %s\n", qPrintable(dir.filePath(name)));
            return 1;
        }
    }
    return 0;
}
