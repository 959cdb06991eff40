/*
 * Runs the tests with a manual main loop installed, which lives in main and so outlasts them.
 */
#include "base/ManualMainLoop.h"

#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    test::prepareTestProcess();
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
