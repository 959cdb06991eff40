/*
 * Checks the decision whether a typed word was meant for another keyboard layout. Typed keys are
 * rendered in each layout, each reading is judged by dictionary class and naturalness, and the
 * verdict depends on how the best reading compares with the typed one at the chosen sensitivity.
 * Word rules and protected patterns are applied around that comparison. The fake models give every
 * spellable word of a language the same naturalness, so a test controls both sides directly. Short
 * words have a separate path with its own conditions.
 */
#include "core/layout/LayoutDetector.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LayoutConverter.h"
#include "tests/core/layout/ModelFiles.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;
using Verdict = LayoutDecision::Verdict;

namespace {

// An English and a Russian model whose every spellable word has a fixed naturalness, so that a
// test sets the typed word's and the conversion's scores directly.
struct Models {
    float en = -4.0f;
    float ru = 0.0f;
    std::map<std::string, uint8_t> enWords;
    std::map<std::string, uint8_t> ruWords;
    // Held by shared pointer because the detector keeps a copy of the source, and its calls must
    // show up in the counter the test reads.
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    // The models are built here, once, from the current scores and words. Later changes to this
    // struct do not reach a detector that already has its source, which is why tests build a new
    // one after editing the words.
    LayoutDetector::ModelSource source() const
    {
        auto enModel = test::flatModel("en", en, enWords);
        auto ruModel = test::flatModel("ru", ru, ruWords);
        auto counter = calls;
        return [=](const std::optional<std::string>& language) -> std::shared_ptr<const LanguageModel> {
            ++*counter;
            if (language == "en")
                return enModel;
            if (language == "ru")
                return ruModel;
            return nullptr;
        };
    }
};

// The defaults are the strictest sensitivity and a minimum of three letters, so a test that
// converts with them does not depend on a daring setting.
LayoutDetector detector(const Models& models, SwitcherSensitivity sensitivity = SwitcherSensitivity::cautious,
    LayoutRules rules = LayoutRules(), int minLength = 3)
{
    return LayoutDetector(sensitivity, minLength, std::move(rules), models.source());
}

// Gives the keys a user would have pressed. Characters the layout cannot type come back without a
// stroke.
std::vector<TypedKey> typedIn(const KeyLayout& layout, const std::string& text)
{
    return LayoutConverter::keys(text, layout);
}

const std::vector<KeyLayout>& pair()
{
    // Static, since callers receive a reference. The order matters to tests that index the
    // candidates: 0 is the typed U.S. reading, 1 the Russian one.
    static const std::vector<KeyLayout> layouts{B::us(), B::russian()};
    return layouts;
}

// A word typed in a layout, and the verdict it gets.
struct VerdictCase {
    const KeyLayout& typed;
    const char* text;
    Verdict verdict;
};

// Builds an evaluation by hand, without models, so that thresholds can be tested to the decimal.
// It is marked valid whatever the text, and the layout is the same for both sides.
LayoutEvaluation ev(const std::string& text, std::optional<int> frequency, double naturalness)
{
    return LayoutEvaluation{B::us(), text, LayoutDetector::core(text), true, frequency, naturalness};
}

} // namespace

TEST(LayoutDetector, CoreDropsEverythingOutsideTheLetters)
{
    EXPECT_EQ(LayoutDetector::core(",hello!"), "hello");
    // Marks between letters stay, since they may be letter keys of another layout: "k.,jdm" is
    // "любовь" in Russian.
    EXPECT_EQ(LayoutDetector::core("k.,jdm"), "k.,jdm");
    EXPECT_EQ(LayoutDetector::core("123"), "");
    EXPECT_EQ(LayoutDetector::core("«ёж»"), "ёж");
}

