/*
 * Loads the settings at start and pairs each with a function that writes it back, then answers
 * questions that depend on them: which models to offer, what a model is called, and what a prompt
 * template is filled with. The helpers at the top each cover one text form: a shared key, plain
 * text, a JSON boolean, an enum name, or the onboarding step. They pass on whether the read failed
 * along with the value.
 */
#include "app/stores/SettingsStore.h"

#include "app/runtime/AppleModelProvider.h"
#include "app/stores/SettingKeys.h"
#include "app/stores/Storage.h"
#include "base/Json.h"
#include "base/MainLoop.h"
#include "core/actions/Language.h"
#include "core/ai/ModelCatalog.h"

namespace lexora {

namespace {

std::optional<bool> jsonBool(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto json = base::parseJson(*text);
    if (!json || !json->is_boolean())
        return std::nullopt;
    return json->get<bool>();
}

// A JSON integer or null; anything else is unusable.
std::optional<std::optional<int64_t>> jsonStep(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto json = base::parseJson(*text);
    if (!json)
        return std::nullopt;
    // The outer optional tells whether the text was usable, the inner one whether there is a step:
    // "null" gives a usable empty step, "3" gives 3, and "2.5" gives nullopt.
    if (json->is_null())
        return std::optional<int64_t>();
    if (json->is_number_integer())
        return std::optional<int64_t>(json->get<int64_t>());
    return std::nullopt;
}

// The writer keeps references to the storage and the key, so both must outlive the setting; the
// shared keys are statics and do.
template <class T> StoredSetting<T> keyed(Storage& storage, const SettingKey<T>& key)
{
    auto reading = storage.read(key);
    return {std::move(reading.value), reading.failed,
        [&storage, &key](const T& value) { storage.saveSetting(key, value); }};
}

StoredSetting<std::string> plain(Storage& storage, const std::string& name, std::string defaultValue)
{
    auto reading = storage.readText(name);
    // The name is captured by copy, since callers pass a literal whose temporary string ends with
    // the constructor's expression.
    return {reading.value.value_or(std::move(defaultValue)), reading.failed,
        [&storage, name](const std::string& value) { storage.saveSetting(name, value); }};
}

StoredSetting<bool> flag(Storage& storage, const std::string& name)
{
    auto reading = storage.readText(name);
    // A missing row, bad JSON or a value that is not a boolean all read as false.
    return {jsonBool(reading.value).value_or(false), reading.failed,
        [&storage, name](const bool& value) { storage.saveSetting(name, value ? "true" : "false"); }};
}

template <class E>
StoredSetting<E> raw(
    Storage& storage, const std::string& name, E defaultValue, std::optional<E> (*fromRaw)(std::string_view))
{
    auto reading = storage.readText(name);
    // Text that names no enumerator falls back to the default just as a missing row does.
    E value = reading.value ? fromRaw(*reading.value).value_or(defaultValue) : defaultValue;
    return {value, reading.failed,
        [&storage, name](const E& v) { storage.saveSetting(name, std::string(rawValue(v))); }};
}

StoredSetting<std::optional<int64_t>> step(Storage& storage)
{
    auto reading = storage.readText("onboarding.step");
    auto write = [&storage](const std::optional<int64_t>& value) {
        storage.saveSetting("onboarding.step", value ? std::to_string(*value) : "null");
    };
    // Unusable text and a stored null both end up as no step.
    return {jsonStep(reading.value).value_or(std::nullopt), reading.failed, write};
}

} // namespace

SettingsStore::SettingsStore(Storage& storage)
    : language(plain(storage, "language", "ru"))
    , language2(plain(storage, "language2", "en"))
    , model(keyed(storage, SettingKeys::model()))
    , panelPosition(raw(storage, "panelPosition", PanelPosition::selection, &panelPositionFromRaw))
    , panelFallback(raw(storage, "panelFallback", PanelFallback::remembered, &panelFallbackFromRaw))
    , panelSpot(keyed(storage, SettingKeys::panelSpot()))
    , currencies(keyed(storage, SettingKeys::currencies()))
    , sendErrorReports(flag(storage, "reports.send"))
    , errorReportsAsked(flag(storage, "reports.asked"))
    , onboardingFinished(flag(storage, "onboarding.finished"))
    , onboardingStep(step(storage))
    , remoteModels(keyed(storage, SettingKeys::remoteModels()))
    , storage_(storage)
{
    // The step goes through an ordinary assignment, so its row is written at every start
    // (unless the database failed to read it).
    onboardingStep.set(onboardingStep.get());
}

std::vector<LLMModel> SettingsStore::models() const
{
    // The built-in catalog stands in while no remote list is stored; the two are not mixed.
    const std::vector<RemoteModel>& source
        = remoteModels->empty() ? ModelCatalog::builtIn() : remoteModels.get();
    std::vector<LLMModel> choices;
    for (ModelFamily family : kAllModelFamilies) {
        // A family without a model in the source gets no "newest" entry.
        if (auto newest = ModelCatalog::newest(family, source))
            choices.push_back(
                {ModelCatalog::latestID(family), std::string(title(family)) + " — всегда новейшая",
                    "Сейчас " + newest->displayName + ". " + std::string(note(family))});
    }
    for (const RemoteModel& model : ModelCatalog::usable(source)) {
        auto family = ModelCatalog::family(model.id);
        choices.push_back({model.id, model.displayName, family ? std::string(note(*family)) : std::string()});
    }
    // Listed even where the system has none, so that a stored choice of it reads as what it is.
    auto reason = AppleModelProvider::unavailableReason();
    // The reason, when there is one, takes the place of the description and also turns the last
    // field, availability, to false.
    choices.push_back({kOnDeviceModelID, kOnDeviceModelName,
        reason.value_or("На этом компьютере, без интернета и ключа"), !reason.has_value()});
    return choices;
}

std::optional<std::string> SettingsStore::displayName(std::string_view id) const
{
    // The id is resolved before the search, so the name is that of the model it currently stands
    // for.
    std::string resolved = ModelCatalog::resolve(id, remoteModels.get());
    // The remote list comes first, so its name wins when both lists hold the id.
    for (const auto* list : {&remoteModels.get(), &ModelCatalog::builtIn()})
        for (const RemoteModel& model : *list)
            if (model.id == resolved)
                return model.displayName;
    // Covers entries that `models` adds itself, such as the on-device model.
    for (const LLMModel& choice : models())
        if (choice.id == resolved)
            return choice.name;
    return std::nullopt;
}

// The settings hold language ids, while the context takes their English names. The time is read at
// the call, so a context should be built when it is needed, not kept for later.
TemplateContext SettingsStore::templateContext(
    std::string selection, std::string clipboard, std::string appName) const
{
    return {std::move(selection), std::move(clipboard), std::move(appName),
        Language::byID(language.get()).englishName, Language::byID(language2.get()).englishName,
        base::mainLoop().wallNow()};
}

} // namespace lexora
