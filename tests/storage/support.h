#pragma once
// What the storage tests share: a temporary data directory laid out with the program's
// tables, a seat (workspace, scripted person, catalogue, current estimate, estimates window
// and the store), helpers to fill the working tables and read the stored ones, and the
// roles this test binary plays when it is run again as another seat.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/access.h"
#include "data/testing/fake_interaction.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "estimate/catalogue_source.h"
#include "estimate/current_estimate.h"
#include "estimate/estimate_store.h"
#include "support/seats.h"
#include "support/temp_dir.h"

namespace storage_test {

using testsupport::TempDir;

// Lays out a data directory with every table in today's layout (tags built), the
// estimate tables carrying the Windows-1251 code-page mark as data copied from an older
// installation does.
void make_data_dir(const std::string& dir);

// The estimates window, scripted: each pick returns the next answer ("" cancels).
struct FakePicker : estimate::EstimatesPicker {
    std::vector<std::string> answers;
    std::vector<Request> requests;
    std::string pick(const Request& request) override;
};

// One seat on a data directory, with its own temporary directory for working tables.
struct Seat {
    Seat(const std::string& data_dir, const std::string& tmp_dir);
    engine::Workspace ws;
    data::testing::FakeInteraction ui;
    data::TableAccess access;
    estimate::CatalogueSource source;
    estimate::Context ctx;
    estimate::CurrentEstimate est;
    FakePicker picker;
    estimate::EstimateStore store;
};

struct Point {
    std::string port;
    std::string stat;
    double qty = 0;
};
struct Cargo {
    std::string name;
    double qty = 0;
};

// Replaces the working route points and cargoes (numbered from 1) and sets the vessel.
void fill(estimate::CurrentEstimate& est, const std::string& vessel, const std::vector<Point>& points,
          const std::vector<Cargo>& cargoes);

// One stored line (route point or cargo) as the test looks at it.
struct Line {
    uint32_t recno = 0;
    int num_point = 0;
    std::string name;  // cport or ccarg, trailing blanks removed
    double qty = 0;
};
// The live records of an estimate's code in a stored table ("estpww.dbf" / "estcww.dbf"),
// in key order, read through a fresh shared open.
std::vector<Line> stored_lines(const std::string& dir, const std::string& file, const std::string& code);
// Live header records: code -> name (trailing blanks removed).
std::map<std::string, std::string> stored_headers(const std::string& dir);

std::unique_ptr<engine::Table> open_shared(const std::string& path);
std::string rtrim(std::string s);
std::string padded(std::string s, size_t n);

// Other seats: this binary run again with "--seat ROLE ARGS...". Every binary plays
// "hold-open DIR FILE": it keeps DIR/FILE open, shared, from raising DIR/holding until
// DIR/release exists.
using testsupport::kill_seat;
using testsupport::raise_flag;
using testsupport::RegisterRole;
using testsupport::start_seat;
using testsupport::wait_for_flag;
using testsupport::wait_seat;
using testsupport::wait_seat_for;

}  // namespace storage_test
