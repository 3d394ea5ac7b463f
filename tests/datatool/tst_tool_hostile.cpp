// kovran-data in a hostile data directory: table names that reach outside it, work files
// left behind, links planted under their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "datatool/commands.h"
#include "tool_run.h"
#include "engine/table.h"
#include "faultfs.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;


}  // namespace

// Three of the names tried below lead to tables that really exist, outside.dbf and sub/inner.dbf,
// so a refusal comes from the form of the name and not from a missing file.
TEST(TableArgument, NamesATableOfTheDirectoryAndNothingElse) {
    TempDir top;
    const std::string data = top.file("CLASS");
    ASSERT_EQ(tool({"init", data}).rc, 0);
    fs::create_directories(top.file("CLASS/sub"));
    ASSERT_TRUE(engine::Table::create(top.file("outside.dbf"), {{"x", 'C', 5, 0}}));
    ASSERT_TRUE(engine::Table::create(top.file("CLASS/sub/inner.dbf"), {{"x", 'C', 5, 0}}));
    // One name for each way out of the directory: a parent step, an absolute path, a subdirectory,
    // a bare "..", and a backslash, which Linux itself would take as an ordinary character of a
    // file name.
    for (const std::string& name : {std::string("../outside"), top.file("outside"), std::string("sub/inner"),
                                    std::string(".."), std::string("sub\\inner")}) {
        for (const char* command : {"export", "pack", "reindex"}) {
            ToolRun r = tool({command, data, name});
            EXPECT_EQ(r.rc, 1) << command << " " << name << ": " << r.out;
            // The message is checked beside the code because other failures end with 1 too; only
            // the text shows that the name was what stopped the command.
            EXPECT_NE(r.err.find("is not a table name"), std::string::npos) << command << " " << name << ": " << r.err;
        }
        // The CSV fits outside.dbf, whose one column is x, so an accepted name would add a row
        // there and the count of 0 below would no longer hold.
        ToolRun imp = tool({"import", data, name, "-"}, "x\nA\n");
        EXPECT_EQ(imp.rc, 1) << name;
    }
    auto outside = engine::Table::open(top.file("outside.dbf"));
    ASSERT_TRUE(outside);
    EXPECT_EQ((*outside)->record_count(), 0u);
    // A plain name still works in the same directory, so the refusals above are not the tool
    // refusing whatever it is given.
    EXPECT_EQ(tool({"export", data, "ports"}).rc, 0);
}

// One run of check meets four cases at once: a leftover under a fixed name, one under the name
// engine::work_file_path gives, a work file still locked, and a symbolic link. The first, second
// and fourth must go, the third must stay.
TEST(CheckWorkFiles, LeftoversGoLinksGoWithoutTouchingTheirTargetsAndAHeldOneStays) {
    TempDir dir;
    ASSERT_EQ(tool({"init", dir.path()}).rc, 0);
    enginetest::write_bytes(dir.file("ports.dbf.new"), "half a pack of an earlier version");
    const std::string left = engine::work_file_path(dir.file("cargo.dbf"));
    enginetest::write_bytes(left, "half a structure change");
    const std::string held = engine::work_file_path(dir.file("terms.dbf"));
    auto holder = engine::FileSystem::os().create_new(held);
    ASSERT_TRUE(holder);
    // The lock is what marks this work file as in use. It covers one byte far beyond the end of
    // the empty file, which file locks allow, and it lasts as long as `holder`, so `holder` must
    // outlive the check.
    ASSERT_TRUE((*holder)->lock(0x80000000ull, 1, engine::LockKind::exclusive, false));
    enginetest::write_bytes(dir.file("victim.txt"), "precious");
    // The link bears the name of a work file but points at a real file with content: removing it
    // must unlink the link and leave what it points to.
    fs::create_symlink(dir.file("victim.txt"), dir.file("shipfile.dbf.new"));

    ToolRun r = tool({"check", dir.path()});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("removed  ports.dbf.new: a work file left over by an interrupted change"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("removed  " + fs::path(left).filename().string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("removed  shipfile.dbf.new: not a file the program makes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("note     " + fs::path(held).filename().string() + ": a work file of a change under way"),
              std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir.file("ports.dbf.new")));
    EXPECT_FALSE(fs::exists(left));
    // symlink_status looks at the link itself. A plain exists follows it, and would report a link
    // left dangling as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("shipfile.dbf.new"))));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_EQ(enginetest::read_bytes(dir.file("victim.txt")), "precious");
}

namespace {

// A seat in a process of its own that stops (SIGSTOP) in the middle of an append, holding
// the table's write byte, as a seat frozen by a debugger or hung on a dead share does.
pid_t frozen_appender(const std::string& table) {
    // The child becomes the seat and the parent gets its pid. The caller must end it with SIGKILL,
    // which works on a stopped process too, and then reap it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        enginetest::FaultFs fs(0, enginetest::FaultFs::Mode::fail);
        // The hook runs inside the append at its first write call, when the engine already holds
        // the write byte. The process stops itself there, so the lock stays held with no timing
        // involved.
        fs.before = [](const enginetest::FaultFs::Call& c) {
            if (c.kind == enginetest::FaultFs::Call::Kind::write) ::raise(SIGSTOP);
        };
        engine::OpenOptions o;
        o.fs = &fs;
        auto t = engine::Table::open(table, o);
        if (t) (void)(*t)->append_blank();
        ::_exit(0);
    }
    // WUNTRACED makes waitpid return when the child stops; without it the parent would wait for an
    // exit that does not come. A child that could not open the table exits instead, and the check
    // below reports that.
    int st = 0;
    ::waitpid(pid, &st, WUNTRACED);
    EXPECT_TRUE(WIFSTOPPED(st)) << "the seat must be stopped holding the write byte";
    return pid;
}

}  // namespace

