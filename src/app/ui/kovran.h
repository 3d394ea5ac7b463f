#pragma once
// The application object: the start sequence, the window registry with its slots, the
// main window with menu and toolbar, prev_close, and the way the program ends.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/menudef.h"
#include "app/core/registry.h"
#include "app/core/settings.h"
#include "app/core/startseq.h"
#include "app/core/usersettings.h"
#include "app/session/session.h"
#include "estimate/current_estimate.h"

class QAction;
class QMenu;
class QShortcut;
class QToolBar;
class QWidget;

namespace data { class Interaction; }

namespace app {

class EstimateWindow;
class MainFrame;
class kovran;

// A window the registry can open by name.
struct WindowKind {
    std::function<QWidget*(kovran& app, const QString& param)> create;
    bool modal = false;  // a dialog run modally instead of a window inside the main frame
};

// The commands the window, reference, tool and print layers supply when they register;
// a command whose hook is empty does nothing.
struct EstimateOps {
    std::function<void()> open_voy;
    std::function<void(const std::string& how)> save_voy;  // "SAVE" or "SAVE_AS"
    std::function<void()> del_voy;
    std::function<void(bool preview)> print_estimate;
    std::function<void(const std::string& identifier)> browse;
    std::function<void()> ask_dist;
    // After ComRes, ComTch, ComBank: recompute the window just shown ("resultsm", "refresh_list").
    std::function<void(QWidget* window, const std::string& what)> recompute;
};

class kovran : public QObject, public StartSteps, public WindowOps {
    Q_OBJECT
public:
    struct Setup {
        Installation where;
        std::string brinmoor_startdir;
        std::string user_name = "KOVRAN";
        std::string home;  // the user's home directory as the platform reports it
        data::Interaction* ui = nullptr;           // the program's; tests pass a fake
        std::function<bool(int level, const std::string& stored)> ask_password;  // default: passw
        std::function<void()> end_loop;            // default: QCoreApplication::exit
        std::function<void()> end_at_once;         // default: leave before the event loop
        std::function<void(const QString& path)> open_help;  // default: the desktop's browser
        // Makes the estimate session once the settings are known; default: over the data
        // directory of the settings. The shell's tests give a stand-in.
        std::function<std::unique_ptr<EstimateSession>(data::Interaction& ui, const SessionSettings& s)>
            make_session;
    };

    explicit kovran(Setup setup);
    ~kovran() override;

    // Runs the start sequence; false when the program ended during it.
    bool start();
    // The start sequence and then the event loop ("do").
    int do_();

    std::string dosinglform(const std::string& name, bool notopen = false, const std::string& param = "");
    void releasemasfrm(const std::vector<std::string>& names);
    void prev_close(bool enable);
    void shownavtoolbar();
    bool cleanup();
    void OnShutdown();
    void BRINMOOR_EXIT();
    void helpcall();
    // Tells the open estimate windows that the estimate changed: "ALL" or "RES".
    void refresh_win(const std::string& what);
    // `window` hears the changes `who` hears (see estimate::Listener) through `target`
    // until it is destroyed; `target` is usually the window itself.
    void listen(QWidget& window, EstimateWindow& target, estimate::Listener who);

    // The estimate session of this run, made at its first use: the settings are known by
    // then (after the first Options window). The windows reach the current estimate, the
    // stored tables and the person through it.
    EstimateSession& session();
    bool has_session() const { return session_ != nullptr; }
    estimate::CurrentEstimate& current_estimate() { return session().current(); }
    // Closes and deletes the working tables; the windows still listening hear nothing more.
    void close_session();
    void run(const Command& command);

    void register_window(const std::string& name, WindowKind kind);
    QWidget* slot(const std::string& window_name) const;  // the live window in the slot, or null

    MainFrame* main_window() const { return main_; }
    QToolBar* otoolbar() const { return otoolbar_; }
    QAction* toolbar_action(const std::string& name) const;
    QAction* menu_action(const std::string& prompt) const;
    QMenu* medit() const { return medit_; }
    bool close_allowed() const { return close_allowed_; }
    bool shutdown_handler_set() const { return shutdown_handler_; }
    bool lisclean() const { return lisclean_; }
    int nforminstancecount() const { return nforminstancecount_; }

    Settings& settings() { return settings_; }
    const RunValues& run_values() const { return run_; }
    const std::string& fil_mem() const { return fil_mem_; }
    data::Interaction& ui() { return *ui_; }
    // A per-user value by its name (the print buttons' targ_prn), "" when it is not text.
    std::string user_text(const std::string& name) const;
    EstimateOps estimate_ops;

    bool isstartrep = false;
    const QString cmainwindcaption = "Kovran ";
    QString coldwindcaption;

    // StartSteps
    bool restore_settings() override;
    void build_menu() override;
    int start_level() override;
    bool ask_password(int level) override;
    void restore_printers() override;
    void show_toolbar() override;
    void apply_window_size() override;
    void define_edit_popup() override;
    void place_banner() override;
    void upgrade_tables() override;
    void create_working_tables() override;
    void start_estimate() override;
    void open_window(const std::string& name) override;
    void end_at_once() override;

    // WindowOps
    bool is_live(const std::string& slot) override;
    bool open(const std::string& name, const std::string& slot, const std::string& param, bool keep) override;
    void release(const std::string& slot) override;
    void bring_forward(const std::string& slot) override;

    // The Options window from the Admin menu (mode "GET").
    void open_options();

    // A picture from the pictures directory, or a standard icon when the file is missing.
    QIcon picture(const std::string& file, const std::string& disabled_file = "") const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run_init_public();
    void update_modal_state(QWidget* leaving);
    void run_toolbar(const ToolButton& button);
    void tell_windows(estimate::Listener who, estimate::Refresh what);

    Setup setup_;
    std::unique_ptr<data::Interaction> own_ui_;
    data::Interaction* ui_;
    Settings settings_;
    RunValues run_;
    bool run_values_ready_ = false;
    std::string fil_mem_;
    std::unique_ptr<UserSettings> user_;
    MainFrame* main_;
    QToolBar* otoolbar_ = nullptr;
    QMenu* medit_ = nullptr;
    QShortcut* menu_key_ = nullptr;
    std::map<std::string, QAction*> menu_actions_;
    std::map<std::string, QAction*> toolbar_actions_;
    std::map<std::string, QPointer<QWidget>> slots_;
    std::map<std::string, WindowKind> kinds_;
    std::unique_ptr<EstimateSession> session_;
    struct Listening {
        QPointer<QWidget> window;
        EstimateWindow* target;
        estimate::Listener who;
    };
    std::vector<Listening> listening_;
    int nforminstancecount_ = 0;
    bool lisclean_ = false;
    bool close_allowed_ = true;
    bool shutdown_handler_ = true;
    bool ended_at_once_ = false;
};

// The application object while the program runs.
extern kovran* oBrinmoor;

}  // namespace app
