#pragma once

#include "platform/input_sources/KeyboardSources.h"

#include <map>
#include <utility>

namespace platform::sim {

// Sources the test describes: key texts, dead keys with their compositions, a select that takes
// a number of reads to show or never happens.
class SimKeyboardSources final : public KeyboardSources {
public:
    using Key = std::pair<int64_t, bool>; // key code, Shift
    struct Source {
        KeyboardSource info;
        std::map<Key, std::string> keys;
        // A dead key and the accent it types before Space.
        std::map<Key, std::string> deadKeys;
        // {accent, next key's text} → composed text.
        std::map<std::pair<std::string, std::string>, std::string> compositions;
    };

    std::vector<KeyboardSource> enabled() override;
    std::optional<std::string> currentSourceID() override;
    std::optional<std::string> translate(
        const std::string& id, int64_t keyCode, bool shift, uint32_t& deadState) override;
    bool requestSelect(const std::string& id) override;

    // The user's changes, reported like the system's.
    void setSources(std::vector<Source> sources);
    void switchTo(const std::string& id);

    // Reads of the current source after a select before the switch shows; -1 never shows.
    int selectLag = 0;
    int selectRequests = 0;

private:
    const Source* find(const std::string& id) const;

    std::vector<Source> sources_;
    std::optional<std::string> current_;
    std::optional<std::string> requested_;
    int readsUntilSwitch_ = 0;
};

} // namespace platform::sim
