/*
 * Runs the HTTP client against a real server on loopback, covering whole and streamed bodies,
 * timeouts, cancellation, refused requests, the connection limit per host and the time libcurl
 * stays loaded. A typical test routes a reply on the server, sends a request built by the fixture,
 * then checks the response, the exception or what the server recorded. An HTTP error status comes
 * back as a response, a failed transfer as TransferError and a stopped one as base::Cancelled.
 * Replies that stall keep a transfer open, so that only the event under test can end it.
 */
#include "base/HttpClient.h"
#include "base/CurlLibrary.h"
#include "base/Error.h"
#include "base/TransferError.h"
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using base::HttpClient;
using base::HttpRequest;
using base::TransferError;
using Clock = std::chrono::steady_clock;

namespace {

// Half the 10 s the server waits in these tests, so an early end still shows, and far above a
// loaded machine's scheduling delays.
constexpr auto kPromptly = 5s;
// Far beyond the second the library waits for another transfer, on any load.
constexpr std::chrono::milliseconds kLibraryClosed = 30s;

// The fixture is built anew for each test, so routes and recorded requests are never shared; the
// exact request counts below rely on that.
class HttpClientTest : public ::testing::Test {
protected:
    test::LoopbackServer server;

    // `path` is appended to the server's address and must start with a slash. `idle` limits
    // silence, not the length of the whole transfer.
    HttpRequest request(const std::string& path, std::chrono::milliseconds idle = 3s) const
    {
        HttpRequest r;
        r.url = server.url() + path;
        r.idleTimeout = idle;
        return r;
    }

    // Collects copies of the lines, so the result does not depend on the client's buffer. When the
    // call throws, `response` is left as it was.
    std::vector<std::string> lines(const HttpRequest& r, base::HttpResponse* response = nullptr) const
    {
        std::vector<std::string> got;
        auto answer = HttpClient::sendLines(r, [&](std::string_view line) { got.emplace_back(line); });
        if (response)
            *response = answer;
        return got;
    }
};

// Whether thread `id` of this process sleeps in a futex wait, as a thread blocked on a mutex or
// a condition variable does.
bool sleepsOnALock(pid_t id)
{
    // The kernel puts the number of the blocking system call first. A running thread shows a word
    // there instead, and a finished one has no file; either way the extraction fails and the
    // answer is false.
    std::ifstream call("/proc/self/task/" + std::to_string(id) + "/syscall");
    long number = -1;
    return call >> number && number == SYS_futex;
}

// Runs `call`, expecting a TransferError, and returns it.
template <class Call> TransferError transferErrorOf(Call&& call)
{
    try {
        call();
    } catch (const TransferError& error) {
        return error;
    }
    ADD_FAILURE() << "no TransferError";
    // Only a placeholder, so that the caller can go on after the failure has been recorded.
    return TransferError(CURLE_OK);
}

// Whether libcurl is mapped into this process now.
bool curlIsMapped()
{
    // The kernel lists each mapped file by path here, so a library loaded at run time shows up and
    // disappears again once it is unloaded.
    std::ifstream maps("/proc/self/maps");
    std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find("/libcurl.so") != std::string::npos;
}

// Requests stop from another thread once `ready` holds; remembers when it did.
class Canceller {
public:
    explicit Canceller(std::function<bool()> ready)
        : thread_([this, ready = std::move(ready)](std::stop_token own) {
            // The thread's own token ends this wait when the test is over and `ready` never held;
            // otherwise the destructor's join would hang.
            while (!ready() && !own.stop_requested())
                std::this_thread::sleep_for(2ms);
            std::this_thread::sleep_for(50ms); // let the client settle into waiting
            // Taken before the stop is requested, so sinceRequest() covers the client's whole
            // reaction.
            requestedAt_ = Clock::now();
            source_.request_stop();
        })
    {
    }
    std::stop_token token() const { return source_.get_token(); }
    Clock::duration sinceRequest() const { return Clock::now() - requestedAt_.load(); }

private:
    std::stop_source source_;
    std::atomic<Clock::time_point> requestedAt_{Clock::time_point::max()};
    // Declared last so that the thread starts after the members it uses exist, and is stopped and
    // joined before they are destroyed.
    std::jthread thread_;
};

} // namespace

