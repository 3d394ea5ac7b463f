// Counters (new_name) and the small utilities: temporary names, the code-page mark.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "data/access.h"
#include "data/layouts.h"
#include "data/paths.h"
#include "engine/platform.h"
#include "util/text.h"
#include "data/cp1251.h"

namespace data {

namespace {

// Byte values of a code position: 16 to 255 without the blank, the double quote and the
// apostrophe; 15 is where every position starts and what it falls back to after 255.
constexpr unsigned char kCodeStart = 15;
constexpr unsigned char kCodeLast = 255;

bool skipped(unsigned v) { return v == 32 || v == 34 || v == 39; }

// Closes the counters table however new_name is left (the program may end in a wait).
struct AreaCloser {
    engine::Workspace& ws;
    int area;
    int reselect;
    ~AreaCloser() {
        (void)ws.close(area);
        if (reselect > 0) (void)ws.select(reselect);
    }
};

}  // namespace

bool next_code(std::string& code) {
    if (code.size() < static_cast<size_t>(kCodeWidth)) code.append(kCodeWidth - code.size(), static_cast<char>(kCodeStart));
    for (int pos = kCodeWidth - 1; pos >= 0; --pos) {
        unsigned v = static_cast<unsigned char>(code[pos]);
        if (v < kCodeLast) {
            do ++v;
            while (skipped(v));
            code[pos] = static_cast<char>(v);
            return true;
        }
        code[pos] = static_cast<char>(kCodeStart);
    }
    return false;
}

std::string TableAccess::new_name(const std::string& typ_info) {
    const int remembered = ws_.selected();
    std::string dir = data_dir_;
    while (!dir.empty() && dir.back() == ' ') dir.pop_back();
    while (!dir.empty() && dir.front() == ' ') dir.erase(0, 1);
    const std::string path = resolve_file(dir, counters_table().file);
    int area = 0;
    // The counters cannot be done without: the missing-file question comes back after
    // every No, so the person either restores the file or ends the program. A file that
    // is there but cannot be used (damaged) would only fail again: the person has been
    // told, and the caller gets no code rather than a wait that only quitting ends.
    for (;;) {
        area = ws_.highest_free();
        const bool missing = !file_exists(path);
        if (nal_ophi(std::to_string(area), path, {}, false, 0, false, "")) break;
        if (!missing) return "";
    }
    AreaCloser closer{ws_, area, ws_.in_use(remembered) ? remembered : 0};
    engine::Table* t = ws_.table(area);
    const std::string alias = ws_.alias_of(area);

    auto find = [&]() -> bool {
        for (engine::Status st = t->go_top(); st && !t->eof(); st = t->skip(1)) {
            auto name = t->get_raw("typ_inf");
            if (name && util::rtrim_padding(*name) == typ_info) return true;
        }
        return false;
    };
    auto fail = [&](const engine::Status& st) {
        ui_.message(from_native(st.message()) + " (" + std::to_string(st.errnum()) + " )", Buttons::ok, Icon::stop, kTitle);
        return std::string();
    };

    if (!find()) {
        // A counter's first record is made under the header lock, looking again once it is
        // held, so that two seats at their first use never make two records of one counter.
        bool notice_shown = false;
        engine::Status st = protect([&] { return t->lock_header(); }, 0, path, notice_shown);
        if (notice_shown) ui_.clear_notice();
        if (!st) return fail(st);
        if (!find()) {
            st = t->append({{"typ_inf", engine::Value(typ_info)}});
            if (!st) {
                (void)t->unlock();
                return fail(st);
            }
        }
        (void)t->unlock();
    }
    if (!rec_lock(0, alias)) return fail(engine::Status::error(engine::Code::invalid, path + ": the counter cannot be locked"));
    // The lock reads the record again: this is the last code as it is now.
    auto current = t->get_raw("cur_key");
    if (!current) {
        (void)t->unlock();
        return fail(current.status());
    }
    std::string code = *current;
    code.resize(kCodeWidth, ' ');
    if (code.find_first_not_of(' ') == std::string::npos) code.assign(kCodeWidth, static_cast<char>(kCodeStart));
    if (!next_code(code)) {
        (void)t->unlock();
        ui_.message(" Counter <" + typ_info + "> Overflow !!!! ", Buttons::ok, Icon::stop, kTitle);
        ui_.end_program();
    }
    engine::Status st = t->replace_raw("cur_key", code);
    (void)t->unlock();
    if (!st) return fail(st);
    return code;
}

std::string NAME_TMP_at(double seconds_since_midnight) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.2f", seconds_since_midnight);
    std::string out;
    for (const char* p = buf; *p; ++p) {
        if (*p == '.') continue;
        out += *p == ' ' ? '0' : *p;
    }
    return out;
}

std::string NAME_TMP() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    const std::tm local = engine::local_time(t);
    double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
    // Hundredths must not round up into the next second's digits.
    fraction = std::floor(fraction * 100) / 100;
    return NAME_TMP_at(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction);
}

bool CPZERO(const std::string& fname, unsigned char cpbyte, Interaction& ui) {
    // Offsets of the table file's header (docs/table-engine.md).
    constexpr uint64_t kCodePageOffset = 29;
    constexpr size_t kHeaderStart = 32;
    auto& fs = engine::FileSystem::os();
    if (!fs.exists(fname)) return false;
    auto file = fs.open(fname, engine::OpenFor::read_write, false);
    if (!file) {
        ui.wait_notice(from_native(fname) + ": NON DBF <<CPZERO>>", -1);
        return false;
    }
    unsigned char head[kHeaderStart] = {};
    auto got = (*file)->read_at(0, head, kHeaderStart);
    // Memo-carrying dBase IV tables (139, 203) and files whose reserved bytes are not zero
    // are not tables of the kind whose mark we may reset.
    if (!got || *got < kHeaderStart || head[0] == 139 || head[0] == 203 || head[30] != 0 || head[31] != 0) {
        ui.wait_notice(from_native(fname) + ": NON DBF <<CPZERO>>", -1);
        return false;
    }
    return (*file)->write_at(kCodePageOffset, &cpbyte, 1).is_ok();
}

}  // namespace data
