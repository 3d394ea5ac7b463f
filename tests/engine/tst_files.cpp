// Files in a hostile directory: links planted under the names the engine writes, the
// permission bits a rewrite must keep, work files left behind, a change that fails after
// it took effect, and the directory syncs that make each committing rename durable.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "faultfs.h"
#include "helpers.h"
#include "support/text.h"

using namespace engine;
using namespace enginetest;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// The first `deleted` of the `rows` records are marked deleted, each right after it is added,
// while it is still the current record. They stay in the file until a pack: with 5 and 2 the table
// has 5 records, 3 of them live.
void make_ports(const std::string& path, int rows, int deleted) {
    ASSERT_OK(Table::create(path, distport_fields(), distport_tags()));
    auto t = open_table(path);
    for (int i = 0; i < rows; ++i) {
        add(*t, {{"kodp1", Value(testsupport::cat("P", i))}, {"kodp2", Value("Q")}, {"dist", Value(double(i))}});
        if (i < deleted) {
            ASSERT_OK(t->delete_record());
        }
    }
}

uint32_t mode_of(const std::string& path) {
    // lstat reports on the name itself, where stat would follow a link and give the target's mode.
    // A failure is an EXPECT because an ASSERT cannot return from a function that gives a value.
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: a regular
    // file's 0100640 becomes 0640.
    return uint32_t(st.st_mode & 07777);
}

// symlink_status does not follow the link; fs::status would describe the target and so never
// report a link. A name that does not exist gives false.
bool is_link(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// Forwards to the real file system and notes each rename (R) and directory sync (D).
class TrailFs : public FileSystem {
public:
    // Letters stand in call order and are added before the call is forwarded, so a rename or sync
    // that fails is noted too. Both kinds of rename give the same R.
    std::string trail;
    Result<std::unique_ptr<File>> open(const std::string& p, OpenFor m, bool c) override { return os().open(p, m, c); }
    Result<std::unique_ptr<File>> create_new(const std::string& p) override { return os().create_new(p); }
    Status sync_dir(const std::string& p) override {
        trail += 'D';
        return os().sync_dir(p);
    }
    bool exists(const std::string& p) override { return os().exists(p); }
    Result<FileIdentity> identity(const std::string& p) override { return os().identity(p); }
    Status remove(const std::string& p) override { return os().remove(p); }
    Status rename(const std::string& a, const std::string& b) override {
        trail += 'R';
        return os().rename(a, b);
    }
    Status rename_new(const std::string& a, const std::string& b) override {
        trail += 'R';
        return os().rename_new(a, b);
    }
};

}  // namespace

TEST(Links, APackOrAStructureChangeNeverWritesThroughALinkAtTheOldWorkFileName) {
    TempDir dir;
    const std::string path = dir.file("ports.dbf"), victim = dir.file("victim.txt");
    make_ports(path, 5, 2);
    write_bytes(victim, "precious");
    fs::create_symlink(victim, path + ".new");
    {
        auto t = open_table(path, OpenMode::exclusive);
        ASSERT_OK(t->pack());
        ASSERT_OK(t->change_structure({{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 6, 0}}));
    }
    // A work file opened through the link would have replaced this text.
    EXPECT_EQ(read_bytes(victim), "precious");
    // Had the link itself served as the work file, the commit's rename would have put it in the
    // table's place.
    EXPECT_FALSE(is_link(path));
    // 5 records less the 2 deleted ones; the structure change after the pack must carry all 3
    // over.
    EXPECT_EQ(open_table(path)->record_count(), 3u);
}

