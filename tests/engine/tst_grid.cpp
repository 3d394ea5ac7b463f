// Grid access: counts, key positions and rows by position, checked against a plain model
// of the table through appends, key changes, deletions and recalls that split and empty
// the tree's pages; an index of the earlier format without entry counts; moves that fail.
#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "engine/cdx.h"
#include "engine/table.h"
#include "faultfs.h"
#include "helpers.h"
#include "support/text.h"

using namespace engine;
using namespace enginetest;
using testsupport::TempDir;

namespace {

// Long keys make small pages: about 19 entries a page, three levels for a few thousand.
std::vector<FieldDef> fields() { return {{"name", 'C', 200, 0}, {"code", 'C', 4, 0}, {"flag", 'C', 1, 0}}; }
std::vector<TagDef> tags() { return {{"byname", "name", ""}, {"flagged", "code", "!EMPTY(flag)"}}; }

struct Rec {
    std::string name, code, flag;
    bool deleted = false;
};

std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// What a tag shows: the live records it holds, in key order, as record numbers.
std::vector<uint32_t> expected(const std::map<uint32_t, Rec>& recs, const std::string& tag) {
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (auto& [n, r] : recs) {
        if (r.deleted) continue;
        if (tag == "byname") keys.push_back({pad(r.name, 200), n});
        else if (tag == "flagged" && r.flag != " " && !r.flag.empty()) keys.push_back({pad(r.code, 4), n});
        else if (tag.empty()) keys.push_back({"", n});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<uint32_t> out;
    for (auto& k : keys) out.push_back(k.second);
    return out;
}

void check_order(Table& t, const std::map<uint32_t, Rec>& recs, const std::string& tag, std::mt19937& rng) {
    SCOPED_TRACE("order \"" + tag + "\"");
    ASSERT_OK(t.set_order(tag));
    const auto want = expected(recs, tag);
    auto n = t.count();
    ASSERT_OK(n);
    ASSERT_EQ(*n, want.size());
    auto all = t.rows(0, uint32_t(want.size()) + 5);
    ASSERT_OK(all);
    std::vector<uint32_t> got;
    for (auto& r : *all) got.push_back(r.recno);
    ASSERT_EQ(got, want);
    // Windows of a screenful at random places, and the row values.
    for (int k = 0; k < 5 && !want.empty(); ++k) {
        const uint32_t from = uint32_t(rng() % want.size());
        auto w = t.rows(from, 40);
        ASSERT_OK(w);
        ASSERT_EQ(w->size(), std::min<size_t>(40, want.size() - from));
        for (size_t i = 0; i < w->size(); ++i) {
            ASSERT_EQ((*w)[i].recno, want[from + i]);
            ASSERT_EQ((*w)[i].values[0].text(), pad(recs.at(want[from + i]).name, 200));
        }
        ASSERT_OK(t.go_position(from));
        ASSERT_EQ(t.recno(), want[from]);
        auto pos = t.position();
        ASSERT_OK(pos);
        ASSERT_EQ(*pos, from);
    }
    ASSERT_OK(t.go_position(uint32_t(want.size())));
    EXPECT_TRUE(t.eof());
    auto end = t.position();
    ASSERT_OK(end);
    EXPECT_EQ(*end, want.size());
    auto past = t.rows(uint32_t(want.size()), 40);
    ASSERT_OK(past);
    EXPECT_TRUE(past->empty());
}

void check_keys(Table& t, const std::map<uint32_t, Rec>& recs) {
    ASSERT_OK(t.set_order("byname"));
    const auto want = expected(recs, "byname");
    std::vector<std::string> keys;
    for (uint32_t n : want) keys.push_back(pad(recs.at(n).name, 200));
    for (const std::string prefix : {"", "A", "K", "K1", "M05", "Z", "ZZZ", "\xFF"}) {
        SCOPED_TRACE("prefix \"" + prefix + "\"");
        const auto lo = std::lower_bound(keys.begin(), keys.end(), prefix) - keys.begin();
        auto pos = t.key_position(prefix);
        ASSERT_OK(pos);
        EXPECT_EQ(*pos, uint32_t(lo));
        const auto within = std::count_if(keys.begin(), keys.end(), [&](const std::string& k) {
            return k.compare(0, prefix.size(), prefix) == 0;
        });
        auto c = t.count_prefix(prefix);
        ASSERT_OK(c);
        EXPECT_EQ(*c, uint32_t(within));
        // Where a seek lands is the position the key has.
        auto found = t.seek(prefix);
        ASSERT_OK(found);
        auto at = t.position();
        ASSERT_OK(at);
        EXPECT_EQ(*at, uint32_t(lo));
    }
}

}  // namespace

TEST(Grid, PositionsCountsAndRowsFollowEveryKindOfWrite) {
    TempDir dir;
    const std::string path = dir.file("big.dbf");
    ASSERT_OK(Table::create(path, fields(), tags()));
    auto t = open_table(path);
    ASSERT_TRUE(t);
    std::mt19937 rng(11);
    std::map<uint32_t, Rec> recs;
    auto name_for = [&](uint32_t i) {
        char b[32];
        std::snprintf(b, sizeof b, "%c%04u", char('A' + rng() % 26), unsigned(rng() % 10000));
        return std::string(b) + (i % 3 ? "" : "-long");
    };
    auto set = [&](uint32_t n, const Rec& r) {
        ASSERT_OK(t->go_to(n));
        ASSERT_OK(t->replace({{"name", Value(r.name)}, {"code", Value(r.code)}, {"flag", Value(r.flag)}}));
        recs[n].name = r.name;
        recs[n].code = r.code;
        recs[n].flag = r.flag;
    };
    // Appends in random key order: leaf and inner splits.
    for (uint32_t i = 1; i <= 2500; ++i) {
        ASSERT_OK(t->append_blank());
        recs[i] = {};
        set(i, {name_for(i), "C" + std::to_string(rng() % 100), i % 4 ? "Y" : " "});
    }
    check_order(*t, recs, "byname", rng);
    check_order(*t, recs, "flagged", rng);
    check_order(*t, recs, "", rng);
    check_keys(*t, recs);

    // Key changes, filter changes, deletions of whole runs (pages left empty), recalls.
    ASSERT_OK(t->set_order(""));
    for (int step = 0; step < 600; ++step) {
        const uint32_t n = 1 + uint32_t(rng() % 2500);
        Rec r = recs[n];
        switch (step % 4) {
            case 0: r.name = name_for(n); break;
            case 1: r.flag = r.flag == "Y" ? " " : "Y"; break;
            case 2: r.code = "D" + std::to_string(rng() % 50); break;
            default: break;
        }
        set(n, r);
        if (step % 4 == 3) {
            ASSERT_OK(t->go_to(n));
            if (recs[n].deleted) {
                ASSERT_OK(t->recall());
            } else {
                ASSERT_OK(t->delete_record());
            }
            recs[n].deleted = !recs[n].deleted;
        }
    }
    for (uint32_t n = 1; n <= 400; ++n) {
        ASSERT_OK(t->go_to(n));
        if (!recs[n].deleted) {
            ASSERT_OK(t->delete_record());
        }
        recs[n].deleted = true;
    }
    // A replace of a deleted record leaves it out of every tag.
    set(5, {"AAAA-deleted", "C1", "Y"});
    check_order(*t, recs, "byname", rng);
    check_order(*t, recs, "flagged", rng);
    check_order(*t, recs, "", rng);
    check_keys(*t, recs);

    // Another seat sees the same, and the tree's pages and counts check out.
    auto other = open_table(path);
    ASSERT_TRUE(other);
    check_order(*other, recs, "byname", rng);
    t.reset();
    other.reset();
    auto cdxf = FileSystem::os().open(dir.file("big.cdx"), OpenFor::read, false);
    ASSERT_OK(cdxf);
    auto h = cdx::read_header(**cdxf, "big.cdx");
    ASSERT_OK(h);
    for (size_t i = 0; i < h->tags.size(); ++i) EXPECT_OK(cdx::Tree(**cdxf, *h, i, "big.cdx").verify());
}

TEST(Grid, NumberTagsGivePositionsOfValues) {
    TempDir dir;
    const std::string path = dir.file("n.dbf");
    ASSERT_OK(Table::create(path, {{"dist", 'N', 6, 0}}, {{"bydist", "dist", ""}}));
    auto t = open_table(path);
    ASSERT_TRUE(t);
    for (int v : {50, 10, 30, 30, 70, -5}) add(*t, {{"dist", Value(double(v))}});
    ASSERT_OK(t->set_order("bydist"));
    for (auto [v, want] : std::vector<std::pair<double, uint32_t>>{{-10, 0}, {-5, 0}, {10, 1}, {30, 2}, {31, 4}, {99, 6}}) {
        auto pos = t->key_position(Value(v));
        ASSERT_OK(pos);
        EXPECT_EQ(*pos, want) << v;
    }
    EXPECT_FALSE(t->key_position("A").is_ok()) << "a number tag takes numbers";
    ASSERT_OK(t->set_order(""));
    EXPECT_FALSE(t->key_position("A").is_ok()) << "record order has no keys";
}

TEST(Grid, AnIndexOfTheEarlierFormatIsRebuiltWithCounts) {
    TempDir dir;
    const std::string path = dir.file("old.dbf");
    ASSERT_OK(Table::create(path, fields(), tags()));
    {
        auto t = open_table(path);
        ASSERT_TRUE(t);
        for (int i = 0; i < 300; ++i) add(*t, {{"name", Value(testsupport::cat("N", 1000 - i))}, {"flag", Value("Y")}});
        ASSERT_OK(t->go_to(7));
        ASSERT_OK(t->delete_record());
    }
    // The earlier format: version 1 in the header page, its directory checksum to match.
    std::string idx = read_bytes(dir.file("old.cdx"));
    idx[cdx::kHdrVersion] = char(cdx::kFormatVersionUncounted);
    std::string page = idx.substr(0, cdx::kPageSize);
    std::memset(&page[cdx::kStateAt], 0, cdx::kStateEnd - cdx::kStateAt);
    const uint64_t sum = cdx::checksum(reinterpret_cast<const uint8_t*>(page.data()));
    std::memcpy(&idx[cdx::kChecksumAt], &sum, 8);
    write_bytes(dir.file("old.cdx"), idx);

    auto t = open_table(path);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->index_missing());
    ASSERT_OK(t->set_order("byname"));
    auto n = t->count();
    ASSERT_OK(n);
    EXPECT_EQ(*n, 299u);
    auto mid = t->rows(149, 1);
    ASSERT_OK(mid);
    ASSERT_EQ(mid->size(), 1u);
    EXPECT_EQ((*mid)[0].values[0].text(), pad("N849", 200));
    EXPECT_EQ(uint8_t(read_bytes(dir.file("old.cdx"))[cdx::kHdrVersion]), cdx::kFormatVersion);
}

