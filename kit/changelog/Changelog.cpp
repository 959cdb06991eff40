/*
 * Reads a Markdown changelog into releases, sections and items, and answers questions about the
 * result. Text is cut into lines and fed one by one to a parser that holds the open release and
 * the open section; a heading of the same or a higher level, or the end of the text, closes them.
 * Loading from a folder picks a file by language, requires valid UTF-8 and hands the text to the
 * same parse. The queries return copies in file order.
 */
#include "kit/changelog/Changelog.h"

#include "base/Regex.h"
#include "base/Strings.h"
#include "base/Text.h"
#include "base/TextTrim.h"
#include "kit/changelog/Version.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/MainBundle.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace orvane {
namespace {

namespace fs = std::filesystem;

bool textsEqual(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const std::string& x, const std::string& y) { return base::canonicallyEqual(x, y); });
}

bool optionalTextsEqual(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || base::canonicallyEqual(*a, *b);
}

// Lines at every newline character: LF, VT, FF, CR, NEL, LS and PS.
std::vector<std::string_view> lines(std::string_view text)
{
    // CR and LF each break, so a CRLF between "a" and "b" gives "a", an empty line and "b"; the
    // parser ignores the empty one. The results are views into the text and live no longer than
    // it.
    std::vector<std::string_view> result;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t breakLength = 0;
        if (byte >= 0x0A && byte <= 0x0D)
            breakLength = 1;
        else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLength = 2;
        else if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8
                || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        result.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    result.push_back(text.substr(start));
    return result;
}

class Parser {
public:
    explicit Parser(bool english)
        : english_(english)
    {
    }

    void line(std::string_view raw)
    {
        const std::string_view line = base::trimmedSpaces(raw);
        // Rules are tried on the trimmed line, so an indented "- " still starts an item. "### "
        // cannot be taken for "## ", as its third character is not a space.
        if (line.starts_with("## ")) {
            // The section is closed first because closeSection writes into the open release, which
            // is moved away next. The index is cleared afterwards, since its positions belong to
            // that release.
            closeSection();
            if (release_)
                result_.push_back(std::move(*release_));
            release_ = Changelog::parseReleaseHeader(line.substr(3));
            sectionIndex_.clear();
        } else if (line.starts_with("### ")) {
            closeSection();
            section_ = Changelog::Section{std::string(base::trimmedSpaces(line.substr(4))), {}};
        } else if (line.starts_with("- ") || line.starts_with("* ")) {
            item(base::trimmedSpaces(line.substr(2)));
        } else if (!line.empty() && raw.starts_with("  ")) {
            // An indented line continues the last item, joined by one space; blank lines in
            // between do not end the item. Without an item to continue, the line is dropped.
            if (section_ && !section_->items.empty()) {
                section_->items.back() += ' ';
                section_->items.back() += line;
            }
        }
    }

    Changelog finish()
    {
        closeSection();
        if (release_)
            result_.push_back(std::move(*release_));
        return Changelog{std::move(result_), english_};
    }

private:
    // Items above the first release heading are dropped. Items without a section heading get a
    // default title, which is not among those ChangelogCheck allows.
    void item(std::string_view text)
    {
        if (!release_)
            return;
        if (!section_)
            section_ = Changelog::Section{english_ ? "Changes" : "Изменения", {}};
        section_->items.emplace_back(text);
    }

    void closeSection()
    {
        std::optional<Changelog::Section> section = std::move(section_);
        // Moving from an optional leaves it engaged, so the reset is what really closes the
        // section.
        section_.reset();
        if (!section || section->items.empty() || !release_)
            return;
        auto& sections = release_->sections;
        // The index stored is the place the section takes when pushed below. A title seen again
        // adds its items to the earlier section: Added, Fixed, Added becomes Added and Fixed.
        auto [same, added] = sectionIndex_.try_emplace(base::nfc(section->title), sections.size());
        if (added) {
            sections.push_back(std::move(*section));
            return;
        }
        auto& items = sections[same->second].items;
        items.insert(items.end(), std::make_move_iterator(section->items.begin()),
            std::make_move_iterator(section->items.end()));
    }

    bool english_;
    std::vector<Changelog::Release> result_;
    std::optional<Changelog::Release> release_;
    std::optional<Changelog::Section> section_;
    // The release's sections by title in NFC, so that a release of many sections is read in one pass.
    std::unordered_map<std::string, size_t> sectionIndex_;
};

