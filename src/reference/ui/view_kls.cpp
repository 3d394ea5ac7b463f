/*
 * Puts a modal dialog around a Browser object, which holds the state and takes the decisions while
 * the dialog shows them. User actions go to the browser first, and sync and show_row then copy its
 * tab, texts, button states and current row back into the controls. The syncing_ flag marks those
 * copies so that their signals are not taken for user actions. run gives the order of calls: start
 * opens the table and builds the controls, place needs the size set there, and exec lasts until
 * finish. The browser's table hooks detach and reattach the grid whenever it changes tables.
 */
#include "reference/ui/view_kls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/row_table_model.h"
#include "util/numbers.h"
#include "util/text.h"
#include "data/layouts.h"
#include "reference/ui/controls.h"
#include "reference/ui/editors_ui.h"

namespace reference::ui {

namespace {

// These positions must match the order in which build adds the tabs, since tab_of and index_of
// translate by position alone.
constexpr int kTabList = 0, kTabEdit = 1, kTabAdd = 2, kTabDelete = 3;

Tab tab_of(int index) {
    switch (index) {
    case kTabEdit: return Tab::edit;
    case kTabAdd: return Tab::add;
    case kTabDelete: return Tab::del;
    default: return Tab::list;
    }
}

int index_of(Tab t) {
    switch (t) {
    case Tab::edit: return kTabEdit;
    case Tab::add: return kTabAdd;
    case Tab::del: return kTabDelete;
    default: return kTabList;
    }
}

// A search key: a letter (Latin or Cyrillic), a digit or ".", as its Windows-1251 byte.
std::optional<char> search_byte(const QKeyEvent* e) {
    // Arrow and function keys carry no text and stop here. A letter that does not come out of
    // to_table as exactly one byte is refused further down.
    const QString t = e->text();
    if (t.size() != 1) return std::nullopt;
    const QChar c = t.at(0);
    if (!(c.isLetterOrNumber() || c == '.')) return std::nullopt;
    const std::string b = to_table(t);
    if (b.size() != 1) return std::nullopt;
    return b[0];
}

}  // namespace

// The browser is only created here; its table is opened by start, which may fail. The window hints
// leave out the close button, so leaving goes through OK, CANCEL or the keys.
view_kls::view_kls(data::TableAccess& access, const std::string& id, const BrowserSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      access_(access), browser_(std::make_unique<reference::Browser>(access, id, settings)) {
    setObjectName("view_kls");
    setModal(true);
}

// Qt deletes child widgets only after the members, browser_ among them, are gone. The grid's model
// and the editor, which refers to this view, are therefore removed here while the browser still
// exists.
view_kls::~view_kls() {
    detach_grid();
    delete editor_;
    editor_ = nullptr;
}

// When the table does not open, nothing is built and the dialog must not be run. The hooks are set
// only after the first opening, because build attaches the grid itself; they serve the table
// changes that come later.
bool view_kls::start(const std::string& startnm, double startnum, bool doselect) {
    if (!browser_->open(startnm, startnum, doselect)) return false;
    browser_->on_table_closing = [this] { detach_grid(); };
    browser_->on_table_opened = [this] { attach_grid(); };
    build();
    sync();
    return true;
}

// Called once, from start. Estimates mode gets a name box, the other references a find box and
// perhaps a year box, so later code tests those pointers before using them.
void view_kls::build() {
    const auto& setup = browser_->setup();
    const bool estimates = browser_->estimates_mode();
    setWindowTitle(from_table(browser_->caption()));
    auto* outer = new QVBoxLayout(this);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("PageFrame1");
    for (const char* t : {"LIST", "EDIT", "ADD", "DELETE"}) tabs_->addTab(t);
    tabs_->setAccessibleName("Pages");
    // Hidden but still created in estimates mode, because sync uses the tab bar without a test.
    tabs_->setVisible(!estimates);
    outer->addWidget(tabs_);
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int i) { on_tab(i); });
    // Changes made from the keyboard arrive only through this signal. sync also moves the current
    // tab, and the flag keeps that from being read as a request.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        if (!syncing_) on_tab(i);
    });

    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_, 1);
    list_page_ = new QWidget(pages_);
    auto* list = new QVBoxLayout(list_page_);
    list->setContentsMargins(0, 0, 0, 0);

    if (estimates) {
        auto* row = new QHBoxLayout;
        name_label_ = new QLabel("Name", list_page_);
        name_label_->setObjectName("LabName");
        name_box_ = new txt(list_page_);
        name_box_->setObjectName("TxtName");
        name_box_->setAccessibleName("Name");
        name_label_->setBuddy(name_box_);
        name_box_->set_width(data::kNameEstWidth);
        name_box_->setEnabled(browser_->mode() == Mode::save);
        // The browser's copy follows each edit, since the save reads the name from the browser and
        // sync writes that copy back into the box.
        connect(name_box_, &txt::edited, this, [this] { browser_->name_box = name_box_->value(); });
        row->addWidget(name_label_);
        row->addWidget(name_box_, 1);
        list->addLayout(row);
    } else {
        auto* row = new QHBoxLayout;
        find_label_ = new QLabel("Find", list_page_);
        find_label_->setObjectName("LabFind");
        find_box_ = new txtview(list_page_);
        find_box_->setObjectName("TxtFind");
        find_box_->setAccessibleName("Find");
        find_box_->fit_chars(20);
        find_label_->setBuddy(find_box_);
        row->addWidget(find_label_);
        row->addWidget(find_box_);
        row->addStretch();
        if (setup.year_selector) {
            auto* label = new QLabel("Year", list_page_);
            label->setObjectName("LabYear");
            year_ = new QSpinBox(list_page_);
            year_->setObjectName("pexp_year");
            year_->setAccessibleName("Year");
            // The upper limit is the browser's year at the time of building, so a later year
            // cannot be entered.
            year_->setRange(kFirstExpenseYear, browser_->year());
            year_->setValue(browser_->year());
            label->setBuddy(year_);
            year_->installEventFilter(this);
            // A year set through the accessibility interface into the box without the focus
            // is chosen at once, as Enter chooses a typed one; the window's own showing of the
            // year is no choice (show_year).
            connect(year_, &QSpinBox::valueChanged, this, [this] {
                if (!year_->hasFocus()) year_entered();
            });
            row->addWidget(label);
            row->addWidget(year_);
        }
        list->addLayout(row);
    }

    grid_ = new QTableView(list_page_);
    grid_->setObjectName("grid_kls1");
    grid_->setAccessibleName(from_table(browser_->caption()));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab has to leave the grid for the next control instead of stepping through the cells.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setWordWrap(false);
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (browser_->tab() == Tab::list && browser_->ok_enabled()) on_ok();
    });
    list->addWidget(grid_, 1);
    pages_->addWidget(list_page_);

    // Null when the reference has no editor; the list page then stays in front on every tab.
    editor_ = make_editor_panel(*this, pages_);
    if (editor_) pages_->addWidget(editor_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton("&OK", this);
    ok_->setObjectName("OK");
    ok_->setAccessibleName("OK");
    // In a dialog an auto-default button would be pressed by Enter from other controls; both
    // buttons have this turned off.
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton("&CANCEL", this);
    cancel_->setObjectName("CANCEL");
    cancel_->setAccessibleName("CANCEL");
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &view_kls::on_ok);
    connect(cancel_, &QPushButton::clicked, this, &view_kls::on_cancel);

    // Has to come before the sizing below, which reads the model's column count and the widths set
    // here.
    attach_grid();

    reread_ = new QTimer(this);
    reread_->setInterval(kRereadMs);
    connect(reread_, &QTimer::timeout, this, [this] {
        // Rereading waits while an editor is open or another window is active, so the rows do not
        // change under a record being edited or a message box.
        if (browser_->tab() != Tab::list || !isActiveWindow()) return;
        browser_->reread();
        show_row(browser_->current_row());
    });
    reread_->start();

    // Sized to its columns, within the screen.
    int width = 0;
    // The widest need wins: columns of 500 in all ask for 540, but an editor 600 wide asks for
    // 630, so the window is 630 wide.
    for (int c = 0; c < grid_->model()->columnCount(); ++c) width += grid_->columnWidth(c);
    const QSize editor_size = editor_ ? editor_->sizeHint() : QSize();
    const int w = std::max({width + 40, editor_size.width() + 30, estimates ? 560 : 320});
    const int h = std::max(editor_size.height() + 120, 420);
    resize(w, h);
    if (name_box_ && browser_->mode() == Mode::save) setTabOrder(name_box_, grid_);
    // Reading order: the page shown (the list or the editor's fields), then OK and CANCEL
    // below it.
    if (editor_) setTabOrder(grid_, editor_);
    // Each call places its second widget right after the first, so the chain is built from front
    // to back: grid, editor if there is one, OK, CANCEL.
    setTabOrder(editor_ ? static_cast<QWidget*>(editor_) : grid_, ok_);
    setTabOrder(ok_, cancel_);
    // Typing searches at once; in save mode it goes into the name.
    if (name_box_ && browser_->mode() == Mode::save)
        name_box_->setFocus(Qt::OtherFocusReason);
    else
        grid_->setFocus(Qt::OtherFocusReason);
}

