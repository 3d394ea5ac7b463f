// The current estimate: its working tables, starting a new estimate, and the notices that
// keep the open windows current.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "estimate/estimate_fixture.h"
#include "estimate/layouts.h"
#include "support/seats.h"

namespace {

using namespace testing_support;
using estimate::Listener;
using estimate::Refresh;
using engine::Value;

std::vector<estimate::Record> rows(engine::Table& t) {
    std::vector<estimate::Record> out;
    for (auto st = t.go_top(); st && !t.eof(); st = t.skip(1)) out.push_back(*estimate::Record::from_table(t));
    return out;
}

void append_point(engine::Table& t, int num, const std::string& stat, const std::string& port) {
    ASSERT_TRUE(t.append_blank());
    ASSERT_TRUE(t.replace({{"num_point", Value(double(num))}, {"stat", Value(stat)}, {"cport", Value(port)}}));
}

TEST(CurrentEstimate, AFreshStartHoldsOneLoadPortAndOneEmptyCargo) {
    for (bool days_mode : {false, true}) {
        SCOPED_TRACE(days_mode ? "days mode" : "calendar mode");
        Installation inst;
        Seat seat(inst);
        seat.ctx.settings.spr_isroefix = days_mode;
        std::string caption;
        seat.est->on_caption([&](const std::string& c) { caption = c; });
        seat.start();
        auto& est = *seat.est;

        auto points = rows(est.tmp_est());
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].number("num_point"), 1);
        EXPECT_EQ(util::trim(points[0].text("stat")), "L");
        EXPECT_EQ(util::trim(points[0].text("mport")), "");
        auto cargoes = rows(est.tmp_cargo());
        ASSERT_EQ(cargoes.size(), 1u);
        EXPECT_EQ(cargoes[0].number("num_point"), 1);
        EXPECT_EQ(util::trim(cargoes[0].text("ccarg")), "");

        EXPECT_EQ(est.voy.text("z_cal_ds"), days_mode ? "D" : "C");
        EXPECT_EQ(util::trim(est.voy.text("z_vessel")), "");
        EXPECT_EQ(est.voy.number("z_sl1"), 0);
        EXPECT_TRUE(est.voy.datetime("z_start").empty());
        EXPECT_TRUE(est.voy.has("extraseads"));
        EXPECT_EQ(est.mkod_est, "");
        EXPECT_EQ(est.mname_est, "NEW VOYAGE");
        EXPECT_EQ(caption, "Kovran  <<NEW VOYAGE>>");
        EXPECT_EQ(est.caption(), caption);
        EXPECT_TRUE(seat.ui.messages.empty());
        // Both tables are in the temporary directory under the stems of the time of day.
        EXPECT_EQ(est.est_file().size(), 8u);
        EXPECT_EQ(est.est_file()[0], 'E');
        EXPECT_EQ(est.est_cargo(), "C" + est.est_file().substr(1));
        EXPECT_TRUE(std::filesystem::exists(est.working_path(est.est_file())));
    }
}

TEST(CurrentEstimate, NewFromALongerRouteAsksAndNoKeepsEverything) {
    Installation inst;
    Seat seat(inst);
    seat.start();
    auto& est = *seat.est;
    append_point(est.tmp_est(), 2, "D", "ANTWERP");
    est.voy.set("z_vessel", Value(std::string("OCEAN STAR")));
    est.mkod_est = std::string("\x10\x10\x10\x11");
    est.mname_est = "STORED ONE";

    seat.ui.answers = {data::Answer::no};
    EXPECT_FALSE(est.new_voy(true));
    ASSERT_EQ(seat.ui.messages.size(), 1u);
    EXPECT_EQ(seat.ui.messages[0].text, "Clear Details Of Current Voyage ?");
    EXPECT_EQ(seat.ui.messages[0].title, "Brinmoor");
    EXPECT_EQ(seat.ui.messages[0].icon, data::Icon::question);
    EXPECT_EQ(rows(est.tmp_est()).size(), 2u);
    EXPECT_EQ(est.voy.text("z_vessel"), "OCEAN STAR");
    EXPECT_EQ(est.mkod_est, std::string("\x10\x10\x10\x11"));
    EXPECT_EQ(est.mname_est, "STORED ONE");

    // Yes clears it, and the stored estimate's code is forgotten.
    seat.ui.answers = {data::Answer::yes};
    EXPECT_TRUE(est.new_voy(true));
    EXPECT_EQ(rows(est.tmp_est()).size(), 1u);
    EXPECT_EQ(util::trim(est.voy.text("z_vessel")), "");
    EXPECT_EQ(est.mkod_est, "");
    EXPECT_EQ(est.mname_est, "NEW VOYAGE");
    EXPECT_EQ(est.caption(), "Kovran  <<NEW VOYAGE>>");
}

