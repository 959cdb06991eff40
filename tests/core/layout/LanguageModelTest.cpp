/*
 * Checks the per-language model that scores how natural a word looks and looks up how frequent it
 * is, and the cache that shares loaded models. Most tests turn a small recipe into file bytes,
 * load them and compare the results with values worked out by hand. Parsing bytes throws on bad
 * data, while loading from a path returns null. The cache relies on that null: it remembers a
 * failed language as well as a loaded one, until it is emptied.
 */
#include "core/layout/LanguageModel.h"
#include "tests/core/layout/ModelFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using lexora::LanguageModel;
using lexora::LanguageModels;

namespace {

// Trigram (a, b, c) at (a·n + b)·n + c, with distinct values so that a wrong index shows.
test::ModelRecipe threeLetters()
{
    test::ModelRecipe recipe;
    recipe.language = "zz";
    recipe.alphabet = "abc";
    recipe.alphabetLength = 3;
    recipe.mean = 0.5f;
    recipe.std = 2.0f;
    // Three letters and the word edge give n = 4, so the table needs 4³ = 64 values. Eighths are
    // exact in binary floating point, which keeps the hand-computed sums free of rounding.
    for (int i = 0; i < 64; ++i)
        recipe.logp.push_back(-static_cast<float>(i) / 8.0f);
    recipe.words = {{"ab", 7}, {"cab", 12}, {"b2", 3}};
    return recipe;
}

} // namespace

TEST(LanguageModel, ReadsEveryPartOfTheFile)
{
    auto model = test::model(threeLetters());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->language(), "zz");
    // n is one more than the alphabet's length because index 0 stands for the word edge; the
    // letters therefore count from 1.
    EXPECT_EQ(model->n(), 4);
    EXPECT_EQ(model->logp().size(), 64u);
    EXPECT_FLOAT_EQ(model->mean(), 0.5f);
    EXPECT_FLOAT_EQ(model->std(), 2.0f);
    EXPECT_EQ(model->alphabet().at("a"), 1);
    EXPECT_EQ(model->alphabet().at("c"), 3);
    EXPECT_EQ(model->dictionarySize(), 3u);
    // The hashes are strictly ascending, so no two entries share one.
    for (size_t i = 1; i < model->dictionarySize(); ++i)
        EXPECT_LT(model->hash(i - 1), model->hash(i));
}

TEST(LanguageModel, RejectsDamagedFiles)
{
    std::string good = test::modelFile(threeLetters());
    auto recipe = threeLetters();
    recipe.version = 2;
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badUtf8 = good;
    badUtf8[13] = static_cast<char>(0xFF); // inside the language code
    const std::pair<const char*, std::string> cases[] = {
        {"magic", badMagic},
        {"version 2", test::modelFile(recipe)},
        {"invalid UTF-8", badUtf8},
        {"empty", ""},
    };
    // Each kind of damage must surface as LoadError, the one exception type a caller has to catch.
    for (const auto& [name, bytes] : cases)
        EXPECT_THROW(LanguageModel::fromBytes(bytes), LanguageModel::LoadError) << name;

    // Cut short anywhere: every prefix of the file fails.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_THROW(
            LanguageModel::fromBytes(std::string_view(good).substr(0, size)), LanguageModel::LoadError)
            << size;
    // Bytes after the last part are ignored, so only a file that is too short fails, not one that
    // is too long.
    EXPECT_NO_THROW(LanguageModel::fromBytes(good + "trailing bytes"));
}

TEST(LanguageModel, TrigramTableOneFloatShortIsRejected)
{
    auto recipe = threeLetters();
    // Without words the file ends with the trigram table and a four-byte dictionary count, so the
    // cut below lands inside the table and not among dictionary entries.
    recipe.words.clear();
    std::string bytes = test::modelFile(recipe);
    // Drop the dictionary count and the last float: 63 of 64 floats.
    std::string cut = bytes.substr(0, bytes.size() - 4 - 4);
    EXPECT_THROW(LanguageModel::fromBytes(cut), LanguageModel::LoadError);
}

TEST(LanguageModel, HugeAlphabetCountIsRejectedWithoutAllocating)
{
    // An alphabet so long that n³ floats cannot be represented.
    std::string alphabet(3'000'000, 'a');
    test::ModelRecipe recipe;
    // The file is written by hand, since a recipe would need the whole table. With n = 3,000,001
    // the cube is about 2.7·10^19, more than a 64-bit integer can hold, so an unchecked product
    // would wrap to a smaller size and could pass for a valid one.
    std::string out = "LXLM";
    test::putU32(out, 1);
    out += '\0';
    test::putU32(out, static_cast<uint32_t>(alphabet.size()));
    out += alphabet;
    test::putF32(out, 0);
    test::putF32(out, 1);
    EXPECT_THROW(LanguageModel::fromBytes(out), LanguageModel::LoadError);
}

