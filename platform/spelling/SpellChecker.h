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
    // Waits for the dictionary when it is not loaded yet.
    virtual bool check(const std::string& word, const std::string& language) = 0;
    // Whether `check` would answer at once; otherwise `startLoading` loads the dictionary on a
    // thread of its own, so that an interactive caller never waits for it.
    virtual bool isLoaded(const std::string& /*language*/) { return true; }
    virtual void startLoading(const std::string& /*language*/) { }
};

} // namespace platform
