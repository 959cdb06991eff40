#include "core/layout/PairedDictionary.h"

#include "core/layout/BuiltinLayouts.h"
#include "tests/core/layout/ModelFiles.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;

TEST(PairedDictionary, RefusesFormsThatTypeAFarMoreFrequentWordOfTheOtherLayout)
{
    auto en = test::flatModel("en", 0.0f, {{"the", 22}, {"key", 15}, {"hey", 14}, {"well", 16}, {"made", 14}});
    auto ru = test::flatModel("ru", 0.0f, {{"привет", 15}});
    LayoutDetector::ModelSource models
        = [&](const std::optional<std::string>& language) -> std::shared_ptr<const LanguageModel> {
        return language == "en" ? en : language == "ru" ? ru : nullptr;
    };
    std::vector<std::string> asked;
    auto everything = [&](const std::string& word, const std::string&) {
        asked.push_back(word);
        return true;
    };
    PairedDictionary dictionary(everything, {B::us(), B::russian()}, models);

    struct Case {
        std::string word, language;
        bool accepted;
    };
    const Case cases[] = {
        {"еру", "ru", false}, // "the"
        {"Лун", "ru", false}, // "Key"
        {"рун", "ru", true}, // "hey" is not frequent enough
        {"the", "en", true}, // "еру" is no Russian word of the model
        {"еру", "uk", true}, // not a language of the pair
        {"bp-pf", "en", false}, // «из-за»: the checker takes each part for an abbreviation
        {"bp-", "en", false},
        {"well-made", "en", true},
        {"Well-Made", "en", true},
    };
    for (const Case& c : cases) {
        asked.clear();
        EXPECT_EQ(dictionary(c.word, c.language), c.accepted) << c.word;
        // A refused form never reaches the (slow) dictionary.
        EXPECT_EQ(asked.empty(), !c.accepted) << c.word;
    }
}
