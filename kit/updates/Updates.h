#pragma once

#include "base/AppInfo.h"
#include "base/MainLoop.h"
#include "kit/updates/Ed25519.h"
#include "kit/updates/UpdateFeed.h"
#include "kit/updates/UpdateTransfer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace platform {
class UserDefaults;
}

namespace orvane {

class UpdatePresenter;

// The program's own updater: a signed feed checked on request and once a day, a newer version
// offered with its news, held back while the user is busy, downloaded and verified, then put in
// place of the unpacked archive or handed over to its release page. Keeps the application out of
// menu-bar mode while a session is on screen. Main thread.
class Updates {
public:
    static constexpr const char* feedOverrideKey = "orvanekit.updates.feedURL";
    static constexpr const char* automaticChecksKey = "orvanekit.updates.automaticallyChecks";
    static constexpr const char* lastCheckKey = "orvanekit.updates.lastCheck";
    static constexpr const char* lastFeedSerialKey = "orvanekit.updates.lastFeedSerial";
    static constexpr auto kCheckInterval = std::chrono::hours(24);
    static constexpr auto kFirstCheckDelay = std::chrono::seconds(60);
    static constexpr size_t kMaxFeedBytes = 1024 * 1024;
    static constexpr size_t kMaxSignatureBytes = 1024;

    // What the updater works with; `makeStandard()` gives the program's own.
    struct Environment {
        base::AppInfo info;
        platform::UserDefaults* defaults = nullptr;
        UpdatePresenter* presenter = nullptr;
        std::function<void(const std::string& url)> openURL;
        // Starts the given executable once this process has ended, and quits.
        std::function<void(const std::string& executable)> relaunch;
        std::string executablePath;
        UpdateTransfer::Options transfer;
    };

    explicit Updates(Environment environment);
    ~Updates();
    Updates(const Updates&) = delete;
    Updates& operator=(const Updates&) = delete;

    // The application's usual quit: asks what a quit asks (an editor's unsaved changes), then
    // calls `quit` to end the program; a quit the user cancelled never calls it.
    using QuitHandling = std::function<void(std::function<void()> quit)>;

    // The program's own updater: its info, the user's defaults and an update window of its own;
    // its relaunch is `standardRelaunch(usualQuit)`.
    static std::unique_ptr<Updates> makeStandard(QuitHandling usualQuit = {});
    // Ends the program through `usualQuit` (Qt's quit when empty) and starts `executable` once
    // it has ended. The waiter starts only once the quit goes on: a cancelled quit leaves none
    // behind to start a second copy at the next quit.
    static std::function<void(const std::string& executable)> standardRelaunch(QuitHandling usualQuit);

    // Asked before an automatic check's update is shown; true holds it back until idle.
    std::function<bool()> isBusy = [] { return false; };

    void start();
    bool isStarted() const { return started_; }
    // Whether this build can check at all: an update feed it may use and the key that verifies it.
    bool isConfigured() const;
    bool canCheckForUpdates() const { return started_ && phase_ == Phase::idle; }
    void checkForUpdates();
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool checks);
    void appBecameIdle();

    static std::string menuTitle();
    static std::string settingsTitle();
    static std::string settingsHint();
    // Why a build that is not configured offers no updates.
    static std::string unconfiguredHint();

    // The feed's signature lives beside it.
    static std::string signatureURL(const std::string& feedURL) { return feedURL + ".sig"; }

private:
    enum class Phase { idle, checking, offering, installing };

    std::string feedURL() const;
    void schedule();
    void beginCheck(bool userInitiated);
    void checked(const UpdateFeed& feed);
    void failed(const std::string& userText, const std::string& logText);
    void offer(const UpdateItem& item);
    void decided(const UpdateItem& item, bool install);
    void installed(const std::string& executable);
    void takeHold();
    void finishSession();
    // Runs `work` on a worker thread; `done` gets its outcome on the main thread, unless this
    // object is gone by then.
    void runOffMain(std::function<std::function<void()>(std::stop_token)> work);

    // The window `makeStandard()` made; outlives everything else here.
    std::unique_ptr<UpdatePresenter> ownPresenter_;
    Environment environment_;
    std::optional<Ed25519::PublicKey> key_;
    bool started_ = false;
    bool holding_ = false;
    bool userInitiated_ = false;
    Phase phase_ = Phase::idle;
    std::optional<UpdateItem> waiting_;
    std::unique_ptr<base::Timer> timer_;
    std::shared_ptr<Updates*> self_;
    std::jthread worker_;
};

} // namespace orvane
