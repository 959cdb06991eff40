// Measures how well the wrong-layout detector fixes words typed in the wrong layout of a pair and
// how often it "fixes" words typed correctly. Every word of the given plain-text files is typed
// with the keys of its own layout; the detector is asked about the same keys read in the other
// layout of the pair (a fix is due) and about the correctly typed word (a fix is a false fix).
//
//   LayoutEvaluation [--pair ru|uk] [--models DIR] [--sensitivity cautious|normal|bold]
//                    [--no-spell-checker] [--floor-fix PCT] [--floor-fix-3 PCT] [--floor-false PCT]
//                    [--show-misses N] [--letters N] FILE...
//
// The detector is the one the switcher ships: the system spell checker (Hunspell) is its extra
// dictionary, as the runtime configures it, unless --no-spell-checker leaves it out.
// The summary, the floors and the misses shown are at the given sensitivity (the switcher's
// default, cautious, unless told); misses are shown for words of four letters and more, or of exactly
// the letters given. With floors, exits 1 when the fix rate of either direction or
// the false-fix rate on words of four letters and more (or the fix rate on words of three letters,
// with --floor-fix-3) is worse than the floor.

#include "app/switcher/SystemSpellChecker.h"
#include "base/ManualMainLoop.h"
#include "base/Text.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/LayoutDetector.h"
#include "core/layout/LayoutRules.h"
#include "core/layout/SwitcherSettings.h"
#include "platform/spelling/HunspellSpellChecker.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace lexora;

namespace {

constexpr int kMinLength = 3; // the switcher's default minimum word length

const char* name(SwitcherSensitivity s)
{
    switch (s) {
    case SwitcherSensitivity::cautious:
        return "cautious";
    case SwitcherSensitivity::normal:
        return "normal";
    case SwitcherSensitivity::bold:
        return "bold";
    }
    return "?";
}

std::string lengthBucket(int letters)
{
    if (letters <= 2)
        return "1-2";
    if (letters <= 6)
        return std::to_string(letters);
    return "7+";
}

struct Tally {
    long words = 0;
    long hits = 0; // fixes for wrong-layout words, false fixes for correct ones
    double percent() const { return words ? 100.0 * double(hits) / double(words) : 0.0; }
};

struct Options {
    std::string pair = "ru";
    SwitcherSensitivity sensitivity = SwitcherSensitivity::cautious;
    std::optional<std::filesystem::path> models;
    bool spellChecker = true;
    std::optional<double> floorFix;
    std::optional<double> floorFalse;
    std::optional<double> floorFixShort; // words of three letters, the commonest mistyped words
    int showMisses = 0;
    std::optional<int> shownLetters;
    std::vector<std::filesystem::path> files;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--pair") {
            auto v = value();
            if (!v || (*v != "ru" && *v != "uk"))
                return std::nullopt;
            options.pair = *v;
        } else if (arg == "--sensitivity") {
            auto v = value();
            auto s = v ? fromRawValue<SwitcherSensitivity>(*v) : std::nullopt;
            if (!s)
                return std::nullopt;
            options.sensitivity = *s;
        } else if (arg == "--no-spell-checker") {
            options.spellChecker = false;
        } else if (arg == "--models") {
            auto v = value();
            if (!v)
                return std::nullopt;
            options.models = *v;
        } else if (arg == "--floor-fix" || arg == "--floor-false" || arg == "--floor-fix-3"
            || arg == "--show-misses" || arg == "--letters") {
            auto v = value();
            auto number = v ? base::parseDouble(*v) : std::nullopt;
            if (!number)
                return std::nullopt;
            if (arg == "--floor-fix")
                options.floorFix = *number;
            else if (arg == "--floor-false")
                options.floorFalse = *number;
            else if (arg == "--floor-fix-3")
                options.floorFixShort = *number;
            else if (arg == "--show-misses")
                options.showMisses = int(*number);
            else
                options.shownLetters = int(*number);
        } else if (arg.starts_with("--")) {
            return std::nullopt;
        } else {
            options.files.emplace_back(arg);
        }
    }
    if (options.files.empty())
        return std::nullopt;
    return options;
}

