#pragma once

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/Hotkeys.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/settings/HotkeyTools.h"
#include "platform/events/ExpectedEventQueue.h"

#include <memory>

namespace platform {
class HotkeyRegistrar;
class InputEventSource;
class KeySender;
class X11InputThread;
} // namespace platform

namespace lexora {

class AppModel;
class HotkeyRecorder;
class ModifierTaps;
class SnippetExpander;

// The desktop's keyboard as the application uses it: the input thread and the key sender over
// one queue of expected events (so our own keys are told from the user's), the global hotkeys
// with their centre, store and recorder, modifier taps and snippet expansion. Without an X
// server (an offscreen run) no combination can be registered and nothing is listened to.
// Main thread; lives as long as the application.
class KeyboardInput {
public:
    explicit KeyboardInput(AppModel& model);
    ~KeyboardInput();
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    // Hotkeys dispatch to `receivers`; the snippets are loaded into the matcher and reloaded
    // with every change of the list; the keyboard tap starts.
    void start(HotkeyReceivers receivers);

    HotkeyCenter& center() { return *center_; }
    HotkeysStore& store();
    HotkeyRecorder& recorder() { return *recorder_; }
    // What the settings' hotkey fields work on.
    HotkeyTools hotkeyTools() { return {store(), *recorder_, *center_}; }
    // Null without an X server.
    platform::KeySender* sender() const;
    platform::InputEventSource* events() const;
    platform::X11InputThread* x11Input() const { return input_.get(); }
    platform::ExpectedEventQueue& expected() { return expected_; }
    // Null without an X server.
    SnippetExpander* snippets() const { return snippets_.get(); }

private:
    AppModel& model_;
    platform::ExpectedEventQueue expected_;
    std::unique_ptr<platform::X11InputThread> input_;
    std::unique_ptr<platform::KeySender> sender_;
    std::unique_ptr<platform::HotkeyRegistrar> registrar_;
    std::unique_ptr<HotkeyCenter> center_;
    std::unique_ptr<HotkeyRecorder> recorder_;
    std::unique_ptr<ModifierTaps> taps_;
    std::unique_ptr<SnippetExpander> snippets_;
    base::Subscription hotkeysSaved_;
    base::Subscription snippetsChanged_;
};

} // namespace lexora
