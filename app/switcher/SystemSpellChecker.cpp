#include "app/switcher/SystemSpellChecker.h"

#include "base/MainLoop.h"
#include "base/Text.h"
#include "core/layout/PairedDictionary.h"
#include "platform/spelling/SpellChecker.h"

#include <map>
#include <utility>

namespace lexora::SystemSpellChecker {
namespace {

constexpr size_t kMaxCachedWords = 4096;

struct State {
    platform::SpellChecker* checker = nullptr;
    // Language code → the checker's name for it, "" when it has none.
    std::map<std::string, std::string> resolvedLanguages;
    std::map<std::pair<std::string, std::string>, bool> answers;
};

State& state()
{
    static State s;
    return s;
}

const std::string& resolve(const std::string& code)
{
    State& s = state();
    auto found = s.resolvedLanguages.find(code);
    if (found != s.resolvedLanguages.end())
        return found->second;
    std::string chosen;
    auto names = s.checker->availableLanguages();
    for (const std::string& name : names)
        if (name == code) {
            chosen = name;
            break;
        }
    if (chosen.empty())
        for (const std::string& name : names)
            if (name.size() > code.size() && name.starts_with(code) && name[code.size()] == '_') {
                chosen = name;
                break;
            }
    return s.resolvedLanguages.emplace(code, std::move(chosen)).first->second;
}

bool check(std::string_view word, const std::string& language)
{
    const std::string& name = resolve(language);
    if (name.empty())
        return false;
    State& s = state();
    // A dictionary takes a noticeable time to load; until it has, the answer is "unknown".
    if (!s.checker->isLoaded(name)) {
        s.checker->startLoading(name);
        return false;
    }
    auto key = std::make_pair(name, std::string(word));
    if (auto found = s.answers.find(key); found != s.answers.end())
        return found->second;
    if (s.answers.size() >= kMaxCachedWords)
        s.answers.clear();
    bool accepted = s.checker->check(key.second, name);
    s.answers.emplace(std::move(key), accepted);
    return accepted;
}

} // namespace

void install(platform::SpellChecker* checker)
{
    State& s = state();
    s.checker = checker;
    s.resolvedLanguages.clear();
    s.answers.clear();
}

bool isWord(std::string_view word, const std::string& language)
{
    if (base::graphemeCount(word) < kMinLetters || !base::mainLoop().isMainThread() || !state().checker)
        return false;
    return check(word, language);
}

LayoutDetector::ExtraDictionary forPair(std::vector<KeyLayout> pair, LayoutDetector::ModelSource models)
{
    return PairedDictionary([](const std::string& word, const std::string& language) { return isWord(word, language); },
        std::move(pair), std::move(models));
}

} // namespace lexora::SystemSpellChecker
