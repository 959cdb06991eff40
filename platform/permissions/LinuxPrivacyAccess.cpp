#include "platform/permissions/PrivacyAccess.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {
namespace {

PrivacyAccess*& installedPrivacyAccess()
{
    static PrivacyAccess* access = nullptr;
    return access;
}

PrivacyState stateOf(bool granted) { return granted ? PrivacyState::granted : PrivacyState::denied; }

bool hasExtension(Display* display, const char* name)
{
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error) != 0;
}

constexpr uint64_t kCallTimeoutUsec = 500'000;

// The session bus with a short call time-out; nullptr without one.
sd_bus* openSession()
{
    sd_bus* session = nullptr;
    if (sd_bus_open_user(&session) < 0)
        return nullptr;
    sd_bus_set_method_call_timeout(session, kCallTimeoutUsec);
    return session;
}

// What the accessibility launcher answers: the bus's address, and whether applications are told
// to expose their widgets (org.a11y.Status.IsEnabled: Qt and Chromium read it at start and on
// change).
struct LauncherAnswers {
    int pending = 2;
    bool failed = false;
    std::string address;
    bool enabled = false;
};

int onAddress(sd_bus_message* reply, void* data, sd_bus_error*)
{
    auto& answers = *static_cast<LauncherAnswers*>(data);
    --answers.pending;
    const char* text = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "s", &text) < 0 || !text)
        answers.failed = true;
    else
        answers.address = text;
    return 0;
}

int onEnabled(sd_bus_message* reply, void* data, sd_bus_error*)
{
    auto& answers = *static_cast<LauncherAnswers*>(data);
    --answers.pending;
    int enabled = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_enter_container(reply, 'v', "b") < 0
        || sd_bus_message_read(reply, "b", &enabled) < 0)
        answers.failed = true;
    else
        answers.enabled = enabled;
    return 0;
}

// Whether a connection to the accessibility bus at `address` starts.
bool accessibilityBusStarts(const std::string& address)
{
    sd_bus* accessibility = nullptr;
    bool started = sd_bus_new(&accessibility) >= 0 && sd_bus_set_address(accessibility, address.c_str()) >= 0
        && sd_bus_set_bus_client(accessibility, 1) >= 0 && sd_bus_start(accessibility) >= 0;
    sd_bus_unref(accessibility);
    return started;
}

// Turns accessibility on for the session, as a screen reader does; whether the bus took it.
bool enableAccessibility()
{
    sd_bus* session = openSession();
    if (!session)
        return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int set = sd_bus_set_property(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "IsEnabled", &error, "b", 1);
    sd_bus_error_free(&error);
    sd_bus_unref(session);
    return set >= 0;
}

// The launcher's switch changed, or the launcher came or went.
int onLauncherChanged(sd_bus_message*, void* news, sd_bus_error*)
{
    auto& told = *static_cast<LinuxPrivacyAccess::LauncherNews*>(news);
    told.knownWorking = false;
    told.changed = true;
    return 0;
}

bool audioServerRuns()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    std::filesystem::path dir(runtime);
    std::error_code ec;
    return std::filesystem::exists(dir / "pulse" / "native", ec)
        || std::filesystem::exists(dir / "pipewire-0", ec);
}

} // namespace

PrivacyAccess& privacyAccess()
{
    if (PrivacyAccess* access = installedPrivacyAccess())
        return *access;
    static LinuxPrivacyAccess backend;
    return backend;
}

void installPrivacyAccess(PrivacyAccess* access) { installedPrivacyAccess() = access; }

LinuxPrivacyAccess::LinuxPrivacyAccess()
    : shared_(true)
{
}

LinuxPrivacyAccess::LinuxPrivacyAccess(Display* display)
    : shared_(false)
    , display_(display)
{
}

Display* LinuxPrivacyAccess::display() const { return shared_ ? sharedX11Display() : display_; }

LinuxPrivacyAccess::~LinuxPrivacyAccess() { sd_bus_unref(session_); }

void LinuxPrivacyAccess::dropSession()
{
    // The matches go with the connection.
    sd_bus_unref(session_);
    session_ = nullptr;
    watching_ = false;
    news_.knownWorking = false;
}

// The session bus stays open between questions: the panel asks at every hotkey, and a connection
// costs more than both questions. It is opened again when it broke or the session changed.
sd_bus* LinuxPrivacyAccess::sessionBus()
{
    const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string address = variable ? variable : "";
    if (session_ && (address != sessionAddress_ || sd_bus_is_open(session_) <= 0))
        dropSession();
    if (!session_) {
        session_ = openSession();
        sessionAddress_ = address;
    }
    return session_;
}

