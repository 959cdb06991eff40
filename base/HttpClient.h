#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    // The transfer fails when no byte arrives for this long (connecting included).
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(15)};
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::string body; // empty when the body was streamed as lines

    // Case-insensitive header lookup.
    std::optional<std::string> header(std::string_view name) const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// HTTP over libcurl. Every HTTP answer, whatever its status, is a response; only a transfer that
// got none throws `TransferError`. A stop request throws `Cancelled` within 100 ms. HTTPS always
// verifies certificates; plain http is allowed to loopback addresses only. Header values with
// control characters are refused before anything is sent. At most four connections per host.
// Calls block their thread: run them off the main thread.
class HttpClient {
public:
    // The whole body.
    static HttpResponse send(const HttpRequest& request, std::stop_token stop = {});

    // A 200 body is handed to `onLine` line by line as it arrives (without the line break; "\r\n"
    // and "\n" both end a line; a last line without a break is delivered too). Other statuses,
    // other 2xx ones included, collect the body into the response as sent instead.
    static HttpResponse sendLines(const HttpRequest& request,
                                  const std::function<void(std::string_view line)>& onLine,
                                  std::stop_token stop = {});

    // A successful (2xx) body is handed to `onData` chunk by chunk as it arrives, byte for byte
    // (for downloads streamed to a file). Other statuses collect the body into the response.
    static HttpResponse sendStreaming(const HttpRequest& request,
                                      const std::function<void(std::string_view data)>& onData,
                                      std::stop_token stop = {});
};

} // namespace base
