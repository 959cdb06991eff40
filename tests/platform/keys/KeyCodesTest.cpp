#include "platform/keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

TEST(KeyCodes, MapsKeyPositionsToEvdevCodesBothWays)
{
    struct Case {
        int64_t position;
        uint32_t evdev;
    };
    // A, Z, Return, Space, Backspace, Escape, Ctrl (left Command), Super (left Control),
    // right Alt (right Option), F1, F20, Insert (Help), keypad 8, left arrow.
    const Case cases[] = {{0, 30}, {6, 44}, {36, 28}, {49, 57}, {51, 14}, {53, 1}, {55, 29}, {59, 125},
        {61, 100}, {122, 59}, {90, 190}, {114, 110}, {91, 72}, {123, 105}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodes::evdevCode(c.position), c.evdev) << c.position;
        EXPECT_EQ(KeyCodes::fromEvdev(c.evdev), c.position) << c.evdev;
        EXPECT_EQ(KeyCodes::xKeycode(c.position), c.evdev + 8) << c.position;
    }
    EXPECT_FALSE(KeyCodes::evdevCode(52));
    EXPECT_FALSE(KeyCodes::fromXKeycode(3));
}

TEST(KeyCodes, NoTwoPositionsShareAKey)
{
    std::set<uint32_t> seen;
    for (int64_t position = 0; position < 128; ++position)
        if (auto evdev = KeyCodes::evdevCode(position)) {
            EXPECT_TRUE(seen.insert(*evdev).second) << position;
            EXPECT_EQ(KeyCodes::fromEvdev(*evdev), position);
        }
    EXPECT_GE(seen.size(), 110u);
}
