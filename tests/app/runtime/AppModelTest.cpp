// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/support/LoopbackServer.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "app/runtime/AppModel.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/Hotkeys.h"
#include "app/runtime/Keychain.h"
#include "app/runtime/RoutingProvider.h"
#include "base/Json.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "platform/hotkeys/X11HotkeyRegistrar.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/SilentProvider.h"

using namespace lexora;

namespace {

const std::string kNoticePrefix = "Anthropic больше не предлагает часть выбранных моделей. Переключил на "
                                  "новейшую модель той же линейки: ";

class AppModelTest : public test::MainLoopTest {
protected:
    AppModelTest()
    {
        platform::installPrivacyAccess(&access);
        Keychain::write(AppModel::kKeyAccount, "");
    }
    ~AppModelTest() override
    {
        Keychain::write(AppModel::kKeyAccount, "");
        platform::installPrivacyAccess(nullptr);
    }

    std::unique_ptr<AppModel> make(std::shared_ptr<const LLMProvider> injected = nullptr)
    {
        return std::make_unique<AppModel>(std::make_unique<Storage>(AppDatabase::inMemory(), std::nullopt),
            injected, ServiceEndpoints::under(server.url()));
    }

    static void sql(AppModel& model, const std::string& statement)
    {
        model.storage->db().writer().write([&](Connection& c) { c.executeScript(statement); });
    }

    static AIAction action(AppModel& model, std::string title, std::optional<std::string> modelID)
    {
        AIAction made;
        made.id = base::newUUID();
        made.title = std::move(title);
        made.prompt = "{Выделенный текст}";
        made.model = std::move(modelID);
        made.sortOrder = 100 + static_cast<int64_t>(model.actions.all->size());
        EXPECT_TRUE(model.actions.save(made));
        return made;
    }

    static RemoteModel remote(std::string id) { return {std::move(id), "", std::nullopt}; }

    static std::string modelsPage(const std::vector<std::string>& ids)
    {
        base::Json data = base::Json::array();
        for (const std::string& id : ids)
            data.push_back({{"type", "model"}, {"id", id}, {"display_name", id},
                {"created_at", "2026-01-01T00:00:00Z"}});
        return base::dumpJson({{"data", data}, {"has_more", false}});
    }

    platform::sim::SimPrivacyAccess access;
    test::LoopbackServer server;
};

} // namespace

TEST_F(AppModelTest, RetiredModelsAreReplacedAndNamedInTheNotice)
{
    auto model = make();
    model->settings.model.set("claude-opus-5");
    auto translate = action(*model, "Перевести", "claude-opus-4");
    auto plain = action(*model, "Без модели", std::nullopt);
    auto brief = action(*model, "Кратко", "claude-haiku-4");
    auto alias = action(*model, "Псевдоним", "latest:opus");

    model->applyModels({remote("claude-sonnet-5-5"), remote("gpt-9")});
    EXPECT_EQ(model->settings.remoteModels.get(), std::vector<RemoteModel>{remote("claude-sonnet-5-5")});
    EXPECT_EQ(model->settings.model.get(), "latest:opus");
    EXPECT_EQ(model->actions.action(translate.id)->model, "latest:opus");
    EXPECT_EQ(model->actions.action(brief.id)->model, "latest:haiku");
    EXPECT_EQ(model->actions.action(plain.id)->model, std::nullopt);
    EXPECT_EQ(model->actions.action(alias.id)->model, "latest:opus");
    EXPECT_EQ(
        model->settings.modelNotice.get(), kNoticePrefix + "модель по умолчанию, «Перевести», «Кратко».");
}

TEST_F(AppModelTest, AnActionWhoseSaveFailedIsNotNamed)
{
    auto model = make();
    model->settings.model.set("latest:opus");
    auto translate = action(*model, "Перевести", "claude-opus-4");
    sql(*model, "CREATE TRIGGER refuse BEFORE UPDATE ON action BEGIN SELECT RAISE(ABORT, 'refused'); END");
    model->applyModels({remote("claude-sonnet-5-5")});
    EXPECT_EQ(model->actions.action(translate.id)->model, "claude-opus-4");
    EXPECT_EQ(model->settings.modelNotice.get(), std::nullopt);
    EXPECT_TRUE(model->storage->error().get().value_or("").starts_with("Не удалось сохранить действие: "));
}

TEST_F(AppModelTest, RefreshAsksOnlyWithAKeyAndAppliesOnTheMainThread)
{
    server.on("GET", "/v1/models", test::ServerReply::json(200, modelsPage({"claude-sonnet-5-5"})));
    auto model = make();
    model->settings.model.set("claude-opus-5");
    model->refreshModels();
    loop.drain();
    EXPECT_EQ(server.requestCount(), 0u) << "no key, no request";

    Keychain::write(AppModel::kKeyAccount, "sk-test");
    model->refreshModels();
    ASSERT_TRUE(loop.runUntil([&] { return model->settings.model.get() == "latest:opus"; }));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(model->settings.remoteModels->size(), 1u);
}