LayoutDetector::ModelSource modelsFrom(const std::filesystem::path& folder)
{
    struct Cache {
        std::mutex mutex;
        std::map<std::string, std::shared_ptr<const LanguageModel>> models;
    };
    auto cache = std::make_shared<Cache>();
    return
        [cache, folder](const std::optional<std::string>& language) -> std::shared_ptr<const LanguageModel> {
            if (!language)
                return nullptr;
            std::lock_guard lock(cache->mutex);
            auto [it, inserted] = cache->models.try_emplace(*language);
            if (inserted)
                it->second = LanguageModel::load(folder / ("layout-" + *language + ".bin"));
            return it->second;
        };
}

// A word as people write it: letters (with inner hyphens and apostrophes), perhaps closed by one
// sentence mark. Quoted labels, paths, options and names in camel case are the rest of the tokens.
bool isPlainWord(std::string_view token)
{
    auto characters = base::graphemes(token);
    if (!characters.empty() && std::string_view(".,:;!?").find(characters.back()) != std::string_view::npos
        && characters.back().size() == 1)
        characters.pop_back();
    if (characters.empty() || !base::isLetter(characters.front()) || !base::isLetter(characters.back()))
        return false;
    for (auto c : characters)
        if (!base::isLetter(c) && c != "-" && c != "'" && c != "’")
            return false;
    return true;
}

int letterCount(std::string_view word)
{
    int letters = 0;
    for (auto character : base::graphemes(word))
        if (base::isLetter(character))
            ++letters;
    return letters;
}

// Each distinct word with how often it occurs, keyed by its own layout (0 or 1 of the pair).
using WordCounts = std::map<std::string, long>;

void collect(const std::filesystem::path& file, const KeyLayout (&pair)[2], WordCounts (&words)[2])
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << file << "\n";
        std::exit(2);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::span<const KeyLayout> layouts(pair, 2);
    for (const auto& token : LayoutConverter::tokens(buffer.str())) {
        if (!token.isWord || letterCount(token.text) == 0)
            continue;
        auto source = LayoutConverter::guessSource(token.text, layouts);
        if (!source)
            continue;
        int side = source->id() == pair[0].id() ? 0 : 1;
        // Only words that the layout can type key by key: the switcher never sees the others.
        bool typeable = true;
        for (const auto& key : LayoutConverter::keys(token.text, pair[side]))
            typeable = typeable && key.stroke.has_value();
        if (typeable)
            ++words[side][token.text];
    }
}

std::string typedText(const std::vector<TypedKey>& keys)
{
    std::string text;
    for (const auto& key : keys)
        text += key.text;
    return text;
}

std::vector<TypedKey> typedIn(const std::vector<TypedKey>& keys, const KeyLayout& layout)
{
    std::vector<TypedKey> typed;
    typed.reserve(keys.size());
    for (const auto& key : keys) {
        std::string text;
        LayoutConverter::appendRendering(text, key, layout);
        typed.emplace_back(key.stroke, text, layout.id());
    }
    return typed;
}

} // namespace

