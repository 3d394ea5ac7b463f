/*
 * Builds two modal dialogs, one for a rate of exchange and one for a distance between ports, and
 * turns what their fields hold into an answer. Request texts arrive in cp1251 and are converted
 * for Qt on the way in; typed port names are converted back before they are looked up. Each
 * function keeps its dialog and its state on the stack and runs exec() there, so the handlers may
 * refer to local variables. The fields are read after exec() returns, whichever way the dialog was
 * closed. In free entry the distance window also calls the request's own functions to find ports,
 * look up miles and store them.
 */
#include "app/ui/plain_windows.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/ui/input_watch.h"
#include "data/cp1251.h"

namespace app {

namespace {

QString from_cp1251(const std::string& bytes) { return QString::fromStdString(data::cp1251_to_utf8(bytes)); }

// An empty date gives an empty text. Otherwise day and month are padded to two digits and the year
// to four, so 5 March 2024 reads 05.03.2024.
QString day_text(engine::Date d) {
    if (d.empty()) return {};
    int y = 0, m = 0, day = 0;
    d.to_ymd(y, m, day);
    return QString("%1.%2.%3").arg(day, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(y, 4, 10, QChar('0'));
}

// The label is made without a parent; the layout it is added to hands it to the dialog, which then
// deletes it. The accessible name is the shown value itself.
QLabel* read_only(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setAccessibleName(text);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

// The caption's '&' marks the shortcut letter and is left out of the accessible name: "&SAVE" is
// announced as "SAVE". remove() changes the string it is called on, hence the copy. With
// auto-default off, a button does not become the one Enter presses merely by having the focus.
QPushButton* button(const QString& caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    QString plain = caption;
    b->setAccessibleName(plain.remove('&'));
    b->setAutoDefault(false);
    return b;
}

// Naming the hints one by one leaves out the close button. Esc still rejects a QDialog, so callers
// get an answer that way too.
constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

}  // namespace

// Fixed notation never turns to an exponent, which the rate field's validator would refuse.
QString rate_field_text(double rate) { return QString::number(rate, 'f', data::kRateDecimals); }

data::RateAnswer plain_rate_window(const data::RateRequest& r, QWidget* parent) {
    QDialog dialog(parent, kDialogFlags);
    dialog.setObjectName("rate_ex");
    dialog.setWindowTitle("Currency Rates");
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel("RATE of Exchange"), 0, 0);
    grid->addWidget(read_only(from_cp1251(r.currency).trimmed(), "TxtCur"), 0, 1);
    grid->addWidget(new QLabel("to"), 0, 2);
    grid->addWidget(read_only(from_cp1251(r.base_currency).trimmed(), "TxtBase"), 0, 3);
    grid->addWidget(new QLabel("on"), 0, 4);
    grid->addWidget(read_only(day_text(r.day), "TxtDate"), 0, 5);
    grid->addWidget(read_only(rate_field_text(r.suggested), "TxtSuggested"), 1, 0, 1, 4);
    grid->addWidget(read_only(day_text(r.suggested_day), "TxtSuggestedDate"), 1, 5);

    // Starts with the suggestion, so pressing OK at once answers with it.
    auto* field = new QLineEdit(rate_field_text(r.suggested));
    field->setObjectName("TxtRate");
    field->setAccessibleName("RATE of Exchange");
    // As wide as the rate fields: 7 integer digits and 11 decimals, nothing rounded.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString("\\d{0,%1}(\\.\\d{0,%2})?").arg(data::kRateIntegerDigits).arg(data::kRateDecimals)),
        field));
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QString(data::kRateWidth + 2, '0')));
    field->selectAll();
    grid->addWidget(field, 2, 0, 1, 6);

    auto* row = new QHBoxLayout;
    auto* save = button("&SAVE", "ComSave");
    auto* ok = button("OK", "ComOk");
    ok->setDefault(true);
    // Hidden and not left out, so the layout, handlers and tab order are the same in both cases.
    save->setVisible(r.save_offered);
    row->addStretch();
    row->addWidget(save);
    row->addWidget(ok);
    grid->addLayout(row, 3, 0, 1, 6);

    bool saved = false;
    // The flag is set before accept(), because exec() returns after that and the answer is then
    // built from it.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        saved = true;
        dialog.accept();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    QWidget::setTabOrder(field, save);
    QWidget::setTabOrder(save, ok);
    field->setFocus();
    dialog.exec();
    // Closing with Esc also returns the field's rate, with the save flag off. An emptied field
    // reads as 0.
    return {data::rate_as_kept(field->text().toDouble()), saved && r.save_offered};
}