TEST(Links, WorkFilesAreCreatedExclusivelyUnderNamesOfTheirOwn) {
    TempDir dir;
    // Two calls for the same table must differ, so that two pieces of work on it do not meet at
    // one name.
    const std::string a = work_file_path(dir.file("t.dbf")), b = work_file_path(dir.file("t.dbf"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(Table::is_work_file_name(fs::path(a).filename().string())) << a;
    // The plain ".new" name counts as a work file too, whatever its case, while "news.dbf" shows
    // that "new" elsewhere in a name is not enough.
    EXPECT_TRUE(Table::is_work_file_name("PORTS.DBF.NEW"));
    EXPECT_FALSE(Table::is_work_file_name("ports.dbf"));
    EXPECT_FALSE(Table::is_work_file_name("news.dbf"));
    // Anything at the name, a dangling link included, refuses the creation.
    fs::create_symlink(dir.file("nowhere"), a);
    auto made = FileSystem::os().create_new(a);
    EXPECT_FALSE(made);
    // Creating through the dangling link would have made its target appear.
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_TRUE(FileSystem::os().create_new(b));
}

TEST(Links, AnIndexIsNeverBuiltThroughALinkPlantedInItsPlace) {
    // A dangling link would let a careless create make a new file elsewhere; a live one would let
    // it overwrite an existing file.
    for (bool dangling : {true, false}) {
        TempDir dir;
        const std::string path = dir.file("ports.dbf"), victim = dir.file("victim.txt");
        make_ports(path, 3, 0);
        // Table::create made this index; it has to go before a link can take its name.
        fs::remove(dir.file("ports.cdx"));
        if (!dangling) write_bytes(victim, "precious");
        fs::create_symlink(victim, dir.file("ports.cdx"));
        {
            auto t = open_table(path, OpenMode::exclusive);
            // The link counts as no index, even when it leads to a file that exists.
            ASSERT_TRUE(t->index_missing());
            ASSERT_OK(t->create_tag(distport_tags()[0]));
        }
        EXPECT_EQ(fs::exists(victim), !dangling);
        if (!dangling) {
            EXPECT_EQ(read_bytes(victim), "precious");
        }
        EXPECT_FALSE(is_link(dir.file("ports.cdx")));
        auto t = open_table(path);
        EXPECT_FALSE(t->index_missing());
        EXPECT_EQ(walk(*t, "dist12").size(), 3u);
    }
}

TEST(Links, AFileReplacedWholeIsNotWrittenThroughALinkAndKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.file("kovran.mem"), victim = dir.file("victim.txt");
    write_bytes(path, "old");
    ::chmod(path.c_str(), 0600);
    write_bytes(victim, "precious");
    fs::create_symlink(victim, path + ".new");
    ASSERT_OK(write_file_replacing(FileSystem::os(), path, "new"));
    EXPECT_EQ(read_bytes(path), "new");
    // The content arrives in a new file, which would have default permissions unless the old
    // file's were carried over.
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(read_bytes(victim), "precious");
}

TEST(Modes, APackAStructureChangeAndANewIndexKeepTheTablesPermissionBits) {
    TempDir dir;
    const std::string path = dir.file("ports.dbf");
    make_ports(path, 4, 1);
    ::chmod(path.c_str(), 0640);
    auto t = open_table(path, OpenMode::exclusive);
    ASSERT_OK(t->pack());
    EXPECT_EQ(mode_of(path), 0640u);
    ::chmod(path.c_str(), 0604);
    // The mode was changed since the pack, so the bits must be read afresh from the table as it is
    // now.
    ASSERT_OK(t->change_structure({{"kodp1", 'C', 4, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 7, 1}}));
    EXPECT_EQ(mode_of(path), 0604u);
    // Closes the table before its index is removed; the next open then finds none and create_tag
    // has to make a new file.
    t.reset();
    fs::remove(dir.file("ports.cdx"));
    t = open_table(path, OpenMode::exclusive);
    ASSERT_OK(t->create_tag(distport_tags()[0]));
    // With no earlier index to take bits from, the new one takes the table's.
    EXPECT_EQ(mode_of(dir.file("ports.cdx")), 0604u);
}

TEST(WorkFiles, ALeftoverGoesUnlessASeatHoldsIt) {
    TempDir dir;
    const std::string held = work_file_path(dir.file("ports.dbf")), left = dir.file("ports.dbf.new");
    write_bytes(left, "half a pack");
    // The seat at work holds its work file's open byte from the first byte on, as a pack does.
    auto holder = FileSystem::os().create_new(held);
    ASSERT_TRUE(holder);
    ASSERT_OK((*holder)->lock(0x80000000ull, 1, LockKind::exclusive, false));
    // The lock alone protects the file: the same name is removed below once the holder has closed
    // it.
    EXPECT_EQ(Table::remove_work_file(held).code(), Code::in_use);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_OK(Table::remove_work_file(left));
    EXPECT_FALSE(fs::exists(left));
    holder->reset();
    EXPECT_OK(Table::remove_work_file(held));
    EXPECT_FALSE(fs::exists(held));
}

TEST(AfterTheRename, AFailureOfALaterStepSaysTheChangeIsDone) {
    TempDir dir;
    long rename_at = 0;
    // Each round makes the n-th change fail on a fresh table, moving the failure one step later
    // until the pack has already taken effect when it strikes.
    for (long n = 1; !rename_at; ++n) {
        const std::string path = dir.file(testsupport::cat("t", n, ".dbf"));
        make_ports(path, 6, 2);
        FaultFs fs(n, FaultFs::Mode::fail);
        auto t = open_table(path, OpenMode::exclusive, &fs);
        Status s = t->pack();
        // Closes the failed open first, so that the count below comes from the files through the
        // real file system.
        t.reset();
        ASSERT_TRUE(fs.hit()) << "the pack ran through without reaching its index";
        // record_count includes deleted records: 6 means the old table is still in place, 4 that
        // the packed one has replaced it.
        if (open_table(path)->record_count() == 4u) {
            // This change came after the rename: the table is packed, and the status says so.
            rename_at = n;
            EXPECT_FALSE(s.is_ok());
            EXPECT_NE(s.message().find("was packed (the change is done)"), std::string::npos) << s.message();
            EXPECT_NE(s.message().find("rebuilding the index"), std::string::npos) << s.message();
            auto again = open_table(path);
            // The failed index step costs nothing lasting: a later open still walks all 4 records
            // in tag order.
            EXPECT_EQ(walk(*again, "dist12").size(), 4u);
        } else {
            // Before the rename the old table stands, so the message must not claim otherwise.
            EXPECT_EQ(s.message().find("the change is done"), std::string::npos) << n << ": " << s.message();
        }
        ASSERT_LT(n, 200);
    }
}

TEST(Durability, EveryRenameThatCommitsIsFollowedByADirectorySync) {
    TempDir dir;
    TrailFs tfs;
    const std::string path = dir.file("ports.dbf");
    CreateOptions co;
    co.fs = &tfs;
    ASSERT_OK(Table::create(path, distport_fields(), distport_tags(), co));
    {
        auto t = open_table(path, OpenMode::exclusive, &tfs);
        add(*t, {{"kodp1", Value("A")}});
        // This was the only record, so the pack commits an empty table, which still takes a rename
        // and a sync.
        ASSERT_OK(t->delete_record());
        ASSERT_OK(t->pack());
        ASSERT_OK(t->change_structure({{"kodp1", 'C', 5, 0}, {"kodp2", 'C', 4, 0}, {"dist", 'N', 5, 0}}));
    }
    ASSERT_OK(Table::copy_file(path, dir.file("copy.dbf"), &tfs));
    ASSERT_OK(write_file_replacing(tfs, dir.file("kovran.mem"), "x"));
    // create (table, index), pack, structure change, copy, whole-file write
    EXPECT_EQ(tfs.trail, "RDRDRDRDRDRD");
}