// Runs at building and again after each table change. It makes a new model over the browser's
// rows, sizes the columns, and shows the browser's current row without reporting it as a move.
void view_kls::attach_grid() {
    if (!grid_) return;
    model_ = new app::RowTableModel(browser_->rows(), this);
    grid_->setModel(model_);
    const QFontMetrics fm(grid_->font());
    const auto& cols = browser_->setup().columns;
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        int chars = 10;
        if (cols[c].kind == ColumnKind::terms_period) chars = 18;
        else if (browser_->estimates_mode()) chars = 60;
        else {
            // The column as wide as the longest of its first rows, within reason.
            const auto& rows = browser_->rows();
            size_t widest = cols[c].header.size();
            // Only the first 200 rows are measured, so a long table does not delay the opening.
            for (int r = 0; r < std::min(rows.row_count(), 200); ++r)
                widest = std::max(widest, util::rtrim(rows.cell(r, c)).size());
            // With a longest text of 12 the column gets 14 characters. If it is the first column
            // and its field is 30 wide, it gets max(14, 22, 32) = 32, and a field of 50 is held to
            // 42.
            chars = std::clamp(static_cast<int>(widest) + 2, 4, 30);
            // The name searched by shows whole, up to the longest country's.
            if (c == 0) chars = std::max({chars, 22, std::min(rows.width(c) + 2, 42)});
        }
        grid_->setColumnWidth(c, fm.horizontalAdvance(QString(chars, 'N')));
    }
    app::follow_selection(grid_);
    // setModel gives the grid a new selection model, so this connection has to be made again on
    // each attach.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (!syncing_ && now.isValid()) row_moved(now.row());
            });
    setWindowTitle(from_table(browser_->caption()));
    show_row(browser_->current_row());
}

