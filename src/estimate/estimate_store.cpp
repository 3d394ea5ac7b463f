#include "estimate/estimate_store.h"

#include <climits>
#include <functional>

#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "data/access.h"
#include "data/layouts.h"
#include "estimate/layouts.h"
#include "estimate/upgrade.h"
#include "data/cp1251.h"

namespace estimate {

namespace {

constexpr size_t kCode = data::kCodeWidth;
constexpr const char* kCodeField = "kod_est";
constexpr const char* kCodeTag = "kod_est";
constexpr const char* kNameTag = "name_est";
// Seconds a seat waits for the headers table's header lock, which any seat holds only for
// a look, an append, or the removal of an estimate's lines.
constexpr double kHeaderWait = 30;

// The code and the name of what the estimates window returned.
void split_pick(const std::string& picked, std::string& code, std::string& name) {
    code = picked.substr(0, std::min(picked.size(), kCode));
    code.resize(kCode, ' ');
    name = util::rtrim(picked.size() > kCode ? std::string_view(picked).substr(kCode) : std::string_view());
}

std::string first20(const std::string& name) { return name.substr(0, std::min<size_t>(name.size(), 20)); }

// True when the table stands on a live record of the estimate `code`.
bool on_code(const engine::Table& t, const std::string& code) {
    if (t.eof() || t.bof() || t.deleted()) return false;
    auto raw = t.get_raw(kCodeField);
    return raw && *raw == code;
}

// Runs `each` on every live record of the estimate `code`, from the one a seek found on. A
// move that fails (a read error) ends the walk with its status: the table would otherwise
// stay on the record it stood on, and the walk would never end.
engine::Status walk_code(engine::Table& t, const std::string& code, const std::function<engine::Status()>& each) {
    while (on_code(t, code)) {
        if (engine::Status st = each(); !st) return st;
        if (engine::Status st = t.skip(1); !st) return st;
    }
    return engine::Status::ok();
}

// Puts a working table back on the record it stood on when the object goes.
struct KeepPosition {
    engine::Table& table;
    uint32_t recno;
    explicit KeepPosition(engine::Table& t) : table(t), recno(t.recno()) {}
    ~KeepPosition() { (void)table.go_to(recno); }
};

}  // namespace

EstimateStore::EstimateStore(CurrentEstimate& estimate, TableSource& tables, EstimatesPicker& picker,
                             std::function<std::string(const std::string&)> new_name)
    : est_(estimate), tables_(tables), picker_(picker), new_name_(std::move(new_name)),
      ui_(*estimate.context().ui) {
    cur_year = [this] {
        int y = 0, m = 0, d = 0;
        (est_.context().today ? est_.context().today() : util::today()).to_ymd(y, m, d);
        return y;
    };
}

void EstimateStore::upgrade_tables() { estimate::upgrade_tables(tables_, ui_); }

std::string EstimateStore::get_name() {
    const std::string current = util::rtrim(est_.mname_est);
    if (std::string(kNewVoyageName).find(current) == std::string::npos) return est_.mname_est;

    std::string name = util::to_upper(util::trim(est_.voy.text("z_vessel"))) + " <";
    {
        engine::Table& cargo = est_.tmp_cargo();
        KeepPosition keep(cargo);
        if (cargo.go_top() && !cargo.eof())
            if (auto c = cargo.get("ccarg")) name += util::to_lower(util::trim(c->text()));
    }
    name += ">";
    std::string load, discharge;
    bool has_load = false, has_discharge = false;
    {
        engine::Table& route = est_.tmp_est();
        KeepPosition keep(route);
        for (bool ok = static_cast<bool>(route.go_top()); ok && !route.eof(); ok = static_cast<bool>(route.skip(1))) {
            const std::string stat = route.get("stat") ? route.get("stat")->text() : "";
            const std::string port = route.get("cport") ? route.get("cport")->text() : "";
            if (!has_load && stat.starts_with("L")) {
                has_load = true;
                load = port;
            }
            if (!has_discharge && stat.starts_with("D")) {
                has_discharge = true;
                discharge = port;
            }
        }
    }
    // A port not named yet adds nothing: a fresh estimate's load point has no port.
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) of " " + a string.
    if (has_load && !util::trim(load).empty()) name.append(" ").append(util::to_upper(util::trim(load)));
    if (has_discharge && !util::trim(discharge).empty()) name.append("-").append(util::to_upper(util::trim(discharge)));
    return name;
}

bool EstimateStore::failed(const std::string& what, const engine::Status& st) {
    std::string text = what;
    if (!st.is_ok()) text += ": " + data::from_native(st.message()) + " (" + std::to_string(st.errnum()) + " )";
    ui_.message(text, data::Buttons::ok, data::Icon::stop, "Kovran");
    return false;
}

