/*
 * Checks spelling answers against the installed Hunspell dictionaries, and the way dictionaries
 * load: in the background through startLoading, or on demand when check needs one.
 */
#include "platform/spelling/HunspellSpellChecker.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::HunspellSpellChecker;

TEST(HunspellSpellChecker, ChecksWordsWithDebiansDictionaries)
{
    HunspellSpellChecker checker;
    auto names = checker.availableLanguages();
    for (const char* name : {"ru_RU", "en_US"})
        ASSERT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is not installed";

    struct Case {
        const char* word;
        const char* language;
        bool accepted;
    };
    // The rejected words are real ones typed in the wrong keyboard layout: "ghbdtn" is the keys of
    // "привет" and "руддщ" those of "hello". An unknown language accepts nothing.
    for (const Case& c :
        {Case{"привет", "ru_RU", true}, Case{"ghbdtn", "ru_RU", false}, Case{"руддщ", "ru_RU", false},
            Case{"hello", "en_US", true}, Case{"ghbdtn", "en_US", false}, Case{"hello", "xx_XX", false}})
        EXPECT_EQ(checker.check(c.word, c.language), c.accepted) << c.word << " " << c.language;
}

TEST(HunspellSpellChecker, LoadsADictionaryOnAThreadOfItsOwn)
{
    HunspellSpellChecker checker;
    EXPECT_FALSE(checker.isLoaded("ru_RU"));
    checker.startLoading("ru_RU");
    // Asking again while a load may still be running must do no harm.
    checker.startLoading("ru_RU");
    // A direct question waits for the load under way, however long a busy machine makes it.
    EXPECT_TRUE(checker.check("привет", "ru_RU"));
    EXPECT_TRUE(checker.isLoaded("ru_RU"));
    EXPECT_FALSE(checker.isLoaded("en_US"));
    EXPECT_TRUE(checker.check("hello", "en_US")); // a direct question still loads and waits
    EXPECT_TRUE(checker.isLoaded("en_US"));
    EXPECT_FALSE(checker.isLoaded("xx_XX"));
}

TEST(HunspellSpellChecker, GoesAwayWhileALoadRuns)
{
    HunspellSpellChecker checker;
    // The checker is destroyed right away, so its destructor has to cope with a load that may be
    // unfinished.
    checker.startLoading("ru_RU");
}