TEST_F(HttpClientTest, ReturnsWholeBodyAndHeaders)
{
    auto reply = test::ServerReply::text(200, "hello there");
    reply.headers.emplace_back("X-Trace", "abc");
    server.on("GET", "/hello", reply);

    // Routes are matched by path alone, so the query does not keep this request from finding
    // "/hello".
    const auto response = HttpClient::send(request("/hello?x=1"));

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello there");
    // Header names are looked up without regard to case, and an absent header is nullopt, which
    // differs from an empty value.
    EXPECT_EQ(response.header("x-trace"), "abc");
    EXPECT_EQ(response.header("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(response.header("X-Missing"), std::nullopt);
}

TEST_F(HttpClientTest, ReassemblesSplitWritesIntoLines)
{
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        std::vector<std::string> expected;
    };
    // An unfinished line has to be carried over between writes: "par", "tial\nsec", "ond\n" gives
    // "partial" and "second". A CR at the end of one write can belong to an LF in the next, and
    // the last case cuts a two-byte letter in half.
    const Case cases[] = {
        {"whole lines", {"a\n", "b\n"}, {"a", "b"}},
        {"line split across writes", {"par", "tial\nsec", "ond\n"}, {"partial", "second"}},
        {"CRLF endings", {"one\r\ntwo\r\n"}, {"one", "two"}},
        {"CR and LF in different writes", {"one\r", "\ntwo\r\n"}, {"one", "two"}},
        {"final line without break", {"x\n", "last"}, {"x", "last"}},
        {"blank lines kept", {"data: 1\n\n", "data: 2\n\n"}, {"data: 1", "", "data: 2", ""}},
        {"multibyte character split", {"пр\xD0", "\xB8вет\n"}, {"привет"}},
    };
    for (const auto& c : cases) {
        for (const bool chunked : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (chunked ? " (chunked)" : " (Content-Length)"));
            auto reply = test::ServerReply::eventStream(c.parts);
            reply.chunked = chunked;
            server.on("GET", "/stream", reply);
            base::HttpResponse response;
            EXPECT_EQ(lines(request("/stream"), &response), c.expected);
            EXPECT_EQ(response.status, 200);
            EXPECT_EQ(response.header("content-type"), "text/event-stream");
            // Lines handed to the callback are not collected in the body as well.
            EXPECT_EQ(response.body, "");
        }
    }
}

TEST_F(HttpClientTest, StreamsASuccessfulBodyByteForByte)
{
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    const std::string body("\x1f\x8b\r\n\0\r\rdata\n\r\n", 14);
    for (const bool chunked : {true, false}) {
        SCOPED_TRACE(chunked ? "chunked" : "Content-Length");
        // Pieces of 3, 6 and 5 bytes; the first cut falls between a CR and its LF, so any line
        // handling would show up as a changed byte.
        auto reply = test::ServerReply::eventStream({body.substr(0, 3), body.substr(3, 6), body.substr(9)});
        reply.chunked = chunked;
        server.on("GET", "/archive", reply);
        std::string received;
        const auto response = HttpClient::sendStreaming(
            request("/archive"), [&](std::string_view data) { received.append(data); });
        EXPECT_EQ(received, body);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "");
    }
    // The body of an error status goes into the response and not to the streaming callback.
    server.on("GET", "/missing", test::ServerReply::text(404, "not here"));
    bool called = false;
    const auto missing
        = HttpClient::sendStreaming(request("/missing"), [&](std::string_view) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(missing.body, "not here");
}

TEST_F(HttpClientTest, ErrorStatusIsAResponseWithItsBody)
{
    server.on("POST", "/fail", test::ServerReply::json(500, R"({"error":"overloaded"})"));
    auto r = request("/fail");
    r.method = "POST";
    r.body = "{}";

    const auto whole = HttpClient::send(r);
    EXPECT_EQ(whole.status, 500);
    EXPECT_FALSE(whole.isSuccess());
    EXPECT_EQ(whole.body, R"({"error":"overloaded"})");

    base::HttpResponse streamed;
    EXPECT_TRUE(lines(r, &streamed).empty());
    EXPECT_EQ(streamed.status, 500);
    EXPECT_EQ(streamed.body, R"({"error":"overloaded"})");
}

