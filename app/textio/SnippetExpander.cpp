#include "app/textio/SnippetExpander.h"

#include "app/stores/SettingsStore.h"
#include "app/textio/Clipboard.h"
#include "app/textio/SecureInput.h"
#include "core/actions/PromptTemplate.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/keys/KeySender.h"
#include "platform/windows/ActiveWindow.h"

namespace lexora {
namespace {

uint32_t modifiersOf(uint64_t flags)
{
    uint32_t modifiers = 0;
    if (flags & Clipboard::kCommandFlag)
        modifiers |= platform::KeyModifiers::command;
    if (flags & Clipboard::kShiftFlag)
        modifiers |= platform::KeyModifiers::shift;
    return modifiers;
}

} // namespace

std::string renderSnippet(const Snippet& snippet, const SettingsStore& settings)
{
    TemplateContext context = settings.templateContext({}, Clipboard::string().value_or(""), {});
    return PromptTemplate::render(snippet.text, context, false);
}

SnippetExpander::SnippetExpander(platform::KeySender& sender,
    std::function<platform::InputEventSource*()> source, SettingsStore& settings,
    std::function<bool()> ownWindowHasKeyboard)
    : engine_(sender,
        {[](const std::string& text, std::function<void()> done) {
             Clipboard::paste(text, std::nullopt, std::move(done));
         },
            [&settings](const Snippet& snippet) { return renderSnippet(snippet, settings); },
            [] { return SecureInput::isOn(); }, std::move(ownWindowHasKeyboard)})
    , tap_(engine_, std::move(source))
{
    // The shortcut is ours: the tap never takes it for typing.
    Clipboard::installKeyPoster({[&sender](uint16_t keyCode, uint64_t flags) {
                                     sender.press(keyCode, modifiersOf(flags), platform::EventMark::ownInput);
                                 },
        {}});
}

SnippetExpander::~SnippetExpander() { Clipboard::installKeyPoster({}); }

void SnippetExpander::start()
{
    activation_ = platform::activeWindow().onActivation([this] { tap_.applicationChanged(); });
    tap_.start();
}

} // namespace lexora
