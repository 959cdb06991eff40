#pragma once

#include "app/switcher/SwitcherEngine.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The given percentile of per-iteration timings, in their unit.
inline double percentile(std::vector<double> timings, size_t percent)
{
    if (timings.empty())
        return 0;
    std::sort(timings.begin(), timings.end());
    return timings[std::min(timings.size() - 1, timings.size() * percent / 100)];
}

// Sleeps in the main loop between its events, as the program does, until `done` holds; false
// after 5 s. Spinning would take the CPU from the input thread and the server, which share the
// bench's scheduling group, and the timings would measure that.
inline bool sleepUntil(const std::function<bool()>& done)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(5000);
    while (!done()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The switcher engine's owner with the default settings and rules, never paused nor secure.
class SwitcherOwner final : public lexora::SwitcherEngine::Owner {
public:
    const lexora::SwitcherSettings& settings() const override { return settings_; }
    const lexora::LayoutRules& rules() const override { return rules_; }
    const std::optional<std::chrono::system_clock::time_point>& pausedUntil() const override
    {
        return paused_;
    }
    const std::optional<std::string>& secureInputOwner() const override { return secure_; }
    void updateSecureInput() override { }
    void reportProblem(const std::string&) override { }
    void clearLastCorrection() override { }
    void recordCorrection(const std::string&, const std::string&) override { }
    void noteUndo(const std::string&) override { }

private:
    lexora::SwitcherSettings settings_;
    lexora::LayoutRules rules_;
    std::optional<std::chrono::system_clock::time_point> paused_;
    std::optional<std::string> secure_;
};

} // namespace bench