TEST_F(HttpClientTest, OnlyA200BodyIsHandedOutAsLines)
{
    for (int status : {201, 204, 299, 404}) {
        SCOPED_TRACE(status);
        // A 204 answer carries no body in HTTP. For the others the CRLF inside must survive, since
        // a body that is not split into lines is kept as it came.
        const std::string body = status == 204 ? "" : "line1\r\nline2";
        server.on("GET", "/other", test::ServerReply::text(status, body, "text/event-stream"));
        base::HttpResponse response;
        EXPECT_TRUE(lines(request("/other"), &response).empty());
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, body);
    }
}

TEST_F(HttpClientTest, SilenceLongerThanIdleTimeoutFails)
{
    test::ServerReply stalledBody = test::ServerReply::eventStream({"partial\n"});
    // The line arrives and then nothing more, so the timeout has to work in the middle of a body
    // as well as before the first byte.
    stalledBody.stall = true;
    test::ServerReply silentHead;
    silentHead.pauseBeforeHead = 10s;
    const std::pair<const char*, test::ServerReply> cases[] = {
        {"stall mid-body", stalledBody},
        {"no first byte", silentHead},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.on("GET", "/slow", reply);
        const auto start = Clock::now();
        const auto error = transferErrorOf([&] { lines(request("/slow", 200ms)); });
        const auto elapsed = Clock::now() - start;
        EXPECT_TRUE(error.isTimeout());
        EXPECT_STREQ(error.what(), "Сервер не отвечает");
        // The lower bound shows that the client really waited out the 200 ms; the upper one shows
        // that it did not wait for the server.
        EXPECT_GE(elapsed, 200ms);
        EXPECT_LT(elapsed, kPromptly);
    }
}

