// The switcher's decisions as the program ships them: the bundled models, the system spell
// checker (Debian's Hunspell dictionaries) as the extra dictionary, the default settings unless a
// test says otherwise.

#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SimSwitcherTap.h"
#include "app/switcher/SystemSpellChecker.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LayoutRules.h"
#include "core/layout/SwitcherSettings.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "platform/spelling/HunspellSpellChecker.h"
#include "tests/core/layout/LayoutFixture.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;

namespace {

class ShippedDetectorTest : public test::MainLoopTest {
protected:
    ShippedDetectorTest()
    {
        SystemSpellChecker::install(&spelling);
        // The switcher's first question starts a dictionary's load in the background; its words
        // are judged once the load is done, so the checker here answers with the dictionaries loaded.
        for (const std::string& name : spelling.availableLanguages())
            if (name.starts_with("en_") || name.starts_with("ru_"))
                (void)spelling.check("a", name);
        LiveSwitcher::Services services;
        services.tap
            = std::make_unique<SimSwitcherTap>(bus, [this](const platform::InputEvent& e) { bus.emit(e); });
        services.layouts = [] { return std::vector<KeyLayout>{B::russian(), B::us()}; };
        live = std::make_unique<LiveSwitcher>(module, std::move(services));
    }
    ~ShippedDetectorTest() override { SystemSpellChecker::install(nullptr); }

    // What the automatic fix makes of the typed text, whose last word it judges.
    std::string afterSpace(const KeyLayout& layout, const std::string& text)
    {
        TypedBuffer buffer = test::typed({{&layout, text + " "}});
        auto plan = live->makeFixer().autoPlan(buffer, module.settings().fixShortWords);
        if (!plan)
            return text;
        return text.substr(0, text.size() - plan->originalText().size()) + plan->replacementText();
    }

    // The same at another sensitivity, with the given rules.
    std::string afterSpace(
        const KeyLayout& layout, const std::string& text, SwitcherSensitivity sensitivity, LayoutRules rules)
    {
        SwitcherSettings settings = module.settings();
        settings.sensitivity = sensitivity;
        module.setSettings(settings);
        module.setRules(std::move(rules));
        live->dropFixer();
        return afterSpace(layout, text);
    }

    struct Case {
        const KeyLayout& typedIn;
        std::string typed, fixed;
    };
    void expectFixed(std::span<const Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(afterSpace(c.typedIn, c.typed), c.fixed) << c.typed;
    }

    platform::HunspellSpellChecker spelling;
    platform::sim::SimInputEventSource bus;
    SwitcherModule module{SwitcherModule::Services{}};
    std::unique_ptr<LiveSwitcher> live;
};

} // namespace

TEST_F(ShippedDetectorTest, FixesCommonWordsTypedInTheWrongLayout)
{
    ASSERT_TRUE(module.settings().useSystemSpellChecker);
    ASSERT_TRUE(SystemSpellChecker::isWord("house", "en") && SystemSpellChecker::isWord("дом", "ru"));
    const Case cases[] = {
        // Rare Russian forms the spell checker knows, and the commonest English words.
        {B::russian(), "еру", "the"},
        {B::russian(), "Еру", "The"},
        {B::russian(), "иге", "but"},
        {B::russian(), "лун", "key"},
        {B::russian(), "Туче", "Next"},
        // Keys that type letters in Russian and punctuation in English, where words carry it.
        {B::russian(), "руддщю", "hello."},
        {B::russian(), "руддщб", "hello,"},
        {B::russian(), "вщтэе", "don't"},
        {B::russian(), "эруддщэ", "'hello'"},
        {B::us(), "ghbdtn", "привет"},
        {B::us(), "[jhjij", "хорошо"},
        {B::us(), "ct,t", "себе"}, // "ctt" would be a drawn-out "ct"; the comma is a letter
        {B::us(), "nt,t", "тебе"},
        // The spell checker accepts "bp-pf" part by part.
        {B::us(), "bp-pf", "из-за"},
    };
    expectFixed(cases);
}

