/*
 * Turns the emoji resource into a list of records and answers lookups over it. decode streams the
 * JSON through a reader that gives up at the first fault, and the constructor derives the groups,
 * the folded search index and the key map from the result. Groups and search results point into
 * the record vector, and the index and the key map refer to it by position, so it must not change
 * once they are built. search matches a folded query against the index, while byUsage orders
 * whichever list it is given.
 */
#include "core/emoji/EmojiCatalog.h"

#include "base/Json.h"
#include "base/Text.h"
#include "base/TextScan.h"
#include "core/CoreResources.h"
#include "core/panel/SearchText.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace lexora {

namespace {

// Lets isSharedLoaded answer without starting the load itself. The release store and acquire load
// pair up, so a thread that reads true also sees the finished catalog.
std::atomic<bool> sharedLoaded{false};

// The pointers stay valid only while the vector lives and is not reallocated.
std::vector<const Emoji*> pointers(const std::vector<Emoji>& records)
{
    std::vector<const Emoji*> out;
    out.reserve(records.size());
    for (const Emoji& record : records)
        out.push_back(&record);
    return out;
}

// Reads the records straight from the text, without a document tree: the whole catalog stays
// within a few megabytes while loading.
class EmojiReader : public nlohmann::json_sax<base::Json> {
public:
    std::vector<Emoji> records;
    bool complete = false;

    bool null() override { return scalarOfOtherMember(); }
    bool boolean(bool) override { return scalarOfOtherMember(); }
    bool number_integer(number_integer_t value) override { return integer(value); }
    bool number_unsigned(number_unsigned_t value) override
    {
        // Checked before the cast, since a huge unsigned value could turn negative as a signed
        // one. Such a number is refused for "g" but accepted inside an ignored member.
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<int>::max()))
            return scalarOfOtherMember();
        return integer(static_cast<number_integer_t>(value));
    }
    bool number_float(number_float_t, const string_t&) override { return scalarOfOtherMember(); }
    bool binary(binary_t&) override { return false; }

    bool string(string_t& value) override
    {
        if (skipping_ > 0)
            return true;
        // Strings inside the "t" array arrive without a key of their own, so the level, not the
        // member name, tells that they are keywords.
        if (level_ == Level::keywords) {
            current_.t.push_back(std::move(value));
            return true;
        }
        if (level_ != Level::record)
            return false;
        if (member_ == "e")
            return assign(current_.e, value, kE);
        if (member_ == "ru")
            return assign(current_.ru, value, kRu);
        if (member_ == "en")
            return assign(current_.en, value, kEn);
        // A string given for "g" or "t" returns false here, which aborts the whole parse.
        return isOtherMember();
    }

    bool start_object(std::size_t) override
    {
        // An object or array under an unknown member is passed over by counting its depth: for
        // {"x":{"a":[1]}} inside a record the count goes 1, 2, 1, 0, and reading resumes after it.
        if (skipping_ > 0 || startsOtherMember()) {
            ++skipping_;
            return true;
        }
        if (level_ != Level::list)
            return false;
        level_ = Level::record;
        current_ = Emoji{};
        seen_ = 0;
        return true;
    }

    bool key(string_t& name) override
    {
        if (skipping_ == 0)
            member_ = std::move(name);
        return true;
    }

    bool end_object() override
    {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        // Every required member must have set its bit: a record without "g" ends at 29 instead of
        // 31 and fails the parse.
        if (seen_ != kAll)
            return false;
        current_.t.shrink_to_fit(); // thousands of lists: the slack of their growth adds up
        records.push_back(std::move(current_));
        level_ = Level::list;
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (skipping_ > 0 || startsOtherMember()) {
            ++skipping_;
            return true;
        }
        if (level_ == Level::outside) {
            level_ = Level::list;
            return true;
        }
        if (level_ == Level::record && member_ == "t") {
            current_.t.clear(); // a repeated member counts once, the last
            level_ = Level::keywords;
            return true;
        }
        return false;
    }

    bool end_array() override
    {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        if (level_ == Level::keywords) {
            seen_ |= kT;
            level_ = Level::record;
            return true;
        }
        complete = level_ == Level::list;
        level_ = Level::outside;
        return complete;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    // The nesting being read: outside the array, in the array, in a record, in its "t" array. Each
    // opening bracket that is not skipped moves one level in, each closing one moves back out.
    enum class Level { outside, list, record, keywords };
    static constexpr unsigned kE = 1, kG = 2, kRu = 4, kEn = 8, kT = 16, kAll = 31;

    bool isOtherMember() const
    {
        return member_ != "e" && member_ != "g" && member_ != "ru" && member_ != "en" && member_ != "t";
    }
    bool startsOtherMember() const { return level_ == Level::record && isOtherMember(); }
    // A scalar is fine only as the value of a member the record does not have.
    bool scalarOfOtherMember() const { return skipping_ > 0 || (level_ == Level::record && isOtherMember()); }

    bool integer(number_integer_t value)
    {
        if (skipping_ > 0)
            return true;
        if (level_ == Level::record && member_ == "g") {
            // The range is checked on the wide value, before the narrowing cast could change it.
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
                return false;
            current_.g = static_cast<int>(value);
            seen_ |= kG;
            return true;
        }
        return scalarOfOtherMember();
    }

    bool assign(std::string& field, string_t& value, unsigned bit)
    {
        field = std::move(value);
        seen_ |= bit;
        return true;
    }

    Level level_ = Level::outside;
    int skipping_ = 0; // depth inside the value of a member the record does not have
    std::string member_;
    Emoji current_;
    unsigned seen_ = 0;
};

