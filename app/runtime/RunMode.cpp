/*
 * Works out whether the process is a test or a screenshot run and lets a guard replace both
 * answers. The real flags are computed on the first query and cached for the life of the process,
 * so later changes to the environment go unnoticed. While an override is set, the queries answer
 * from it alone.
 */
#include "app/runtime/RunMode.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace lexora::RunMode {

namespace {

// The arguments of this process without its name, as the kernel keeps them.
std::vector<std::string> processArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    // Each argument ends with a NUL. For "lexora\0--snapshot\0" the first pass ends at 6 and the
    // second starts at 7, ends at 17 and leaves `start` at 18, the size.
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}

struct Flags {
    bool underTests;
    bool snapshot;
};

const Flags& computed()
{
    static const Flags flags{
        underTestsFrom(std::getenv("LEXORA_UNDER_TEST")), snapshotFrom(processArguments())};
    return flags;
}

std::optional<Flags>& overridden()
{
    static std::optional<Flags> flags;
    return flags;
}

} // namespace

bool underTestsFrom(const char* environmentValue) { return environmentValue != nullptr; }

bool snapshotFrom(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--snapshot") != arguments.end();
}

bool isUnderTests() { return overridden() ? overridden()->underTests : computed().underTests; }

bool isSnapshot() { return overridden() ? overridden()->snapshot : computed().snapshot; }

Override::Override(bool underTests, bool snapshot) { overridden() = Flags{underTests, snapshot}; }

// Clears the override instead of restoring an earlier one, so guards are not meant to be nested.
Override::~Override() { overridden().reset(); }

} // namespace lexora::RunMode
