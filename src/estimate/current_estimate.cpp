#include "estimate/current_estimate.h"

#include <type_traits>
#include <variant>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/access.h"
#include "estimate/layouts.h"
#include "estimate/upgrade.h"

namespace estimate {

namespace {

// How many further names create_tmpdbf tries after a clash before it gives up: far more
// than the seats that could start in one hundredth of a second.
constexpr int kNameAttempts = 1000;
constexpr long kStemModulus = 10000000;  // seven digits

// A table file another seat created and holds in the same moment.
bool lost_race(const engine::Status& st) {
    return st.code() == engine::Code::in_use || st.code() == engine::Code::access_denied;
}

void remove_table_files(const std::string& dbf_path) {
    std::error_code ec;
    std::filesystem::remove(dbf_path, ec);
    std::filesystem::path p(dbf_path);
    for (const char* ext : {".CDX", ".cdx"}) {
        p.replace_extension(ext);
        std::filesystem::remove(p, ec);
    }
}

}  // namespace

std::string next_stem(const std::string& stem) {
    long n = 0;
    for (char c : stem)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%07ld", (n + 1) % kStemModulus);
    return buf;
}

CurrentEstimate::CurrentEstimate(Context& context) : voy(voy_fields()), ctx_(context) {
    name_tmp = [] { return data::NAME_TMP(); };
}

CurrentEstimate::~CurrentEstimate() { drop_tables(); }

std::string CurrentEstimate::working_path(const std::string& stem) const {
    return (std::filesystem::path(ctx_.settings.dir_tmp) / (stem + ".DBF")).string();
}

void CurrentEstimate::drop_tables() {
    for (auto* t : {&tmp_est_, &tmp_cargo_}) {
        if (!*t) continue;
        const std::string path = (*t)->path();
        (void)(*t)->close();
        t->reset();
        remove_table_files(path);
    }
}

engine::Result<std::unique_ptr<engine::Table>> CurrentEstimate::create_one(
    const std::string& stem, const std::vector<engine::FieldDef>& fields) {
    const std::string path = working_path(stem);
    if (auto st = engine::Table::create(path, fields, {point_tag()}); !st) return st;
    engine::OpenOptions opt;
    opt.mode = engine::OpenMode::exclusive;
    auto t = engine::Table::open(path, opt);
    if (!t) {
        // Another seat that drew the same name in the same moment holds it: its file.
        if (t.status().code() != engine::Code::in_use && t.status().code() != engine::Code::access_denied)
            remove_table_files(path);
        return t.status();
    }
    if (auto st = (*t)->set_order(kPointTag); !st) {
        (void)(*t)->close();
        remove_table_files(path);
        return st;
    }
    return std::move(*t);
}

engine::Status CurrentEstimate::create_tmpdbf() {
    drop_tables();
    const std::string& dir = ctx_.settings.dir_tmp;
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec))
        return engine::Status::error(engine::Code::not_found,
                                     "The temporary directory " + dir + " does not exist");

    std::string stem = name_tmp();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, stem = next_stem(stem)) {
        // A stem is taken only when both of its files are free; the table files are
        // created only when absent, so a seat that got there first keeps its tables.
        if (std::filesystem::exists(working_path("E" + stem), ec) ||
            std::filesystem::exists(working_path("C" + stem), ec))
            continue;
        auto est = create_one("E" + stem, route_point_fields());
        if (!est) {
            if (lost_race(est.status()) || std::filesystem::exists(working_path("E" + stem), ec)) continue;
            return engine::Status::error(est.status().code(),
                                         "The working tables cannot be created in " + dir + ": " +
                                             est.status().message());
        }
        auto cargo = create_one("C" + stem, cargo_fields());
        if (!cargo) {
            const std::string path = (*est)->path();
            (void)(*est)->close();
            remove_table_files(path);
            if (lost_race(cargo.status()) || std::filesystem::exists(working_path("C" + stem), ec)) continue;
            return engine::Status::error(cargo.status().code(),
                                         "The working tables cannot be created in " + dir + ": " +
                                             cargo.status().message());
        }
        tmp_est_ = std::move(*est);
        tmp_cargo_ = std::move(*cargo);
        est_file_ = "E" + stem;
        est_cargo_ = "C" + stem;
        return engine::Status::ok();
    }
    return engine::Status::error(engine::Code::io, "No free name for the working tables in " + dir);
}