// A share that stops answering in the middle of a walk: every move that fails ends at EOF
// with its error kept, so that "top, while not EOF, skip" ends, in record and tag order,
// and a seek or a position that cannot be read does too. The share holds both files: a
// move served from records read earlier reads only the index's state.
TEST(FailedMoves, EndAtEofWithTheirError) {
    TempDir dir;
    const std::string path = dir.file("w.dbf");
    ASSERT_OK(Table::create(path, fields(), tags()));
    {
        auto t = open_table(path);
        ASSERT_TRUE(t);
        for (int i = 0; i < 50; ++i) add(*t, {{"name", Value(testsupport::cat("N", 100 + i))}, {"flag", Value("Y")}});
    }
    FaultFs fs;
    bool failing = false;
    const std::string index = dir.file("w.cdx");
    fs.refuse = [&](const FaultFs::Call& c) {
        return failing && c.kind == FaultFs::Call::Kind::read && (c.path == path || c.path == index);
    };
    auto t = open_table(path, OpenMode::shared, &fs);
    ASSERT_TRUE(t);
    for (const std::string order : {"", "byname"}) {
        SCOPED_TRACE("order \"" + order + "\"");
        ASSERT_OK(t->set_order(order));
        failing = false;
        int visits = 0;
        for (Status st = t->go_top(); !t->eof() && visits < 1000; st = t->skip(), ++visits)
            if (visits == 2) failing = true;  // reads fail after the second record
        EXPECT_EQ(visits, 3) << "the walk ends at the first failed read";
        EXPECT_TRUE(t->eof());
        EXPECT_EQ(t->move_error().code(), Code::io);
        EXPECT_NE(t->move_error().message().find("injected read failure"), std::string::npos);
        failing = false;
        ASSERT_OK(t->go_top());
        EXPECT_OK(t->move_error()) << "a move that succeeds clears the error";
        failing = true;
        EXPECT_FALSE(t->go_bottom().is_ok());
        EXPECT_TRUE(t->eof());
        EXPECT_FALSE(t->go_to(3).is_ok());
        EXPECT_TRUE(t->eof());
    }
    failing = true;
    EXPECT_FALSE(t->seek("N12").is_ok());
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(t->go_position(10).is_ok());
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(t->move_error().is_ok());
    failing = false;
    auto found = t->seek("N12");
    ASSERT_OK(found);
    EXPECT_TRUE(*found);
    EXPECT_OK(t->move_error());

    // The first record found after an open that cannot be read: EOF too.
    failing = true;
    auto again = Table::open(path, [&] {
        OpenOptions o;
        o.fs = &fs;
        return o;
    }());
    if (again) {
        EXPECT_TRUE((*again)->eof());
        EXPECT_FALSE((*again)->move_error().is_ok());
    }
}
