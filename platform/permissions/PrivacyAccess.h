#pragma once

#include <functional>
#include <mutex>
#include <string>

struct _XDisplay;
typedef struct _XDisplay Display;
typedef struct sd_bus sd_bus;

namespace platform {

// The privacy-guarded facilities the program asks about.
enum class Privacy {
    accessibility,
    postEvents,
    inputMonitoring,
    microphone,
    screenRecording,
    speechRecognition
};

enum class PrivacyState { granted, denied, notDetermined };

// What keeps a facility from being granted in this session, where the backend can tell.
enum class PrivacyObstacle { none, noAccessibilityBus };

// What the desktop in use really lets this process do, and how to ask for more.
class PrivacyAccess {
public:
    virtual ~PrivacyAccess() = default;

    // Read without asking the user; answered anew at every call.
    virtual PrivacyState state(Privacy privacy) = 0;
    // Asks the desktop for the facility; `answer` gets whether it is granted now. It may be
    // called before `request` returns or later on the main thread.
    virtual void request(Privacy privacy, std::function<void(bool granted)> answer) = 0;
    // Opens the desktop's settings for the facility, or turns it on where that is the desktop's
    // own step; false when nothing could be done.
    virtual bool openSettings(Privacy privacy) = 0;
    // Why neither a request nor the settings can grant the facility now; asks the desktop.
    virtual PrivacyObstacle obstacle(Privacy) { return PrivacyObstacle::none; }
};

// The backend of this process: the Linux one below, or what a test installed (nullptr restores).
PrivacyAccess& privacyAccess();
void installPrivacyAccess(PrivacyAccess* access);

// Linux has no privacy prompts: a facility is granted when the mechanism that the program uses
// for it is there (accessibility: the AT-SPI bus answers and applications are told to expose
// themselves; posting events: XTest; watching input: XRecord or XInput; screen capture: an X
// display; microphone: a PulseAudio or PipeWire socket; speech recognition: never). A request
// for accessibility, and opening its settings, turn it on for the session; the others only read
// the state again. No settings pane exists. Accessibility found working is not asked again until
// the session bus tells of a change of the switch or of the launcher.
class LinuxPrivacyAccess final : public PrivacyAccess {
public:
    // `display` is the X connection to ask (nullptr: no X server); by default the shared one.
    LinuxPrivacyAccess();
    explicit LinuxPrivacyAccess(Display* display);
    ~LinuxPrivacyAccess() override;
    LinuxPrivacyAccess(const LinuxPrivacyAccess&) = delete;
    LinuxPrivacyAccess& operator=(const LinuxPrivacyAccess&) = delete;

    PrivacyState state(Privacy privacy) override;
    void request(Privacy privacy, std::function<void(bool granted)> answer) override;
    bool openSettings(Privacy privacy) override;
    // Without a session bus there is no accessibility bus to turn on.
    PrivacyObstacle obstacle(Privacy privacy) override;

    // What the session bus told of the accessibility launcher.
    struct LauncherNews {
        // Accessibility worked when last asked, and no change has come since.
        bool knownWorking = false;
        // A change came while the questions were out.
        bool changed = false;
    };

private:
    Display* display() const;
    bool accessibilityWorks();
    bool askAccessibility(sd_bus* session);
    sd_bus* sessionBus();
    void dropSession();

    bool shared_;
    Display* display_ = nullptr;
    std::mutex sessionMutex_;
    sd_bus* session_ = nullptr;
    std::string sessionAddress_;
    // The launcher's changes come to `session_` once this is set.
    bool watching_ = false;
    LauncherNews news_;
};

} // namespace platform
