/*
 * Puts the estimate header's vessel, speeds, consumptions and cost on a form and keeps form and
 * header in step. Numbers go out to the model when their field is left, the vessel code when the
 * reference control writes it. Values come back through refresh_list(), which runs at the end of
 * construction, after a vessel is stored and on a full refresh of the estimate. Construction files
 * the boxes in two maps by header field name; the tab order, refresh_list() and value_field()
 * depend on them, so the boxes must be made first.
 */
#include "windows/ves_d_window.h"

#include <QGridLayout>

#include "util/text.h"

namespace windows {

// host_ is declared before model_, so it already holds the moved host when model_ takes host_.est.
// The parameter is empty-handed after that and must not be used.
ves_d_window::ves_d_window(Host host, QWidget* parent) : QWidget(parent), host_(std::move(host)), model_(host_.est) {
    setObjectName("ves_d");
    setWindowTitle(q(model_.caption()));
    setAccessibleName(windowTitle());
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(3);
    ref_callVes = new reference::ui::ref_call(host_.access, "V_NSHIP", this);
    ref_callVes->setObjectName("ref_callVes");
    ref_callVes->ref_name()->set_upper(true);
    ref_callVes->ref_name()->set_width(20);
    ref_callVes->set_caption("Vessel");
    ref_callVes->fit_chars(20);
    // The vessel's name is its code: the box shows what the header holds.
    ref_callVes->model().iscode_name = true;
    ref_callVes->model().var_code = {[this] { return engine::Value(model_.vessel()); },
                                     [this](const engine::Value& v) { model_.set_vessel(util::rtrim(v.text())); }};
    grid->addWidget(caption("Vessel", ref_callVes->ref_name(), this), 0, 0);
    grid->addWidget(ref_callVes, 0, 1, 1, 4);

    // Makes a display box that Tab and the mouse cannot focus. Its width is chars + 1 nines plus
    // 12 pixels, so 6 leaves room for seven digits.
    auto shown = [this](const std::string& field, const QString& accessible, int chars) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromStdString(field));
        f->setAccessibleName(accessible);
        f->setReadOnly(true);
        f->setFocusPolicy(Qt::NoFocus);
        f->setMaximumWidth(f->fontMetrics().horizontalAdvance(QString(chars + 1, '9')) + 12);
        texts_[field] = f;
        return f;
    };
    auto number = [this](const std::string& field, const QString& accessible, int w, int d) {
        auto* f = new NumField(QString::fromStdString(field), accessible, w, d, this);
        numbers_[field] = f;
        // The header is written when the field is left, not at each keystroke. The name is
        // captured by copy because the signal comes long after this call.
        connect(f, &Field::left, this, [this, f, field] { model_.set_value(field, f->value()); });
        return f;
    };
    auto unit = [this](const char* text) { return new QLabel(text, this); };

    grid->addWidget(new QLabel("OilType", this), 1, 0);
    grid->addWidget(shown("z_bunktyp", "First fuel", 6), 1, 3);
    grid->addWidget(shown("z_gastyp", "Second fuel", 6), 1, 5);

    struct Line {
        const char* caption;
        const char* speed;
        const char* first;
        const char* second;
    };
    const Line lines[] = {{"LADEN Speed & Consump", "z_sl1", "z_cl1", "z_cl2"},
                          {"BALLAST Speed & Consum", "z_sb1", "z_cb1", "z_cb2"},
                          {"Consum In Port", nullptr, "z_con1", "z_con2"}};
    // Rows 0 and 1 are taken; the three lines fill 2 to 4 and leave row 5 for the running cost.
    int row = 2;
    for (const auto& l : lines) {
        grid->addWidget(new QLabel(l.caption, this), row, 0);
        const QString cap = QString(l.caption);
        // The port line has a null speed, so its columns 1 and 2 stay empty.
        if (l.speed) {
            grid->addWidget(number(l.speed, cap + " speed", 4, 1), row, 1);
            grid->addWidget(unit("kn"), row, 2);
        }
        grid->addWidget(number(l.first, cap + " first fuel", 7, 3), row, 3);
        grid->addWidget(unit("mt/d"), row, 4);
        grid->addWidget(number(l.second, cap + " second fuel", 7, 3), row, 5);
        grid->addWidget(unit("mt/d"), row, 6);
        ++row;
    }
    grid->addWidget(new QLabel("RUNNING Cost", this), row, 0);
    auto* cost = shown("z_costqty", "RUNNING Cost", 8);
    cost->setAlignment(Qt::AlignRight);
    grid->addWidget(cost, row, 3);
    grid->addWidget(shown("z_costval", "Running cost currency", 3), row, 5);
    grid->setColumnStretch(7, 1);

    // Reading order: the vessel, then each line left to right.
    QWidget* prev = ref_callVes->ref_comm();
    setTabOrder(ref_callVes->ref_name(), prev);
    // These names must be ones number() has filed: operator[] would insert a null pointer for
    // another, and refresh_list() would then call through it.
    for (const char* f : {"z_sl1", "z_cl1", "z_cl2", "z_sb1", "z_cb1", "z_cb2", "z_con1", "z_con2"}) {
        setTabOrder(prev, numbers_[f]);
        prev = numbers_[f];
    }
    connect(ref_callVes, &reference::ui::ref_call::stored, this, [this] { refresh_list(); });
    listen(host_, *this, *this, estimate::Listener::lists);
    refresh_list();
}

// Gives null for an unknown name, and also for a display box such as z_costqty, which is filed in
// texts_.
NumField* ves_d_window::value_field(const std::string& header_field) const {
    const auto it = numbers_.find(header_field);
    return it == numbers_.end() ? nullptr : it->second;
}

void ves_d_window::refresh_list() {
    ref_callVes->initname();
    for (auto& [field, f] : numbers_) f->set_value(model_.number(field));
    texts_["z_bunktyp"]->setText(q(model_.text("z_bunktyp")));
    texts_["z_gastyp"]->setText(q(model_.text("z_gastyp")));
    // Two decimals are forced, so 1250.5 shows as 1250.50.
    texts_["z_costqty"]->setText(QString::number(model_.number("z_costqty"), 'f', 2));
    texts_["z_costval"]->setText(q(model_.text("z_costval")));
}

}  // namespace windows
