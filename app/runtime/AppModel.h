#pragma once

#include "app/hotkeys/HotkeysStore.h"
#include "app/runtime/ServiceEndpoints.h"
#include "app/stores/ActionsStore.h"
#include "app/stores/EmojiStore.h"
#include "app/stores/PanelHistoryStore.h"
#include "app/stores/SettingsStore.h"
#include "app/stores/SnippetsStore.h"
#include "app/stores/Storage.h"
#include "core/ai/AnthropicProvider.h"
#include "core/ai/RemoteModel.h"
#include "kit/system/PermissionsMonitor.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace lexora {

class RoutingProvider;

// The application's central object: the storage, every store, the language-model provider and
// the permissions monitor, wired together once and alive for the whole process. Keeps the
// cloud model list up to date. Main thread.
class AppModel {
public:
    // Fetches the cloud service's model list; blocks, so it runs off the main thread.
    using ListModels = std::function<std::vector<RemoteModel>(std::stop_token)>;

    // `anthropic` replaces the built-in cloud provider (and then no model list is fetched);
    // `endpoints` are the built-in provider's addresses.
    explicit AppModel(std::unique_ptr<Storage> storage,
        std::shared_ptr<const LLMProvider> anthropic = nullptr,
        const ServiceEndpoints& endpoints = ServiceEndpoints::builtIn());
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Declared in the order they are made.
    orvane::PermissionsMonitor permissions;
    const std::unique_ptr<Storage> storage;
    SettingsStore settings;
    ActionsStore actions;
    SnippetsStore snippets;
    EmojiStore emoji;
    PanelHistoryStore history;
    HotkeysStore hotkeys;
    const std::shared_ptr<const RoutingProvider> provider;
    // Empty when a provider was injected.
    const ListModels listModels;

    // With a stored key, fetches the model list on a worker and applies it on the main thread;
    // a failure is logged and changes nothing. Returns at once.
    void refreshModels();
    // Stores the usable models and moves the default model and the actions off retired ones.
    void applyModels(const std::vector<RemoteModel>& models);

    static constexpr const char* kKeyAccount = "anthropic";

    // Refers to the model while it exists; empty afterwards (for holders that outlive it).
    std::weak_ptr<AppModel*> handle() const { return self_; }

private:
    // Cleared when the model goes, so that a late answer of the list finds nobody.
    std::shared_ptr<AppModel*> self_;
    std::jthread refresh_;
};

} // namespace lexora