// Accessibility works when the session bus knows the accessibility bus's address, a connection
// to that address starts, and applications are told to expose themselves. An answer that it
// works is kept while the launcher says nothing: asking takes the launcher's process a wake-up
// at every hotkey. Its switch turned off, or the launcher gone or replaced, counts at the next
// question; an answer that it does not work is never kept.
bool LinuxPrivacyAccess::accessibilityWorks()
{
    std::lock_guard lock(sessionMutex_);
    sd_bus* session = sessionBus();
    if (!session)
        return false;
    // The launcher's signals that came since the last question, read without waiting.
    int processed = 0;
    while ((processed = sd_bus_process(session, nullptr)) > 0) { }
    if (processed < 0) {
        dropSession();
        session = sessionBus();
        if (!session)
            return false;
    }
    if (news_.knownWorking)
        return true;
    // Set up before the questions go out, on the same connection: a change after the answer
    // comes as a signal.
    if (!watching_) {
        watching_ = sd_bus_add_match_async(session, nullptr,
                        "type='signal',path='/org/a11y/bus',interface='org.freedesktop.DBus.Properties',"
                        "member='PropertiesChanged',arg0='org.a11y.Status'",
                        onLauncherChanged, nullptr, &news_)
                >= 0
            && sd_bus_add_match_async(session, nullptr,
                   "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                   "member='NameOwnerChanged',arg0='org.a11y.Bus'",
                   onLauncherChanged, nullptr, &news_)
                >= 0;
    }
    // A change that comes while the questions are out may postdate their answers.
    news_.changed = false;
    bool works = askAccessibility(session);
    news_.knownWorking = works && watching_ && !news_.changed && session_ == session;
    return works;
}

bool LinuxPrivacyAccess::askAccessibility(sd_bus* session)
{
    // Both questions go out at once, and their answers are waited for together.
    LauncherAnswers answers;
    sd_bus_slot* addressCall = nullptr;
    sd_bus_slot* enabledCall = nullptr;
    bool sent = sd_bus_call_method_async(session, &addressCall, "org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus", "GetAddress", onAddress, &answers, "")
            >= 0
        && sd_bus_call_method_async(session, &enabledCall, "org.a11y.Bus", "/org/a11y/bus",
               "org.freedesktop.DBus.Properties", "Get", onEnabled, &answers, "ss", "org.a11y.Status",
               "IsEnabled")
            >= 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kCallTimeoutUsec);
    bool broken = !sent;
    while (sent && answers.pending > 0) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        int processed = sd_bus_process(session, nullptr);
        if (processed < 0) {
            broken = true;
            break;
        }
        if (processed == 0 && sd_bus_wait(session, uint64_t(left.count())) < 0) {
            broken = true;
            break;
        }
    }
    // Unanswered calls are forgotten with their slots.
    sd_bus_slot_unref(addressCall);
    sd_bus_slot_unref(enabledCall);
    if (broken)
        dropSession();
    if (answers.pending > 0 || answers.failed || answers.address.empty() || !answers.enabled)
        return false;
    return accessibilityBusStarts(answers.address);
}

PrivacyState LinuxPrivacyAccess::state(Privacy privacy)
{
    switch (privacy) {
    case Privacy::accessibility:
        return stateOf(accessibilityWorks());
    case Privacy::postEvents:
        return stateOf(hasExtension(display(), "XTEST"));
    case Privacy::inputMonitoring:
        return stateOf(hasExtension(display(), "RECORD") || hasExtension(display(), "XInputExtension"));
    case Privacy::screenRecording:
        return stateOf(display() != nullptr);
    case Privacy::microphone:
        return stateOf(audioServerRuns());
    case Privacy::speechRecognition:
        return PrivacyState::denied;
    }
    return PrivacyState::denied;
}

void LinuxPrivacyAccess::request(Privacy privacy, std::function<void(bool granted)> answer)
{
    if (privacy == Privacy::accessibility) {
        enableAccessibility();
        // The launcher's signal of the change may still be on its way.
        std::lock_guard lock(sessionMutex_);
        news_.knownWorking = false;
    }
    answer(state(privacy) == PrivacyState::granted);
}

PrivacyObstacle LinuxPrivacyAccess::obstacle(Privacy privacy)
{
    if (privacy != Privacy::accessibility)
        return PrivacyObstacle::none;
    std::lock_guard lock(sessionMutex_);
    return sessionBus() ? PrivacyObstacle::none : PrivacyObstacle::noAccessibilityBus;
}

bool LinuxPrivacyAccess::openSettings(Privacy privacy)
{
    // No desktop has a privacy pane for these: the session's accessibility switch is the one
    // thing to turn on.
    return privacy == Privacy::accessibility && enableAccessibility();
}

} // namespace platform
