#pragma once

namespace test {

// What every test main does first: marks the process as a test run, gives it a temporary folder
// of its own (TMPDIR) that is removed at exit, and makes the executables' folder the working
// folder, which the relative TEST_DATA_DIR and LEXORA_TEST_RESOURCE_DIR expect.
void prepareTestProcess();

} // namespace test
