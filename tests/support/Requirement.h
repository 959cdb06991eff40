#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace test {

// CI must prove every test: there a missing component is a failure; on a developer's machine the test skips.
inline bool underCI()
{
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

} // namespace test

// Use in a test body or SetUp: ends the test unless `available` holds.
#define LEXORA_REQUIRE(available, reason)                                                                    \
    do {                                                                                                     \
        if (!(available)) {                                                                                  \
            if (::test::underCI())                                                                           \
                FAIL() << "required component missing under CI: " << (reason);                               \
            else                                                                                             \
                GTEST_SKIP() << (reason);                                                                    \
        }                                                                                                    \
    } while (false)
