/*
 * Provides the shared fixture for tests that need a whole desktop: clipboard, accessibility,
 * active window, permissions and a front application, all simulated. The constructor installs the
 * simulations globally, and the destructor removes them again in the opposite sense, after pending
 * work has run. A shortcut posted by the clipboard code is recorded and then passed to the
 * application, which may answer by changing the same clipboard. Tests call startApp before they
 * use app.
 */
#pragma once

#include "app/textio/Clipboard.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/sim/VirtualFrontApplication.h"
#include "tests/support/MainLoopFixture.h"

#include <optional>

namespace test {

// The simulated desktop with a front application whose shortcuts arrive through the clipboard's
// key poster; virtual time.
class SimDesktopTest : public MainLoopTest {
protected:
    SimDesktopTest()
    {
        platform::installPasteboard(&pasteboard);
        platform::installAccessibility(&accessibility);
        platform::installActiveWindow(&window);
        platform::installPrivacyAccess(&privacy);
        // Permission is granted by default, so a test about a denial has to set it itself.
        privacy.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
        lexora::Clipboard::installKeyPoster(
            {[this](uint16_t keyCode, uint64_t flags) {
                 using Shortcut = platform::sim::VirtualFrontApplication::Shortcut;
                 keys.push_back({keyCode, flags});
                 // Keys are recorded even when no application has been started, and then nobody
                 // answers them.
                 if (app)
                     app->press(keyCode == lexora::Clipboard::kKeyC ? Shortcut::copy : Shortcut::paste,
                         (flags & lexora::Clipboard::kShiftFlag) != 0);
             },
                [this] {
                    // The flag is read when the exchange is asked for, so a test may change it
                    // after construction.
                    return terminal ? lexora::Clipboard::Exchange::terminalShortcuts
                                    : lexora::Clipboard::Exchange::shortcuts;
                }});
    }
    ~SimDesktopTest() override
    {
        // Pending tasks may still use the clipboard or the application, so they run while
        // everything is installed. The application goes next, as it was built on the simulations,
        // and the global pointers are cleared before the members they point to are destroyed.
        loop.drain();
        app.reset();
        lexora::Clipboard::installKeyPoster({});
        platform::installPasteboard(nullptr);
        platform::installAccessibility(nullptr);
        platform::installActiveWindow(nullptr);
        platform::installPrivacyAccess(nullptr);
    }

    void startApp(platform::FrontApplication identity = {"Редактор", "org.example.Editor", 4242})
    {
        app.emplace(pasteboard, accessibility, window, std::move(identity));
    }

    platform::sim::SimPasteboard pasteboard;
    platform::sim::SimAccessibility accessibility;
    platform::sim::SimActiveWindow window;
    platform::sim::SimPrivacyAccess privacy;
    std::optional<platform::sim::VirtualFrontApplication> app;
    std::vector<std::pair<uint16_t, uint64_t>> keys;
    bool terminal = false;
};

} // namespace test
