/*
 * Answers privacy questions from maps that its user fills in, with a missing entry read as denied
 * or as no obstacle. A request is logged first, then either answered before it returns or queued,
 * and one verdict later settles the whole queue. Grants made on either path go into the same map
 * that later reads consult.
 */
#pragma once

#include "platform/permissions/PrivacyAccess.h"

#include <map>
#include <vector>

namespace platform::sim {

// Privacy states that a test sets. A request records itself and answers at once with
// `answerOnRequest` (and may grant), or is held until `answerPending`.
class SimPrivacyAccess final : public PrivacyAccess {
public:
    PrivacyState state(Privacy privacy) override
    {
        ++reads[privacy];
        auto it = states.find(privacy);
        return it == states.end() ? PrivacyState::denied : it->second;
    }

    void request(Privacy privacy, std::function<void(bool granted)> answer) override
    {
        requests.push_back(privacy);
        if (holdAnswers) {
            pending.push_back({privacy, std::move(answer)});
            return;
        }
        if (grantOnRequest)
            states[privacy] = PrivacyState::granted;
        // The answer goes through `state`, so a request answered at once also adds one to `reads`
        // for its facility; a held one does not.
        answer(state(privacy) == PrivacyState::granted);
    }

    bool openSettings(Privacy privacy) override
    {
        openedSettings.push_back(privacy);
        return hasSettings;
    }

    PrivacyObstacle obstacle(Privacy privacy) override
    {
        auto it = obstacles.find(privacy);
        return it == obstacles.end() ? PrivacyObstacle::none : it->second;
    }

    // Answers every held request with `granted`.
    void answerPending(bool granted)
    {
        // The queue is emptied before any answer runs: an answer that makes another held request
        // adds it to the fresh queue for the next call, and does not disturb this loop.
        auto held = std::move(pending);
        pending.clear();
        for (auto& [privacy, answer] : held) {
            if (granted)
                states[privacy] = PrivacyState::granted;
            answer(granted);
        }
    }

    std::map<Privacy, PrivacyState> states;
    std::map<Privacy, int> reads;
    std::map<Privacy, PrivacyObstacle> obstacles;
    std::vector<Privacy> requests;
    std::vector<Privacy> openedSettings;
    bool grantOnRequest = false;
    bool holdAnswers = false;
    bool hasSettings = true;

private:
    struct Pending {
        Privacy privacy;
        std::function<void(bool)> answer;
    };
    std::vector<Pending> pending;
};

} // namespace platform::sim
