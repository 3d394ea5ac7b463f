/*
 * Builds the modal Options dialog in code and ties its widgets to an AdminModel. Each page
 * function makes its widgets and connects their edits to the model; load then fills them from it,
 * so the pages must exist first. An edit reaches the model as it is made, through listeners that
 * hear typing and values set from outside but not the window's own showing. SAVE and CANCEL both
 * go through ex_admin, where the model's answer closes the dialog or has it filled again.
 */
#include "app/ui/admin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/passwords.h"
#include "app/core/paths.h"
#include "app/ui/input_watch.h"
#include "app/ui/mainframe.h"

namespace app {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The validator is a child of the field and goes with it. It rewrites the text instead of refusing
// it: "usd" typed stands in the field as "USD".
void upper_as_typed(QLineEdit* edit) { edit->setValidator(new UpperCase(edit)); }

// Typed, or set through the accessibility interface (which types no key): `f` hears both,
// and not the window's own showing of a value (input_watch(edit)->show).
void on_edit(QLineEdit* edit, QObject* context, std::function<void()> f) {
    // Both connections end with `context`, so `f` may use that object without outliving it.
    QObject::connect(edit, &QLineEdit::textEdited, context, f);
    QObject::connect(input_watch(edit), &InputWatch::set, context, f);
}

}  // namespace

// CustomizeWindowHint switches off the default title bar hints, so only the title is asked for and
// no close box comes with it.
admin::admin(AdminModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), model_(model),
      pages_(new QTabWidget(this)) {
    setObjectName("admin");
    setWindowTitle(q(admin_caption));
    setModal(true);
    pages_->addTab(program_page(), "PROGRAM");
    pages_->addTab(company_page(), "COMPANY");
    pages_->addTab(general_page(), "GENERAL");
    pages_->addTab(access_page(), "ACCESS");
    // A rebuild at each visit shows the letters as the model has them now; it also puts the
    // current row back to the first.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (pages_->tabText(index) == "ACCESS") build_access_list();
    });

    auto* save = new QPushButton("SAVE", this);
    save->setObjectName("ComSave");
    auto* cancel = new QPushButton("CANCEL", this);
    cancel->setObjectName("ComCancel");
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a text field would
    // then press one of them.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] { ex_admin(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { ex_admin(false); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    // Needs the field, password and status maps and the check box, all of which the page functions
    // above fill in.
    load();
    build_access_list();
    resize(640, 380);
}

// Makes the field for one setting and records it in fields_, where load finds it again by the same
// name. A max_length of 0 keeps Qt's own limit, and a setting the model does not let be edited is
// shown read-only.
QLineEdit* admin::add_field(const std::string& setting, int max_length, bool upper_case) {
    auto* edit = new QLineEdit;
    edit->setObjectName(q(setting));
    if (max_length > 0) edit->setMaxLength(max_length);
    if (upper_case) upper_as_typed(edit);
    edit->setReadOnly(!AdminModel::field_is_editable(setting));
    on_edit(edit, this, [this, setting, edit] { model_.set_field(setting, edit->text().toStdString()); });
    fields_[setting] = edit;
    return edit;
}

QWidget* admin::program_page() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // Paths keep their case where file names are case-sensitive.
    form->addRow("Data ", add_field("spr_klas", 0, paths_fold_case));
    form->addRow("Program Files ", add_field("spr_soft", 0, paths_fold_case));
    form->addRow("Pictures ", add_field("spr_pict", 0, paths_fold_case));
    form->addRow("Backup ", add_field("spr_back", 0, false));
    return page;
}

QWidget* admin::company_page() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* name = new QGroupBox("Name");
    auto* form = new QFormLayout(name);
    form->addRow("Brief", add_field("spr_rek", 4, true));
    form->addRow("Full", add_field("spr_comp", 45, false));
    layout->addWidget(name);
    auto* city = new QFormLayout;
    city->addRow("City", add_field("spr_city", 20, false));
    layout->addLayout(city);
    layout->addStretch();
    return page;
}

QWidget* admin::general_page() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    route_days_ = new QCheckBox("Route: Days At Sea and Port ");
    route_days_->setObjectName("spr_isroefix");
    // Heard through on_checked and not through the plain toggled signal, so that load can show the
    // stored state without writing it back.
    on_checked(route_days_, this, [this](bool on) { model_.set_route_days(on); });
    form->addRow(route_days_);
    form->addRow("Base CURRENCY", add_field("spr_cur", 3, true));
    form->addRow("Base ACCOUNT NUMBER", add_field("spr_acct", 3, false));
    return page;
}

