#pragma once

#include "base/Error.h"
#include "base/JsonFwd.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexora {

enum class SwitcherSensitivity { cautious, normal, bold };
enum class AutoAction { correct, warn };
enum class ManualScope { lastWord, smartTail, allRecent };
enum class RepeatBehavior { revert, nextLayout };
enum class AppSwitchMode { full, manualOnly, off };
enum class ReplaceMethod { auto_, keys, unicode, clipboard };

// Each switcher enumeration: its cases in declared order with raw value (the case name, also
// the `id` and the JSON form) and Russian title.
template <class E> struct EnumCaseInfo {
    E value;
    std::string_view rawValue;
    std::string_view title;
};

template <class E> struct SwitcherEnum;

#define LEXORA_SWITCHER_ENUM(Type, Count)                                                                    \
    template <> struct SwitcherEnum<Type> {                                                                  \
        static const std::array<EnumCaseInfo<Type>, Count> cases;                                            \
    };
LEXORA_SWITCHER_ENUM(SwitcherSensitivity, 3)
LEXORA_SWITCHER_ENUM(AutoAction, 2)
LEXORA_SWITCHER_ENUM(ManualScope, 3)
LEXORA_SWITCHER_ENUM(RepeatBehavior, 2)
LEXORA_SWITCHER_ENUM(AppSwitchMode, 3)
LEXORA_SWITCHER_ENUM(ReplaceMethod, 4)
#undef LEXORA_SWITCHER_ENUM

template <class E> std::vector<E> allCases()
{
    std::vector<E> out;
    for (const auto& info : SwitcherEnum<E>::cases)
        out.push_back(info.value);
    return out;
}

template <class E> std::string_view rawValue(E value)
{
    for (const auto& info : SwitcherEnum<E>::cases)
        if (info.value == value)
            return info.rawValue;
    return {};
}

template <class E> std::string_view id(E value) { return rawValue(value); }

template <class E> std::string_view title(E value)
{
    for (const auto& info : SwitcherEnum<E>::cases)
        if (info.value == value)
            return info.title;
    return {};
}

// Case-sensitive; nullopt for any other string.
template <class E> std::optional<E> fromRawValue(std::string_view raw)
{
    for (const auto& info : SwitcherEnum<E>::cases)
        if (info.rawValue == raw)
            return info.value;
    return std::nullopt;
}

// Every user setting of the layout switcher. The JSON form decodes key by key: a missing, null
// or mistyped key keeps its default.
struct SwitcherSettings {
    bool autoEnabled = true;
    AutoAction autoAction = AutoAction::correct;
    bool warnShowsHint = true;
    bool warnSound = false;
    SwitcherSensitivity sensitivity = SwitcherSensitivity::cautious;
    int minWordLength = 3;
    bool fixShortWords = true;
    ManualScope manualScope = ManualScope::lastWord;
    ManualScope altScope = ManualScope::allRecent;
    RepeatBehavior repeatBehavior = RepeatBehavior::revert;
    bool selectAfterConversion = false;
    bool switchSystemLayout = true;
    bool playSound = false;
    bool showHUD = false;
    bool undoWithBackspace = true;
    bool learnFromUndo = true;
    int idleResetSeconds = 30;
    std::optional<std::string> latinLayoutID;
    std::optional<std::string> otherLayoutID;
    int keyDelayMs = 1;
    bool useSystemSpellChecker = true;

    bool operator==(const SwitcherSettings&) const = default;

    base::Json toJson() const;
    // Throws SettingsDecodeError when the value is not an object.
    static SwitcherSettings fromJson(const base::Json& value);
};

// A stored switcher record whose top-level value is not a JSON object.
class SettingsDecodeError : public base::Error {
public:
    using base::Error::Error;
};

} // namespace lexora
