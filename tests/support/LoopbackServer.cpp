/*
 * Serves scripted HTTP replies on a loopback port and records what clients sent. One thread
 * accepts connections and gives each a thread of its own, which reads a single request, records
 * it, picks a reply from the routes or the fallback, and sends it with the pauses, stall or
 * cut-off the reply asks for. The test's thread sets replies and reads records under the same
 * mutex, and can wait on a condition variable for requests or disconnects. A pipe that becomes
 * readable on destruction ends the waits of all these threads, which are then joined.
 */
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace test {

namespace {

// Checked before each read, so a head may exceed this by up to one 4096-byte chunk before it is
// refused.
constexpr size_t kMaxHeadBytes = 64 * 1024;

// Changes ASCII letters only, whatever the locale.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return asciiLower(x) == asciiLower(y);
    });
}

// The first match wins when a header is repeated.
std::optional<std::string> findHeader(const base::HttpHeaders& headers, std::string_view name)
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

// The result points into the given text, which must outlive it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Unlisted codes get a placeholder, so the status line keeps its three fields.
const char* reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Chunk sizes are written in hexadecimal: 26 gives "1a". The buffer is longer than any size_t
// needs, so the conversion cannot fail.
std::string hex(size_t value)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, end);
}

// How a wait on a connection ended.
enum class WaitEnd { elapsed, clientLeft, serverStopping };

} // namespace

// An empty body adds no part, and the reply then declares a Content-Length of 0.
ServerReply ServerReply::text(int status, std::string body, std::string contentType)
{
    ServerReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", std::move(contentType)}};
    if (!body.empty())
        reply.parts.push_back({std::move(body)});
    reply.chunked = false;
    return reply;
}

ServerReply ServerReply::json(int status, std::string body)
{
    return text(status, std::move(body), "application/json");
}

// Each string stays a part of its own, sent separately, so a client can be tested on how it joins
// events split between reads.
ServerReply ServerReply::eventStream(std::vector<std::string> parts)
{
    ServerReply reply;
    reply.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    for (auto& part : parts)
        reply.parts.push_back({std::move(part)});
    return reply;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    return findHeader(headers, name);
}

// The mutex guards every field declared after it except the condition variable. The descriptors
// and the port are set before the accept thread starts and stay unchanged until the threads are
// joined, so they are read without it.
struct LoopbackServer::Impl {
    struct Connection {
        int fd = -1; // -1 once the connection's thread closed it
        std::thread thread;
    };
    struct Route {
        std::vector<ServerReply> replies;
        // Counts the requests answered by this route; replyFor limits it to the last reply.
        size_t next = 0;
    };

    int listenFd = -1;
    int port = 0;
    int wakeRead = -1; // readable once the server stops
    int wakeWrite = -1;
    std::thread acceptThread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    // A list, because each connection's thread keeps a reference to its element while others are
    // added.
    std::list<Connection> connections;
    std::map<std::string, Route> routes;
    std::function<ServerReply(const RecordedRequest&)> fallback;
    std::vector<RecordedRequest> recorded;
    size_t disconnects = 0;

