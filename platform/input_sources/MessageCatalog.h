#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// The translations of one gettext message catalogue (a compiled .mo file), read whole. Read
// directly rather than through gettext(3), which translates only into the process's locale:
// Lexora speaks Russian whatever the locale, and a Russian locale need not be installed.
class MessageCatalog {
public:
    // The catalogue of `domain` in `language` under `root` (/usr/share/locale/ru/LC_MESSAGES/…);
    // empty when the file is missing or unreadable.
    static MessageCatalog load(std::string_view domain, std::string_view language,
        const std::filesystem::path& root = "/usr/share/locale");
    // Empty when the file is not a message catalogue.
    static MessageCatalog read(const std::filesystem::path& file);

    // The translation of `text`, nullopt when the catalogue has none.
    std::optional<std::string> translate(std::string_view text) const;
    bool isEmpty() const { return translations_.empty(); }

private:
    std::unordered_map<std::string, std::string> translations_;
};

} // namespace platform
