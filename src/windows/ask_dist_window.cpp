#include "windows/ask_dist_window.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

namespace windows {

ask_dist_window::ask_dist_window(const data::DistanceRequest& request, data::Interaction* ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui_(ui),
      model_(request) {
    setObjectName("ask_dist");
    setWindowTitle(QString::fromStdString(model_.caption()));
    setAccessibleName(windowTitle().trimmed());
    auto* grid = new QGridLayout(this);
    ref_callP1 = new CodeField("ref_callP1", "from", 20, true, this);
    Ref_callP2 = new CodeField("Ref_callP2", "to", 20, true, this);
    ref_callP1->code = model_.mp1();
    Ref_callP2->code = model_.mp2();
    ref_callP1->show_text(q(model_.name1()));
    Ref_callP2->show_text(q(model_.name2()));
    ref_callP1->setEnabled(model_.ports_enabled());
    Ref_callP2->setEnabled(model_.ports_enabled());
    TxDist = new NumField("TxDist", "Distance, miles", 5, 0, this);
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
    setTabOrder(ref_callP1, Ref_callP2);
    setTabOrder(Ref_callP2, TxDist);
    setTabOrder(TxDist, save);
    setTabOrder(save, close);

    connect(ref_callP1, &Field::left, this, [this] { port_typed(ref_callP1, true); });
    connect(Ref_callP2, &Field::left, this, [this] { port_typed(Ref_callP2, false); });
    connect(TxDist, &Field::left, this, [this] { model_.dist = TxDist->value(); });
    connect(save, &QPushButton::clicked, this, [this] {
        model_.dist = TxDist->value();
        model_.save();
        TxDist->set_value(model_.dist);
        if (!model_.free()) {
            saved_ = true;
            accept();
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    if (model_.ports_enabled()) ref_callP1->setFocus();
    else TxDist->setFocus();
    TxDist->selectAll();
}

void ask_dist_window::port_typed(CodeField* field, bool first) {
    auto typed = cp(ui_, field->text());
    if (!typed) return;
    const bool found = first ? model_.set_port1(*typed) : model_.set_port2(*typed);
    if (!found) not_in_reference(ui_, "port", field->text());
    field->code = first ? model_.mp1() : model_.mp2();
    field->show_text(q(first ? model_.name1() : model_.name2()));
    TxDist->set_value(model_.dist);
}

data::DistanceAnswer ask_distance(const data::DistanceRequest& request, data::Interaction* ui, QWidget* parent) {
    ask_dist_window w(request, ui, parent);
    w.adjustSize();
    // Centred on the screen; free entry at its top edge.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        w.move(s.x() + (s.width() - w.width()) / 2, request.free_entry ? s.y() : s.y() + (s.height() - w.height()) / 2);
    }
    w.exec();
    return w.answer();
}

}  // namespace windows