TablePtr EstimateStore::open_unmarked(const std::string& logical) {
    TablePtr t = tables_.open(logical);
    if (t && t->codepage_mark() != 0) {
        // A table with a code-page mark would have its text translated on the way in:
        // the program stores its own bytes untranslated.
        const std::string path = t->path();
        t.reset();
        data::CPZERO(path, 0, ui_);
        t = tables_.open(logical);
    }
    return t;
}

bool EstimateStore::save_voy(const std::string& mode) {
    if (mode == "SAVE_AS" || util::blank(est_.mkod_est)) return save_as();
    TablePtr headers = tables_.open("ESTVOY");
    if (!headers) return false;
    return write_estimate(headers, est_.mkod_est);
}

bool EstimateStore::save_as() {
    const std::string picked = picker_.pick({EstimatesPicker::Mode::save, kSaveCaption, get_name()});
    if (picked.empty()) return false;
    std::string code, name;
    split_pick(picked, code, name);

    TablePtr headers = open_unmarked("ESTVOY");
    if (!headers) return false;
    if (!upgrade_fuel_prices(tables_, ui_, headers, cur_year())) return false;
    const engine::FieldDef* name_field = headers->field("name_est");
    const size_t width = name_field ? static_cast<size_t>(name_field->length) : data::kNameEstWidth;
    if (name.size() > width) name = util::rtrim(name.substr(0, width));

    bool is_new = false;
    if (util::blank(code)) {
        // The typed name, padded as the field holds it, finds an estimate of that name.
        engine::Status st = headers->set_order(kNameTag);
        auto found = st ? headers->seek(util::pad_right(name, width)) : engine::Result<bool>(st);
        if (!found) return failed("Voyage " + first20(name) + " Can't Be Saved", found.status());
        if (*found) {
            auto stored = headers->get_raw(kCodeField);
            if (!stored) return failed("Voyage " + first20(name) + " Can't Be Saved", stored.status());
            code = *stored;
        } else {
            code = new_name_ ? new_name_("ESTP") : "";
            if (code.size() != kCode) return failed("Voyage " + first20(name) + " Can't Be Saved: no code", {});
            // The whole header goes in at once: a value that does not fit leaves no
            // empty estimate behind.
            Record header = est_.voy;
            header.set("kod_est", engine::Value(code));
            header.set("name_est", engine::Value(name));
            engine::Table::NewRecord rec(*headers);
            engine::Status w = header.fill(rec, *headers);
            if (w) w = rec.set_raw(kCodeField, code);
            if (!w) return failed("Voyage " + first20(name) + " Can't Be Saved", w);
            if (!tables_.add_rec(*headers, rec)) return failed("Voyage " + first20(name) + " Can't Be Saved", {});
            is_new = true;
        }
    }
    if (!is_new) {
        const auto answer = ui_.ask({data::Topic::overwrite_estimate, "Overwrite Voyage <<" + first20(name) + "..>> ?",
                                     data::Buttons::yes_no, data::Icon::question, "Brinmoor", name});
        if (answer != data::Answer::yes) return false;
    }
    est_.mkod_est = code;
    est_.voy.set("kod_est", engine::Value(code));
    est_.mname_est = name;
    est_.voy.set("name_est", engine::Value(name));
    return write_estimate(headers, code);
}

EstimateStore::Claim EstimateStore::claim_header(engine::Table& headers, const std::string& code, bool make,
                                                const std::string& what) {
    for (;;) {
        auto found = headers.seek(code);
        if (!found) {
            failed(what, found.status());
            return Claim::failed;
        }
        if (*found) {
            if (!tables_.rec_lock(headers)) {
                failed(what, {});
                return Claim::failed;
            }
            if (on_code(headers, code)) return Claim::record;
            continue;  // deleted while this seat waited for it: look again
        }
        // No header: it is made (or found missing) under the table's header lock, so that
        // two seats never make two headers of one code.
        const double retry = headers.retry();
        headers.set_retry(kHeaderWait);
        engine::Status st = headers.lock_header();
        headers.set_retry(retry);
        auto again = st ? headers.seek(code) : engine::Result<bool>(st);
        if (again && !*again) {
            if (!make) return Claim::absent;
            engine::Table::NewRecord rec(headers);
            st = rec.set_raw(kCodeField, code);
            if (st) st = headers.append(rec);
        }
        (void)headers.unlock();
        if (!again || !st) {
            failed(what, again ? st : again.status());
            return Claim::failed;
        }
    }
}

