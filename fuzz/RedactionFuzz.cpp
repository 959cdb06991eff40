// Home folders taken out of log lines and error reports.

#include "fuzz/Fuzzing.h"
#include "kit/diagnostics/Log.h"

#include <algorithm>
#include <cstdlib>

namespace {


// A home outside /home, as on servers; set before the first redaction reads it.
constexpr const char* kHome = "/srv/fuzzer";

const bool homeSet = [] {
    setenv("HOME", kHome, 1);
    return true;
}();

bool alwaysBoundary(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool punctuationBoundary(char c)
{
    return std::string_view("'\",:;=()[]<>").find(c) != std::string_view::npos;
}

// Whether the home folder stands in the text as a whole path component.
bool showsHome(std::string_view text)
{
    std::string_view home = kHome;
    for (size_t at = text.find(home); at != std::string_view::npos; at = text.find(home, at + 1)) {
        size_t end = at + home.size();
        bool before
            = at == 0 || alwaysBoundary(text[at - 1]) || punctuationBoundary(text[at - 1]);
        bool after = end == text.size() || text[end] == '/' || alwaysBoundary(text[end])
            || punctuationBoundary(text[end]);
        if (before && after)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& homes = orvane::Log::homeFolders();
    fuzz::check(homeSet && std::find(homes.begin(), homes.end(), kHome) != homes.end(), "HOME not taken");
    // Pieces of the input with the home folder between them.
    std::string text;
    auto pieces = fuzz::parts(fuzz::bytes(data, size), 4);
    for (size_t i = 0; i < pieces.size(); ++i)
        text += (i == 0 ? "" : std::string(kHome)) + std::string(pieces[i]);

    std::string redacted = orvane::Log::redactingUserPaths(text);
    fuzz::check(!showsHome(redacted), "the home folder survived redaction");
    std::string input(fuzz::bytes(data, size));
    bool mayHoldHome = std::any_of(
        homes.begin(), homes.end(), [&](const auto& home) { return input.find(home) != std::string::npos; });
    if (!mayHoldHome && input.find("/Users/") == std::string::npos
        && input.find("/home/") == std::string::npos && input.find("/root") == std::string::npos)
        fuzz::check(orvane::Log::redactingUserPaths(input) == input, "a text without home folders changed");
    return 0;
}
