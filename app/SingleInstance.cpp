#include "app/SingleInstance.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace lexora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetryPause = std::chrono::milliseconds(50);
constexpr auto kPollSlice = std::chrono::milliseconds(100);

bool addressOf(const std::filesystem::path& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return false;
    text.copy(address.sun_path, text.size());
    return true;
}

// Only a process of the same user may ask; the folder's mode says so already, the peer's
// credentials make sure.
bool peerIsUs(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Letters, digits and ".-_" stay; anything else would make an odd file name.
std::string fileNamePart(std::string_view text)
{
    std::string out;
    for (char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out;
}

// A later start's connection until its one request is read.
struct Pending {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string received;
};

} // namespace

struct SingleInstance::Listener {
    std::unique_ptr<QSocketNotifier> incoming;
    std::list<std::unique_ptr<Pending>> pending;
    std::function<void()> showSettings;

    ~Listener()
    {
        for (const auto& connection : pending)
            ::close(connection->fd);
    }

    void drop(std::list<std::unique_ptr<Pending>>::iterator it)
    {
        // The notifier may be the one whose signal is running: it goes once the loop is back.
        (*it)->notifier->setEnabled(false);
        (*it)->notifier.release()->deleteLater();
        ::close((*it)->fd);
        pending.erase(it);
    }

    void accept(int listening)
    {
        for (;;) {
            int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (!peerIsUs(fd)) {
                ::close(fd);
                continue;
            }
            if (int(pending.size()) >= kMaxPending)
                drop(pending.begin());
            auto connection = std::make_unique<Pending>();
            connection->fd = fd;
            connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            Pending* raw = connection.get();
            pending.push_back(std::move(connection));
            QObject::connect(raw->notifier.get(), &QSocketNotifier::activated, raw->notifier.get(),
                [this, raw] { read(raw); });
            read(raw);
        }
    }

    void read(Pending* connection)
    {
        auto it = std::find_if(
            pending.begin(), pending.end(), [&](const auto& p) { return p.get() == connection; });
        if (it == pending.end())
            return;
        char buffer[64];
        ssize_t count = ::recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (count > 0)
            connection->received.append(buffer, size_t(count));
        if (count > 0 && kShowSettings.starts_with(connection->received)
            && connection->received.size() < kShowSettings.size())
            return;
        // Anything but the one request, or the end of the stream, closes the connection unanswered.
        bool asked = connection->received == kShowSettings;
        if (asked)
            ::send(connection->fd, kAccepted.data(), kAccepted.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        drop(it);
        if (asked && showSettings)
            showSettings();
    }
};

SingleInstance::SingleInstance(std::filesystem::path folder, std::string display)
    : folder_(std::move(folder))
{
    std::string name = "display-" + fileNamePart(display);
    lockPath_ = folder_ / (name + ".lock");
    socketPath_ = folder_ / (name + ".socket");
}

SingleInstance::~SingleInstance()
{
    listener_.reset();
    // The socket goes while the lock is still held: a copy that takes the lock next binds its own.
    if (socket_ >= 0) {
        ::close(socket_);
        ::unlink(socketPath_.c_str());
    }
    if (lock_ >= 0)
        ::close(lock_);
}

std::filesystem::path SingleInstance::defaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::filesystem::path(runtime) / "lexora";
    return std::filesystem::path("/tmp") / ("lexora-" + std::to_string(::getuid()));
}

std::string SingleInstance::defaultDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "none";
    // ":0" and ":0.0" are the same server.
    std::string name = display;
    size_t colon = name.rfind(':');
    size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool SingleInstance::makeFolder() const
{
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Not a link, and ours: in a shared /tmp another user could have made it first.
    struct stat info { };
    if (::lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(folder_.c_str(), 0700) == 0;
}

bool SingleInstance::takeLock()
{
    for (;;) {
        if (::flock(lock_, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool SingleInstance::bindSocket()
{
    sockaddr_un address;
    if (!addressOf(socketPath_, address))
        return false;
    // Whatever is there was left by a copy that no longer holds the lock.
    ::unlink(socketPath_.c_str());
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(socket_, kMaxPending) != 0) {
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    return true;
}

bool SingleInstance::askRunningCopy(Clock::time_point deadline, const std::function<bool()>& cancelled)
{
    sockaddr_un address;
    if (!addressOf(socketPath_, address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool accepted = false;
    // Not there yet (the copy is between its lock and its socket) or its queue is full: try again.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, kShowSettings.data(), kShowSettings.size(), MSG_NOSIGNAL)
            == ssize_t(kShowSettings.size())) {
        std::string reply;
        // The copy answers from its main loop, which may not run yet while it starts.
        while (!cancelled() && Clock::now() < deadline && reply.size() < kAccepted.size()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd wait{fd, POLLIN, 0};
            int ready = ::poll(&wait, 1, int(std::min(left, kPollSlice).count()));
            if (ready <= 0)
                continue;
            char buffer[8];
            ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count <= 0 && !(count < 0 && (errno == EAGAIN || errno == EINTR)))
                break;
            if (count > 0)
                reply.append(buffer, size_t(count));
        }
        accepted = reply == kAccepted;
    }
    ::close(fd);
    return accepted;
}

SingleInstance::Claim SingleInstance::claim(
    std::chrono::milliseconds wait, const std::function<bool()>& cancelled)
{
    if (!makeFolder())
        return Claim::unavailable;
    lock_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0)
        return Claim::unavailable;
    auto deadline = Clock::now() + wait;
    for (;;) {
        // The kernel gives the lock to one of two starts; the holder that ends frees it.
        if (takeLock()) {
            bindSocket();
            return Claim::first;
        }
        if (errno != EWOULDBLOCK)
            return Claim::unavailable;
        if (askRunningCopy(deadline, cancelled))
            return Claim::handedOver;
        if (cancelled() || Clock::now() >= deadline)
            return Claim::noAnswer;
        std::this_thread::sleep_for(kRetryPause);
    }
}

void SingleInstance::listen(std::function<void()> showSettings)
{
    listener_.reset();
    if (socket_ < 0 || !showSettings)
        return;
    listener_ = std::make_unique<Listener>();
    listener_->showSettings = std::move(showSettings);
    listener_->incoming = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    Listener* listener = listener_.get();
    int listening = socket_;
    QObject::connect(listener->incoming.get(), &QSocketNotifier::activated, listener->incoming.get(),
        [listener, listening] { listener->accept(listening); });
}

} // namespace lexora