int main(int argc, char** argv)
{
    auto options = parse(argc, argv);
    if (!options) {
        std::cerr
            << "usage: LayoutEvaluation [--pair ru|uk] [--models DIR] [--sensitivity cautious|normal|bold] "
               "[--no-spell-checker] [--floor-fix PCT] [--floor-fix-3 PCT] [--floor-false PCT] [--show-misses N] [--letters N] "
               "FILE...\n";
        return 2;
    }
    const KeyLayout pair[2] = {BuiltinLayouts::us(),
        options->pair == "ru" ? BuiltinLayouts::russianPC() : BuiltinLayouts::ukrainian()};
    const std::string code[2] = {"en", options->pair};
    std::span<const KeyLayout> layouts(pair, 2);

    WordCounts words[2];
    for (const auto& file : options->files)
        collect(file, pair, words);

    auto models = options->models ? modelsFrom(*options->models) : LayoutDetector::sharedModels();
    for (const auto& language : code)
        if (!models(language))
            std::cerr << "warning: no model for " << language << "\n";

    // The spell checker answers on the main thread only: this one.
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    platform::HunspellSpellChecker hunspell;
    LayoutDetector::ExtraDictionary dictionary;
    if (options->spellChecker) {
        SystemSpellChecker::install(&hunspell);
        dictionary = SystemSpellChecker::forPair({pair[0], pair[1]}, models);
        // The switcher asks its dictionaries only once they have loaded in the background; the
        // words are judged after the loads, or the first seconds would run without them.
        for (const auto& name : hunspell.availableLanguages())
            for (const auto& language : code)
                if (name == language || name.starts_with(language + "_"))
                    (void)hunspell.check("a", name);
        for (const auto& language : code)
            if (!SystemSpellChecker::isWord(language == "en" ? "house" : language == "ru" ? "дом" : "дім", language))
                std::cerr << "warning: no spelling dictionary for " << language << "\n";
    }

    // (measure, direction, sensitivity, length) -> tally
    std::map<std::tuple<std::string, std::string, std::string, std::string>, Tally> table;
    std::map<std::string, std::pair<double, long>> timing; // sensitivity -> seconds, calls
    std::map<std::string, std::vector<std::string>> misses;

    for (auto sensitivity :
        {SwitcherSensitivity::cautious, SwitcherSensitivity::normal, SwitcherSensitivity::bold}) {
        LayoutDetector detector(sensitivity, kMinLength, LayoutRules{}, models, dictionary);
        auto& [seconds, calls] = timing[name(sensitivity)];
        for (int side = 0; side < 2; ++side) {
            const KeyLayout& own = pair[side];
            const KeyLayout& wrong = pair[1 - side];
            std::string wrongDirection = code[side] + " typed on " + code[1 - side];
            std::string rightDirection = code[side] + " typed on " + code[side];
            for (const auto& [word, count] : words[side]) {
                auto keys = LayoutConverter::keys(word, own);
                auto mistyped = typedIn(keys, wrong);
                auto start = std::chrono::steady_clock::now();
                auto fix = detector.decide(mistyped, wrong, layouts);
                auto keep = detector.decide(keys, own, layouts);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                calls += 2;

                bool fixed = fix.verdict == LayoutDecision::Verdict::convert && fix.target
                    && fix.target->layout.id() == own.id() && fix.target->text == word;
                bool falseFix = keep.verdict == LayoutDecision::Verdict::convert;
                int letters = letterCount(word);
                bool plain = isPlainWord(word);
                // Words whose mistyped form the detector's rules protect (camel case from a shifted
                // letter key, a digit, an at sign...) measure those rules, not the models.
                bool judged = !LayoutDetector::isProtected(mistyped, std::span(&own, 1));
                for (const auto& length : {lengthBucket(letters), std::string(letters >= 4 ? "4+" : "<4")}) {
                    for (const char* kind : {"words", "words not protected", "all tokens"}) {
                        if (std::string_view(kind) != "all tokens" && !plain)
                            continue;
                        if (std::string_view(kind) == "words not protected" && !judged)
                            continue;
                        auto& f = table[{
                            std::string("fix rate, ") + kind, wrongDirection, name(sensitivity), length}];
                        f.words += count;
                        f.hits += fixed ? count : 0;
                        auto& k = table[{
                            std::string("false fixes, ") + kind, rightDirection, name(sensitivity), length}];
                        k.words += count;
                        k.hits += falseFix ? count : 0;
                    }
                }
                bool shown = sensitivity == options->sensitivity && plain
                    && (options->shownLetters ? letters == *options->shownLetters : letters >= 4);
                auto describe = [&](const LayoutEvaluation& e) {
                    char line[160];
                    std::snprintf(line, sizeof line, "%s [class %s, naturalness %.2f]", e.text.c_str(),
                        e.frequency ? std::to_string(*e.frequency).c_str() : "-", e.naturalness);
                    return std::string(line);
                };
                if (shown && !fixed && int(misses[wrongDirection].size()) < options->showMisses)
                    misses[wrongDirection].push_back(std::to_string(count) + "x "
                        + describe(detector.evaluate(word, own)) + " typed as "
                        + describe(detector.evaluate(typedText(mistyped), wrong)));
                if (shown && falseFix && int(misses[rightDirection].size()) < options->showMisses)
                    misses[rightDirection].push_back(std::to_string(count) + "x "
                        + describe(detector.evaluate(word, own)) + " -> " + describe(*keep.target));
            }
        }
    }

    std::printf(
        "%-33s %-14s %-9s %-6s %9s %9s\n", "measure", "direction", "sens.", "length", "words", "rate");
    for (const auto& [key, tally] : table) {
        const auto& [measure, direction, sensitivity, length] = key;
        std::printf("%-33s %-14s %-9s %-6s %9ld %8.3f%%\n", measure.c_str(), direction.c_str(),
            sensitivity.c_str(), length.c_str(), tally.words, tally.percent());
    }
    for (const auto& [direction, list] : misses) {
        std::string length = options->shownLetters ? std::to_string(*options->shownLetters) : "4+";
        std::printf("\n%s, %s, %s letters, %s:\n", direction.c_str(), name(options->sensitivity),
            length.c_str(),
            direction.substr(0, 2) == direction.substr(direction.size() - 2) ? "false fixes" : "missed");
        for (const auto& line : list)
            std::printf("  %s\n", line.c_str());
    }

    // Summary: one line per measure, at the chosen sensitivity on words of four letters and more.
    const char* at = name(options->sensitivity);
    std::printf("\nsummary (pair en+%s, %s sensitivity, %s, 4+ letters; floors apply to words)\n",
        code[1].c_str(), at, options->spellChecker ? "with the spell checker" : "without the spell checker");
    bool belowFloor = false;
    for (const char* kind : {"words", "words not protected", "all tokens"}) {
        bool floored = std::string_view(kind) == "words";
        for (int side = 0; side < 2; ++side) {
            std::string direction = code[side] + " typed on " + code[1 - side];
            const auto& t = table[{std::string("fix rate, ") + kind, direction, at, "4+"}];
            std::printf("fix rate, %s, %s: %.2f%% of %ld\n", kind, direction.c_str(), t.percent(), t.words);
            if (floored && options->floorFix && t.words && t.percent() < *options->floorFix)
                belowFloor = true;
            const auto& shortWords = table[{std::string("fix rate, ") + kind, direction, at, "3"}];
            if (floored) {
                std::printf("fix rate, %s, %s, 3 letters: %.2f%% of %ld\n", kind, direction.c_str(),
                    shortWords.percent(), shortWords.words);
                if (options->floorFixShort && shortWords.words
                    && shortWords.percent() < *options->floorFixShort)
                    belowFloor = true;
            }
        }
        Tally falses;
        for (int side = 0; side < 2; ++side) {
            const auto& t = table[{
                std::string("false fixes, ") + kind, code[side] + " typed on " + code[side], at, "4+"}];
            falses.words += t.words;
            falses.hits += t.hits;
        }
        std::printf("false fixes, %s: %.3f%% of %ld\n", kind, falses.percent(), falses.words);
        if (floored && options->floorFalse && falses.percent() > *options->floorFalse)
            belowFloor = true;
    }
    const auto& [seconds, calls] = timing[at];
    std::printf("time per word: %.2f us\n", calls ? seconds * 1e6 / double(calls) : 0.0);
    if (belowFloor) {
        std::printf("FAILED: below the floor (fix rate %.1f%%, of 3 letters %.1f%%, false fixes %.1f%%)\n",
            options->floorFix.value_or(0), options->floorFixShort.value_or(0),
            options->floorFalse.value_or(100));
        return 1;
    }
    return 0;
}
