#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The program's changelog: releases, newest first as the file lists them, each with its titled
// sections of items. Texts compare by canonical equivalence.
struct Changelog {
    struct Section {
        std::string title;
        std::vector<std::string> items; // inline markup kept for the renderers
        bool operator==(const Section& other) const;
    };

    struct Release {
        std::optional<std::string> version; // none: unreleased
        std::optional<std::string> date; // as written, not validated
        std::vector<Section> sections;

        std::string id() const { return version.value_or("unreleased"); }
        bool isReleased() const { return version.has_value(); }
        bool operator==(const Release& other) const;
    };

    std::vector<Release> releases;
    bool isEnglish = false;

    bool operator==(const Changelog&) const = default;

    // Never fails: a line that fits no rule is skipped.
    static Changelog parse(std::string_view text, bool english);
    // The changelog in `folder`: "CHANGELOG.en.md" when `preferredLanguage` begins with "en" and
    // that file exists, else "CHANGELOG.md". None when no file is found or it is not UTF-8.
    static std::optional<Changelog> bundled(
        const std::filesystem::path& folder, std::string_view preferredLanguage);
    // The program's own, from its resource folder and the locale's language.
    static std::optional<Changelog> bundled();
    // Whether a path ends with ".en.md".
    static bool isEnglishPath(std::string_view path);
    static Release parseReleaseHeader(std::string_view header);

    std::vector<Release> released() const;
    // The first release of exactly that version; unreleased ones never match.
    std::optional<Release> release(std::string_view version) const;
    // Released versions v with after < v ≤ upTo, in file order.
    std::vector<Release> releasesAfter(std::string_view after, std::string_view upTo) const;
};

inline constexpr std::string_view kChangelogFile = "CHANGELOG.md";
inline constexpr std::string_view kEnglishChangelogFile = "CHANGELOG.en.md";
// The program's resource folder beside its executable, which holds both changelog files.
inline constexpr std::string_view kMainResourceFolder = "Lexora.bundle";

// Where the program's resource folder may be: beside the executable, then <prefix>/share/lexora.
std::vector<std::filesystem::path> mainResourceCandidates();

} // namespace orvane
