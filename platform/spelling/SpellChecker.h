#pragma once

#include <string>
#include <vector>

namespace platform {

// The system's spelling dictionaries.
class SpellChecker {
public:
    virtual ~SpellChecker() = default;
    // Language names as the dictionaries are named ("ru_RU", "en_US"), in a stable order.
    virtual std::vector<std::string> availableLanguages() = 0;
    // Whether `language`'s dictionary accepts the word; false for a language it does not have.
    virtual bool check(const std::string& word, const std::string& language) = 0;
};

} // namespace platform
