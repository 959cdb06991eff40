#pragma once

#include "app/stores/PanelPosition.h"
#include "app/stores/StoredSetting.h"
#include "base/Observable.h"
#include "core/actions/TemplateContext.h"
#include "core/ai/LLMModel.h"
#include "core/ai/RemoteModel.h"
#include "core/panel/PanelSpot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

class Storage;

// Every general user setting as an observable value, read once at creation; each assignment
// writes the setting's row at once. Main thread only.
class SettingsStore {
public:
    explicit SettingsStore(Storage& storage);

    StoredSetting<std::string> language; // "language", a language code
    StoredSetting<std::string> language2; // "language2"
    StoredSetting<std::string> model; // "model": id or "latest:" alias
    StoredSetting<PanelPosition> panelPosition;
    StoredSetting<PanelFallback> panelFallback;
    StoredSetting<PanelSpot> panelSpot; // "panel.spot"
    StoredSetting<std::vector<std::string>> currencies;
    StoredSetting<bool> sendErrorReports; // "reports.send"
    StoredSetting<bool> errorReportsAsked; // "reports.asked"
    StoredSetting<bool> onboardingFinished; // "onboarding.finished"
    StoredSetting<std::optional<int64_t>> onboardingStep; // "onboarding.step"
    StoredSetting<std::vector<RemoteModel>> remoteModels; // "models.remote"
    // A one-time notice that retired models were replaced; never stored.
    base::Observable<std::optional<std::string>> modelNotice;

    // The model choices of the AI settings and the action editor.
    std::vector<LLMModel> models() const;
    // The display name of a model id or alias, or nullopt.
    std::optional<std::string> displayName(std::string_view id) const;
    // The values for rendering a prompt or a snippet from what was captured, now.
    TemplateContext templateContext(std::string selection, std::string clipboard, std::string appName) const;

    static constexpr const char* kOnDeviceModelID = "apple-on-device";
    static constexpr const char* kOnDeviceModelName = "Модель на устройстве";

private:
    Storage& storage_;
};

} // namespace lexora
