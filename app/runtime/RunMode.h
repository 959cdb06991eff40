#pragma once

#include <string>
#include <vector>

namespace lexora {

// How this process runs, decided once: a test run (LEXORA_UNDER_TEST in the environment) does
// nothing at launch and keeps its data in memory; a screenshot run ("--snapshot" among the
// arguments) renders its screens and touches neither the database file nor the secrets.
namespace RunMode {

bool isUnderTests();
bool isSnapshot();

// What the two flags are computed from.
bool underTestsFrom(const char* environmentValue);
bool snapshotFrom(const std::vector<std::string>& arguments); // without the program's name

// Lets a test act as another kind of run until the guard ends.
class Override {
public:
    Override(bool underTests, bool snapshot);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;
};

} // namespace RunMode
} // namespace lexora
