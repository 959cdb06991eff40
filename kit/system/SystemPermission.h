#pragma once

#include <array>
#include <chrono>
#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

enum class PermissionStatus { granted, denied, notDetermined };

// A privacy permission the program may need. Main thread.
class SystemPermission {
public:
    enum class Case {
        accessibility,
        postEvents,
        inputMonitoring,
        microphone,
        screenRecording,
        speechRecognition
    };

    static const SystemPermission accessibility;
    static const SystemPermission postEvents;
    static const SystemPermission inputMonitoring;
    static const SystemPermission microphone;
    static const SystemPermission screenRecording;
    static const SystemPermission speechRecognition;
    static const std::array<SystemPermission, 6>& allCases();
    static std::optional<SystemPermission> fromID(std::string_view id);

    constexpr explicit SystemPermission(Case value)
        : case_(value)
    {
    }
    Case value() const { return case_; }
    auto operator<=>(const SystemPermission&) const = default;

    std::string id() const;
    // Localised.
    std::string title() const;
    // Live, read anew at each call.
    PermissionStatus status() const;
    bool isGranted() const { return status() == PermissionStatus::granted; }
    bool wasRequested() const;
    void markRequested() const;

    // Asks for the permission; `done` gets whether it is granted. Microphone and speech
    // recognition wait for the user's answer; the others answer at once.
    void request(std::function<void(bool granted)> done) const;
    // Opens the desktop's settings for the permission, or turns it on where the desktop has
    // none (accessibility on Linux); false when nothing could be done.
    bool openSettings() const;
    // Localised: what the user does when `openSettings` could do nothing, or why nothing can
    // grant the permission in this session (asks the desktop).
    std::string settingsStep() const;
    // Whether the desktop says that nothing can grant the permission in this session.
    bool isUnavailable() const;
    // Asks when never asked (or undecided), else opens the settings; after a refused request of
    // a permission that answers at once, waits 1.5 s and opens the settings if still missing.
    void requestOrOpenSettings(std::function<void()> done = {}) const;

    static constexpr auto kSettingsDelay = std::chrono::milliseconds(1500);
    static constexpr std::string_view kRequestedKeyPrefix = "orvanekit.permission.requested.";

private:
    std::string requestedKey() const { return std::string(kRequestedKeyPrefix) + id(); }
    bool requestWithoutWaiting() const;
    bool waitsForAnswer() const { return case_ == Case::microphone || case_ == Case::speechRecognition; }

    Case case_;
};

inline constexpr SystemPermission SystemPermission::accessibility{Case::accessibility};
inline constexpr SystemPermission SystemPermission::postEvents{Case::postEvents};
inline constexpr SystemPermission SystemPermission::inputMonitoring{Case::inputMonitoring};
inline constexpr SystemPermission SystemPermission::microphone{Case::microphone};
inline constexpr SystemPermission SystemPermission::screenRecording{Case::screenRecording};
inline constexpr SystemPermission SystemPermission::speechRecognition{Case::speechRecognition};

} // namespace orvane
