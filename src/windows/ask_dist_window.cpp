#include "windows/ask_dist_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

#include "windows/model/reference_lookup.h"

namespace windows {

ask_dist_window::ask_dist_window(estimate::Context& ctx, const std::string& mp1, const std::string& mp2,
                                 bool isnewdist, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ctx_(ctx),
      model_(ctx, mp1, mp2, isnewdist) {
    setObjectName("ask_dist");
    setWindowTitle(QString::fromStdString(model_.caption()));
    setAccessibleName(windowTitle().trimmed());
    auto* grid = new QGridLayout(this);
    ref_callP1 = new CodeField("ref_callP1", "from", 20, true, this);
    Ref_callP2 = new CodeField("Ref_callP2", "to", 20, true, this);
    ref_callP1->code = mp1;
    Ref_callP2->code = mp2;
    ref_callP1->show_text(q(shown_for(ctx, Reference::port, mp1)));
    Ref_callP2->show_text(q(shown_for(ctx, Reference::port, mp2)));
    ref_callP1->setEnabled(model_.ports_enabled());
    Ref_callP2->setEnabled(model_.ports_enabled());
    TxDist = new NumField("TxDist", "Distance, miles", 5, 0, this);
    TxDist->set_value(0);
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
        // Asking, the distance lookup that asked stores what SAVE gives back.
        if (model_.isnewdist()) model_.save();
        else accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    if (model_.ports_enabled()) ref_callP1->setFocus();
    else TxDist->setFocus();
}

void ask_dist_window::port_typed(CodeField* field, bool first) {
    auto typed = cp(ctx_.ui, field->text());
    if (!typed) return;
    auto found = resolve(ctx_, Reference::port, *typed);
    if (!found) {
        not_in_reference(ctx_.ui, "port", field->text());
        field->code.clear();
        field->show_text({});
    } else {
        field->code = found->code;
        field->show_text(q(found->shown));
    }
    if (first) model_.set_mp1(field->code);
    else model_.set_mp2(field->code);
    TxDist->set_value(model_.dist);
}

data::NumberEntry ask_distance(estimate::Context& ctx, const std::string& mp1, const std::string& mp2,
                               QWidget* parent) {
    ask_dist_window w(ctx, mp1, mp2, false, parent);
    bool saved = false;
    QObject::connect(w.findChild<QPushButton*>("ComSave"), &QPushButton::clicked, &w, [&] { saved = true; });
    w.exec();
    return {w.dist(), saved};
}

}  // namespace windows