TEST_F(ShippedDetectorTest, FixesEverydayWordsOfStoriesAndDialogue)
{
    // Words that manuals seldom use: the models learn them from stories, dialogue and descriptions.
    const Case cases[] = {
        {B::us(), "dfie", "вашу"},
        {B::us(), "ifyc", "шанс"},
        {B::us(), "ybult", "нигде"},
        {B::us(), "rjkley", "колдун"},
        {B::us(), "gepshm", "пузырь"},
        {B::us(), "herfdf", "рукава"},
        {B::us(), "cnsl", "стыд"},
        {B::russian(), "сшмшдшыфешщт", "civilisation"},
        {B::russian(), "рфкв-уфктув", "hard-earned"},
        {B::russian(), "ецщ-рфтвув", "two-handed"},
        // Rarer words, names and hyphenated compounds of the larger English word lists.
        {B::russian(), "цудд-ьфттукув", "well-mannered"},
        {B::russian(), "пфгтедуеув", "gauntleted"},
        {B::russian(), "Рфддщсл", "Hallock"},
        // Names and words of the OCR model's Russian word list.
        {B::us(), "Recnj", "Кусто"},
        {B::us(), "Kjnvfy", "Лотман"},
        {B::us(), "Cfaj", "Сафо"},
        {B::us(), "gfnnthys", "паттерны"},
    };
    expectFixed(cases);
}

TEST_F(ShippedDetectorTest, FixesShortWordsWhoseEdgesTypePunctuationInEnglish)
{
    // What is left between the punctuation is one or two Latin letters: an option letter or an
    // abbreviation of manuals, not an English word.
    const Case cases[] = {
        {B::us(), "lf.", "даю"},
        {B::us(), ",j.!", "бою!"},
    };
    expectFixed(cases);
}

TEST_F(ShippedDetectorTest, KeepsCorrectRussianWordsThatTypePunctuationInEnglish)
{
    for (const std::string word : {"Хмм", "хмм", "Хммм", "Ахх", "Аххх", "Ыыы", "Хех", "Ухх", "Хах", "Хох",
             "Агх", "Брр.", "Вух!", "рун", "бэк,", "жэк", "ЖЭК", "хэш", "юзер", "деплой;", "Ммм", "Нууу"})
        EXPECT_EQ(afterSpace(B::russian(), word), word) << word;
}

TEST_F(ShippedDetectorTest, LaterFixesDoNotCarrySuchWordsAlong)
{
    // The short word before a fixed one.
    TypedBuffer shortWord = test::typed({{&B::russian(), "хм руддщ "}});
    auto plan = live->makeFixer().autoPlan(shortWord, true);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->replacementText(), "hello");

    // The tail of words typed in the wrong layout, converted by the hotkey.
    TypedBuffer tail = test::typed({{&B::russian(), "хэш жэк ЖЭК руддщ"}});
    auto manual = live->makeFixer().manualPlan(tail, ManualScope::smartTail, std::nullopt);
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->replacementText(), "hello");
}

TEST_F(ShippedDetectorTest, KeysThatTypeLettersInRussianAreConvertedWithTheWord)
{
    using S = SwitcherSensitivity;
    struct Row {
        const char* typed;
        const char* fixed;
        std::vector<S> at;
    };
    // Fixed at the sensitivities listed, kept as typed at the others.
    const Row rows[] = {
        // Keys that type punctuation on the English layout start these words.
        {",'r ghbdtn", ",'r привет", {S::cautious, S::normal, S::bold}}, // «бэк» is no known word
        {"<jyecysq", "Бонусный", {S::normal, S::bold}},
        {",fue", "багу", {S::bold}},
        // "Хмм" typed on English is no drawn-out interjection.
        {"{vv", "Хмм", {S::cautious, S::normal, S::bold}},
        {"[vv", "хмм", {S::cautious, S::normal, S::bold}},
    };
    for (const Row& row : rows)
        for (S s : allCases<S>()) {
            bool fixed = std::find(row.at.begin(), row.at.end(), s) != row.at.end();
            EXPECT_EQ(afterSpace(B::us(), row.typed, s, LayoutRules()), fixed ? row.fixed : row.typed)
                << row.typed << " at " << rawValue(s);
        }
}

TEST_F(ShippedDetectorTest, AlwaysWordsConvertAtEverySensitivity)
{
    for (auto s : allCases<SwitcherSensitivity>())
        EXPECT_EQ(afterSpace(B::us(), "ll", s, LayoutRules({}, {"ДД"}, {}, {})), "дд") << rawValue(s);
}
