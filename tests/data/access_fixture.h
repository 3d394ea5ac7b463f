#pragma once
// A laid-out data directory of its own for each test, and the access layer over it with the
// scripted person; the tables it opened are closed when the test ends.

#include <gtest/gtest.h>

#include "data/access.h"
#include "data/testing/fake_interaction.h"
#include "engine/workspace.h"
#include "support/data_directory.h"
#include "support/temp_dir.h"

namespace datatest {

struct AccessTest : ::testing::Test {
    testsupport::TempDir dir;
    engine::Workspace ws;
    data::testing::FakeInteraction ui;
    data::TableAccess access{ws, ui, dir.str()};

    void SetUp() override { testsupport::lay_out_data_directory(dir.str()); }
    void TearDown() override { ws.close_all(); }
};

}  // namespace datatest
