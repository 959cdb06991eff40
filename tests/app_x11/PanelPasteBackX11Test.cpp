#include "app/panel/ActionPanel.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelEngine.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/Keychain.h"
#include "app/stores/Storage.h"
#include "app/textio/TextBackends.h"
#include "base/Json.h"
#include "core/ai/LLMProvider.h"
#include "core/transform/TextTransform.h"
#include "platform/keys/KeyCodes.h"
#include "platform/windows/X11WindowFocus.h"
#include "platform/x11/X11Connection.h"
#include "tests/app/panel/PanelTesting.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QLineEdit>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/X11Desktop.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

// The whole way back: the panel opens over the sink with a captured selection, takes the
// keyboard, and a transform, an AI answer and an emoji each end up typed into the sink.
TEST(PanelPasteBackX11, ResultsArriveInThePreviousWindow)
{
    test::X11Desktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    test::XvfbKeyboard user(desktop.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    lexora::TextBackends backends;
    lexora::Keychain::write(lexora::AppModel::kKeyAccount, "");
    auto provider = std::make_shared<test::ScriptedProvider>();
    lexora::AppModel app(
        std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt), provider);
    lexora::AIAction answer;
    answer.id = base::newUUID();
    answer.title = "Ответ";
    answer.prompt = "Ответь на {Выделенный текст}";
    answer.mode = lexora::ResultMode::replace;
    app.actions.save(answer);

    test::RecordingWindowOpener opener;
    platform::X11WindowFocus focus(platform::sharedX11Display());
    lexora::PanelController::Environment environment = lexora::PanelController::desktop(opener, &focus);
    environment.accessibilityGranted = [] { return true; };
    // The sink has no selection to copy: the capture is simulated, the way back is real.
    environment.capture = [](bool, auto done) {
        lexora::CapturedContext context;
        context.text = "привет";
        context.isEditable = true;
        context.appName = "paste sink";
        done(context, nullptr);
    };
    lexora::PanelController controller(app, nullptr, std::move(environment));
    controller.setContent(new QLineEdit);
    auto opened = [&] {
        return test::spinUntil(
            [&] { return controller.panel().isKeyWindow() && focus.activeWindow() != desktop.sinkWindow(); });
    };

    controller.showPanel();
    ASSERT_TRUE(opened());
    std::vector<lexora::PanelItem> rows = controller.model().visibleItems();
    auto upper = std::find_if(rows.begin(), rows.end(), [](const lexora::PanelItem& row) {
        return row.kind.kind() == lexora::PanelItem::Kind::Case::transform
            && row.kind.transformValue() == lexora::TextTransform::uppercase;
    });
    ASSERT_NE(upper, rows.end());
    controller.model().activate(upper - rows.begin());
    EXPECT_TRUE(desktop.sinkShows("ПРИВЕТ")) << desktop.sinkText();

    controller.runDirect(answer.id);
    ASSERT_TRUE(opened());
    ASSERT_TRUE(test::spinUntil([&] { return !provider->calls->empty(); }));
    provider->calls->back().producer.yield("ответ");
    provider->calls->back().producer.finish();
    EXPECT_TRUE(desktop.sinkShows("ПРИВЕТответ")) << desktop.sinkText();

    controller.showEmoji();
    ASSERT_TRUE(opened());
    // The selection starts on the pinned row, before the grid.
    auto& emoji = controller.model().emoji();
    ASSERT_FALSE(emoji.pinned().empty() && emoji.results->empty());
    std::string first = emoji.pinned().empty() ? emoji.results->front()->e : emoji.pinned().front().e;
    // Return from the keyboard itself, matched by its key code.
    unsigned int returnKey = *platform::KeyCodes::xKeycode(36);
    user.key(returnKey, true);
    user.key(returnKey, false);
    EXPECT_TRUE(desktop.sinkShows("ПРИВЕТответ" + first)) << desktop.sinkText();
}
