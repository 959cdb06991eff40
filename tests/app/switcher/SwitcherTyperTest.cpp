#include "app/switcher/SwitcherTyper.h"

#include "platform/keys/KeyModifiers.h"
#include "platform/keys/sim/SimKeySender.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace lexora;
using platform::EventMark;
using platform::KeyLocation;
using Press = platform::sim::SimKeySender::Press;
namespace M = platform::KeyModifiers;

namespace {

// A keymap of two groups: "a" on key 0 in group 0, "ф" on key 0 in group 1, "A" and "Ф" one level
// up, "€" on the AltGr level of key 14 in group 0, "1" on key 18 in both.
class SwitcherTyperTest : public test::MainLoopTest {
protected:
    SwitcherTyperTest()
    {
        keys = {{"a", {0, 0, 0}}, {"A", {0, 0, 1}}, {"€", {14, 0, 2}}, {"ф", {0, 1, 0}}, {"Ф", {0, 1, 1}},
            {"1", {18, 0, 0}}};
    }

    SwitcherTyper makeTyper()
    {
        SwitcherTyper::Services services;
        services.locate
            = [this](const std::string& character, uint32_t preferred) -> std::optional<KeyLocation> {
            if (character == "1")
                return KeyLocation{18, preferred, 0};
            auto it = keys.find(character);
            return it == keys.end() ? std::nullopt : std::optional(it->second);
        };
        services.currentGroup = [this] { return group; };
        services.capsLock = [this] { return capsLock; };
        services.paste = [this](const std::string& text, std::function<void()> done) {
            pasted.push_back(text);
            done();
        };
        return SwitcherTyper(sender, services);
    }

    std::map<std::string, KeyLocation> keys;
    uint32_t group = 0;
    bool capsLock = false;
    std::vector<std::string> pasted;
    platform::sim::SimKeySender sender;
};

constexpr EventMark kMark = EventMark::switcherTyping;

} // namespace

TEST_F(SwitcherTyperTest, TypesEachCharacterOnItsKeyGroupAndLevel)
{
    const struct {
        const char* text;
        uint32_t group;
        bool capsLock;
        std::vector<Press> presses;
        std::vector<uint32_t> groups;
        std::vector<std::string> pasted;
    } cases[] = {
        {"aA€", 0, false, {{0, 0, kMark}, {0, M::shift, kMark}, {14, M::altGraph, kMark}}, {}, {}},
        // Caps Lock on: a letter's Shift is turned over, other keys keep theirs
        {"aA1", 0, true, {{0, M::shift, kMark}, {0, 0, kMark}, {18, 0, kMark}}, {}, {}},
        // another group is locked for its characters and the user's comes back at the end
        {"aф1a", 0, false, {{0, 0, kMark}, {0, 0, kMark}, {18, 0, kMark}, {0, 0, kMark}}, {1, 0}, {}},
        {"Ф", 1, false, {{0, M::shift, kMark}}, {}, {}},
        // "\r\n", "\n" and "\r" are one Return each, a tab is Tab
        {"\r\n\n\r\t", 0, false, {{36, 0, kMark}, {36, 0, kMark}, {36, 0, kMark}, {48, 0, kMark}}, {}, {}},
        // what no group types is pasted, a whole character at a time
        {"a👍🏽e\u0301", 0, false, {{0, 0, kMark}}, {}, {"👍🏽", "e\u0301"}},
        {"", 0, false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        sender.presses.clear();
        sender.groups.clear();
        pasted.clear();
        group = c.group;
        capsLock = c.capsLock;
        auto typer = makeTyper();
        bool done = false;
        typer.type(c.text, 0, [&] { done = true; });
        EXPECT_TRUE(done) << c.text;
        EXPECT_EQ(sender.presses, c.presses) << c.text;
        EXPECT_EQ(sender.groups, c.groups) << c.text;
        EXPECT_EQ(pasted, c.pasted) << c.text;
    }
}

TEST_F(SwitcherTyperTest, WaitsTheKeyDelayAfterEveryPress)
{
    const struct {
        const char* operation;
        int count;
        int delayMs;
        Press press;
    } cases[] = {
        {"backspace", 3, 4, {51, 0, kMark}},
        {"backspace", 3, 0, {51, 0, kMark}},
        {"backspace", 0, 5, {51, 0, kMark}},
        {"select", 2, 3, {123, M::shift, kMark}},
        {"type", 3, 2, {0, 0, kMark}},
    };
    for (const auto& c : cases) {
        sender.presses.clear();
        auto typer = makeTyper();
        bool done = false;
        auto finished = [&] { done = true; };
        std::string operation = c.operation;
        if (operation == "backspace")
            typer.backspace(c.count, c.delayMs, finished);
        else if (operation == "select")
            typer.selectBackward(c.count, c.delayMs, finished);
        else
            typer.type(std::string(size_t(c.count), 'a'), c.delayMs, finished);
        // Without a delay all at once; else one press at once, one more after each delay, done
        // after the last press's delay.
        for (int i = 1; i <= c.count && c.delayMs > 0; ++i) {
            EXPECT_EQ(sender.presses.size(), size_t(i)) << c.operation;
            loop.advance(std::chrono::milliseconds(c.delayMs - 1));
            EXPECT_EQ(sender.presses.size(), size_t(i)) << c.operation;
            EXPECT_FALSE(done) << c.operation;
            loop.advance(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done) << c.operation;
        EXPECT_EQ(sender.presses, std::vector<Press>(size_t(c.count), c.press)) << c.operation;
    }
}

TEST_F(SwitcherTyperTest, ASinglePressIsMarked)
{
    auto typer = makeTyper();
    typer.press(123, M::shift | M::option);
    EXPECT_EQ(sender.presses, (std::vector<Press>{{123, M::shift | M::option, kMark}}));
}

TEST_F(SwitcherTyperTest, LiftsTheUsersModifiersAndPressesBackOnlyThoseStillHeld)
{
    using Key = platform::sim::SimKeySender::ModifierKey;
    const int64_t shift = 56, ctrl = 55;
    const struct {
        const char* name;
        std::vector<int64_t> heldAtStart;
        std::vector<int64_t> heldAtEnd;
        int presses;
        std::vector<Key> expected;
    } cases[] = {
        {"still held", {shift}, {shift}, 2, {{shift, false, kMark}, {shift, true, kMark}}},
        {"released meanwhile", {shift, ctrl}, {ctrl}, 2,
            {{shift, false, kMark}, {ctrl, false, kMark}, {ctrl, true, kMark}}},
        {"nothing held", {}, {}, 2, {}},
        {"no presses", {shift}, {shift}, 0, {}},
    };
    for (const auto& c : cases) {
        sender.presses.clear();
        sender.modifierKeys.clear();
        sender.held = c.heldAtStart;
        auto typer = makeTyper();
        bool done = false;
        typer.type(std::string(size_t(c.presses), 'a'), 2, [&] { done = true; });
        // The user lets go between two presses.
        sender.held = c.heldAtEnd;
        loop.advance(std::chrono::milliseconds(2 * c.presses));
        EXPECT_TRUE(done) << c.name;
        EXPECT_EQ(sender.modifierKeys, c.expected) << c.name;
    }
}
