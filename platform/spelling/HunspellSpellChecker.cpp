/*
 * Finds dictionary pairs once at construction, then loads each language on demand and keeps it as
 * a shared future. `check` and `startLoading` both go through `loading`, which creates at most one
 * load per language; they differ in whether it runs on the caller's thread or its own.
 */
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
    // Leaves room for four bytes per input byte plus eight, so a 5-byte word gets 28. If the
    // conversion fails, for example on an unknown encoding name, the result is empty and `check`
    // rejects the word.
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
        // With the error code, a missing folder gives an empty range instead of an exception.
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

// The loads still running finish before the futures holding them go.
HunspellSpellChecker::~HunspellSpellChecker() = default;

std::vector<std::string> HunspellSpellChecker::availableLanguages()
{
    std::vector<std::string> names;
    // The map is sorted by name, which keeps the order stable.
    for (const auto& [name, path] : dictionaries_)
        names.push_back(name);
    return names;
}

// dictionaries_ is read without the lock because only the constructor fills it. The returned
// pointer stays valid after unlocking, since map entries do not move and loads_ never drops one.
// `policy` matters only to the call that creates the entry.
HunspellSpellChecker::Loading* HunspellSpellChecker::loading(const std::string& language, std::launch policy)
{
    auto found = dictionaries_.find(language);
    if (found == dictionaries_.end())
        return nullptr;
    std::lock_guard lock(mutex_);
    auto load = loads_.find(language);
    if (load == loads_.end()) {
        std::filesystem::path dic = found->second;
        auto speller = std::async(policy, [dic] {
            auto aff = dic;
            aff.replace_extension(".aff");
            return std::make_shared<Hunspell>(aff.c_str(), dic.c_str());
        });
        load = loads_.emplace(language, speller.share()).first;
    }
    return &load->second;
}

bool HunspellSpellChecker::check(const std::string& word, const std::string& language)
{
    Loading* load = loading(language, std::launch::deferred);
    if (!load)
        return false;
    // For a deferred load, this `get` does the loading on the calling thread. It happens outside
    // the mutex, so a slow dictionary does not block `isLoaded`.
    Hunspell& speller = *load->get();
    std::string encoded = inEncoding(word, speller.get_dict_encoding());
    return !encoded.empty() && speller.spell(encoded);
}

bool HunspellSpellChecker::isLoaded(const std::string& language)
{
    std::lock_guard lock(mutex_);
    auto load = loads_.find(language);
    // A deferred load that nobody has waited for reports `deferred`, not `ready`, so it counts as
    // not loaded until a `check` has run it.
    return load != loads_.end()
        && load->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void HunspellSpellChecker::startLoading(const std::string& language)
{
    (void)loading(language, std::launch::async);
}

} // namespace platform
