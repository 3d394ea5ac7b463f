/*
 * Builds a small modal dialog that shows a currency pair, a day and the last known rate, and takes
 * a rate from the person. The constructor lays out the fields from the request; ask_rate runs the
 * dialog and then reads answer(), which combines the number in the rate field with the saved_
 * flag. That flag is set by the SAVE button alone.
 */
#include "windows/rate_ex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "util/numbers.h"
#include "util/text.h"

namespace windows {

namespace {

// A display field that takes no focus, so neither a click nor the Tab key leads away from the rate
// field to it. The parent owns it.
QLineEdit* shown(const QString& name, const QString& text, const QString& accessible, QWidget* parent) {
    auto* f = new QLineEdit(text, parent);
    f->setObjectName(name);
    f->setAccessibleName(accessible);
    f->setReadOnly(true);
    f->setFocusPolicy(Qt::NoFocus);
    return f;
}

}  // namespace

rate_ex::rate_ex(const data::RateRequest& qn, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName("rate_ex");
    setWindowTitle("Currency Rates");
    setAccessibleName(windowTitle());
    auto* grid = new QGridLayout(this);
    // Has no parent yet; the grid takes ownership in addLayout below.
    auto* head = new QHBoxLayout;
    auto* title = new QLabel("RATE of Exchange", this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title);
    auto* cur = shown("TxtCur", q(qn.currency), "Currency", this);
    auto* base = shown("TxtBase", q(qn.base_currency), "to", this);
    auto* date = shown("TxtDate", QString::fromStdString(util::date_text(qn.day)), "on", this);
    // The limits are measured in the field's own font from a sample text, plus 12 pixels, so they
    // follow the font size.
    for (auto* f : {cur, base}) f->setMaximumWidth(f->fontMetrics().horizontalAdvance("WWWW") + 12);
    date->setMaximumWidth(date->fontMetrics().horizontalAdvance("00.00.00000") + 12);
    head->addWidget(cur);
    head->addWidget(new QLabel("to", this));
    head->addWidget(base);
    head->addWidget(new QLabel("on", this));
    head->addWidget(date);
    grid->addLayout(head, 0, 0, 1, 3);

    auto* sugg = shown("TxtSuggest", QString::fromStdString(util::fmt(qn.suggested, data::kRateWidth, data::kRateDecimals)).trimmed(),
                       "Suggested rate", this);
    sugg->setAlignment(Qt::AlignRight);
    auto* sugg_date = shown("TxtSuggestDate", QString::fromStdString(util::date_text(qn.suggested_day)),
                            "Date of the suggested rate", this);
    sugg_date->setMaximumWidth(date->maximumWidth());
    grid->addWidget(caption("Last known", sugg, this), 1, 0);
    grid->addWidget(sugg, 1, 1);
    grid->addWidget(sugg_date, 1, 2);

    TxtRate = new NumField("TxtRate", "Rate", data::kRateWidth, data::kRateDecimals, this);
    // Starts from the suggested rate. The text is selected at the end of the constructor, so
    // typing replaces it and Enter accepts it.
    TxtRate->set_value(qn.suggested);
    grid->addWidget(caption("Rate", TxtRate, this), 2, 0);
    grid->addWidget(TxtRate, 2, 1);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("&SAVE", this);
    save->setObjectName("ComSave");
    save->setAccessibleName("SAVE");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ComOk");
    ok->setAccessibleName("OK");
    // Enter presses OK, so keeping the rate for later takes a deliberate SAVE.
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 3, 0, 1, 3);
    connect(save, &QPushButton::clicked, this, [this] {
        // Set before accept() closes the dialog, as this flag is all that tells SAVE from OK; both
        // buttons accept.
        saved_ = true;
        accept();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    save->setVisible(qn.save_offered);
    setTabOrder(TxtRate, save);
    setTabOrder(save, ok);
    TxtRate->setFocus();
    TxtRate->selectAll();
}

// The field's number passes through data::rate_as_kept first, so the caller gets that result and
// not the raw entry.
data::RateAnswer rate_ex::answer() const { return {data::rate_as_kept(TxtRate->value()), saved_}; }

data::RateAnswer ask_rate(const data::RateRequest& request, QWidget* parent) {
    rate_ex w(request, parent);
    w.adjustSize();
    // Centres the window over its parent, which needs the final size from adjustSize. A parent 800
    // wide and a window 300 wide give a left offset of 250.
    if (parent) w.move(parent->mapToGlobal(QPoint((parent->width() - w.width()) / 2, (parent->height() - w.height()) / 2)));
    // The result of exec() is not used: however the window closes, the answer is the number in the
    // field, with saved_ still false unless SAVE was pressed.
    w.exec();
    return w.answer();
}

}  // namespace windows
