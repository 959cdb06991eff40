#pragma once

#include "platform/spelling/SpellChecker.h"

#include <map>
#include <set>

namespace platform::sim {

// Word sets per language name; records every lookup.
class SimSpellChecker final : public SpellChecker {
public:
    std::vector<std::string> languages;
    std::map<std::string, std::set<std::string>> words;
    std::vector<std::string> lookups;

    std::vector<std::string> availableLanguages() override { return languages; }
    bool check(const std::string& word, const std::string& language) override
    {
        lookups.push_back(language + ":" + word);
        auto found = words.find(language);
        return found != words.end() && found->second.contains(word);
    }
};

} // namespace platform::sim