TEST(LayoutDetector, ProtectedWords)
{
    // The rows show several independent reasons: digits, underscores and at signs, addresses and
    // paths, a capital after a lower-case letter, and two or three letters all in capitals. One
    // capital, or four and more, does not protect, as the word may simply have been typed with
    // Caps Lock.
    const std::pair<const char*, bool> cases[] = {
        {"gh1", true},
        {"a_b", true},
        {"me@host", true},
        {"http://x", true},
        {"WWW.example", true},
        {"/usr", true},
        {"~/x", true},
        {"./run", true},
        {"aB", true},
        {"xYz", true},
        {"a-B", true},
        {"OK", true},
        {"ABC", true},
        {"ABCD", false},
        {"A", false},
        {"Hello", false},
        {"ghbdtn", false},
        {"Ab", false},
        {"ПРИ", true},
        {"прИвет", true},
        // Only letters count: a capital typed by a punctuation key after lower-case letters
        // protects the word ("Actions:" typed in Russian – PC).
        {"ФсешщтыЖ", true},
        {"A.B", true},
        {"A.B.C.D", false},
        {"Ⅻ", true}, // a numeric type other than a digit
        {"x/y", false},
        {"www", false},
    };
    for (const auto& [word, result] : cases)
        EXPECT_EQ(LayoutDetector::isProtected(word), result) << word;
}

TEST(LayoutDetector, ProtectedWordsAreKeptWithoutEvaluatingAnything)
{
    Models models;
    models.ruWords = {{"привет", 15}};
    // At the boldest level, so that a kept word is due to the protection and not to caution.
    auto d = detector(models, SwitcherSensitivity::bold);
    for (const char* word : {"gh1", "ghb_dtn", "OK"}) {
        *models.calls = 0;
        EXPECT_EQ(d.decide(typedIn(B::us(), word), B::us(), pair()), LayoutDecision::keep()) << word;
        // No model was even asked for, so protection has to be tested before any candidate is
        // evaluated.
        EXPECT_EQ(*models.calls, 0) << word;
    }
}

TEST(LayoutDetector, ACapitalTypedByATrailingPunctuationKeyDoesNotProtect)
{
    // Each word's conversion is a frequent dictionary word that reads naturally, so only the
    // protection rules can keep it.
    const VerdictCase cases[] = {
        {B::russian(), "ершыЖ", Verdict::convert}, // "this:"
        {B::russian(), "ершыЖЖ", Verdict::convert}, // "this::"
        {B::russian(), "ершЫЖ", Verdict::keep}, // "thiS:": the capital before the run still counts
        {B::us(), "camelCase", Verdict::keep},
        {B::us(), "xYz", Verdict::keep},
        {B::us(), "a-B", Verdict::keep},
    };
    for (const auto& c : cases) {
        // The target is whichever layout of the pair the word was not typed in.
        const KeyLayout& other = c.typed.id() == B::us().id() ? B::russian() : B::us();
        Models models;
        models.en = models.ru = -4.0f;
        // The dictionary is given exactly what the detector will look up, the normal form of the
        // conversion's core: "ершыЖ" converts to "this:" and the entry is "this".
        auto conversion = LanguageModel::normalize(
            LayoutDetector::core(LayoutConverter::convert(c.text, c.typed, other)));
        (other.id() == B::us().id() ? models.enWords : models.ruWords)[conversion] = 15;
        EXPECT_EQ(detector(models).decide(typedIn(c.typed, c.text), c.typed, pair()).verdict, c.verdict)
            << c.text;
    }

    // The same for a short word: "a:" typed in Russian.
    Models models;
    models.enWords = {{"a", 15}};
    // The short path must overlook the trailing capital too: "фЖ" looks like a lower-case letter
    // followed by a capital, but Ж is the colon key.
    auto conversion
        = detector(models).shortWordConversion(typedIn(B::russian(), "фЖ"), B::russian(), B::us());
    ASSERT_TRUE(conversion);
    EXPECT_EQ(conversion->text, "a:");
}

