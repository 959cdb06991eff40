#pragma once

#include "app/switcher/FixRunner.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SwitcherTyper.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "platform/keys/KeySender.h"

#include <functional>
#include <memory>
#include <string>

namespace test {

// The switcher's services on a private X server: the given tap, the server's layouts, fixes typed
// through `sender` and nothing pasted. Callers then swap in what they watch or measure.
inline lexora::LiveSwitcher::Services switcherOnXvfb(std::unique_ptr<lexora::SwitcherTap> tap,
    lexora::InputSources& sources, platform::XkbKeyboardSources& keyboard, platform::KeySender& sender)
{
    lexora::LiveSwitcher::Services services;
    services.tap = std::move(tap);
    services.sources = &sources;
    services.layouts = [&sources] { return sources.layouts(); };
    auto typing = lexora::SwitcherTyper::Services::onKeyboard(
        &keyboard, [](const std::string&, std::function<void()> done) { done(); });
    services.typer = std::make_unique<lexora::SwitcherTyper>(sender, std::move(typing));
    services.runner = lexora::FixRunner::defaultServices();
    return services;
}

} // namespace test
