#include "app/stores/Storage.h"
#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/X11SwitcherTap.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbServer.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

using namespace lexora;

namespace {

// The engine's owner, keeping the problems it is told.
class Owner final : public SwitcherEngine::Owner {
public:
    const SwitcherSettings& settings() const override { return settings_; }
    const LayoutRules& rules() const override { return rules_; }
    const std::optional<std::chrono::system_clock::time_point>& pausedUntil() const override { return pausedUntil_; }
    const std::optional<std::string>& secureInputOwner() const override { return secureInputOwner_; }
    void updateSecureInput() override { }
    void reportProblem(const std::string& text) override { problems.push_back(text); }
    void clearLastCorrection() override { }
    void recordCorrection(const std::string&, const std::string&) override { }
    void noteUndo(const std::string&) override { }

    std::vector<std::string> problems;

private:
    SwitcherSettings settings_;
    LayoutRules rules_;
    std::optional<std::chrono::system_clock::time_point> pausedUntil_;
    std::optional<std::string> secureInputOwner_;
};

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

// The real program, its switcher left on, on a server without XTest: it cannot play keys back,
// so it keeps running and says the switcher has no keyboard access.
TEST(SwitcherAccessX11, OnAServerWithoutXTestTheProgramReportsNoKeyboardAccess)
{
    test::XvfbServer server({"-extension", "XTEST"});
    LEXORA_REQUIRE(server.display(), "Xvfb is not available");
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase([](Storage& storage) { storage.saveSetting(SwitcherModule::kEnabledKey, "1"); });
    test::LoopbackServer service;
    test::LexoraProcess program(desktop, service.url(), {}, {{"DISPLAY", server.name()}});

    const auto log = desktop.home() / "state" / "Lexora" / "lexora.log";
    EXPECT_TRUE(test::spinUntil(
        [&] { return fileText(log).find(X11SwitcherTap::kNoTapNote) != std::string::npos; }, 60))
        << fileText(log) << "\n"
        << program.output();
    EXPECT_FALSE(program.waitForExit(0)) << program.output();
}

// The X server goes away under a running switcher: the engine tells its owner that the keyboard
// is out of reach, and the input thread on the dead connection can still be ended.
TEST(SwitcherAccessX11, AServerThatGoesAwayTakesTheKeyboardAccessWithIt)
{
    test::XvfbServer server;
    LEXORA_REQUIRE(server.display(), "Xvfb is not available");
    platform::ExpectedEventQueue expected;
    std::unique_ptr<platform::X11InputThread> input
        = platform::X11InputThread::start(server.name(), expected);
    ASSERT_TRUE(input);
    Owner owner;
    auto engine = std::make_unique<SwitcherEngine>(owner, nullptr, std::make_unique<X11SwitcherTap>(*input));
    ASSERT_TRUE(engine->start());

    server.kill();
    EXPECT_TRUE(test::spinUntil([&] { return !owner.problems.empty(); }, 10)) << "the loss was not told";
    EXPECT_EQ(owner.problems, std::vector<std::string>{SwitcherModule::kAccessProblem});
    EXPECT_FALSE(input->isListening());

    engine.reset();
    // Ended on a thread of its own: if that never returns, the test says so instead of hanging.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread([ended, input = std::move(input)]() mutable {
        input.reset();
        *ended = true;
    }).detach();
    EXPECT_TRUE(test::spinUntil([&] { return ended->load(); }, 10)) << "the input thread did not end";
}
