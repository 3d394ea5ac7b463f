/*
 * Carries the application from its start sequence through its commands to an ordered end. Menu and
 * toolbar actions hand their Command to run, which opens a window, calls an estimate operation or
 * ends the program. Open windows are kept by slot in guarded pointers, and the estimate session is
 * made at its first use; its changes come back through tell_windows to the windows that asked. An
 * event filter on the whole application locks the toolbar and the close box while a modal window
 * is up. At the end cleanup closes the windows before it drops the session.
 */
#include "app/ui/kovran.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cctype>

#include "app/core/admin_model.h"
#include "app/core/passwords.h"
#include "app/core/paths.h"
#include "app/core/startup.h"
#include "app/ui/admin.h"
#include "app/ui/estimate_window.h"
#include "app/ui/mainframe.h"
#include "app/ui/passw.h"
#include "app/ui/qt_interaction.h"
#include "data/cp1251.h"
#include "util/text.h"

namespace app {

// Set as the last step of the constructor; the destructor clears it only if it still points to the
// object going away.
kovran* oBrinmoor = nullptr;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Modality has a meaning only for top-level windows, so embedded widgets are ruled out first.
bool is_modal_window(const QWidget* w) {
    return w->isWindow() && (w->isModal() || w->windowModality() != Qt::NonModal);
}

}  // namespace

kovran::kovran(Setup setup) : setup_(std::move(setup)), main_(new MainFrame) {
    if (setup_.ui) {
        ui_ = setup_.ui;
    } else {
        auto* qt_ui = new QtInteraction(this);
        qt_ui->set_parent_window(main_);
        // Ending at once (a wait given up) still takes the working tables away.
        qt_ui->set_before_end([this] { close_session(); });
        ui_ = qt_ui;
    }
    // Kept so that cleanup can give the window its first title back.
    coldwindcaption = main_->windowTitle();
    main_->setWindowTitle(cmainwindcaption);
    main_->setContextMenuPolicy(Qt::NoContextMenu);  // the toolbar has no close box to hide it
    main_->resize(1024, 700);
    // Tells the main window whether it may close: no while a modal window is up, yes once the
    // shutdown handler is off. Otherwise the person is asked, and lisclean_ is true afterwards
    // only if the answer led through cleanup.
    main_->on_close_request = [this] {
        if (!close_allowed_) return false;
        if (!shutdown_handler_) return true;
        OnShutdown();
        return lisclean_;
    };
    fil_mem_ = settings_file_name(setup_.brinmoor_startdir, setup_.where.program_dir);
    // Every known slot gets an empty entry, so a lookup tells a closed window from an unknown
    // name.
    for (const auto& s : window_slots()) slots_[s] = nullptr;
    qApp->installEventFilter(this);
    oBrinmoor = this;
}

// An ending through BRINMOOR_EXIT has cleaned up already, and one at once must not; both still
// pass through the deletes below. A slot whose window is gone holds null, which delete accepts.
kovran::~kovran() {
    if (!lisclean_ && !ended_at_once_) cleanup();
    // Taken off before the windows are deleted, so that their hide events no longer reach this
    // object.
    if (qApp) qApp->removeEventFilter(this);
    for (auto& [name, w] : slots_) delete w.data();
    delete main_;
    close_session();
    if (oBrinmoor == this) oBrinmoor = nullptr;
}

bool kovran::start() {
    // Placed before it is first shown, where the window manager leaves a placed window: the
    // windows of the start (Options, the start password, the directory question) are centred
    // on it, and one not placed yet is taken to stand at the screen's corner.
    if (QScreen* screen = main_->screen()) {
        const QRect available = screen->availableGeometry();
        // Shrunk before it is centred, because the centring uses the size: 1024 by 700 on an
        // available 800 by 600 becomes 800 by 600.
        main_->resize(main_->size().boundedTo(available.size()));
        main_->move(available.center() - main_->rect().center());
    }
    main_->show();
    // A wait given up during the sequence sets ended_at_once_, and the event loop must then not be
    // entered even if the sequence itself succeeded.
    return run_start_sequence(*this) && !ended_at_once_;
}

