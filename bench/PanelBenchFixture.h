#pragma once

// The simulated desktop of the panel's benchmarks: an application model over memory whose
// language model never answers, and about 150 panel rows.
#include "app/runtime/AppModel.h"
#include "base/Json.h"
#include "base/ManualMainLoop.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/workspace/sim/RecordingWorkspace.h"

namespace bench {

class NoProvider final : public lexora::LLMProvider {
public:
    std::string id() const override { return "none"; }
    base::AsyncStream<std::string> stream(const lexora::LLMRequest&) const override
    {
        return base::AsyncStream<std::string>::make().first;
    }
};

struct PanelDesktop {
    PanelDesktop()
    {
        base::installMainLoop(&loop);
        platform::installPrivacyAccess(&privacy);
        platform::installWorkspace(&workspace);
        workspace.browsers = {{"firefox", "Firefox"}, {"chromium", "Chromium"}};
        // With the eight built-in actions and the seeded snippets: about 150 rows.
        for (int i = 0; model.snippets.all->size() < 110; ++i)
            model.snippets.save({base::newUUID(), ";s" + std::to_string(i),
                "Добрый день!\nВысылаю документы по проекту " + std::to_string(i), true});
    }

    base::ManualMainLoop loop;
    platform::sim::SimPrivacyAccess privacy;
    platform::sim::RecordingWorkspace workspace;
    lexora::AppModel model{std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt),
        std::make_shared<NoProvider>()};
};

} // namespace bench
