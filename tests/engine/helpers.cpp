/*
 * Opens, fills and reads back tables for the tests, turning engine errors into test failures on
 * the way.
 */
#include "helpers.h"

#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace enginetest {

std::unique_ptr<engine::Table> open_table(const std::string& path, engine::OpenMode mode, engine::FileSystem* fs) {
    engine::OpenOptions o;
    o.mode = mode;
    o.fs = fs;
    auto t = engine::Table::open(path, o);
    EXPECT_TRUE(t.is_ok()) << t.status().message();
    // EXPECT only records the failure, so the caller gets null and must check before use.
    if (!t) return nullptr;
    return std::move(*t);
}

std::vector<engine::FieldDef> distport_fields() {
    return {{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 5, 0}};
}

std::vector<engine::TagDef> distport_tags() {
    return {{"dist12", "kodp1+kodp2", ""}, {"dist21", "kodp2+kodp1", ""}};
}

// A failed ASSERT leaves this function only; the calling test goes on unless it checks for a fatal
// failure.
void add(engine::Table& t, const std::vector<std::pair<std::string, engine::Value>>& values) {
    auto s = t.append_blank();
    ASSERT_TRUE(s.is_ok()) << s.message();
    s = t.replace(values);
    ASSERT_TRUE(s.is_ok()) << s.message();
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Leaves the tag set as the order and, after a full walk, the table at eof.
std::vector<uint32_t> walk(engine::Table& t, const std::string& tag) {
    std::vector<uint32_t> out;
    EXPECT_TRUE(t.set_order(tag).is_ok());
    EXPECT_TRUE(t.go_top().is_ok());
    while (!t.eof()) {
        out.push_back(t.recno());
        auto s = t.skip(1);
        EXPECT_TRUE(s.is_ok()) << s.message();
        // After a failed skip eof may never come, so the walk stops with what it has.
        if (!s) break;
    }
    return out;
}

}  // namespace enginetest
