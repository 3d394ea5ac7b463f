#pragma once
// A seat on a temporary installation: a data directory laid out with every table of the
// program (empty), a temporary directory, the access layer over them, a scripted person,
// and the current estimate with its working tables. Reference records are written straight
// into the tables' files, as the supplied data would hold them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "util/datetime.h"
#include "util/numbers.h"
#include "util/text.h"
#include "data/access.h"
#include "data/layouts.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "estimate/catalogue_source.h"
#include "estimate/current_estimate.h"
#include "estimate/fake_ui.h"
#include "support/data_directory.h"
#include "support/temp_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

// One field assignment of a reference record; codes go in as raw bytes.
struct F {
    std::string name;
    engine::Value value;
};

class Installation {
    // Declared first: `root` is its path. Empty for an installation of another process.
    std::unique_ptr<testsupport::TempDir> owned_;

public:
    explicit Installation(const std::string& tag = "est")
        : owned_(std::make_unique<testsupport::TempDir>(tag)), root(owned_->path()) {
        data_dir = owned_->dir("CLASS");
        tmp_dir = owned_->dir("TMP");
        testsupport::lay_out_data_directory(data_dir.string());
    }
    // An installation another process of the test laid out; it stays when this one goes.
    struct Existing {
        fs::path root;
    };
    explicit Installation(Existing e) : root(e.root), data_dir(root / "CLASS"), tmp_dir(root / "TMP") {}

    std::string path(const std::string& file) const { return (data_dir / file).string(); }

    // Appends a record to a data-directory table file.
    void add(const std::string& file, const std::vector<F>& fields) {
        auto t = engine::Table::open(path(file));
        ASSERT_TRUE(t) << file << ": " << t.status().message();
        ASSERT_TRUE((*t)->append_blank());
        for (const auto& f : fields) {
            const engine::FieldDef* def = (*t)->field(f.name);
            ASSERT_NE(def, nullptr) << f.name;
            auto st = def->type == 'C' ? (*t)->replace_raw(f.name, f.value.text()) : (*t)->replace(f.name, f.value);
            ASSERT_TRUE(st) << f.name << ": " << st.message();
        }
        ASSERT_TRUE((*t)->close());
    }
    // Every live record of a table file, as records.
    std::vector<estimate::Record> records(const std::string& file, const std::string& order = "") {
        std::vector<estimate::Record> out;
        auto t = engine::Table::open(path(file));
        EXPECT_TRUE(t) << file;
        if (!t) return out;
        if (!order.empty()) {
            EXPECT_TRUE((*t)->set_order(order));
        }
        for (auto st = (*t)->go_top(); st && !(*t)->eof(); st = (*t)->skip(1))
            out.push_back(*estimate::Record::from_table(**t));
        return out;
    }

    void add_port(const std::string& code, const std::string& name) {
        add("ports.dbf", {{"kod_port", code}, {"name_port", name}});
    }
    void add_distance(const std::string& p1, const std::string& p2, double miles) {
        add("distport.dbf", {{"kodp1", p1}, {"kodp2", p2}, {"distance", miles}});
    }
    void add_terms(const std::string& kod, const std::string& from, double hfrom, const std::string& to,
                   double hto, double mult) {
        add("terms.dbf", {{"kod", kod}, {"name", kod}, {"exd_from", from}, {"exh_from", hfrom},
                          {"exd_to", to}, {"exh_to", hto}, {"mult", mult}});
    }
    void add_rate(const std::string& cur, engine::Date date, double rate) {
        add("curval.dbf", {{"val_name", cur}, {"val_date", date}, {"val_cur", rate}});
    }

    fs::path root, data_dir, tmp_dir;
};

// A seat: the access layer, the scripted person and the current estimate.
class Seat {
public:
    explicit Seat(Installation& inst, engine::Date today = util::make_date(2026, 4, 15))
        : access(ws, ui, inst.data_dir.string()), source(access) {
        ctx.settings.dir_tmp = inst.tmp_dir.string();
        ctx.settings.spr_cur = "USD";
        ctx.tables = &source;
        ctx.ui = &ui;
        ctx.today = [today] { return today; };
        est = std::make_unique<estimate::CurrentEstimate>(ctx);
    }
    // Creates the working tables and starts a new estimate.
    void start() {
        auto st = est->create_tmpdbf();
        ASSERT_TRUE(st) << st.message();
        ASSERT_TRUE(est->new_voy(false));
    }

    engine::Workspace ws;
    FakeUi ui;
    data::TableAccess access;
    estimate::CatalogueSource source;
    estimate::Context ctx;
    std::unique_ptr<estimate::CurrentEstimate> est;
};

}  // namespace testing_support
