/*
 * Judges whether the keys of one typed word read better in another layout. Each rendering becomes
 * an evaluation holding its core, validity, dictionary class and naturalness, and the highest
 * score picks the best one. decide works through its checks in a fixed order: vetoes, forced
 * conversions, length, then a comparison of the typed reading with the best conversion in
 * shouldConvert. shortWordConversion answers for one given target without a length limit, but asks
 * for a dictionary word. Rules and their matcher sit in one immutable block that copies of a
 * detector share.
 */
#include "core/layout/LayoutDetector.h"

#include "base/Text.h"
#include "base/TextScan.h"
#include "core/layout/LayoutConverter.h"

#include <algorithm>

namespace lexora {

namespace {

// Given to an invalid core and to a word the model has no value for. It equals kMinClamp, so it is
// also the lowest naturalness that score can count.
constexpr double kInvalidNaturalness = -8.0;
// Naturalness of a word no dictionary knows when its language has no model. decide asks for more
// than this when the typed layout is unknown, so such a word never converts there.
constexpr double kUnknownWithoutModel = -1.0;
constexpr double kInvalidScore = -100.0;
constexpr double kMinClamp = -8.0;
constexpr double kMaxClamp = 3.0;
constexpr double kDictionaryBonus = 4.0;
constexpr double kClassBonus = 0.15;
// How much better a rendering that keeps typed edge marks must score than the full rendering
// before candidate prefers it.
constexpr double kVariantMargin = 0.5;
// The models score words near zero and key mash below this.
constexpr double kKeyMash = -3.0;
// "хм", "ах", "ну": the interjections whose last letter people draw out.
constexpr size_t kLongestDrawnOutWord = 2;

// A core starts and ends with a letter, so the hyphen and the apostrophes pass only between
// letters; a digit or any other mark there makes the word invalid.
bool isValidCoreCharacter(std::string_view c)
{
    return c == "-" || c == "'" || c == "\u2019" || base::isLetter(c);
}

// The marks that may stand right before a word's first letter.
bool opensWord(std::string_view mark) { return mark == "'" || mark == "\""; }

// Whether the text holds nothing but letters and the marks words carry at their edges.
bool hasOnlyWordMarks(std::string_view text)
{
    // Holds the verdict on the latest character, so the scan has to stop at the first misfit or a
    // later letter would overwrite it. Empty text passes.
    bool plain = true;
    base::forEachCharacter(text, [&](std::string_view c) {
        plain = base::isLetter(c) || LayoutDetector::commonEdgePunctuation().contains(std::string(c));
        return plain;
    });
    return plain;
}

// Whether a word's text opens with a mark no word opens with and ends with none but the marks
// that close words: "<div>" is markup, ",fue" is no text at all.
bool leadsWithStrayMark(const LayoutEvaluation& e)
{
    // Nothing before the core is a letter, so the first match of the core is its true position.
    size_t start = e.core.empty() ? std::string::npos : e.text.find(e.core);
    if (start == std::string::npos)
        return false;
    std::string_view text(e.text);
    bool stray = false;
    base::forEachCharacter(text.substr(0, start), [&](std::string_view c) {
        stray = !opensWord(c);
        return !stray;
    });
    // For ",fue" the rest after the core is empty and passes; for "<div>" it is ">", which no word
    // carries, so the text counts as markup.
    return stray && hasOnlyWordMarks(text.substr(start + e.core.size()));
}

size_t letterCount(std::string_view text)
{
    size_t count = 0;
    base::forEachCharacter(text, [&](std::string_view c) {
        if (base::isLetter(c))
            ++count;
    });
    return count;
}

// The best by score, the earliest on equal scores.
const LayoutEvaluation* highestScore(const std::vector<LayoutEvaluation>& list)
{
    // Null for an empty list. The result points into the list, so the list must outlive it.
    const LayoutEvaluation* best = nullptr;
    double bestScore = 0;
    for (const LayoutEvaluation& e : list) {
        double s = e.score();
        if (!best || s > bestScore) {
            best = &e;
            bestScore = s;
        }
    }
    return best;
}

// With no typed layout nothing is left out. The order is kept, which later settles equal scores.
std::vector<KeyLayout> othersThan(const std::optional<KeyLayout>& typed, std::span<const KeyLayout> layouts)
{
    std::vector<KeyLayout> out;
    out.reserve(layouts.size());
    for (const KeyLayout& layout : layouts)
        if (!typed || layout.id() != typed->id())
            out.push_back(layout);
    return out;
}

std::string joinedTexts(std::span<const TypedKey> keys)
{
    std::string out;
    for (const TypedKey& key : keys)
        out += key.text;
    return out;
}

} // namespace

double LayoutEvaluation::score() const
{
    if (!isValid)
        return kInvalidScore;
    // A class 10 word of naturalness -2 scores -2 + 4 + 1.5 = 3.5, above the 3 that the most
    // natural unknown word can reach. A known word at the floor of -8 still loses to many unknown
    // ones.
    double value = std::clamp(naturalness, kMinClamp, kMaxClamp);
    if (frequency)
        value += kDictionaryBonus + kClassBonus * static_cast<double>(*frequency);
    return value;
}

bool LayoutEvaluation::operator==(const LayoutEvaluation& other) const
{
    return layout == other.layout && text == other.text && core == other.core && isValid == other.isValid
        && frequency == other.frequency && naturalness == other.naturalness;
}

LayoutDetector::ModelSource LayoutDetector::sharedModels()
{
    return
        [](const std::optional<std::string>& language) { return LanguageModels::shared().model(language); };
}

// The rules go through setRules so that the matcher is built from them and shared_ is set before
// rules() or matcher() dereferences it.
LayoutDetector::LayoutDetector(SwitcherSensitivity sensitivity_, int minLength_, LayoutRules rules,
    ModelSource models_, ExtraDictionary extraDictionary_)
    : sensitivity(sensitivity_)
    , minLength(minLength_)
    , models(std::move(models_))
    , extraDictionary(std::move(extraDictionary_))
{
    setRules(std::move(rules));
}

void LayoutDetector::setRules(LayoutRules rules)
{
    auto shared = std::make_shared<Shared>();
    // The matcher must be built before the rules are moved away on the next line. A fresh block
    // replaces the old one instead of changing it, so copies of this detector keep the rules they
    // had.
    shared->matcher = rules.matcher();
    shared->rules = std::move(rules);
    shared_ = std::move(shared);
}

const std::unordered_set<std::string>& LayoutDetector::commonEdgePunctuation()
{
    // Entries are strings, not chars, because the guillemets and the ellipsis take several bytes
    // in UTF-8.
    static const std::unordered_set<std::string> set{
        ".", ",", "!", "?", ";", ":", "'", "\"", "(", ")", "-", "\u00AB", "\u00BB", "\u2026"};
    return set;
}

// Spans from the first letter to the last, marks between them included. Offsets count bytes: in
// "«don't»," the first letter is at 2 and the last ends at 7, giving "don't". The view points into
// the given word and is empty when the word has no letter.
std::string_view LayoutDetector::coreView(std::string_view word)
{
    size_t start = std::string_view::npos;
    size_t end = 0;
    size_t offset = 0;
    base::forEachCharacter(word, [&](std::string_view c) {
        if (base::isLetter(c)) {
            if (start == std::string_view::npos)
                start = offset;
            end = offset + c.size();
        }
        offset += c.size();
    });
    if (start == std::string_view::npos)
        return {};
    return word.substr(start, end - start);
}

std::string LayoutDetector::core(std::string_view word) { return std::string(coreView(word)); }

// Measures one reading of a word. The text is kept whole, but the model and the dictionaries see
// the core, so edge punctuation does not affect the result.
LayoutEvaluation LayoutDetector::evaluate(std::string_view text, const KeyLayout& layout) const
{
    std::string_view coreText = coreView(text);
    bool valid = !coreText.empty();
    if (valid)
        base::forEachCharacter(coreText, [&](std::string_view c) {
            valid = isValidCoreCharacter(c);
            return valid;
        });
    std::optional<std::string> language = layout.language();
    std::shared_ptr<const LanguageModel> model = models ? models(language) : nullptr;
    // Starts from the worst values; an invalid core is returned just so, with no frequency and the
    // lowest naturalness.
    LayoutEvaluation e{
        layout, std::string(text), std::string(coreText), valid, std::nullopt, kInvalidNaturalness};
    if (!valid)
        return e;
    std::string normal = model ? LanguageModel::normalize(coreText) : std::string();
    if (model)
        e.frequency = model->frequencyClassOfNormal(normal);
    // The extra dictionary is asked when the model does not list the word, and only for cores of
    // two characters or more. It gives no frequency, so a hit counts as class 0: it earns the
    // dictionary bonus and nothing for its class.
    if (!e.frequency && language && extraDictionary && base::graphemeCount(coreText) >= 2
        && extraDictionary(e.core, *language))
        e.frequency = 0;
    // A model judges even words it does not list. Without one, a word from the extra dictionary
    // gets a neutral 0 and an unknown word gets -1.
    if (model)
        e.naturalness = model->naturalnessOfNormal(normal).value_or(kInvalidNaturalness);
    else
        e.naturalness = e.frequency ? 0.0 : kUnknownWithoutModel;
    return e;
}

// Recognizes text that is not an ordinary word and should stay as typed: anything with a digit, an
// underscore or an at sign, web addresses, paths, camel case and short all-capital abbreviations.
bool LayoutDetector::isProtected(std::string_view word)
{
    bool number = false;
    base::forEachCharacter(word, [&](std::string_view c) {
        number = base::isNumber(c);
        return !number;
    });
    if (number)
        return true;
    if (word.find('_') != std::string_view::npos || word.find("://") != std::string_view::npos
        || word.find('@') != std::string_view::npos)
        return true;
    // The prefix is at most four characters long, so lowercasing the first bytes is enough however
    // long the word is.
    if (base::lowercased(word.substr(0, std::min<size_t>(word.size(), 16))).starts_with("www."))
        return true;
    if (word.starts_with("/") || word.starts_with("~/") || word.starts_with("./"))
        return true;
    int letters = 0;
    bool allUpper = true;
    bool previousLower = false;
    bool mixed = false;
    // Marks are skipped without resetting previousLower, so "e-Mail" counts as mixed case just as
    // "eMail" does.
    base::forEachCharacter(word, [&](std::string_view c) {
        if (!base::isLetter(c))
            return true;
        ++letters;
        bool upper = base::isUppercase(c);
        if (upper && previousLower) {
            mixed = true;
            return false;
        }
        previousLower = base::isLowercase(c);
        allUpper = allUpper && upper;
        return true;
    });
    if (mixed)
        return true;
    // "USA" and "U.S." are protected; a single capital, or four and more as in "HELLO", may be a
    // plain word and is not.
    return (letters == 2 || letters == 3) && allUpper;
}

bool LayoutDetector::isProtected(std::span<const TypedKey> keys, std::span<const KeyLayout> others)
{
    // A key without a stroke cannot be rendered in another layout, so it ends the trailing run.
    auto typesPunctuation = [&](const TypedKey& key) {
        if (!key.stroke)
            return false;
        return std::any_of(others.begin(), others.end(), [&](const KeyLayout& layout) {
            std::string text;
            LayoutConverter::appendRendering(text, key, layout);
            return LayoutConverter::isPunctuationKey(TypedKey(key.stroke, std::move(text), layout.id()));
        });
    };
    // The run is left out of this check alone; conversion still sees every key. If all keys type
    // punctuation, the remaining text is empty, which is not protected.
    size_t end = keys.size();
    while (end > 0 && typesPunctuation(keys[end - 1]))
        --end;
    return isProtected(joinedTexts(keys.first(end)));
}

// Picks the best reading of the keys in one layout: all keys rendered, or the punctuation at one
// or both edges left as typed. A full rendering found in the dictionary wins outright.
LayoutEvaluation LayoutDetector::candidate(std::span<const TypedKey> keys, const KeyLayout& layout) const
{
    LayoutEvaluation base = evaluate(LayoutConverter::render(keys, layout), layout);
    if (base.inDictionary())
        return base;
    // Renderings that keep edge punctuation differ from the base only when the word has some.
    bool edges = !keys.empty()
        && (LayoutConverter::isPunctuationKey(keys.front())
            || LayoutConverter::isPunctuationKey(keys.back()));
    if (!edges)
        return base;
    // A leading key keeps its typed mark only when that mark opens words: ",fue" is «багу», not
    // «,агу».
    bool leadingOpensWord = true;
    // Looks at the whole leading run. A mark that renders as itself does no harm; one other mark
    // that cannot open a word rules out both variants that keep the leading run.
    for (size_t i = 0; i < keys.size() && LayoutConverter::isPunctuationKey(keys[i]); ++i) {
        std::string rendered;
        LayoutConverter::appendRendering(rendered, keys[i], layout);
        leadingOpensWord = leadingOpensWord && (rendered == keys[i].text || opensWord(keys[i].text));
    }
    std::vector<LayoutEvaluation> variants;
    // Variants often render alike, and a repeated text would only be evaluated again for the same
    // result.
    std::vector<std::string> seen{base.text};
    // The order matters: the first variant in the dictionary is taken, and equal scores also go to
    // the earlier one.
    constexpr std::pair<bool, bool> kVariants[] = {{true, true}, {false, true}, {true, false}};
    for (auto [leading, trailing] : kVariants) {
        if (leading && !leadingOpensWord)
            continue;
        std::string text = LayoutConverter::renderKeepingEdgePunctuation(keys, layout, leading, trailing);
        if (std::find(seen.begin(), seen.end(), text) != seen.end())
            continue;
        seen.push_back(text);
        variants.push_back(evaluate(text, layout));
    }
    if (variants.empty())
        return base;
    for (const LayoutEvaluation& v : variants)
        if (v.inDictionary())
            return v;
    const LayoutEvaluation* best = highestScore(variants);
    // A variant scoring -1.0 does not replace a full rendering scoring -1.4, because it would have
    // to exceed -0.9.
    if (best->score() > base.score() + kVariantMargin)
        return *best;
    return base;
}

// Gives one evaluation per layout, in the order of the layouts and with invalid ones included, so
// equal scores later go to the earlier layout.
std::vector<LayoutEvaluation> LayoutDetector::candidates(
    std::span<const TypedKey> keys, std::span<const KeyLayout> layouts) const
{
    std::vector<LayoutEvaluation> out;
    out.reserve(layouts.size());
    for (const KeyLayout& layout : layouts)
        out.push_back(candidate(keys, layout));
    return out;
}

std::optional<LayoutEvaluation> LayoutDetector::bestConversion(std::span<const TypedKey> keys,
    const std::optional<KeyLayout>& typed, std::span<const KeyLayout> layouts) const
{
    std::vector<KeyLayout> others = othersThan(typed, layouts);
    std::vector<LayoutEvaluation> list = candidates(keys, others);
    const LayoutEvaluation* best = highestScore(list);
    // Empty only when there is no other layout. The best may still be invalid, so callers have to
    // check isValid.
    if (!best)
        return std::nullopt;
    return *best;
}

bool LayoutDetector::isNeverTyped(std::string_view typed) const
{
    const auto& never = matcher().never;
    if (never.empty())
        return false;
    // Both the whole text and its core are looked up, so a rule matches a word with or without
    // marks around it.
    return never.contains(LanguageModel::normalize(typed))
        || never.contains(LanguageModel::normalize(coreView(typed)));
}

bool LayoutDetector::isDrawnOut(std::string_view typed, const std::optional<KeyLayout>& typedLayout) const
{
    // "{vv" is «Хмм» typed on English, not a drawn-out word: no word carries a brace.
    if (!hasOnlyWordMarks(typed))
        return false;
    std::vector<std::string> letters;
    bool onlyLetters = true;
    base::forEachCharacter(coreView(typed), [&](std::string_view c) {
        onlyLetters = base::isLetter(c);
        // Letters are compared in normalized form, one by one, so that a leading capital does not
        // break the run.
        if (onlyLetters)
            letters.push_back(LanguageModel::normalize(c));
        return onlyLetters;
    });
    if (!onlyLetters || letters.size() < 2)
        return false;
    // Counts the equal letters at the end. When they make up the whole word, no dictionary is
    // needed.
    size_t run = 1;
    while (run < letters.size() && letters[letters.size() - 1 - run] == letters.back())
        ++run;
    if (run == letters.size())
        return true;
    // Without the repeats the word has size - run + 1 letters: "Хммм" gives 4 - 3 + 1 = 2 and goes
    // on to the model, while a word still three letters long is not treated as drawn out.
    if (run < 2 || letters.size() - run + 1 > kLongestDrawnOutWord || !typedLayout || !models)
        return false;
    auto model = models(typedLayout->language());
    if (!model)
        return false;
    std::string word;
    // Takes the letters before the run and one letter of it: for "Хммм", with a run of 3, indexes
    // 0 and 1.
    for (size_t i = 0; i + run <= letters.size(); ++i)
        word += letters[i];
    return model->frequencyClassOfNormal(word).has_value();
}

bool LayoutDetector::turnsLettersIntoPunctuation(std::span<const TypedKey> keys, const KeyLayout& layout)
{
    std::vector<std::string> rendered(keys.size());
    std::vector<bool> letter(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        LayoutConverter::appendRendering(rendered[i], keys[i], layout);
        letter[i] = base::isLetter(rendered[i]);
    }
    // With no rendered letter, first is the key count and last is -1, so each mark is judged as an
    // opening one.
    auto first = std::find(letter.begin(), letter.end(), true) - letter.begin();
    auto last = letter.rend() - std::find(letter.rbegin(), letter.rend(), true) - 1;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Only a typed letter that turns into something else counts; marks typed as marks and keys
        // that render to nothing are ignored.
        if (letter[i] || !base::isLetter(keys[i].text) || rendered[i].empty())
            continue;
        const std::string& mark = rendered[i];
        auto at = std::ptrdiff_t(i);
        // What is allowed depends on the place. In "руддщю" the last letter is at 4, so the full
        // stop at 5 closes the word and fits. In "жэк" the first letter is at 2, and the semicolon
        // at 0 cannot open a word.
        bool fits = at < first ? opensWord(mark)
            : at > last        ? commonEdgePunctuation().contains(mark)
                               : isValidCoreCharacter(mark);
        if (!fits)
            return true;
    }
    return false;
}

