// main() of the test binaries whose tests run other seats as processes: the binary run
// with --seat ROLE plays that seat; otherwise it runs its tests.

#include <gtest/gtest.h>

#include "support/seats.h"

int main(int argc, char** argv) {
    const int rc = testsupport::run_seat_if_asked(argc, argv);
    if (rc >= 0) return rc;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
