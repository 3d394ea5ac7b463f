// What survives a power cut. A file system that keeps, of every file, only what a sync made
// durable, and of the directory only the names a directory sync made durable, stands in
// for the disk at the moment the power goes; the engine then opens what is left. The worst
// case drops every write not synced; the other case keeps a random part of them, in any
// order, as a disk with a write cache may. docs/table-engine.md, "Power cuts", states the
// outcome.
#include <filesystem>
#include <map>
#include <random>

#include "helpers.h"
#include "support/text.h"

using namespace engine;
using namespace enginetest;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

class PowerCutFs : public FileSystem {
public:
    // Everything in `dir` counts as durable to begin with.
    explicit PowerCutFs(const std::string& dir) : dir_(dir) {
        (void)sync_dir(dir_ + "/x");  // takes the names in the directory as they are; it cannot fail here
        for (auto& [name, inode] : names_) bytes_[inode] = read_bytes(dir_ + "/" + name);
    }

    Result<std::unique_ptr<File>> open(const std::string& p, OpenFor m, bool c) override { return wrap(os().open(p, m, c)); }
    Result<std::unique_ptr<File>> create_new(const std::string& p) override { return wrap(os().create_new(p)); }
    bool exists(const std::string& p) override { return os().exists(p); }
    Result<FileIdentity> identity(const std::string& p) override { return os().identity(p); }
    Status remove(const std::string& p) override { return os().remove(p); }
    Status rename(const std::string& a, const std::string& b) override { return os().rename(a, b); }
    Status rename_new(const std::string& a, const std::string& b) override { return os().rename_new(a, b); }
    Status sync_dir(const std::string&) override {
        names_.clear();
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.is_regular_file()) names_[e.path().filename().string()] = os().identity(e.path().string())->inode;
        return Status::ok();
    }

    // The directory as the disk holds it when the power goes: into `out`. With `rng`, each
    // write not yet synced reaches the disk or not, at random.
    void cut(const std::string& out, std::mt19937* rng) const {
        fs::create_directories(out);
        for (const auto& [name, inode] : names_) {
            auto b = bytes_.find(inode);
            std::string bytes = b == bytes_.end() ? std::string() : b->second;
            auto p = pending_.find(inode);
            if (rng && p != pending_.end())
                for (const Change& c : p->second) {
                    if ((*rng)() % 2) continue;
                    if (c.truncate) {
                        bytes.resize(c.offset, '\0');
                    } else {
                        if (bytes.size() < c.offset + c.data.size()) bytes.resize(c.offset + c.data.size(), '\0');
                        bytes.replace(c.offset, c.data.size(), c.data);
                    }
                }
            write_bytes(out + "/" + name, bytes);
        }
    }

private:
    struct Change {
        bool truncate;
        size_t offset;
        std::string data;
    };

    class PcFile final : public File {
    public:
        PcFile(std::unique_ptr<File> f, PowerCutFs& fs) : f_(std::move(f)), fs_(fs), inode_(f_->identity()->inode) {}
        Result<size_t> read_at(uint64_t o, void* b, size_t n) override { return f_->read_at(o, b, n); }
        Status write_at(uint64_t o, const void* d, size_t n) override {
            fs_.pending_[inode_].push_back({false, size_t(o), std::string(static_cast<const char*>(d), n)});
            return f_->write_at(o, d, n);
        }
        Result<uint64_t> size() override { return f_->size(); }
        Status truncate(uint64_t n) override {
            fs_.pending_[inode_].push_back({true, size_t(n), {}});
            return f_->truncate(n);
        }
        Status sync() override {
            std::string all(size_t(*f_->size()), '\0');
            (void)f_->read_at(0, all.data(), all.size());
            fs_.bytes_[inode_] = all;
            fs_.pending_[inode_].clear();
            return f_->sync();
        }
        Status lock(uint64_t o, uint64_t l, LockKind k, bool w) override { return f_->lock(o, l, k, w); }
        Status unlock(uint64_t o, uint64_t l) override { return f_->unlock(o, l); }
        Result<FileIdentity> identity() override { return f_->identity(); }
        Result<int64_t> mtime_ns() override { return f_->mtime_ns(); }
        Result<FileInfo> info() override { return f_->info(); }
        Result<uint32_t> mode() override { return f_->mode(); }
        Status set_mode(uint32_t m) override { return f_->set_mode(m); }

    private:
        std::unique_ptr<File> f_;
        PowerCutFs& fs_;
        uint64_t inode_;
    };

    Result<std::unique_ptr<File>> wrap(Result<std::unique_ptr<File>> f) {
        if (!f) return f.status();
        return std::unique_ptr<File>(new PcFile(std::move(*f), *this));
    }

    std::string dir_;
    std::map<std::string, uint64_t> names_;   // durable directory entries
    std::map<uint64_t, std::string> bytes_;   // durable contents, by inode
    std::map<uint64_t, std::vector<Change>> pending_;
};

