#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr_un;

namespace lexora {

// One running copy per user and X server. The first start holds a lock in the user's private
// runtime folder and listens on a socket beside it; a later start finds the lock taken, asks the
// running copy to show its settings and ends. The kernel drops the lock with its holder, so a
// copy that was killed leaves nothing that blocks the next start. Only the user's own files and
// processes are trusted: the lock file says whether its holder listens, the socket's peer must
// be the same user.
class SingleInstance {
public:
    enum class Claim {
        first, // this is the running copy now
        handedOver, // the running copy took the request
        noAnswer, // another copy holds the lock but did not answer in time
        unavailable, // no lock could be had: run without the check (the notes say why)
    };

    // `folder` holds the lock and the socket of the X server named `server` (its mark, see
    // `X11ServerMark`, or `serverOf` without one). Where `folder` is not the user's own (another
    // user made it first in a shared /tmp), a folder beside it is used whose name is a secret kept
    // in `keep`, a folder of the user's alone: any name a rule could give, another user could
    // make first too.
    SingleInstance(std::filesystem::path folder, std::string server, std::filesystem::path keep);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Blocking, before the main loop: takes the lock, or hands over to the copy that holds it,
    // waiting up to `wait` for its answer (it may still be starting). `cancelled` ends the wait.
    Claim claim(std::chrono::milliseconds wait, const std::function<bool()>& cancelled);

    // Main thread, after a `first` claim: calls `showSettings` for each request of a later start;
    // an empty function stops listening (before the main loop's objects go).
    void listen(std::function<void()> showSettings);

    // What the claim found that the log should tell (another user's files, what was in the way,
    // where the socket went, why there is no check); the log is not open yet while it runs.
    const std::vector<std::string>& notes() const { return notes_; }

    // $XDG_RUNTIME_DIR/lexora, or /tmp/lexora-<uid> without a runtime folder.
    static std::filesystem::path defaultFolder();
    // The program's state folder, beside its log.
    static std::filesystem::path defaultKeep();
    // The X server the program will use: `serverOf($DISPLAY)`, "none" without one.
    static std::string defaultDisplay();
    // The server a display name reaches: ":0", "unix:0", "localhost:0.1" and this machine's own
    // name are all ":0"; another host keeps its name.
    static std::string serverOf(std::string_view display);

    // The file in `keep` that holds the name of the folder beside a taken one.
    static constexpr std::string_view kPrivateNameFile = "launch-folder-name";
    static constexpr std::string_view kShowSettings = "show-settings\n";
    static constexpr std::string_view kAccepted = "ok\n";
    // Connections of later starts waiting for their request to be read at once.
    static constexpr int kMaxPending = 8;
    // What the running copy writes into its lock file once it knows whether it listens.
    static constexpr std::string_view kListening = "listening\n";
    static constexpr std::string_view kNotListening = "not-listening\n";

private:
    struct Listener;

    enum class Answer { accepted, none, stranger };

    enum class Place { ours, taken, failed };

    // The lock and the socket go into `folder`.
    void placeIn(std::filesystem::path folder);

    // Makes `folder` the user's own; `taken` when it is another user's or no folder.
    Place makeFolder(const std::filesystem::path& folder);
    // `folder_`, or the one beside it with the secret name; false when neither is the user's own.
    bool chooseFolder();
    // The secret name kept in `keep_`, made now when there is none.
    std::optional<std::string> privateName();
    // Clears the lock's or the socket's name of what another user could have made or opened, and
    // of anything that is not such a file; false when it stays blocked.
    bool clearName(const std::filesystem::path& path, bool socket);
    // Renames a folder in the way, with what it holds, to a free name beside it.
    bool moveAside(const std::filesystem::path& path);
    bool takeLock();
    bool bindSocket();
    // The socket's address; a path too long for one is reached through the folder's descriptor.
    bool socketAddress(sockaddr_un& address);
    // The holder said it could not make its socket: asking it cannot work.
    bool holderHasNoSocket() const;
    // One attempt to deliver the request; `accepted` once the running copy said it took it.
    Answer askRunningCopy(
        std::chrono::steady_clock::time_point deadline, const std::function<bool()>& cancelled);

    std::filesystem::path folder_;
    std::filesystem::path keep_;
    std::string name_;
    std::filesystem::path lockPath_;
    std::filesystem::path socketPath_;
    int lock_ = -1;
    int socket_ = -1;
    int folderFd_ = -1;
    std::vector<std::string> notes_;
    std::unique_ptr<Listener> listener_;
};

} // namespace lexora
