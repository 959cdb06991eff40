/*
 * Describes a folder as text: a line with the total size and the number of files, then relative
 * paths with sizes, up to a limit. Files beyond the limit still count in the totals.
 */
#include "kit/diagnostics/SystemInfo.h"

#include <vector>

namespace orvane::FileInventory {

std::string list(const std::filesystem::path& folder, int64_t limit)
{
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return "нет папки";
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error)
        return "нет папки";

    std::string prefix = folder.string();
    if (!prefix.ends_with('/'))
        prefix += '/';
    uint64_t total = 0;
    uint64_t files = 0;
    std::vector<std::string> lines;
    for (auto end = std::filesystem::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error)
            break;
        const auto& entry = *walk;
        // A hidden folder is not entered either, so nothing beneath it is listed or counted.
        if (entry.path().filename().string().starts_with('.')) {
            walk.disable_recursion_pending();
            continue;
        }
        std::error_code ignored;
        if (entry.is_directory(ignored))
            continue;
        // Entries such as sockets count as files of size 0, and so does a file whose size cannot
        // be read.
        uint64_t size = entry.is_regular_file(ignored) ? entry.file_size(ignored) : 0;
        if (ignored)
            size = 0;
        total += size;
        files += 1;
        // The cast keeps the comparison signed: a limit of 0 or below lists nothing.
        if (static_cast<int64_t>(lines.size()) < limit) {
            std::string path = entry.path().string();
            for (size_t at; (at = path.find(prefix)) != std::string::npos;)
                path.erase(at, prefix.size());
            lines.push_back(path + " " + std::to_string(size / 1024) + " КБ");
        }
    }
    // Division rounds down, so a file of 1,023 bytes shows 0, but bytes are summed before dividing
    // and small files still add up.
    std::string result = "всего " + std::to_string(total / 1'048'576) + " МБ, файлов " + std::to_string(files) + "\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += '\n';
        result += lines[i];
    }
    return result;
}

} // namespace orvane::FileInventory
