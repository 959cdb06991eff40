#pragma once

#include "app/switcher/InputSources.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/ManualConversion.h"
#include "app/switcher/SelectionConversion.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherSounds.h"
#include "app/switcher/SwitcherTap.h"
#include "app/textio/FocusedText.h"
#include "core/layout/LanguageModel.h"
#include "core/layout/SwitcherSettings.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "platform/keys/KeySender.h"
#include "platform/keys/X11KeySender.h"
#include "tests/app_x11/SwitcherOnXvfb.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace test {

// The live switcher on a private X server, silent and without the system spell checker. A test
// opens it once its own windows are up and focused, and stops it before they close; the input
// thread, XTest and XKB go last, with this object.
struct LiveSwitcherOnXvfb {
    // All but the switcher itself; false without the input thread, XTest or XKB.
    bool open(const std::string& display)
    {
        (void)lexora::LanguageModels::shared().model("ru");
        (void)lexora::LanguageModels::shared().model("en");
        input = platform::X11InputThread::start(display, expected);
        sender = platform::X11KeySender::open(display, expected);
        keyboard = platform::XkbKeyboardSources::open(display);
        if (!input || !sender || !keyboard)
            return false;
        sources = std::make_unique<lexora::InputSources>(*keyboard);
        sources->refresh();
        lexora::SwitcherSounds::setPlayer([](lexora::SwitcherSounds::Sound) {});
        lexora::SwitcherSettings settings;
        settings.useSystemSpellChecker = false;
        module.setSettings(settings);
        return true;
    }

    // The switcher's services on `tap`, typing through `typing` and finding the field through
    // `accessibility`; no warning plate.
    lexora::LiveSwitcher::Services services(std::unique_ptr<lexora::SwitcherTap> tap,
        platform::KeySender& typing, platform::Accessibility& accessibility)
    {
        auto services = switcherOnXvfb(std::move(tap), *sources, *keyboard, typing);
        services.runner.focusedText = [this, &accessibility]() -> std::optional<lexora::FocusedText> {
            if (onFixCheck)
                onFixCheck();
            auto element = accessibility.focusedElement(lexora::FocusedText::kSwitcherTimeout);
            return element ? std::optional(lexora::FocusedText(element)) : std::nullopt;
        };
        services.runner.showNotice = nullptr;
        services.selection = lexora::SelectionConversion::defaultServices(sources.get());
        services.manual = lexora::ManualConversion::defaultServices();
        return services;
    }

    bool start(lexora::LiveSwitcher::Services services)
    {
        live = std::make_unique<lexora::LiveSwitcher>(module, std::move(services));
        return live->start();
    }

    void stop()
    {
        live.reset();
        lexora::SwitcherSounds::setPlayer({});
        sources.reset();
    }

    platform::ExpectedEventQueue expected;
    std::unique_ptr<platform::X11InputThread> input;
    std::unique_ptr<platform::X11KeySender> sender;
    std::unique_ptr<platform::XkbKeyboardSources> keyboard;
    std::unique_ptr<lexora::InputSources> sources;
    lexora::SwitcherModule module{lexora::SwitcherModule::Services{}};
    std::unique_ptr<lexora::LiveSwitcher> live;
    // Runs as a fix looks up the field, before it erases anything.
    std::function<void()> onFixCheck;
};

} // namespace test
