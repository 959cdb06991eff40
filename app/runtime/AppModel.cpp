/*
 * Wires the storage, the stores and the language-model provider together and keeps the chosen
 * models current. `refreshModels` fetches the list on a worker thread and posts the result to the
 * main loop, where `applyModels` changes the stores. Deletion hooks keep hotkeys and history in
 * step with actions and snippets. The worker never touches the model itself: it carries a weak
 * handle that is checked on the main thread.
 */
#include "app/runtime/AppModel.h"

#include "app/runtime/AppleModelProvider.h"
#include "app/runtime/Keychain.h"
#include "app/runtime/RoutingProvider.h"
#include "base/Error.h"
#include "base/MainLoop.h"
#include "core/ai/ModelCatalog.h"
#include "kit/diagnostics/Log.h"

namespace lexora {

namespace {

std::shared_ptr<const AnthropicProvider> builtInProvider(const ServiceEndpoints& endpoints)
{
    // The key is read at every request, so a key saved in the settings is used at once.
    return std::make_shared<AnthropicProvider>([] { return Keychain::read(AppModel::kKeyAccount); },
        AnthropicProvider::sharedSession(), endpoints.messages, endpoints.models);
}

constexpr const char* kModelNoticePrefix = "Anthropic больше не предлагает часть выбранных моделей. "
                                           "Переключил на новейшую модель той же линейки: ";

// The Russian name of what a hotkey triggers, for messages about a hotkey that is taken.
std::string hotkeyTitle(const HotkeyTarget& target, const ActionsStore& actions)
{
    switch (target.kind()) {
    case HotkeyTarget::Case::panel:
        return "Панель действий";
    case HotkeyTarget::Case::emoji:
        return "Эмодзи";
    case HotkeyTarget::Case::action: {
        // The action may be gone by the time its hotkey is named; "?" then stands for its title.
        auto action = actions.action(target.actionID());
        return "Действие «" + (action ? action->title : std::string("?")) + "»";
    }
    case HotkeyTarget::Case::layout:
        switch (target.command()) {
        case LayoutCommand::convert:
            return "Раскладка: исправить";
        case LayoutCommand::convertAlt:
            return "Раскладка: исправить (вторая область)";
        case LayoutCommand::undo:
            return "Раскладка: отменить исправление";
        case LayoutCommand::toggleAuto:
            return "Раскладка: автоисправление вкл/выкл";
        }
    }
    return "?";
}

} // namespace

// The stores take a reference to `*storage`, and `listModels` reads `provider`, so the order of
// the members in the header matters: moving either below its users would hand out something not
// yet built.
AppModel::AppModel(std::unique_ptr<Storage> storageHolder, std::shared_ptr<const LLMProvider> anthropic,
    const ServiceEndpoints& endpoints)
    : permissions({orvane::SystemPermission::accessibility, orvane::SystemPermission::inputMonitoring})
    , storage(std::move(storageHolder))
    , settings(*storage)
    , actions(*storage)
    , snippets(*storage)
    , emoji(*storage)
    , history(*storage)
    , hotkeys(*storage)
    , provider([&] {
        std::shared_ptr<const LLMProvider> cloud = anthropic;
        if (!cloud)
            cloud = builtInProvider(endpoints);
        return std::make_shared<const RoutingProvider>(cloud, AppleModelProvider("apple"), "router");
    }())
    , listModels([&]() -> ListModels {
        if (anthropic)
            return {};
        // The cast holds because without an injected provider the cloud one came from
        // `builtInProvider`. The lambda shares its ownership, so a running fetch keeps it alive.
        auto cloud = std::static_pointer_cast<const AnthropicProvider>(this->provider->anthropic());
        return [cloud](std::stop_token stop) { return cloud->listModels(stop); };
    }())
    , self_(std::make_shared<AppModel*>(this))
{
    // The hooks hold the stores, not the model.
    actions.onDeleted = [history = &history, hotkeys = &hotkeys](const std::string& id) {
        // An action's hotkeys and its history entry go with it, so neither refers to an id that no
        // longer exists.
        hotkeys->removeAll(HotkeyTarget::action(id));
        history->forget(PanelItemID::aiAction(id));
    };
    snippets.onDeleted
        = [history = &history](const std::string& id) { history->forget(PanelItemID::snippet(id)); };
    // Read at each message, so a renamed action is named as it is now.
    hotkeys.title = [actions = &actions](const HotkeyTarget& target) { return hotkeyTitle(target, *actions); };
}

// The handle is cleared first, so a result already posted to the main loop finds a null pointer
// and does nothing. `refresh_` is declared last and is therefore destroyed, and joined, before the
// stores.
AppModel::~AppModel()
{
    *self_ = nullptr;
    // The worker's transfer is cancelled and joined by the jthread.
}

void AppModel::refreshModels()
{
    if (!listModels)
        return;
    auto key = Keychain::read(kKeyAccount);
    if (!key || key->empty())
        return;
    std::weak_ptr<AppModel*> self = self_;
    // Assigning to a running `jthread` asks the earlier worker to stop and joins it before the new
    // one takes its place.
    refresh_ = std::jthread([fetch = listModels, self](std::stop_token stop) {
        std::vector<RemoteModel> models;
        std::exception_ptr failure;
        try {
            models = fetch(stop);
        } catch (const base::Cancelled&) {
            // A cancelled fetch posts nothing, so it is neither logged nor applied.
            return;
        } catch (...) {
            // The exception is carried to the main thread, where the log line is written.
            failure = std::current_exception();
        }
        base::mainLoop().post([self, models = std::move(models), failure] {
            auto alive = self.lock();
            if (!alive || !*alive)
                return;
            // An empty list is ignored: applying it would replace the stored models with nothing.
            if (failure)
                orvane::Log::warn("ИИ: список моделей не обновлён: " + orvane::Log::describe(failure));
            else if (!models.empty())
                (*alive)->applyModels(models);
        });
    });
}

void AppModel::applyModels(const std::vector<RemoteModel>& models)
{
    std::vector<std::string> notes;
    settings.remoteModels.set(ModelCatalog::usable(models));
    // Replacements come from the whole fetched list, not only the usable models.
    if (auto replacement = ModelCatalog::replacement(settings.model.get(), models)) {
        settings.model.set(*replacement);
        notes.push_back("модель по умолчанию");
    }
    // A copy, because `save` may change the list while the loop walks through it.
    const std::vector<AIAction> before = actions.all.get();
    for (const AIAction& action : before) {
        if (!action.model)
            continue;
        auto replacement = ModelCatalog::replacement(*action.model, models);
        if (!replacement)
            continue;
        AIAction updated = action;
        updated.model = *replacement;
        // Only a stored change is named: a failed save leaves the action on its old model.
        if (actions.save(updated))
            notes.push_back("«" + action.title + "»");
    }
    // With nothing replaced, an earlier notice stays as it is.
    if (notes.empty())
        return;
    std::string joined;
    // The default model and two actions give "модель по умолчанию, «A», «B»", which follows the
    // prefix and ends with a full stop.
    for (const std::string& note : notes)
        joined += (joined.empty() ? "" : ", ") + note;
    settings.modelNotice.set(kModelNoticePrefix + joined + ".");
}

} // namespace lexora
