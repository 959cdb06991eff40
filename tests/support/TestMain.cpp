#include "base/ManualMainLoop.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("LEXORA_UNDER_TEST", "1", 1);
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
