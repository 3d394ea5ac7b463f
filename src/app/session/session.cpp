/*
 * Ties one estimate to its workspace, table source and user interaction. The constructor hands
 * these over through context_ and builds the current estimate; upgrade_tables works on the table
 * source, while the other calls go to the estimate.
 */
#include "app/session/session.h"

#include <chrono>
#include <ctime>

#include "engine/platform.h"
#include "estimate/upgrade.h"
#include "data/cp1251.h"

namespace app {

namespace {

engine::Date today() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = engine::local_time(now);
    // std::tm counts years from 1900 and months from 0, hence the two additions.
    return engine::Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

EstimateSession::EstimateSession(data::Interaction& ui, const SessionSettings& settings)
    : ui_(ui), settings_(settings), access_(workspace_, ui, settings.spr_klas), source_(access_) {
    context_.settings.dir_tmp = settings.dir_tmp;
    context_.settings.spr_cur = settings.spr_cur;
    context_.settings.spr_isroefix = settings.spr_isroefix;
    context_.tables = &source_;
    context_.ui = &ui_;
    // The function itself is stored, so the date is worked out when asked for, not at
    // construction.
    context_.today = today;
    // context_ must be filled before the estimate is built from it.
    current_ = std::make_unique<estimate::CurrentEstimate>(context_);
}

EstimateSession::~EstimateSession() {
    current_.reset();  // its working tables go with it
    workspace_.close_all();
}

void EstimateSession::upgrade_tables() { estimate::upgrade_tables(source_, ui_); }

bool EstimateSession::create_tmpdbf() {
    const engine::Status st = current_->create_tmpdbf();
    if (st) return true;
    ui_.message(data::from_native(st.message()), data::Buttons::ok, data::Icon::stop, "Kovran");
    return false;
}

void EstimateSession::new_voy(bool ask) {
    // Without working tables the request is dropped quietly.
    if (current_->has_tables()) current_->new_voy(ask);
}

void EstimateSession::refresh_win(const std::string& what) { current_->refresh_win(what); }

void EstimateSession::on_caption(std::function<void(const std::string&)> hook) {
    current_->on_caption(std::move(hook));
}

}  // namespace app
