// A table written by the engine, read back by a third-party reader (the npm package
// dbffile, run by node): the same fields, the same values. Exits 77 (skipped) where node
// or the package is not installed.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/table.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Kept apart from main's other results: 0 for a match, 1 for a failure, 2 for a missing argument.
constexpr int kSkipped = 77;

// The result is always false, so a caller can report and give up in one expression.
bool fail(const std::string& what) {
    std::cerr << "FAILED: " << what << "\n";
    return false;
}

// Adds the rows in array order, which is the order the expected output lists them in, and stops at
// the first step that fails.
bool write_fixture(const std::string& path) {
    const std::vector<engine::FieldDef> fields = {
        {"name", 'C', 20, 0}, {"qty", 'N', 10, 3}, {"dist", 'N', 5, 0}, {"rate", 'F', 12, 4},
        {"arrived", 'D', 8, 0}, {"departed", 'T', 8, 0}, {"laden", 'L', 1, 0}, {"points", 'I', 4, 0},
    };
    if (!engine::Table::create(path, fields, {{"name", "name", ""}})) return fail("create");
    auto t = engine::Table::open(path);
    if (!t) return fail("open: " + t.status().message());
    struct Row {
        const char* name;
        double qty;
        double dist;
        double rate;
        engine::Date arrived;
        engine::DateTime departed;
        bool laden;
        int32_t points;
    };
    const engine::Date d1 = engine::Date::from_ymd(2024, 2, 29), d2 = engine::Date::from_ymd(1999, 12, 31);
    // The values sit at the edges of their fields: 999999.999 fills all ten places of qty, 99999
    // all five of dist, and points ends at the int32_t maximum. A DateTime pairs a day number with
    // milliseconds since midnight, so 13:45 is (13 * 3600 + 45 * 60) * 1000 = 49500000.
    const Row rows[] = {
        {"\xCC\xCE\xD1\xCA\xC2\xC0", 12.5, 4850, 1.0160, d1, {d1.jdn, (13 * 3600 + 45 * 60) * 1000}, true, 7},
        {"ROTTERDAM", -0.125, 0, -2.5, d2, {d2.jdn, (23 * 3600 + 59 * 60 + 59) * 1000}, false, -3},
        {"DELETED", 1, 1, 1, d1, {d1.jdn, 0}, true, 1},
        {"SANTOS", 999999.999, 99999, 1234567.0625, d1, {d1.jdn + 1, 0}, false, 2147483647},
    };
    for (const auto& r : rows) {
        // Each step runs only if the one before succeeded, so st ends up holding the first
        // failure.
        engine::Status st = (*t)->append_blank();
        if (st)
            st = (*t)->replace({{"name", engine::Value(r.name)}, {"qty", engine::Value(r.qty)},
                                {"dist", engine::Value(r.dist)}, {"rate", engine::Value(r.rate)},
                                {"arrived", engine::Value(r.arrived)}, {"departed", engine::Value(r.departed)},
                                {"laden", engine::Value(r.laden)}, {"points", engine::Value(r.points)}});
        // A deleted record still counts in the table: the expected header says 4, yet only three
        // rows follow it.
        if (st && std::string(r.name) == "DELETED") st = (*t)->delete_record();
        if (!st) return fail("write: " + st.message());
    }
    // The table is closed before the reader opens the file, and a failed close fails the fixture.
    return (*t)->close().is_ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: third_party_reader NODE_DIR\n";
        return 2;
    }
    const std::string node_dir = argv[1];
    if (testsupport::run_shell("node --version >/dev/null 2>&1").rc != 0 ||
        !fs::exists(fs::path(node_dir) / "node_modules" / "dbffile")) {
        std::cout << "node or the dbffile package is not installed: skipped\n";
        return kSkipped;
    }
    const testsupport::TempDir dir("reader");
    const std::string table = dir.file("fixture.dbf");
    bool ok = write_fixture(table);
    std::string out;
    if (ok) {
        // TZ=UTC keeps the printed times independent of the machine's zone. Stderr is merged into
        // the output, so a refusal carries the reader's own message, but a stray warning would
        // also break the comparison.
        const testsupport::Ran read =
            testsupport::run_shell("cd '" + node_dir + "' && TZ=UTC node read_dbf.js '" + table + "' 2>&1");
        out = read.out;
        if (read.rc != 0) ok = fail("the reader refused the table: " + out);
    }
    // Compared byte for byte, so key order and number form matter: 1.0160 comes back as 1.016. The
    // first name goes in as six single bytes and comes back as UTF-8, two bytes a letter.
    const std::string expected =
        "{\"version\":48,\"count\":4,\"fields\":[[\"name\",\"C\",20,0],[\"qty\",\"N\",10,3],[\"dist\",\"N\",5,0],"
        "[\"rate\",\"F\",12,4],[\"arrived\",\"D\",8,0],[\"departed\",\"T\",8,0],[\"laden\",\"L\",1,0],"
        "[\"points\",\"I\",4,0]]}\n"
        "{\"name\":\"\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90\",\"qty\":12.5,\"dist\":4850,\"rate\":1.016,"
        "\"arrived\":\"2024-02-29T00:00:00.000Z\",\"departed\":\"2024-02-29T13:45:00.000Z\",\"laden\":true,"
        "\"points\":7}\n"
        "{\"name\":\"ROTTERDAM\",\"qty\":-0.125,\"dist\":0,\"rate\":-2.5,\"arrived\":\"1999-12-31T00:00:00.000Z\","
        "\"departed\":\"1999-12-31T23:59:59.000Z\",\"laden\":false,\"points\":-3}\n"
        "{\"name\":\"SANTOS\",\"qty\":999999.999,\"dist\":99999,\"rate\":1234567.0625,"
        "\"arrived\":\"2024-02-29T00:00:00.000Z\",\"departed\":\"2024-03-01T00:00:00.000Z\",\"laden\":false,"
        "\"points\":2147483647}\n";
    if (ok && out != expected) ok = fail("the reader saw\n" + out + "where the engine wrote\n" + expected);
    if (ok) std::cout << "the third-party reader read what the engine wrote\n";
    return ok ? 0 : 1;
}
