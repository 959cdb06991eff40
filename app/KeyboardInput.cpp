#include "app/KeyboardInput.h"

#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/ModifierTaps.h"
#include "app/runtime/AppModel.h"
#include "app/textio/Clipboard.h"
#include "app/textio/SnippetExpander.h"
#include "platform/events/X11InputThread.h"
#include "platform/hotkeys/X11HotkeyRegistrar.h"
#include "platform/keys/X11KeySender.h"
#include "platform/x11/X11Connection.h"

#include <QApplication>
#include <QGuiApplication>

namespace lexora {

namespace {

// Without an X server there is nobody to register a combination with.
class NoHotkeys final : public platform::HotkeyRegistrar {
public:
    bool registerCombo(uint32_t, int64_t, uint32_t) override { return false; }
    void unregisterAll() override { }
};

} // namespace

KeyboardInput::KeyboardInput(AppModel& model)
    : model_(model)
{
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        std::string display = platform::x11DisplayName();
        input_ = platform::X11InputThread::start(display, expected_);
        sender_ = platform::X11KeySender::open(display, expected_);
        registrar_ = platform::X11HotkeyRegistrar::open(display);
    }
    if (!registrar_)
        registrar_ = std::make_unique<NoHotkeys>();
    center_ = std::make_unique<HotkeyCenter>(*registrar_);
    recorder_
        = std::make_unique<HotkeyRecorder>(model.hotkeys, *center_, [this] { return input_ != nullptr; });
    if (input_)
        taps_ = std::make_unique<ModifierTaps>(*input_, *center_);
    if (sender_) {
        // Every copy and paste shortcut the program presses (panel, snippets, switcher) goes out here.
        Clipboard::installKeyPoster(Clipboard::posterFor(*sender_));
        snippets_ = std::make_unique<SnippetExpander>(
            *sender_, [this]() -> platform::InputEventSource* { return input_.get(); }, model.settings,
            [] { return QApplication::activeWindow() != nullptr; });
    }
}

KeyboardInput::~KeyboardInput() { Clipboard::installKeyPoster({}); }

HotkeysStore& KeyboardInput::store() { return model_.hotkeys; }

platform::KeySender* KeyboardInput::sender() const { return sender_.get(); }

platform::InputEventSource* KeyboardInput::events() const { return input_.get(); }

void KeyboardInput::start(HotkeyReceivers receivers)
{
    hotkeysSaved_ = Hotkeys::connect(model_.hotkeys, *center_, std::move(receivers));
    if (!snippets_)
        return;
    // A hotkey pressed while an expansion deletes and pastes acts once it is done: the panel would
    // take the keyboard from under the paste, and the keys typed into it would be held for the
    // document.
    center_->handler = [engine = &snippets_->engine(), fire = std::move(center_->handler)](
                           const HotkeyTarget& target) { engine->whenIdle([fire, target] { fire(target); }); };
    auto load = [this] { snippets_->engine().matcher.update(model_.snippets.all.get()); };
    load();
    snippetsChanged_ = model_.snippets.subscribe(load);
    snippets_->start();
}

} // namespace lexora