int kovran::do_() {
    if (!start()) return 0;
    return QApplication::exec();
}

// ---- start sequence -------------------------------------------------------------------

void kovran::run_init_public() {
    // Both ways into the Options window pass this function to their model, so it may be called
    // more than once. The flag lets only the first call through; another would replace run_ and
    // user_ while they are in use.
    if (run_values_ready_) return;
    run_values_ready_ = true;
    const std::string home = setup_.home.empty() ? QDir::homePath().toStdString() : setup_.home;
    run_ = init_public(settings_, setup_.user_name, home, QDate::currentDate().year());
    // Needs the file name that init_public has just worked out.
    user_ = std::make_unique<UserSettings>(run_.home_mem);
}

bool kovran::restore_settings() {
    AdminModel model(settings_, fil_mem_, setup_.where, *ui_, [this] { run_init_public(); });
    // The window is shown only when the model asks for it; the start goes on either way.
    if (!model.open_stor()) return true;
    // Holds a reference to the model, so it is declared after it and destroyed before it.
    admin window(model, main_);
    window.exec();
    return true;
}

namespace {

// A prompt shown as written: "&" is no shortcut marker in the program's prompts.
QString as_written(const std::string& prompt) { return q(prompt).replace("&", "&&"); }

}  // namespace

void kovran::build_menu() {
    QMenuBar* bar = main_->menuBar();
    bar->clear();
    // Emptied together with the bar, as it holds plain pointers to the bar's entries.
    menu_actions_.clear();
    for (const auto& pad : main_est()) {
        // Alt with the pad's first letter opens it.
        const QString pad_text = "&" + as_written(pad.prompt);
        // A pad without a popup is a command itself and sits directly on the bar.
        if (pad.popup.empty()) {
            QAction* a = bar->addAction(pad_text);
            connect(a, &QAction::triggered, this, [this, cmd = pad.command] { run(cmd); });
            menu_actions_[pad.prompt] = a;
            continue;
        }
        QMenu* popup = bar->addMenu(pad_text);
        popup->setObjectName(q(pad.popup));
        for (const auto& item : pad.bars) {
            if (item.separator()) {
                popup->addSeparator();
                continue;
            }
            QAction* a = popup->addAction(picture(item.picture), as_written(item.prompt));
            if (!item.key.empty()) {
                a->setShortcut(QKeySequence(q(item.key)));
                a->setShortcutContext(Qt::ApplicationShortcut);
            }
            a->setEnabled(item.enabled);
            connect(a, &QAction::triggered, this, [this, cmd = item.command] { run(cmd); });
            // Looked up by prompt: a later entry with the same prompt takes the place of an
            // earlier one.
            menu_actions_[item.prompt] = a;
        }
    }
    // F10 opens the menu bar at its first pad, as desktop programs do.
    if (!menu_key_) {
        // The shortcut belongs to the main window and survives a rebuild of the menu, so it is
        // made once.
        menu_key_ = new QShortcut(QKeySequence(Qt::Key_F10), main_);
        connect(menu_key_, &QShortcut::activated, this, [this] {
            QMenuBar* b = main_->menuBar();
            if (!b->isVisible() || b->actions().isEmpty()) return;
            b->setFocus(Qt::ShortcutFocusReason);
            b->setActiveAction(b->actions().first());
        });
    }
    // The menu bar shows and works once the toolbar is first shown.
    bar->setVisible(false);
}

int kovran::start_level() { return settings_.level("spr_p_brinmoor"); }

// A level that needs no password passes without a question. Otherwise the setup's own function
// answers if there is one, and the password window if not.
bool kovran::ask_password(int level) {
    const std::string stored = settings_.password_of_level(level);
    if (!password_needed(level, stored)) return true;
    if (setup_.ask_password) return setup_.ask_password(level, stored);
    return passw::ask(level, stored, main_);
}