QWidget* admin::access_page() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Programm Modules List"));
    access_list_ = new QListWidget;
    access_list_->setObjectName("ListModules");
    access_list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // the letters in one column
    // Clearing the list can report row -1 here; select_access_row ignores it.
    connect(access_list_, &QListWidget::currentRowChanged, this, &admin::select_access_row);
    follow_selection(access_list_);
    left->addWidget(access_list_);
    access_module_ = new QLineEdit;
    access_module_->setReadOnly(true);
    left->addWidget(access_module_);
    auto* toggles = new QHBoxLayout;
    // A button group is exclusive by default, so checking one level unchecks the former one. The
    // ids are the level values themselves, which lets select_access_row find a button by its
    // level.
    access_levels_ = new QButtonGroup(this);
    const std::pair<const char*, int> levels[] = {{"F", level_function}, {"A", level_admin}, {"No", level_none},
                                                  {"E", level_extension}};
    for (const auto& [caption, level] : levels) {
        auto* b = new QPushButton(caption);
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setObjectName(QString("Level%1").arg(level));
        access_levels_->addButton(b, level);
        toggles->addWidget(b);
    }
    // Chosen by a click or as a screen reader toggles the button.
    for (QAbstractButton* b : access_levels_->buttons())
        on_checked(b, this, [this, level = access_levels_->id(b)](bool on) {
            // The button that the group switches off is reported too, with `on` false; only the
            // one switched on may set the level.
            const int row = access_list_->currentRow();
            if (!on || row < 0) return;
            model_.set_access_level(static_cast<size_t>(row), level);
            // The rebuild makes row 0 current, hence the row kept beforehand: with row 3 chosen
            // the list goes to 0 and then back to 3. Each move shows its level with show_checked,
            // which this handler does not hear, so no level is written on the way.
            build_access_list();
            access_list_->setCurrentRow(row);
        });
    left->addLayout(toggles);
    layout->addLayout(left);

    auto* right = new QFormLayout;
    const std::pair<const char*, int> rows[] = {{"Access FUNCTION Password  ( F )", level_function},
                                                {"Access ADMIN Password  ( A )", level_admin},
                                                {"Access EXTENSION Password ( E )", level_extension}};
    for (const auto& [caption, level] : rows) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString("Password%1").arg(level));
        edit->setMaxLength(static_cast<int>(password_width));
        edit->setEchoMode(QLineEdit::Password);
        // Room for all ten characters: the row's label and button would squeeze it otherwise.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(int(password_width) + 2, QChar('W'))));
        upper_as_typed(edit);
        on_edit(edit, this, [this, level, edit] {
            model_.type_password(level, edit->text().toStdString());
            show_password_states();
        });
        auto* clear = new QPushButton("Clear");
        clear->setObjectName(QString("ClearPassword%1").arg(level));
        clear->setAutoDefault(false);
        connect(clear, &QPushButton::clicked, this, [this, level, edit] {
            // Shown and not typed, so the emptying does not reach type_password. It must come
            // before show_password_states, which reads an empty field with a pending change as a
            // removal.
            input_watch(edit)->show(QString());
            model_.clear_password(level);
            show_password_states();
        });
        auto* status = new QLabel;
        status->setObjectName(QString("PasswordState%1").arg(level));
        auto* line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(clear);
        right->addRow(caption, line);
        right->addRow("", status);
        passwords_[level] = edit;
        statuses_[level] = status;
    }
    layout->addLayout(right);
    return page;
}

// A pending change is looked at first, since it hides what is stored; the field's text then tells
// a removal (empty) from a replacement.
void admin::show_password_states() {
    for (auto& [level, label] : statuses_) {
        QString text;
        if (model_.password_pending(level))
            text = passwords_[level]->text().isEmpty() ? "will be removed at SAVE" : "will be replaced at SAVE";
        else if (model_.password_state(level) == AdminModel::PasswordState::none)
            text = "no password set";
        else if (model_.password_state(level) == AdminModel::PasswordState::plain_text)
            text = "set (older form; stored as a hash at SAVE)";
        else
            text = "set (type to replace it)";
        label->setText(text);
    }
}

// Runs when the window is made and again when ex_admin leaves it open. Password fields are
// emptied, never filled, and the states come last because they read those fields.
void admin::load() {
    // Shown without the padding of the stored values: a field filled with blanks up to its
    // length would take no typing.
    for (auto& [setting, edit] : fields_) input_watch(edit)->show(q(model_.field(setting)).trimmed());
    show_checked(route_days_, model_.route_days());
    for (auto& [level, edit] : passwords_) input_watch(edit)->show(QString());
    show_password_states();
}

// List row i stands for entry i of access_rows, and the row number is used as the model's index,
// so the list must not be sorted or filtered. The width of -10 pads on the right: a five-letter
// module gets five blanks, then two more before its letter.
void admin::build_access_list() {
    access_list_->clear();
    const auto& rows = AdminModel::access_rows();
    for (size_t i = 0; i < rows.size(); ++i)
        access_list_->addItem(QString("%1  %2").arg(q(rows[i].module), -10).arg(QChar(model_.access_letter(i))));
    access_list_->setCurrentRow(0);
}

// A level without a button of its own leaves the checked button as it was.
void admin::select_access_row(int row) {
    if (row < 0) return;
    access_module_->setText(q(AdminModel::access_rows().at(static_cast<size_t>(row)).module));
    if (auto* b = access_levels_->button(model_.access_level(static_cast<size_t>(row)))) show_checked(b, true);
}

// CANCEL also closes through accept, because reject does nothing here; the dialog's result code
// therefore does not tell the two apart.
void admin::ex_admin(bool save) {
    if (model_.ex_admin(save)) {
        accept();
        return;
    }
    load();
}

// QDialog sends a close request from the window manager through here as well, so that is ignored
// along with Esc.
void admin::reject() {}

void admin::showEvent(QShowEvent* event) {
    // Done before the base handler, which would choose a place of its own for a dialog not yet
    // moved.
    centre_over(this, parentWidget());
    QDialog::showEvent(event);
}

}  // namespace app
