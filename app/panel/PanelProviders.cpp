#include "app/panel/PanelProviders.h"

#include "app/panel/AIActionsProvider.h"
#include "app/panel/ClipboardProvider.h"
#include "app/panel/LayoutSwitcherProvider.h"
#include "app/panel/OtherItemsProvider.h"
#include "app/panel/SmartActionsProvider.h"
#include "app/panel/SnippetsProvider.h"
#include "app/panel/TransformsProvider.h"
#include "app/runtime/AppModel.h"
#include "core/detect/TextDetector.h"

#include <malloc.h>
#include <thread>

namespace lexora::PanelProviders {

const std::vector<std::unique_ptr<PanelItemProvider>>& all()
{
    static const auto providers = [] {
        std::vector<std::unique_ptr<PanelItemProvider>> list;
        list.push_back(std::make_unique<SmartActionsProvider>());
        list.push_back(std::make_unique<LayoutSwitcherProvider>());
        list.push_back(std::make_unique<AIActionsProvider>());
        list.push_back(std::make_unique<TransformsProvider>());
        list.push_back(std::make_unique<ClipboardProvider>());
        list.push_back(std::make_unique<SnippetsProvider>());
        list.push_back(std::make_unique<OtherItemsProvider>());
        return list;
    }();
    return providers;
}

std::vector<PanelItem> items(
    const CapturedContext& capture, AppModel& app, const SelectionConverter& convertLayout)
{
    PanelProviderContext context{capture, TextDetector::analyze(capture.text),
        app.settings.templateContext(capture.text, capture.clipboard, capture.appName), app, convertLayout};
    std::vector<std::vector<PanelItem>> parts;
    size_t count = 0;
    for (const auto& provider : all())
        count += parts.emplace_back(provider->items(context)).size();
    std::vector<PanelItem> rows;
    rows.reserve(count);
    for (auto& part : parts)
        rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return rows;
}

std::jthread warmUp()
{
    // The emoji catalog is left to the emoji screen's first opening: a few megabytes a user who
    // never opens it does not carry.
    return std::jthread([] {
        TextDetector::analyze("https://example.org +7 495 123-45-67 2+2");
        // Loading the phone metadata and compiling the patterns leaves about a megabyte of freed
        // pages in this thread's heap, which would otherwise stay resident for good.
        malloc_trim(0);
    });
}

} // namespace lexora::PanelProviders