bool EstimateStore::write_estimate(TablePtr& headers, const std::string& code) {
    const std::string what = "Voyage " + first20(util::rtrim(est_.mname_est)) + " Can't Be Saved";
    engine::Status st = headers->set_order(kCodeTag);
    if (!st) return failed(what, st);
    // An estimate deleted meanwhile by another seat is stored again under its code rather
    // than leaving route points without a header.
    if (claim_header(*headers, code, true, what) != Claim::record) return false;
    // The code goes in with the other fields in one write: a seat that dies half-way
    // never leaves a header without its code.
    est_.voy.set("kod_est", engine::Value(code));
    st = est_.voy.write_to(*headers);
    if (st) st = headers->replace_raw(kCodeField, code);
    if (!st) {
        (void)headers->unlock();
        return failed(what, st);
    }
    // The header's lock is kept until the route points and cargoes are written: another
    // seat saving or deleting this estimate waits for it.
    const bool ok = write_lines("ESTPORT", est_.tmp_est(), code) && write_lines("ESTCARGO", est_.tmp_cargo(), code);
    (void)headers->unlock();
    headers.reset();
    if (ok) {
        est_.refresh_win(Refresh::all);
        est_.mark_unchanged();
    }
    return ok;
}

bool EstimateStore::write_lines(const std::string& logical, engine::Table& working, const std::string& code) {
    const std::string what = "Voyage " + first20(util::rtrim(est_.mname_est)) + " Can't Be Saved";
    TablePtr t = open_unmarked(logical);
    if (!t) return false;
    engine::Status st = t->set_order(kCodeTag);
    if (!st) return failed(what, st);

    // The estimate's stored records in key order, taken before any is rewritten: a
    // rewritten record's key may move.
    std::vector<uint32_t> stored;
    auto found = t->seek(code);
    if (!found) return failed(what, found.status());
    st = walk_code(*t, code, [&] {
        stored.push_back(t->recno());
        return engine::Status::ok();
    });
    if (!st) return failed(what, st);

    KeepPosition keep(working);
    size_t next = 0;
    for (st = working.go_top(); st && !working.eof(); st = working.skip(1), ++next) {
        bool reuse = false;
        if (next < stored.size()) {
            if (!(st = t->go_to(stored[next]))) break;
            if (!tables_.rec_lock(*t)) return failed(what, {});
            reuse = on_code(*t, code);
        }
        if (!(st = working.replace_raw(kCodeField, code))) break;
        auto rec = Record::from_table(working);
        if (!rec) {
            st = rec.status();
            break;
        }
        if (reuse) {
            st = rec->write_to(*t);
            if (st) st = t->replace_raw(kCodeField, code);
        } else {
            // A new line goes in whole, in one write.
            engine::Table::NewRecord line(*t);
            st = rec->fill(line, *t);
            if (st) st = line.set_raw(kCodeField, code);
            if (st && !tables_.add_rec(*t, line)) return failed(what, {});
        }
        (void)t->unlock();
        if (!st) break;
    }
    if (!st) return failed(what, st);

    // The estimate had more records before: the rest go, the last first, so that a seat
    // stopped half-way leaves points numbered without a gap.
    for (size_t last = stored.size(); last > next; --last) {
        if (!(st = t->go_to(stored[last - 1]))) return failed(what, st);
        if (!tables_.rec_lock(*t)) return failed(what, {});
        if (on_code(*t, code)) st = t->delete_record();
        (void)t->unlock();
        if (!st) return failed(what, st);
    }
    return true;
}

bool EstimateStore::read_lines(const std::string& logical, const std::string& code, std::vector<Record>& out) {
    TablePtr t = tables_.open(logical);
    if (!t) return false;
    engine::Status st = t->set_order(kCodeTag);
    auto found = st ? t->seek(code) : engine::Result<bool>(st);
    if (!found) return failed("Voyage Can't Be Opened", found.status());
    // Reads take no lock, so another seat's save may rewrite the lines while they are walked:
    // a line it appended behind us can bring a number we have already read. Taking only
    // numbers above the last keeps the route numbered 1, 2, ... as every reader expects.
    int last = INT_MIN;
    st = walk_code(*t, code, [&] {
        auto rec = Record::from_table(*t);
        if (!rec) return rec.status();
        const int n = rec->get("num_point").integer();
        if (n <= last) return engine::Status::ok();
        last = n;
        out.push_back(std::move(*rec));
        return engine::Status::ok();
    });
    if (!st) return failed("Voyage Can't Be Opened", st);
    return true;
}