TEST(CurrentEstimate, ARouteOfOnePointIsClearedWithoutAQuestion) {
    Installation inst;
    Seat seat(inst);
    seat.start();
    auto& est = *seat.est;
    auto& cargo = est.tmp_cargo();
    ASSERT_TRUE(cargo.go_top());
    ASSERT_TRUE(cargo.replace({{"ccarg", Value(std::string("WHEAT"))}, {"cqty", Value(25000.0)}}));
    ASSERT_TRUE(cargo.append_blank());
    ASSERT_TRUE(cargo.replace("num_point", Value(2.0)));

    EXPECT_TRUE(est.new_voy(true));
    EXPECT_TRUE(seat.ui.messages.empty());
    auto cargoes = rows(cargo);
    ASSERT_EQ(cargoes.size(), 1u);
    EXPECT_EQ(util::trim(cargoes[0].text("ccarg")), "");
    EXPECT_EQ(cargoes[0].number("cqty"), 0);
}

TEST(CurrentEstimate, RefreshTellsTheListsOnlyOnAFullRefresh) {
    Installation inst;
    Seat seat(inst);
    seat.start();
    auto& est = *seat.est;
    std::vector<std::string> heard;
    int captions = 0;
    est.on_caption([&](const std::string&) { ++captions; });
    const int lists = est.subscribe(Listener::lists, [&](Refresh) { heard.push_back("route"); });
    est.subscribe(Listener::results, [&](Refresh r) { heard.push_back(r == Refresh::res ? "results:RES" : "results:ALL"); });
    est.subscribe(Listener::rates, [&](Refresh) { heard.push_back("rates"); });

    struct Case {
        std::string what;
        std::vector<std::string> expect;
        int captions;
    };
    const Case cases[] = {
        {"RES", {"results:RES"}, 0},
        {"ALL", {"route", "results:ALL"}, 1},
        {"", {"route", "results:ALL"}, 1},  // anything but "RES" is a full refresh
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        heard.clear();
        captions = 0;
        est.refresh_win(k.what);
        EXPECT_EQ(heard, k.expect);
        EXPECT_EQ(captions, k.captions);
    }
    heard.clear();
    est.refresh_win();  // no argument: everything
    EXPECT_EQ(heard, (std::vector<std::string>{"route", "results:ALL"}));

    // A window that closed hears nothing more; the caption shows the name without its blanks.
    est.unsubscribe(lists);
    heard.clear();
    est.mname_est = "OCEAN STAR <wheat> SANTOS-ANTWERP    ";
    est.refresh_win("ALL");
    EXPECT_EQ(heard, (std::vector<std::string>{"results:ALL"}));
    EXPECT_EQ(est.caption(), "Kovran  <<OCEAN STAR <wheat> SANTOS-ANTWERP>>");
    est.rates_changed();
    EXPECT_EQ(heard.back(), "rates");
}

TEST(CurrentEstimate, TwoSeatsStartingInTheSameHundredthKeepTheirOwnTables) {
    Installation inst;
    Seat first(inst), second(inst);
    first.est->name_tmp = [] { return std::string("3780525"); };
    second.est->name_tmp = [] { return std::string("3780525"); };
    first.start();
    append_point(first.est->tmp_est(), 2, "D", "ANTWERP");

    second.start();
    EXPECT_EQ(first.est->est_file(), "E3780525");
    EXPECT_NE(second.est->est_file(), first.est->est_file());
    EXPECT_NE(second.est->est_cargo(), first.est->est_cargo());
    EXPECT_EQ(second.est->est_cargo(), "C" + second.est->est_file().substr(1));
    // The first seat's route is untouched by the second seat's start.
    auto points = rows(first.est->tmp_est());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(util::trim(points[1].text("cport")), "ANTWERP");
    EXPECT_EQ(rows(second.est->tmp_est()).size(), 1u);
}

