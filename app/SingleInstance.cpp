#include "app/SingleInstance.h"

#include "base/XdgPaths.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lexora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetryPause = std::chrono::milliseconds(50);
constexpr auto kPollSlice = std::chrono::milliseconds(100);

// Only a process of the same user may ask, or answer; the folder's mode says so already, the
// peer's credentials make sure.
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

constexpr size_t kPrivateNameLength = 32;

std::string randomName(size_t length)
{
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name;
    for (size_t i = 0; i < length; ++i)
        name += "0123456789abcdef"[digit(random)];
    return name;
}

// The name `file` holds when it is the user's own file with one in it.
std::optional<std::string> readPrivateName(const std::filesystem::path& file)
{
    // Non-blocking: a FIFO in its place must not hang the start.
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    char text[kPrivateNameLength + 1];
    ssize_t count = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid())
        count = ::read(fd, text, sizeof text);
    ::close(fd);
    if (count != ssize_t(kPrivateNameLength))
        return std::nullopt;
    std::string name(text, size_t(count));
    if (name.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return name;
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

SingleInstance::SingleInstance(std::filesystem::path folder, std::string server, std::filesystem::path keep)
    : keep_(std::move(keep))
    , name_("display-" + fileNamePart(server))
{
    placeIn(std::move(folder));
}

void SingleInstance::placeIn(std::filesystem::path folder)
{
    folder_ = std::move(folder);
    lockPath_ = folder_ / (name_ + ".lock");
    socketPath_ = folder_ / (name_ + ".socket");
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
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

std::filesystem::path SingleInstance::defaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::filesystem::path(runtime) / "lexora";
    return std::filesystem::path("/tmp") / ("lexora-" + std::to_string(::getuid()));
}

std::filesystem::path SingleInstance::defaultKeep() { return base::xdgStateHome() / "Lexora"; }

std::string SingleInstance::defaultDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "none";
    return serverOf(display);
}

std::string SingleInstance::serverOf(std::string_view display)
{
    // host:number.screen, where the local server is reached with no host, "unix", or a name of
    // this machine (over TCP, still the same server).
    size_t colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return std::string(display);
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    char name[256] = {};
    bool named = ::gethostname(name, sizeof name - 1) == 0 && name[0] != 0;
    if (host == "unix" || host == "localhost" || host == "127.0.0.1" || host == "::1"
        || (named && host == name))
        host = {};
    return std::string(host) + ":" + std::string(number);
}

SingleInstance::Place SingleInstance::makeFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Place::failed;
    // Not a link, and ours: in a shared /tmp another user could have made it first.
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0)
        return Place::failed;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        notes_.push_back("Папка запуска " + folder.string() + " не принята: "
            + (S_ISDIR(info.st_mode) ? "её владелец — пользователь " + std::to_string(info.st_uid)
                                     : std::string("это не папка")));
        return Place::taken;
    }
    return (info.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0 ? Place::ours : Place::failed;
}

bool SingleInstance::chooseFolder()
{
    Place place = makeFolder(folder_);
    if (place != Place::taken)
        return place == Place::ours;
    // Another user could have made any folder a fixed rule names ("lexora-2", …) as well; a name
    // only this user knows is free for the same reason in every start.
    std::optional<std::string> secret = privateName();
    if (!secret) {
        notes_.push_back("Имя личной папки запуска не сохранено в " + (keep_ / kPrivateNameFile).string());
        return false;
    }
    std::filesystem::path hidden = folder_.string() + "-" + *secret;
    if (makeFolder(hidden) != Place::ours)
        return false;
    placeIn(hidden);
    notes_.push_back("Отметка о запуске — в папке рядом с ней, имя которой другим пользователям не угадать "
                     "(оно хранится в "
        + (keep_ / kPrivateNameFile).string() + ")");
    return true;
}

std::optional<std::string> SingleInstance::privateName()
{
    const std::filesystem::path file = keep_ / kPrivateNameFile;
    if (auto name = readPrivateName(file))
        return name;
    std::error_code ignored;
    if (std::filesystem::create_directories(keep_, ignored))
        std::filesystem::permissions(keep_, std::filesystem::perms::owner_all, ignored);
    // Written aside and linked into place: of two starts that found none, both read the first.
    std::string aside = file.string() + ".XXXXXX";
    int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const std::string name = randomName(kPrivateNameLength);
    bool written = ::write(fd, name.data(), name.size()) == ssize_t(name.size());
    ::close(fd);
    if (written && ::link(aside.c_str(), file.c_str()) != 0 && errno == EEXIST && !readPrivateName(file))
        ::rename(aside.c_str(), file.c_str()); // what was there held no name
    ::unlink(aside.c_str());
    return readPrivateName(file);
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

bool SingleInstance::clearName(const std::filesystem::path& path, bool socket)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return true;
    // A lock another user can open, they can hold; a socket answers for whoever bound it.
    bool trusted = info.st_uid == ::getuid()
        && (socket ? S_ISSOCK(info.st_mode) : S_ISREG(info.st_mode) && (info.st_mode & 077) == 0);
    if (trusted)
        return true;
    if (S_ISDIR(info.st_mode))
        return moveAside(path);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
    notes_.push_back("Чужой файл в папке запуска не принят и удалён: " + path.string() + " (владелец "
        + std::to_string(info.st_uid) + ", права " + mode + ")");
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool SingleInstance::moveAside(const std::filesystem::path& path)
{
    // A folder may hold someone's files: it is renamed, never emptied.
    int error = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::filesystem::path aside = path.string() + ".moved-" + randomName(8);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            notes_.push_back("На месте " + path.string() + " была папка: она перенесена в " + aside.string());
            return true;
        }
        error = errno;
        if (error == ENOENT)
            return true; // a start beside this one moved it
        if (error != EEXIST)
            break;
    }
    notes_.push_back(
        "На месте " + path.string() + " папка, которую не удалось перенести (" + std::strerror(error) + ")");
    return false;
}

