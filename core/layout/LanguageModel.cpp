/*
 * Reads a binary language model and scores words against it, with a mutex-guarded cache of loaded
 * models. The constructor walks the file through Reader in stored order: header, alphabet, mean
 * and std, trigram table, then word hashes and their frequency classes. Words pass through
 * normalize() and then either search the hashes or add up trigram values. The dictionary pointers
 * refer into the file's bytes, so the model keeps its ModelBytes alive. LanguageModels loads a
 * language on request and remembers failures as well.
 */
#include "core/layout/LanguageModel.h"

#include "base/Text.h"
#include "base/TextScan.h"
#include "core/CoreResources.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lexora {

namespace {

class HeapBytes final : public ModelBytes {
public:
    explicit HeapBytes(std::span<const uint8_t> data)
        : data_(data.begin(), data.end())
    {
    }
    std::span<const uint8_t> bytes() const override { return data_; }

private:
    std::vector<uint8_t> data_;
};

// Owns the mapping and unmaps it on destruction; copying is deleted because two owners would unmap
// the same range twice.
class MappedBytes final : public ModelBytes {
public:
    MappedBytes(void* address, size_t size)
        : address_(address)
        , size_(size)
    {
    }
    ~MappedBytes() override
    {
        if (address_)
            munmap(address_, size_);
    }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    std::span<const uint8_t> bytes() const override { return {static_cast<const uint8_t*>(address_), size_}; }

private:
    void* address_;
    size_t size_;
};

constexpr char kMagic[4] = {'L', 'X', 'L', 'M'};
constexpr uint32_t kVersion = 1;
constexpr size_t kDirectLimit = 0x500;

// Reads a model file front to back; every short read is a format error.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data)
        : data_(data)
    {
    }