std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    // An empty file sets the fail bit of the output stream, which is not tested, so it yields an
    // empty text and not none.
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(content).str();
}

std::optional<fs::path> existingFile(const fs::path& folder, std::string_view name)
{
    std::error_code error;
    fs::path candidate = folder / name;
    if (fs::is_regular_file(candidate, error))
        return candidate;
    return std::nullopt;
}

} // namespace

bool Changelog::Section::operator==(const Section& other) const
{
    return base::canonicallyEqual(title, other.title) && textsEqual(items, other.items);
}

bool Changelog::Release::operator==(const Release& other) const
{
    return optionalTextsEqual(version, other.version) && optionalTextsEqual(date, other.date)
        && sections == other.sections;
}

Changelog Changelog::parse(std::string_view text, bool english)
{
    Parser parser(english);
    for (std::string_view line : lines(text))
        parser.line(line);
    return parser.finish();
}

// "[1.4.0] - 2025-01-02" loses its brackets, gives "1.4.0" as its first piece and the date by the
// pattern. "[Unreleased]" gives a word that is no version, so the release stays without one.
Changelog::Release Changelog::parseReleaseHeader(std::string_view header)
{
    std::string plain;
    for (char c : header) {
        if (c != '[' && c != ']')
            plain += c;
    }
    std::string_view candidate = plain;
    for (std::string_view piece : base::split(plain, " ")) {
        if (!piece.empty()) {
            candidate = piece;
            break;
        }
    }
    Release release;
    if (Version::isVersion(candidate))
        release.version = std::string(candidate);
    static const base::Regex datePattern(R"(\d{4}-\d{2}-\d{2})");
    if (auto match = datePattern.firstMatch(plain))
        release.date = std::string(match->group(plain, 0));
    return release;
}

std::optional<Changelog> Changelog::bundled(const fs::path& folder, std::string_view preferredLanguage)
{
    std::optional<fs::path> file;
    if (preferredLanguage.starts_with("en"))
        file = existingFile(folder, kEnglishChangelogFile);
    if (!file)
        file = existingFile(folder, kChangelogFile);
    if (!file)
        return std::nullopt;
    auto text = readFile(*file);
    if (!text || !base::isValidUtf8(*text))
        return std::nullopt;
    // The language follows the file found, not the one asked for: an English reader without the
    // English file gets a changelog marked as not English.
    return parse(*text, file->filename() == kEnglishChangelogFile);
}

std::optional<Changelog> Changelog::bundled()
{
    for (const auto& folder : mainResourceCandidates()) {
        std::error_code error;
        // The first folder that exists decides; a later one is not tried even when this one yields
        // no changelog.
        if (fs::is_directory(folder, error))
            return bundled(folder, DiagnosticsTexts::currentLanguage());
    }
    return std::nullopt;
}

bool Changelog::isEnglishPath(std::string_view path) { return path.ends_with(".en.md"); }

std::vector<Changelog::Release> Changelog::released() const
{
    std::vector<Release> result;
    std::copy_if(releases.begin(), releases.end(), std::back_inserter(result),
        [](const Release& release) { return release.isReleased(); });
    return result;
}

std::optional<Changelog::Release> Changelog::release(std::string_view version) const
{
    for (const auto& release : releases) {
        // Compares the text, not the numbers: "1.4" does not find "1.4.0".
        if (release.version && base::canonicallyEqual(*release.version, version))
            return release;
    }
    return std::nullopt;
}

std::vector<Changelog::Release> Changelog::releasesAfter(std::string_view after, std::string_view upTo) const
{
    std::vector<Release> result;
    for (const auto& release : releases) {
        // Compares the numbers: after "1.2" up to "1.4.0" keeps "1.3" and "1.4" but leaves out
        // "1.2.0" and "1.10".
        if (release.version && Version::compare(*release.version, after) > 0
            && Version::compare(*release.version, upTo) <= 0)
            result.push_back(release);
    }
    return result;
}

std::vector<fs::path> mainResourceCandidates()
{
    // For /opt/p/bin/app the candidates lie in /opt/p/bin and then under /opt/p/share.
    const fs::path folder = fs::path(mainExecutablePath()).parent_path();
    return {folder / kMainResourceFolder, folder.parent_path() / "share" / "lexora" / kMainResourceFolder};
}

} // namespace orvane
