/*
 * Pins which language the diagnostics texts use: first as the environment decides it, then as
 * narrowed by the languages an application declares. Every case sets the environment and asks
 * currentLanguage() straight away, so the answer has to follow the environment at each call and
 * cannot be kept from an earlier one. The fixture brings the variables back; the declared
 * languages outlive a test and are cleared by the one that sets them.
 */
#include "kit/diagnostics/DiagnosticsTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The case values and saved_ are indexed in this order.
constexpr std::array kVariables{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Each case sets the four variables (nullptr: unset) and restores the process's own afterwards.
class DiagnosticsTextsTest : public ::testing::Test {
protected:
    DiagnosticsTextsTest()
    {
        // getenv points into the environment, which a later setenv may change, so the value is
        // copied.
        for (size_t i = 0; i < kVariables.size(); ++i)
            if (const char* value = std::getenv(kVariables[i]))
                saved_[i] = value;
    }
    ~DiagnosticsTextsTest() override
    {
        for (size_t i = 0; i < kVariables.size(); ++i)
            saved_[i] ? ::setenv(kVariables[i], saved_[i]->c_str(), 1) : ::unsetenv(kVariables[i]);
    }
    std::array<std::optional<std::string>, kVariables.size()> saved_;
};

} // namespace

TEST_F(DiagnosticsTextsTest, TheLanguageFollowsGettextsOrder)
{
    struct Case {
        std::array<const char*, 4> values; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* expected;
    };
    // LANGUAGE is a list in order of preference, and it counts only while a real locale is in
    // force: under C.UTF-8, or with no locale variable set, "ru" is ignored. An empty LANGUAGE
    // counts as unset, and LC_MESSAGES then goes before LANG.
    const Case cases[] = {
        {{nullptr, nullptr, nullptr, "ru_RU.UTF-8"}, "ru"},
        {{"ru", nullptr, nullptr, "en_US.UTF-8"}, "ru"},
        {{"ru_RU:en", "en_GB.UTF-8", nullptr, nullptr}, "ru"},
        {{"uk:ru", nullptr, nullptr, "en_US.UTF-8"}, "ru"},
        {{"de", nullptr, nullptr, "ru_RU.UTF-8"}, "de"},
        {{"", nullptr, "ru_RU.UTF-8", "en_US.UTF-8"}, "ru"},
        {{"ru", nullptr, nullptr, "C.UTF-8"}, "C"},
        {{"ru", nullptr, nullptr, nullptr}, ""},
        {{nullptr, nullptr, nullptr, nullptr}, ""},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < kVariables.size(); ++i)
            c.values[i] ? ::setenv(kVariables[i], c.values[i], 1) : ::unsetenv(kVariables[i]);
        EXPECT_EQ(orvane::DiagnosticsTexts::currentLanguage(), c.expected)
            << (c.values[0] ? c.values[0] : "-") << " / " << (c.values[3] ? c.values[3] : "-");
    }
}

TEST_F(DiagnosticsTextsTest, AnApplicationSpeaksOnlyItsOwnLanguages)
{
    struct Case {
        std::vector<std::string> own;
        const char* lang;
        const char* expected;
    };
    // A locale outside the declared list gives the list's first entry, so "C" with ru and en gives
    // ru. An empty list sets no limit.
    const Case cases[] = {
        {{"ru"}, "en_US.UTF-8", "ru"},
        {{"ru"}, "de_DE.UTF-8", "ru"},
        {{"ru", "en"}, "en_US.UTF-8", "en"},
        {{"ru", "en"}, "C.UTF-8", "ru"},
        {{}, "en_US.UTF-8", "en"},
    };
    for (const Case& c : cases) {
        ::unsetenv("LANGUAGE");
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", c.lang, 1);
        orvane::DiagnosticsTexts::setApplicationLanguages(c.own);
        EXPECT_EQ(orvane::DiagnosticsTexts::currentLanguage(), c.expected) << c.lang;
        // Checks both directions: the Russian text must appear when ru is expected and must not
        // appear otherwise.
        EXPECT_EQ(orvane::DiagnosticsTexts::localized("Not Now") == "Не сейчас", std::string(c.expected) == "ru");
    }
    orvane::DiagnosticsTexts::setApplicationLanguages({});
}
