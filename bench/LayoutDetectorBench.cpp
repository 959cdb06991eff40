// The switcher's work at every word boundary: LayoutDetector::decide for one word and
// LayoutFixer::autoPlan over a full typed-key buffer, with models of real size (random
// contents until the real ones ship), and the heap allocations each call makes.

#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/LayoutDetector.h"
#include "core/layout/LayoutFixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>

#include "bench/AllocationCounter.h"

namespace {

using namespace lexora;
namespace B = lexora::BuiltinLayouts;

constexpr size_t kDictionaryWords = 120'000;
constexpr int kWords = 512;

// Lowest byte first, whatever the machine's byte order: 0x01020304 goes out as 04 03 02 01.
void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putFloat(std::string& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(out, bits);
}

// A model file of real size: the full alphabet, a random trigram table, a dictionary of random
// hashes plus the given words.
std::string randomModel(const std::string& language, const std::string& alphabet, size_t letters,
    const std::vector<std::string>& words, std::mt19937& random)
{
    std::string out = "LXLM";
    put32(out, 1);
    out += static_cast<char>(language.size());
    out += language;
    // The length in bytes, not letters: the Russian alphabet below has 33 letters, counting the
    // apostrophe, but takes 65 bytes in UTF-8.
    put32(out, static_cast<uint32_t>(alphabet.size()));
    out += alphabet;
    putFloat(out, -6.0f);
    putFloat(out, 1.5f);
    // One index more than the alphabet has letters, so the table holds 28³ = 21,952 floats for
    // English and 34³ = 39,304 for Russian.
    size_t n = letters + 1;
    std::uniform_real_distribution<float> logp(-12.0f, -1.0f);
    for (size_t i = 0; i < n * n * n; ++i)
        putFloat(out, logp(random));
    std::vector<uint64_t> hashes;
    // Hashed by the model's own functions, so that a lookup of the same word can find it.
    for (const auto& w : words)
        hashes.push_back(LanguageModel::fnv1a(LanguageModel::normalize(w)));
    // random() gives 32 bits; the multiplication, wrapping at 64, spreads them over the whole
    // hash.
    while (hashes.size() < kDictionaryWords)
        hashes.push_back(random() * 0x9E3779B97F4A7C15ULL + random());
    std::sort(hashes.begin(), hashes.end());
    // Duplicates go before the count is written, as it must match the hashes and class bytes that
    // follow; the dictionary may thus end up a little under 120,000.
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    put32(out, static_cast<uint32_t>(hashes.size()));
    for (uint64_t h : hashes)
        for (int i = 0; i < 8; ++i)
            out += static_cast<char>((h >> (8 * i)) & 0xFF);
    std::uniform_int_distribution<int> cls(0, 20);
    for (size_t i = 0; i < hashes.size(); ++i)
        out += static_cast<char>(cls(random));
    return out;
}

// What the benchmarks share: 512 typed words, the layout pair and the models that judge them. The
// random model files are written even when the shipped models are used.
struct Setup {
    std::filesystem::path folder;
    std::unique_ptr<LanguageModels> cache;
    bool bundled = false;
    std::vector<std::vector<TypedKey>> words; // typed in the U.S. layout, 3–12 letters
    std::vector<KeyLayout> pair{B::us(), B::russian()};

