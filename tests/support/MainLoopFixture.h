#pragma once

#include "base/ManualMainLoop.h"

#include <gtest/gtest.h>

namespace test {

// Installs a fresh `ManualMainLoop` as the process's main loop for one test.
class MainLoopTest : public ::testing::Test {
protected:
    MainLoopTest() { base::installMainLoop(&loop); }
    ~MainLoopTest() override
    {
        loop.drain();
        base::installMainLoop(&fallbackLoop());
    }

    static base::ManualMainLoop& fallbackLoop();

    base::ManualMainLoop loop;
};

} // namespace test
