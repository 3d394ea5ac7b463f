// kovran-data in a hostile data directory: table names that reach outside it, work files
// left behind, links planted under their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "datatool/commands.h"
#include "tool_run.h"
#include "engine/table.h"
#include "helpers.h"

namespace {

namespace fs = std::filesystem;
using enginetest::TempDir;


}  // namespace

TEST(TableArgument, NamesATableOfTheDirectoryAndNothingElse) {
    TempDir top;
    const std::string data = top.file("CLASS");
    ASSERT_EQ(tool({"init", data}).rc, 0);
    fs::create_directories(top.file("CLASS/sub"));
    ASSERT_TRUE(engine::Table::create(top.file("outside.dbf"), {{"x", 'C', 5, 0}}));
    ASSERT_TRUE(engine::Table::create(top.file("CLASS/sub/inner.dbf"), {{"x", 'C', 5, 0}}));
    for (const std::string& name : {std::string("../outside"), top.file("outside"), std::string("sub/inner"),
                                    std::string(".."), std::string("sub\\inner")}) {
        for (const char* command : {"export", "pack", "reindex"}) {
            ToolRun r = tool({command, data, name});
            EXPECT_EQ(r.rc, 1) << command << " " << name << ": " << r.out;
            EXPECT_NE(r.err.find("is not a table name"), std::string::npos) << command << " " << name << ": " << r.err;
        }
        ToolRun imp = tool({"import", data, name, "-"}, "x\nA\n");
        EXPECT_EQ(imp.rc, 1) << name;
    }
    auto outside = engine::Table::open(top.file("outside.dbf"));
    ASSERT_TRUE(outside);
    EXPECT_EQ((*outside)->record_count(), 0u);
    EXPECT_EQ(tool({"export", data, "ports"}).rc, 0);
}

TEST(CheckWorkFiles, LeftoversGoLinksGoWithoutTouchingTheirTargetsAndAHeldOneStays) {
    TempDir dir;
    ASSERT_EQ(tool({"init", dir.path()}).rc, 0);
    enginetest::write_bytes(dir.file("ports.dbf.new"), "half a pack of an earlier version");
    const std::string left = engine::work_file_path(dir.file("cargo.dbf"));
    enginetest::write_bytes(left, "half a structure change");
    const std::string held = engine::work_file_path(dir.file("terms.dbf"));
    auto holder = engine::FileSystem::os().create_new(held);
    ASSERT_TRUE(holder);
    ASSERT_TRUE((*holder)->lock(0x80000000ull, 1, engine::LockKind::exclusive, false));
    enginetest::write_bytes(dir.file("victim.txt"), "precious");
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
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("shipfile.dbf.new"))));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_EQ(enginetest::read_bytes(dir.file("victim.txt")), "precious");
}