    Setup()
    {
        // A fixed seed: each run gets the same words and the same random models.
        std::mt19937 random(42);
        const std::string latin = "abcdefghijklmnopqrstuvwxyz'";
        std::uniform_int_distribution<int> length(3, 12);
        // Stops at 25, so the apostrophe at index 26 is never picked.
        std::uniform_int_distribution<int> letter(0, 25);
        std::vector<std::string> russianWords;
        for (int i = 0; i < kWords; ++i) {
            std::string text;
            int n = length(random);
            for (int j = 0; j < n; ++j)
                text += latin[static_cast<size_t>(letter(random))];
            // This makes 64 of the 512 words. Each such i is even, so these also go into the
            // Russian dictionary.
            if (i % 8 == 0)
                text += ','; // some words end with punctuation
            words.push_back(LayoutConverter::keys(text, B::us()));
            // Half of the words are wrong-layout words: their Russian reading is a known word.
            if (i % 2 == 0)
                russianWords.push_back(
                    LayoutDetector::core(LayoutConverter::render(words.back(), B::russian())));
        }
        // mkdtemp writes the real name over the Xs, so the pattern must be a writable array.
        char pattern[] = "/tmp/lexora-bench-XXXXXX";
        folder = mkdtemp(pattern);
        // The temporary streams close at the end of their statements, so the files are complete
        // before a model is loaded from them.
        std::ofstream(folder / "layout-en.bin", std::ios::binary) << randomModel("en", latin, 27, {}, random);
        std::ofstream(folder / "layout-ru.bin", std::ios::binary)
            << randomModel("ru", "абвгдежзийклмнопрстуфхцчшщъыьэюя'", 33, russianWords, random);
        // The shipped models when the resources hold them; random ones of the same size otherwise.
        bundled
            = LanguageModel::hasBundled(std::string("en")) && LanguageModel::hasBundled(std::string("ru"));
        if (bundled)
            cache = std::make_unique<LanguageModels>();
        else
            cache = std::make_unique<LanguageModels>([this](const std::string& language) {
                return LanguageModel::load(folder / ("layout-" + language + ".bin"));
            });
    }
    ~Setup() { std::filesystem::remove_all(folder); }

    // The returned detector keeps a raw pointer to the cache, so it must not outlive this Setup.
    LayoutDetector detector(SwitcherSensitivity sensitivity) const
    {
        LanguageModels* models = cache.get();
        return LayoutDetector(sensitivity, 3, LayoutRules({"never"}, {"always"}, {"learned"}, {}),
            [models](const std::optional<std::string>& language) { return models->model(language); });
    }
};

Setup& setup()
{
    // Built at the first call, outside the timed loops. The loader lambda in the constructor holds
    // this, which stays valid because the static is never moved.
    static Setup instance;
    return instance;
}

void BM_decide(benchmark::State& state)
{
    Setup& s = setup();
    LayoutDetector detector = s.detector(static_cast<SwitcherSensitivity>(state.range(0)));
    detector.decide(s.words[0], B::us(), s.pair); // loads the models
    state.SetLabel(s.bundled ? "bundled models" : "random models");
    size_t i = 0;
    // Read after the warm-up call, so the loading's allocations stay out. The difference is
    // divided by the iterations: 3,000 allocations in 1,000 calls show as 3.
    uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        LayoutDecision decision = detector.decide(s.words[i++ % s.words.size()], B::us(), s.pair);
        benchmark::DoNotOptimize(decision);
    }
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_decide)->Arg(0)->Arg(1)->Arg(2)->ArgName("sensitivity");

void BM_autoPlan(benchmark::State& state)
{
    Setup& s = setup();
    LayoutFixer fixer(s.detector(SwitcherSensitivity::cautious), s.pair, s.pair);
    // A full buffer: words separated by spaces, the last one finished by a space.
    std::vector<TypedBuffer> buffers;
    // 16 buffers, each starting one word later, so that successive calls see different text. Words
    // are added whole until a buffer has 290 keys or more.
    for (size_t start = 0; start < 16; ++start) {
        TypedBuffer buffer(300);
        for (size_t w = start; buffer.keys.size() < 290; ++w) {
            for (const TypedKey& key : s.words[w % s.words.size()])
                buffer.append(key);
            buffer.append(TypedKey(KeyStroke{49, false, false}, " ", B::us().id()));
        }
        buffers.push_back(std::move(buffer));
    }
    // Unmeasured, as in BM_decide, so that the models are loaded before the count starts.
    fixer.autoPlan(buffers[0], true);
    state.SetLabel(s.bundled ? "bundled models" : "random models");
    size_t i = 0;
    uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        auto plan = fixer.autoPlan(buffers[i++ % buffers.size()], true);
        benchmark::DoNotOptimize(plan);
    }
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
    state.counters["keys"] = static_cast<double>(buffers[0].keys.size());
}
BENCHMARK(BM_autoPlan);

void BM_loadModel(benchmark::State& state)
{
    Setup& s = setup();
    uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        // Asks LanguageModel directly, not the cache the other benchmarks use. Russian is the
        // larger of the two random models.
        auto model
            = s.bundled ? LanguageModel::bundled("ru") : LanguageModel::load(s.folder / "layout-ru.bin");
        benchmark::DoNotOptimize(model);
    }
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_loadModel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