TEST(LayoutDetector, EvaluationSignals)
{
    // Counts the questions put to the extra word source, to show when it is left alone.
    int asked = 0;
    auto noModels = [](const std::optional<std::string>&) { return std::shared_ptr<const LanguageModel>(); };
    LayoutDetector plain(SwitcherSensitivity::normal, 3, LayoutRules(), noModels);
    LayoutDetector withExtra(SwitcherSensitivity::normal, 3, LayoutRules(), noModels,
        [&](const std::string& word, const std::string& language) {
            ++asked;
            return word == "hello" && language == "en";
        });
    auto e = plain.evaluate("hello", B::us());
    EXPECT_TRUE(e.isValid);
    EXPECT_EQ(e.frequency, std::nullopt);
    // Without a model and without a hit in the extra source the naturalness is -1. A hit raises it
    // to 0 and gives frequency class 0: known, but with no hint of how common.
    EXPECT_EQ(e.naturalness, -1.0);
    // The extra source matches "hello" exactly, so this passes only if it is asked about the core
    // and not the whole text.
    e = withExtra.evaluate("hello,", B::us());
    EXPECT_EQ(e.frequency, 0);
    EXPECT_EQ(e.naturalness, 0.0);
    EXPECT_EQ(e.core, "hello");
    EXPECT_EQ(e.text, "hello,");
    asked = 0;
    withExtra.evaluate("a", B::us()); // too short to ask
    KeyLayout noLanguage("x", "X", {}, KeyLayout::KeyMap{}, KeyLayout::KeyMap{});
    withExtra.evaluate("hello", noLanguage);
    EXPECT_EQ(asked, 0);

    // Apostrophes and hyphens inside a word are allowed, digits are not, and a text without
    // letters is never valid.
    const std::pair<const char*, bool> validity[] = {
        {"it's", true},
        {"it\u2019s", true},
        {"well-known", true},
        {"a1b", false},
        {",,,", false},
        {"", false},
    };
    for (const auto& [text, valid] : validity)
        EXPECT_EQ(plain.evaluate(text, B::us()).isValid, valid) << text;
    // An invalid text scores -100, far below the -8 floor of valid ones, so it loses to any real
    // reading.
    auto invalid = plain.evaluate(",,,", B::us());
    EXPECT_EQ(invalid.naturalness, -8.0);
    EXPECT_EQ(invalid.score(), -100.0);

    Models models;
    models.en = 1.5f;
    // Here the model exists but cannot spell the word. That gives the floor of -8, not the -1 used
    // when there is no model to ask.
    auto scored = detector(models).evaluate("caf\u00E9", B::us()); // é is not in the alphabet
    EXPECT_EQ(scored.naturalness, -8.0);
    EXPECT_DOUBLE_EQ(detector(models).evaluate("cafe", B::us()).naturalness, 1.5);
}

TEST(LayoutDetector, Score)
{
    // Being in the dictionary counts even at class 0, where it lifts a naturalness of -1 to 3. At
    // the low end -12 is held at -8, so one very odd word cannot run away from the rest.
    EXPECT_DOUBLE_EQ(ev("x", 10, 5.0).score(), 8.5);
    EXPECT_DOUBLE_EQ(ev("x", std::nullopt, -12.0).score(), -8.0);
    EXPECT_DOUBLE_EQ(ev("x", 0, -1.0).score(), 3.0);
}

TEST(LayoutDetector, CandidateKeepsTypedEdgePunctuationForADictionaryWord)
{
    Models models;
    models.ruWords = {{"привет", 15}};
    // The comma gives two readings: "приветб" as plain keys and "привет," with the mark kept. The
    // second wins because its core is in the dictionary.
    auto candidates = detector(models).candidates(typedIn(B::us(), "ghbdtn,"), pair());
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].text, "ghbdtn,");
    EXPECT_EQ(candidates[1].text, "привет,");
    EXPECT_EQ(candidates[1].frequency, 15);

    models.ruWords.clear(); // no dictionary word: the plain rendering stays (no better score)
    EXPECT_EQ(detector(models).candidates(typedIn(B::us(), "ghbdtn,"), pair())[1].text, "приветб");
    EXPECT_TRUE(detector(models).candidates(typedIn(B::us(), "x"), {}).empty());
}

