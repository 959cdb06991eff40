#pragma once

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/Keychain.h"
#include "app/settings/HotkeyTools.h"
#include "core/ai/AnthropicProvider.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/secrets/MemorySecretStore.h"
#include "platform/workspace/sim/RecordingWorkspace.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

namespace test {

// What the settings pages and the first-run window work on: an application model over an
// in-memory database whose cloud provider talks to a loopback server, keys kept in memory, a
// recording workspace and window opener, and the hotkey store, centre and recorder.
class PageTest : public MainLoopTest {
protected:
    static constexpr auto kIdleTimeout = std::chrono::milliseconds(300);

    std::string storedKey() const
    {
        return lexora::Keychain::read(lexora::AppModel::kKeyAccount).value_or("<none>");
    }

    // The named child of the given type; fails the test when there is none.
    template <class T = QWidget> static T* child(const QWidget& parent, const char* name)
    {
        T* found = parent.findChild<T*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }

    platform::sim::SimPrivacyAccess access;
    platform::sim::MemorySecretStore secrets;
    // Installed before the model is made, since it reads both; removed after it is gone.
    struct Installed {
        Installed(platform::sim::SimPrivacyAccess& access, platform::sim::MemorySecretStore& secrets)
        {
            platform::installPrivacyAccess(&access);
            lexora::Keychain::useStore(&secrets);
        }
        ~Installed()
        {
            lexora::Keychain::useStore(nullptr);
            platform::installPrivacyAccess(nullptr);
        }
    } installed{access, secrets};
    platform::sim::RecordingWorkspace workspace;
    RecordingWindowOpener windows;
    LoopbackServer server;
    std::unique_ptr<lexora::AppModel> app = makeApp();
    lexora::HotkeysStore hotkeyStore{*app->storage};
    platform::sim::SimHotkeyRegistrar registrar;
    lexora::HotkeyCenter center{registrar};
    lexora::HotkeyRecorder recorder{hotkeyStore, center, [] { return true; }};
    lexora::HotkeyTools hotkeys{hotkeyStore, recorder, center};

private:
    std::unique_ptr<lexora::AppModel> makeApp()
    {
        lexora::AnthropicProvider::Session session;
        session.idleTimeout = kIdleTimeout;
        auto cloud = std::make_shared<lexora::AnthropicProvider>(
            [] { return lexora::Keychain::read(lexora::AppModel::kKeyAccount); }, session,
            server.url() + "/v1/messages", server.url() + "/v1/models");
        return std::make_unique<lexora::AppModel>(
            std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt), cloud);
    }
};

} // namespace test
