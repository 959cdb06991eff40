#pragma once

#include "app/SnapshotRequest.h"

#include "base/MainLoop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace orvane {
class Updates;
}

namespace lexora {

class AppModel;
class KeyboardInput;
class SwitcherModule;

// The screenshot run ("--snapshot <folder>"): every settings section, the settings search, every
// onboarding step and What's New rendered into PNG files of windows never shown (content only:
// the window manager draws the title bar), one after the other on the main loop; then the program
// quits, with a non-zero code when a file could not be written. Main thread.
class Snapshots {
public:
    static constexpr auto kSettle = std::chrono::milliseconds(600);

    // False when this is no screenshot run. Otherwise starts the run (or prints the usage line and
    // quits) and returns true. `quit` ends the program with an exit code.
    static bool runIfRequested(const std::vector<std::string>& arguments, std::function<void(int)> quit);

    // Renders `window` into a PNG file; false (and a line on standard error) when it cannot be written.
    static bool capture(QWidget& window, const std::filesystem::path& file);

    Snapshots(SnapshotRequest request, std::function<void(int)> quit);
    ~Snapshots();
    void start();

private:
    struct Shot {
        std::function<QWidget&()> prepare;
        std::string file;
    };
    void next();

    SnapshotRequest request_;
    std::function<void(int)> quit_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<orvane::Updates> updates_;
    std::unique_ptr<KeyboardInput> keyboard_;
    std::unique_ptr<SwitcherModule> switcher_;
    std::vector<std::unique_ptr<QWidget>> windows_;
    std::vector<Shot> shots_;
    size_t done_ = 0;
    int failures_ = 0;
    std::unique_ptr<base::Timer> wait_;
};

} // namespace lexora