// The grid lets go of the model before it is deleted. A second call finds model_ null and does
// nothing, so the destructor may follow a detach made by the table hook.
void view_kls::detach_grid() {
    if (!grid_ || !model_) return;
    grid_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

void view_kls::place(QPoint wanted) {
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen())->availableGeometry();
    // A window that would pass the right or bottom edge is centred instead of shifted. On a screen
    // ending at x = 1919, a window 630 wide asked for at 1400 would reach 2030, so it is centred.
    if (browser_->only_show() || wanted.x() + width() > screen.right() || wanted.y() + height() > screen.bottom()) {
        move(screen.center() - rect().center());
        return;
    }
    move(wanted);
}

// Moves the highlight without telling the browser; a caller that wants it told calls row_moved
// afterwards. A row outside the table leaves the highlight alone. The flag is cleared at the end,
// not restored, so this must not be called from inside another syncing_ stretch.
void view_kls::show_row(int row) {
    if (!grid_ || !model_) return;
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        const QModelIndex i = model_->index(row, 0);
        grid_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid_->scrollTo(i);
    }
    syncing_ = false;
}

void view_kls::row_moved(int row) {
    browser_->set_current_row(row);
    // Read back only after the browser has the new row, so the box shows the name the browser now
    // holds.
    if (name_box_) name_box_->set_value(browser_->name_box);
}

void view_kls::sync() {
    syncing_ = true;
    const Tab t = browser_->tab();
    // The browser's own tab stays enabled whatever tab_enabled says, because Qt moves away from a
    // current tab that gets disabled. The current index is set after this loop for the same
    // reason: the loop may disable the tab the bar was on.
    for (int i = 0; i < 4; ++i) tabs_->setTabEnabled(i, browser_->tab_enabled(tab_of(i)) || tab_of(i) == t);
    tabs_->setCurrentIndex(index_of(t));
    const bool listing = t == Tab::list;
    pages_->setCurrentWidget(listing || !editor_ ? list_page_ : static_cast<QWidget*>(editor_));
    ok_->setText(listing ? "&OK" : "&SAVE");
    ok_->setAccessibleName(listing ? "OK" : "SAVE");
    ok_->setEnabled(browser_->ok_enabled());
    cancel_->setEnabled(browser_->cancel_enabled());
    if (find_box_) find_box_->set_value(browser_->find_text());
    if (name_box_) name_box_->set_value(browser_->name_box);
    syncing_ = false;
}

// Called when an editor field changes. Only the button's state is taken over, so typing does not
// cost a full sync.
void view_kls::check_save() {
    browser_->check_save();
    ok_->setEnabled(browser_->ok_enabled());
}

void view_kls::on_tab(int index) {
    const Tab t = tab_of(index);
    if (t == browser_->tab()) return;
    // The browser may refuse the change; the sync below then puts the tab bar back to the
    // browser's tab. When it agrees, the editor is filled before its page comes to the front.
    if (browser_->activate(t) && editor_ && t != Tab::list) {
        editor_->refresh_edit(t == Tab::edit ? "EDIT" : "ADD");
        sync();
        editor_->setFocus();
        editor_->focus_first();
        return;
    }
    sync();
    if (browser_->tab() == Tab::list) grid_->setFocus();
}

