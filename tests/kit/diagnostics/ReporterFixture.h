/*
 * Points the reporter at a loopback server before each test body runs and turns what that server
 * received back into JSON. The constructor registers the reply first, then configures the reporter
 * with the server's address; messages() builds on events(), while outboxCount() looks at the
 * reports directory on disk.
 */
#pragma once

#include "base/Json.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/ReportEvent.h"
#include "tests/kit/diagnostics/LogFixture.h"
#include "tests/support/LoopbackServer.h"

namespace test {

// The reporter against a loopback service that takes every event.
class ReporterTest : public LogTest {
protected:
    ReporterTest()
    {
        server.on("POST", "/events", ServerReply::text(200, "{}", "application/json"));
        orvane::ErrorReporter::configure(server.url() + "/events");
    }

    std::vector<base::Json> events() const
    {
        std::vector<base::Json> parsed;
        // A body that does not parse becomes a default Json, so there is still one entry per
        // request.
        for (const auto& request : server.requests())
            parsed.push_back(base::parseJson(request.body).value_or(base::Json()));
        return parsed;
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& event : events())
            texts.push_back(event["message"]["formatted"].get<std::string>());
        return texts;
    }

    std::filesystem::path outbox() const { return dir / "reports"; }

    size_t outboxCount(const std::string& extension) const
    {
        size_t count = 0;
        std::error_code error;
        // With the error_code overload a missing directory gives the end iterator, so the count is
        // 0 and nothing is thrown.
        for (const auto& entry : std::filesystem::directory_iterator(outbox(), error))
            count += entry.path().extension() == extension;
        return count;
    }

    LoopbackServer server;
};

} // namespace test
