/*
 * Checks how an input event is attributed to its sender and how its time is put on a continuous
 * scale. Events the program is about to send are pushed on an ExpectedEventQueue first;
 * EventClassifier then compares each arriving XTEST event with what is expected next. A match
 * makes it own input with the pushed mark, no match makes it another program's, and events of
 * other devices are the user's. Times are passed in as arguments, so nothing here sleeps.
 * ServerTime is tested separately, by unwrapping 32-bit milliseconds.
 */
#include "platform/events/EventClassifier.h"
#include "platform/events/ServerTime.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// The numbers are arbitrary. What tells the two apart is that only kXTest is given to
// setXTestDevices.
constexpr int kKeyboard = 6;
constexpr int kXTest = 5;

// Source and mark are left at their defaults, since classify has to fill them in.
InputEvent key(uint32_t keycode, bool down)
{
    InputEvent event;
    event.kind = down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
    event.xKeycode = keycode;
    return event;
}

const auto t0 = ExpectedEventQueue::Clock::time_point{} + 100s;

// One key event from a device at a time, and whose it must be found.
struct Step {
    int device;
    uint32_t keycode;
    bool down;
    ExpectedEventQueue::Clock::time_point at;
    InputSource source;
    EventMark mark;
};
struct Case {
    const char* name;
    std::vector<Step> steps;
};

// The caller fills the queue beforehand. The steps must run in order, because each match uses up
// an expected event and moves the next one to the front.
void classifyEach(const Case& c, ExpectedEventQueue& queue)
{
    EventClassifier classifier(queue);
    classifier.setXTestDevices({kXTest});
    for (const Step& step : c.steps) {
        InputEvent event = key(step.keycode, step.down);
        classifier.classify(event, step.device, step.at);
        EXPECT_EQ(event.source, step.source) << c.name << ", key " << step.keycode;
        EXPECT_EQ(event.mark, step.mark) << c.name << ", key " << step.keycode;
    }
}

} // namespace

TEST(EventClassifier, OursOnlyAsTheNextEventOfAConnection)
{
    // Every case starts with 37 down and then 55 down expected. While 37 is outstanding, 55 cannot
    // be ours, and its failed match uses up nothing: in the third case 37 is still recognised
    // afterwards. After 1100 ms neither key is accepted.
    const Case cases[] = {
        {"ours in order",
            {{kXTest, 37, true, t0, InputSource::own, EventMark::ownInput},
                {kXTest, 55, true, t0, InputSource::own, EventMark::switcherTyping}}},
        {"the user's keys never take our place",
            {{kKeyboard, 37, true, t0, InputSource::user, EventMark::none},
                {kXTest, 37, true, t0, InputSource::own, EventMark::ownInput}}},
        {"another program's key out of order",
            {{kXTest, 55, true, t0, InputSource::foreign, EventMark::none},
                {kXTest, 37, true, t0, InputSource::own, EventMark::ownInput}}},
        {"down and up differ", {{kXTest, 37, false, t0, InputSource::foreign, EventMark::none}}},
        {"an expired event is no longer ours",
            {{kXTest, 37, true, t0 + 1100ms, InputSource::foreign, EventMark::none},
                {kXTest, 55, true, t0 + 1100ms, InputSource::foreign, EventMark::none}}},
    };
    for (const Case& c : cases) {
        ExpectedEventQueue queue;
        // Both events carry the same null connection, so they form one ordered sequence.
        queue.push(37, true, EventMark::ownInput, nullptr, t0);
        queue.push(55, true, EventMark::switcherTyping, nullptr, t0);
        classifyEach(c, queue);
    }
}

// A fix types on its own connection while the input thread plays a held key again on another:
// the server keeps each connection's order, not the order in which they were queued.
TEST(EventClassifier, EachConnectionKeepsItsOrderButNotTheOrderAcrossThem)
{
    // Only the addresses of these two matter, as identities of connections; their values are not
    // read.
    int fixConnection = 0, inputConnection = 0;
    constexpr uint32_t kBackspace = 22, kLetter = 38, kOther = 50;
    constexpr auto typing = EventMark::switcherTyping;
    constexpr auto replay = EventMark::replay;
    const Step backspaceDown{kXTest, kBackspace, true, t0, InputSource::own, typing};
    const Step backspaceUp{kXTest, kBackspace, false, t0, InputSource::own, typing};
    const Step letter{kXTest, kLetter, true, t0, InputSource::own, replay};
    // Backspace down and up share a connection, so up cannot come first, while the letter may
    // arrive before, between or after them. In the fourth case the early up is foreign, yet the
    // down that follows is still ours.
    const Case cases[] = {
        {"the fix's keys before the replay", {backspaceDown, backspaceUp, letter}},
        {"the replay before the fix's keys", {letter, backspaceDown, backspaceUp}},
        {"as queued: the replay between the fix's keys", {backspaceDown, letter, backspaceUp}},
        {"a connection's later event first is another program's",
            {{kXTest, kBackspace, false, t0, InputSource::foreign, EventMark::none}, backspaceDown}},
        {"another program's key matches no connection",
            {{kXTest, kOther, true, t0, InputSource::foreign, EventMark::none}, letter}},
    };
    for (const Case& c : cases) {
        ExpectedEventQueue queue;
        queue.push(kBackspace, true, typing, &fixConnection, t0);
        queue.push(kLetter, true, replay, &inputConnection, t0);
        queue.push(kBackspace, false, typing, &fixConnection, t0);
        classifyEach(c, queue);
    }
}

TEST(ServerTime, UnwrapsThirtyTwoBitMilliseconds)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> times;
        std::vector<uint64_t> expected;
    };
    // The server's counter starts again after 4,294,967,296 ms, a little under 50 days.
    const uint64_t wrap = uint64_t(1) << 32;
    // In the last row 0xFFFFFFF8 comes after 0x10 but is only 24 ms older, so it belongs before
    // the wrap and not almost a full round later. The next time, 0x20, must still land after the
    // wrap.
    const Case cases[] = {
        {"in order", {10, 400, 401}, {10, 400, 401}},
        {"across the wrap", {0xFFFFFF00u, 0xFFFFFFF0u, 0x100u}, {0xFFFFFF00u, 0xFFFFFFF0u, wrap + 0x100u}},
        {"a little out of order", {1000, 990, 1010}, {1000, 990, 1010}},
        {"a late one from before the wrap", {0xFFFFFFF0u, 0x10u, 0xFFFFFFF8u, 0x20u},
            {0xFFFFFFF0u, wrap + 0x10u, 0xFFFFFFF8u, wrap + 0x20u}},
    };
    for (const Case& c : cases) {
        ServerTime clock;
        std::vector<uint64_t> got;
        for (uint32_t t : c.times)
            got.push_back(clock.unwrap(t));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}
