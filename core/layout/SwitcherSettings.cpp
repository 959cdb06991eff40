/*
 * Holds the case tables of the switcher's enums and converts the settings to and from JSON. The
 * header's lookup templates search these tables, so a row is what ties an enumerator to its stored
 * string and its label. toJson writes the raw values, and fromJson overlays what it can read on
 * the defaults; the key strings in both must match for a setting to survive the round trip.
 */
#include "core/layout/SwitcherSettings.h"

#include "core/layout/SwitcherEnumJson.h"

namespace lexora {

// The row count is also fixed in the header. A row too many fails to compile, but a missing one
// becomes an entry with the first enumerator and an empty raw value, which fromRawValue("") would
// then match.
const std::array<EnumCaseInfo<SwitcherSensitivity>, 3> SwitcherEnum<SwitcherSensitivity>::cases{{
    {SwitcherSensitivity::cautious, "cautious", "Осторожно"},
    {SwitcherSensitivity::normal, "normal", "Обычно"},
    {SwitcherSensitivity::bold, "bold", "Смело"},
}};

const std::array<EnumCaseInfo<AutoAction>, 2> SwitcherEnum<AutoAction>::cases{{
    {AutoAction::correct, "correct", "Исправлять автоматически"},
    {AutoAction::warn, "warn", "Только предупреждать"},
}};

// Raw values are what saved settings contain. If "smartTail" were renamed here, a stored
// "smartTail" would match no row and the field would fall back to its default.
const std::array<EnumCaseInfo<ManualScope>, 3> SwitcherEnum<ManualScope>::cases{{
    {ManualScope::lastWord, "lastWord", "Последнее слово"},
    {ManualScope::smartTail, "smartTail", "Все слова с конца, набранные не в той раскладке"},
    {ManualScope::allRecent, "allRecent", "Весь недавно набранный текст"},
}};

const std::array<EnumCaseInfo<RepeatBehavior>, 2> SwitcherEnum<RepeatBehavior>::cases{{
    {RepeatBehavior::revert, "revert", "Вернуть как было"},
    {RepeatBehavior::nextLayout, "nextLayout", "Следующая раскладка по кругу"},
}};

const std::array<EnumCaseInfo<AppSwitchMode>, 3> SwitcherEnum<AppSwitchMode>::cases{{
    {AppSwitchMode::full, "full", "Авто + вручную"},
    {AppSwitchMode::manualOnly, "manualOnly", "Только вручную"},
    {AppSwitchMode::off, "off", "Выключено"},
}};

const std::array<EnumCaseInfo<ReplaceMethod>, 4> SwitcherEnum<ReplaceMethod>::cases{{
    {ReplaceMethod::auto_, "auto", "Автоматически"},
    {ReplaceMethod::keys, "keys", "Набор клавишами"},
    {ReplaceMethod::unicode, "unicode", "Набор символами"},
    {ReplaceMethod::clipboard, "clipboard", "Через буфер обмена"},
}};

namespace {

// Leaves out untouched when the key is absent, the value is not a string or no row has that raw
// value: "Bold" for sensitivity keeps cautious, because matching is case-sensitive.
template <class E> void readEnum(const base::Json& object, const char* key, E& out)
{
    auto it = object.find(key);
    if (it == object.end())
        return;
    if (auto value = enumFromJson<E>(*it))
        out = *value;
}

} // namespace

base::Json SwitcherSettings::toJson() const
{
    // Fields that are not optional are written even at their default, so a saved record does not
    // follow a later change of a default.
    base::Json json = base::Json::object();
    json["autoEnabled"] = autoEnabled;
    json["autoAction"] = enumToJson(autoAction);
    json["warnShowsHint"] = warnShowsHint;
    json["warnSound"] = warnSound;
    json["sensitivity"] = enumToJson(sensitivity);
    json["minWordLength"] = minWordLength;
    json["fixShortWords"] = fixShortWords;
    json["manualScope"] = enumToJson(manualScope);
    json["altScope"] = enumToJson(altScope);
    json["repeatBehavior"] = enumToJson(repeatBehavior);
    json["selectAfterConversion"] = selectAfterConversion;
    json["switchSystemLayout"] = switchSystemLayout;
    json["playSound"] = playSound;
    json["showHUD"] = showHUD;
    json["undoWithBackspace"] = undoWithBackspace;
    json["learnFromUndo"] = learnFromUndo;
    json["idleResetSeconds"] = idleResetSeconds;
    // An unset layout ID gets no key at all, and a missing key decodes back to an empty optional.
    if (latinLayoutID)
        json["latinLayoutID"] = *latinLayoutID;
    if (otherLayoutID)
        json["otherLayoutID"] = *otherLayoutID;
    json["keyDelayMs"] = keyDelayMs;
    json["useSystemSpellChecker"] = useSystemSpellChecker;
    return json;
}

SwitcherSettings SwitcherSettings::fromJson(const base::Json& json)
{
    // An empty object is valid and gives the defaults; any other kind of JSON value is reported to
    // the caller instead of passing for defaults.
    if (!json.is_object())
        throw SettingsDecodeError("switcher settings are not a JSON object");
    SwitcherSettings s;
    base::readKey(json, "autoEnabled", s.autoEnabled);
    readEnum(json, "autoAction", s.autoAction);
    base::readKey(json, "warnShowsHint", s.warnShowsHint);
    base::readKey(json, "warnSound", s.warnSound);
    readEnum(json, "sensitivity", s.sensitivity);
    base::readKey(json, "minWordLength", s.minWordLength);
    base::readKey(json, "fixShortWords", s.fixShortWords);
    readEnum(json, "manualScope", s.manualScope);
    readEnum(json, "altScope", s.altScope);
    readEnum(json, "repeatBehavior", s.repeatBehavior);
    base::readKey(json, "selectAfterConversion", s.selectAfterConversion);
    base::readKey(json, "switchSystemLayout", s.switchSystemLayout);
    base::readKey(json, "playSound", s.playSound);
    base::readKey(json, "showHUD", s.showHUD);
    base::readKey(json, "undoWithBackspace", s.undoWithBackspace);
    base::readKey(json, "learnFromUndo", s.learnFromUndo);
    base::readKey(json, "idleResetSeconds", s.idleResetSeconds);
    base::readKey(json, "latinLayoutID", s.latinLayoutID);
    base::readKey(json, "otherLayoutID", s.otherLayoutID);
    base::readKey(json, "keyDelayMs", s.keyDelayMs);
    base::readKey(json, "useSystemSpellChecker", s.useSystemSpellChecker);
    return s;
}

} // namespace lexora
