#pragma once

#include <string>
#include <vector>

namespace platform {

// An application of the desktop: its desktop-file id without ".desktop" ("firefox") and the
// name its desktop entry shows.
struct DesktopApp {
    std::string id;
    std::string name;
    bool operator==(const DesktopApp&) const = default;
};

// What became of a request to open an address or a file.
struct OpenResult {
    enum class Outcome { opened, noApplication, failed };
    Outcome outcome = Outcome::opened;
    // Why nothing opened, as the desktop tells it; for the log.
    std::string reason;

    explicit operator bool() const { return outcome == Outcome::opened; }
};

// Opening addresses and files with the desktop's applications. Every call passes its arguments
// as they are, never through a shell. Main thread.
class Workspace {
public:
    virtual ~Workspace() = default;

    // With the default application of its scheme (or of the file's type, for a file URL).
    virtual OpenResult open(const std::string& url) = 0;
    // With the application of that desktop-file id.
    virtual OpenResult openWith(const std::string& url, const std::string& appID) = 0;
    // Shows the file selected in the file manager, or else opens its folder.
    virtual OpenResult reveal(const std::string& path) = 0;
    // The applications that open https addresses, without the default one, in the desktop's order.
    virtual std::vector<DesktopApp> otherBrowsers() = 0;
    // Whether some application opens addresses of the scheme ("maps").
    virtual bool handlesScheme(const std::string& scheme) = 0;
};

// The workspace of this process: GIO, or under tests a recording one; `installWorkspace`
// replaces it (nullptr restores).
Workspace& workspace();
void installWorkspace(Workspace* workspace);

} // namespace platform
