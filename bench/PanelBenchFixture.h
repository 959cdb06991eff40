#pragma once

// The simulated desktop of the panel's benchmarks: an application model over memory whose
// language model never answers, and about 150 panel rows; the panel controller's desktop.
#include "app/panel/PanelController.h"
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

// A user's data at scale, written straight into the database: `count` snippets and as many AI
// actions. Stores read it at their next reload.
inline void fillAtScale(lexora::AppDatabase& db, int count)
{
    for (int i = 0; i < count; ++i) {
        db.save(lexora::Snippet{base::newUUID(), ";k" + std::to_string(i),
            "Добрый день!\nВысылаю документы по проекту " + std::to_string(i), true});
        lexora::AIAction action;
        action.id = base::newUUID();
        action.title = "Действие " + std::to_string(i);
        action.prompt = "Перепиши текст: {{text}}";
        action.sortOrder = 100 + i;
        db.save(action);
    }
}

// The panel controller's simulated desktop: one 1440 x 900 screen, accessibility on, and a
// capture that answers at once with `context`, editable, at a caret.
inline lexora::PanelController::Environment panelEnvironment(lexora::WindowOpener& opener,
    platform::WindowFocus& focus, std::function<lexora::CapturedContext()> context,
    std::function<base::Point()> mouse)
{
    lexora::PanelController::Environment environment;
    environment.opener = &opener;
    environment.focus = &focus;
    environment.capture = [context = std::move(context)](bool, auto done) {
        lexora::CapturedContext captured = context();
        captured.isEditable = true;
        captured.inputAnchor = base::Rect{300, 600, 2, 18};
        done(captured, nullptr);
    };
    environment.anchorOnly = [] { return lexora::CapturedContext{}; };
    environment.accessibilityGranted = [] { return true; };
    environment.commandDown = [] { return false; };
    environment.screens = [] {
        return std::vector<lexora::PanelScreen>{{{0, 0, 1440, 900}, {0, 25, 1440, 875}}};
    };
    environment.mouseLocation = std::move(mouse);
    environment.compositing = [] { return true; };
    return environment;
}

} // namespace bench
