#include "platform/permissions/PrivacyAccess.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <systemd/sd-bus.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {
namespace {

PrivacyAccess*& installed()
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

// The accessibility bus answers when the session bus knows its address and a connection to
// that address starts.
bool accessibilityBusAnswers()
{
    constexpr uint64_t kCallTimeoutUsec = 500'000;
    sd_bus* session = nullptr;
    if (sd_bus_open_user(&session) < 0)
        return false;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::string address;
    if (sd_bus_message_new_method_call(
            session, &call, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")
            >= 0
        && sd_bus_call(session, call, kCallTimeoutUsec, &error, &reply) >= 0) {
        const char* text = nullptr;
        if (sd_bus_message_read(reply, "s", &text) >= 0 && text)
            address = text;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_unref(session);
    if (address.empty())
        return false;

    sd_bus* accessibility = nullptr;
    bool started = sd_bus_new(&accessibility) >= 0 && sd_bus_set_address(accessibility, address.c_str()) >= 0
        && sd_bus_set_bus_client(accessibility, 1) >= 0 && sd_bus_start(accessibility) >= 0;
    sd_bus_unref(accessibility);
    return started;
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
    if (PrivacyAccess* access = installed())
        return *access;
    static LinuxPrivacyAccess backend;
    return backend;
}

void installPrivacyAccess(PrivacyAccess* access) { installed() = access; }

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
        return stateOf(accessibilityBusAnswers());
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
    answer(state(privacy) == PrivacyState::granted);
}

bool LinuxPrivacyAccess::openSettings(Privacy) { return false; }

} // namespace platform
