// Damaged and foreign files: a table is refused with a message that names it and is
// never written; an index that no longer matches its table, or is damaged, is rebuilt;
// an index whose tag directory is gone counts as missing.
#include <cstring>
#include <functional>

#include "engine/cdx.h"
#include "engine/table.h"
#include "helpers.h"

using namespace engine;
using namespace enginetest;
using testsupport::TempDir;

namespace {

// Low byte first, written over bytes that must already exist, since the string is not grown.
// put16(b, 8, 60000) stores 0xEA60 as 0x60 at offset 8 and 0xEA at offset 9.
void put16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
// Same byte order over four bytes: 601 is 0x0259 and is stored as 59 02 00 00.
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

// A dBase III table as an earlier installation may hold it: no backlink, optionally one
// 0x00 after the terminator, no end mark.
std::string dbase3(bool pad_after_terminator) {
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 99;
    h[2] = 12;
    h[3] = 31;
    // Header, two 32-byte field descriptors and the terminator make 97 bytes, or 98 with the pad.
    // The first record begins at exactly this offset, so the pad has to be counted.
    const size_t hl = 32 + 2 * 32 + 1 + (pad_after_terminator ? 1 : 0);
    put32(h, 4, 2);
    put16(h, 8, uint16_t(hl));
    // One byte for the deletion flag, 4 for KOD and 6 for QTY: 11 bytes, which the record strings
    // below must match exactly.
    put16(h, 10, 1 + 4 + 6);
    h[29] = char(0xC9);
    std::string f1(32, '\0'), f2(32, '\0');
    std::memcpy(f1.data(), "KOD", 3);
    f1[11] = 'C';
    f1[16] = 4;
    std::memcpy(f2.data(), "QTY", 3);
    f2[11] = 'N';
    f2[16] = 6;
    f2[17] = 2;
    std::string b = h + f1 + f2 + "\x0D";
    if (pad_after_terminator) b.push_back('\0');
    // A leading space marks a live record and a leading '*' a deleted one, so only the first of
    // the two counts as live.
    b += " abcd 12.50";
    b += "*zzzz  1.00";
    return b;
}

}  // namespace

// Every case damages its own copy of the same sound bytes, so a refusal comes from that one
// damage. Code, path and a telling word are all checked, because a refusal for some other reason
// would otherwise pass too.
TEST(Damage, ADamagedTableIsRefusedByNameAndLeftAlone) {
    TempDir dir;
    const std::string good = dir.file("good.dbf");
    ASSERT_OK(Table::create(good, {{"kod", 'C', 4, 0}, {"qty", 'N', 8, 2}}));
    {
        auto t = open_table(good);
        add(*t, {{"kod", Value("aaaa")}, {"qty", Value(1.0)}});
        add(*t, {{"kod", Value("bbbb")}, {"qty", Value(2.0)}});
    }
    const std::string bytes = read_bytes(good);
    // kod's descriptor follows the 32-byte header and qty's comes 32 bytes later. Within a
    // descriptor the name starts at +0 and the type letter is at +11, which are the bytes the
    // cases below overwrite.
    const size_t desc = 32, second = 64;  // field descriptors
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        Code code;
        const char* says;  // a word the message must hold
    } cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }, Code::corrupt, "shorter"},
        {"cut inside the header", [](std::string& b) { b.resize(20); }, Code::corrupt, "shorter"},
        {"cut inside the field list", [](std::string& b) { b.resize(70); }, Code::corrupt, "header length"},
        {"header length too small", [](std::string& b) { put16(b, 8, 20); }, Code::corrupt, "header length"},
        {"header length beyond the file", [](std::string& b) { put16(b, 8, 60000); }, Code::corrupt, "header length"},
        {"record length does not match", [](std::string& b) { put16(b, 10, 14); }, Code::corrupt, "record length"},
        {"count beyond the end", [](std::string& b) { put32(b, 4, 1000); }, Code::corrupt, "beyond"},
        {"records cut short", [](std::string& b) { b.resize(b.size() - 5); }, Code::corrupt, "beyond"},
        {"no end of the field list",
         [&](std::string& b) {
             // Offset 96, just past the second descriptor, is where the terminator stands.
             b[second + 32] = 'X';
             // The header now ends at byte 97, right after the overwritten terminator, so no later
             // byte of the header can be taken for the end of the list.
             put16(b, 8, 32 + 64 + 1);
         },
         Code::corrupt, "end mark"},
        {"garbage for a field type", [&](std::string& b) { b[second + 11] = 0; }, Code::corrupt, "type"},
        {"memo field", [&](std::string& b) { b[second + 11] = 'M'; }, Code::unsupported, "qty"},
        {"currency field", [&](std::string& b) { b[second + 11] = 'Y'; }, Code::unsupported, "qty"},
        {"date of five bytes", [&](std::string& b) { b[desc + 11] = 'D'; }, Code::corrupt, "kod"},
        {"unknown version", [](std::string& b) { b[0] = char(0x8C); }, Code::unsupported, "version"},
        {"field without a name", [&](std::string& b) { b[desc] = 0; }, Code::corrupt, "name"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.file("bad" + std::to_string(n++) + ".dbf");
        std::string b = bytes;
        c.damage(b);
        write_bytes(path, b);
        for (OpenMode mode : {OpenMode::shared, OpenMode::exclusive}) {
            OpenOptions o;
            o.mode = mode;
            auto t = Table::open(path, o);
            ASSERT_FALSE(t) << c.what;
            EXPECT_EQ(t.status().code(), c.code) << c.what << ": " << t.status().message();
            EXPECT_NE(t.status().message().find(path), std::string::npos) << c.what << ": " << t.status().message();
            EXPECT_NE(t.status().message().find(c.says), std::string::npos) << c.what << ": " << t.status().message();
        }
        EXPECT_EQ(read_bytes(path), b) << c.what << ": a refused table is never written";
    }
}