void view_kls::on_ok() {
    // Enter and double clicks in the grid also lead here, so the button's disabled state alone is
    // not enough.
    if (!browser_->ok_enabled()) return;
    const bool was_list = browser_->tab() == Tab::list;
    if (browser_->ok()) {
        finish();
        return;
    }
    // Leaving an editor tab for the list brings the highlight to the browser's current row. If the
    // browser stays on the editor tab, only the buttons and texts are refreshed and the focus is
    // not moved.
    if (!was_list && browser_->tab() == Tab::list) {
        sync();
        show_row(browser_->current_row());
        grid_->setFocus();
    } else {
        sync();
    }
}

void view_kls::on_cancel() {
    if (!browser_->cancel_enabled()) return;
    // True means the whole dialog ends; false means the browser stays open, and the controls are
    // brought in line with its tab.
    if (browser_->cancel()) {
        finish();
        return;
    }
    sync();
    show_row(browser_->current_row());
    grid_->setFocus();
}

// The flag goes up first so that a close event during accept is let through. Cancelling ends in
// accept as well, so the dialog code tells nothing about the outcome; run takes the result from
// the browser.
void view_kls::finish() {
    closing_ = true;
    reread_->stop();
    accept();
}

void view_kls::show_year() {
    // Without the blocker, setting the value while the box lacks the focus would count as choosing
    // a year.
    const QSignalBlocker quiet(year_);
    year_->setValue(browser_->year());
}

void view_kls::year_entered() {
    if (!year_) return;
    // A refused year is replaced by the one the browser still holds.
    if (!browser_->choose_year(year_->value())) show_year();
    sync();
}

bool view_kls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == year_) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                year_entered();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            year_entered();
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            // A year typed but not confirmed is dropped: with the browser on 2024, typing 2020 and
            // tabbing away shows 2024 again.
            show_year();
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Keypad keys carry their own modifier; removing it lets the keypad's digits and Enter act
        // like the main ones.
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
            // Shifted letters are still letters to search with.
            if (!(mods == Qt::ShiftModifier && search_byte(k))) return QDialog::eventFilter(watched, event);
        }
        switch (k->key()) {
        case Qt::Key_Backspace:
            if (browser_->search_backspace()) show_row(browser_->current_row());
            sync();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End: {
            // The first and the last record, not the first and last column.
            browser_->moving_key();
            if (find_box_) find_box_->set_value("");
            const int row = k->key() == Qt::Key_Home ? 0 : model_->rowCount() - 1;
            // show_row is silent, so the browser is told separately. End in an empty table gives
            // -1 and moves nothing.
            if (row >= 0) {
                show_row(row);
                row_moved(row);
            }
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            browser_->moving_key();
            if (find_box_) find_box_->set_value("");
            // Passed on so that the grid moves the row itself; its currentRowChanged signal then
            // reaches row_moved.
            return QDialog::eventFilter(watched, event);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (browser_->ok_enabled()) on_ok();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            // These must get past the final return: Tab moves the focus on, and Escape climbs to
            // keyPressEvent.
            return QDialog::eventFilter(watched, event);
        default: break;
        }
        if (auto c = search_byte(k)) {
            // The highlight moves only when the browser reports a match, but sync follows either
            // way so that the find box shows the browser's current search text.
            if (browser_->search_char(*c)) show_row(browser_->current_row());
            sync();
        }
        // Other keys stop here too, because the grid's built-in keyboard search would otherwise
        // move the row on its own.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void view_kls::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // QDialog would close at once on Escape; this way the browser decides, as it does for the
        // CANCEL button.
        on_cancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter that no control has used is swallowed, so it cannot trigger a button by way of
        // QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void view_kls::closeEvent(QCloseEvent* event) {
    // Closing from outside, such as by the window system, is refused until finish has set the
    // flag.
    if (!closing_) event->ignore();
}

reference::BrowseResult view_kls::run(data::TableAccess& access, const BrowserSettings& settings,
                                      const reference::BrowseRequest& request, QWidget* parent, QPoint wanted) {
    view_kls w(access, request.nkl, settings, parent);
    // A table that does not open gives an empty result without a window being shown.
    if (!w.start(request.start_text, request.start_number, request.doselect)) return {};
    w.place(wanted);
    w.exec();
    // Read while the dialog still exists, since the browser is destroyed with it on return.
    return {w.browser().result_text(), w.browser().result_number()};
}

}  // namespace reference::ui
