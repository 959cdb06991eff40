#include "app/settings/AIPage.h"

#include "app/runtime/RoutingProvider.h"
#include "app/settings/KeyEditor.h"
#include "app/settings/ModelCheck.h"
#include "core/ai/LLMError.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingsCard.h"
#include "tests/app/settings/PageTesting.h"
#include "tests/support/WidgetsOfType.h"

#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <fstream>
#include <sstream>

using namespace lexora;

namespace {

std::string data(const std::string& name)
{
    std::ifstream file(std::string(TEST_DATA_DIR) + "/ai/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string failure(const LLMError& error) { return ModelCheck::kFailurePrefix + error.errorDescription(); }

class AIPageTest : public test::PageTest {
protected:
    std::unique_ptr<AIPage> open()
    {
        return std::make_unique<AIPage>(app->settings, app->provider, workspace);
    }
    static void type(AIPage& page, const std::string& text)
    {
        child<QLineEdit>(page, "aiKey")->setText(QString::fromStdString(text));
    }
    // The key the service was called with, one entry per request.
    std::vector<std::string> sentKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& request : server.requests())
            keys.push_back(request.header("x-api-key").value_or("<none>"));
        return keys;
    }
};

} // namespace

TEST_F(AIPageTest, EachOutcomeOfTheKeyButtonsEndsInItsOwnLine)
{
    enum class Press { check, save };
    const std::string answer = "✅ Работает. Ответ модели: Привет, мир! 👋\nВторая строка";
    struct Case {
        const char* name;
        Press press;
        std::string typed;
        bool storeFails;
        std::optional<test::ServerReply> reply; // none: no request may be made
        std::string status;
        std::string stored;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"check, blank field: the stored key is checked", Press::check, "  ", false,
            test::ServerReply::eventStream({data("answer.sse")}), answer, "sk-old", {"sk-old"}},
        {"check, unchanged key", Press::check, "sk-old", false,
            test::ServerReply::eventStream({data("answer.sse")}), answer, "sk-old", {"sk-old"}},
        {"check, new key is stored first", Press::check, " sk-new\n", false,
            test::ServerReply::eventStream({data("answer.sse")}), answer, "sk-new", {"sk-new"}},
        {"check, refused write stops", Press::check, "sk-new", true, std::nullopt, KeyEditor::kFailed,
            "sk-old", {}},
        {"check, 401", Press::check, "sk-old", false, test::ServerReply::json(401, data("error_401.json")),
            failure(LLMError::unauthorized()), "sk-old", {"sk-old"}},
        {"check, 429", Press::check, "sk-old", false, test::ServerReply::json(429, data("error_429.json")),
            failure(LLMError::rateLimited()), "sk-old", {"sk-old"}},
        {"check, 529", Press::check, "sk-old", false, test::ServerReply::json(529, data("error_529.json")),
            failure(LLMError::overloaded()), "sk-old", {"sk-old"}},
        {"save, blank field removes", Press::save, " ", false, std::nullopt, KeyEditor::kRemoved, "<none>",
            {}},
        {"save, unchanged", Press::save, "sk-old", false, std::nullopt, KeyEditor::kSaved, "sk-old", {}},
        {"save, new", Press::save, "sk-new ", false, std::nullopt, KeyEditor::kSaved, "sk-new", {}},
        {"save, refused write", Press::save, "sk-new", true, std::nullopt, KeyEditor::kFailed, "sk-old", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        secrets.failStores(false);
        ASSERT_TRUE(Keychain::write(AppModel::kKeyAccount, "sk-old"));
        secrets.failStores(c.storeFails);
        secrets.failRemoves(c.storeFails);
        server.on("POST", "/v1/messages", c.reply.value_or(test::ServerReply::text(500, "unexpected")));
        size_t before = server.requestCount();

        auto page = open();
        type(*page, c.typed);
        child<orvane::PillButton>(*page, c.press == Press::check ? "aiTest" : "aiSaveKey")->click();
        ASSERT_TRUE(loop.runUntil([&] { return !page->isTesting(); }));
        EXPECT_EQ(page->status(), c.status);
        EXPECT_EQ(storedKey(), c.stored);
        auto sent = sentKeys();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + long(before), sent.end()), c.sent);
        EXPECT_EQ(child<QLineEdit>(*page, "aiKey")->text().toStdString(), c.typed)
            << "the field keeps what was typed";
    }
}

TEST_F(AIPageTest, AStalledCheckEndsInANetworkLineAndKeepsTheButtonOffMeanwhile)
{
    Keychain::write(AppModel::kKeyAccount, "sk-old");
    test::ServerReply stall = test::ServerReply::eventStream({});
    stall.stall = true;
    server.on("POST", "/v1/messages", stall);
    auto page = open();
    page->test();
    EXPECT_TRUE(page->isTesting());
    EXPECT_FALSE(child<orvane::PillButton>(*page, "aiTest")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*page, "aiTesting")->isHidden());
    ASSERT_TRUE(loop.runUntil([&] { return !page->isTesting(); }));
    EXPECT_TRUE(page->status().value_or("").starts_with(
        std::string(ModelCheck::kFailurePrefix) + "Нет связи с сервисом"))
        << page->status().value_or("<none>");
    EXPECT_TRUE(child<orvane::PillButton>(*page, "aiTest")->isEnabled());
}