TEST(Damage, DBaseThreeTablesAreReadAndWrittenInTheirOwnLayout) {
    for (bool pad : {false, true}) {
        TempDir dir;
        const std::string path = dir.file("old.dbf");
        write_bytes(path, dbase3(pad));
        auto t = open_table(path);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->codepage_mark(), 0xC9);
        EXPECT_EQ(t->get("kod")->text(), "abcd");
        EXPECT_EQ(t->get("qty")->number(), 12.5);
        // count() leaves out deleted records, so it gives 1 although the header counts 2.
        EXPECT_EQ(*t->count(), 1u) << "the second record is deleted";
        add(*t, {{"kod", Value("new1")}, {"qty", Value(3.25)}});
        // Closes the table before its bytes are read back from disk.
        t.reset();
        const std::string b = read_bytes(path);
        EXPECT_EQ(uint8_t(b[0]), 0x03);
        // Skips the header (97 or 98 bytes) and the two old records of 11 bytes each. What remains
        // must be the new record, laid out to the old field widths, and the 0x1A end mark that the
        // file did not have before.
        EXPECT_EQ(b.substr(32 + 64 + 1 + (pad ? 1 : 0) + 22), " new1  3.25\x1A");
        auto again = open_table(path, OpenMode::exclusive);
        ASSERT_OK(again->create_tag({"kod", "kod", ""}));
        ASSERT_OK(again->set_order("kod"));
        EXPECT_TRUE(*again->seek("new1"));
    }
}

namespace {

// distport with 300 records, so that the tags have inner pages.
std::string big_distport(const TempDir& dir) {
    const std::string path = dir.file("distport.dbf");
    EXPECT_OK(Table::create(path, distport_fields(), distport_tags()));
    auto t = open_table(path);
    // Record i + 1 holds key P followed by i in three digits, and dist equals i, so a record
    // reached through the index can be checked against its key. All share one kodp2, so kodp1
    // alone decides the order.
    for (int i = 0; i < 600; ++i) {
        char k[8];
        std::snprintf(k, sizeof k, "P%03d", i);
        add(*t, {{"kodp1", Value(k)}, {"kodp2", Value("QQQQ")}, {"dist", Value(double(i))}});
    }
    return path;
}

// Seeks the first, a middle and the last key, then compares the length of the other tag with the
// record count. It needs P000, P299 and P599 in place and no deleted records, so damage done by a
// test must spare those three.
void expect_index_answers(Table& t) {
    ASSERT_OK(t.set_order("dist12"));
    for (int i : {0, 299, 599}) {
        char k[8];
        std::snprintf(k, sizeof k, "P%03d", i);
        auto f = t.seek(k);
        ASSERT_OK(f);
        ASSERT_TRUE(*f) << k;
        EXPECT_EQ(t.get("dist")->number(), i);
    }
    EXPECT_EQ(walk(t, "dist21").size(), t.record_count());
}

}  // namespace