// Gives an empty text both for an unknown name and before run_init_public has made the user's
// settings.
std::string kovran::user_text(const std::string& name) const {
    if (!user_) return {};
    // The per-user file keeps its names in lower case; the print buttons name theirs as
    // "USR_PRN_rep".
    std::string key = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may have. "USR_PRN_rep" becomes "usr_prn_rep".
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return user_->values().text(key).value_or("");
}

void kovran::restore_printers() {
    if (user_) user_->restore_printers();
}

void kovran::show_toolbar() { shownavtoolbar(); }

void kovran::shownavtoolbar() {
    // Only the first call builds the toolbar and shows the menu bar; later calls just raise the
    // count.
    if (nforminstancecount_ == 0) {
        main_->menuBar()->setVisible(true);
        otoolbar_ = new QToolBar(q(toolbar_caption), main_);
        otoolbar_->setObjectName("toolest");
        otoolbar_->setMovable(true);
        otoolbar_->setIconSize(QSize(32, 32));
        for (const auto& button : toolest()) {
            if (button.separator()) {
                otoolbar_->addSeparator();
                continue;
            }
            QAction* a = otoolbar_->addAction(picture(button.picture, button.disabled_picture), q(button.tooltip));
            a->setObjectName(q(button.name));
            a->setToolTip(q(button.tooltip));
            if (const std::string key = toolest_key(button.name); !key.empty()) {
                a->setShortcut(QKeySequence(q(key)));
                a->setShortcutContext(Qt::ApplicationShortcut);
            }
            connect(a, &QAction::triggered, this, [this, cmd = button.command] { run(cmd); });
            toolbar_actions_[button.name] = a;
            if (!button.pressed_picture.empty())
                if (auto* tool = qobject_cast<QToolButton*>(otoolbar_->widgetForAction(a))) {
                    // The button shows its own picture while it is held down.
                    const QIcon pressed = picture(button.pressed_picture, button.disabled_picture);
                    // The icon is captured by value, while the release handler asks the action for
                    // its current one.
                    connect(tool, &QToolButton::pressed, tool, [tool, pressed] { tool->setIcon(pressed); });
                    connect(tool, &QToolButton::released, tool, [tool, a] { tool->setIcon(a->icon()); });
                }
        }
        main_->addToolBar(Qt::TopToolBarArea, otoolbar_);
        otoolbar_->show();
        // Qt's button for the buttons a narrow window cannot show has no name of its own.
        if (auto* more = otoolbar_->findChild<QToolButton*>("qt_toolbar_ext_button")) {
            more->setAccessibleName("More Buttons");
            more->setToolTip("More Buttons");
        }
        // A toolbar made while a modal window is up must start out locked, so it takes over the
        // present state.
        prev_close(close_allowed_);
    }
    ++nforminstancecount_;
}

void kovran::apply_window_size() {
    if (!user_) return;
    // These values stand when there is no screen to ask.
    QSize maximised(1024, 768);
    QRect available(QPoint(0, 0), maximised);
    QSize frame(0, 0);
    if (QScreen* screen = main_->screen()) {
        // The frame is what the window manager adds around the window. With 1920 by 1040 available
        // and a frame of 2 by 30, the largest inner size is 1918 by 1010.
        frame = main_->frameGeometry().size() - main_->size();
        available = screen->availableGeometry();
        maximised = available.size() - frame;
    }
    WindowSize size = user_->start_size({maximised.width(), maximised.height()});
    // A size stored on a larger screen (or at a smaller scale factor) is fitted to this one.
    size.width = std::min(size.width, maximised.width());
    size.height = std::min(size.height, maximised.height());
    // Back to the normal state first, since a maximised window would not keep the size given next.
    main_->showNormal();
    main_->resize(size.width, size.height);
    // A window of the maximised size is of no use hanging off the screen where the
    // window manager happened to put it.
    const QRect wanted(main_->pos(), QSize(size.width, size.height) + frame);
    // The size was limited so that it fits with its frame, so moving to the top left corner is
    // enough to bring all of it onto the screen.
    if (!available.contains(wanted)) main_->move(available.topLeft());
}