bool EstimateStore::open_voy() {
    const std::string picked = picker_.pick({EstimatesPicker::Mode::open, kOpenCaption, est_.mname_est});
    if (picked.empty()) return false;
    std::string code, name;
    split_pick(picked, code, name);
    // The open window returns picked estimates only; a blank code would make later saves
    // write records without an estimate.
    if (util::blank(code)) return false;

    // Everything is read before anything of the current estimate changes, so a table
    // that cannot be opened leaves it as it was.
    Record header(voy_fields());
    {
        TablePtr headers = tables_.open("ESTVOY");
        if (!headers) return false;
        engine::Status st = headers->set_order(kCodeTag);
        auto found = st ? headers->seek(code) : engine::Result<bool>(st);
        if (!found) return failed("Voyage Can't Be Opened", found.status());
        // An estimate deleted meanwhile by another seat opens as a blank header.
        if (*found && on_code(*headers, code)) {
            auto rec = Record::from_table(*headers);
            if (!rec) return failed("Voyage Can't Be Opened", rec.status());
            header.assign_from(*rec);
        }
    }
    std::vector<Record> points, cargoes;
    if (!read_lines("ESTPORT", code, points) || !read_lines("ESTCARGO", code, cargoes)) return false;

    est_.mkod_est = code;
    est_.mname_est = name;
    est_.voy = std::move(header);
    for (auto [table, records] : {std::pair{&est_.tmp_est(), &points}, std::pair{&est_.tmp_cargo(), &cargoes}}) {
        engine::Status st = table->zap();
        engine::Table::NewRecord line(*table);
        for (const auto& rec : *records) {
            line.clear();
            if (st) st = rec.fill(line, *table);
            if (st) st = table->append(line);
        }
        if (st) st = table->go_top();
        if (!st) {
            est_.refresh_win(Refresh::all);
            return failed("Voyage Can't Be Opened", st);
        }
    }
    est_.refresh_win(Refresh::all);
    est_.mark_unchanged();
    return true;
}

bool EstimateStore::delete_lines(const std::string& logical, const std::string& code) {
    TablePtr t = tables_.open(logical);
    if (!t) return false;
    const std::string what = "Voyage Can't Be Deleted";
    engine::Status st = t->set_order(kCodeTag);
    auto found = st ? t->seek(code) : engine::Result<bool>(st);
    if (!found) return failed(what, found.status());
    std::vector<uint32_t> records;
    st = walk_code(*t, code, [&] {
        records.push_back(t->recno());
        return engine::Status::ok();
    });
    if (!st) return failed(what, st);
    // The last first, as a save drops its surplus.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (!(st = t->go_to(*it))) return failed(what, st);
        if (!tables_.rec_lock(*t)) return failed(what, {});
        if (on_code(*t, code)) st = t->delete_record();
        (void)t->unlock();
        if (!st) return failed(what, st);
    }
    return true;
}

void EstimateStore::pack(const std::string& logical) {
    // Waits until no other seat has the table open. When the open is given up or the
    // pack fails, the deleted records stay in the file, invisible, until a later pack.
    if (TablePtr t = tables_.open(logical, true)) (void)t->pack();
}

bool EstimateStore::del_voy() {
    const std::string picked = picker_.pick({EstimatesPicker::Mode::open, kDeleteCaption, ""});
    if (picked.empty()) return false;
    std::string code, name;
    split_pick(picked, code, name);
    if (util::blank(code)) return false;
    const std::string label = util::rtrim(first20(name));
    if (ui_.ask({data::Topic::delete_estimate, "Delete Voyage " + label + "... ?", data::Buttons::yes_no,
                 data::Icon::question, "Kovran", name}) != data::Answer::yes)
        return false;

    {
        TablePtr headers = tables_.open("ESTVOY");
        if (!headers) return false;
        const std::string what = "Voyage Can't Be Deleted";
        engine::Status st = headers->set_order(kCodeTag);
        if (!st) return failed(what, st);
        // The header's lock is held while the route points and cargoes go, and the header
        // goes last: a seat saving this estimate meanwhile waits, then stores it anew.
        // Without a header (deleted by another seat) the table's header lock is held
        // instead, so that no seat stores the estimate anew while its lines go.
        const Claim claim = claim_header(*headers, code, false, what);
        if (claim == Claim::failed) return false;
        const bool lines = delete_lines("ESTPORT", code) && delete_lines("ESTCARGO", code);
        if (claim == Claim::record && lines) st = headers->delete_record();
        (void)headers->unlock();
        if (!lines) return false;
        if (!st) return failed(what, st);
    }
    // Every table is closed before the exclusive opens: a seat waiting for this seat's
    // lock holds a table open, and this seat must not wait for it in turn.
    pack("ESTVOY");
    pack("ESTPORT");
    pack("ESTCARGO");
    ui_.message("Voyage " + label + " Was Deleted... ", data::Buttons::ok, data::Icon::information, "Brinmoor");
    return true;
}

}  // namespace estimate