TEST_F(HttpClientTest, IdleTimeoutCountsFromTheLastByte)
{
    // Never silent for 300 ms, though the whole answer takes longer.
    test::ServerReply reply = test::ServerReply::eventStream({});
    reply.pauseBeforeHead = 150ms;
    // The first line comes 150 + 200 = 350 ms after the request, beyond the 300 ms limit, so the
    // head arriving at 150 ms has to restart the count. The whole answer takes about 750 ms.
    for (int i = 0; i < 5; ++i)
        reply.parts.push_back({std::to_string(i) + "\n", i == 0 ? 200ms : 100ms});
    server.on("GET", "/trickle", reply);
    EXPECT_EQ(lines(request("/trickle", 300ms)), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(HttpClientTest, CutOffBodyIsATransferError)
{
    for (const bool chunked : {true, false}) {
        SCOPED_TRACE(chunked ? "chunked" : "Content-Length");
        auto reply = test::ServerReply::eventStream({"first\n", "second"});
        reply.chunked = chunked;
        // The server drops the connection before the body is complete; both framings let the
        // client notice that.
        reply.cutOff = true;
        server.on("GET", "/cut", reply);
        const auto error = transferErrorOf([&] { HttpClient::send(request("/cut")); });
        EXPECT_STREQ(error.what(), "Соединение прервалось") << error.logDescription();
        // Lines may already have been handed out by then, yet the call still throws and does not
        // pass off a short body as complete.
        const auto streamed = transferErrorOf([&] { lines(request("/cut")); });
        EXPECT_STREQ(streamed.what(), "Соединение прервалось") << streamed.logDescription();
    }
}

TEST_F(HttpClientTest, CancelMidStreamEndsPromptlyAndClosesTheConnection)
{
    auto reply = test::ServerReply::eventStream({"data: 1\n"});
    reply.stall = true;
    server.on("GET", "/stream", reply);
    std::atomic<bool> gotLine = false;
    // Waits for the first line, so the stop lands in the middle of the body. It is declared after
    // `gotLine`, which its thread reads, and so is destroyed first.
    Canceller canceller([&] { return gotLine.load(); });

    std::vector<std::string> got;
    EXPECT_THROW(HttpClient::sendLines(
                     request("/stream"),
                     [&](std::string_view line) {
                         got.emplace_back(line);
                         gotLine = true;
                     },
                     canceller.token()),
        base::Cancelled);
    EXPECT_LT(canceller.sinceRequest(), kPromptly);
    EXPECT_EQ(got, std::vector<std::string>{"data: 1"});
    // The server must see the connection close: a cancelled stream still has an unread answer and
    // cannot be kept for another request.
    EXPECT_TRUE(server.waitForClientDisconnects(1));
}

TEST_F(HttpClientTest, CancelWhileWaitingForTheHead)
{
    test::ServerReply reply;
    reply.pauseBeforeHead = 10s;
    server.on("GET", "/slow", reply);
    // Once the server has counted the request, the client can only be waiting for the head, which
    // is held back for 10 s.
    Canceller canceller([&] { return server.requestCount() >= 1; });

    EXPECT_THROW(HttpClient::send(request("/slow"), canceller.token()), base::Cancelled);
    EXPECT_LT(canceller.sinceRequest(), kPromptly);
    EXPECT_TRUE(server.waitForClientDisconnects(1));
}

TEST_F(HttpClientTest, AlreadyStoppedTokenSendsNothing)
{
    server.on("GET", "/x", test::ServerReply::text(200, "x"));
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(HttpClient::send(request("/x"), stopped.get_token()), base::Cancelled);
    // The same request with no stop succeeds, so a count of 1 below means that the stopped one
    // never reached the server.
    EXPECT_EQ(HttpClient::send(request("/x")).body, "x");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, ExceptionFromOnLineAbortsAndPropagates)
{
    auto reply = test::ServerReply::eventStream({"a\n", "b\n"});
    // The server holds the connection open after "b", so the call can end early only through the
    // exception.
    reply.stall = true;
    server.on("GET", "/stream", reply);
    EXPECT_THROW(HttpClient::sendLines(request("/stream"),
                     [](std::string_view line) {
                         if (line == "b")
                             throw std::invalid_argument("bad line");
                     }),
        std::invalid_argument);
    EXPECT_TRUE(server.waitForClientDisconnects(1));
}

TEST_F(HttpClientTest, RefusesUnsafeTargetsBeforeConnecting)
{
    const char* refused[] = {
        "http://192.0.2.1/v1/messages", // plain http beyond loopback
        "http://example.invalid/",
        "ftp://127.0.0.1/file",
        "file:///etc/hostname",
        "not a url",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        HttpRequest r;
        r.url = url;
        const auto start = Clock::now();
        const auto error = transferErrorOf([&] { HttpClient::send(r); });
        // A refused scheme and an address that cannot be parsed are different errors to curl, so
        // either code will do.
        EXPECT_TRUE(error.curlCode() == CURLE_UNSUPPORTED_PROTOCOL || error.curlCode() == CURLE_URL_MALFORMAT)
            << error.logDescription();
        EXPECT_LT(Clock::now() - start, kPromptly); // a connection attempt would take seconds
    }
}

TEST_F(HttpClientTest, LoopbackNamesAreAllowedOverPlainHttp)
{
    server.on("GET", "/ok", test::ServerReply::text(200, "ok"));
    for (const std::string host : {"127.0.0.1", "localhost", "LOCALHOST"}) {
        SCOPED_TRACE(host);
        HttpRequest r;
        r.url = "http://" + host + ":" + std::to_string(server.port()) + "/ok";
        EXPECT_EQ(HttpClient::send(r).body, "ok");
    }
}

TEST_F(HttpClientTest, RefusesControlCharactersInHeadersWithoutSendingOrLoggingThem)
{
    server.on("GET", "/x", test::ServerReply::text(200, "x"));
    // Each entry puts a control character in a value or a name. The one with a zero byte needs its
    // length, 6 + 1 + 4 = 11, or the string would stop at "secret".
    const base::HttpHeaders bad[] = {
        {{"x-api-key", "secret\nInjected: 1"}},
        {{"x-api-key", "secret\rInjected: 1"}},
        {{"x-api-key", std::string("secret\0tail", 11)}},
        {{"x-api-key", "secret\x7f"}},
        {{"x-api-key", "secret\x01"}},
        {{"X-Bad\nName", "secret"}},
    };
    for (const auto& headers : bad) {
        auto r = request("/x");
        r.headers = headers;
        const auto error = transferErrorOf([&] { HttpClient::send(r); });
        EXPECT_EQ(error.curlCode(), CURLE_BAD_FUNCTION_ARGUMENT);
        // The error may be logged, so its description must not repeat the header's value.
        EXPECT_EQ(error.logDescription().find("secret"), std::string::npos);
    }
    // A tab is legal inside a header value and has to pass, unlike the characters above.
    auto tabbed = request("/x");
    tabbed.headers = {{"X-Tabbed", "a\tb"}};
    EXPECT_EQ(HttpClient::send(tabbed).status, 200);
    ASSERT_TRUE(server.waitForRequests(1));
    // Only the tabbed request arrived, so the refused ones were stopped before anything was sent.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, ClosedPortIsAConnectFailureInRussian)
{
    // A bound socket that does not listen refuses connections, and keeps the port ours.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so the system picks a free one at bind; getsockname() then tells
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);

    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    const auto error = transferErrorOf([&] { HttpClient::send(r); });
    // Closed only after the request, since another process could otherwise take the port and start
    // listening on it.
    close(fd);
    EXPECT_EQ(error.curlCode(), CURLE_COULDNT_CONNECT);
    EXPECT_STREQ(error.what(), "Не удалось подключиться к серверу");
    EXPECT_NE(error.logDescription().find("7"), std::string::npos);
}

TEST_F(HttpClientTest, RequestHeadersAndBodyReachTheServer)
{
    server.on("POST", "/v1/messages", test::ServerReply::json(200, "{}"));
    auto r = request("/v1/messages?beta=true");
    r.method = "POST";
    // libcurl drops a header written with nothing after its colon, so an empty value needs special
    // treatment to reach the server.
    r.headers = {{"Content-Type", "application/json"}, {"X-Api-Key", "k-123"}, {"X-Empty", ""}};
    r.body = R"({"text":"привет"})";

    EXPECT_EQ(HttpClient::send(r).status, 200);

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].target, "/v1/messages?beta=true");
    EXPECT_EQ(recorded[0].path, "/v1/messages");
    EXPECT_EQ(recorded[0].header("x-api-key"), "k-123");
    EXPECT_EQ(recorded[0].header("X-Empty"), "");
    // With an Expect header, curl could hold the body back until the server gave an interim
    // answer.
    EXPECT_EQ(recorded[0].header("Expect"), std::nullopt);
    EXPECT_EQ(recorded[0].body, R"({"text":"привет"})");
}

