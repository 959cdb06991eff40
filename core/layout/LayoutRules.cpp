/*
 * Keeps the word exceptions and per-application rules, answers lookups on them and converts them
 * to and from JSON. Word lists are stored as plain strings and are normalised when matcher builds
 * its sets, so word lookups go through a Matcher. Application lookups go through rule, which tries
 * the exact id first and then the known aliases; mode and method add the defaults when it finds
 * nothing. Reading tolerates malformed entries, and the built-in application rules remain unless
 * the stored list replaces them.
 */
#include "core/layout/LayoutRules.h"

#include "base/Json.h"

#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutDetector.h"
#include "core/layout/SwitcherEnumJson.h"

#include <algorithm>

namespace lexora {

// The stored words and the word asked about must both pass through here, or the set lookups miss.
std::string normalizedWord(std::string_view word) { return LanguageModel::normalize(word); }

// Writes the four keys that fromJson requires, so a written rule can be read back.
base::Json AppRule::toJson() const
{
    return base::Json{
        {"bundleID", bundleID}, {"name", name}, {"mode", enumToJson(mode)}, {"method", enumToJson(method)}};
}

std::optional<AppRule> AppRule::fromJson(const base::Json& value)
{
    AppRule rule;
    if (!base::readKey(value, "bundleID", rule.bundleID) || !base::readKey(value, "name", rule.name))
        return std::nullopt;
    // The contains test comes first because indexing a const JSON object needs an existing key.
    auto mode = value.contains("mode") ? enumFromJson<AppSwitchMode>(value["mode"]) : std::nullopt;
    auto method = value.contains("method") ? enumFromJson<ReplaceMethod>(value["method"]) : std::nullopt;
    // An unreadable mode or method rejects the whole rule and does not fall back to the defaults
    // of AppRule.
    if (!mode || !method)
        return std::nullopt;
    rule.mode = *mode;
    rule.method = *method;
    return rule;
}

// The list is built on the first call and shared from then on. Each default-made LayoutRules
// starts with its own copy, so edits and removals there leave this list alone.
const std::vector<AppRule>& LayoutRules::defaultApps()
{
    using M = AppSwitchMode;
    constexpr auto kAuto = ReplaceMethod::auto_;
    // By desktop-file id, or WM_CLASS where a program has no desktop entry of that name.
    // Terminals and code editors are fixed by hotkey only: a command or an identifier is often a
    // word of no language. Password managers, remote desktops and virtual machines are left alone:
    // what is typed there is a secret or goes to another computer.
    static const std::vector<AppRule> apps{
        {"org.gnome.Terminal", "Терминал", M::manualOnly, kAuto},
        {"org.gnome.Console", "Консоль", M::manualOnly, kAuto},
        {"org.kde.konsole", "Konsole", M::manualOnly, kAuto},
        {"xfce4-terminal", "Терминал Xfce", M::manualOnly, kAuto},
        {"com.gexperts.Tilix", "Tilix", M::manualOnly, kAuto},
        {"terminator", "Terminator", M::manualOnly, kAuto},
        {"Alacritty", "Alacritty", M::manualOnly, kAuto},
        {"kitty", "kitty", M::manualOnly, kAuto},
        {"com.mitchellh.ghostty", "Ghostty", M::manualOnly, kAuto},
        {"org.wezfurlong.wezterm", "WezTerm", M::manualOnly, kAuto},
        {"xterm", "XTerm", M::manualOnly, kAuto},
        {"rxvt-unicode", "rxvt-unicode", M::manualOnly, kAuto},
        {"sakura", "Sakura", M::manualOnly, kAuto},
        {"lxterminal", "LXTerminal", M::manualOnly, kAuto},
        {"qterminal", "QTerminal", M::manualOnly, kAuto},
        {"st", "st", M::manualOnly, kAuto},
        {"mate-terminal", "Терминал MATE", M::manualOnly, kAuto},
        {"terminology", "Terminology", M::manualOnly, kAuto},
        {"guake", "Guake", M::manualOnly, kAuto},
        {"tilda", "Tilda", M::manualOnly, kAuto},
        {"foot", "foot", M::manualOnly, kAuto},
        {"cool-retro-term", "Cool Retro Term", M::manualOnly, kAuto},
        {"code", "Visual Studio Code", M::manualOnly, kAuto},
        {"codium", "VSCodium", M::manualOnly, kAuto},
        {"cursor", "Cursor", M::manualOnly, kAuto},
        {"jetbrains-idea", "IntelliJ IDEA", M::manualOnly, kAuto},
        {"jetbrains-pycharm", "PyCharm", M::manualOnly, kAuto},
        {"jetbrains-webstorm", "WebStorm", M::manualOnly, kAuto},
        {"sublime_text", "Sublime Text", M::manualOnly, kAuto},
        {"org.kde.kate", "Kate", M::manualOnly, kAuto},
        {"org.keepassxc.KeePassXC", "KeePassXC", M::off, kAuto},
        {"org.gnome.seahorse.Application", "Пароли и ключи", M::off, kAuto},
        {"1password", "1Password", M::off, kAuto},
        {"bitwarden", "Bitwarden", M::off, kAuto},
        {"org.remmina.Remmina", "Remmina", M::off, kAuto},
        {"org.kde.krdc", "KRDC", M::off, kAuto},
        {"org.gnome.Connections", "Подключения", M::off, kAuto},
        {"virt-manager", "Менеджер виртуальных машин", M::off, kAuto},
        {"virtualbox", "VirtualBox", M::off, kAuto},
        {"org.gnome.Boxes", "Boxes", M::off, kAuto},
    };
    return apps;
}

namespace {

// The other ids under which the desktop gives a program a built-in rule names: its desktop-file
// id where the rule has its window class or the other way round, a Debian-renamed desktop file,
// the class of a program without a desktop entry of that name.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& otherIdentities()
{
    // The first id of an entry must equal the bundleID of a rule in defaultApps letter for letter,
    // or its aliases lead nowhere. Comparison is case-sensitive, which is why some aliases differ
    // only in case.
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> identities{
        {"xterm", {"debian-xterm", "XTerm", "uxterm", "debian-uxterm", "UXTerm"}},
        {"rxvt-unicode", {"URxvt", "urxvt", "rxvt-unicode-256color", "urxvt-256color"}},
        {"org.gnome.Terminal", {"gnome-terminal", "Gnome-terminal", "gnome-terminal-server"}},
        {"org.gnome.Console", {"kgx"}},
        {"org.kde.konsole", {"konsole"}},
        {"xfce4-terminal", {"Xfce4-terminal", "org.xfce.terminal"}},
        {"com.gexperts.Tilix", {"tilix", "Tilix"}},
        {"terminator", {"Terminator"}},
        {"sakura", {"Sakura"}},
        {"lxterminal", {"Lxterminal"}},
        {"st", {"st-256color", "stterm"}},
        {"Alacritty", {"alacritty"}},
        {"mate-terminal", {"Mate-terminal"}},
        {"terminology", {"Terminology"}},
        {"guake", {"Guake"}},
        {"tilda", {"Tilda"}},
        {"foot", {"footclient", "org.codeberg.dnkl.foot"}},
        {"org.wezfurlong.wezterm", {"wezterm"}},
    };
    return identities;
}

// Built-in rules of earlier versions that name programs of another desktop platform: a stored
// copy that nobody changed (same mode, automatic method) is dropped when read.
bool isFormerForeignDefault(const AppRule& rule)
{
    using M = AppSwitchMode;
    // The mode is part of the match: an entry listed here as manualOnly but stored as full was
    // changed by the user and is kept.
    static const std::vector<std::pair<std::string_view, AppSwitchMode>> former{
        {"com.apple.Terminal", M::manualOnly}, {"com.googlecode.iterm2", M::manualOnly},
        {"dev.warp.Warp-Stable", M::manualOnly}, {"org.alacritty", M::manualOnly},
        {"net.kovidgoyal.kitty", M::manualOnly}, {"com.apple.dt.Xcode", M::manualOnly},
        {"com.microsoft.VSCode", M::manualOnly}, {"com.todesktop.230313mzl4w4u92", M::manualOnly},
        {"com.jetbrains.intellij", M::manualOnly}, {"com.jetbrains.pycharm", M::manualOnly},
        {"com.jetbrains.WebStorm", M::manualOnly}, {"com.sublimetext.4", M::manualOnly},
        {"com.1password.1password", M::off}, {"com.bitwarden.desktop", M::off},
        {"com.apple.keychainaccess", M::off}, {"com.apple.Passwords", M::off},
        {"com.apple.ScreenSharing", M::off}, {"com.microsoft.rdc.macos", M::off},
        {"com.vmware.horizon", M::off}, {"com.parallels.desktop.console", M::off},
    };
    // The name is not compared, so a different name alone does not make a rule count as changed.
    return rule.method == ReplaceMethod::auto_ && std::any_of(former.begin(), former.end(), [&](const auto& built) {
        return built.first == rule.bundleID && built.second == rule.mode;
    });
}

} // namespace

// The given application list replaces the built-in one, even when it is empty; only the default
// constructor starts with the built-in rules.
LayoutRules::LayoutRules(std::vector<std::string> never, std::vector<std::string> always,
    std::vector<std::string> learned, std::vector<AppRule> appRules)
    : neverWords(std::move(never))
    , alwaysWords(std::move(always))
    , learnedWords(std::move(learned))
    , apps(std::move(appRules))
{
}

// Expects never to hold normalised words, as matcher fills it, and normalises only the word asked
// about.
bool LayoutRules::Matcher::isNever(std::string_view word) const
{
    return never.contains(normalizedWord(word));
}
// Looks at its own set alone. A word may be in both sets, and the caller has to decide which
// answer wins.
bool LayoutRules::Matcher::isAlways(std::string_view word) const
{
    return always.contains(normalizedWord(word));
}

// Takes a snapshot: later changes to the word lists do not reach a Matcher already made, so it has
// to be built again after learn or an edit.
LayoutRules::Matcher LayoutRules::matcher() const
{
    Matcher m;
    for (const auto& word : neverWords)
        m.never.insert(normalizedWord(word));
    // Learned words share the never set, so lookups cannot tell them from words the user entered.
    for (const auto& word : learnedWords)
        m.never.insert(normalizedWord(word));
    for (const auto& word : alwaysWords)
        m.always.insert(normalizedWord(word));
    return m;
}

// Builds both sets anew on each call, at a cost that grows with the lists. To check many words,
// keep one Matcher and ask that.
bool LayoutRules::isNever(std::string_view word) const { return matcher().isNever(word); }
bool LayoutRules::isAlways(std::string_view word) const { return matcher().isAlways(word); }

// Adds the core of a word to the learned exceptions and keeps the list within learnedLimit by
// dropping the oldest entries.
void LayoutRules::learn(std::string_view word)
{
    std::string core = LayoutDetector::core(word);
    // The matcher covers neverWords and learnedWords, so a word that differs from a known one only
    // in its normal form is not added twice. An empty core would be a useless entry.
    if (core.empty() || matcher().isNever(core))
        return;
    learnedWords.push_back(std::move(core));
    // New words go to the end, so the oldest are at the front. The 501st word pushes out one
    // entry; a list read from JSON with 620 words is not trimmed until here, where one more word
    // makes 621 and the first 121 go.
    if (learnedWords.size() > learnedLimit)
        learnedWords.erase(learnedWords.begin(),
            learnedWords.begin() + static_cast<std::ptrdiff_t>(learnedWords.size() - learnedLimit));
}

// Returns a copy, so changing the result does not change the stored rule; that takes setRule.
std::optional<AppRule> LayoutRules::rule(const std::optional<std::string>& bundleID) const
{
    if (!bundleID)
        return std::nullopt;
    // The exact pass covers all rules before any alias is tried, so a rule the user stored for
    // "uxterm" beats the one for "xterm".
    for (const AppRule& r : apps)
        if (r.bundleID == *bundleID)
            return r;
    // Aliases lead one way only, from another id to the built-in name: "uxterm" finds the rule for
    // "xterm", but "xterm" does not find one stored for "uxterm". If the user removed the built-in
    // rule, its aliases find nothing either.
    for (const auto& [named, others] : otherIdentities()) {
        if (std::find(others.begin(), others.end(), *bundleID) == others.end())
            continue;
        for (const AppRule& r : apps)
            if (r.bundleID == named)
                return r;
    }
    return std::nullopt;
}

// An application without a rule, or a missing id, gets full switching.
AppSwitchMode LayoutRules::mode(const std::optional<std::string>& bundleID) const
{
    auto r = rule(bundleID);
    return r ? r->mode : AppSwitchMode::full;
}

ReplaceMethod LayoutRules::method(const std::optional<std::string>& bundleID) const
{
    auto r = rule(bundleID);
    return r ? r->method : ReplaceMethod::auto_;
}

// Replaces the first rule with the same id in place, which is also the one rule finds, so the list
// keeps its order. Aliases are not considered: a rule for an alias is added as a new entry and
// from then on wins over the built-in one for that id.
void LayoutRules::setRule(const AppRule& newRule)
{
    for (AppRule& r : apps) {
        if (r.bundleID == newRule.bundleID) {
            r = newRule;
            return;
        }
    }
    apps.push_back(newRule);
}

// Erases every rule with this exact id, since a list read from JSON may hold duplicates. An
// unknown id changes nothing.
void LayoutRules::removeRule(std::string_view bundleID)
{
    std::erase_if(apps, [&](const AppRule& r) { return r.bundleID == bundleID; });
}

// The apps key is written even when the list is empty, so that fromJson can tell removed rules
// from absent ones.
base::Json LayoutRules::toJson() const
{
    base::Json appsJson = base::Json::array();
    for (const AppRule& r : apps)
        appsJson.push_back(r.toJson());
    return base::Json{{"neverWords", neverWords}, {"alwaysWords", alwaysWords},
        {"learnedWords", learnedWords}, {"apps", std::move(appsJson)}};
}

namespace {

// The strings of a word list; entries of another type are skipped so that one bad entry never
// costs the others (the runtime writes the rules back after every change).
std::vector<std::string> readWords(const base::Json& object, const char* key)
{
    // A missing key or a value that is not a list gives an empty list, not an error.
    std::vector<std::string> words;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return words;
    for (const base::Json& item : *it)
        if (item.is_string())
            words.push_back(item.get<std::string>());
    return words;
}

} // namespace

LayoutRules LayoutRules::fromJson(const base::Json& json)
{
    if (!json.is_object())
        throw SettingsDecodeError("switcher rules are not a JSON object");
    // Starts with the built-in application rules, which stay in place unless the stored list is
    // accepted below.
    LayoutRules rules;
    rules.neverWords = readWords(json, "neverWords");
    rules.alwaysWords = readWords(json, "alwaysWords");
    rules.learnedWords = readWords(json, "learnedWords");
    auto it = json.find("apps");
    if (it != json.end() && it->is_array()) {
        std::vector<AppRule> apps;
        for (const base::Json& item : *it)
            if (auto r = AppRule::fromJson(item))
                apps.push_back(std::move(*r));
        // An empty stored list is accepted as the user's choice, while a non-empty one without a
        // single readable rule leaves the built-in rules in place.
        if (!apps.empty() || it->empty()) {
            // Runs after the test above, so a list made up only of such former rules ends up empty
            // and does not bring the built-in rules back.
            std::erase_if(apps, isFormerForeignDefault);
            rules.apps = std::move(apps);
        }
    }
    return rules;
}

} // namespace lexora