    const uint8_t* take(uint64_t count)
    {
        // Comparing with the bytes left, rather than adding count to position_, avoids overflow
        // for huge counts. position_ never passes the end, so the subtraction cannot wrap.
        if (count > data_.size() - position_)
            throw LanguageModel::LoadError::badFormat();
        const uint8_t* start = data_.data() + position_;
        position_ += static_cast<size_t>(count);
        return start;
    }
    uint8_t byte() { return *take(1); }
    uint32_t u32()
    {
        const uint8_t* p = take(4);
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
            | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    float f32()
    {
        uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    std::span<const uint8_t> data_;
    size_t position_ = 0;
};

uint64_t readU64(const uint8_t* p)
{
    // Assembled from the last byte down, so little-endian data reads the same on any host and p
    // needs no alignment.
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

std::string utf8OrFail(const uint8_t* p, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(p), size);
    if (!base::isValidUtf8(text))
        throw LanguageModel::LoadError::badFormat();
    return std::string(text);
}

} // namespace

std::shared_ptr<const ModelBytes> ModelBytes::copy(std::span<const uint8_t> data)
{
    return std::make_shared<HeapBytes>(data);
}

std::shared_ptr<const ModelBytes> ModelBytes::map(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // mmap refuses a length of zero, so an empty file becomes an empty buffer, which the model's
    // constructor then rejects as a bad format.
    if (info.st_size == 0) {
        ::close(fd);
        return copy({});
    }
    void* address = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (address == MAP_FAILED)
        return nullptr;
    return std::make_shared<MappedBytes>(address, static_cast<size_t>(info.st_size));
}

LanguageModel::LanguageModel(std::shared_ptr<const ModelBytes> data)
    : data_(std::move(data))
{
    // Null data is read as an empty span, so the first take() throws badFormat.
    Reader reader(data_ ? data_->bytes() : std::span<const uint8_t>{});
    if (std::memcmp(reader.take(4), kMagic, 4) != 0)
        throw LoadError::badFormat();
    if (reader.u32() != kVersion)
        throw LoadError::badFormat();
    uint8_t languageLength = reader.byte();
    language_ = utf8OrFail(reader.take(languageLength), languageLength);
    uint32_t alphabetLength = reader.u32();
    std::string alphabetText = utf8OrFail(reader.take(alphabetLength), alphabetLength);

    // Position 0 means "not in the alphabet" here and the word's edge in the trigram table.
    // Characters are numbered from 1, so an alphabet of 33 gives n = 34. A repeated character
    // still uses up a number, and its last one counts.
    directPositions_.assign(kDirectLimit, 0);
    int count = 0;
    base::forEachCharacter(alphabetText, [&](std::string_view character) {
        ++count;
        std::string key = base::nfc(character);
        // Words are looked up in NFC, so the direct table is keyed by the composed form too.
        if (std::optional<char32_t> scalar = base::singleScalar(key); scalar && *scalar < kDirectLimit)
            directPositions_[*scalar] = count;
        alphabet_[std::move(key)] = count;
    });
    n_ = count + 1;

    mean_ = reader.f32();
    std_ = reader.f32();

    // n³ floats must have a byte size that a signed 64-bit integer holds.
    constexpr uint64_t kMaxN = 1321122; // the largest n with 4 · n³ ≤ 2⁶³ − 1
    uint64_t wideN = static_cast<uint64_t>(n_);
    if (wideN > kMaxN)
        throw LoadError::badFormat();
    uint64_t cells = wideN * wideN * wideN;
    if (cells > static_cast<uint64_t>(INT64_MAX) / 4)
        throw LoadError::badFormat();
    // Taking the bytes before allocating makes an oversized alphabet in a short file fail here,
    // not in a request for a huge array.
    const uint8_t* table = reader.take(cells * 4);
    size_t cellCount = static_cast<size_t>(cells);
    // The variable-length strings ahead of the table can leave it at an unaligned offset, so the
    // floats are assembled byte by byte.
    logpStorage_.reset(new float[cellCount]);
    for (size_t i = 0; i < cellCount; ++i) {
        const uint8_t* p = table + i * 4;
        uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
            | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        std::memcpy(&logpStorage_[i], &bits, sizeof(float));
    }
    logp_ = std::span<const float>(logpStorage_.get(), cellCount);

    uint32_t words = reader.u32();
    // Hashes and classes run in parallel: class i belongs to hash i. The search in
    // frequencyClassOfNormal() needs the hashes in ascending order.
    hashes_ = reader.take(static_cast<uint64_t>(words) * 8);
    classes_ = reader.take(words);
    hashCount_ = words;
}

std::shared_ptr<const LanguageModel> LanguageModel::fromBytes(std::span<const uint8_t> data)
{
    return std::make_shared<const LanguageModel>(ModelBytes::copy(data));
}

std::shared_ptr<const LanguageModel> LanguageModel::fromBytes(std::string_view data)
{
    return fromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

std::shared_ptr<const LanguageModel> LanguageModel::load(const std::filesystem::path& file)
{
    // A bad format becomes nullptr here, whereas fromBytes() lets the LoadError reach its caller.
    try {
        auto bytes = ModelBytes::map(file);
        if (!bytes)
            return nullptr;
        return std::make_shared<const LanguageModel>(std::move(bytes));
    } catch (const LoadError&) {
        return nullptr;
    }
}

namespace {
std::string resourceName(const std::string& language) { return "layout-" + language; }
} // namespace

std::shared_ptr<const LanguageModel> LanguageModel::bundled(const std::string& language)
{
    auto file = coreResources().url(resourceName(language), "bin");
    if (!file)
        return nullptr;
    return load(*file);
}

bool LanguageModel::hasBundled(const std::optional<std::string>& language)
{
    // Tells whether the file exists; bundled() can still return nullptr if the content does not
    // load.
    if (!language)
        return false;
    return coreResources().url(resourceName(*language), "bin").has_value();
}

// Composing comes before the replacements, so a decomposed U+0451 is caught too. In UTF-8 U+0451
// takes two bytes and U+2019 three, hence the step sizes; other bytes are copied singly.
// Dictionary words must have been hashed in this same form to be found.
std::string LanguageModel::normalize(std::string_view word)
{
    std::string lower = base::nfc(base::lowercased(word));
    std::string out;
    out.reserve(lower.size());
    for (size_t i = 0; i < lower.size();) {
        if (lower.compare(i, 2, "\u0451") == 0) {
            out += "\u0435";
            i += 2;
        } else if (lower.compare(i, 3, "\u2019") == 0) {
            out += '\'';
            i += 3;
        } else {
            out += lower[i++];
        }
    }
    return out;
}

uint64_t LanguageModel::fnv1a(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

uint64_t LanguageModel::hash(size_t index) const { return readU64(hashes_ + index * 8); }

// Lower-bound search: hashes before low are smaller than h and those from high on are not, so low
// ends at the first hash not below h. That can be hashCount_, so the bound is tested before
// reading. An empty dictionary gives nullopt.
std::optional<int> LanguageModel::frequencyClassOfNormal(std::string_view normalWord) const
{
    uint64_t h = fnv1a(normalWord);
    size_t low = 0;
    size_t high = hashCount_;
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        if (hash(mid) < h)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < hashCount_ && hash(low) == h)
        return classes_[low];
    return std::nullopt;
}

std::optional<int> LanguageModel::frequencyClass(std::string_view word) const
{
    return frequencyClassOfNormal(normalize(word));
}

int LanguageModel::position(std::string_view character) const
{
    // The table alone answers for single code points below 0x500; a character made of several code
    // points goes to the map in composed form.
    if (std::optional<char32_t> scalar = base::singleScalar(character); scalar && *scalar < kDirectLimit)
        return directPositions_[*scalar];
    auto it = alphabet_.find(base::nfc(character));
    return it == alphabet_.end() ? 0 : it->second;
}

bool LanguageModel::canSpell(std::string_view word) const
{
    std::string normal = normalize(word);
    if (normal.empty())
        return false;
    bool all = true;
    base::forEachCharacter(normal, [&](std::string_view c) {
        all = position(c) != 0;
        return all;
    });
    return all;
}

// Averages the table's values over the word's trigrams, edges included, and returns the distance
// from mean_ in units of std_. With n = 3, a word at positions 1, 2 reads cell 1, then (0·3 + 1)·3
// + 2 = 5 and, for its end, (1·3 + 2)·3 = 15, and divides by k + 1 = 3. A character outside the
// alphabet gives nullopt.
std::optional<double> LanguageModel::naturalnessOfNormal(std::string_view normalWord) const
{
    if (normalWord.empty())
        return std::nullopt;
    const size_t n = static_cast<size_t>(n_);
    size_t a = 0;
    size_t b = 0;
    float sum = 0;
    int k = 0;
    bool spelled = true;
    base::forEachCharacter(normalWord, [&](std::string_view character) {
        int c = position(character);
        if (c == 0) {
            spelled = false;
            return false;
        }
        sum += logp_[(a * n + b) * n + static_cast<size_t>(c)];
        ++k;
        a = b;
        b = static_cast<size_t>(c);
        return true;
    });
    if (!spelled)
        return std::nullopt;
    sum += logp_[(a * n + b) * n];
    float average = sum / static_cast<float>(k + 1);
    return static_cast<double>((average - mean_) / std_);
}

std::optional<double> LanguageModel::naturalness(std::string_view word) const
{
    return naturalnessOfNormal(normalize(word));
}

// --- the cache

LanguageModels::LanguageModels(Loader loader)
    : loader_(std::move(loader))
{
}

LanguageModels& LanguageModels::shared()
{
    static LanguageModels instance;
    return instance;
}

// The load runs without the lock, so slow file work does not hold up other callers; two of them
// may load the same language at once, and the later result stays cached. If unloadAll() ran
// meanwhile, generation_ no longer equals noted, and the model is returned but not stored, so the
// emptied cache does not regain it.
std::shared_ptr<const LanguageModel> LanguageModels::model(const std::optional<std::string>& language)
{
    if (!language)
        return nullptr;
    uint64_t noted = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = models_.find(*language);
        if (it != models_.end())
            return it->second;
        noted = generation_;
    }
    std::shared_ptr<const LanguageModel> loaded = loader_ ? loader_(*language) : nullptr;
    std::lock_guard lock(mutex_);
    if (generation_ == noted)
        models_[*language] = loaded;
    return loaded;
}

void LanguageModels::unloadAll()
{
    std::lock_guard lock(mutex_);
    models_.clear();
    ++generation_;
}

// Failed loads count too, since they are stored as null.
size_t LanguageModels::loadedCount() const
{
    std::lock_guard lock(mutex_);
    return models_.size();
}

} // namespace lexora