TEST_F(HttpClientTest, OtherMethodsAreSentAsGiven)
{
    // Echoes the method as the body, so the response itself shows what was sent.
    server.setFallback([](const test::RecordedRequest& r) { return test::ServerReply::text(200, r.method); });
    for (const std::string method : {"GET", "PUT", "DELETE"}) {
        auto r = request("/any");
        r.method = method;
        EXPECT_EQ(HttpClient::send(r).body, method);
    }
    EXPECT_EQ(HttpClient::send(request("/unrouted")).status, 200);
}

TEST_F(HttpClientTest, AtMostFourConnectionsPerHost)
{
    auto reply = test::ServerReply::eventStream({"started\n"});
    // A stalled answer keeps its connection occupied, so the fifth call cannot get one until
    // another call ends.
    reply.stall = true;
    server.on("GET", "/slow", reply);
    constexpr int kCalls = 5;
    std::atomic<bool> started[kCalls] = {};
    // Kernel thread ids, needed to look the threads up under /proc; zero means that the call has
    // not begun.
    std::atomic<pid_t> threads[kCalls] = {};
    // Declared after the arrays, so its threads are stopped and joined while the flags they write
    // still exist.
    std::vector<std::jthread> calls;
    for (int i = 0; i < kCalls; ++i) {
        calls.emplace_back([&, i](std::stop_token stop) {
            threads[i] = gettid();
            // An exception leaving a thread's function would end the whole process, so the
            // expected cancellation is caught here.
            try {
                HttpClient::sendLines(
                    request("/slow", 10s), [&](std::string_view) { started[i] = true; }, stop);
            } catch (const base::Cancelled&) {
            }
        });
    }
    auto startedCount = [&] {
        int count = 0;
        for (const auto& flag : started)
            count += flag ? 1 : 0;
        return count;
    };
    // The call left waiting sleeps on a lock, where a call on the network would sleep in poll.
    auto waitingCallParked = [&] {
        for (int i = 0; i < kCalls; ++i) {
            if (!started[i] && threads[i] && sleepsOnALock(threads[i]))
                return true;
        }
        return false;
    };

    ASSERT_TRUE(server.waitForRequests(4));
    const auto parkDeadline = Clock::now() + 5s;
    while (!(startedCount() == 4 && waitingCallParked()) && Clock::now() < parkDeadline)
        std::this_thread::sleep_for(5ms);
    // Exactly four: the waiting call has not sent its request on a connection beyond the limit.
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_EQ(startedCount(), 4);
    EXPECT_TRUE(waitingCallParked()) << "the fifth call did not wait for a connection";

    // Which call is left waiting depends on scheduling, so one that has started is looked up and
    // stopped to free its connection.
    for (int i = 0; i < kCalls; ++i) {
        if (started[i]) {
            calls[i].request_stop();
            break;
        }
    }
    EXPECT_TRUE(server.waitForRequests(5));
    const auto deadline = Clock::now() + 3s;
    while (startedCount() < kCalls && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // Flags are never cleared, so the stopped call still counts and all five are reached only when
    // the waiting one gets its line.
    EXPECT_EQ(startedCount(), kCalls);
}

TEST(TransferError, DescribesCurlCodesInRussian)
{
    // Several codes share one text, as the three for secure connections do, and codes without a
    // text of their own fall back to the general network error.
    const std::pair<int, const char*> cases[] = {
        {CURLE_COULDNT_CONNECT, "Не удалось подключиться к серверу"},
        {CURLE_COULDNT_RESOLVE_HOST, "Не удалось найти сервер"},
        {CURLE_OPERATION_TIMEDOUT, "Сервер не отвечает"},
        {CURLE_SSL_CONNECT_ERROR, "Не удалось установить защищённое соединение"},
        {CURLE_PEER_FAILED_VERIFICATION, "Не удалось установить защищённое соединение"},
        {CURLE_SSL_CACERT_BADFILE, "Не удалось установить защищённое соединение"},
        {CURLE_PARTIAL_FILE, "Соединение прервалось"},
        {CURLE_RECV_ERROR, "Соединение прервалось"},
        {CURLE_GOT_NOTHING, "Соединение прервалось"},
        {CURLE_SEND_ERROR, "Не удалось отправить запрос"},
        {CURLE_UNSUPPORTED_PROTOCOL, "Ошибка сети"},
        {CURLE_WRITE_ERROR, "Ошибка сети"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        // Keeps libcurl open for the easy_strerror() call below.
        const base::CurlLease lease;
        const TransferError error(code, "detail here");
        EXPECT_STREQ(error.what(), text);
        EXPECT_EQ(error.isTimeout(), code == CURLE_OPERATION_TIMEDOUT);
        const std::string log = error.logDescription();
        EXPECT_NE(log.find(std::to_string(code)), std::string::npos) << log;
        EXPECT_NE(log.find(base::curl().easy_strerror(static_cast<CURLcode>(code))), std::string::npos) << log;
        EXPECT_NE(log.find("detail here"), std::string::npos) << log;
    }
}

// libcurl and the libraries behind it are closed soon after the last transfer, however it ended;
// the next transfer opens them again.
TEST_F(HttpClientTest, TheLibraryClosesSoonAfterTheLastTransfer)
{
    std::atomic<bool> mappedWhileServed = false;
    server.setFallback([&](const test::RecordedRequest& r) {
        // Runs on the server's side while the client still waits for its answer, so it sees the
        // process in the middle of a transfer.
        mappedWhileServed = curlIsMapped();
        return test::ServerReply::text(r.path == "/missing" ? 404 : 200, "one\ntwo\n");
    });
    auto closesSoon = [] { return base::waitUntilCurlIsClosed(kLibraryClosed) && !curlIsMapped(); };
    const std::pair<const char*, std::function<void()>> transfers[] = {
        {"an answer", [&] { EXPECT_EQ(HttpClient::send(request("/ok")).status, 200); }},
        {"an error status", [&] { EXPECT_EQ(HttpClient::send(request("/missing")).status, 404); }},
        {"lines",
            [&] {
                EXPECT_EQ(lines(request("/lines")), (std::vector<std::string>{"one", "two"}));
            }},
        {"the same again", [&] { EXPECT_EQ(HttpClient::send(request("/ok")).body, "one\ntwo\n"); }},
    };
    for (const auto& [name, transfer] : transfers) {
        SCOPED_TRACE(name);
        // Cleared each time, so that an earlier transfer cannot vouch for this one.
        mappedWhileServed = false;
        transfer();
        EXPECT_TRUE(mappedWhileServed);
        EXPECT_TRUE(closesSoon());
    }

    // A failed transfer lets it go too, and its error still names curl's reason afterwards.
    HttpRequest malformed;
    // The port is beyond 65535, so the URL is rejected before any connection is made.
    malformed.url = "http://127.0.0.1:99999999/";
    const auto error = transferErrorOf([&] { HttpClient::send(malformed); });
    EXPECT_TRUE(closesSoon());
    // Built after the library was closed, so the error cannot rely on text that lives inside it.
    // The lease below opens libcurl again only to fetch the expected wording.
    const std::string description = error.logDescription();
    const base::CurlLease lease;
    EXPECT_NE(description.find(base::curl().easy_strerror(CURLE_URL_MALFORMAT)), std::string::npos)
        << description;
}

// A transfer that ends while another runs leaves the library to the other, for as long as it runs.
TEST_F(HttpClientTest, TheLibraryStaysOpenForATransferStillRunning)
{
    // The second line comes well after the library would have been closed without the slow call.
    auto slowReply = test::ServerReply::eventStream({"started\n", "later\n"});
    slowReply.parts[1].pauseBefore = 3s;
    // Keeps the slow call running after its second line, until the test stops it.
    slowReply.stall = true;
    server.on("GET", "/slow", slowReply);
    server.on("GET", "/quick", test::ServerReply::text(200, "done"));
    std::mutex mutex;
    std::condition_variable arrived;
    int received = 0;
    // Declared after the mutex, condition and counter, so the thread is joined before they go.
    std::jthread slow([&](std::stop_token stop) {
        try {
            HttpClient::sendLines(
                request("/slow", 30s),
                [&](std::string_view) {
                    std::lock_guard lock(mutex);
                    ++received;
                    arrived.notify_all();
                },
                stop);
        } catch (const base::Cancelled&) {
        }
    });
    auto waitFor = [&](int lines) {
        std::unique_lock lock(mutex);
        // The count is checked under the lock, so a line that came before the wait is not missed;
        // after 30 s the result is false and the test does not hang.
        return arrived.wait_for(lock, 30s, [&] { return received >= lines; });
    };
    // The slow transfer is certainly under way before the quick one begins and ends.
    ASSERT_TRUE(waitFor(1));

    EXPECT_EQ(HttpClient::send(request("/quick")).body, "done");
    // A second line arriving after the quick call shows that the slow transfer outlived the moment
    // when the library could have closed.
    EXPECT_TRUE(waitFor(2));
    EXPECT_TRUE(curlIsMapped());

    slow.request_stop();
    // Joining first makes sure that the last transfer has ended before the wait for closing
    // starts.
    slow.join();
    EXPECT_TRUE(base::waitUntilCurlIsClosed(kLibraryClosed));
    EXPECT_FALSE(curlIsMapped());
}