void kovran::define_edit_popup() {
    if (medit_) return;
    medit_ = new QMenu("medit", main_);
    medit_->setObjectName("medit");
    // Matched by position with the rows of app::medit(): the empty text stands for a row without
    // an operation. A row added or moved there needs the same change here, and there may be no
    // more than seven.
    const char* operations[] = {"undo", "redo", "cut", "copy", "paste", "", "selectAll"};
    size_t i = 0;
    for (const auto& bar : app::medit()) {
        QAction* a = medit_->addAction(q(bar.prompt));
        a->setShortcut(QKeySequence(q(bar.key)));
        // Text fields handle their own standard keys first; the rest (Redo on Ctrl+R)
        // reaches the field through here.
        a->setShortcutContext(Qt::ApplicationShortcut);
        const std::string operation = operations[i++];
        connect(a, &QAction::triggered, this, [operation] {
            QWidget* focus = QApplication::focusWidget();
            // Called by name, so any focused widget that has such a slot will do; one without it
            // is left unchanged.
            if (focus && !operation.empty()) QMetaObject::invokeMethod(focus, operation.c_str());
        });
        // The action belongs to the main window too, so its key works without the popup being
        // open.
        main_->addAction(a);
    }
}

void kovran::place_banner() {
    MainArea* area = main_->area();
    area->banner.caption = q(settings_.text("spr_comp"));
    area->banner.visible = true;
    const QString logo = q(join_path(util::trim(settings_.text("spr_pict")), "logo.jpg"));
    area->logo.picture = QPixmap(logo);
    // A missing or unreadable file gives a null picture, and the style's computer icon stands in.
    if (area->logo.picture.isNull())
        area->logo.picture = main_->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64);
    area->logo.visible = true;
    area->viewport()->update();
}

void kovran::upgrade_tables() { session().upgrade_tables(); }

void kovran::create_working_tables() { session().create_tmpdbf(); }

void kovran::start_estimate() { session().new_voy(false); }

// ---- the estimate session -------------------------------------------------------------

EstimateSession& kovran::session() {
    // Made at the first call from the settings as they are then. The session keeps its own copy,
    // so settings changed later count only for a session made after close_session.
    if (!session_) {
        const SessionSettings s{util::trim(settings_.text("spr_klas")), run_.dir_tmp, util::trim(settings_.text("spr_cur")),
                                settings_.logical("spr_isroefix")};
        session_ = setup_.make_session ? setup_.make_session(*ui_, s) : std::make_unique<EstimateSession>(*ui_, s);
        // The estimate gives its caption in code page 1251, and Qt's conversion expects UTF-8.
        session_->on_caption([this](const std::string& caption) {
            main_->setWindowTitle(q(data::cp1251_to_utf8(caption)));
        });
        // The session tells this object once per kind of listener; the windows are told from here,
        // so a window that closes needs no call back into the estimate.
        for (auto who : {estimate::Listener::lists, estimate::Listener::results, estimate::Listener::rates})
            (void)session_->current().subscribe(who, [this, who](estimate::Refresh what) { tell_windows(who, what); });
    }
    return *session_;
}

// Does nothing without a session. The next call of session() makes a new one, with its caption
// hook and subscriptions set up again.
void kovran::close_session() { session_.reset(); }

void kovran::listen(QWidget& window, EstimateWindow& target, estimate::Listener who) {
    // Entries of destroyed windows are cleared out here, so the list does not grow with each
    // window opened and closed.
    std::erase_if(listening_, [](const Listening& l) { return !l.window; });
    // The target is a plain pointer trusted for as long as the window lives, so it must not go
    // before the window does. One call covers one kind of listener.
    listening_.push_back({&window, &target, who});
}

