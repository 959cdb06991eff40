#pragma once

#include "base/HttpClient.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// One piece of a reply body: written after `pauseBefore` in a write of its own.
struct BodyPart {
    std::string bytes;
    std::chrono::milliseconds pauseBefore{0};
};

// What the server answers. The body goes out in `parts`, each its own write (so a test chooses
// where a client's reads are split). `chunked` sends Transfer-Encoding: chunked, otherwise a
// Content-Length of the whole body. `cutOff` closes the connection before the body is complete;
// `stall` keeps the connection open without sending anything more (until the client leaves or
// the server stops). Both send all `parts` first and leave the body unfinished (no last chunk, or
// a Content-Length larger than the parts).
struct ServerReply {
    int status = 200;
    base::HttpHeaders headers;
    std::vector<BodyPart> parts;
    bool chunked = true;
    bool cutOff = false;
    bool stall = false;
    std::chrono::milliseconds pauseBeforeHead{0};

    static ServerReply text(int status, std::string body, std::string contentType = "text/plain");
    static ServerReply json(int status, std::string body);
    // An event stream, one write per element of `parts`.
    static ServerReply eventStream(std::vector<std::string> parts);
};

struct RecordedRequest {
    std::string method;
    std::string target; // path and query
    std::string path;   // without the query
    base::HttpHeaders headers;
    std::string body;
    std::optional<std::string> header(std::string_view name) const;
};

// An HTTP/1.1 server on 127.0.0.1 at a free port, answering from a thread of its own.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string url() const;
    int port() const;

    // Answers `method` + `path` (query ignored) with `reply` every time.
    void on(std::string method, std::string path, ServerReply reply);
    // Answers with the replies in turn; the last one repeats.
    void onSequence(std::string method, std::string path, std::vector<ServerReply> replies);
    // Answers every request the routes above do not.
    void setFallback(std::function<ServerReply(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Connections the client closed while a reply was still being sent or stalled.
    size_t clientDisconnects() const;
    bool waitForClientDisconnects(size_t count,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace test
