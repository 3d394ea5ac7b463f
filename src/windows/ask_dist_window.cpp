/*
 * Runs a modal dialog that takes a distance between two ports and returns the number with a flag
 * for SAVE. A port choice goes through var_code into model_, and the stored signal then shows
 * names and distance again from there. The distance box is copied to the model when it is left and
 * once more on saving. ask_distance builds, places and runs the dialog, and reads the answer while
 * the dialog still exists.
 */
#include "windows/ask_dist_window.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

#include "util/text.h"

namespace windows {

reference::ui::ref_call* ask_dist_window::port_field(const char* name, const char* accessible, bool first,
                                                     data::TableAccess& access) {
    auto* f = new reference::ui::ref_call(access, "V_NPORTS", this);
    f->setObjectName(name);
    f->set_caption(accessible);
    f->ref_name()->set_upper(true);
    f->ref_name()->set_width(20);
    f->fit_chars(20);
    f->model().text = first ? model_.name1() : model_.name2();
    f->redraw();
    // The lambdas outlive this call, so `first` and `f` are captured by value; `first` decides
    // which of the two ports a box reads and writes.
    f->model().var_code = {[this, first] { return engine::Value(first ? model_.mp1() : model_.mp2()); },
                           [this, f, first](const engine::Value& v) {
                               // A code of nothing but blanks counts as empty. Empty code with an
                               // empty box still goes to the model, so a port can be cleared.
                               const std::string code = util::rtrim(v.text());
                               // A name the reference does not hold leaves the port as it was.
                               if (code.empty() && !f->model().shown_text().empty()) return;
                               if (first) model_.set_port1(code, f->model().shown_text());
                               else model_.set_port2(code, f->model().shown_text());
                           }};
    // Takes the name back from the model, which also replaces a typed name that was not accepted.
    connect(f, &reference::ui::ref_call::stored, this, [this, f, first] {
        f->model().text = first ? model_.name1() : model_.name2();
        f->redraw();
        TxDist->set_value(model_.dist);
    });
    f->setEnabled(model_.ports_enabled());
    return f;
}

ask_dist_window::ask_dist_window(const data::DistanceRequest& request, data::TableAccess& access, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      model_(request) {
    setObjectName("ask_dist");
    setWindowTitle(QString::fromStdString(model_.caption()));
    setAccessibleName(windowTitle().trimmed());
    auto* grid = new QGridLayout(this);
    TxDist = new NumField("TxDist", "Distance, miles", 5, 0, this);
    ref_callP1 = port_field("ref_callP1", "from", true, access);
    Ref_callP2 = port_field("Ref_callP2", "to", false, access);
    grid->addWidget(caption("from", ref_callP1, this), 0, 0);
    grid->addWidget(ref_callP1, 0, 1);
    grid->addWidget(caption("to", Ref_callP2, this), 1, 0);
    grid->addWidget(Ref_callP2, 1, 1);
    grid->addWidget(caption("Distance, miles", TxDist, this), 2, 0);
    grid->addWidget(TxDist, 2, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("&SAVE", this);
    save->setObjectName("ComSave");
    save->setAccessibleName("SAVE");
    auto* close = new QPushButton(QString::fromStdString(model_.close_caption()), this);
    close->setObjectName("ComClose");
    close->setAccessibleName(close->text());
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // A port field has two stops, its box and its button, so both are linked one after the other.
    setTabOrder(ref_callP1->ref_name(), ref_callP1->ref_comm());
    setTabOrder(ref_callP1->ref_comm(), Ref_callP2->ref_name());
    setTabOrder(Ref_callP2->ref_name(), Ref_callP2->ref_comm());
    setTabOrder(Ref_callP2->ref_comm(), TxDist);
    setTabOrder(TxDist, save);
    setTabOrder(save, close);

    connect(TxDist, &Field::left, this, [this] { model_.dist = TxDist->value(); });
    connect(save, &QPushButton::clicked, this, [this] {
        // Read again because a click can come without the box losing focus, as with the button's
        // Alt+S key.
        model_.dist = TxDist->value();
        model_.save();
        // answer() reads the box and not the model, so the value the model holds after saving must
        // be put back there.
        TxDist->set_value(model_.dist);
        // In free entry the dialog stays open for the next pair and saved_ stays false; otherwise
        // saving ends it.
        if (!model_.free()) {
            saved_ = true;
            accept();
        }
    });
    // Closing accepts as well, so the dialog's result code does not tell the two buttons apart;
    // saved_ does.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    if (model_.ports_enabled()) ref_callP1->ref_name()->setFocus();
    else TxDist->setFocus();
    TxDist->selectAll();
}

data::DistanceAnswer ask_distance(const data::DistanceRequest& request, data::TableAccess& access, QWidget* parent) {
    ask_dist_window w(request, access, parent);
    // The size must be settled first, as the centring below uses it.
    w.adjustSize();
    // Centred on the screen; free entry at its top edge.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        // The screen's own origin counts: on a screen 1920 wide that starts at x 1920, a window
        // 400 wide goes to 1920 + 760 = 2680.
        w.move(s.x() + (s.width() - w.width()) / 2, request.free_entry ? s.y() : s.y() + (s.height() - w.height()) / 2);
    }
    w.exec();
    return w.answer();
}

}  // namespace windows
