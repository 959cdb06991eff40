/*
 * Keeps an observable list of snippets in step with the database and answers whether a keyword is
 * in use. The constructor loads the list. A save or delete runs in a fixed order: write, re-read,
 * then signal, so a listener that reads `all` finds the refreshed list. Database exceptions end in
 * the storage's `fail` and do not reach the caller.
 */
#include "app/stores/SnippetsStore.h"

#include "app/stores/Storage.h"
#include "base/Text.h"
#include "core/storage/AppDatabase.h"
#include "kit/diagnostics/Log.h"

namespace lexora {

namespace {

// Spaces, tabs and the other space separators; line breaks are kept.
bool isSpace(char32_t c)
{
    if (c == U'\t')
        return true;
    switch (c) {
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029':
        return false;
    // Line breaks have already returned false above, so a keyword with a trailing newline keeps it
    // and differs from the same keyword without one.
    default:
        return base::isWhitespace(base::fromCodePoint(c));
    }
}

std::string trimmedKeyword(std::string_view keyword)
{
    std::u32string points = base::toUtf32(keyword);
    size_t first = 0, last = points.size();
    while (first < last && isSpace(points[first]))
        ++first;
    while (last > first && isSpace(points[last - 1]))
        --last;
    return base::fromUtf32(std::u32string_view(points).substr(first, last - first));
}

} // namespace

SnippetsStore::SnippetsStore(Storage& storage)
    : storage_(storage)
{
    reload();
}

void SnippetsStore::reload()
{
    std::vector<AppDatabase::PassedOverRow> passedOver;
    try {
        // When the read throws, `set` is not reached and the list keeps its previous snippets.
        all.set(storage_.db().snippets(&passedOver));
    } catch (const std::exception& error) {
        storage_.fail("прочитать сниппеты", error);
    }
    // Every write re-reads the list: each row is named once.
    for (const auto& row : passedOver)
        orvane::Log::warnOnce("База: сниппет «" + row.keyword + "» (" + row.id
            + ") пропущен, он записан не в том виде: " + row.fault);
}

bool SnippetsStore::save(const Snippet& snippet)
{
    bool stored = false;
    try {
        storage_.db().save(snippet);
        stored = true;
    } catch (const std::exception& error) {
        storage_.fail("сохранить сниппет", error);
    }
    // Runs after a failed write too, which brings the list back to what the database holds.
    reload();
    changed_.emit();
    return stored;
}

void SnippetsStore::remove(const std::string& id)
{
    bool deleted = false;
    try {
        storage_.db().deleteSnippet(id);
        deleted = true;
    } catch (const std::exception& error) {
        storage_.fail("удалить сниппет", error);
    }
    reload();
    changed_.emit();
    if (deleted && onDeleted)
        onDeleted(id);
}

base::Subscription SnippetsStore::subscribe(std::function<void()> onChange)
{
    return changed_.subscribe(std::move(onChange));
}

bool SnippetsStore::isKeywordTaken(std::string_view keyword, const std::optional<std::string>& except) const
{
    std::string wanted = trimmedKeyword(keyword);
    for (const Snippet& snippet : all.get()) {
        // The snippet being edited is skipped, otherwise keeping its own keyword would count as a
        // clash.
        if (except && snippet.id == *except)
            continue;
        if (base::canonicallyEqual(trimmedKeyword(snippet.keyword), wanted))
            return true;
    }
    return false;
}

} // namespace lexora
