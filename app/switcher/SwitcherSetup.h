#pragma once

#include "app/panel/PanelItemProvider.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace platform {
class KeySender;
class SpellChecker;
class X11InputThread;
class XkbKeyboardSources;
} // namespace platform

namespace lexora {

class HotkeyCenter;
class HotkeysStore;
class InputSources;
class LiveSwitcher;
class Storage;
class SwitcherModule;

// The layout switcher of the running program, made in one place: the system's layouts (read
// over their own X connection), the spell checker, the module with its settings and hotkeys,
// and, each time the module starts, the live switcher over the keyboard tap, the typer and those
// layouts. Main thread.
class SwitcherSetup {
public:
    struct Keyboard {
        HotkeysStore& hotkeys;
        HotkeyCenter& center;
        // Without either the switcher can be turned on but reports that it has no access.
        platform::X11InputThread* input = nullptr;
        platform::KeySender* sender = nullptr;
    };

    // `snippetKeywords`: the keywords of the enabled snippets, never converted.
    SwitcherSetup(
        Storage& storage, Keyboard keyboard, std::function<std::vector<std::string>()> snippetKeywords);
    ~SwitcherSetup();
    SwitcherSetup(const SwitcherSetup&) = delete;
    SwitcherSetup& operator=(const SwitcherSetup&) = delete;

    SwitcherModule& module() { return *module_; }
    // The panel's layout row: the selection in the other layout. Valid while this lives.
    SelectionConverter selectionConverter();
    // The layouts' own connection; none without an X display.
    platform::XkbKeyboardSources* keyboardSources() const { return keyboardSources_.get(); }

private:
    std::unique_ptr<LiveSwitcher> makeLive(SwitcherModule& module);

    Keyboard keyboard_;
    std::function<std::vector<std::string>()> snippetKeywords_;
    std::unique_ptr<platform::XkbKeyboardSources> keyboardSources_;
    std::unique_ptr<QSocketNotifier> keyboardSourcesWatch_;
    std::unique_ptr<InputSources> inputSources_;
    std::unique_ptr<platform::SpellChecker> spelling_;
    std::unique_ptr<SwitcherModule> module_;
};

} // namespace lexora