TEST(CurrentEstimate, AStrayFileOfOnlyOneKindAlsoMovesTheName) {
    // A cargo table left by a seat that was killed blocks its stem as much as a pair does.
    Installation inst;
    Seat seat(inst);
    seat.est->name_tmp = [] { return std::string("9999999"); };
    { std::ofstream(inst.tmp_dir / "C9999999.DBF") << "left over"; }
    seat.start();
    EXPECT_EQ(seat.est->est_file(), "E0000000");  // the stem wraps past the last hundredth
    std::ifstream in(inst.tmp_dir / "C9999999.DBF");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "left over");
}

TEST(CurrentEstimate, WorkingTablesGoWithTheEstimateAndAMissingDirectoryIsReported) {
    Installation inst;
    std::string est_path, cargo_path;
    {
        Seat seat(inst);
        seat.start();
        est_path = seat.est->working_path(seat.est->est_file());
        cargo_path = seat.est->working_path(seat.est->est_cargo());
        EXPECT_TRUE(std::filesystem::exists(est_path));
    }
    EXPECT_FALSE(std::filesystem::exists(est_path));
    EXPECT_FALSE(std::filesystem::exists(cargo_path));
    EXPECT_TRUE(std::filesystem::is_empty(inst.tmp_dir));

    Seat seat(inst);
    seat.ctx.settings.dir_tmp = (inst.root / "NO_SUCH_DIR").string();
    auto st = seat.est->create_tmpdbf();
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("NO_SUCH_DIR"), std::string::npos) << st.message();
    EXPECT_FALSE(seat.est->has_tables());
    EXPECT_FALSE(seat.est->new_voy(false));
}

#ifdef __linux__
// A directory in which no file can be made: read-only to its owner and, for root (whom
// permissions do not stop), immutable where the file system allows it. Put back as it was.
class UnwritableDir {
public:
    explicit UnwritableDir(const std::filesystem::path& p) : path(p) {
        namespace fs = std::filesystem;
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        if (::geteuid() == 0) immutable_ = set_immutable(true);
    }
    ~UnwritableDir() {
        if (immutable_) set_immutable(false);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    }
    // Whether a file really cannot be made in it here.
    bool holds() const {
        const std::filesystem::path probe = path / "probe";
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }
    const std::filesystem::path path;

private:
    bool set_immutable(bool on) const {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    bool immutable_ = false;
};

// A temporary directory in which no table can be made: the failure says where and why
// (not that every name was taken), and the estimate has no working tables.
TEST(CurrentEstimate, WorkingTablesThatCannotBeMadeAreReportedWithTheDirectory) {
    Installation inst;
    UnwritableDir tmp(inst.root / "LOCKED");
    if (!tmp.holds()) GTEST_SKIP() << "no way to make a directory unwritable here";
    Seat seat(inst);
    seat.ctx.settings.dir_tmp = tmp.path.string();
    auto st = seat.est->create_tmpdbf();
    EXPECT_FALSE(st);
    EXPECT_EQ(st.message().rfind("The working tables cannot be created in " + tmp.path.string() + ": ", 0), 0u)
        << st.message();
    EXPECT_FALSE(seat.est->has_tables());
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
}
#endif

TEST(CurrentEstimate, AnOldHeadersTableGetsTheExtraSeaDays) {
    // A headers table of an earlier version: no extra sea days, and no running cost (a
    // field that only the upgrades at start would add).
    Installation inst;
    auto fields = estimate::voy_fields();
    std::erase_if(fields, [](const engine::FieldDef& f) { return f.name == "extraseads" || f.name == "run"; });
    std::filesystem::remove(inst.path("estvww.dbf"));
    std::filesystem::remove(inst.data_dir / "estvww.cdx");
    std::filesystem::remove(inst.data_dir / "ESTVWW.CDX");
    ASSERT_TRUE(engine::Table::create(inst.path("estvww.dbf"), fields));
    inst.add("estvww.dbf", {{"kod_est", std::string("\x10\x10\x10\x10")}, {"name_est", std::string("OLD ONE")},
                            {"dem", 1500.0}});

    Seat seat(inst);
    seat.start();
    EXPECT_TRUE(seat.est->voy.has("extraseads"));
    EXPECT_EQ(seat.est->voy.number("dem"), 0);
    // The header keeps every field of today's layout: a running cost typed for the new
    // estimate is held, not dropped because the stored table lacks the field.
    EXPECT_TRUE(seat.est->voy.set("run", Value(5400.0)));
    EXPECT_EQ(seat.est->voy.number("run"), 5400);
    EXPECT_TRUE(seat.ui.messages.empty());
    auto stored = inst.records("estvww.dbf");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].has("run"));
    EXPECT_TRUE(stored[0].has("extraseads"));
    EXPECT_EQ(stored[0].number("extraseads"), 0);
    EXPECT_EQ(stored[0].number("dem"), 1500);
    EXPECT_EQ(util::trim(stored[0].text("name_est")), "OLD ONE");
}