TEST(FrozenSeat, ReadsAndWritesGiveUpWhenTheCallersWaitRunsOut) {
    TempDir dir;
    ASSERT_EQ(tool({"init", dir.path()}).rc, 0);
    ASSERT_EQ(tool({"import", dir.path(), "ports", "-"}, "kod_port,name_port\nA,ALPHA\n").rc, 0) ;
    const pid_t seat = frozen_appender(dir.file("ports.dbf"));
    // Were a wait unbounded, the test would hang here: the alarm ends it instead.
    ::alarm(60);
    // Even a reader has to give up here: the export waits its one second for the stopped seat,
    // then fails and names the cause.
    ToolRun exp = tool({"--wait", "1", "export", dir.path(), "ports"});
    EXPECT_EQ(exp.rc, 1) << exp.out;
    EXPECT_NE(exp.err.find("held by another seat"), std::string::npos) << exp.err;
    ToolRun imp = tool({"--wait", "0.5", "import", dir.path(), "ports", "-"}, "kod_port,name_port\nB,BETA\n");
    EXPECT_EQ(imp.rc, 1);
    // A table that cannot be looked at in time counts as busy, not as damaged; a false DAMAGED
    // would send the user to recover a table that only has a slow neighbour.
    ToolRun chk = tool({"--wait", "0.5", "check", dir.path()});
    EXPECT_NE(chk.out.find("BUSY     ports.dbf"), std::string::npos) << chk.out;
    EXPECT_EQ(chk.out.find("DAMAGED  ports.dbf"), std::string::npos) << chk.out;
    ::alarm(0);
    ::kill(seat, SIGKILL);
    ::waitpid(seat, nullptr, 0);
    // The kernel drops a process's locks when it dies, so once the seat is killed and reaped the
    // export gets through without a --wait.
    ToolRun after = tool({"export", dir.path(), "ports"});
    EXPECT_EQ(after.rc, 0) << after.err;
    EXPECT_NE(after.out.find("ALPHA"), std::string::npos);
}