void kovran::tell_windows(estimate::Listener who, estimate::Refresh what) {
    // A window may close, or open another, while it is told: work on a copy.
    const auto listening = listening_;
    // The copy's window pointers still turn null when a window is destroyed, so one closed by an
    // earlier refresh is skipped. One that starts listening during the round is not told until the
    // next change.
    for (const auto& l : listening)
        if (l.who == who && l.window) l.target->refresh(what);
}

void kovran::open_window(const std::string& name) { dosinglform(name); }

void kovran::end_at_once() {
    // With the handler off, the main window closes without asking.
    shutdown_handler_ = false;
    // Makes start report failure and keeps the destructor from running cleanup.
    ended_at_once_ = true;
    if (setup_.end_at_once) setup_.end_at_once();
}

// ---- window registry ------------------------------------------------------------------

void kovran::register_window(const std::string& name, WindowKind kind) { kinds_[util::ascii_upper(util::trim(name))] = std::move(kind); }

std::string kovran::dosinglform(const std::string& name, bool notopen, const std::string& param) {
    return app::dosinglform(*this, name, notopen, param);
}

void kovran::releasemasfrm(const std::vector<std::string>& names) { app::releasemasfrm(*this, names); }

// Takes a window's name and maps it to its slot, whereas is_live takes the slot's name directly. A
// hidden window counts as closed, and for a window inside the main area the result is its content,
// not the frame around it.
QWidget* kovran::slot(const std::string& window_name) const {
    const auto it = slots_.find(slot_of(window_name));
    if (it == slots_.end() || !it->second || it->second->isHidden()) return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(it->second.data())) return sub->widget();
    return it->second;
}

bool kovran::is_live(const std::string& slot_name) {
    const auto it = slots_.find(slot_name);
    return it != slots_.end() && it->second && !it->second->isHidden();
}

// False means an unknown name or a window that could not be made. The name is trimmed and put in
// capitals first, so " admin " opens the Options window, which has no entry in kinds_.
bool kovran::open(const std::string& name, const std::string& slot_name, const std::string& param, bool keep) {
    const std::string key = util::ascii_upper(util::trim(name));
    if (key == "ADMIN") {
        open_options();
        return true;
    }
    const auto it = kinds_.find(key);
    if (it == kinds_.end() || !it->second.create) return false;
    QWidget* w = it->second.create(*this, q(param));
    if (!w) return false;
    if (it->second.modal) {
        // The window may delete itself while it runs; the guard is then null and the delete below
        // does nothing.
        QPointer<QWidget> guard(w);
        // Stored before exec, which returns only when the dialog is finished, so the slot is
        // filled while the dialog is up.
        if (keep) slots_[slot_name] = w;
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            // setParent alone would reset the window flags and embed the dialog in the main
            // window, so its flags are passed along.
            if (!dialog->parent()) dialog->setParent(main_, dialog->windowFlags());
            dialog->exec();
        }
        delete guard.data();
        return true;
    }
    QMdiSubWindow* sub = main_->area()->addSubWindow(w);
    if (w->layout() && w->layout()->sizeConstraint() == QLayout::SetFixedSize) {
        // A window of fixed size: its frame offers no maximise and cannot be dragged larger.
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
        // The layout is brought up to date first, because the size hint read next depends on it.
        w->layout()->activate();
        sub->setFixedSize(sub->sizeHint());
    }
    // A closed window is deleted, and its slot turns null by itself.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(q("sub_" + key));
    sub->show();
    main_->area()->setActiveSubWindow(sub);
    if (keep) slots_[slot_name] = sub;
    return true;
}

void kovran::release(const std::string& slot_name) {
    const auto it = slots_.find(slot_name);
    if (it == slots_.end()) return;
    QPointer<QWidget> w = it->second;
    // Emptied before the close, so that code run by the closing window already finds the slot
    // free.
    it->second = nullptr;
    if (w) w->close();
}