    Impl()
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        wakeRead = pipeFds[0];
        wakeWrite = pipeFds[1];

        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd < 0)
            throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname then reports, so servers
        // running side by side do not collide.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(listenFd, 64) != 0
            || getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback address");
        port = ntohs(address.sin_port);
        // Started last, once everything acceptLoop uses is in place.
        acceptThread = std::thread([this] { acceptLoop(); });
    }

    ~Impl()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            // Shutdown wakes a thread blocked in recv or send, which do not watch the pipe.
            // Closing is left to that thread, which still uses the descriptor.
            for (auto& connection : connections) {
                if (connection.fd >= 0)
                    shutdown(connection.fd, SHUT_RDWR);
            }
        }
        // Nobody reads this byte, so the pipe stays readable and every poll on it returns, in
        // however many threads.
        const char byte = 1;
        [[maybe_unused]] auto written = write(wakeWrite, &byte, 1);
        changed.notify_all();
        acceptThread.join();
        // No new connection can appear now; the list is only read below.
        for (auto& connection : connections)
            connection.thread.join();
        close(listenFd);
        close(wakeRead);
        close(wakeWrite);
    }

    void acceptLoop()
    {
        for (;;) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard lock(mutex);
            // The destructor has already gone through the list, so a connection added now would
            // miss its shutdown.
            if (stopping) {
                close(fd);
                return;
            }
            Connection& connection = connections.emplace_back();
            connection.fd = fd;
            // Started under the lock, so serve cannot mark the connection closed before its thread
            // is stored. Finished connections stay listed until the destructor joins them.
            connection.thread = std::thread([this, &connection, fd] { serve(connection, fd); });
        }
    }

    void serve(Connection& connection, int fd)
    {
        serveOne(fd);
        std::lock_guard lock(mutex);
        // Closing and clearing the number happen under one lock. Otherwise the destructor could
        // shut down a descriptor that had been reused in between.
        close(fd);
        connection.fd = -1;
    }

    // Waits up to `timeout` (forever when negative) for the client to close or the server to stop.
    WaitEnd waitOn(int fd, std::chrono::milliseconds timeout)
    {
        // A fixed deadline, so a wait interrupted by a signal resumes with the time left rather
        // than starting over.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int slice = -1;
            if (timeout.count() >= 0) {
                // Rounded up, so that 0.4 ms left waits 1 ms instead of polling repeatedly with 0.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return WaitEnd::elapsed;
                slice = static_cast<int>(left.count());
            }
            // POLLRDHUP reports the client closing its sending side, so a client that only
            // half-closes also counts as gone. Unread data does not end the wait.
            pollfd fds[2] = {{fd, POLLRDHUP, 0}, {wakeRead, POLLIN, 0}};
            const int ready = poll(fds, 2, slice);
            if (ready < 0 && errno != EINTR)
                return WaitEnd::serverStopping;
            if (fds[1].revents != 0)
                return WaitEnd::serverStopping;
            if (fds[0].revents != 0)
                return WaitEnd::clientLeft;
        }
    }

    void noteDisconnect()
    {
        {
            std::lock_guard lock(mutex);
            // The destructor's own shutdown looks like a client leaving and must not be counted.
            if (stopping)
                return;
            ++disconnects;
        }
        changed.notify_all();
    }

    // Sends everything; false when the client is gone.
    bool sendAll(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            // With MSG_NOSIGNAL a vanished client gives an error here; otherwise SIGPIPE would by
            // default end the test process.
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    // Gives nothing when the client closes early, the head is too long or the request line lacks
    // its two spaces; the connection is then closed without a reply or a record.
    std::optional<RecordedRequest> readRequest(int fd)
    {
        std::string buffer;
        size_t headEnd;
        char chunk[4096];
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHeadBytes)
                return std::nullopt;
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            buffer.append(chunk, static_cast<size_t>(got));
        }
        RecordedRequest request;
        std::string_view head(buffer.data(), headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string_view requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
            return std::nullopt;
        request.method = requestLine.substr(0, firstSpace);
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        // For "GET /a?x=1 HTTP/1.1" the target is "/a?x=1" and the path "/a". Without a question
        // mark, find gives npos and the whole target is taken.
        request.path = request.target.substr(0, request.target.find('?'));
        while (lineEnd != std::string_view::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string_view line = head.substr(
                start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon != std::string_view::npos)
                request.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        }
        // Stays 0 when no length is declared or it does not parse; the body is then just what
        // arrived along with the head.
        size_t contentLength = 0;
        if (auto declared = request.header("Content-Length")) {
            const std::string_view text = trimmed(*declared);
            std::from_chars(text.data(), text.data() + text.size(), contentLength);
        }
        // The last read of the head may already hold the start of the body, or all of it.
        request.body = buffer.substr(headEnd + 4);
        while (request.body.size() < contentLength) {
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            request.body.append(chunk, static_cast<size_t>(got));
        }
        return request;
    }

    ServerReply replyFor(const RecordedRequest& request)
    {
        std::function<ServerReply(const RecordedRequest&)> handler;
        {
            std::lock_guard lock(mutex);
            auto route = routes.find(request.method + " " + request.path);
            if (route != routes.end() && !route->second.replies.empty()) {
                Route& found = route->second;
                // The last reply repeats once the sequence is used up: with two replies, three
                // requests get numbers 0, 1 and 1.
                const size_t index = std::min(found.next, found.replies.size() - 1);
                ++found.next;
                return found.replies[index];
            }
            // Copied and called after the lock is released, so a handler may use the server's own
            // methods without deadlock.
            handler = fallback;
        }
        return handler ? handler(request) : ServerReply::text(404, "not found");
    }

    void serveOne(int fd)
    {
        std::optional<RecordedRequest> request = readRequest(fd);
        if (!request)
            return;
        {
            // Recorded before the reply is chosen, so a test can wait for a request whose reply is
            // still paused, and the handler already finds it in the records.
            std::lock_guard lock(mutex);
            recorded.push_back(*request);
        }
        changed.notify_all();
        const ServerReply reply = replyFor(*request);

        // True means that the reply must be abandoned; only a client's leaving is counted. Each
        // caller returns then, so a connection adds at most one disconnect.
        auto leftOrStopped = [&](WaitEnd end) {
            if (end == WaitEnd::clientLeft)
                noteDisconnect();
            return end != WaitEnd::elapsed;
        };
        auto sendOrNote = [&](std::string_view bytes) {
            if (sendAll(fd, bytes))
                return true;
            noteDisconnect();
            return false;
        };

        if (reply.pauseBeforeHead.count() > 0 && leftOrStopped(waitOn(fd, reply.pauseBeforeHead)))
            return;

        // The declared length covers all parts: 10 bytes in total declare 10, or 26 when stalled
        // or cut off, which leaves the client expecting 16 more.
        size_t total = 0;
        for (const auto& part : reply.parts)
            total += part.bytes.size();
        std::string head
            = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else // a cut-off or stalled body declares more than it will send
            head += "Content-Length: " + std::to_string(total + (reply.cutOff || reply.stall ? 16 : 0))
                + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (!sendOrNote(head))
            return;

        for (const auto& part : reply.parts) {
            if (part.pauseBefore.count() > 0 && leftOrStopped(waitOn(fd, part.pauseBefore)))
                return;
            if (part.bytes.empty())
                continue; // an empty chunk would end a chunked body
            // As a chunk, "hello" becomes its length 5, a line break, the text and another line
            // break.
            const std::string bytes
                = reply.chunked ? hex(part.bytes.size()) + "\r\n" + part.bytes + "\r\n" : part.bytes;
            if (!sendOrNote(bytes))
                return;
        }
        // Holds the connection open without sending until the client gives up or the server stops.
        if (reply.stall) {
            leftOrStopped(waitOn(fd, std::chrono::milliseconds(-1)));
            return;
        }
        // Ends without the closing chunk or the full declared length, so the client can tell that
        // the body is incomplete.
        if (reply.cutOff)
            return;
        if (reply.chunked && !sendOrNote("0\r\n\r\n"))
            return;
        // Let the client read everything before the close.
        shutdown(fd, SHUT_WR);
    }
};