// The cases run one after another on the same files and their effects add up: from the second on,
// record 11 has the key X010, and from the third on the table has 601 records. Reordering them
// would upset the fixed count of 601.
TEST(Damage, AnIndexThatDoesNotMatchItsTableIsRebuilt) {
    TempDir dir;
    const std::string path = big_distport(dir);
    const std::string cdx = dir.file("distport.cdx");
    // Record length 14 and header length 392. Record r, counted from 1, starts at 392 + (r - 1) *
    // 14.
    const uint32_t rl = 1 + 4 + 4 + 5, hl = 296 + 3 * 32;
    struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"a record changed by another program",
         [&] {
             std::string b = read_bytes(path);
             // 392 + 10 * 14 + 1 = 533: the eleventh record, past its deletion flag, so P010
             // becomes X010 while the index still lists P010.
             std::memcpy(&b[hl + 10 * rl + 1], "X010", 4);
             write_bytes(path, b);
         }},
        {"a record appended by another program",
         [&] {
             std::string b = read_bytes(path);
             // Drops the end mark so that the new record follows the last one directly; the
             // appended text brings its own 0x1A.
             b.pop_back();
             b += " Y999QQQQ  777\x1A";
             // Without the raised count the new bytes would lie beyond the records the header
             // admits to.
             put32(b, 4, 601);
             write_bytes(path, b);
         }},
        {"a writer killed with the index marked dirty",
         [&] {
             std::string c = read_bytes(cdx);
             c[cdx::kHdrDirty] = 1;  // the state's checksum now fails too: still dirty
             write_bytes(cdx, c);
         }},
        {"a damaged tree page",
         [&] {
             std::string c = read_bytes(cdx);
             // XOR with a nonzero value changes each of the 64 bytes whatever it held. The index
             // must reach past page 3 for these offsets to exist.
             for (size_t i = 0; i < 64; ++i) c[cdx::kPageSize * 3 + 100 + i] ^= 0x5A;
             write_bytes(cdx, c);
         }},
        {"an index cut short",
         [&] {
             std::string c = read_bytes(cdx);
             c.resize(cdx::kPageSize * 2);
             write_bytes(cdx, c);
         }},
        {"the index of another copy of the table",
         [&] {
             // Contents and path stay the same, but the table is now a different file on disk.
             // Copying before removing keeps both files alive at once, so the copy cannot be given
             // the original's inode number.
             std::filesystem::copy_file(path, dir.file("copy.dbf"));
             std::filesystem::remove(path);
             std::filesystem::rename(dir.file("copy.dbf"), path);
         }},
    };
    for (const Case& c : cases) {
        c.damage();
        {
            auto t = open_table(path);
            ASSERT_TRUE(t) << c.what;
            EXPECT_FALSE(t->index_missing()) << c.what;
            expect_index_answers(*t);
            ASSERT_OK(t->set_order("dist12"));
            // The extra checks are chosen by a word in the case's description, so rewording a
            // description can silently switch them off.
            if (std::string(c.what).find("changed") != std::string::npos) {
                EXPECT_TRUE(*t->seek("X010")) << c.what;
                // The old key must be gone as well: adding the new entry without dropping the
                // stale one is not enough.
                EXPECT_FALSE(*t->seek("P010")) << c.what;
            }
            if (std::string(c.what).find("appended") != std::string::npos) {
                EXPECT_TRUE(*t->seek("Y999")) << c.what;
            }
        }
        // Put right at the first open: the next one finds nothing to rebuild.
        auto f = Table::open(path);
        ASSERT_OK(f);
        auto h = std::filesystem::last_write_time(cdx);
        ASSERT_OK((*f)->go_top());
        EXPECT_EQ(std::filesystem::last_write_time(cdx), h) << c.what;
    }
}

