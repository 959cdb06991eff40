#pragma once

#include "base/JsonFwd.h"
#include "core/layout/SwitcherSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lexora {

// One application's rule; the bundle identifier (on Linux the desktop-file id) is its id.
struct AppRule {
    std::string bundleID;
    std::string name;
    AppSwitchMode mode = AppSwitchMode::full;
    ReplaceMethod method = ReplaceMethod::auto_;

    const std::string& id() const { return bundleID; }
    bool operator==(const AppRule&) const = default;

    base::Json toJson() const;
    // All four keys are required; nullopt for a malformed rule.
    static std::optional<AppRule> fromJson(const base::Json& value);
};

// The user's exceptions: never-, always- and learned words, and per-application rules.
struct LayoutRules {
    // Two sets of normalised words, as the detector consults them.
    struct Matcher {
        std::unordered_set<std::string> never;
        std::unordered_set<std::string> always;

        bool isNever(std::string_view word) const;
        bool isAlways(std::string_view word) const;
        bool operator==(const Matcher&) const = default;
    };

    static constexpr size_t learnedLimit = 500;
    static const std::vector<AppRule>& defaultApps();

    std::vector<std::string> neverWords;
    std::vector<std::string> alwaysWords;
    std::vector<std::string> learnedWords;
    std::vector<AppRule> apps = defaultApps();

    LayoutRules() = default;
    LayoutRules(std::vector<std::string> neverWords, std::vector<std::string> alwaysWords,
        std::vector<std::string> learnedWords, std::vector<AppRule> apps);

    Matcher matcher() const;
    bool isNever(std::string_view word) const;
    bool isAlways(std::string_view word) const;
    void learn(std::string_view word);
    // The first rule with exactly this id; else the rule of a program with a built-in rule that
    // the desktop gives under this other id (a window class, a renamed desktop file).
    std::optional<AppRule> rule(const std::optional<std::string>& bundleID) const;
    AppSwitchMode mode(const std::optional<std::string>& bundleID) const;
    ReplaceMethod method(const std::optional<std::string>& bundleID) const;
    void setRule(const AppRule& rule);
    void removeRule(std::string_view bundleID);

    bool operator==(const LayoutRules&) const = default;

    base::Json toJson() const;
    // Throws SettingsDecodeError when the value is not an object. Malformed entries of a list are
    // skipped; the built-in application rules stand in only for an absent or non-list "apps", or
    // a non-empty list without one well-formed rule.
    static LayoutRules fromJson(const base::Json& value);
};

// The normal form of a word for every rule and model lookup: lower-cased, "ё" made "е", "’" made
// "'".
std::string normalizedWord(std::string_view word);

} // namespace lexora