TEST_F(AIPageTest, ACheckStillRunningWhenThePageClosesIsDroppedUnheard)
{
    Keychain::write(AppModel::kKeyAccount, "sk-old");
    test::ServerReply stall = test::ServerReply::eventStream({});
    stall.stall = true;
    server.on("POST", "/v1/messages", stall);
    auto page = open();
    page->test();
    ASSERT_TRUE(server.waitForRequests(1));
    page.reset();
    EXPECT_TRUE(server.waitForClientDisconnects(1)) << "the request is abandoned with the page";
    loop.drain();
}

TEST_F(AIPageTest, TheOnDeviceModelIsUnavailableHere)
{
    auto page = open();
    auto* button = child<orvane::PillButton>(*page, "aiTestApple");
    EXPECT_FALSE(button->isEnabled());
    page->testApple();
    EXPECT_FALSE(page->isTestingApple());
    auto labels = page->findChildren<QLabel*>();
    bool titled = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("⚠️ Недоступна в этой системе.");
    });
    EXPECT_TRUE(titled);
    auto cards = test::widgetsOf<orvane::SettingsCard>(page.get());
    EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](orvane::SettingsCard* card) {
        return card->titleLabel() && card->titleLabel()->text() == "Модель на устройстве";
    }));

    // The picker lists it under its own name (a stored choice of it reads as what it is) but
    // never offers it.
    app->settings.model.set(SettingsStore::kOnDeviceModelID);
    auto* picker = child<orvane::MenuPicker>(*page, "aiModelPicker");
    EXPECT_EQ(picker->text(), "Модель на устройстве");
    std::unique_ptr<QMenu> menu(picker->buildMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), picker->titles().size());
    for (QAction* action : actions)
        EXPECT_EQ(action->isEnabled(), action->text() != "Модель на устройстве") << action->text().toStdString();
    labels = page->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel* label) { return label->text() == QStringLiteral("Недоступна в этой системе."); }))
        << "the chosen model's note says why";
}

TEST_F(AIPageTest, TheModelPickerAndTheNoticeFollowTheStore)
{
    auto page = open();
    EXPECT_FALSE(page->findChild<QWidget*>("aiNotice"));
    app->settings.modelNotice.set("Переключил на новейшую модель.");
    ASSERT_TRUE(page->findChild<QWidget*>("aiNotice"));
    child<orvane::PillButton>(*page, "aiHideNotice")->click();
    EXPECT_FALSE(page->findChild<QWidget*>("aiNotice"));
    EXPECT_EQ(app->settings.modelNotice.get(), std::nullopt);

    app->settings.model.set("claude-unknown-1");
    auto* picker = child<orvane::MenuPicker>(*page, "aiModelPicker");
    EXPECT_EQ(picker->current(), -1);
    picker->onChoose(0);
    EXPECT_EQ(app->settings.model.get(), app->settings.models().front().id);
}

TEST_F(AIPageTest, TheKeyNeverReachesTheLog)
{
    orvane::DiagnosticsTesting::clearUnifiedLog();
    const std::string key = "sk-ant-secret-0123456789";
    server.on("POST", "/v1/messages", test::ServerReply::json(401, data("error_401.json")));
    auto page = open();
    type(*page, key);
    page->test();
    ASSERT_TRUE(loop.runUntil([&] { return !page->isTesting(); }));
    secrets.failStores(true);
    type(*page, key + "-2");
    page->saveKey();
    for (const auto& entry : orvane::DiagnosticsTesting::unifiedLogEntries())
        EXPECT_EQ(entry.message.find("sk-ant-secret"), std::string::npos) << entry.message;
}

// A store that cannot be read opens the page with a blank field: it says so, and saving that
// blank removes nothing; once the store answers, the field shows the key instead.
TEST_F(AIPageTest, AnUnreadableStoreIsSaidAndItsBlankRemovesNothing)
{
    ASSERT_TRUE(Keychain::write(AppModel::kKeyAccount, "sk-old"));
    secrets.failLookups(true);
    auto page = open();
    auto* field = child<QLineEdit>(*page, "aiKey");
    EXPECT_EQ(page->status(), KeyEditor::kReadFailed);
    EXPECT_EQ(field->placeholderText().toStdString(), KeyEditor::kReadFailed);
    EXPECT_TRUE(field->text().isEmpty());

    page->saveKey();
    EXPECT_EQ(page->status(), KeyEditor::kReadFailed);
    secrets.failLookups(false);
    EXPECT_EQ(storedKey(), "sk-old");

    page->saveKey();
    EXPECT_EQ(storedKey(), "sk-old") << "the key was never shown, so the blank did not mean removal";
    EXPECT_EQ(field->text().toStdString(), "sk-old");
    EXPECT_EQ(page->status(), std::nullopt);
    field->clear();
    page->saveKey();
    EXPECT_EQ(storedKey(), "<none>") << "a blank after the key was shown removes it";
    EXPECT_EQ(page->status(), KeyEditor::kRemoved);
}
