/*
 * Wires the snippet engine to the desktop: pasting, rendering, the secure-input check and the wait
 * for pending key events go in as callbacks, and the tap is built on that engine.
 */
#include "app/textio/SnippetExpander.h"

#include "app/stores/SettingsStore.h"
#include "app/textio/Clipboard.h"
#include "app/textio/SecureInput.h"
#include "core/actions/PromptTemplate.h"
#include "platform/events/InputEventSource.h"
#include "platform/keys/KeySender.h"
#include "platform/windows/ActiveWindow.h"

namespace lexora {

std::string renderSnippet(const Snippet& snippet, const SettingsStore& settings)
{
    TemplateContext context = settings.templateContext({}, Clipboard::string().value_or(""), {});
    return PromptTemplate::render(snippet.text, context, false);
}

// `engine_` is declared before `tap_`, so its callback copies `source` before `tap_` moves it
// away; swapping the members would copy a moved-from function.
SnippetExpander::SnippetExpander(platform::KeySender& sender,
    std::function<platform::InputEventSource*()> source, SettingsStore& settings,
    std::function<bool()> ownWindowHasKeyboard)
    : engine_(sender,
        {[](const std::string& text, std::function<void()> typed) {
             Clipboard::paste(text, std::nullopt, {}, std::move(typed));
         },
            [&settings](const Snippet& snippet) { return renderSnippet(snippet, settings); },
            [] { return SecureInput::isOn(); }, std::move(ownWindowHasKeyboard),
            [source](std::function<void()> fn) {
                if (platform::InputEventSource* events = source ? source() : nullptr)
                    events->afterPendingEvents(std::move(fn));
                else
                    fn();
            }})
    , tap_(engine_, std::move(source))
{
}

SnippetExpander::~SnippetExpander() = default;

void SnippetExpander::start()
{
    // Subscribed before the tap starts. `activation_` is the last member, so it is destroyed
    // before the tap its callback uses.
    activation_ = platform::activeWindow().onActivation([this] { tap_.applicationChanged(); });
    tap_.start();
}

} // namespace lexora
