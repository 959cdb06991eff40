#include "core/layout/LayoutRules.h"

#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutDetector.h"

#include <algorithm>

namespace lexora {

std::string normalizedWord(std::string_view word) { return LanguageModel::normalize(word); }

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
    auto mode = value.contains("mode") ? enumFromJson<AppSwitchMode>(value["mode"]) : std::nullopt;
    auto method = value.contains("method") ? enumFromJson<ReplaceMethod>(value["method"]) : std::nullopt;
    if (!mode || !method)
        return std::nullopt;
    rule.mode = *mode;
    rule.method = *method;
    return rule;
}

const std::vector<AppRule>& LayoutRules::defaultApps()
{
    using M = AppSwitchMode;
    constexpr auto kAuto = ReplaceMethod::auto_;
    static const std::vector<AppRule> apps{
        {"com.apple.Terminal", "Терминал", M::manualOnly, kAuto},
        {"com.googlecode.iterm2", "iTerm2", M::manualOnly, kAuto},
        {"dev.warp.Warp-Stable", "Warp", M::manualOnly, kAuto},
        {"com.mitchellh.ghostty", "Ghostty", M::manualOnly, kAuto},
        {"org.alacritty", "Alacritty", M::manualOnly, kAuto},
        {"net.kovidgoyal.kitty", "kitty", M::manualOnly, kAuto},
        {"com.apple.dt.Xcode", "Xcode", M::manualOnly, kAuto},
        {"com.microsoft.VSCode", "Visual Studio Code", M::manualOnly, kAuto},
        {"com.todesktop.230313mzl4w4u92", "Cursor", M::manualOnly, kAuto},
        {"com.jetbrains.intellij", "IntelliJ IDEA", M::manualOnly, kAuto},
        {"com.jetbrains.pycharm", "PyCharm", M::manualOnly, kAuto},
        {"com.jetbrains.WebStorm", "WebStorm", M::manualOnly, kAuto},
        {"com.sublimetext.4", "Sublime Text", M::manualOnly, kAuto},
        {"com.1password.1password", "1Password", M::off, kAuto},
        {"com.bitwarden.desktop", "Bitwarden", M::off, kAuto},
        {"com.apple.keychainaccess", "Связка ключей", M::off, kAuto},
        {"com.apple.Passwords", "Пароли", M::off, kAuto},
        {"com.apple.ScreenSharing", "Общий экран", M::off, kAuto},
        {"com.microsoft.rdc.macos", "Microsoft Remote Desktop", M::off, kAuto},
        {"com.vmware.horizon", "VMware Horizon", M::off, kAuto},
        {"com.parallels.desktop.console", "Parallels Desktop", M::off, kAuto},
        // The same kinds of program on Linux, by desktop-file id (or WM_CLASS).
        {"org.gnome.Terminal", "Терминал", M::manualOnly, kAuto},
        {"org.gnome.Console", "Консоль", M::manualOnly, kAuto},
        {"org.kde.konsole", "Konsole", M::manualOnly, kAuto},
        {"xfce4-terminal", "Терминал Xfce", M::manualOnly, kAuto},
        {"Alacritty", "Alacritty", M::manualOnly, kAuto},
        {"kitty", "kitty", M::manualOnly, kAuto},
        // Ghostty's id is the same on both systems: rule 4 above covers it.
        {"org.wezfurlong.wezterm", "WezTerm", M::manualOnly, kAuto},
        {"code", "Visual Studio Code", M::manualOnly, kAuto},
        {"jetbrains-idea", "IntelliJ IDEA", M::manualOnly, kAuto},
        {"jetbrains-pycharm", "PyCharm", M::manualOnly, kAuto},
        {"sublime_text", "Sublime Text", M::manualOnly, kAuto},
        {"org.keepassxc.KeePassXC", "KeePassXC", M::off, kAuto},
        {"1password", "1Password", M::off, kAuto},
        {"bitwarden", "Bitwarden", M::off, kAuto},
        {"org.gnome.seahorse.Application", "Пароли и ключи", M::off, kAuto},
        {"org.remmina.Remmina", "Remmina", M::off, kAuto},
        {"org.kde.krdc", "KRDC", M::off, kAuto},
    };
    return apps;
}

LayoutRules::LayoutRules(std::vector<std::string> never, std::vector<std::string> always,
    std::vector<std::string> learned, std::vector<AppRule> appRules)
    : neverWords(std::move(never))
    , alwaysWords(std::move(always))
    , learnedWords(std::move(learned))
    , apps(std::move(appRules))
{
}

bool LayoutRules::Matcher::isNever(std::string_view word) const
{
    return never.contains(normalizedWord(word));
}
bool LayoutRules::Matcher::isAlways(std::string_view word) const
{
    return always.contains(normalizedWord(word));
}

LayoutRules::Matcher LayoutRules::matcher() const
{
    Matcher m;
    for (const auto& word : neverWords)
        m.never.insert(normalizedWord(word));
    for (const auto& word : learnedWords)
        m.never.insert(normalizedWord(word));
    for (const auto& word : alwaysWords)
        m.always.insert(normalizedWord(word));
    return m;
}

bool LayoutRules::isNever(std::string_view word) const { return matcher().isNever(word); }
bool LayoutRules::isAlways(std::string_view word) const { return matcher().isAlways(word); }

void LayoutRules::learn(std::string_view word)
{
    std::string core = LayoutDetector::core(word);
    if (core.empty() || matcher().isNever(core))
        return;
    learnedWords.push_back(std::move(core));
    if (learnedWords.size() > learnedLimit)
        learnedWords.erase(learnedWords.begin(),
            learnedWords.begin() + static_cast<std::ptrdiff_t>(learnedWords.size() - learnedLimit));
}

std::optional<AppRule> LayoutRules::rule(const std::optional<std::string>& bundleID) const
{
    if (!bundleID)
        return std::nullopt;
    for (const AppRule& r : apps)
        if (r.bundleID == *bundleID)
            return r;
    return std::nullopt;
}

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

void LayoutRules::removeRule(std::string_view bundleID)
{
    std::erase_if(apps, [&](const AppRule& r) { return r.bundleID == bundleID; });
}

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
        if (!apps.empty() || it->empty())
            rules.apps = std::move(apps);
    }
    return rules;
}

} // namespace lexora
