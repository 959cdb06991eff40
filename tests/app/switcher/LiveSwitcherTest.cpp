/*
 * Checks that LiveSwitcher builds its LayoutFixer on request and hands out the same object until
 * something it depends on changes. The fixture supplies the snippet keywords and layouts as
 * callbacks, so a test can edit the keyword list in place, while changed module settings are
 * followed by dropFixer().
 */
#include "app/switcher/LiveSwitcher.h"

#include "app/switcher/SimSwitcherTap.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;

namespace {

class LiveSwitcherTest : public test::MainLoopTest {
protected:
    LiveSwitcherTest()
    {
        LiveSwitcher::Services services;
        services.tap
            = std::make_unique<SimSwitcherTap>(bus, [this](const platform::InputEvent& e) { bus.emit(e); });
        services.snippetKeywords = [this] { return keywords; };
        services.layouts = [] { return std::vector<KeyLayout>{B::russian(), B::us()}; };
        live = std::make_unique<LiveSwitcher>(module, std::move(services));
    }

    // Declared before live, which is built over the bus and the module and so has to be destroyed
    // before them.
    platform::sim::SimInputEventSource bus;
    SwitcherModule module{SwitcherModule::Services{}};
    std::vector<std::string> keywords = {";адрес"};
    std::unique_ptr<LiveSwitcher> live;
};

} // namespace

TEST_F(LiveSwitcherTest, BuildsTheFixerOnceUntilTheSnippetKeywordsOrTheStateChange)
{
    const LayoutFixer* first = &live->makeFixer();
    // The service lists Russian first, yet the pair comes out with US first.
    EXPECT_EQ(first->pair, (std::vector<KeyLayout>{B::us(), B::russian()}));
    EXPECT_TRUE(first->detector.rules().isNever(";адрес"));
    // The keyword is a never-word inside the fixer, and the module's own rules stay empty.
    EXPECT_TRUE(module.rules().neverWords.empty());
    EXPECT_EQ(&live->makeFixer(), first);
    EXPECT_EQ(live->makeFixer().detector.sensitivity, SwitcherSensitivity::cautious);

    // No dropFixer() here: the next makeFixer() notices the longer list by itself.
    keywords.push_back(";тел");
    EXPECT_TRUE(live->makeFixer().detector.rules().isNever(";тел"));

    SwitcherSettings bold = module.settings();
    bold.sensitivity = SwitcherSensitivity::bold;
    module.setSettings(bold);
    live->dropFixer();
    EXPECT_EQ(live->makeFixer().detector.sensitivity, SwitcherSensitivity::bold);
}