TEST(LanguageModel, RepeatedAlphabetCharacterTakesItsLaterPosition)
{
    test::ModelRecipe recipe;
    // Repeats still take up a position: "aba" gives n = 4 although it has two distinct letters,
    // and "a" moves from 1 to 3. Dropping repeats would shift every index into the table.
    recipe.alphabet = "aba";
    recipe.alphabetLength = 3;
    auto model = test::model(recipe);
    EXPECT_EQ(model->n(), 4);
    EXPECT_EQ(model->alphabet().at("a"), 3);
    EXPECT_EQ(model->alphabet().size(), 2u);
}

TEST(LanguageModel, Fnv1a)
{
    // The hash is pinned to exact values because the dictionary stores hashes; with any other
    // function, words in existing files would no longer be found.
    EXPECT_EQ(LanguageModel::fnv1a(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(LanguageModel::fnv1a("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(LanguageModel::fnv1a("foobar"), 0x85944171f73967e8ULL);
}

TEST(LanguageModel, NormalForm)
{
    // Normalizing lower-cases, turns ё into е and the curly apostrophe into the straight one. A
    // combining mark has to be joined to its letter first, or the decomposed ё would keep a stray
    // mark.
    const std::pair<const char*, const char*> cases[] = {
        {"ЁЛКА", "елка"},
        {"ёлка", "елка"},
        {"don\u2019t", "don't"},
        {"Don't", "don't"},
        {"е\u0308ж", "еж"}, // a decomposed ё
        {"", ""},
    };
    for (const auto& [word, normal] : cases)
        EXPECT_EQ(LanguageModel::normalize(word), normal) << word;
}

TEST(LanguageModel, DictionaryLooksUpTheNormalForm)
{
    auto recipe = threeLetters();
    // The recipe holds the words in normal form already, and the lookup normalizes the query. An
    // apostrophe is part of the word, so "dont" does not find "don't".
    recipe.words = {{"елка", 9}, {"don't", 4}};
    auto model = test::model(recipe);
    EXPECT_EQ(model->frequencyClass("Ёлка"), 9);
    EXPECT_EQ(model->frequencyClass("елка"), 9);
    EXPECT_EQ(model->frequencyClass("don\u2019t"), 4);
    EXPECT_EQ(model->frequencyClass("dont"), std::nullopt);
    EXPECT_TRUE(model->contains("DON'T"));
    // With no entries the search has an empty range and must report an unknown word.
    recipe.words.clear();
    EXPECT_EQ(test::model(recipe)->frequencyClass("a"), std::nullopt);
}

TEST(LanguageModel, NaturalnessIsTheStandardScoreOfTheAverageTrigram)
{
    auto model = test::model(threeLetters());
    auto logp = model->logp();
    const int n = 4;
    // One character x: (logp[x] + logp[x·n]) / 2.
    float a = (logp[1] + logp[1 * n]) / 2;
    EXPECT_DOUBLE_EQ(*model->naturalness("a"), static_cast<double>((a - 0.5f) / 2.0f));
    // "cab": (0,0,3) (0,3,1) (3,1,2) (1,2,0).
    float sum = logp[3] + logp[(0 * n + 3) * n + 1] + logp[(3 * n + 1) * n + 2] + logp[(1 * n + 2) * n + 0];
    EXPECT_DOUBLE_EQ(*model->naturalness("CAB"), static_cast<double>((sum / 4 - 0.5f) / 2.0f));
    // An empty word and a letter outside the alphabet have no score at all, which callers must
    // tell apart from a low one.
    EXPECT_EQ(model->naturalness(""), std::nullopt);
    EXPECT_EQ(model->naturalness("abd"), std::nullopt);
}

TEST(LanguageModel, SpellingAndDigits)
{
    auto model = test::model(threeLetters());
    // Spelling ignores case, needs at least one character, and needs every character in the
    // alphabet. It does not consult the dictionary.
    EXPECT_TRUE(model->canSpell("CaB"));
    EXPECT_FALSE(model->canSpell(""));
    EXPECT_FALSE(model->canSpell("b2"));
    EXPECT_EQ(model->naturalness("b2"), std::nullopt);
    EXPECT_EQ(model->frequencyClass("b2"), 3); // the dictionary may still know it
    test::ModelRecipe empty;
    empty.alphabet = "";
    empty.alphabetLength = 0;
    EXPECT_FALSE(test::model(empty)->canSpell("a"));
}

TEST(LanguageModel, ZeroStdGivesANonFiniteScoreNotAFailure)
{
    auto recipe = threeLetters();
    recipe.std = 0;
    // The average for "ab" lies below the mean, so dividing by zero gives minus infinity. The
    // optional is still filled, and a caller that compares scores has to cope with that.
    auto value = test::model(recipe)->naturalness("ab");
    ASSERT_TRUE(value);
    EXPECT_FALSE(std::isfinite(*value));
}

TEST(LanguageModel, LoadsAMappedFileAndOutlivesIt)
{
    test::TempDir dir;
    auto path = dir.write("layout-zz.bin", test::modelFile(threeLetters()));
    auto model = LanguageModel::load(path);
    ASSERT_TRUE(model);
    // The file is removed while the model is in use; the lookup after it must still work.
    std::filesystem::remove(path);
    EXPECT_EQ(model->frequencyClass("cab"), 12);
    EXPECT_EQ(LanguageModel::load(dir / "missing.bin"), nullptr);
    EXPECT_EQ(LanguageModel::load(dir.write("bad.bin", "LXLM")), nullptr);
}

namespace {

// Loads models from a temporary directory and counts the attempts. The returned loader keeps a
// pointer to this object, so the object has to outlive the cache; declaring it first ensures that.
// The counter is atomic so that loads may run on several threads.
struct CountingLoader {
    test::TempDir dir;
    std::atomic<int> reads{0};
    LanguageModels::Loader loader()
    {
        return [this](const std::string& language) {
            ++reads;
            return LanguageModel::load(dir / ("layout-" + language + ".bin"));
        };
    }
};

} // namespace

TEST(LanguageModels, CachesModelsAndFailures)
{
    CountingLoader files;
    files.dir.write("layout-zz.bin", test::modelFile(threeLetters()));
    LanguageModels cache(files.loader());

    // No language means no model: the loader is not called and nothing is stored.
    EXPECT_EQ(cache.model(std::nullopt), nullptr);
    EXPECT_EQ(cache.loadedCount(), 0u);

    auto first = cache.model("zz");
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.model("zz"), first);
    EXPECT_EQ(cache.model("qq"), nullptr);
    EXPECT_EQ(cache.model("qq"), nullptr);
    EXPECT_EQ(files.reads, 2); // the failure is not read again
    // The count includes the remembered failure for "qq", not just the usable model.
    EXPECT_EQ(cache.loadedCount(), 2u);

    cache.unloadAll();
    EXPECT_EQ(cache.loadedCount(), 0u);
    EXPECT_TRUE(cache.model("zz"));
    EXPECT_EQ(files.reads, 3);
    EXPECT_EQ(first->frequencyClass("ab"), 7); // a model callers hold stays alive
}

TEST(LanguageModels, ALoadOverlappingUnloadAllIsReturnedButNotCached)
{
    test::TempDir dir;
    dir.write("layout-zz.bin", test::modelFile(threeLetters()));
    // The loader needs the cache it is being passed to, so it goes through a pointer that is set
    // before the first request.
    LanguageModels* cachePtr = nullptr;
    LanguageModels cache([&](const std::string& language) {
        // This call comes from inside model(), so the cache cannot hold a plain mutex around the
        // loader that unloadAll also takes; the thread would block itself.
        cachePtr->unloadAll(); // another thread empties the cache while this load runs
        return LanguageModel::load(dir / ("layout-" + language + ".bin"));
    });
    cachePtr = &cache;
    EXPECT_TRUE(cache.model("zz"));
    EXPECT_EQ(cache.loadedCount(), 0u);
}

TEST(LanguageModels, ConcurrentRequestsAllGetAModel)
{
    test::TempDir dir;
    dir.write("layout-zz.bin", test::modelFile(threeLetters()));
    // Eight threads ask 50 times each, and each empties the cache five times in between. All 8 ·
    // 50 = 400 requests must still get a model, whether it was cached, loading or just dropped.
    LanguageModels cache([&](const std::string& language) {
        return LanguageModel::load(dir / ("layout-" + language + ".bin"));
    });
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 50; ++j) {
                if (cache.model("zz"))
                    ++found;
                if (j % 10 == 0)
                    cache.unloadAll();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(found, 400);
}

TEST(LanguageModel, BundledModelsComeFromTheCoreResources)
{
    EXPECT_FALSE(LanguageModel::hasBundled(std::nullopt));
    EXPECT_FALSE(LanguageModel::hasBundled(std::string("no-such-language")));
    EXPECT_EQ(LanguageModel::bundled("no-such-language"), nullptr);
    // The shared cache treats a missing language like any other cache does, and each call returns
    // the same instance.
    EXPECT_EQ(LanguageModels::shared().model(std::nullopt), nullptr);
    EXPECT_EQ(&LanguageModels::shared(), &LanguageModels::shared());
}

TEST(LanguageModel, AlphabetCharactersMatchInComposedForm)
{
    test::ModelRecipe recipe;
    recipe.alphabet = "\u0340xe\u0301"; // a tone mark whose composed form is U+0300, x, a decomposed é
    // The length counts composed characters: four code points make three positions. The word and
    // the alphabet must be composed in the same way, or é would be looked up as two characters and
    // not be found.
    recipe.alphabetLength = 3;
    auto model = test::model(recipe);
    EXPECT_TRUE(model->canSpell("\u00E9x"));
    EXPECT_TRUE(model->canSpell("\u00C9"));
    EXPECT_TRUE(model->naturalness("\u0300"));
}
