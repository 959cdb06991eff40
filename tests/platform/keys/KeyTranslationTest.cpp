/*
 * Checks translation between key positions and text in keymaps built from layout names.
 * `translate` leaves the dead-key state with the caller, `type` keeps it inside the object between
 * calls, and `locate` goes the other way, from a character to its key.
 */
#include "platform/keys/KeyTranslation.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(KeyTranslation, TranslatesKeyPositionsInALayout)
{
    auto us = KeyTranslation::fromNames("us");
    auto ru = KeyTranslation::fromNames("ru");
    ASSERT_TRUE(us && ru);
    struct Case {
        KeyTranslation* layout;
        int64_t keyCode;
        bool shift;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {us.get(), 0, true, "A"},
        {us.get(), 0, false, "a"},
        {us.get(), 18, true, "!"},
        {us.get(), 36, false, std::nullopt}, // Return: a control character
        {us.get(), 53, false, std::nullopt},
        {us.get(), 55, false, std::nullopt}, // Ctrl types nothing
        {ru.get(), 0, false, "ф"},
        {ru.get(), 41, true, "Ж"},
    };
    for (const Case& c : cases) {
        // Starts each case with no accent pending, so that none can combine with the next case's
        // key.
        uint32_t dead = 0;
        EXPECT_EQ(c.layout->translate(c.keyCode, c.shift, 0, dead), c.expected) << c.keyCode;
    }
}

TEST(KeyTranslation, DeadKeyComposesWithTheNextKey)
{
    auto intl = KeyTranslation::fromNames("us", "intl");
    ASSERT_TRUE(intl);
    // The caller must pass the same variable to successive calls: the accent key makes it nonzero,
    // E uses it up for "é" and resets it to 0, and a second E is plain again.
    uint32_t dead = 0;
    EXPECT_EQ(intl->translate(39, false, 0, dead), std::nullopt); // the acute accent waits
    EXPECT_NE(dead, 0u);
    EXPECT_EQ(intl->translate(14, false, 0, dead), "é");
    EXPECT_EQ(dead, 0u);
    EXPECT_EQ(intl->translate(14, false, 0, dead), "e");
}

TEST(KeyTranslation, TypingFollowsTheStateAndComposes)
{
    auto intl = KeyTranslation::fromNames("us", "intl");
    ASSERT_TRUE(intl);
    // Takes X keycodes, not key positions: 30 + 8 is 38. A waiting dead key gives an empty string
    // here, where `translate` gives no value.
    EXPECT_EQ(intl->type(30 + 8), "a"); // evdev A + 8
    EXPECT_EQ(intl->type(40 + 8), ""); // the apostrophe key: dead acute
    EXPECT_EQ(intl->type(18 + 8), "é");
}

TEST(KeyTranslation, LocatesACharactersKeyGroupAndLevel)
{
    auto keymap = KeyTranslation::fromNames("us,ru", ",");
    ASSERT_TRUE(keymap);
    const struct {
        const char* character;
        uint32_t preferredGroup;
        std::optional<KeyLocation> location;
    } cases[] = {
        {"a", 0, KeyLocation{0, 0, 0}},
        {"A", 1, KeyLocation{0, 0, 1}},
        {"ф", 0, KeyLocation{0, 1, 0}},
        {"Ё", 0, KeyLocation{50, 1, 1}},
        {"1", 0, KeyLocation{18, 0, 0}},
        {"1", 1, KeyLocation{18, 1, 0}}, // the preferred group first
        {"€", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keymap->locate(c.character, c.preferredGroup), c.location) << c.character;
}
