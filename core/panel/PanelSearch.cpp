#include "core/panel/PanelSearch.h"

#include "base/Text.h"
#include "base/TextScan.h"
#include "base/TextTrim.h"
#include "core/panel/SearchText.h"

#include <algorithm>

namespace lexora::PanelSearch {

namespace {

bool isWordCharacter(std::string_view character)
{
    return base::isLetter(character) || base::isNumber(character);
}

// Whether a maximal run of letters and digits of `title` begins with `query`, character by character.
bool aWordBeginsWithScanning(std::string_view title, std::string_view query)
{
    bool found = false;
    std::optional<size_t> wordStart;
    size_t offset = 0;
    auto wordEnds = [&] {
        if (wordStart && offset - *wordStart >= query.size() && SearchText::hasAt(title, query, *wordStart))
            found = true;
        wordStart.reset();
    };
    base::forEachCharacter(title, [&](std::string_view character) {
        if (isWordCharacter(character)) {
            if (!wordStart)
                wordStart = offset;
        } else if (wordStart) {
            wordEnds();
        }
        offset += character.size();
        return !found;
    });
    if (!found)
        wordEnds();
    return found;
}

// The same, looking only where the query stands in the title: it must be made of word characters
// and have none before it. Only a character before it that may combine needs the full scan.
bool aWordBeginsWith(std::string_view title, std::string_view query)
{
    bool wordOnly = true;
    base::forEachCharacter(query, [&](std::string_view character) { return wordOnly = isWordCharacter(character); });
    if (!wordOnly)
        return false;
    for (size_t at = title.find(query); at != std::string_view::npos; at = title.find(query, at + 1)) {
        if (!SearchText::hasAt(title, query, at))
            continue;
        if (at == 0)
            return true;
        size_t before = at - 1;
        while (before > 0 && (static_cast<unsigned char>(title[before]) & 0xC0) == 0x80)
            --before;
        size_t end = before;
        if (!base::isSimpleScalar(base::decodeUtf8(title, end)))
            return aWordBeginsWithScanning(title, query);
        if (!isWordCharacter(title.substr(before, at - before)))
            return true;
    }
    return false;
}

} // namespace

double score(std::string_view query, std::string_view title, std::optional<std::string_view> body)
{
    // Called for every row at every keystroke: the query is folded once per keystroke, and the
    // folded texts reuse the thread's buffers.
    thread_local std::string lastQuery, q, t, b;
    if (query != lastQuery) {
        lastQuery.assign(query);
        // Line breaks stay: only spaces and tabs are trimmed.
        SearchText::foldInto(q, base::trimmedSpaces(query));
    }
    if (q.empty())
        return 0;
    SearchText::foldInto(t, title);
    if (SearchText::contains(t, q))
        return scoreFolded(q, t, std::nullopt);
    if (!body)
        return 0;
    SearchText::foldInto(b, *body);
    return SearchText::contains(b, q) ? 1 : 0;
}

double scoreFolded(std::string_view q, std::string_view t, std::optional<std::string_view> body)
{
    if (q.empty())
        return 0;
    if (SearchText::startsWith(t, q))
        return 4;
    if (SearchText::contains(t, q))
        // Words end at any other character: a query holding a space or punctuation never begins one.
        return aWordBeginsWith(t, q) ? 3 : 2;
    if (body && SearchText::contains(*body, q))
        return 1;
    return 0;
}

std::vector<PanelItem> bySection(std::vector<PanelItem> rows)
{
    // Positions are unique, so the stable sort only keeps the input order within a section.
    std::stable_sort(rows.begin(), rows.end(), [](const PanelItem& a, const PanelItem& b) {
        return static_cast<int>(a.section) < static_cast<int>(b.section);
    });
    return rows;
}

std::vector<PanelItem> byScore(std::vector<ScoredItem> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ScoredItem& a, const ScoredItem& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.position < b.position;
    });
    std::vector<PanelItem> ordered;
    ordered.reserve(rows.size());
    for (ScoredItem& row : rows)
        ordered.push_back(std::move(row.item));
    return ordered;
}

} // namespace lexora::PanelSearch
