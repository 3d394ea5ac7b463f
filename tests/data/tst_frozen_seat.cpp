// A seat frozen while it holds a table's write byte (stopped, or hung on a dead share):
// the program's append waits as long as it was asked to, then asks Retry or Cancel as it
// does for a record another seat holds, and goes on once the seat is gone.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/access.h"
#include "data/testing/fake_interaction.h"
#include "engine/platform.h"
#include "support/data_directory.h"
#include "support/seats.h"
#include "support/temp_dir.h"

using data::testing::FakeInteraction;
using Kind = FakeInteraction::Kind;

TEST(FrozenSeat, AnAppendBehindItAsksRetryOrCancelAndGoesOnOnceTheSeatIsGone) {
    testsupport::TempDir dir;
    testsupport::lay_out_data_directory(dir.str());
    engine::Workspace ws;
    FakeInteraction ui;
    data::TableAccess access{ws, ui, dir.str()};
    ASSERT_EQ(access.opn_basa("CARGO"), "CARGO");

    const std::string path = dir.file("cargo.dbf");
    const pid_t seat = ::fork();
    if (seat == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        auto f = engine::FileSystem::os().open(path, engine::OpenFor::read_write, false);
        // The write byte, as a seat holds it in the middle of a write; then it freezes.
        if (f && (*f)->lock(0x80000001ull, 1, engine::LockKind::exclusive, false)) ::raise(SIGSTOP);
        ::_exit(1);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(seat, &st, WUNTRACED), seat);
    ASSERT_TRUE(WIFSTOPPED(st));

    // Cancel: the append gives up, the table is as it was.
    ui.answers = {data::Answer::cancel};
    EXPECT_FALSE(access.add_rec(0.3, "cargo"));
    ASSERT_FALSE(ui.texts(Kind::message).empty());
    EXPECT_EQ(ui.texts(Kind::message).back(), "File " + path + " Can't Be Locked..");

    // Once the seat is gone (its locks go with it) the append goes through, unasked.
    ::kill(seat, SIGKILL);
    ::waitpid(seat, nullptr, 0);
    ASSERT_EQ(*ws.table("cargo")->count(), 0u);
    const size_t asked = ui.texts(Kind::message).size();
    EXPECT_TRUE(access.add_rec(0.3, "cargo"));
    EXPECT_EQ(ui.texts(Kind::message).size(), asked);
    EXPECT_EQ(*ws.table("cargo")->count(), 1u);
}
