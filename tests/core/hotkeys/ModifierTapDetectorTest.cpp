/*
 * Plays timed key changes through the two detectors: one recognises a lone modifier pressed and
 * released quickly, the other pairs two such taps of the same key. Both keep state between calls,
 * so each case gets a fresh detector, and times are plain seconds handed in by the test.
 */
#include "core/hotkeys/ModifierTapDetector.h"
#include "core/hotkeys/DoubleTapDetector.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

struct Change {
    ModifierKey key;
    // The keys down after the change: a press includes its own key, a release no longer does.
    std::set<ModifierKey> held;
    double time;
};

// Only the answer to the last change is returned. With two changes, the flag puts the other input
// between press and release.
std::optional<ModifierKey> run(const std::vector<Change>& changes, bool otherInputBeforeLast = false)
{
    ModifierTapDetector detector;
    std::optional<ModifierKey> result;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (otherInputBeforeLast && i + 1 == changes.size())
            detector.otherInput();
        result = detector.modifiersChanged(changes[i].key, changes[i].held, changes[i].time);
    }
    return result;
}

constexpr auto R = ModifierKey::rightOption;
constexpr auto S = ModifierKey::leftShift;

} // namespace

TEST(ModifierTapDetector, DetectsATapWithinTheLimit)
{
    struct Case {
        const char* name;
        std::vector<Change> changes;
        bool otherInput;
        std::optional<ModifierKey> expected;
    };
    // On the late clock, 4294967.5 - 4294967.1 comes out as a double slightly above 0.4, so a bare
    // comparison with 0.4 would refuse a tap released right at the limit.
    const Case cases[] = {
        {"released at the limit", {{R, {R}, 0.0}, {R, {}, 0.4}}, false, R},
        {"limit on a late clock", {{R, {R}, 4294967.1}, {R, {}, 4294967.5}}, false, R},
        {"released just past it", {{R, {R}, 0.0}, {R, {}, 0.41}}, false, std::nullopt},
        {"a second modifier joins", {{R, {R}, 0.0}, {S, {R, S}, 0.1}, {S, {R}, 0.2}, {R, {}, 0.3}}, false,
            std::nullopt},
        {"pressed while another is held", {{S, {S}, 0.0}, {R, {S, R}, 0.1}, {R, {S}, 0.2}}, false,
            std::nullopt},
        {"a key between press and release", {{R, {R}, 0.0}, {R, {}, 0.1}}, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.changes, c.otherInput), c.expected) << c.name;
}

TEST(DoubleTapDetector, PairsTapsOfOneKeyWithinTheWindow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<ModifierKey, double>> taps;
        std::vector<bool> expected;
    };
    // In the last case the third tap comes 0.1 after the second, well inside the window, yet gives
    // false: the second tap was used up by its pair.
    const Case cases[] = {
        {"at the window", {{R, 0.0}, {R, 0.4}}, {false, true}},
        {"on a late clock", {{R, 4294967.1}, {R, 4294967.5}}, {false, true}},
        {"past the window", {{R, 0.0}, {R, 0.5}}, {false, false}},
        {"two keys", {{R, 0.0}, {S, 0.1}}, {false, false}},
        {"a third tap starts a new pair", {{R, 0.0}, {R, 0.1}, {R, 0.2}, {R, 0.3}},
            {false, true, false, true}},
    };
    for (const Case& c : cases) {
        DoubleTapDetector detector;
        std::vector<bool> got;
        for (auto [key, time] : c.taps)
            got.push_back(detector.tap(key, time));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}
