/*
 * Builds the layout switcher's parts in dependency order and hands them to the module as services.
 * Keyboard sources and the spell checker come first, then the module, whose `makeSwitcher` service
 * calls back into `makeLive` for the part that handles typing. The parts reach each other through
 * raw pointers and lambdas over `this`, so the module has to go before what it uses.
 */
#include "app/switcher/SwitcherSetup.h"

#include "app/hotkeys/HotkeysStore.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SwitcherHUD.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/switcher/SystemSpellChecker.h"
#include "app/switcher/X11SwitcherTap.h"
#include "app/textio/Clipboard.h"
#include "core/hotkeys/KeyNames.h"
#include "kit/diagnostics/Log.h"
#include "kit/system/FloatingPanel.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "platform/spelling/HunspellSpellChecker.h"
#include "platform/x11/X11Connection.h"

#include <QApplication>
#include <QCursor>
#include <QSocketNotifier>
#include <QWidget>

namespace lexora {

SwitcherSetup::SwitcherSetup(
    Storage& storage, Keyboard keyboard, std::function<std::vector<std::string>()> snippetKeywords)
    : keyboard_(keyboard)
    , snippetKeywords_(std::move(snippetKeywords))
{
    // Without a display, or when opening fails, both source pointers stay null; the module is
    // still built, and later code tests for null.
    if (platform::sharedX11Display())
        keyboardSources_ = platform::XkbKeyboardSources::open(platform::x11DisplayName());
    if (keyboardSources_) {
        // The server's layout changes arrive on the sources' own connection.
        keyboardSourcesWatch_
            = std::make_unique<QSocketNotifier>(keyboardSources_->fileDescriptor(), QSocketNotifier::Read);
        // The connection ends with the notifier, which is declared after `keyboardSources_` and so
        // destroyed before it.
        QObject::connect(keyboardSourcesWatch_.get(), &QSocketNotifier::activated,
            [this] { keyboardSources_->dispatch(); });
        inputSources_ = std::make_unique<InputSources>(*keyboardSources_);
    }
    spelling_ = std::make_unique<platform::HunspellSpellChecker>();
    SystemSpellChecker::install(spelling_.get());

    SwitcherModule::Services services = SwitcherModule::defaultServices(storage);
    services.hotkeys = &keyboard_.hotkeys;
    services.center = &keyboard_.center;
    services.sources = inputSources_.get();
    // Capturing `this` is sound because this object owns the module that keeps the factory.
    services.makeSwitcher
        = [this](SwitcherModule& module) -> std::unique_ptr<SwitcherModule::RunningSwitcher> {
        return makeLive(module);
    };
    module_ = std::make_unique<SwitcherModule>(std::move(services));
}

SelectionConverter SwitcherSetup::selectionConverter()
{
    // The module is captured by plain pointer, which is why the converter must not outlive this
    // object.
    return [module = module_.get()](const std::string& selection) -> std::optional<LayoutConversion> {
        auto conversion = module->panelConversion(selection);
        if (!conversion)
            return std::nullopt;
        return LayoutConversion{conversion->text, conversion->confident};
    };
}

SwitcherSetup::~SwitcherSetup()
{
    // Members are destroyed only after this body, so the module is reset by hand: it must be gone
    // before the spell checker is uninstalled, and the installed pointer cleared before
    // `spelling_` is freed.
    module_.reset();
    SystemSpellChecker::install(nullptr);
}

std::unique_ptr<LiveSwitcher> SwitcherSetup::makeLive(SwitcherModule& module)
{
    // The module reports the missing access.
    if (!keyboard_.input || !keyboard_.sender) {
        orvane::Log::warnOnce(X11SwitcherTap::kNoTapNote);
        return nullptr;
    }
    LiveSwitcher::Services live;
    live.tap = std::make_unique<X11SwitcherTap>(*keyboard_.input);
    live.sources = inputSources_.get();
    live.snippetKeywords = snippetKeywords_;
    // Layouts are read at each call, so a change shows without a restart; with no sources the list
    // is empty.
    live.layouts = [this] { return inputSources_ ? inputSources_->layouts() : std::vector<KeyLayout>(); };
    live.desktop.ownWindowActive = [] { return QApplication::activeWindow() != nullptr; };

    // With null keyboard sources the typer locates no key and pastes each character through this
    // callback.
    auto typing = SwitcherTyper::Services::onKeyboard(keyboardSources_.get(),
        [](const std::string& text, std::function<void()> done) {
            Clipboard::paste(text, std::nullopt, std::move(done));
        });
    live.typer = std::make_unique<SwitcherTyper>(*keyboard_.sender, std::move(typing));

    live.runner = FixRunner::defaultServices();
    // The binding is looked up at each call, so a reassigned hotkey is named correctly; only the
    // first of several is shown, and none gives no name.
    live.corrector
        = AutoCorrector::defaultServices([&hotkeys = keyboard_.hotkeys]() -> std::optional<std::string> {
              auto bound = hotkeys.bindings.get().hotkeys(HotkeyTarget::layout(LayoutCommand::convert));
              if (bound.empty())
                  return std::nullopt;
              return KeyNames::display(bound.front());
          });
    live.selection = SelectionConversion::defaultServices(inputSources_.get());
    live.manual = ManualConversion::defaultServices();
    live.pointerOnWarning = [] {
        QWidget* plate = SwitcherHUD::warningPanel();
        return plate && plate->isVisible() && plate->frameGeometry().contains(QCursor::pos());
    };
    return std::make_unique<LiveSwitcher>(module, std::move(live));
}

} // namespace lexora