TEST_F(AppModelTest, AFailedOrEmptyListChangesNothing)
{
    Keychain::write(AppModel::kKeyAccount, "sk-test");
    auto model = make();
    model->settings.model.set("claude-opus-5");
    model->settings.remoteModels.set({remote("claude-opus-5")});

    server.onSequence("GET", "/v1/models",
        {test::ServerReply::json(500, R"({"type":"error","error":{"type":"api_error","message":"boom"}})"),
            test::ServerReply::json(200, modelsPage({}))});
    auto warned = [] {
        for (const auto& entry : orvane::DiagnosticsTesting::unifiedLogEntries())
            if (entry.message.starts_with("ИИ: список моделей не обновлён: "))
                return true;
        return false;
    };
    model->refreshModels();
    ASSERT_TRUE(loop.runUntil(warned));
    model->refreshModels();
    ASSERT_TRUE(loop.runUntil([&] { return server.requestCount() == 2; }));
    loop.drain();
    EXPECT_EQ(model->settings.model.get(), "claude-opus-5");
    EXPECT_EQ(model->settings.remoteModels.get(), std::vector<RemoteModel>{remote("claude-opus-5")});
}

TEST_F(AppModelTest, AnInjectedProviderFetchesNoList)
{
    Keychain::write(AppModel::kKeyAccount, "sk-test");
    auto model = make(std::make_shared<test::SilentProvider>());
    EXPECT_FALSE(model->listModels);
    EXPECT_EQ(model->provider->anthropic()->id(), "injected");
    model->refreshModels();
    loop.drain();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AppModelTest, DeletingAnActionOrSnippetForgetsItsPanelEntries)
{
    auto model = make();
    auto translate = action(*model, "Перевести", std::nullopt);
    Snippet snippet{base::newUUID(), ";адр", "Москва", true};
    ASSERT_TRUE(model->snippets.save(snippet));
    for (const PanelItemID& id : {PanelItemID::aiAction(translate.id), PanelItemID::snippet(snippet.id)}) {
        model->history.togglePin(id);
        model->history.recordUse(id);
    }
    model->actions.remove(translate.id);
    EXPECT_EQ(model->history.pinned.get(), std::vector<PanelItemID>{PanelItemID::snippet(snippet.id)});
    model->snippets.remove(snippet.id);
    EXPECT_TRUE(model->history.pinned->empty());
    EXPECT_TRUE(model->history.recent->empty());
}

TEST_F(AppModelTest, HotkeyTitlesNameEveryTargetAsItIsNow)
{
    auto model = make();
    auto summary = action(*model, "Кратко", std::nullopt);
    const struct {
        HotkeyTarget target;
        const char* title;
    } cases[] = {
        {HotkeyTarget::panel(), "Панель действий"},
        {HotkeyTarget::emoji(), "Эмодзи"},
        {HotkeyTarget::action(summary.id), "Действие «Кратко»"},
        {HotkeyTarget::action(base::newUUID()), "Действие «?»"},
        {HotkeyTarget::layout(LayoutCommand::convert), "Раскладка: исправить"},
        {HotkeyTarget::layout(LayoutCommand::convertAlt), "Раскладка: исправить (вторая область)"},
        {HotkeyTarget::layout(LayoutCommand::undo), "Раскладка: отменить исправление"},
        {HotkeyTarget::layout(LayoutCommand::toggleAuto), "Раскладка: автоисправление вкл/выкл"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model->hotkeys.title(c.target), c.title) << c.target.key();

    // The right Alt tap opens the panel by default: recording it elsewhere names the panel.
    EXPECT_EQ(model->hotkeys.add(Hotkey::tap(ModifierKey::rightOption), HotkeyTarget::emoji()), "Панель действий");

    const Hotkey ctrlK = Hotkey::combo(40, HotkeyModifiers{HotkeyModifiers::command});
    EXPECT_EQ(model->hotkeys.add(ctrlK, HotkeyTarget::action(summary.id)), std::nullopt);
    summary.title = "Коротко";
    ASSERT_TRUE(model->actions.save(summary));
    EXPECT_EQ(model->hotkeys.add(ctrlK, HotkeyTarget::panel()), "Действие «Коротко»");
}

TEST_F(AppModelTest, DeletingAnActionDropsItsHotkeysAndLetsGoOfThemAtOnce)
{
    test::XvfbServer x;
    LEXORA_REQUIRE(x.display(), "Xvfb is not available");
    auto ours = platform::X11HotkeyRegistrar::open(x.name());
    auto other = platform::X11HotkeyRegistrar::open(x.name());
    ASSERT_TRUE(ours && other);
    auto model = make();
    HotkeyCenter center(*ours);
    auto connection = Hotkeys::connect(model->hotkeys, center, {});
    auto summary = action(*model, "Кратко", std::nullopt);
    constexpr int64_t kK = 40;
    ASSERT_EQ(model->hotkeys.add(Hotkey::combo(kK, HotkeyModifiers{HotkeyModifiers::command}),
                  HotkeyTarget::action(summary.id)),
        std::nullopt);
    EXPECT_FALSE(other->registerCombo(1, kK, platform::KeyModifiers::command)) << "ours while the action lives";

    model->actions.remove(summary.id);
    EXPECT_TRUE(model->hotkeys.bindings->hotkeys(HotkeyTarget::action(summary.id)).empty());
    EXPECT_TRUE(HotkeysStore(*model->storage).bindings->hotkeys(HotkeyTarget::action(summary.id)).empty());
    EXPECT_TRUE(other->registerCombo(1, kK, platform::KeyModifiers::command));
}
