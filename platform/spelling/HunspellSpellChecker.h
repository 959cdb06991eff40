#pragma once

#include "platform/spelling/SpellChecker.h"

#include <filesystem>
#include <map>
#include <memory>

class Hunspell;

namespace platform {

// Hunspell over the dictionaries installed as <name>.aff + <name>.dic in the given folders;
// each dictionary is loaded at its first lookup.
class HunspellSpellChecker final : public SpellChecker {
public:
    // Debian's dictionary folders.
    static std::vector<std::filesystem::path> systemFolders();

    explicit HunspellSpellChecker(std::vector<std::filesystem::path> folders = systemFolders());
    ~HunspellSpellChecker() override;

    std::vector<std::string> availableLanguages() override;
    bool check(const std::string& word, const std::string& language) override;

private:
    std::map<std::string, std::filesystem::path> dictionaries_; // name → .dic
    std::map<std::string, std::unique_ptr<Hunspell>> loaded_;
};

} // namespace platform
