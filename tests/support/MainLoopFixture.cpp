/*
 * Supplies the static loop that replaces a fixture's own loop once its test ends.
 */
#include "tests/support/MainLoopFixture.h"

namespace test {

base::ManualMainLoop& MainLoopTest::fallbackLoop()
{
    static base::ManualMainLoop loop;
    return loop;
}

} // namespace test
