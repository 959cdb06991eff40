// The stored switcher settings and rules: JSON read back from the database.

#include "core/layout/LayoutRules.h"
#include "core/layout/SwitcherSettings.h"
#include "fuzz/Fuzzing.h"

#include "base/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto json = base::parseJson(fuzz::bytes(data, size));
    // Bytes that are not JSON end the run here. The two blocks below each decode the same parsed
    // value, so a refusal by the settings still lets the rules be tried.
    if (!json)
        return 0;
    try {
        auto settings = lexora::SwitcherSettings::fromJson(*json);
        fuzz::check(lexora::SwitcherSettings::fromJson(settings.toJson()) == settings,
            "switcher settings that do not read back");
        fuzz::check(!base::dumpJson(settings.toJson()).empty(), "switcher settings without a stored form");
    } catch (const lexora::SettingsDecodeError&) {
        // A refusal is accepted for an array, a number or another non-object; an object must
        // decode whatever its fields hold.
        fuzz::check(!json->is_object(), "an object refused as switcher settings");
    }
    try {
        auto rules = lexora::LayoutRules::fromJson(*json);
        // Unlike the settings above, the rules go through dumped text and back, so the writer and
        // the parser are covered too.
        auto stored = base::parseJson(base::dumpJson(rules.toJson()));
        fuzz::check(stored && lexora::LayoutRules::fromJson(*stored) == rules, "rules that do not read back");
        auto matcher = rules.matcher();
        for (const auto& word : rules.neverWords)
            fuzz::check(matcher.isNever(word) == rules.isNever(word), "the matcher disagrees with the rules");
        for (const auto& app : rules.apps)
            fuzz::check(rules.rule(app.bundleID).has_value(), "a rule that cannot be found by its id");
        // Comes last because it may change the rules that the checks above compare.
        rules.learn("слово");
        fuzz::check(rules.learnedWords.size() <= lexora::LayoutRules::learnedLimit, "too many learned words");
    } catch (const lexora::SettingsDecodeError&) {
        fuzz::check(!json->is_object(), "an object refused as rules");
    }
    return 0;
}
