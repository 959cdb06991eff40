/*
 * Plays hand-timed key and button events into ModifierTaps through a simulated input source and
 * counts the hotkeys that come out of HotkeyCenter. The fixture binds the target "panel" to a tap
 * of the right Option key, and the centre's handler records what fires. A test gives its run as a
 * list of steps, which play turns into events in order, so the result rests on the written times
 * and not on a clock.
 */
#include "app/hotkeys/ModifierTaps.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "tests/support/MainLoopFixture.h"

using namespace lexora;
using platform::InputEvent;
using platform::EventMark;
using platform::InputSource;

namespace {

constexpr int64_t kRightAlt = 61;
constexpr int64_t kLeftShift = 56;
constexpr int64_t kA = 0;

// source and mark default to an unmarked press by the user, so a case names them only where they
// decide the outcome.
struct Step {
    InputEvent::Kind kind;
    int64_t keyCode;
    uint64_t timeMs;
    InputSource source = InputSource::user;
    platform::EventMark mark = platform::EventMark::none;
};

class ModifierTapsTest : public test::MainLoopTest {
protected:
    ModifierTapsTest()
    {
        center.handler = [this](const HotkeyTarget& t) { fired.push_back(t.key()); };
        HotkeyBindings bindings;
        bindings.map["panel"] = {Hotkey::tap(ModifierKey::rightOption)};
        center.apply(bindings);
    }

    void play(const std::vector<Step>& steps)
    {
        // Starts empty on each call, so the A that some cases never release is not still held in
        // the next one.
        std::vector<int64_t> held;
        for (const Step& step : steps) {
            InputEvent event;
            event.kind = step.kind;
            // Key code 0 is the A key, so a click carries -1 and cannot pass for it.
            event.keyCode = step.kind == InputEvent::Kind::buttonDown ? -1 : step.keyCode;
            event.button = step.kind == InputEvent::Kind::buttonDown ? 1 : 0;
            event.timeMs = step.timeMs;
            event.source = step.source;
            event.mark = step.mark;
            if (step.kind == InputEvent::Kind::keyDown)
                held.push_back(step.keyCode);
            else if (step.kind == InputEvent::Kind::keyUp)
                std::erase(held, step.keyCode);
            // Taken after the update: a key's press already lists it as held, its release no
            // longer does.
            event.heldKeys = held;
            source.emit(event);
        }
    }

    // Each object is built from ones declared above it, so the order of these members matters.
    platform::sim::SimInputEventSource source;
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center{registrar};
    ModifierTaps taps{source, center};
    std::vector<std::string> fired;
};

} // namespace

TEST_F(ModifierTapsTest, TheUsersModifierTapsReachTheCentre)
{
    using K = InputEvent::Kind;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t expected;
    };
    // The limit is inclusive: 5400 - 5000 = 400 ms still fires, 401 ms does not. Own input cancels
    // a tap in progress but starts none, unless it bears the replay mark.
    const Case cases[] = {
        {"a tap at the limit", {{K::keyDown, kRightAlt, 5000}, {K::keyUp, kRightAlt, 5400}}, 1},
        {"held too long", {{K::keyDown, kRightAlt, 5000}, {K::keyUp, kRightAlt, 5401}}, 0},
        {"with a second modifier",
            {{K::keyDown, kRightAlt, 5000}, {K::keyDown, kLeftShift, 5100}, {K::keyUp, kLeftShift, 5150},
                {K::keyUp, kRightAlt, 5200}},
            0},
        {"a key typed meanwhile",
            {{K::keyDown, kRightAlt, 5000}, {K::keyDown, kA, 5100}, {K::keyUp, kRightAlt, 5200}}, 0},
        {"our own key meanwhile cancels it too",
            {{K::keyDown, kRightAlt, 5000}, {K::keyDown, kA, 5100, InputSource::own},
                {K::keyUp, kRightAlt, 5200}},
            0},
        {"a click meanwhile",
            {{K::keyDown, kRightAlt, 5000}, {K::buttonDown, 0, 5100}, {K::keyUp, kRightAlt, 5200}}, 0},
        {"another program's tap (a remote desktop) is the user's",
            {{K::keyDown, kRightAlt, 5000, InputSource::foreign},
                {K::keyUp, kRightAlt, 5100, InputSource::foreign}},
            1},
        {"our own modifier press is no tap",
            {{K::keyDown, kRightAlt, 5000, InputSource::own}, {K::keyUp, kRightAlt, 5100, InputSource::own}},
            0},
        {"keys played again after a hold are the user's",
            {{K::keyDown, kRightAlt, 5000, InputSource::own, EventMark::replay},
                {K::keyUp, kRightAlt, 5100, InputSource::own, EventMark::replay}},
            1},
    };
    for (const Case& c : cases) {
        fired.clear();
        play(c.steps);
        EXPECT_EQ(fired.size(), c.expected) << c.name;
    }
}