LoopbackServer::LoopbackServer()
    : impl_(std::make_unique<Impl>())
{
}

LoopbackServer::~LoopbackServer() = default;

std::string LoopbackServer::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

int LoopbackServer::port() const { return impl_->port; }

// A sequence of one, so the same reply answers every matching request.
void LoopbackServer::on(std::string method, std::string path, ServerReply reply)
{
    onSequence(std::move(method), std::move(path), {std::move(reply)});
}

// Replaces an earlier route for the same method and path and starts from its first reply. The path
// is matched without its query; an empty list leaves the request to the fallback.
void LoopbackServer::onSequence(std::string method, std::string path, std::vector<ServerReply> replies)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routes[method + " " + path] = Impl::Route{std::move(replies), 0};
}

// The handler runs on the connections' threads, possibly several at once, so state it shares needs
// its own protection.
void LoopbackServer::setFallback(std::function<ServerReply(const RecordedRequest&)> handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

// Counts from the server's start, not from this call, so it returns at once when enough have
// already come; false on time-out.
bool LoopbackServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->recorded.size() >= count; });
}

// Counts clients found gone during a pause, a stall or a failed send, but not those that leave
// before their request is complete.
size_t LoopbackServer::clientDisconnects() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->disconnects;
}

bool LoopbackServer::waitForClientDisconnects(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->disconnects >= count; });
}

} // namespace test
