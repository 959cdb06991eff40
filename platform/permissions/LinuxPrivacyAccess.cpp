#include "platform/permissions/PrivacyAccess.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <systemd/sd-bus.h>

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

// Applications expose their widgets only while org.a11y.Status.IsEnabled is true: Qt and
// Chromium read it at start and on change.
bool accessibilityEnabled(sd_bus* session)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int enabled = 0;
    int read = sd_bus_get_property_trivial(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "IsEnabled", &error, 'b', &enabled);
    sd_bus_error_free(&error);
    return read >= 0 && enabled;
}

// Accessibility works when the session bus knows the accessibility bus's address, a connection
// to that address starts, and applications are told to expose themselves.
bool accessibilityWorks()
{
    sd_bus* session = openSession();
    if (!session)
        return false;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::string address;
    if (sd_bus_call_method(
            session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", &error, &reply, "")
        >= 0) {
        const char* text = nullptr;
        if (sd_bus_message_read(reply, "s", &text) >= 0 && text)
            address = text;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    bool enabled = !address.empty() && accessibilityEnabled(session);
    sd_bus_unref(session);
    if (!enabled)
        return false;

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
    if (privacy == Privacy::accessibility)
        enableAccessibility();
    answer(state(privacy) == PrivacyState::granted);
}

bool LinuxPrivacyAccess::openSettings(Privacy privacy)
{
    // No desktop has a privacy pane for these: the session's accessibility switch is the one
    // thing to turn on.
    return privacy == Privacy::accessibility && enableAccessibility();
}

} // namespace platform
