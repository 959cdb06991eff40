#pragma once

#include "platform/workspace/Workspace.h"

#include <set>
#include <string>
#include <vector>

namespace platform::sim {

// A workspace that starts nothing: it records each call and answers with what the test set.
class RecordingWorkspace final : public Workspace {
public:
    struct Call {
        std::string what; // "open", "openWith", "reveal"
        std::string target; // the URL or path
        std::string app; // openWith's application
        bool operator==(const Call&) const = default;
    };

    std::vector<Call> calls;
    std::vector<DesktopApp> browsers;
    std::set<std::string> schemes{"https", "http", "mailto", "tel"};
    bool succeeds = true;

    OpenResult open(const std::string& url) override
    {
        calls.push_back({"open", url, {}});
        return result();
    }
    OpenResult openWith(const std::string& url, const std::string& appID) override
    {
        calls.push_back({"openWith", url, appID});
        return result();
    }
    OpenResult reveal(const std::string& path) override
    {
        calls.push_back({"reveal", path, {}});
        return result();
    }
    std::vector<DesktopApp> otherBrowsers() override { return browsers; }
    bool handlesScheme(const std::string& scheme) override { return schemes.contains(scheme); }

private:
    OpenResult result() const
    {
        if (succeeds)
            return {};
        return {OpenResult::Outcome::noApplication, "no application in the recording workspace"};
    }
};

} // namespace platform::sim