// The order of the checks is the priority: protection and the never rules beat the always rules,
// and those beat the drawn-out, length and naturalness checks.
LayoutDecision LayoutDetector::decide(std::span<const TypedKey> keys,
    const std::optional<KeyLayout>& typedLayout, std::span<const KeyLayout> layouts) const
{
    std::string typed = joinedTexts(keys);
    size_t lead = 0;
    while (lead < keys.size() && LayoutConverter::isPunctuationKey(keys[lead]))
        ++lead;
    size_t trail = 0;
    // Bounded by what the leading run left, so a word of nothing but punctuation is not counted
    // twice and the subtraction below cannot wrap around.
    while (trail < keys.size() - lead && LayoutConverter::isPunctuationKey(keys[keys.size() - 1 - trail]))
        ++trail;
    // Inside the edge runs a key without a stroke would keep its old text amid converted letters,
    // so the word is kept. At the edges such punctuation does no harm.
    for (size_t i = lead; i < keys.size() - trail; ++i)
        if (!keys[i].stroke)
            return LayoutDecision::keep();
    std::vector<KeyLayout> others = othersThan(typedLayout, layouts);
    if (isProtected(keys, others))
        return LayoutDecision::keep();
    if (isNeverTyped(typed))
        return LayoutDecision::keep();

    std::vector<LayoutEvaluation> conversions = candidates(keys, others);
    // The first conversion in layout order whose core has an always rule wins, whatever its score.
    if (!matcher().always.empty())
        for (const LayoutEvaluation& e : conversions)
            if (matcher().always.contains(LanguageModel::normalize(e.core)))
                return {LayoutDecision::Verdict::convert, e};
    if (isDrawnOut(typed, typedLayout))
        return LayoutDecision::keep();

    const LayoutEvaluation* best = highestScore(conversions);
    size_t bestLetters = best ? base::graphemeCount(best->core) : 0;
    // Takes the larger count because a key may be a letter in one layout only: ",fue" has three
    // letters but its conversion "багу" has four, so it passes a minimum of 4.
    int letters = static_cast<int>(std::max(bestLetters, letterCount(typed)));
    // Reported apart from keep, so that the caller can still try shortWordConversion.
    if (letters < minLength)
        return {LayoutDecision::Verdict::tooShort, std::nullopt};
    if (!best || !best->isValid || turnsLettersIntoPunctuation(keys, best->layout))
        return LayoutDecision::keep();
    // With no typed layout there is no current reading to compare with, so the conversion must
    // convince by itself.
    if (!typedLayout) {
        if (best->inDictionary() || best->naturalness > kUnknownWithoutModel)
            return {LayoutDecision::Verdict::convert, *best};
        return LayoutDecision::keep();
    }
    LayoutEvaluation current = evaluate(typed, *typedLayout);
    if (shouldConvert(current, *best, letters))
        return {LayoutDecision::Verdict::convert, *best};
    return LayoutDecision::keep();
}

