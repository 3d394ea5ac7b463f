#include "app/ui/catalogue.h"

#include <QString>

#include "app/ui/kovran.h"
#include "app/ui/mainframe.h"

#ifdef KOVRAN_HAVE_ESTIMATE
#include "app/core/paths.h"
#include "app/session/session.h"
#include "data/cp1251.h"
#endif

namespace app {

#ifdef KOVRAN_HAVE_ESTIMATE
namespace {

// Keeps the estimate session as long as the application object lives.
class SessionHolder : public QObject {
public:
    explicit SessionHolder(kovran& app) : QObject(&app), app_(app) {}

    // Made at its first use: the settings are known by then (after the Options window).
    EstimateSession& session() {
        if (!session_) {
            auto& s = app_.settings();
            session_ = std::make_unique<EstimateSession>(
                app_.ui(), SessionSettings{trim(s.text("spr_klas")), app_.run_values().dir_tmp, trim(s.text("spr_cur")),
                                           s.logical("spr_isroefix")});
            session_->on_caption([this](const std::string& caption) {
                app_.main_window()->setWindowTitle(QString::fromStdString(data::cp1251_to_utf8(caption)));
            });
        }
        return *session_;
    }
    void drop() { session_.reset(); }

private:
    kovran& app_;
    std::unique_ptr<EstimateSession> session_;
};

}  // namespace
#endif

void register_program_windows(kovran& app) {
#ifdef KOVRAN_HAVE_ESTIMATE
    auto* holder = new SessionHolder(app);
    auto& ops = app.estimate_ops;
    ops.upgrade_tables = [holder] { holder->session().upgrade_tables(); };
    ops.create_tmpdbf = [holder, &app] {
        auto& s = holder->session();
        const bool made = s.create_tmpdbf();
        app.est_file = s.current().est_file();
        app.est_cargo = s.current().est_cargo();
        return made;
    };
    ops.new_voy = [holder, &app](bool ask) {
        auto& s = holder->session();
        s.new_voy(ask);
        app.mkod_est = s.current().mkod_est;
        app.mname_est = s.current().mname_est;
    };
    ops.refresh_win = [holder](const std::string& what) { holder->session().refresh_win(what); };
    ops.close_working_tables = [holder] { holder->drop(); };
#else
    (void)app;
#endif
    // The estimate and tool windows join here as they are built.
}

}  // namespace app
