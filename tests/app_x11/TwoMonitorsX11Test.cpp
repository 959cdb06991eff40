#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "platform/keys/KeyCodes.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/LexoraSession.h"
#include "tests/app_x11/X11Desktop.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>

namespace {

// Far beyond a start on a loaded machine.
constexpr double kStartSeconds = 60;
// The root's colour: nothing the program draws has it, so a pixel of it inside a window is one
// the window left out.
constexpr uint32_t kRoot = 0xFF00FF;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(const Box& other) const
    {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width
            && other.y + other.height <= y + height;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
}

// One X screen of 3840 x 1200 declared as two monitors of 1920 x 1200 side by side, the first
// primary, with openbox. The monitors are declared by the server's own client, which lives as
// long as the server: they vanish with the client that declared them.
class TwoMonitors {
public:
    static constexpr Box kFirst{0, 0, 1920, 1200};
    static constexpr Box kSecond{1920, 0, 1920, 1200};

    TwoMonitors()
        : server_({"-screen", "0", "3840x1200x24"})
    {
        Display* display = server_.display();
        if (!display) {
            missing_ = "Xvfb is not available";
            return;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor)
            || major * 100 + minor < 105) {
            missing_ = "Xvfb has no RandR 1.5 monitors";
            return;
        }
        Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        int index = 0;
        for (const Box& box : {kFirst, kSecond}) {
            // The first takes the server's one output, whose own monitor then goes.
            bool first = index == 0;
            XRRMonitorInfo* monitor = XRRAllocateMonitor(display, first && resources->noutput > 0 ? 1 : 0);
            monitor->name = XInternAtom(display, ("Monitor" + std::to_string(++index)).c_str(), False);
            monitor->primary = first;
            monitor->x = box.x;
            monitor->y = box.y;
            monitor->width = box.width;
            monitor->height = box.height;
            monitor->mwidth = 518;
            monitor->mheight = 324;
            if (monitor->noutput > 0)
                monitor->outputs[0] = resources->outputs[0];
            XRRSetMonitor(display, root, monitor);
            XRRFreeMonitors(monitor);
        }
        XRRFreeScreenResources(resources);
        int count = 0;
        XRRFreeMonitors(XRRGetMonitors(display, root, True, &count));
        if (count != 2) {
            missing_ = "Xvfb did not take the two monitors";
            return;
        }
        XSetWindowBackground(display, root, kRoot);
        XClearWindow(display, root);
        XSync(display, False);
        bool up = false;
        std::tie(manager_, up) = test::startWindowManager(server_.name());
        if (!up)
            missing_ = "openbox did not start";
    }

    ~TwoMonitors()
    {
        if (manager_ > 0) {
            ::kill(manager_, SIGTERM);
            ::waitpid(manager_, nullptr, 0);
        }
    }

    bool isReady() const { return missing_.empty(); }
    const std::string& missing() const { return missing_; }
    Display* display() const { return server_.display(); }
    const std::string& name() const { return server_.name(); }

    // The X resources, as a desktop's settings daemon or xrdb sets them.
    void setResources(const std::string& resources)
    {
        XChangeProperty(display(), DefaultRootWindow(display()), XA_RESOURCE_MANAGER, XA_STRING, 8,
            PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        XSync(display(), False);
    }

    // A top-level window's client area in root coordinates.
    Box clientArea(Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display(), window, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }

    // The window with the frame the window manager put around it, once it has told the frame.
    std::optional<Box> frame(Window window) const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display(), window, XInternAtom(display(), "_NET_FRAME_EXTENTS", False), 0, 4,
            False, XA_CARDINAL, &type, &format, &count, &after, &data);
        std::optional<Box> box;
        if (data && count == 4) {
            auto* extents = reinterpret_cast<unsigned long*>(data);
            Box content = clientArea(window);
            box = Box{content.x - int(extents[0]), content.y - int(extents[2]),
                content.width + int(extents[0] + extents[1]), content.height + int(extents[2] + extents[3])};
        }
        if (data)
            XFree(data);
        return box;
    }

private:
    test::XvfbServer server_;
    pid_t manager_ = -1;
    std::string missing_;
};

// The real program on the two monitors, with the scale settings of `environment`.
class TwoMonitorsX11 : public ::testing::Test {
protected:
    void start(const test::Environment& scale)
    {
        LEXORA_REQUIRE(monitors_.isReady(), monitors_.missing());
        LEXORA_REQUIRE(desktop_.isReady(), desktop_.missing());
        // The model that needs no key: no first window opens.
        desktop_.prepareDatabase([](lexora::Storage& storage) {
            lexora::SettingsStore(storage).model.set(lexora::SettingsStore::kOnDeviceModelID);
        });
        service_.on("GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
        environment_ = scale;
        environment_.emplace_back("DISPLAY", monitors_.name());
        program_ = std::make_unique<test::LexoraProcess>(
            desktop_, service_.url(), std::vector<std::string>{}, environment_);
        ASSERT_TRUE(test::spinUntil([&] { return test::hasStarted(desktop_); }, kStartSeconds))
            << program_->output() << test::programLog(desktop_);
    }

    // The program's window that is active within the deadline, else 0.
    Window activeWindow()
    {
        Window window = 0;
        test::spinUntil(
            [&] { return (window = test::activeWindowOf(monitors_.display(), program_->pid())) != 0; }, 30);
        return window;
    }

    TwoMonitors monitors_;
    test::LexoraDesktop desktop_;
    test::LoopbackServer service_;
    test::Environment environment_;
    std::unique_ptr<test::LexoraProcess> program_;
};

struct PanelCase {
    const char* factors;
    // The second monitor's scale.
    int scale;
};

void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.factors; }