namespace {

// Whether a known conversion wins by its frequency class k, given the naturalness c of the typed
// reading and b of the conversion. Classes up to 6 never do, nor does any class against a typed
// reading at -0.5 or above; from 12 on the class suffices. With c = -1.2 and b = 0.1, class 9
// passes by its lead of more than 1, while class 7 fails because c is not below -2.
bool isStrong(int k, double c, double b)
{
    if (k <= 6)
        return false;
    if (c >= -0.5)
        return false;
    if (k >= 12)
        return true;
    bool sevenRule = b > -1.0 && c < -2.0;
    if (k == 7)
        return sevenRule;
    return c + 1.0 < b || sevenRule;
}

} // namespace

// Which rule applies depends on which of the two readings is in the dictionary; sensitivity then
// sets the thresholds. Some readings are first marked down when the conversion has more letters.
bool LayoutDetector::shouldConvert(
    const LayoutEvaluation& current, const LayoutEvaluation& best, int letters) const
{
    double c = current.naturalness;
    double b = best.naturalness;
    // Zero also stands for a word in no dictionary, so membership is tracked separately.
    int k = best.frequency.value_or(0);
    int j = current.frequency.value_or(0);
    bool currentInDictionary = current.inDictionary();
    // The typed reading is no text: a key before its letters types a mark no word opens with,
    // and a letter in the conversion (",fue" is «багу», "<jyecysq" «Бонусный»).
    bool strayLead = false;

    // A shorter typed core means that some keys typed marks where the conversion has letters.
    if (base::graphemeCount(current.core) < base::graphemeCount(best.core)) {
        if (best.inDictionary()) {
            // A known typed word loses its standing if it carries marks no word has, or if the
            // conversion's class is at least 3 higher, as with 5 against 2.
            if (!hasOnlyWordMarks(current.text) || k >= j + 3) {
                currentInDictionary = false;
                c = kInvalidNaturalness;
            }
        } else if (!currentInDictionary && leadsWithStrayMark(current)) {
            strayLead = true;
            c = kInvalidNaturalness;
        }
    }

    // Decides by naturalness alone. It serves when neither reading is known, and at normal
    // sensitivity also as a last chance for a known conversion. It reads c after the adjustments
    // above.
    auto neitherRule = [&] {
        switch (sensitivity) {
        case SwitcherSensitivity::cautious:
            return false;
        case SwitcherSensitivity::normal:
            // Against a reading that is no text, a conversion need only not look like key mash.
            return letters >= 5 && c < -2.5 && b > (strayLead ? kKeyMash : -1.5) && c + 3.0 < b;
        case SwitcherSensitivity::bold:
            return letters >= 4 && c < -2.0 && c + 2.0 < b;
        }
        return false;
    };

    if (!best.inDictionary()) {
        if (currentInDictionary)
            return false;
        return neitherRule();
    }
    // With both readings known, the class gap must be wide and the typed text unnatural: at normal
    // sensitivity, class 12 against 2 passes if c is below -2, while 11 against 2 does not.
    if (currentInDictionary) {
        switch (sensitivity) {
        case SwitcherSensitivity::cautious:
            return false;
        case SwitcherSensitivity::normal:
            return k - j > 9 && c < -2.0;
        case SwitcherSensitivity::bold:
            return k - j > 7 && c < -1.5;
        }
        return false;
    }
    switch (sensitivity) {
    case SwitcherSensitivity::cautious:
        return isStrong(k, c, b);
    case SwitcherSensitivity::normal:
        // The middle rule admits class 6, which isStrong refuses: c = -1.5 and b = -0.2 convert,
        // since -0.5 is below -0.2.
        return isStrong(k, c, b) || (k > 5 && c < -1.0 && c + 1.0 < b) || neitherRule();
    case SwitcherSensitivity::bold:
        return true;
    }
    return false;
}

