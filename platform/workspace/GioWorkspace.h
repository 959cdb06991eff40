#pragma once

#include "platform/workspace/Workspace.h"

namespace platform {

// The desktop's applications through GIO: its default handlers, the desktop entries and their
// launching; files are revealed through the freedesktop file-manager service. GIO reads the
// desktop entries once per process.
class GioWorkspace final : public Workspace {
public:
    OpenResult open(const std::string& url) override;
    OpenResult openWith(const std::string& url, const std::string& appID) override;
    OpenResult reveal(const std::string& path) override;
    std::vector<DesktopApp> otherBrowsers() override;
    bool handlesScheme(const std::string& scheme) override;
};

} // namespace platform