void kovran::bring_forward(const std::string& slot_name) {
    QWidget* w = slots_[slot_name];
    if (!w) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
        // A minimised window is restored first, as showing and raising it would leave it
        // minimised.
        if (sub->isMinimized()) sub->showNormal();
        sub->show();
        main_->area()->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

// ---- modal windows and the close box ----------------------------------------------------

void kovran::prev_close(bool enable) {
    // There may be no toolbar yet; the state is kept in close_allowed_ all the same, and
    // shownavtoolbar applies it later.
    if (otoolbar_)
        for (QAction* a : otoolbar_->actions()) a->setEnabled(enable);
    close_allowed_ = enable;
}

// Unlocks only when no other modal window is visible: when a question over the Options window
// closes, Options still holds the lock. The window being hidden is left out of the count.
void kovran::update_modal_state(QWidget* leaving) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != leaving && w->isVisible() && is_modal_window(w)) return;
    prev_close(true);
}

namespace {

// Redo of the text field that has the focus, in whichever window it is. The edit popup's
// Ctrl+R is a shortcut of the main window, which a modal window shadows; the fields do
// not know the key themselves.
bool redo_in_field(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+R passes on untouched.
    if (key->key() != Qt::Key_R || key->modifiers() != Qt::ControlModifier) return false;
    QObject* field = watched;
    // A spin box gets the keys itself, but the text and its undo history are in the line edit
    // inside it.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched)) field = spin->findChild<QLineEdit*>();
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // The key is used up even in a read-only field, so it does not go on to the edit popup's
        // shortcut.
        if (!line->isReadOnly()) line->redo();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(field)) {
        if (!text->isReadOnly()) text->redo();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        if (!plain->isReadOnly()) plain->redo();
        return true;
    }
    return false;
}

}  // namespace

