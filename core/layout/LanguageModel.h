#pragma once

#include "base/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lexora {

// Bytes a model reads from: a read-only memory mapping of a file, or bytes held in memory.
class ModelBytes {
public:
    virtual ~ModelBytes() = default;
    virtual std::span<const uint8_t> bytes() const = 0;

    static std::shared_ptr<const ModelBytes> copy(std::span<const uint8_t> data);
    // Memory-maps a file read-only; nullptr when it cannot be opened or mapped.
    static std::shared_ptr<const ModelBytes> map(const std::filesystem::path& file);
};

// One language's character-trigram model and word dictionary, read from a model file. Immutable
// once built; shared by any number of readers. The trigram table is copied into an aligned array;
// the dictionary is read in place from the file's bytes.
class LanguageModel {
public:
    class LoadError : public base::Error {
    public:
        enum class Case { badFormat };
        static LoadError badFormat() { return LoadError(Case::badFormat); }
        Case kind() const { return kind_; }

    private:
        explicit LoadError(Case kind)
            : base::Error("badFormat")
            , kind_(kind)
        {
        }
        Case kind_;
    };

    // Throws LoadError.
    explicit LanguageModel(std::shared_ptr<const ModelBytes> data);
    static std::shared_ptr<const LanguageModel> fromBytes(std::span<const uint8_t> data);
    static std::shared_ptr<const LanguageModel> fromBytes(std::string_view data);

    // The model file of a language in the core resources; nullptr when missing or unreadable.
    static std::shared_ptr<const LanguageModel> bundled(const std::string& language);
    // A model file read from a path; nullptr when missing or unreadable.
    static std::shared_ptr<const LanguageModel> load(const std::filesystem::path& file);
    static bool hasBundled(const std::optional<std::string>& language);

    static std::string normalize(std::string_view word);
    static uint64_t fnv1a(std::string_view text);

    const std::string& language() const { return language_; }
    // Keyed by the NFC form of each character; positions count from 1.
    const std::unordered_map<std::string, int>& alphabet() const { return alphabet_; }
    int n() const { return n_; }
    std::span<const float> logp() const { return logp_; }
    float mean() const { return mean_; }
    float std() const { return std_; }
    size_t dictionarySize() const { return hashCount_; }
    uint64_t hash(size_t index) const;
    uint8_t frequencyClassAt(size_t index) const { return classes_[index]; }

    std::optional<int> frequencyClass(std::string_view word) const;
    bool contains(std::string_view word) const { return frequencyClass(word).has_value(); }
    bool canSpell(std::string_view word) const;
    std::optional<double> naturalness(std::string_view word) const;

    // The same lookups for a word already in normal form.
    std::optional<int> frequencyClassOfNormal(std::string_view normalWord) const;
    std::optional<double> naturalnessOfNormal(std::string_view normalWord) const;

private:
    // The alphabet position of one character, or 0.
    int position(std::string_view character) const;

    std::shared_ptr<const ModelBytes> data_;
    std::string language_;
    std::unordered_map<std::string, int> alphabet_;
    std::vector<int> directPositions_; // by code point, for the first code points
    int n_ = 1;
    std::unique_ptr<float[]> logpStorage_;
    std::span<const float> logp_;
    float mean_ = 0;
    float std_ = 1;
    const uint8_t* hashes_ = nullptr; // little-endian, in place
    const uint8_t* classes_ = nullptr;
    size_t hashCount_ = 0;
};

// The process-wide cache of language models: every language asked for, a failed load included.
class LanguageModels {
public:
    using Loader = std::function<std::shared_ptr<const LanguageModel>(const std::string& language)>;

    explicit LanguageModels(Loader loader = &LanguageModel::bundled);
    static LanguageModels& shared();

    std::shared_ptr<const LanguageModel> model(const std::optional<std::string>& language);
    void unloadAll();
    size_t loadedCount() const;

private:
    Loader loader_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const LanguageModel>, std::less<>> models_;
    uint64_t generation_ = 0;
};

} // namespace lexora