TEST(Record, CopiesFieldByFieldByName) {
    // A stored table of another version: one field fewer, one more, names in other case.
    Installation inst;
    const std::string path = (inst.tmp_dir / "OTHER.DBF").string();
    ASSERT_TRUE(engine::Table::create(path, {{"KOD_EST", 'C', 4, 0}, {"Z_SL1", 'N', 5, 1}, {"later", 'C', 5, 0}}));
    auto t = engine::Table::open(path);
    ASSERT_TRUE(t);
    ASSERT_TRUE((*t)->append_blank());

    estimate::Record voy(estimate::voy_fields());
    voy.set("kod_est", Value(std::string("\x10\x11\x12\x13")));
    voy.set("z_sl1", Value(13.5));
    voy.set("z_sb1", Value(14.0));
    // A misspelt field is a programming error the tests catch: it stops the program (a
    // Release build refuses it instead).
#ifdef KOVRAN_CHECKS
    EXPECT_DEATH((void)voy.set("no_such", Value(1.0)), "no field no_such");
    EXPECT_DEATH((void)voy.number("z_sl"), "no field z_sl");
#else
    EXPECT_FALSE(voy.set("no_such", Value(1.0)));
#endif
    ASSERT_TRUE(voy.write_to(**t));
    auto back = estimate::Record::from_table(**t);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text("kod_est"), std::string("\x10\x11\x12\x13"));
    EXPECT_EQ(back->number("Z_SL1"), 13.5);
    EXPECT_FALSE(back->has("z_sb1"));

    estimate::Record copy(estimate::voy_fields());
    copy.set("z_sb1", Value(12.0));
    copy.assign_from(*back);
    EXPECT_EQ(copy.number("z_sl1"), 13.5);
    EXPECT_EQ(copy.number("z_sb1"), 12);  // not in the other table: kept
    EXPECT_FALSE(copy.has("later"));
    ASSERT_TRUE((*t)->close());
}

// Two seats as two processes on one installation; the other seat is this binary run again:
//   1. the other seat starts with the stem 3780525, adds a port to its route and says so;
//   2. this seat starts in the same hundredth (the same stem) and must take another name;
//   3. the other seat is told to look again: its route must be as it left it.
testsupport::RegisterRole same_hundredth("same-hundredth", [](const std::vector<std::string>& a) {
    const std::filesystem::path root = a.at(0);
    Installation inst(Installation::Existing{root});
    Seat seat(inst);
    seat.est->name_tmp = [] { return std::string("3780525"); };
    if (!seat.est->create_tmpdbf() || !seat.est->new_voy(false)) return 2;
    if (seat.est->est_file() != "E3780525") return 3;
    auto& t = seat.est->tmp_est();
    if (!t.append_blank() ||
        !t.replace({{"num_point", Value(2.0)}, {"stat", Value(std::string("D"))}, {"cport", Value(std::string("ANTWERP"))}}))
        return 4;
    testsupport::raise_flag((root / "ready").string());
    if (!testsupport::wait_for_flag((root / "go").string())) return 5;
    auto points = rows(t);
    if (points.size() != 2u) return 6;
    return util::trim(points[1].text("cport")) == "ANTWERP" ? 0 : 7;
});

TEST(CurrentEstimateSeats, TwoProcessesInTheSameHundredth) {
    Installation inst;
    testsupport::Seat other("same-hundredth", {inst.root.string()});
    const bool ready = testsupport::wait_for_flag((inst.root / "ready").string(), 30);
    if (ready) {
        Seat seat(inst);
        seat.est->name_tmp = [] { return std::string("3780525"); };
        seat.start();
        EXPECT_NE(seat.est->est_file(), "E3780525");
        EXPECT_EQ(rows(seat.est->tmp_est()).size(), 1u);
    }
    testsupport::raise_flag((inst.root / "go").string());
    const int rc = other.wait();
    ASSERT_TRUE(ready) << "the other seat did not start (it ended with " << rc << ")";
    // 2: it could not start; 3: it did not get the stem; 4: its point was not written;
    // 5: it was never told to look again; 6, 7: its route was not as it left it.
    EXPECT_EQ(rc, 0);
}

}  // namespace
