/*
 * Answers whether the session grants a permission and leads the user towards granting it. Each
 * case maps to a fixed row of facts, whose privacy value is passed to the platform layer for the
 * state, the request and the settings. A mark in the user defaults records that a permission was
 * once requested, and this mark decides between asking and opening the settings. Microphone and
 * speech recognition answer through a callback at some later time, while the others are expected
 * to answer during the call.
 */
#include "kit/system/SystemPermission.h"

#include "kit/diagnostics/Log.h"
#include "kit/system/MainTasks.h"
#include "kit/system/SystemTexts.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/permissions/PrivacyAccess.h"

#include <memory>

namespace orvane {
namespace {

// The views point at string literals, so a Facts value can be copied and kept freely.
struct Facts {
    // Part of the key under which the request mark is stored, and what `fromID` compares with.
    // Changing an id makes earlier marks unreachable.
    std::string_view id;
    // The English source text that `title` hands to `systemText`; it must match a key of the
    // translation table exactly to be translated.
    std::string_view title;
    platform::Privacy privacy;
};

// What the user does on Linux when the program cannot turn the facility on itself.
std::string_view stepOf(SystemPermission::Case value)
{
    using C = SystemPermission::Case;
    // There is no default branch, so the compiler can warn when a new case is added. Speech
    // recognition has no step of its own and takes the final text.
    switch (value) {
    case C::accessibility:
        return "Turn on accessibility (AT-SPI) in the system settings";
    case C::postEvents:
        return "Start the program in an X11 session with the XTEST extension";
    case C::inputMonitoring:
        return "Start the program in an X11 session with the XInput extension";
    case C::screenRecording:
        return "Start the program in an X11 session";
    case C::microphone:
        return "Start the PulseAudio or PipeWire sound server";
    case C::speechRecognition:
        break;
    }
    return "Not available on this system";
}

Facts factsOf(SystemPermission::Case value)
{
    using C = SystemPermission::Case;
    using P = platform::Privacy;
    switch (value) {
    case C::accessibility:
        return {"accessibility", "Accessibility", P::accessibility};
    case C::postEvents:
        // Shares its title with `accessibility`, so the two look the same to the user; only the id
        // tells them apart.
        return {"postEvents", "Accessibility", P::postEvents};
    case C::inputMonitoring:
        return {"inputMonitoring", "Key Monitoring", P::inputMonitoring};
    case C::microphone:
        return {"microphone", "Microphone", P::microphone};
    case C::screenRecording:
        return {"screenRecording", "Screen Recording", P::screenRecording};
    case C::speechRecognition:
        return {"speechRecognition", "Speech Recognition", P::speechRecognition};
    }
    // Reached only by a value outside the enumeration, since each named case returns above.
    return {"accessibility", "Accessibility", P::accessibility};
}

PermissionStatus statusOf(platform::PrivacyState state)
{
    switch (state) {
    case platform::PrivacyState::granted:
        return PermissionStatus::granted;
    case platform::PrivacyState::notDetermined:
        return PermissionStatus::notDetermined;
    case platform::PrivacyState::denied:
        break;
    }
    // Any state that is neither granted nor undecided counts as denied.
    return PermissionStatus::denied;
}

void logLine(const SystemPermission& permission, std::string_view what)
{
    Log::info("Разрешение «" + permission.id() + "»: " + std::string(what));
}

} // namespace

const std::array<SystemPermission, 6>& SystemPermission::allCases()
{
    static const std::array<SystemPermission, 6> all{
        accessibility, postEvents, inputMonitoring, microphone, screenRecording, speechRecognition};
    return all;
}

// Matches the whole id, case included; an unknown or empty id gives nullopt.
std::optional<SystemPermission> SystemPermission::fromID(std::string_view id)
{
    for (const SystemPermission& permission : allCases())
        if (permission.id() == id)
            return permission;
    return std::nullopt;
}

std::string SystemPermission::id() const { return std::string(factsOf(case_).id); }

std::string SystemPermission::title() const { return systemText(factsOf(case_).title); }

PermissionStatus SystemPermission::status() const
{
    PermissionStatus status = statusOf(platform::privacyAccess().state(factsOf(case_).privacy));
    // Only permissions that wait for the user's answer can be undecided.
    if (status == PermissionStatus::notDetermined && !waitsForAnswer())
        return PermissionStatus::denied;
    return status;
}

bool SystemPermission::wasRequested() const { return platform::userDefaults().boolValue(requestedKey()); }

void SystemPermission::markRequested() const { platform::userDefaults().setBool(requestedKey(), true); }

// For a permission that answers at once, `done` runs before this returns, so callers must not rely
// on code after the call having run first.
void SystemPermission::request(std::function<void(bool granted)> done) const
{
    // Marked before asking, so `wasRequested` is already true when `done` runs.
    markRequested();
    logLine(*this, "запрос");
    if (waitsForAnswer()) {
        // The wrapper accepts an empty `done`, which would throw if it were called directly.
        platform::privacyAccess().request(factsOf(case_).privacy, [done = std::move(done)](bool granted) {
            if (done)
                done(granted);
        });
        return;
    }
    bool granted = requestWithoutWaiting();
    if (done)
        done(granted);
}

bool SystemPermission::requestWithoutWaiting() const
{
    markRequested();
    // A permission that waits for the user is not asked here; only its present state is reported.
    if (waitsForAnswer())
        return isGranted();
    // These requests answer at once; an answer that comes later is not waited for.
    auto answer = std::make_shared<std::optional<bool>>();
    // The answer is shared with the callback because that may run after this function has
    // returned; a reference to a local would then dangle.
    platform::privacyAccess().request(factsOf(case_).privacy, [answer](bool granted) { *answer = granted; });
    // With no answer during the call, the current status stands in for it.
    return answer->value_or(isGranted());
}

bool SystemPermission::openSettings() const
{
    // The first visit for a permission that is neither granted nor ever requested makes the
    // request first. That sets the mark, so later visits go straight to the settings. The settings
    // open whatever the request returned.
    if (status() != PermissionStatus::granted && !wasRequested() && !waitsForAnswer())
        requestWithoutWaiting();
    logLine(*this, "открываю настройки системы");
    return platform::privacyAccess().openSettings(factsOf(case_).privacy);
}

std::string SystemPermission::settingsStep() const
{
    if (isUnavailable())
        return systemText("This session has no accessibility bus: the permission cannot be granted now");
    return systemText(stepOf(case_));
}

bool SystemPermission::isUnavailable() const
{
    return platform::privacyAccess().obstacle(factsOf(case_).privacy) != platform::PrivacyObstacle::none;
}

// `done` runs once on every path. For a refused `postEvents` never asked before: the request
// returns false, 1.5 s pass, the status is read again, the settings open if it is still missing,
// and then `done` runs.
void SystemPermission::requestOrOpenSettings(std::function<void()> done) const
{
    auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    PermissionStatus current = status();
    if (current == PermissionStatus::granted) {
        finish();
        return;
    }
    // A denied permission without the mark goes on to the request below, as does an undecided one
    // even if it was requested before.
    if (current == PermissionStatus::denied && wasRequested()) {
        openSettings();
        finish();
        return;
    }
    // The callbacks hold a copy, since they may run after the object this was called on is gone.
    SystemPermission permission = *this;
    request([permission, finish](bool granted) {
        // When the user has just answered no, the settings are not opened on top of that answer.
        if (granted || permission.waitsForAnswer()) {
            finish();
            return;
        }
        runAfter(kSettingsDelay, [permission, finish] {
            // Read again because the permission may have been granted during the delay.
            if (!permission.isGranted())
                permission.openSettings();
            finish();
        });
    });
}

} // namespace orvane