TEST(LayoutDetector, CandidateKeepsALeadingMarkOnlyWhereAWordCanStart)
{
    // Each conversion's shorter core is a dictionary word, which used to win over the whole word.
    struct Case {
        const char* typed;
        const char* word; // in the Russian dictionary
        const char* candidate;
    };
    // In ",fue" the comma key is the letter б. Keeping it would leave the core "агу", a dictionary
    // word, but no word starts after a comma, so the whole "багу" must stand. A quote can precede
    // a word and is therefore kept as typed.
    const Case cases[] = {
        {",fue", "агу", "багу"},
        {",'r", "к", "бэк"},
        {"<jyecysq", "онусный", "Бонусный"},
        // Quotes open words.
        {"\"ghbdtn", "привет", "\"привет"},
        {"'ghbdtn", "привет", "'привет"},
    };
    for (const Case& c : cases) {
        Models models;
        models.ruWords = {{c.word, 10}};
        EXPECT_EQ(detector(models).candidates(typedIn(B::us(), c.typed), pair())[1].text, c.candidate)
            << c.typed;
    }
}

TEST(LayoutDetector, DecidesTheWrongLayout)
{
    Models models;
    models.ruWords = {{"привет", 15}};
    // Typed, the word scores -4 and is in no dictionary; converted, it is class 15 with
    // naturalness 0. That is clear enough even for the cautious level.
    auto decision = detector(models).decide(typedIn(B::us(), "ghbdtn"), B::us(), pair());
    ASSERT_EQ(decision.verdict, Verdict::convert);
    EXPECT_EQ(decision.target->text, "привет");
    EXPECT_EQ(decision.target->layout, B::russian());

    // Typed where it belongs: the Russian word keeps.
    EXPECT_EQ(detector(models).decide(typedIn(B::russian(), "привет"), B::russian(), pair()),
        LayoutDecision::keep());
}

TEST(LayoutDetector, NeverWordsMatchTypedTextAndCoreInNormalForm)
{
    Models models;
    models.ruWords = {{"привет", 15}};
    // The first list holds words never to convert. The rule is in capitals and still matches every
    // casing, and "ghbdtn," matches through its core.
    LayoutRules rules({"GHBDTN"}, {}, {}, {});
    auto d = detector(models, SwitcherSensitivity::bold, rules);
    for (const char* word : {"ghbdtn", "Ghbdtn", "ghbdtn,"})
        EXPECT_EQ(d.decide(typedIn(B::us(), word), B::us(), pair()), LayoutDecision::keep()) << word;
    // Words in the third list block the conversion just as those in the first do.
    LayoutRules learned({}, {}, {"ghbdtn"}, {});
    EXPECT_EQ(detector(models, SwitcherSensitivity::bold, learned)
                  .decide(typedIn(B::us(), "ghbdtn"), B::us(), pair()),
        LayoutDecision::keep());
}

TEST(LayoutDetector, AlwaysWordsConvertBeforeEveryOtherTest)
{
    struct Case {
        const char* typed;
        const char* always;
        const char* converted;
    };
    const Case cases[] = {
        {"lf", "ДА", "да"},
        {"ll", "ДД", "дд"}, // one letter repeated, which otherwise keeps as a drawn-out word
    };
    for (const Case& c : cases) {
        Models models;
        models.en = 0.0f;
        // Everything else speaks for keeping: the typed word is common and natural, and with a
        // minimum length of 5 it is also too short. Only a rule tested before all of that can
        // convert it.
        models.enWords = {{c.typed, 20}}; // the typed word is a frequent dictionary word
        LayoutRules rules({}, {c.always}, {}, {});
        // The result must not depend on the sensitivity, so every level is tried.
        for (auto s : allCases<SwitcherSensitivity>()) {
            auto d = detector(models, s, rules, 5);
            auto decision = d.decide(typedIn(B::us(), c.typed), B::us(), pair());
            EXPECT_EQ(decision.verdict, Verdict::convert) << c.typed << " at " << rawValue(s);
            ASSERT_TRUE(decision.target);
            EXPECT_EQ(decision.target->text, c.converted);
        }
    }
}

