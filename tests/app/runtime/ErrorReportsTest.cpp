#include "app/runtime/ErrorReports.h"

#include "app/runtime/AppModel.h"
#include "app/runtime/AppleModelError.h"
#include "app/runtime/Keychain.h"
#include "core/ai/LLMError.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"

#include <gtest/gtest.h>

using namespace lexora;
using Policy = orvane::ErrorReporter::Policy;

TEST(ErrorReports, StateOfTheModelWhileItExists)
{
    platform::sim::SimPrivacyAccess access;
    access.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
    platform::installPrivacyAccess(&access);
    Keychain::write(AppModel::kKeyAccount, "");
    auto model = std::make_unique<AppModel>(std::make_unique<Storage>(AppDatabase::inMemory(), std::nullopt));
    model->settings.model.set("apple-on-device");
    bool switcher = true;
    ErrorReports::describe(*model, [&] { return switcher; });

    auto facts = orvane::ErrorReporter::appState()();
    EXPECT_EQ(facts,
        (orvane::ErrorReporter::Facts{{"accessibilityGranted", "true"}, {"inputMonitoringGranted", "false"},
            {"hasAPIKey", "false"}, {"model", "apple-on-device"}, {"switcherEnabled", "true"},
            {"panelPosition", std::string(rawValue(model->settings.panelPosition.get()))},
            {"actions", std::to_string(model->actions.all->size())},
            {"snippets", std::to_string(model->snippets.all->size())}}));

    Keychain::write(AppModel::kKeyAccount, "sk-test");
    switcher = false;
    facts = orvane::ErrorReporter::appState()();
    EXPECT_EQ(facts.at("hasAPIKey"), "true") << "read at each call";
    EXPECT_EQ(facts.at("switcherEnabled"), "false");

    model.reset();
    EXPECT_TRUE(orvane::ErrorReporter::appState()().empty());
    orvane::ErrorReporter::appState() = nullptr;
    Keychain::write(AppModel::kKeyAccount, "");
    platform::installPrivacyAccess(nullptr);
}

TEST(ErrorReports, ReportPolicy)
{
    struct Row {
        const char* what;
        std::exception_ptr error;
        Policy policy;
    };
    const Row rows[] = {
        {"refused", std::make_exception_ptr(LLMError::refused()), Policy::never},
        {"truncated", std::make_exception_ptr(LLMError::truncated()), Policy::never},
        {"network", std::make_exception_ptr(LLMError::network("down")), Policy::oncePerLaunch},
        {"missing key", std::make_exception_ptr(LLMError::missingKey()), Policy::oncePerLaunch},
        {"unauthorized", std::make_exception_ptr(LLMError::unauthorized()), Policy::oncePerLaunch},
        {"rate limited", std::make_exception_ptr(LLMError::rateLimited()), Policy::oncePerLaunch},
        {"overloaded", std::make_exception_ptr(LLMError::overloaded()), Policy::oncePerLaunch},
        {"http 500", std::make_exception_ptr(LLMError::http(500, "boom")), Policy::always},
        {"bad response", std::make_exception_ptr(LLMError::badResponse("?")), Policy::always},
        {"on-device", std::make_exception_ptr(AppleModelError::tooLong()), Policy::oncePerLaunch},
        {"other", std::make_exception_ptr(std::runtime_error("x")), Policy::always},
    };
    for (const Row& row : rows) {
        try {
            std::rethrow_exception(row.error);
        } catch (const std::exception& error) {
            EXPECT_EQ(reportPolicy(error), row.policy) << row.what;
        }
    }
}