void CurrentEstimate::load_blank_voy() {
    // The header always has every field of today's layout, whatever the stored headers
    // table holds: a table that could not be brought to the layout must not make the
    // header drop what the person types into a field it lacks (the calculation still uses
    // it; saving stores what the table can hold).
    voy = Record(voy_fields());
    TablePtr t = ctx_.tables ? ctx_.tables->open("ESTVOY") : nullptr;
    if (!t || !lacks_number(*t, "extraseads")) return;
    // Headers tables of earlier versions lack the extra sea days: the field is added,
    // without a notice; a change that fails is reported and tried again next time.
    t.reset();
    if (ctx_.ui) (void)widen_table(*ctx_.tables, *ctx_.ui, "ESTVOY", {{"extraseads", 7, 3}}, "");
}

bool CurrentEstimate::new_voy(bool ask) {
    if (!has_tables()) return false;
    auto& est = *tmp_est_;
    if (ask && est.go_bottom() && !est.eof()) {
        auto last = est.get("num_point");
        if (last && last->number() > 1 && ctx_.ui) {
            const auto answer = ctx_.ui->ask({data::Topic::clear_estimate, "Clear Details Of Current Voyage ?",
                                              data::Buttons::yes_no, data::Icon::question, "Brinmoor", ""});
            if (answer != data::Answer::yes) return false;
        }
    }
    mkod_est.clear();
    mname_est = kNewVoyageName;

    (void)est.zap();
    (void)est.append({{"kod_est", engine::Value(std::string())},
                      {"stat", engine::Value(std::string("L"))},
                      {"num_point", engine::Value(1.0)}});
    auto& cargo = *tmp_cargo_;
    (void)cargo.zap();
    (void)cargo.append({{"kod_est", engine::Value(std::string())}, {"num_point", engine::Value(1.0)}});

    load_blank_voy();
    voy.set("z_cal_ds", engine::Value(std::string(ctx_.settings.spr_isroefix ? "D" : "C")));
    refresh_win(Refresh::all);
    mark_unchanged();
    return true;
}

namespace {

void append_value(std::string& out, const engine::Value& v) {
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) out += x;
            else if constexpr (std::is_same_v<T, double>) out += std::to_string(x);
            else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, bool>) out += std::to_string(x);
            else if constexpr (std::is_same_v<T, engine::Date>) out += std::to_string(x.jdn);
            else if constexpr (std::is_same_v<T, engine::DateTime>) out += std::to_string(x.jdn) + ":" + std::to_string(x.ms);
        },
        v.storage());
    out += '\x01';
}

}  // namespace

std::string CurrentEstimate::snapshot() {
    std::string out;
    for (const auto& f : voy.fields()) append_value(out, voy.get(f.name));
    if (!has_tables()) return out;
    for (engine::Table* t : {tmp_est_.get(), tmp_cargo_.get()}) {
        out += '\x02';
        const uint32_t keep = t->recno();
        for (auto st = t->go_top(); st && !t->eof(); st = t->skip(1))
            for (int i = 0; i < static_cast<int>(t->fields().size()); ++i)
                if (auto v = t->get(i)) append_value(out, *v);
        (void)t->go_to(keep);
    }
    return out;
}

bool CurrentEstimate::has_changes() { return snapshot() != unchanged_; }

void CurrentEstimate::mark_unchanged() { unchanged_ = snapshot(); }

void CurrentEstimate::refresh_win(const std::string& what) {
    refresh_win(what.rfind("RES", 0) == 0 ? Refresh::res : Refresh::all);
}

void CurrentEstimate::refresh_win(Refresh what) {
    // A listener may unsubscribe (its window closes) while being told: work on a copy.
    const auto subs = subs_;
    if (what == Refresh::all)
        for (const auto& s : subs)
            if (s.who == Listener::lists) s.fn(what);
    for (const auto& s : subs)
        if (s.who == Listener::results) s.fn(what);
    if (what == Refresh::all) {
        std::string name = mname_est;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        caption_ = std::string(kProgramTitle) + "  <<" + name + ">>";
        if (caption_hook_) caption_hook_(caption_);
    }
}

int CurrentEstimate::subscribe(Listener who, std::function<void(Refresh)> fn) {
    subs_.push_back({next_id_, who, std::move(fn)});
    return next_id_++;
}

void CurrentEstimate::rates_changed() {
    const auto subs = subs_;
    for (const auto& s : subs)
        if (s.who == Listener::rates) s.fn(Refresh::res);
}

void CurrentEstimate::unsubscribe(int id) {
    std::erase_if(subs_, [id](const Subscription& s) { return s.id == id; });
}

}  // namespace estimate
