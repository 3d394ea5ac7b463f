#pragma once
// The estimate side of a run: the work areas, the table catalogue over the data directory,
// and the one current estimate with its working tables. The application object makes it
// once the settings are known and hands it to the windows; dropping it closes and deletes
// the working tables. The start steps are virtual so that the shell's tests can stand in
// for a data directory they do not have.

#include <functional>
#include <memory>
#include <string>

#include "data/access.h"
#include "data/interaction.h"
#include "engine/workspace.h"
#include "estimate/catalogue_source.h"
#include "estimate/context.h"
#include "estimate/current_estimate.h"

namespace app {

struct SessionSettings {
    std::string spr_klas;
    std::string dir_tmp;
    std::string spr_cur;
    bool spr_isroefix = false;
};

class EstimateSession {
public:
    EstimateSession(data::Interaction& ui, const SessionSettings& settings);
    virtual ~EstimateSession();
    EstimateSession(const EstimateSession&) = delete;
    EstimateSession& operator=(const EstimateSession&) = delete;

    virtual void upgrade_tables();
    // Creates the working tables; a failure is shown (it names the directory) and gives false.
    virtual bool create_tmpdbf();
    virtual void new_voy(bool ask);
    void refresh_win(const std::string& what);
    // Receives the main window's caption whenever the estimate sets it.
    void on_caption(std::function<void(const std::string&)> hook);

    estimate::CurrentEstimate& current() { return *current_; }
    // What the session was made with: it keeps them to its end.
    const SessionSettings& settings() const { return settings_; }
    data::TableAccess& access() { return access_; }
    estimate::TableSource& tables() { return source_; }
    estimate::Context& context() { return context_; }

private:
    data::Interaction& ui_;
    SessionSettings settings_;
    engine::Workspace workspace_;
    data::TableAccess access_;
    estimate::CatalogueSource source_;
    estimate::Context context_;
    std::unique_ptr<estimate::CurrentEstimate> current_;
};

}  // namespace app
