#include "app/runtime/AppleModelProvider.h"
#include "app/runtime/AppleModelError.h"
#include "core/ai/LLMError.h"
#include "platform/ondevice/AbsentOnDeviceModel.h"
#include "platform/ondevice/ScriptedOnDeviceModel.h"
#include "tests/support/StreamOutcome.h"

#include <gtest/gtest.h>

using namespace lexora;
using platform::OnDeviceAvailability;
using platform::OnDeviceError;
using ErrorKind = platform::OnDeviceError::Kind;

namespace {

using Outcome = test::StreamOutcome;
using test::drain;

const LLMRequest kRequest{"apple-on-device", "Be brief.", "Hello", 16000};

class AppleModelProviderTest : public ::testing::Test {
protected:
    Outcome run(platform::sim::ScriptedOnDeviceModel::Script script)
    {
        model->setScript(std::move(script));
        return drain(provider.stream(kRequest));
    }

    std::shared_ptr<platform::sim::ScriptedOnDeviceModel> model =
        std::make_shared<platform::sim::ScriptedOnDeviceModel>();
    AppleModelProvider provider{"apple", model};
};

} // namespace

TEST_F(AppleModelProviderTest, SnapshotsBecomeFragments)
{
    struct Case {
        std::string name;
        std::vector<std::string> snapshots;
        std::vector<std::string> fragments;
    };
    const std::vector<Case> cases = {
        {"growing", {"abc", "abcde", "abcdefghi"}, {"abc", "de", "fghi"}},
        {"a revision adds nothing, the next extension only its end",
         {"Hello", "Help me", "Help me now"},
         {"Hello", " now"}},
        {"equal snapshots", {"a", "a", "ab"}, {"a", "b"}},
        {"empty first snapshot", {"", "Привет"}, {"Привет"}},
        {"a combining mark is never lost", {"e", "e\u0301"}, {"e", "\u0301"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = run({.snapshots = c.snapshots});
        EXPECT_EQ(outcome.fragments, c.fragments);
        EXPECT_FALSE(outcome.error);
    }
    auto sessions = model->sessions();
    ASSERT_EQ(sessions.size(), cases.size());
    EXPECT_EQ(sessions.back().instructions, "Be brief.");
    EXPECT_EQ(sessions.back().prompt, "Hello");
}

TEST_F(AppleModelProviderTest, ModelErrorsAreMapped)
{
    const OnDeviceError other(ErrorKind::other, "Something else went wrong");
    struct Case {
        ErrorKind kind;
        std::optional<AppleModelError> apple;
        std::optional<LLMError> llm;
    };
    const std::vector<Case> cases = {
        {ErrorKind::contextSizeExceeded, AppleModelError::tooLong(), std::nullopt},
        {ErrorKind::assetsUnavailable,
         AppleModelError::unavailable("Модель на устройстве ещё загружается. Попробуй через несколько минут."), std::nullopt},
        {ErrorKind::guardrailViolation, std::nullopt, LLMError::refused()},
        {ErrorKind::refusal, std::nullopt, LLMError::refused()},
        {ErrorKind::unsupportedLanguageOrLocale, AppleModelError::language(), std::nullopt},
        {ErrorKind::rateLimited, std::nullopt, LLMError::rateLimited()},
        {ErrorKind::concurrentRequests, std::nullopt, LLMError::rateLimited()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Outcome outcome = run({.snapshots = {"Part"}, .error = OnDeviceError(c.kind, "system text")});
        EXPECT_EQ(outcome.fragments, std::vector<std::string>{"Part"});
        EXPECT_EQ(outcome.errorAs<AppleModelError>(), c.apple);
        EXPECT_EQ(outcome.errorAs<LLMError>(), c.llm);
    }
    Outcome outcome = run({.error = other});
    auto passed = outcome.errorAs<OnDeviceError>();
    ASSERT_TRUE(passed);
    EXPECT_STREQ(passed->what(), "Something else went wrong");
    EXPECT_EQ(AppleModelError::tooLong().what(),
              std::string("Текст слишком длинный для модели на устройстве. Выбери Claude для этого действия."));
    EXPECT_EQ(AppleModelError::language().what(), std::string("Модель на устройстве не работает с этим языком."));
}

TEST_F(AppleModelProviderTest, UnavailableModelFailsBeforeAnySession)
{
    struct Case {
        OnDeviceAvailability availability;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {OnDeviceAvailability::frameworkMissing, "Недоступна в этой системе."},
        {OnDeviceAvailability::deviceNotEligible, "Этот компьютер не поддерживает модель на устройстве."},
        {OnDeviceAvailability::intelligenceNotEnabled,
         "Модель на устройстве выключена в настройках системы."},
        {OnDeviceAvailability::modelNotReady, "Модель на устройстве ещё загружается. Попробуй через несколько минут."},
        {OnDeviceAvailability::otherReason, "Модель на устройстве сейчас недоступна."},
    };
    model->setScript({.snapshots = {"never"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        model->setAvailability(c.availability);
        EXPECT_EQ(AppleModelProvider::unavailableReason(*model), c.reason);
        Outcome outcome = drain(provider.stream(kRequest));
        EXPECT_TRUE(outcome.fragments.empty());
        EXPECT_EQ(outcome.errorAs<AppleModelError>(), AppleModelError::unavailable(c.reason));
    }
    EXPECT_TRUE(model->sessions().empty());
    model->setAvailability(OnDeviceAvailability::available);
    EXPECT_EQ(AppleModelProvider::unavailableReason(*model), std::nullopt);
}

TEST_F(AppleModelProviderTest, OnLinuxTheModelIsAbsent)
{
    EXPECT_EQ(AppleModelProvider::unavailableReason(), "Недоступна в этой системе.");
    Outcome outcome = drain(AppleModelProvider("apple").stream(kRequest));
    EXPECT_EQ(outcome.errorAs<AppleModelError>(), AppleModelError::unavailable("Недоступна в этой системе."));
}

TEST_F(AppleModelProviderTest, DroppingTheStreamCancelsTheSession)
{
    // The model may end a cancelled answer with an error of its own; the stream still ends as cancelled.
    const std::vector<std::optional<OnDeviceError>> endings = {std::nullopt,
                                                               OnDeviceError(ErrorKind::refusal, "stopped"),
                                                               OnDeviceError(ErrorKind::other, "stopped")};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending ? ending->what() : "plain cancellation");
        auto scripted = std::make_shared<platform::sim::ScriptedOnDeviceModel>();
        scripted->setScript({.snapshots = {"Hi"}, .error = ending, .waitForStop = true});
        {
            auto stream = AppleModelProvider("apple", scripted).stream(kRequest);
            EXPECT_EQ(stream.next(), "Hi");
            stream.cancel();
            Outcome outcome = drain(std::move(stream));
            EXPECT_TRUE(outcome.errorAs<base::Cancelled>());
            EXPECT_FALSE(outcome.errorAs<LLMError>());
            EXPECT_FALSE(outcome.errorAs<OnDeviceError>());
        }
        ASSERT_EQ(scripted->sessions().size(), 1u);
        EXPECT_TRUE(scripted->sessions()[0].stopped);
    }
}
