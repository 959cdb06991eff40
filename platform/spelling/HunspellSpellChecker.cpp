#include "platform/spelling/HunspellSpellChecker.h"

#include <hunspell/hunspell.hxx>
#include <unicode/ucnv.h>

#include <vector>

namespace platform {
namespace {

// Older dictionaries come in 8-bit encodings (KOI8-R, ISO 8859-1); the speller wants its own.
std::string inEncoding(const std::string& word, const std::string& encoding)
{
    if (encoding == "UTF-8" || encoding == "utf-8" || encoding.empty())
        return word;
    UErrorCode status = U_ZERO_ERROR;
    std::vector<char> out(word.size() * 4 + 8);
    int32_t length = ucnv_convert(encoding.c_str(), "UTF-8", out.data(), static_cast<int32_t>(out.size()),
        word.data(), static_cast<int32_t>(word.size()), &status);
    return U_SUCCESS(status) ? std::string(out.data(), static_cast<size_t>(length)) : std::string();
}

} // namespace

std::vector<std::filesystem::path> HunspellSpellChecker::systemFolders()
{
    return {"/usr/share/hunspell", "/usr/share/myspell/dicts"};
}

HunspellSpellChecker::HunspellSpellChecker(std::vector<std::filesystem::path> folders)
{
    for (const auto& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const auto& path = entry.path();
            if (path.extension() != ".dic")
                continue;
            auto aff = path;
            aff.replace_extension(".aff");
            // The first folder that has a dictionary wins.
            if (std::filesystem::exists(aff, error))
                dictionaries_.emplace(path.stem().string(), path);
        }
    }
}

HunspellSpellChecker::~HunspellSpellChecker() = default;

std::vector<std::string> HunspellSpellChecker::availableLanguages()
{
    std::vector<std::string> names;
    for (const auto& [name, path] : dictionaries_)
        names.push_back(name);
    return names;
}

bool HunspellSpellChecker::check(const std::string& word, const std::string& language)
{
    auto found = dictionaries_.find(language);
    if (found == dictionaries_.end())
        return false;
    auto& speller = loaded_[language];
    if (!speller) {
        auto aff = found->second;
        aff.replace_extension(".aff");
        speller = std::make_unique<Hunspell>(aff.c_str(), found->second.c_str());
    }
    std::string encoded = inEncoding(word, speller->get_dict_encoding());
    return !encoded.empty() && speller->spell(encoded);
}

} // namespace platform
