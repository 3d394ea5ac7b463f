#pragma once
// Small fixtures shared by the engine's tests: a few tables that show the catalogue's
// shapes, and readers of what the engine wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/table.h"
#include "support/temp_dir.h"

namespace enginetest {

std::unique_ptr<engine::Table> open_table(const std::string& path, engine::OpenMode mode = engine::OpenMode::shared,
                                          engine::FileSystem* fs = nullptr);

// distport's shape: kodp1 C4, kodp2 C4, dist N5; tags dist12 and dist21.
std::vector<engine::FieldDef> distport_fields();
std::vector<engine::TagDef> distport_tags();

// Appends one record with the given values (the caller's table must be writable).
void add(engine::Table& t, const std::vector<std::pair<std::string, engine::Value>>& values);

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);

// Every key of a tag in its order, as "recno" numbers, walking with skip(1).
std::vector<uint32_t> walk(engine::Table& t, const std::string& tag);

}  // namespace enginetest

namespace enginetest {
inline ::testing::AssertionResult IsOk(const engine::Status& s) {
    if (s.is_ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error " << s.errnum() << ": " << s.message();
}
template <typename T>
::testing::AssertionResult IsOk(const engine::Result<T>& r) {
    return IsOk(r.status());
}
}  // namespace enginetest

#define ASSERT_OK(expr) ASSERT_TRUE(::enginetest::IsOk(expr)) << #expr
#define EXPECT_OK(expr) EXPECT_TRUE(::enginetest::IsOk(expr)) << #expr
