// The language models shipped in the core resources: a regenerated model that loads but scores
// on the wrong scale, or lost its dictionary, would silently turn the switcher off.

#include "core/CoreResources.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/LayoutDetector.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lexora;

namespace {

// ASSERT macros return without a value and cannot be used in a function that returns one, so this
// reports the missing language and callers still have to stop on null.
std::shared_ptr<const LanguageModel> model(const std::string& language)
{
    auto loaded = LanguageModel::bundled(language);
    EXPECT_NE(loaded, nullptr) << language;
    return loaded;
}

} // namespace

TEST(BundledModels, EachLanguageLoadsAndStaysWithinTwelveMegabytes)
{
    for (const std::string language : {"en", "ru", "uk"}) {
        auto file = coreResources().url("layout-" + language, "bin");
        ASSERT_TRUE(file) << language;
        // The limit is in decimal megabytes and applies to the file on disk.
        EXPECT_LE(std::filesystem::file_size(*file), 12'000'000u) << language;
        auto loaded = model(language);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->language(), language);
        // The counterpart of the size limit: a file must not become small by losing its
        // dictionary.
        EXPECT_GT(loaded->dictionarySize(), 100'000u) << language;
    }
}

TEST(BundledModels, WordsScoreNearZeroAndKeyMashFarBelow)
{
    struct Case {
        const char* language;
        const char* word;
        bool inDictionary;
        double low, high; // expected naturalness range
    };
    // The mash is real typing on the wrong layout: "ghbdtn" is "привет" on the US keys and "руддщ"
    // is "hello" on the Russian ones. The ranges leave a gap between -3.0 and -1.5, so a model
    // whose scale has shifted fails even when it still ranks words above mash.
    const Case cases[] = {
        {"en", "house", true, -1.5, 3.0},
        {"en", "switching", true, -1.5, 3.0},
        {"en", "ghbdtn", false, -30.0, -3.0},
        {"ru", "привет", true, -1.5, 3.0},
        {"ru", "клавиатура", true, -1.5, 3.0},
        {"ru", "руддщ", false, -30.0, -3.0},
        {"uk", "привіт", true, -1.5, 3.0},
        {"uk", "клавіатура", true, -1.5, 3.0},
        {"uk", "руддщ", false, -30.0, -3.0},
    };
    for (const auto& c : cases) {
        auto m = model(c.language);
        ASSERT_NE(m, nullptr);
        auto score = m->naturalness(c.word);
        ASSERT_TRUE(score) << c.word;
        EXPECT_GE(*score, c.low) << c.word;
        EXPECT_LE(*score, c.high) << c.word;
        // Checked apart from the score, since a model could still score letters well with its
        // dictionary gone.
        EXPECT_EQ(m->contains(c.word), c.inDictionary) << c.word;
    }
}

TEST(BundledModels, FrequentWordsHaveHigherClasses)
{
    struct Case {
        const char* language;
        const char* common;
        const char* rare;
    };
    const Case cases[] = {
        {"en", "the", "whippersnapper"},
        {"ru", "что", "взъерошивать"},
        {"uk", "якщо", "авізний"},
    };
    for (const auto& c : cases) {
        auto m = model(c.language);
        ASSERT_NE(m, nullptr);
        auto common = m->frequencyClass(c.common);
        auto rare = m->frequencyClass(c.rare);
        // A word without an entry has no class, so both must be present before they are compared;
        // the rare word has to be a known one too.
        ASSERT_TRUE(common && rare) << c.common << " " << c.rare;
        // The fixed floor catches classes on a wrong scale, which the comparison between the two
        // words alone would let through.
        EXPECT_GE(*common, 12) << c.common;
        EXPECT_LT(*rare, *common) << c.rare;
    }
}