// Works in two modes. When asking, the ports are fixed, and SAVE closes the window and reports
// saved. In free entry the ports can be typed, SAVE calls store and keeps the window open, and the
// answer's saved flag stays false because the storing is already done.
data::DistanceAnswer plain_distance_window(const data::DistanceRequest& r, QWidget* parent) {
    QDialog dialog(parent, kDialogFlags);
    dialog.setObjectName("ask_dist");
    dialog.setWindowTitle(r.free_entry ? "New Distances" : "Ports Distances ");
    auto* grid = new QGridLayout(&dialog);

    // The codes behind the two shown names. The port handlers replace them and SAVE passes them
    // on, so they must change together with the names.
    std::string codes[2] = {r.from_code, r.to_code};
    QLineEdit* ports[2] = {new QLineEdit(from_cp1251(r.from_name)), new QLineEdit(from_cp1251(r.to_name))};
    ports[0]->setObjectName("ref_callP1");
    ports[0]->setAccessibleName("from");
    ports[1]->setObjectName("Ref_callP2");
    ports[1]->setAccessibleName("to");
    grid->addWidget(new QLabel("from"), 0, 0);
    grid->addWidget(ports[0], 0, 1);
    grid->addWidget(new QLabel("to"), 1, 0);
    grid->addWidget(ports[1], 1, 1);

    auto* dist = new QLineEdit("0");
    dist->setObjectName("TxDist");
    dist->setAccessibleName("Distance, miles");
    // Up to five digits, so 99999 is the most that can be typed. An empty box is allowed and reads
    // as 0.
    dist->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,5}"), dist));
    dist->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel("Distance, miles"), 2, 0);
    grid->addWidget(dist, 2, 1);

    auto* row = new QHBoxLayout;
    auto* save = button("&SAVE", "ComSave");
    auto* close = button(r.free_entry ? "CLOSE" : "OK", "ComOk");
    // In free entry Enter moves from field to field, so CLOSE must not be the default button, or
    // Enter would close the window.
    close->setDefault(!r.free_entry);
    row->addStretch();
    row->addWidget(save);
    row->addWidget(close);
    grid->addLayout(row, 3, 0, 1, 2);

    for (auto* p : ports) {
        p->setEnabled(r.free_entry);
        p->setMinimumWidth(p->fontMetrics().horizontalAdvance(QString(22, 'W')));
    }
    if (r.free_entry) {
        for (int i = 0; i < 2; ++i) {
            QLineEdit* field = ports[i];
            // i and field belong to the loop and are captured by value; the rest lives until the
            // function returns, after the dialog has closed.
            const auto take = [&, i, field] {
                // Enter moves the focus, so editingFinished can come twice for one entry. Clearing
                // the flag at the first lets the second return here without another search.
                if (!field->isModified()) return;
                field->setModified(false);
                // Port names are kept in capitals.
                const data::Cp1251Text typed = data::utf8_to_cp1251(field->text().trimmed().toUpper().toStdString());
                if (!typed.ok()) {
                    QMessageBox::warning(&dialog, "Kovran", QString::fromStdString(typed.error));
                    return;
                }
                // A name that is not found, or a request without find_port, clears both the code
                // and the shown name, so no old code stays behind a new text.
                const auto pick = r.find_port ? r.find_port(typed.bytes) : std::nullopt;
                codes[i] = pick ? pick->code : std::string();
                input_watch(field)->show(pick ? from_cp1251(pick->name) : QString());
                // Both codes are passed even if one is still empty, and the result replaces
                // whatever the distance box held. Without look_up it becomes 0.
                const double miles = r.look_up ? r.look_up(codes[0], codes[1]) : 0;
                dist->setText(QString::number(data::miles_as_kept(miles), 'f', 0));
            };
            QObject::connect(field, &QLineEdit::editingFinished, &dialog, take);
            // A name set through the accessibility interface is typed as far as the window
            // can tell: looked up when the field is left, or at once when it has no focus.
            InputWatch* watch = input_watch(field);
            // Setting text from code leaves a line edit unmodified, and take would then return at
            // its first test.
            QObject::connect(watch, &InputWatch::set, &dialog, [field] { field->setModified(true); });
            QObject::connect(watch, &InputWatch::done, &dialog, take);
            // Enter moves on, as in every edit field of the program.
            QObject::connect(field, &QLineEdit::returnPressed, &dialog, [i, ports, dist] {
                (i == 0 ? static_cast<QWidget*>(ports[1]) : dist)->setFocus();
            });
        }
    }

    bool saved = false;
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        const double miles = data::miles_as_kept(dist->text().toDouble());
        if (r.free_entry) {
            if (r.store) r.store(codes[0], codes[1], miles);
            // Back to the first port, ready for the next pair.
            ports[0]->setFocus();
            return;
        }
        saved = true;
        dialog.accept();
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (r.free_entry) {
        QWidget::setTabOrder(ports[0], ports[1]);
        QWidget::setTabOrder(ports[1], dist);
        ports[0]->setFocus();
    } else {
        dist->setFocus();
        dist->selectAll();
    }
    // Completes the chain from the ports through the distance to SAVE and the closing button; each
    // call places its second widget right after its first.
    QWidget::setTabOrder(dist, save);
    QWidget::setTabOrder(save, close);
    dialog.exec();
    return {data::miles_as_kept(dist->text().toDouble()), saved};
}

}  // namespace app