TEST(Damage, AnIndexDamagedWhileTheTableIsOpenIsRepairedAtTheNextCall) {
    TempDir dir;
    const std::string path = big_distport(dir);
    auto t = open_table(path);
    ASSERT_OK(t->set_order("dist12"));
    ASSERT_TRUE(*t->seek("P100"));
    std::string c = read_bytes(dir.file("distport.cdx"));
    // Starts at page 1, leaving the first page as it was, and changes one byte in each later page,
    // so whichever of them a seek or walk reads is damaged.
    for (size_t p = 1; p * cdx::kPageSize < c.size(); ++p) c[p * cdx::kPageSize + 40] ^= 0x11;
    write_bytes(dir.file("distport.cdx"), c);
    // The table is not reopened: the same handle has to notice the damage and still answer through
    // both tags.
    expect_index_answers(*t);
}

TEST(Damage, AnIndexOfThePlatformsOwnFormatIsReplacedAndTheTableNoLongerClaimsIt) {
    TempDir dir;
    const std::string path = dir.file("PORTS.DBF");
    ASSERT_OK(Table::create(path, {{"kod_port", 'C', 4, 0}, {"name_port", 'C', 20, 0}}));
    {
        auto t = open_table(path);
        add(*t, {{"kod_port", Value("ODS1")}, {"name_port", Value("Odessa")}});
    }
    // As an earlier installation left it: the header claims a compound index, and the
    // index file beside it is in a format of another kind.
    std::string b = read_bytes(path);
    b[28] = 0x01;
    write_bytes(path, b);
    write_bytes(dir.file("PORTS.CDX"), std::string(1024, '\x01') + std::string(4096, 'x'));
    {
        auto t = open_table(path);
        // The foreign index does not keep the table from opening, and its records stay readable
        // without any tag.
        EXPECT_TRUE(t->index_missing());
        EXPECT_EQ(t->get("kod_port")->text(), "ODS1");
    }
    auto t = open_table(path, OpenMode::exclusive);
    ASSERT_OK(t->create_tag({"ports", "kod_port", ""}));
    ASSERT_OK(t->create_tag({"ports2", "name_port", ""}));
    // Read while the table is still open, so the claim must already be gone from the file by the
    // time the tags exist.
    EXPECT_EQ(read_bytes(path)[28], 0) << "the table no longer claims an index of the other kind";
    ASSERT_OK(t->set_order("ports2"));
    EXPECT_TRUE(*t->seek("Odessa"));
    // Gives up the exclusive open before the table is opened again in shared mode.
    t.reset();
    EXPECT_FALSE(open_table(path)->index_missing());
    EXPECT_EQ(read_bytes(dir.file("PORTS.CDX")).substr(0, 8), "KVRNIDX1");
}

TEST(Damage, AnIndexWithoutAReadableTagDirectoryCountsAsMissing) {
    TempDir dir;
    const std::string path = big_distport(dir);
    const std::string cdx = dir.file("distport.cdx");
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"a foreign file", [](std::string& c) { c.assign(9000, 'z'); }},
        {"an empty file", [](std::string& c) { c.clear(); }},
        {"a damaged directory", [](std::string& c) { c[cdx::kHdrTags + 30] ^= 0x20; }},
        {"another format version", [](std::string& c) { c[cdx::kHdrVersion] = 9; }},
    };
    const std::string original = read_bytes(cdx);
    for (const Case& k : cases) {
        // Each case starts from the sound index, because the round before ended by building a new
        // one.
        std::string c = original;
        k.damage(c);
        write_bytes(cdx, c);
        auto t = open_table(path);
        ASSERT_TRUE(t) << k.what;
        EXPECT_TRUE(t->index_missing()) << k.what;
        // With the directory unreadable there is no tag to select, and the caller must get
        // not_found instead of an order that finds nothing.
        EXPECT_EQ(t->set_order("dist12").code(), Code::not_found) << k.what;
        EXPECT_EQ(t->record_count(), 600u);
        // The shared open must end first, or it would stand in the way of the exclusive one below.
        t.reset();
        // Building the tags again puts it right.
        auto ex = open_table(path, OpenMode::exclusive);
        // Every tag is created anew, since the check that follows uses both dist12 and dist21.
        for (auto& tag : distport_tags()) ASSERT_OK(ex->create_tag(tag));
        expect_index_answers(*ex);
    }
}
