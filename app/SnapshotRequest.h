#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

// What a screenshot run was asked for on its command line.
struct SnapshotRequest {
    static constexpr double kDefaultHeight = 620;
    static constexpr double kMinHeight = 480;
    static constexpr double kMaxHeight = 4320;
    static constexpr const char* kUsage
        = "⚠️ укажи папку: Lexora --snapshot <папка> [--dark] [--height N]";

    std::filesystem::path folder;
    bool dark = false;
    // The settings window's content height; a value that is not a finite number within
    // 480…4320 gives the default.
    double height = kDefaultHeight;

    // The arguments without the program's name; nullopt when "--snapshot" has no folder after it.
    static std::optional<SnapshotRequest> parse(const std::vector<std::string>& arguments);
};

} // namespace lexora