bool kovran::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the event here, before the field sees it.
    if (redo_in_field(watched, event)) return true;
    // Every modal window, whichever part of the program opens it, closes the toolbar and
    // the close box while it is up.
    if (watched->isWidgetType() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        auto* w = static_cast<QWidget*>(watched);
        // The main window is left out, so showing or hiding it does not change the lock.
        if (is_modal_window(w) && w != main_) {
            if (event->type() == QEvent::Show) prev_close(false);
            else update_modal_state(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- commands ----------------------------------------------------------------------------

QAction* kovran::toolbar_action(const std::string& name) const {
    const auto it = toolbar_actions_.find(name);
    return it == toolbar_actions_.end() ? nullptr : it->second;
}

QAction* kovran::menu_action(const std::string& prompt) const {
    const auto it = menu_actions_.find(prompt);
    return it == menu_actions_.end() ? nullptr : it->second;
}

// An estimate operation that nobody has bound is passed over without a message. A new estimate
// goes straight to the session and so needs no binding.
void kovran::run(const Command& command) {
    auto& ops = estimate_ops;
    switch (command.kind) {
    case CommandKind::none: break;
    case CommandKind::operation:
        if (command.arg == "new_voy") session().new_voy(true);
        else if (command.arg == "open_voy" && ops.open_voy) ops.open_voy();
        else if (command.arg == "save_voy" && ops.save_voy) ops.save_voy("SAVE");
        else if (command.arg == "save_voy_as" && ops.save_voy) ops.save_voy("SAVE_AS");
        else if (command.arg == "del_voy" && ops.del_voy) ops.del_voy();
        break;
    case CommandKind::window:
        // The follow-up below runs only if the window is really open afterwards; dosinglform may
        // have opened nothing.
        dosinglform(command.arg);
        if (!command.then.empty() && ops.recompute)
            if (QWidget* w = slot(command.arg)) ops.recompute(w, command.then);
        break;
    case CommandKind::browse:
        if (ops.browse) ops.browse(command.arg);
        break;
    case CommandKind::ask_dist:
        if (ops.ask_dist) ops.ask_dist();
        break;
    case CommandKind::print:
    case CommandKind::preview:
        if (ops.print_estimate) {
            // Raised only for the length of the call, so other code can tell that a report is
            // being made.
            isstartrep = true;
            ops.print_estimate(command.kind == CommandKind::preview);
            isstartrep = false;
        }
        break;
    // Ends without a question, unlike the next case.
    case CommandKind::exit: BRINMOOR_EXIT(); break;
    case CommandKind::exit_asking:
        if (ui_->ask(data::quit_question()) == data::Answer::yes)
            BRINMOOR_EXIT();
        break;
    case CommandKind::help: helpcall(); break;
    }
}

void kovran::open_options() {
    AdminModel model(settings_, fil_mem_, setup_.where, *ui_, [this] { run_init_public(); });
    // The model decides whether a password is needed and calls back for it; a refusal opens no
    // window.
    if (!model.open_get([this](int level) { return ask_password(level); })) return;
    // The session goes on with the data directory and currency it was made with, so the model is
    // told which values are in use.
    if (session_) model.set_in_use(session_->settings().spr_klas, session_->settings().spr_cur);
    admin window(model, main_);
    window.exec();
}

void kovran::helpcall() {
    const std::string help = join_path(join_path(util::trim(settings_.text("spr_soft")), "HELP"), "kovran.html");
    if (!file_exists(help)) return;
    // Opened by the desktop's browser; the program does not wait for it.
    if (setup_.open_help) setup_.open_help(q(help));
    else QDesktopServices::openUrl(QUrl::fromLocalFile(q(help)));
}

void kovran::refresh_win(const std::string& what) {
    // Without a session there is nothing to refresh, and none is made for it, as session() would
    // do.
    if (session_) session_->refresh_win(what);
}

// Without the file a standard icon is chosen by how the name begins: one starting with "save" gets
// the save icon, and one matching none of the three beginnings gets the plain file icon. Without a
// disabled picture Qt derives the greyed look itself.
QIcon kovran::picture(const std::string& file, const std::string& disabled_file) const {
    const std::string dir = util::trim(settings_.text("spr_pict"));
    const std::string path = join_path(dir, file);
    QIcon icon;
    if (file_exists(path)) {
        icon.addFile(q(path), {}, QIcon::Normal);
    } else {
        QStyle::StandardPixmap standard = QStyle::SP_FileIcon;
        if (file.rfind("exit", 0) == 0) standard = QStyle::SP_DialogCloseButton;
        else if (file.rfind("open", 0) == 0) standard = QStyle::SP_DialogOpenButton;
        else if (file.rfind("save", 0) == 0) standard = QStyle::SP_DialogSaveButton;
        icon = main_->style()->standardIcon(standard);
    }
    if (!disabled_file.empty() && file_exists(join_path(dir, disabled_file)))
        icon.addFile(q(join_path(dir, disabled_file)), {}, QIcon::Disabled);
    return icon;
}

// ---- ending -------------------------------------------------------------------------------

void kovran::OnShutdown() {
    if (ui_->ask(data::quit_question()) == data::Answer::yes)
        BRINMOOR_EXIT();
}

void kovran::BRINMOOR_EXIT() {
    releasemasfrm(exit_windows());
    // Switched off before cleanup, so that closing the main window from here on asks no second
    // time.
    shutdown_handler_ = false;
    cleanup();
}

bool kovran::cleanup() {
    // Stored first, while the window still has the size the person gave it.
    if (user_) user_->store_size({main_->width(), main_->height()});
    main_->area()->closeAllSubWindows();
    // Reaches the kept windows that are not inside the main area; those already gone are null.
    for (auto& [name, w] : slots_)
        if (w) w->close();
    close_session();  // the working tables go with it, after the windows that show them
    main_->setWindowTitle(coldwindcaption);
    // Keeps the destructor from doing all this again and lets a close request under way go
    // through.
    lisclean_ = true;
    // A setup may end the loop in its own way; otherwise Qt's event loop is told to return 0,
    // which do_ passes on.
    if (setup_.end_loop) setup_.end_loop();
    else QCoreApplication::exit(0);
    return true;
}

}  // namespace app
