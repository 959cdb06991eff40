#pragma once

#include "platform/spelling/SpellChecker.h"

#include <map>
#include <set>

namespace platform::sim {

// Word sets per language name; records every lookup. A language in `unloaded` waits for a load
// that `startLoading` records and the test finishes by erasing it.
class SimSpellChecker final : public SpellChecker {
public:
    std::vector<std::string> languages;
    std::map<std::string, std::set<std::string>> words;
    std::vector<std::string> lookups;
    std::set<std::string> unloaded;
    std::vector<std::string> loadsStarted;

    std::vector<std::string> availableLanguages() override { return languages; }
    bool check(const std::string& word, const std::string& language) override
    {
        lookups.push_back(language + ":" + word);
        auto found = words.find(language);
        return found != words.end() && found->second.contains(word);
    }
    bool isLoaded(const std::string& language) override { return !unloaded.contains(language); }
    void startLoading(const std::string& language) override { loadsStarted.push_back(language); }
};

} // namespace platform::sim
