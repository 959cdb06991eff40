/*
 * Checks how words are looked up through the system spell checker, using a simulated one that
 * records lookups as "language:word" and the dictionary loads it is asked for. The fixture
 * installs it, and each test compares the answers with those records, which also shows when a word
 * was answered without a lookup.
 */
#include "app/switcher/SystemSpellChecker.h"

#include "platform/spelling/sim/SimSpellChecker.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace lexora;

namespace {

class SystemSpellCheckerTest : public test::MainLoopTest {
protected:
    SystemSpellCheckerTest()
    {
        checker.languages = {"en_GB", "en_US", "ru_RU"};
        checker.words = {{"en_GB", {"colour"}}, {"ru_RU", {"привет", "мир"}}};
        SystemSpellChecker::install(&checker);
    }
    // Runs before the checker member is destroyed, so its address does not stay installed.
    ~SystemSpellCheckerTest() override { SystemSpellChecker::install(nullptr); }

    platform::sim::SimSpellChecker checker;
};

} // namespace

TEST_F(SystemSpellCheckerTest, ResolvesTheLanguageAndSkipsShortWords)
{
    struct Case {
        std::string word, language;
        bool accepted;
        std::vector<std::string> lookups;
    };
    const std::vector<Case> cases = {
        {"привет", "ru", true, {"ru_RU:привет"}}, {"мир", "ru", true, {"ru_RU:мир"}},
        {"да", "ru", false, {}}, // two letters are never asked
        {"colour", "en", true, {"en_GB:colour"}}, // the first regional variant
        {"colour", "en_US", false, {"en_US:colour"}},
        {"hallo", "de", false, {}}, // no dictionary for the language
    };
    for (const Case& c : cases) {
        // Lookups pile up over the calls; clearing them leaves only this case's own to compare.
        checker.lookups.clear();
        EXPECT_EQ(SystemSpellChecker::isWord(c.word, c.language), c.accepted) << c.word << " " << c.language;
        EXPECT_EQ(checker.lookups, c.lookups) << c.word << " " << c.language;
    }
}

TEST_F(SystemSpellCheckerTest, AnswersFromItsCacheAndNeverOffTheMainThread)
{
    EXPECT_TRUE(SystemSpellChecker::isWord("привет", "ru"));
    EXPECT_TRUE(SystemSpellChecker::isWord("привет", "ru"));
    EXPECT_EQ(checker.lookups.size(), 1u);

    // Starts as true, so the false below must come from the call on the other thread.
    bool elsewhere = true;
    std::thread([&] { elsewhere = SystemSpellChecker::isWord("мир", "ru"); }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(checker.lookups.size(), 1u);
}

TEST_F(SystemSpellCheckerTest, ADictionaryStillLoadingAnswersUnknownWithoutWaitingOrCaching)
{
    checker.unloaded = {"ru_RU"};
    EXPECT_FALSE(SystemSpellChecker::isWord("привет", "ru"));
    EXPECT_TRUE(checker.lookups.empty());
    EXPECT_EQ(checker.loadsStarted, std::vector<std::string>{"ru_RU"});

    // Had the unknown answer been cached, the same word would now give false and record no lookup.
    checker.unloaded.clear();
    EXPECT_TRUE(SystemSpellChecker::isWord("привет", "ru"));
    EXPECT_EQ(checker.lookups, std::vector<std::string>{"ru_RU:привет"});
}