bool SingleInstance::socketAddress(sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    std::string path = socketPath_.native();
    if (path.size() >= sizeof address.sun_path) {
        // The same file, named through the folder's descriptor: a runtime folder can be deeper
        // than a socket address holds.
        if (folderFd_ < 0)
            folderFd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd_ < 0)
            return false;
        path = "/proc/self/fd/" + std::to_string(folderFd_) + "/" + socketPath_.filename().native();
        if (path.size() >= sizeof address.sun_path)
            return false;
    }
    path.copy(address.sun_path, path.size());
    return true;
}

bool SingleInstance::bindSocket()
{
    sockaddr_un address;
    if (!socketAddress(address)) {
        notes_.push_back("Сокет для второго запуска не создан: путь " + socketPath_.string()
            + " не помещается в адрес сокета");
        return false;
    }
    if (folderFd_ >= 0)
        notes_.push_back("Путь сокета для второго запуска длиннее "
            + std::to_string(sizeof address.sun_path - 1) + " байт: сокет " + socketPath_.string()
            + " открыт через " + address.sun_path);
    // Whatever is there was left by a copy that no longer holds the lock.
    ::unlink(socketPath_.c_str());
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ >= 0
        && (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::chmod(socketPath_.c_str(), 0600) != 0 || ::listen(socket_, kMaxPending) != 0)) {
        ::close(socket_);
        socket_ = -1;
    }
    if (socket_ < 0)
        notes_.push_back("Сокет для второго запуска не создан (" + std::string(std::strerror(errno))
            + "): второй запуск не сможет открыть настройки этой копии");
    return socket_ >= 0;
}

bool SingleInstance::holderHasNoSocket() const
{
    char state[32];
    ssize_t count = ::pread(lock_, state, sizeof state, 0);
    return count > 0 && std::string_view(state, size_t(count)) == kNotListening;
}

SingleInstance::Answer SingleInstance::askRunningCopy(
    Clock::time_point deadline, const std::function<bool()>& cancelled)
{
    sockaddr_un address;
    if (!socketAddress(address))
        return Answer::none;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Answer::none;
    Answer answer = Answer::none;
    // Not there yet (the copy is between its lock and its socket) or its queue is full: try again.
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected && !peerIsUs(fd)) {
        answer = Answer::stranger;
    } else if (connected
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
        if (reply == kAccepted)
            answer = Answer::accepted;
    }
    ::close(fd);
    return answer;
}

SingleInstance::Claim SingleInstance::claim(
    std::chrono::milliseconds wait, const std::function<bool()>& cancelled)
{
    constexpr std::string_view kUnnoticed = ": второй запуск программы не будет замечен";
    if (!chooseFolder()) {
        notes_.push_back("Личная папка для отметки о запуске недоступна" + std::string(kUnnoticed));
        return Claim::unavailable;
    }
    // The socket's name is cleared too: a copy that cannot bind it cannot be asked.
    bool cleared = clearName(lockPath_, false);
    clearName(socketPath_, true);
    lock_ = cleared ? ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600) : -1;
    const int openError = errno;
    struct stat opened { };
    if (lock_ < 0 || ::fstat(lock_, &opened) != 0 || opened.st_uid != ::getuid()) {
        notes_.push_back("Отметка о запуске " + lockPath_.string() + " недоступна"
            + (lock_ < 0 && cleared ? " (" + std::string(std::strerror(openError)) + ")" : "")
            + std::string(kUnnoticed));
        return Claim::unavailable;
    }
    auto deadline = Clock::now() + wait;
    for (;;) {
        // The kernel gives the lock to one of two starts; the holder that ends frees it.
        if (takeLock()) {
            // A later start reads from the lock whether asking can work, instead of waiting.
            [[maybe_unused]] int emptied = ::ftruncate(lock_, 0);
            std::string_view state = bindSocket() ? kListening : kNotListening;
            [[maybe_unused]] ssize_t written = ::pwrite(lock_, state.data(), state.size(), 0);
            return Claim::first;
        }
        if (errno != EWOULDBLOCK)
            return Claim::unavailable;
        Answer answer = askRunningCopy(deadline, cancelled);
        if (answer == Answer::accepted)
            return Claim::handedOver;
        if (answer == Answer::stranger) {
            notes_.push_back("На сокете запуска " + socketPath_.string()
                + " ответил процесс другого пользователя: ему не доверяю, программа запускается");
            return Claim::unavailable;
        }
        if (holderHasNoSocket() || cancelled() || Clock::now() >= deadline)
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
