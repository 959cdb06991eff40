#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lexora {

// One running copy per user and display. The first start holds a lock in the user's private
// runtime folder and listens on a socket beside it; a later start finds the lock taken, asks the
// running copy to show its settings and ends. The kernel drops the lock with its holder, so a
// copy that was killed leaves nothing that blocks the next start.
class SingleInstance {
public:
    enum class Claim {
        first, // this is the running copy now
        handedOver, // the running copy took the request
        noAnswer, // another copy holds the lock but did not answer in time
        unavailable, // no private folder for the lock: run without the check
    };

    // `folder` holds the lock and the socket; `display` names the display they are for.
    SingleInstance(std::filesystem::path folder, std::string display);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Blocking, before the main loop: takes the lock, or hands over to the copy that holds it,
    // waiting up to `wait` for its answer (it may still be starting). `cancelled` ends the wait.
    Claim claim(std::chrono::milliseconds wait, const std::function<bool()>& cancelled);

    // Main thread, after a `first` claim: calls `showSettings` for each request of a later start;
    // an empty function stops listening (before the main loop's objects go).
    void listen(std::function<void()> showSettings);

    // $XDG_RUNTIME_DIR/lexora, or /tmp/lexora-<uid> without a runtime folder.
    static std::filesystem::path defaultFolder();
    // The X display the program will use ($DISPLAY), without its screen number.
    static std::string defaultDisplay();

    static constexpr std::string_view kShowSettings = "show-settings\n";
    static constexpr std::string_view kAccepted = "ok\n";
    // Connections of later starts waiting for their request to be read at once.
    static constexpr int kMaxPending = 8;

private:
    struct Listener;

    bool makeFolder() const;
    bool takeLock();
    bool bindSocket();
    // One attempt to deliver the request; true once the running copy said it took it.
    bool askRunningCopy(
        std::chrono::steady_clock::time_point deadline, const std::function<bool()>& cancelled);

    std::filesystem::path folder_;
    std::filesystem::path lockPath_;
    std::filesystem::path socketPath_;
    int lock_ = -1;
    int socket_ = -1;
    std::unique_ptr<Listener> listener_;
};

} // namespace lexora
