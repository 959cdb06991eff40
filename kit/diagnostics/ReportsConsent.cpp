/*
 * Supplies the localised texts for the consent switch and ties ErrorReporter to the setting behind
 * it. follow subscribes to the setting and then applies its present value directly; a later change
 * goes through a task posted to the main loop. The binding that owns the subscription sits in a
 * process-wide holder, which resetConsentBinding empties so that follow can be called again.
 */
#include "kit/diagnostics/ReportsConsent.h"

#include "base/MainLoop.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/Log.h"

#include <memory>

namespace orvane::ReportsConsent {
namespace {

constexpr std::string_view kExplanation =
    "If something breaks, the developer gets a technical report: computer model, versions, app state, event log. "
    "Your texts, recordings and files are never sent.";

struct Binding {
    base::Observable<bool>* consent = nullptr;
    base::Subscription subscription;
};

// Main thread only, like the setting it follows.
bool followed = false;
std::shared_ptr<Binding>& binding()
{
    // Allocated and never deleted, so no static destructor releases the subscription while the
    // process exits.
    static auto* shared = new std::shared_ptr<Binding>();
    return *shared;
}

} // namespace

std::string settingsTitle() { return DiagnosticsTexts::localized("Send error reports"); }

std::string explanation() { return DiagnosticsTexts::localized(kExplanation); }

std::string onboardingTitle()
{
    return DiagnosticsTexts::formatted(DiagnosticsTexts::localized("Help improve %1"), Log::appName());
}

std::string onboardingExplanation(std::string_view settingsSection)
{
    return explanation() + " "
        + DiagnosticsTexts::formatted(DiagnosticsTexts::localized("You can turn this off in Settings → %1."),
                                      settingsSection);
}

void follow(base::Observable<bool>& consent)
{
    if (followed) {
        Log::warn("ReportsConsent.follow вызван второй раз — игнорирую");
        return;
    }
    followed = true;
    auto bound = std::make_shared<Binding>();
    bound->consent = &consent;
    // Callback and task hold the binding weakly: once resetConsentBinding has released it, a task
    // still in the queue finds nothing and leaves the reporter alone.
    std::weak_ptr<Binding> weak = bound;
    // Each change is applied a moment later by a main-thread task that reads the value afresh,
    // so quick changes in a row end in the last one.
    bound->subscription = consent.subscribe([weak](const bool&) {
        base::mainLoop().post([weak] {
            if (auto alive = weak.lock())
                ErrorReporter::setEnabled(alive->consent->get());
        });
    });
    binding() = bound;
    ErrorReporter::setEnabled(consent.get());
}

} // namespace orvane::ReportsConsent

namespace orvane::DiagnosticsTesting {

void resetConsentBinding()
{
    // The flag has to be cleared along with the binding, or the next follow would return early.
    ReportsConsent::followed = false;
    ReportsConsent::binding().reset();
}

} // namespace orvane::DiagnosticsTesting