TEST(LayoutDetector, DrawnOutWordsKeepOnlyWithTheMarksWordsCarry)
{
    const VerdictCase cases[] = {
        // «Хмм» typed on English: the brace is the word's first letter.
        {B::us(), "{vv", Verdict::convert},
        {B::us(), "[vv", Verdict::convert},
        {B::russian(), "ммм", Verdict::keep},
        {B::russian(), "ммм!", Verdict::keep},
    };
    Models models;
    models.en = models.ru = -4.0f;
    models.ruWords = {{"хмм", 8}};
    // "ммм" typed in Russian would convert to this frequent word, so only the rule for repeated
    // letters can keep it. In "{vv" the brace is not a mark that words carry, so that rule must
    // not apply although the letters repeat.
    models.enWords = {{"vvv", 15}};
    for (auto s : allCases<SwitcherSensitivity>())
        for (const VerdictCase& c : cases)
            EXPECT_EQ(
                detector(models, s).decide(typedIn(c.typed, c.text), c.typed, pair()).verdict, c.verdict)
                << c.text << " at " << rawValue(s);
}

TEST(LayoutDetector, TooShortCountsTheLargerOfTypedLettersAndConversionCore)
{
    Models models;
    models.ruWords = {{"да", 15}};
    auto d = detector(models);
    // Two letters typed and two converted, below the minimum of three. The verdict differs from a
    // plain keep, so a caller can tell that length was the reason.
    EXPECT_EQ(
        d.decide(typedIn(B::us(), "lf"), B::us(), pair()), (LayoutDecision{Verdict::tooShort, std::nullopt}));
    // Two typed letters, but the edge key types a letter in Russian: three letters count.
    models.ruWords = {{"даж", 15}};
    EXPECT_NE(detector(models).decide(typedIn(B::us(), "lf;"), B::us(), pair()).verdict, Verdict::tooShort);
    // No layouts: too short or keep, never a conversion.
    EXPECT_EQ(d.decide(typedIn(B::us(), "lf"), B::us(), {}).verdict, Verdict::tooShort);
    // With enough letters but no layout to convert to, the word is simply kept.
    EXPECT_EQ(d.decide(typedIn(B::us(), "ghbdtn"), B::us(), {}), LayoutDecision::keep());
}

TEST(LayoutDetector, KeysWithoutStrokeInTheBodyKeep)
{
    Models models;
    models.ruWords = {{"привет", 15}};
    auto keys = typedIn(B::us(), "ghbdtn");
    // A letter without a stroke cannot be rendered in another layout, so the conversion would mix
    // both alphabets.
    keys[2].stroke.reset();
    EXPECT_EQ(detector(models).decide(keys, B::us(), pair()), LayoutDecision::keep());

    auto edged = typedIn(B::us(), "\"ghbdtn\"");
    // At the edges a missing stroke does no harm: the quotes are carried over as text and the
    // letters between them still convert.
    edged.front().stroke.reset();
    edged.back().stroke.reset();
    EXPECT_EQ(detector(models).decide(edged, B::us(), pair()).verdict, Verdict::convert);
}

TEST(LayoutDetector, EqualScoresGoToTheEarlierLayout)
{
    Models models;
    models.ruWords = {{"привет", 15}};
    auto keys = typedIn(B::us(), "ghbdtn");
    // Both Russian layouts give the same text and so the same score. The order of the list is then
    // the only thing that decides, here and in the swapped list below.
    std::vector<KeyLayout> a{B::us(), B::russian(), B::russianPC()};
    std::vector<KeyLayout> b{B::us(), B::russianPC(), B::russian()};
    EXPECT_EQ(detector(models).decide(keys, B::us(), a).target->layout.id(), B::russian().id());
    EXPECT_EQ(detector(models).decide(keys, B::us(), b).target->layout.id(), B::russianPC().id());
    EXPECT_EQ(detector(models).bestConversion(keys, B::us(), b)->layout.id(), B::russianPC().id());
    // The typed layout is not a target for itself, so a list with nothing else has no conversion.
    EXPECT_EQ(detector(models).bestConversion(keys, B::us(), std::vector<KeyLayout>{B::us()}), std::nullopt);
}

TEST(LayoutDetector, WithoutATypedLayoutAPlausibleConversionConverts)
{
    // The bound is strict: a conversion with naturalness -1 keeps, one with -0.9 converts. No
    // dictionary word is involved, and there is no typed reading to compare against.
    const std::pair<float, Verdict> cases[] = {{-1.0f, Verdict::keep}, {-0.9f, Verdict::convert}};
    for (const auto& [z, verdict] : cases) {
        Models models;
        models.ru = z;
        EXPECT_EQ(detector(models).decide(typedIn(B::us(), "ghbdtn"), std::nullopt, pair()).verdict, verdict)
            << z;
    }
}

