/*
 * Creates the empty tables of a data directory, builds a seat on it whose answers are scripted,
 * and reads back what was stored. A test lays out the directory, constructs a Seat, puts data in
 * its working tables with fill and calls the store. The readers then open the stored files
 * themselves, so they report what reached the disk and not what the seat holds in memory. Helpers
 * that return a value record a failure and carry on, since gtest's ASSERT macros need a void
 * function.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/layouts.h"

namespace storage_test {

namespace fs = std::filesystem;

void make_data_dir(const std::string& dir) {
    for (const auto& t : data::data_directory_tables()) {
        engine::CreateOptions options;
        // Set on each table, so a test that later reads mark 0 knows the file's mark was changed
        // after creation.
        options.codepage_mark = 0xC9;
        auto st = engine::Table::create((fs::path(dir) / t.file).string(), t.fields, t.tags, options);
        ASSERT_TRUE(st.is_ok()) << st.message();
    }
}

// The request is recorded before the answer is looked up, so cancelled picks are counted too.
// Answers are used up from the front, and running out of them acts as a cancel.
std::string FakePicker::pick(const Request& request) {
    requests.push_back(request);
    if (answers.empty()) return "";
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
}

namespace {

// The context keeps bare pointers to ui and source, so both must outlive it. The fixed date keeps
// results the same on whatever day the tests run.
estimate::Context context_for(data::Interaction& ui, estimate::TableSource& source, const std::string& tmp) {
    estimate::Context c;
    c.settings.dir_tmp = tmp;
    c.settings.spr_cur = "USD";
    c.ui = &ui;
    c.tables = &source;
    c.today = [] { return engine::Date::from_ymd(2026, 12, 22); };
    return c;
}

}  // namespace

// Members are built in the order support.h declares them, each after the ones it uses: access
// needs ws and ui, source needs access, and store needs est, source and picker.
Seat::Seat(const std::string& data_dir, const std::string& tmp_dir)
    : access(ws, ui, data_dir), source(access), ctx(context_for(ui, source, tmp_dir)), est(ctx),
      store(est, source, picker, [this](const std::string& counter) { return access.new_name(counter); }) {
    fs::create_directories(tmp_dir);
    auto st = est.create_tmpdbf();
    if (!st) ADD_FAILURE() << st.message();
    est.new_voy(false);
}

// Header fields other than z_vessel keep their earlier values from one call to the next.
void fill(estimate::CurrentEstimate& est, const std::string& vessel, const std::vector<Point>& points,
          const std::vector<Cargo>& cargoes) {
    est.voy.set("z_vessel", engine::Value(vessel));
    auto& route = est.tmp_est();
    ASSERT_TRUE(route.zap().is_ok());
    int n = 0;
    for (const auto& p : points) {
        ASSERT_TRUE(route.append_blank().is_ok());
        ASSERT_TRUE(route.replace({{"num_point", engine::Value(double(++n))},
                                   {"cport", engine::Value(p.port)},
                                   {"stat", engine::Value(p.stat)},
                                   {"qty", engine::Value(p.qty)}})
                        .is_ok());
    }
    auto& cargo = est.tmp_cargo();
    ASSERT_TRUE(cargo.zap().is_ok());
    n = 0;
    for (const auto& c : cargoes) {
        ASSERT_TRUE(cargo.append_blank().is_ok());
        ASSERT_TRUE(cargo.replace({{"num_point", engine::Value(double(++n))},
                                   {"ccarg", engine::Value(c.name)},
                                   {"cqty", engine::Value(c.qty)}})
                        .is_ok());
    }
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Also cuts a string that is longer than n.
std::string padded(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

std::unique_ptr<engine::Table> open_shared(const std::string& path) {
    auto t = engine::Table::open(path);
    if (!t) {
        ADD_FAILURE() << t.status().message();
        return nullptr;
    }
    return std::move(*t);
}

std::vector<Line> stored_lines(const std::string& dir, const std::string& file, const std::string& code) {
    std::vector<Line> out;
    auto t = open_shared((fs::path(dir) / file).string());
    if (!t) return out;
    EXPECT_TRUE(t->set_order("kod_est").is_ok());
    auto found = t->seek(code);
    EXPECT_TRUE(found.is_ok());
    const bool points = t->field("cport") != nullptr;
    // A seek that misses stops the loop at once, at the end of file or on another code, and gives
    // an empty list.
    for (; !t->eof() && *t->get_raw("kod_est") == code; (void)t->skip(1)) {
        Line l;
        l.recno = t->recno();
        l.num_point = t->get("num_point")->integer();
        l.name = rtrim(t->get(points ? "cport" : "ccarg")->text());
        l.qty = t->get(points ? "qty" : "cqty")->number();
        out.push_back(l);
    }
    return out;
}

// Two headers with the same code would show as one entry, the later one.
std::map<std::string, std::string> stored_headers(const std::string& dir) {
    std::map<std::string, std::string> out;
    auto t = open_shared((fs::path(dir) / "estvww.dbf").string());
    if (!t) return out;
    for ((void)t->go_top(); !t->eof(); (void)t->skip(1)) out[*t->get_raw("kod_est")] = rtrim(t->get("name_est")->text());
    return out;
}

// hold-open DIR FILE: keeps DIR/FILE open, shared, from DIR/holding until DIR/release.
RegisterRole hold_open("hold-open", [](const std::vector<std::string>& a) {
    auto t = engine::Table::open(a[0] + "/" + a[1]);
    if (!t) return 10;
    raise_flag(a[0] + "/holding");
    if (!wait_for_flag(a[0] + "/release")) return 11;
    return (*t)->close().is_ok() ? 0 : 12;
});

}  // namespace storage_test