std::string readResource()
{
    // Nothing to read gives the empty list, as an empty resource would.
    auto path = coreResources().url("emoji", "json");
    std::error_code error;
    // On failure file_size returns the largest value of its type, so the error has to be checked
    // before the size is used for the buffer.
    auto size = path ? std::filesystem::file_size(*path, error) : 0;
    if (!path || error)
        return "[]";
    std::string text(size, '\0');
    std::ifstream file(*path, std::ios::binary);
    // A file that yields fewer bytes than its size sets the fail state, so a partial read ends up
    // as the empty list too.
    if (!file.read(text.data(), static_cast<std::streamsize>(size)))
        return "[]";
    return text;
}

// The query's words: split at whitespace after folding.
std::vector<std::string> queryWords(std::string_view query)
{
    std::string folded = SearchText::folded(query);
    std::vector<std::string> words;
    std::string word;
    base::forEachCharacter(folded, [&](std::string_view character) {
        if (base::isWhitespace(character)) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value; clearing it makes the next word start
            // empty. Runs of whitespace add no empty words.
            word.clear();
        } else {
            word += character;
        }
    });
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Whether `word` begins the haystack or a piece of it after a space; `spaced` is the word with a
// space before it.
bool matchesWord(std::string_view haystack, std::string_view word, std::string_view spaced)
{
    if (SearchText::startsWith(haystack, word))
        return true;
    const char* begin = haystack.data();
    const char* end = begin + haystack.size();
    for (const char* at = begin; at < end;) {
        // The byte search for the space plus the word only proposes places; SearchText::hasAt
        // decides at the byte after the space. For " face" in "grinning face" the hit is at 8 and
        // the check at 9.
        auto* found = static_cast<const char*>(
            memmem(at, static_cast<size_t>(end - at), spaced.data(), spaced.size()));
        if (!found)
            return false;
        if (SearchText::hasAt(haystack, word, static_cast<size_t>(found - begin) + 1))
            return true;
        // A refused hit does not end the search: it goes on one byte later, as a further
        // occurrence may pass.
        at = found + 1;
    }
    return false;
}

} // namespace

std::vector<Emoji> EmojiCatalog::decode(std::string_view json)
{
    EmojiReader reader;
    bool parsed = base::Json::sax_parse(json.begin(), json.end(), &reader);
    // Both checks count: text after the closing bracket fails the parse although the reader is
    // already complete. Records read before a fault are dropped with the reader.
    if (!parsed || !reader.complete)
        return {};
    // The explicit move is needed because a member of a local object would otherwise be copied on
    // return.
    return std::move(reader.records);
}

std::string_view EmojiCatalog::groupTitle(int id)
{
    // Ids without a case, 2 among them, share the title of the default branch.
    switch (id) {
    case 0:
        return "Смайлики и эмоции";
    case 1:
        return "Люди и тело";
    case 3:
        return "Животные и природа";
    case 4:
        return "Еда и напитки";
    case 5:
        return "Путешествия и места";
    case 6:
        return "Занятия";
    case 7:
        return "Предметы";
    case 8:
        return "Символы";
    case 9:
        return "Флаги";
    default:
        return "Другое";
    }
}

EmojiCatalog::EmojiCatalog()
    : EmojiCatalog(decode(readResource()))
{
}