const std::vector<FieldDef> kFields = {{"kod", 'C', 4, 0}, {"dist", 'N', 5, 0}};
const std::vector<TagDef> kTags = {{"kod", "kod", ""}};

void add_rows(Table& t, int from, int n) {
    for (int i = from; i < from + n; ++i) add(t, {{"kod", Value(testsupport::cat("K", i))}, {"dist", Value(double(i))}});
}

// What the engine makes of a directory after the cut: the live records (by kod), or the
// refusal; the index must agree with the records whenever the table opens.
struct Left {
    bool opens = false;
    std::string refusal;
    std::vector<std::string> kods;
};
Left look(const std::string& dir) {
    Left out;
    auto t = Table::open(dir + "/t.dbf");
    if (!t) {
        out.refusal = t.status().message();
        return out;
    }
    out.opens = true;
    Table& table = **t;
    for (Status s = table.go_top(); s && !table.eof(); s = table.skip(1)) {
        auto k = table.get("kod");
        auto d = table.get("dist");
        out.kods.push_back(k ? k->text() : "?");
        EXPECT_TRUE(d) << d.status().message();
    }
    EXPECT_EQ(walk(table, "kod").size(), out.kods.size()) << "the index must hold every live record";
    return out;
}

}  // namespace

TEST(PowerCut, WhatIsSyncedSurvivesAndTheRestMayGo) {
    TempDir dir;
    const std::string path = dir.file("t.dbf");
    ASSERT_OK(Table::create(path, kFields, kTags));
    {
        auto t = open_table(path);
        add_rows(*t, 0, 5);
        ASSERT_OK(t->go_to(1));
        ASSERT_OK(t->delete_record());
    }
    PowerCutFs pc(dir.path().string());
    auto t = open_table(path, OpenMode::exclusive, &pc);
    struct Step {
        const char* what;
        std::function<void()> run;
        size_t survive;  // live records after a cut that drops every write not synced
    } steps[] = {
        {"three appends", [&] { add_rows(*t, 5, 3); }, 4},
        {"a pack", [&] { ASSERT_OK(t->pack()); }, 7},
        {"two appends", [&] { add_rows(*t, 8, 2); }, 7},
        {"a structure change", [&] { ASSERT_OK(t->change_structure({{"kod", 'C', 6, 0}, {"dist", 'N', 5, 0}})); }, 9},
    };
    std::mt19937 rng(16);
    int trial_dirs = 0;
    for (const Step& step : steps) {
        step.run();
        const std::string worst = dir.file(std::string("cut-") + std::to_string(trial_dirs++));
        pc.cut(worst, nullptr);
        Left w = look(worst);
        ASSERT_TRUE(w.opens) << step.what << ": " << w.refusal;
        EXPECT_EQ(w.kods.size(), step.survive) << step.what;
        // A part of the writes not synced reaches the disk: the durable records are all
        // there whenever the table opens, what else is there is what was written or blank,
        // and a table the cut left inconsistent is refused, never read wrong.
        int opened = 0, refused = 0, recovered = 0;
        for (int trial = 0; trial < 40; ++trial) {
            const std::string some = dir.file("cut-" + std::to_string(trial_dirs++));
            pc.cut(some, &rng);
            Left s = look(some);
            if (!s.opens) {
                ++refused;
                if (getenv("KOVRAN_SHOW_CUTS")) std::printf("  refused: %s\n", s.refusal.c_str());
                EXPECT_NE(s.refusal.find("damaged"), std::string::npos) << s.refusal;
                // What kovran-data recover does: the count set to the records the file holds.
                OpenOptions o;
                o.mode = OpenMode::exclusive;
                o.take_back_records = true;
                ASSERT_OK(Table::open(some + "/t.dbf", o)) << s.refusal;
                s = look(some);
                ASSERT_TRUE(s.opens) << s.refusal;
                ++recovered;
            }
            ++opened;
            for (const std::string& k : w.kods)
                EXPECT_NE(std::find(s.kods.begin(), s.kods.end(), k), s.kods.end()) << step.what << ": lost " << k;
            for (const std::string& k : s.kods)
                EXPECT_TRUE(k.rfind("K", 0) == 0 || k.find_first_not_of(std::string(" \0", 2)) == std::string::npos)
                    << step.what << ": a record of garbage: " << k;
            fs::remove_all(some);
        }
        std::printf("%-20s worst case: %zu live records; part of the writes kept: %d of 40 open, %d refused as damaged "
                    "(%d of those whole after recover)\n",
                    step.what, w.kods.size(), 40 - refused, refused, recovered);
        (void)opened;
    }
}
