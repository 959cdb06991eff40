/*
 * Supplies the error reporter with facts about the running application and decides how often a
 * failed AI request may be reported. `describe` installs a closure that the reporter calls later;
 * the closure reaches the model through a handle and passes it to `state`, which builds the facts
 * anew. `reportPolicy` stands apart from this path and looks only at the exception it is given.
 */
#include "app/runtime/ErrorReports.h"

#include "app/runtime/AppModel.h"
#include "app/runtime/AppleModelError.h"
#include "app/runtime/Keychain.h"
#include "app/stores/PanelPosition.h"
#include "core/ai/LLMError.h"

namespace lexora {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

orvane::ErrorReporter::Facts state(AppModel& model, const std::function<bool()>& switcherEnabled)
{
    using orvane::SystemPermission;
    // The key is read at each call: a flag kept from earlier could be stale.
    auto key = Keychain::read(AppModel::kKeyAccount);
    // An empty stored key counts as no key. An unset `switcherEnabled` reads as false, because
    // calling an empty std::function would throw.
    return {
        {"accessibilityGranted", flag(model.permissions.isGranted(SystemPermission::accessibility))},
        {"inputMonitoringGranted", flag(model.permissions.isGranted(SystemPermission::inputMonitoring))},
        {"hasAPIKey", flag(key && !key->empty())},
        {"model", model.settings.model.get()},
        {"switcherEnabled", flag(switcherEnabled && switcherEnabled())},
        {"panelPosition", std::string(rawValue(model.settings.panelPosition.get()))},
        {"actions", std::to_string(model.actions.all->size())},
        {"snippets", std::to_string(model.snippets.all->size())},
    };
}

} // namespace

void ErrorReports::describe(AppModel& model, std::function<bool()> switcherEnabled)
{
    // The closure owns a handle instead of a reference, since it stays with the reporter and may
    // be called after the model is gone.
    orvane::ErrorReporter::appState()
        = [handle = model.handle(), switcherEnabled = std::move(switcherEnabled)] {
              auto alive = handle.lock();
              if (!alive || !*alive)
                  return orvane::ErrorReporter::Facts{};
              return state(**alive, switcherEnabled);
          };
}

orvane::ErrorReporter::Policy reportPolicy(const std::exception& error)
{
    using Policy = orvane::ErrorReporter::Policy;
    if (const auto* llm = dynamic_cast<const LLMError*>(&error)) {
        // Tested before `isState`, so an error that is both is never reported.
        if (llm->isAnswer())
            return Policy::never;
        return llm->isState() ? Policy::oncePerLaunch : Policy::always;
    }
    if (dynamic_cast<const AppleModelError*>(&error))
        return Policy::oncePerLaunch;
    return Policy::always;
}

} // namespace lexora