EmojiCatalog::EmojiCatalog(std::vector<Emoji> records)
    : all_(std::move(records))
{
    all_.shrink_to_fit(); // before the groups point into it
    // The ordered map gives the groups their ascending ids, and filling it in record order keeps
    // catalog order within each group.
    std::map<int, std::vector<const Emoji*>> byGroup;
    searchIndex_.reserve(all_.size());
    byKey_.reserve(all_.size());
    for (size_t i = 0; i < all_.size(); ++i) {
        const Emoji& record = all_[i];
        byGroup[record.g].push_back(&record);
        // try_emplace leaves an existing entry alone, so the first of several records with the
        // same key is the one found later.
        byKey_.try_emplace(Emoji::key(record.e), i);

        IndexEntry entry;
        // Offsets and lengths are in bytes of the folded text. If folding leaves "кот" and "cat"
        // as they are, ruLength is 6, the space stands at 6, enOffset is 7 and enLength is 3. The
        // space before each part is what matchesWord looks for.
        entry.haystack = SearchText::folded(record.ru);
        entry.ruLength = static_cast<uint32_t>(entry.haystack.size());
        entry.haystack += ' ';
        entry.enOffset = static_cast<uint32_t>(entry.haystack.size());
        entry.haystack += SearchText::folded(record.en);
        entry.enLength = static_cast<uint32_t>(entry.haystack.size() - entry.enOffset);
        for (const std::string& keyword : record.t) {
            entry.haystack += ' ';
            entry.haystack += SearchText::folded(keyword);
        }
        entry.haystack.shrink_to_fit();
        searchIndex_.push_back(std::move(entry));
    }
    // The pointers aim at the vector's heap buffer, which moves along with the catalog, so they
    // survive a move of the catalog.
    for (auto& [id, members] : byGroup)
        groups_.push_back({id, std::string(groupTitle(id)), std::move(members)});
}

const EmojiCatalog& EmojiCatalog::shared()
{
    // Never destroyed: a warm-up thread may still be reading it while the process exits.
    static const EmojiCatalog* const catalog = [] {
        auto* loaded = new EmojiCatalog();
        // Raised only after the constructor has returned, so the flag never announces a catalog
        // still being built.
        sharedLoaded.store(true, std::memory_order_release);
        return loaded;
    }();
    return *catalog;
}

void EmojiCatalog::warmUp() { (void)shared(); }

bool EmojiCatalog::isSharedLoaded() { return sharedLoaded.load(std::memory_order_acquire); }

std::vector<const Emoji*> EmojiCatalog::search(std::string_view query, size_t limit) const
{
    std::vector<std::string> words = queryWords(query);
    if (words.empty())
        return pointers(all_);
    std::vector<std::string> spaced;
    for (const std::string& word : words)
        spaced.push_back(" " + word);
    std::vector<size_t> front;
    std::vector<size_t> back;
    const std::string& first = words.front();
    // Stops once `front` alone fills the limit. A full `back` is no reason to stop, because a
    // later record whose name begins with the first word must still come before it.
    for (size_t i = 0; i < searchIndex_.size() && front.size() < limit; ++i) {
        const IndexEntry& entry = searchIndex_[i];
        bool matches = true;
        for (size_t w = 0; matches && w < words.size(); ++w)
            matches = matchesWord(entry.haystack, words[w], spaced[w]);
        if (!matches)
            continue;
        std::string_view haystack = entry.haystack;
        // Only the two name slices are tested, so a record whose keyword begins with the first
        // word, but neither name does, goes to `back`.
        bool nameStarts = SearchText::startsWith(haystack.substr(0, entry.ruLength), first)
            || SearchText::startsWith(haystack.substr(entry.enOffset, entry.enLength), first);
        (nameStarts ? front : back).push_back(i);
    }
    std::vector<const Emoji*> result;
    result.reserve(std::min(limit, front.size() + back.size()));
    for (const std::vector<size_t>* list : {&front, &back})
        for (size_t i : *list) {
            if (result.size() == limit)
                return result;
            result.push_back(&all_[i]);
        }
    return result;
}

std::vector<const Emoji*> EmojiCatalog::byUsage(
    const std::vector<Emoji>& emoji, const std::map<std::string, int64_t>& counts)
{
    if (counts.empty())
        return pointers(emoji);
    std::vector<std::pair<int64_t, const Emoji*>> used;
    std::vector<const Emoji*> rest;
    for (const Emoji& record : emoji) {
        // The lookup drops the variation selector, as the keys of `counts` do. A count of zero or
        // less leaves the record among the unused.
        auto found = counts.find(Emoji::key(record.e));
        if (found != counts.end() && found->second > 0)
            used.emplace_back(found->second, &record);
        else
            rest.push_back(&record);
    }
    // For the list A, B, C, D with counts A 1, C 3 and D 1, the result is C, A, D, B; the stable
    // sort keeps A before D.
    std::stable_sort(
        used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const Emoji*> ordered;
    ordered.reserve(emoji.size());
    for (const auto& [count, record] : used)
        ordered.push_back(record);
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    return ordered;
}

std::optional<Emoji> EmojiCatalog::emoji(std::string_view text) const
{
    auto found = byKey_.find(Emoji::key(text));
    if (found == byKey_.end())
        return std::nullopt;
    // Returns a copy, which, unlike the pointers from search, does not depend on the catalog's
    // lifetime.
    return all_[found->second];
}

} // namespace lexora