class TwoMonitorsPanelX11 : public TwoMonitorsX11, public ::testing::WithParamInterface<PanelCase> { };

} // namespace

// Opened with the mouse on the second monitor, whose scale differs from the first's, the panel's
// window lies on that monitor at its scale and its whole card is drawn: the search field at the
// top left, the footer at the bottom right.
TEST_P(TwoMonitorsPanelX11, OnTheSecondMonitorTheWholeCardIsDrawn)
{
    start({{"QT_SCREEN_SCALE_FACTORS", GetParam().factors}});
    if (HasFatalFailure() || IsSkipped())
        return;
    Display* display = monitors_.display();
    test::XvfbKeyboard keyboard(display);
    LEXORA_REQUIRE(keyboard.isAvailable(), "Xvfb has no keyboard device of its own");
    XTestFakeMotionEvent(display, DefaultScreen(display), 2880, 600, CurrentTime);
    constexpr int64_t kRightAlt = 61;
    unsigned int key = *platform::KeyCodes::xKeycode(kRightAlt);
    keyboard.key(key, true);
    keyboard.key(key, false);
    Window panel = activeWindow();
    ASSERT_NE(panel, 0u) << "the panel did not open\n" << program_->output();

    const int scale = GetParam().scale;
    Box window = monitors_.clientArea(panel);
    EXPECT_EQ(window.width, 620 * scale);
    EXPECT_EQ(window.height, 560 * scale);
    const int band = 50 * scale;
    Box card{window.x + band, window.y + band, window.width - 2 * band, window.height - 2 * band};
    EXPECT_TRUE(TwoMonitors::kSecond.contains(card)) << card;
    // Inside each rounded corner of the card, and its middle.
    const int inset = (50 + 20) * scale;
    std::vector<std::pair<int, int>> points{{window.x + inset, window.y + inset},
        {window.x + window.width - inset, window.y + inset},
        {window.x + inset, window.y + window.height - inset},
        {window.x + window.width - inset, window.y + window.height - inset},
        {window.x + window.width / 2, window.y + window.height / 2}};
    auto leftOut = [&] {
        std::ostringstream out;
        for (auto [x, y] : points)
            if (test::rootPixel(display, x, y) == kRoot)
                out << " " << x - window.x << "," << y - window.y;
        return out.str();
    };
    EXPECT_TRUE(test::spinUntil([&] { return leftOut().empty(); }, 30))
        << "not drawn at (in the window):" << leftOut();
}

INSTANTIATE_TEST_SUITE_P(MixedScales, TwoMonitorsPanelX11,
    ::testing::Values(PanelCase{"1;2", 2}, PanelCase{"2;1", 1}),
    [](const auto& info) { return info.param.scale == 2 ? "SecondAtTwice" : "FirstAtTwice"; });

namespace {

struct SettingsCase {
    const char* name;
    // What makes the first monitor's scale 2: a variable of the program's, or else the X
    // resources' font resolution.
    test::Environment scale;
    // The frame the window had at scale 1, in the user defaults; none for a first opening.
    std::optional<std::array<int, 4>> savedFrame;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

class TwoMonitorsSettingsX11 : public TwoMonitorsX11, public ::testing::WithParamInterface<SettingsCase> { };

} // namespace

// At twice the scale the first monitor is 960 x 600 in the program's units, smaller than the
// settings window: it opens shrunk to fit, its title bar and all, on that monitor; also from the
// frame saved at scale 1, which would now reach below the screen and onto the second monitor.
TEST_P(TwoMonitorsSettingsX11, AtTwiceTheScaleTheWindowOpensWhollyOnOneMonitor)
{
    if (const auto& saved = GetParam().savedFrame) {
        std::filesystem::create_directories(desktop_.home() / "config" / "Lexora");
        std::ofstream(desktop_.home() / "config" / "Lexora" / "defaults.json")
            << R"({"orvanekit.windowFrame.Settings":[)" << (*saved)[0] << "," << (*saved)[1] << ","
            << (*saved)[2] << "," << (*saved)[3] << "]}";
    }
    if (GetParam().scale.empty())
        monitors_.setResources("Xft.dpi:\t192\n");
    start(GetParam().scale);
    if (HasFatalFailure() || IsSkipped())
        return;
    // A second start opens the running copy's settings.
    test::LexoraProcess second(desktop_, service_.url(), {}, environment_);
    ASSERT_TRUE(second.waitForExit(kStartSeconds)) << second.output();
    Window settings = activeWindow();
    ASSERT_NE(settings, 0u) << "the settings did not open\n" << program_->output();

    auto onAMonitor = [&] {
        std::optional<Box> frame = monitors_.frame(settings);
        return frame && (TwoMonitors::kFirst.contains(*frame) || TwoMonitors::kSecond.contains(*frame));
    };
    EXPECT_TRUE(test::spinUntil(onAMonitor, 30))
        << monitors_.frame(settings).value_or(Box{}) << " with its frame, " << monitors_.clientArea(settings)
        << " without";
}

INSTANTIATE_TEST_SUITE_P(Frames, TwoMonitorsSettingsX11,
    ::testing::Values(SettingsCase{"FirstOpening", {{"QT_SCALE_FACTOR", "2"}}, std::nullopt},
        SettingsCase{"SavedAtScaleOne", {{"QT_SCALE_FACTOR", "2"}}, std::array<int, 4>{510, 309, 900, 620}},
        SettingsCase{"FirstOpeningAtTheFontResolution", {}, std::nullopt},
        SettingsCase{
            "FirstOpeningBesideAMonitorAtScaleOne", {{"QT_SCREEN_SCALE_FACTORS", "2;1"}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
