// Two seats, each a real process (this binary run again), make estimates through the
// windows' models on one data directory at the same time and save each its own with Save
// As; then one seat saves its estimate over the other's, answering Yes to the question.
// Every stored estimate is one whole save: one header, route points and cargoes numbered
// from 1 without gaps, nothing doubled, nothing lost.

#include <gtest/gtest.h>

#include <filesystem>

#include "support.h"
#include "windows/model/cargo_ld.h"
#include "windows/model/route_t.h"
#include "support/text.h"

namespace {

using namespace storage_test;

// make DIR TMP NAME GO PORT...: waits for the flag GO, then fills a new estimate through
// the Cargo window's model (the first port loads, the others discharge, a cargo of 1000
// per port) and the Route window's model, and saves it as NAME (Yes when NAME is taken).
RegisterRole make_role("make", [](const std::vector<std::string>& a) {
    Seat seat(a[0], a[1]);
    seat.ui.sleep_share = 0.005;
    seat.ui.default_yes_no = data::Answer::yes;
    if (!seat.est.create_tmpdbf() || !seat.est.new_voy(false)) return 2;
    windows::car_ld cargo(seat.est);
    cargo.refresh_list(true);
    for (size_t i = 4; i < a.size(); ++i) {
        if (i > 4) cargo.add_port();
        cargo.set_port(padded(testsupport::cat("P", i), 4), a[i]);
        cargo.valid_qty(1000.0 * static_cast<double>(i - 3));
    }
    cargo.set_cargo("CRG1", "CARGO " + a[2].substr(0, 5));
    cargo.valid_cqty(1000);
    windows::route_t route(seat.est);
    route.refresh_list(true);
    route.route().select(1);
    route.route().valid_dist(500);
    if (!wait_for_flag(a[3])) return 3;
    seat.picker.answers = {"    " + a[2]};
    return seat.store.save_voy("SAVE_AS") ? 0 : 4;
});

std::vector<std::string> names(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.name);
    return out;
}

std::string code_of(const std::map<std::string, std::string>& headers, const std::string& name) {
    for (const auto& [code, n] : headers)
        if (n == name) return code;
    return "";
}

void expect_whole(const std::string& dir, const std::string& code, const std::vector<std::string>& ports,
                  const std::string& cargo) {
    const auto points = stored_lines(dir, "estpww.dbf", code);
    EXPECT_EQ(names(points), ports);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].num_point, static_cast<int>(i) + 1);
        EXPECT_EQ(points[i].qty, 1000.0 * static_cast<double>(i + 1));
    }
    const auto cargoes = stored_lines(dir, "estcww.dbf", code);
    ASSERT_EQ(cargoes.size(), 1u);
    EXPECT_EQ(cargoes[0].name, cargo);
    EXPECT_EQ(cargoes[0].num_point, 1);
}

TEST(WindowSeats, TwoSeatsSaveTheirOwnThenOneOverTheOthersAfterYes) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kovran-window-seats-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "CLASS");
    fs::create_directories(dir / "tmpA");
    fs::create_directories(dir / "tmpB");
    const std::string data = (dir / "CLASS").string(), go = (dir / "go").string();
    make_data_dir(data);

    const int a = start_seat("make", {data, (dir / "tmpA").string(), "ALPHA VOYAGE", go, "ROTTERDAM", "HAMBURG"});
    const int b = start_seat("make", {data, (dir / "tmpB").string(), "BRAVO VOYAGE", go, "SANTOS", "QINGDAO", "BUSAN"});
    raise_flag(go);  // both save at the same moment
    EXPECT_EQ(wait_seat_for(a, 60), 0);
    EXPECT_EQ(wait_seat_for(b, 60), 0);
    auto headers = stored_headers(data);
    ASSERT_EQ(headers.size(), 2u);
    const std::string alpha = code_of(headers, "ALPHA VOYAGE"), bravo = code_of(headers, "BRAVO VOYAGE");
    ASSERT_FALSE(alpha.empty());
    ASSERT_FALSE(bravo.empty());
    expect_whole(data, alpha, {"ROTTERDAM", "HAMBURG"}, "CARGO ALPHA");
    expect_whole(data, bravo, {"SANTOS", "QINGDAO", "BUSAN"}, "CARGO BRAVO");

    // The second seat saves over the first's estimate: asked, it answers Yes.
    const int c = start_seat("make", {data, (dir / "tmpB").string(), "ALPHA VOYAGE", go, "SANTOS", "QINGDAO", "BUSAN"});
    EXPECT_EQ(wait_seat_for(c, 60), 0);
    headers = stored_headers(data);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(code_of(headers, "ALPHA VOYAGE"), alpha);
    expect_whole(data, alpha, {"SANTOS", "QINGDAO", "BUSAN"}, "CARGO ALPHA");
    expect_whole(data, bravo, {"SANTOS", "QINGDAO", "BUSAN"}, "CARGO BRAVO");
    fs::remove_all(dir);
}

}  // namespace