TEST(DamagedTables, CheckSaysHowToTakeBackHiddenRecordsAndExportNamesTheBadField) {
    TempDir dir;
    ASSERT_EQ(tool({"init", dir.path()}).rc, 0);
    ASSERT_EQ(tool({"import", dir.path(), "ports", "-"}, "kod_port,name_port\nA,ALPHA\nB,BETA\nC,GAMMA\n").rc, 0);
    std::string b = enginetest::read_bytes(dir.file("ports.dbf"));
    // Bytes 4 to 7 of a DBF header hold the record count, lowest byte first. With 3 records only
    // byte 4 is set, so clearing it alone makes the count 0 while the rows stay in the file.
    b[4] = 0;  // the count: 0 of 3
    enginetest::write_bytes(dir.file("ports.dbf"), b);
    ToolRun chk = tool({"check", dir.path()});
    EXPECT_EQ(chk.rc, 1);
    EXPECT_NE(chk.out.find("DAMAGED  ports.dbf"), std::string::npos) << chk.out;
    EXPECT_NE(chk.out.find("3 more after them"), std::string::npos) << chk.out;
    EXPECT_NE(chk.out.find("kovran-data recover " + dir.path().string() + " ports"), std::string::npos) << chk.out;
    // An append placed by the count of 0 would land on the three hidden rows, so the import has to
    // be refused until recover has put the count right.
    EXPECT_EQ(tool({"import", dir.path(), "ports", "-"}, "kod_port,name_port\nD,DELTA\n").rc, 1);
    ToolRun rec = tool({"recover", dir.path(), "ports"});
    EXPECT_EQ(rec.rc, 0) << rec.err;
    EXPECT_NE(rec.out.find("recovered ports.dbf: 3 records, 3 taken back"), std::string::npos) << rec.out;
    EXPECT_EQ(tool({"check", dir.path()}).rc, 0);
    ToolRun exp = tool({"export", dir.path(), "ports"});
    EXPECT_NE(exp.out.find("GAMMA"), std::string::npos) << exp.out;

    // A number field with bytes that are no number: named, and nothing raw reaches the CSV.
    ASSERT_EQ(tool({"import", dir.path(), "distport", "-"}, "kodp1,kodp2,distance\nA,B,12\nA,C,13\n").rc, 0);
    std::string d = enginetest::read_bytes(dir.file("distport.dbf"));
    // Counted from the end of the file: one end mark after the last record, then the five bytes of
    // distance, the last field of the record.
    const size_t at = d.size() - 1 - 5;  // the last record's distance, N5
    // The length 5 is needed because the bytes include zeros. Without it the string would end at
    // the first zero, one byte would replace five, and the file would shrink by four.
    d.replace(at, 5, std::string("\xFF\x00\xFF\x00\xFF", 5));
    enginetest::write_bytes(dir.file("distport.dbf"), d);
    ToolRun bad = tool({"export", dir.path(), "distport"});
    EXPECT_EQ(bad.rc, 1);
    EXPECT_NE(bad.err.find("distport.dbf is damaged: record 2, field distance holds"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out.find('\xFF'), std::string::npos);
    ToolRun chk2 = tool({"check", dir.path()});
    EXPECT_NE(chk2.out.find("DAMAGED  distport.dbf: table " + dir.file("distport.dbf") + " is damaged: record 2, field distance"), std::string::npos) << chk2.out;
}

TEST(BadValues, TheEnginesRuleRefusesARowBeforeAnythingIsWritten) {
    TempDir dir;
    ASSERT_TRUE(engine::Table::create(dir.file("vals.dbf"), {{"n", 'N', 5, 0}, {"m", 'N', 8, 2}, {"d", 'D', 8, 0},
                                                             {"t", 'T', 8, 0}, {"i", 'I', 4, 0}}));
    // Width decides by the value, not by the text typed: "000012" fits N5 as 12, while "123456"
    // does not. In N 8,2, 12345.5 becomes 12345.50, exactly eight characters; 123456.5 would need
    // nine with two decimals, so it keeps one.
    struct Case {
        const char* column;
        std::string cell;
        const char* stored;  // as exported; nullptr: refused
    } cases[] = {
        {"n", "000012", "12"},
        {"n", "+7", "7"},
        {"n", "-0", "-0"},
        {"n", std::string(400, '9'), nullptr},
        {"n", "123456", nullptr},
        {"n", "1e3", nullptr},
        {"m", "1.5", "1.50"},
        {"m", "12345.5", "12345.50"},
        {"m", "123456.5", "123456.5"},
        {"m", ".-99", nullptr},
        {"d", "0000-01-01", nullptr},
        {"d", "-001-01-01", nullptr},
        {"d", "2026-02-30", nullptr},
        {"d", "2026-02-28", "2026-02-28"},
        {"t", "2026-01-01 -1:00:00", nullptr},
        {"t", "2026-01-01 10:-5:00", nullptr},
        {"t", "2026-01-01 10:00:00.-99", nullptr},
        {"t", "2026-01-01 10:05:00", "2026-01-01 10:05:00"},
        {"i", "-2147483648", "-2147483648"},
        {"i", "2147483648", nullptr},
    };
    // Each case relies on an empty table at its start. A refused case leaves it empty by itself;
    // an accepted one empties it at the end of the loop.
    for (const Case& c : cases) {
        // A good row first: a refusal of the second must leave the table without either.
        const std::string csv = c.column == std::string("n") ? "n,m\n1,\n" + c.cell + ",\n"
                                                             : std::string("n,") + c.column + "\n1,\n1," + c.cell + "\n";
        ToolRun r = tool({"import", dir.path(), "vals", "-"}, csv);
        auto t = engine::Table::open(dir.file("vals.dbf"));
        ASSERT_TRUE(t);
        if (!c.stored) {
            EXPECT_EQ(r.rc, 1) << c.column << "=" << c.cell << ": " << r.out;
            EXPECT_NE(r.err.find("vals.dbf, row 2 (line 3), field " + std::string(c.column)), std::string::npos)
                << c.column << "=" << c.cell << ": " << r.err;
            EXPECT_EQ((*t)->record_count(), 0u) << c.column << "=" << c.cell << ": rows were written before the refusal";
            continue;
        }
        ASSERT_EQ(r.rc, 0) << c.column << "=" << c.cell << ": " << r.err;
        ToolRun exp = tool({"export", dir.path(), "vals"});
        std::istringstream lines(exp.out);
        std::string header, first, second;
        std::getline(lines, header);
        std::getline(lines, first);
        std::getline(lines, second);
        // A plain split at commas is enough for these values, which hold no quotes or commas.
        // Starting with one empty cell keeps empty cells at either end: "1," gives "1" and "".
        auto cells = [](const std::string& row) {
            std::vector<std::string> out(1);
            for (char ch : row) {
                if (ch == ',') out.emplace_back();
                else if (ch != '\r') out.back().push_back(ch);
            }
            return out;
        };
        const auto names = cells(header);
        // The export has columns the CSV did not, so the cell is found by its name in the header.
        // A missing name gives names.size(), which the assertion catches before it is used as an
        // index.
        const size_t at = size_t(std::find(names.begin(), names.end(), c.column) - names.begin());
        ASSERT_LT(at, names.size());
        EXPECT_EQ(cells(second)[at], c.stored) << c.cell << ": " << exp.out;
        // The exclusive open below needs the table to itself, so this test's own shared handle has
        // to be closed first.
        ASSERT_TRUE((*t)->close());
        t = engine::Table::open(dir.file("vals.dbf"), {engine::OpenMode::exclusive});
        ASSERT_TRUE((*t)->zap());
    }
}

namespace {

// Runs `body` in a child process that sees `dir` (or the one file `path`) through a
// read-only bind mount in a mount namespace of its own, as on a read-only snapshot or
// share; what `body` returns comes back. Without the privilege for that, files without
// write permission stand in where they can (not for root, which ignores them).
std::string read_only_view(const std::string& path, const std::function<std::string()>& body) {
    // The child sends its findings back as text through the pipe, because a failed EXPECT in the
    // child would be lost to the parent's test result.
    int fds[2];
    if (::pipe(fds) != 0) return "SKIP pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        // The order matters. The private remount keeps these mounts from spreading to the rest of
        // the system; the bind turns `path` into a mount of its own; only then can a remount make
        // that one read-only, since a first bind ignores the read-only flag.
        if (::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
            ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
            report = body();
        } else if (::geteuid() != 0) {
            fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            report = body();
        } else {
            // The word SKIP at the start is the signal to the callers, which turn such a report
            // into a skipped test instead of a failed one.
            report = "SKIP no mount namespace";
        }
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    // Reading goes on until the child's end of the pipe closes, and comes before waitpid: a child
    // with a report larger than the pipe's buffer would otherwise block in write while the parent
    // waited for it.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return report;
}

}  // namespace

TEST(ReadOnlyStorage, TablesReadExportAndCheckAsReadOnlyAndWritesAreRefused) {
    TempDir top;
    const std::string data = top.file("CLASS");
    ASSERT_EQ(tool({"init", data}).rc, 0);
    ASSERT_EQ(tool({"import", data, "ports", "-"}, "kod_port,name_port\nA,ALPHA\nB,BETA\n").rc, 0);
    // An index a write never reached, as a copy of the directory may hold: rebuilt in memory.
    fs::copy_file(data + "/ports.cdx", top.file("old.cdx"));
    ASSERT_EQ(tool({"import", data, "ports", "-"}, "kod_port,name_port\nC,GAMMA\n").rc, 0);
    // The table now has three rows but its index knows only A and B.
    fs::copy_file(top.file("old.cdx"), data + "/ports.cdx", fs::copy_options::overwrite_existing);
    const std::string before = enginetest::read_bytes(data + "/ports.dbf");

    const std::string report = read_only_view(data, [&] {
        std::string r;
        ToolRun chk = tool({"check", data});
        r += "check rc=" + std::to_string(chk.rc) + "\n" + chk.out + chk.err;
        ToolRun exp = tool({"export", data, "ports"});
        r += "export rc=" + std::to_string(exp.rc) + "\n" + exp.out + exp.err;
        ToolRun imp = tool({"import", data, "ports", "-"}, "kod_port,name_port\nD,DELTA\n");
        r += "import rc=" + std::to_string(imp.rc) + "\n" + imp.err;
        auto t = engine::Table::open(data + "/ports.dbf");
        // Nothing after this can run without a table, so the report ends here and the missing
        // lines fail the checks below with the reason in the text.
        if (!t) return r + "open failed: " + t.status().message();
        r += std::string("read_only=") + ((*t)->read_only() ? "yes" : "no") + "\n";
        (void)(*t)->set_order("ports2");
        // GAMMA is absent from the old index, so finding it shows that the seek used a rebuilt
        // one, though nothing could be written to disk.
        auto found = (*t)->seek(std::string("GAMMA"));
        r += std::string("seek=") + (found && *found ? "found" : "not found") + "\n";
        r += "append: " + (*t)->append_blank().message() + "\n";
        r += "lock: " + (*t)->lock_record().message() + "\n";
        engine::OpenOptions ex;
        ex.mode = engine::OpenMode::exclusive;
        r += "exclusive: " + engine::Table::open(data + "/ports.dbf", ex).status().message() + "\n";
        return r;
    });
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_NE(report.find("check rc=0"), std::string::npos) << report;
    EXPECT_EQ(report.find("DAMAGED"), std::string::npos) << report;
    EXPECT_NE(report.find("ok       ports.dbf: 3 records (read-only"), std::string::npos) << report;
    EXPECT_NE(report.find("export rc=0\nkod_port,name_port"), std::string::npos) << report;
    EXPECT_NE(report.find("GAMMA"), std::string::npos) << report;
    EXPECT_NE(report.find("import rc=1"), std::string::npos) << report;
    EXPECT_NE(report.find("read_only=yes"), std::string::npos) << report;
    EXPECT_NE(report.find("seek=found"), std::string::npos) << report;
    EXPECT_NE(report.find("append: table " + data + "/ports.dbf is read-only"), std::string::npos) << report;
    EXPECT_NE(report.find("lock: table " + data + "/ports.dbf is read-only"), std::string::npos) << report;
    EXPECT_NE(report.find("exclusive: table " + data + "/ports.dbf is read-only"), std::string::npos) << report;
    // Compared from the parent, byte for byte: neither the refused writes nor the reads changed
    // the table's file.
    EXPECT_EQ(enginetest::read_bytes(data + "/ports.dbf"), before);
}

TEST(ReadOnlyStorage, AReadOnlyIndexAloneLetsTheTableReadAndRefusesWrites) {
    TempDir dir;
    ASSERT_EQ(tool({"init", dir.path()}).rc, 0);
    ASSERT_EQ(tool({"import", dir.path(), "ports", "-"}, "kod_port,name_port\nA,ALPHA\n").rc, 0);
    // Only the index is read-only here; the table's own file stays writable. A write must still be
    // refused, as the index could not follow it, and the message has to name ports.cdx as the
    // cause.
    const std::string report = read_only_view(dir.file("ports.cdx"), [&] {
        ToolRun exp = tool({"export", dir.path(), "ports"});
        ToolRun imp = tool({"import", dir.path(), "ports", "-"}, "kod_port,name_port\nD,DELTA\n");
        ToolRun chk = tool({"check", dir.path()});
        return "export rc=" + std::to_string(exp.rc) + "\n" + exp.out + exp.err + "import rc=" + std::to_string(imp.rc) +
               "\n" + imp.err + chk.out;
    });
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_NE(report.find("export rc=0"), std::string::npos) << report;
    EXPECT_NE(report.find("ALPHA"), std::string::npos) << report;
    EXPECT_NE(report.find("import rc=1"), std::string::npos) << report;
    EXPECT_NE(report.find("ports.cdx is read-only"), std::string::npos) << report;
    EXPECT_EQ(report.find("DAMAGED"), std::string::npos) << report;
}
