/*
 * Checks parsed changelogs and returns what is wrong as a list of messages, without stopping at
 * the first. One check looks at a single changelog: the order, dates, sections and repeats of its
 * released versions. The other sets an original beside its translation, matching released versions
 * by version and date together, and unreleased entries by their number of items.
 */
#include "kit/changelog/ChangelogCheck.h"

#include "base/Text.h"
#include "kit/changelog/Version.h"

#include <algorithm>

namespace orvane::ChangelogCheck {
namespace {

// Needs a release with a version, as the optional is read unchecked; keys passes only released
// ones. With the date in the key, the same version dated differently counts as both missing and
// extra.
std::string key(const Changelog::Release& release)
{
    return *release.version + " (" + release.date.value_or("без даты") + ")";
}

std::vector<std::string> keys(const Changelog& changelog)
{
    std::vector<std::string> result;
    for (const auto& release : changelog.released())
        result.push_back(key(release));
    return result;
}

bool contains(const std::vector<std::string>& keys, const std::string& key)
{
    return std::any_of(
        keys.begin(), keys.end(), [&](const std::string& k) { return base::canonicallyEqual(k, key); });
}

size_t unreleasedItemCount(const Changelog& changelog)
{
    size_t count = 0;
    for (const auto& release : changelog.releases) {
        if (release.isReleased())
            continue;
        for (const auto& section : release.sections)
            count += section.items.size();
    }
    return count;
}

} // namespace

std::vector<std::string> problems(const Changelog& changelog)
{
    const auto& allowed = changelog.isEnglish ? englishSectionTitles : sectionTitles;
    std::string allowedList;
    for (std::string_view title : allowed)
        allowedList += (allowedList.empty() ? "" : ", ") + std::string(title);

    const auto released = changelog.released();
    std::vector<std::string> result;
    if (released.empty())
        result.emplace_back("нет ни одной выпущенной версии");
    // Written as i + 1 < size because size - 1 would wrap around on an empty list. Equal
    // neighbours are reported too: "1.4" above "1.4.0" is an order problem, though the check for
    // repeats below compares texts and sees two versions.
    for (size_t i = 0; i + 1 < released.size(); ++i) {
        const auto& a = *released[i].version;
        const auto& b = *released[i + 1].version;
        if (Version::compare(a, b) <= 0)
            result.push_back("версии не по убыванию: " + a + " стоит выше " + b);
    }
    for (const auto& release : released) {
        const auto& v = *release.version;
        if (!release.date)
            result.push_back("у версии " + v + " нет даты (ГГГГ-ММ-ДД)");
        // The parser drops sections without items, so no sections means no items.
        if (release.sections.empty()) {
            result.push_back("у версии " + v + " нет ни одного пункта");
            continue;
        }
        for (const auto& section : release.sections) {
            // Titles must match byte for byte here, unlike the canonical comparison of the keys.
            if (std::find(allowed.begin(), allowed.end(), section.title) == allowed.end())
                result.push_back(
                    "у версии " + v + " раздел «" + section.title + "» — допустимы: " + allowedList);
        }
    }
    for (size_t i = 0; i < released.size(); ++i) {
        const bool repeated
            = std::any_of(released.begin() + static_cast<std::ptrdiff_t>(i) + 1, released.end(),
                [&](const Changelog::Release& other) { return *other.version == *released[i].version; });
        if (repeated) {
            result.emplace_back("одна и та же версия записана дважды");
            // One message covers all repeats, as it names no version.
            break;
        }
    }
    return result;
}

std::vector<std::string> translationProblems(const Changelog& original, const Changelog& translation)
{
    const auto russian = keys(original);
    const auto english = keys(translation);
    std::vector<std::string> result;
    for (const auto& key : russian) {
        if (!contains(english, key))
            result.push_back("в английском журнале нет версии " + key);
    }
    for (const auto& key : english) {
        if (!contains(russian, key))
            result.push_back("в английском журнале лишняя версия " + key);
    }
    // Unreleased items have no key to match, so only their totals are compared; equal totals pass
    // whatever the texts say.
    const size_t russianCount = unreleasedItemCount(original);
    const size_t englishCount = unreleasedItemCount(translation);
    if (russianCount != englishCount)
        result.push_back("в «Не выпущено» пунктов: " + std::to_string(russianCount)
            + ", в английском «Unreleased»: " + std::to_string(englishCount) + " — перевод отстал");
    return result;
}

} // namespace orvane::ChangelogCheck
