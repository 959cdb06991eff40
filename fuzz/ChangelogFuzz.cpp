// The change history bundled with the program, as read for What's New.

#include "fuzz/Fuzzing.h"
#include "kit/changelog/Changelog.h"

#include "base/Text.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = fuzz::desktopText(fuzz::bytes(data, size));
    // Every input is parsed once for each language setting, and both results must keep the same
    // rules.
    for (bool english : {false, true}) {
        for (const auto& release : orvane::Changelog::parse(text, english).releases) {
            // Fresh for each release: a title may recur in another release, but not within one,
            // even in a canonically equivalent spelling.
            std::set<std::string> titles;
            for (const auto& section : release.sections) {
                fuzz::check(!section.items.empty(), "an empty section");
                fuzz::check(titles.insert(base::nfc(section.title)).second, "one title in two sections");
            }
        }
    }
    return 0;
}