// Applies the vetoes of decide to a single target, but neither the always rules nor the
// sensitivity. In place of the length limit, the conversion must be a dictionary word.
std::optional<LayoutEvaluation> LayoutDetector::shortWordConversion(std::span<const TypedKey> keys,
    const std::optional<KeyLayout>& typedLayout, const KeyLayout& target) const
{
    if (typedLayout && typedLayout->id() == target.id())
        return std::nullopt;
    for (const TypedKey& key : keys)
        if (!key.stroke && !LayoutConverter::isPunctuationKey(key))
            return std::nullopt;
    std::string typed = joinedTexts(keys);
    if (isProtected(keys, std::span(&target, 1)) || isNeverTyped(typed) || isDrawnOut(typed, typedLayout))
        return std::nullopt;
    LayoutEvaluation conversion = candidate(keys, target);
    if (!conversion.inDictionary() || turnsLettersIntoPunctuation(keys, target))
        return std::nullopt;
    if (!typedLayout)
        return conversion;
    LayoutEvaluation current = evaluate(typed, *typedLayout);
    // Equal classes favour what was typed. Both values are present here, as each reading has been
    // found in the dictionary.
    if (current.inDictionary() && *current.frequency >= *conversion.frequency)
        return std::nullopt;
    return conversion;
}

} // namespace lexora
