#pragma once

#include "platform/spelling/SpellChecker.h"

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>

class Hunspell;

namespace platform {

// Hunspell over the dictionaries installed as <name>.aff + <name>.dic in the given folders;
// each dictionary is loaded at its first lookup, or on a thread of its own by `startLoading`.
// A loaded dictionary is used from one thread at a time.
class HunspellSpellChecker final : public SpellChecker {
public:
    // Debian's dictionary folders.
    static std::vector<std::filesystem::path> systemFolders();

    explicit HunspellSpellChecker(std::vector<std::filesystem::path> folders = systemFolders());
    ~HunspellSpellChecker() override;

    std::vector<std::string> availableLanguages() override;
    bool check(const std::string& word, const std::string& language) override;
    bool isLoaded(const std::string& language) override;
    void startLoading(const std::string& language) override;

private:
    using Loading = std::shared_future<std::shared_ptr<Hunspell>>;
    // Null for a language without a dictionary.
    Loading* loading(const std::string& language, std::launch policy);

    std::map<std::string, std::filesystem::path> dictionaries_; // name → .dic
    std::mutex mutex_;
    std::map<std::string, Loading> loads_;
};

} // namespace platform
