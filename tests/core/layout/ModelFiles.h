/*
 * Builds language-model files in memory from a recipe and loads them through
 * LanguageModel::fromBytes. The put helpers append fixed-width numbers, modelFile lays out the
 * header, the score table and the dictionary in that order, and flatModel fills in a recipe for a
 * uniform model. The order of the writes is the file format, so moving one changes what a reader
 * gets.
 */
#pragma once

// Small language-model files written byte by byte, for the reader and the detector.

#include "core/layout/LanguageModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Lowest byte first whatever the host's byte order: 1 becomes 01 00 00 00.
inline void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void putU64(std::string& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void putF32(std::string& out, float f)
{
    // Copies the bit pattern; a cast would convert the value to an integer instead.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

struct ModelRecipe {
    std::string language = "xx";
    std::string alphabet = "abc";
    // Set by hand because alphabet.size() counts bytes: the Cyrillic alphabet has 35 characters
    // but 68 bytes in UTF-8.
    int alphabetLength = 3; // characters, for n
    float mean = 0;
    float std = 1;
    std::vector<float> logp; // n³ entries; empty fills with `fill`
    float fill = 0;
    std::map<std::string, uint8_t> words; // already normalised
    uint32_t version = 1;
};

// The bytes of a model file.
inline std::string modelFile(const ModelRecipe& recipe)
{
    std::string out = "LXLM";
    putU32(out, recipe.version);
    // The length is a single byte, so a language code must stay under 256 bytes.
    out += static_cast<char>(recipe.language.size());
    out += recipe.language;
    putU32(out, static_cast<uint32_t>(recipe.alphabet.size()));
    out += recipe.alphabet;
    putF32(out, recipe.mean);
    putF32(out, recipe.std);
    // One slot more than the alphabet has characters: 3 letters give n = 4 and a table of 64
    // floats.
    size_t n = static_cast<size_t>(recipe.alphabetLength) + 1;
    std::vector<float> logp = recipe.logp;
    if (logp.empty())
        logp.assign(n * n * n, recipe.fill);
    for (float f : logp)
        putF32(out, f);
    std::vector<std::pair<uint64_t, uint8_t>> entries;
    for (const auto& [word, cls] : recipe.words)
        entries.emplace_back(lexora::LanguageModel::fnv1a(word), cls);
    // The map iterates in word order, which says nothing about hash order, so the pairs are sorted
    // by hash here.
    std::sort(entries.begin(), entries.end());
    putU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries)
        putU64(out, e.first);
    // A second pass over the same sorted list, so the class at position i belongs to the hash at
    // position i.
    for (const auto& e : entries)
        out += static_cast<char>(e.second);
    return out;
}

inline std::shared_ptr<const lexora::LanguageModel> model(const ModelRecipe& recipe)
{
    return lexora::LanguageModel::fromBytes(modelFile(recipe));
}

inline const char* kLatin = "abcdefghijklmnopqrstuvwxyz'-";
inline const char* kCyrillic = "абвгдежзийклмнопрстуфхцчшщъыьэюяё'-";

// A model whose every spellable word has naturalness `z`, with a dictionary of words and classes.
inline std::shared_ptr<const lexora::LanguageModel> flatModel(
    const std::string& language, float z, std::map<std::string, uint8_t> words)
{
    ModelRecipe recipe;
    recipe.language = language;
    // Any language other than "ru" gets the Latin alphabet; the length on the next line must
    // change together with it.
    recipe.alphabet = language == "ru" ? kCyrillic : kLatin;
    recipe.alphabetLength = language == "ru" ? 35 : 28;
    recipe.fill = z;
    recipe.words = std::move(words);
    return model(recipe);
}

} // namespace test