TEST(BundledModels, SpellingVariantsShareOneEntry)
{
    struct Case {
        const char* language;
        const char* a;
        const char* b;
    };
    // The pairs differ in ё and е, in capitals, or in the apostrophe, which may be the plain one,
    // U+2019 or U+02BC. Each pair has to lead to the same entry whichever form was typed.
    const Case cases[] = {
        {"ru", "ёлка", "елка"},
        {"ru", "Ещё", "еще"},
        {"uk", "п'ять", "пʼять"}, // U+02BC, as the Ukrainian layout types it
        {"uk", "п’ять", "пʼять"},
        {"en", "don’t", "don't"},
    };
    for (const auto& c : cases) {
        auto m = model(c.language);
        ASSERT_NE(m, nullptr);
        // Asserted first because two unknown words would both have no class and would compare as
        // equal.
        ASSERT_TRUE(m->frequencyClass(c.a)) << c.a;
        EXPECT_EQ(m->frequencyClass(c.a), m->frequencyClass(c.b)) << c.a;
        ASSERT_TRUE(m->naturalness(c.b)) << c.b;
    }
}

TEST(BundledModels, DetectorFixesWordsTypedInTheWrongLayoutAndKeepsOthers)
{
    // The word belongs to the first layout; the second is the one it gets typed in by mistake.
    struct Case {
        const KeyLayout& own;
        const KeyLayout& other;
        const char* word;
    };
    const Case cases[] = {
        {BuiltinLayouts::russianPC(), BuiltinLayouts::us(), "привет"},
        {BuiltinLayouts::russianPC(), BuiltinLayouts::us(), "клавиатура"},
        {BuiltinLayouts::us(), BuiltinLayouts::russianPC(), "hello"},
        {BuiltinLayouts::us(), BuiltinLayouts::russianPC(), "keyboard"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "клавіатура"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "пʼять"},
        // Words of stories and dialogue rather than manuals.
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "чаклун"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "соратників"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "королівські"},
        {BuiltinLayouts::us(), BuiltinLayouts::ukrainian(), "layout"},
        // Edge keys that type punctuation in English around one or two letters that are no
        // English word.
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "даю"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "мою"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "бою"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "бій"},
        // Forms the cut dictionary keeps because the OCR model's word list holds them.
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "відчувається"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "прислухався"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "самовпевнений"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "феодальній"},
        // Words of that list that the Ukrainian dictionary lacks.
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "скачати"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "папки"},
        // Other forms of entries that list holds in some form: it has "підкорився", "спізнився".
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "підкоріться"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "спізнилися"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "перерозподіляв"},
        // Forms nothing names, kept by how common their ending is rather than by their shortness.
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "командирський"},
        {BuiltinLayouts::ukrainian(), BuiltinLayouts::us(), "посланників"},
        {BuiltinLayouts::russianPC(), BuiltinLayouts::us(), "неуравновешенных"},
    };
    // The same verdicts are expected at each sensitivity, so these words must be clear enough for
    // the cautious setting and must not be converted by the bold one.
    for (auto sensitivity :
        {SwitcherSensitivity::cautious, SwitcherSensitivity::normal, SwitcherSensitivity::bold}) {
        LayoutDetector detector(sensitivity, 3, LayoutRules());
        for (const auto& c : cases) {
            std::vector<KeyLayout> pair = {c.other, c.own};
            auto keys = LayoutConverter::keys(c.word, c.own);
            // Typed in its own layout the word has to stay as it is: a needless conversion would
            // spoil correct text.
            EXPECT_EQ(detector.decide(keys, c.own, pair).verdict, LayoutDecision::Verdict::keep) << c.word;

            // The same key strokes as another layout would render them: for "привет" on the US
            // layout the texts become "ghbdtn" while the strokes stay unchanged. The detector
            // needs both, the strokes to find the intended word and the texts to see what was
            // typed.
            std::vector<TypedKey> mistyped;
            for (const auto& key : keys) {
                // Fresh for each key, because the rendering is appended to whatever the string
                // already holds.
                std::string text;
                LayoutConverter::appendRendering(text, key, c.other);
                mistyped.emplace_back(key.stroke, text, c.other.id());
            }
            auto decision = detector.decide(mistyped, c.other, pair);
            // Stops the test here, since the next line reads the target that comes with a
            // conversion.
            ASSERT_EQ(decision.verdict, LayoutDecision::Verdict::convert) << c.word;
            // Converting is not enough; the text has to be the original word, including an
            // apostrophe or a letter that sits on a punctuation key of the US layout.
            EXPECT_EQ(decision.target->text, c.word);
        }
    }
}