TEST(LayoutDetector, TypedTextWithStrayPunctuationCountsAsInvalid)
{
    // "[jhjij" types "хорошо": the bracket is no edge punctuation, so the typed word is judged
    // as gibberish even though its letters read naturally.
    Models models;
    models.en = 0.0f;
    models.ruWords = {{"хорошо", 7}};
    EXPECT_EQ(detector(models).decide(typedIn(B::us(), "[jhjij"), B::us(), pair()).verdict, Verdict::convert);
    // Without the bracket the conversion is "орошо", which the dictionary lacks, and the typed
    // word counts as natural again.
    EXPECT_EQ(detector(models).decide(typedIn(B::us(), "jhjij"), B::us(), pair()), LayoutDecision::keep());
}

TEST(LayoutDetector, ShouldConvertBySensitivity)
{
    using S = SwitcherSensitivity;
    struct Case {
        const char* name;
        LayoutEvaluation current;
        LayoutEvaluation best;
        int letters;
        // The expected answers grow with the level: a row that converts at cautious converts at
        // normal and bold as well.
        bool cautious, normal, bold;
    };
    const std::optional<int> none;
    // Neighbouring rows sit on either side of a bound. With both words known, classes 12 and 2
    // differ by 10 and convert at normal, while 11 and 2 do not. With only the best known at class
    // 7, a naturalness of -0.9 is enough for cautious and -1 is not. Changing a threshold should
    // therefore break a row whose name tells which one.
    const Case cases[] = {
        {"best outside the dictionary, typed inside", ev("x", 3, -5), ev("y", none, 2), 6, false, false,
            false},
        {"neither, clear", ev("x", none, -4.5), ev("y", none, -1), 5, false, true, true},
        {"neither, too short for normal", ev("x", none, -4.5), ev("y", none, -1), 4, false, false, true},
        {"neither, gap too small for normal", ev("x", none, -3), ev("y", none, -0.5), 5, false, false, true},
        {"neither, typed not unnatural enough", ev("x", none, -2), ev("y", none, 1), 6, false, false, false},
        {"both, class gap 10", ev("x", 2, -2.5), ev("y", 12, 0), 6, false, true, true},
        {"both, class gap 9", ev("x", 2, -2.5), ev("y", 11, 0), 6, false, false, true},
        {"both, bold needs c < -1.5", ev("x", 2, -1.5), ev("y", 12, 0), 6, false, false, false},
        {"only best, class 6", ev("x", none, -5), ev("y", 6, 0), 6, false, true, true},
        {"only best, class 5", ev("x", none, -1.5), ev("y", 5, 0), 6, false, false, true},
        {"only best, class 12", ev("x", none, -0.6), ev("y", 12, -3), 6, true, true, true},
        {"only best, class 12 natural typed", ev("x", none, -0.5), ev("y", 12, 0), 6, false, false, true},
        {"only best, class 7", ev("x", none, -2.1), ev("y", 7, -0.9), 6, true, true, true},
        {"only best, class 7 weak", ev("x", none, -2.1), ev("y", 7, -1), 6, false, true, true},
        {"only best, class 9 gap", ev("x", none, -1), ev("y", 9, 0.5), 6, true, true, true},
        {"only best, class 9 no gap", ev("x", none, -1), ev("y", 9, -0.5), 6, false, false, true},
        // A key before the typed letters types a mark no word opens with, and a letter in the
        // conversion: the typed reading is no text.
        {"stray lead", ev(",fue", none, -0.4), ev("багу", none, -2.5), 4, false, false, true},
        {"stray lead, long", ev("<jyecysq", none, -6), ev("Бонусный", none, -1.6), 8, false, true, true},
        {"stray lead, key mash", ev("<jyecysq", none, -6), ev("Бонусный", none, -3), 8, false, false, true},
        {"a quote opens words", ev("'fue", none, -0.4), ev("эагу", none, -2.5), 4, false, false, false},
        {"markup", ev("<jyecysq>", none, -6), ev("БонусныйЮ", none, -5), 9, false, false, false},
    };
    for (const Case& c : cases) {
        // The evaluations are given ready-made, so the same default models serve every row; only
        // the sensitivity changes.
        Models models;
        const std::pair<S, bool> levels[]
            = {{S::cautious, c.cautious}, {S::normal, c.normal}, {S::bold, c.bold}};
        for (const auto& [s, expected] : levels)
            EXPECT_EQ(detector(models, s).shouldConvert(c.current, c.best, c.letters), expected)
                << c.name << " at " << rawValue(s);
    }
}

TEST(LayoutDetector, ShorterTypedCoreWithCommonEdgesNeedsAClassLead)
{
    // Typed "lf." (core "lf", class 2) against a three-letter dictionary reading.
    Models models;
    auto bold = detector(models, SwitcherSensitivity::bold);
    // The dot types ю, so the typed core has two letters and "даю" has three. The typed word is
    // known and natural, so it yields only when the other reading is at least three classes more
    // frequent.
    auto current = ev("lf.", 2, 0);
    EXPECT_TRUE(bold.shouldConvert(current, ev("даю", 5, 0), 3)); // 5 ≥ 2 + 3: typed counts as invalid
    EXPECT_FALSE(bold.shouldConvert(current, ev("даю", 4, 0), 3)); // both dictionary words, gap too small
}

TEST(LayoutDetector, ShortWordConversion)
{
    Models models;
    models.ruWords = {{"да", 10}, {"не", 10}};
    models.enWords = {{"yt", 12}};
    // The detector has the usual minimum of three letters, yet the two-letter words below convert:
    // this path does not apply that limit.
    auto d = detector(models);
    auto keys = typedIn(B::us(), "lf");
    auto conversion = d.shortWordConversion(keys, B::us(), B::russian());
    ASSERT_TRUE(conversion);
    EXPECT_EQ(conversion->text, "да");
    // An unknown typed layout does not prevent the conversion, but a typed layout equal to the
    // target leaves nothing to convert.
    EXPECT_TRUE(d.shortWordConversion(keys, std::nullopt, B::russian()));
    EXPECT_EQ(d.shortWordConversion(keys, B::russian(), B::russian()), std::nullopt);
    // The typed word is a dictionary word of a higher class.
    EXPECT_EQ(d.shortWordConversion(typedIn(B::us(), "yt"), B::us(), B::russian()), std::nullopt);
    // Only into dictionary words.
    EXPECT_EQ(d.shortWordConversion(typedIn(B::us(), "lj"), B::us(), B::russian()), std::nullopt);
    // A stroke-less letter anywhere refuses; stroke-less punctuation does not.
    auto stray = keys;
    // The word can no longer be rendered completely from its keys. The quote further down may lose
    // its stroke because it is carried over as text.
    stray[0].stroke.reset();
    EXPECT_EQ(d.shortWordConversion(stray, B::us(), B::russian()), std::nullopt);
    auto quoted = typedIn(B::us(), "lf\"");
    quoted.back().stroke.reset();
    EXPECT_TRUE(d.shortWordConversion(quoted, B::us(), B::russian()));
    // The rules hold on this path too: a never word is refused although its conversion is in the
    // dictionary.
    LayoutRules never({"lf"}, {}, {}, {});
    EXPECT_EQ(detector(models, SwitcherSensitivity::cautious, never)
                  .shortWordConversion(keys, B::us(), B::russian()),
        std::nullopt);
}

TEST(LayoutDetector, AssigningRulesRebuildsTheMatcher)
{
    Models models;
    auto d = detector(models);
    // Copied before the rules change, to show that copies do not share a matcher: the new word is
    // known to the changed detector only.
    auto copy = d;
    d.setRules(LayoutRules({"word"}, {}, {}, {}));
    // The matcher answers for the new rules at once and ignores case, so no further call is needed
    // after setting them.
    EXPECT_TRUE(d.matcher().isNever("WORD"));
    EXPECT_FALSE(copy.matcher().isNever("word"));
    EXPECT_EQ(LayoutDetector::commonEdgePunctuation().size(), 14u);
}
