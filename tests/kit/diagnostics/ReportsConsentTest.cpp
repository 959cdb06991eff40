/*
 * Checks the consent texts, the way a consent setting reaches the reporter, and the command-line
 * switches for test reports. The text tests work on strings alone. The ReportsConsentTest cases
 * inherit the loopback server and the configured reporter, and drain the loop before they judge a
 * changed setting. The switch tests go through runCommands(), which records the outcome, so that
 * the return value, the quit calls, the printed lines and the server's requests can be checked
 * together.
 */
#include "tests/kit/diagnostics/ReporterFixture.h"

#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/ReportsConsent.h"

#include <cstdlib>

namespace ErrorReporter = orvane::ErrorReporter;
namespace Texts = orvane::DiagnosticsTexts;

namespace {

TEST(DiagnosticsTexts, RussianTranslationsAndEnglishFallback)
{
    struct Case {
        const char* key;
        const char* russian;
    };
    const Case cases[] = {
        {"Send error reports", "Отправлять отчёты об ошибках"},
        {"Help improve %1", "Помогите улучшить %1"},
        {"You can turn this off in Settings → %1.", "Это можно выключить в Настройках → %1."},
        {"Not Now", "Не сейчас"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts::localized(c.key, "ru"), c.russian);
        // The key doubles as the English text, so the lookup must hand it back unchanged.
        EXPECT_EQ(Texts::localized(c.key, "en"), c.key);
    }
    EXPECT_EQ(Texts::localized("An unknown key", "ru"), "An unknown key");
    EXPECT_EQ(Texts::formatted(Texts::localized("Help improve %1", "ru"), "Lexora"), "Помогите улучшить Lexora");
}

TEST(DiagnosticsTexts, PlaceholdersAreNumberedAndFilledInOnePass)
{
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> values;
        const char* expected;
    };
    // One pass matters when a value contains a placeholder: "100%2" goes in for %1 and is not
    // scanned again, whereas replacing %1 and then %2 in turn would give "100Lexora в Lexora". A
    // number without a value, such as %3 with one value given, stays in the text, and so does %@.
    const Case cases[] = {
        {"Версия %1", {"0.1.0"}, "Версия 0.1.0"},
        {"%1 в %2", {"Что нового", "Lexora"}, "Что нового в Lexora"},
        {"%2, затем %1", {"а", "б"}, "б, затем а"},
        {"%1 в %2", {"100%2", "Lexora"}, "100%2 в Lexora"}, // a value's own placeholder stays
        {"%1 и %3", {"а"}, "а и %3"},
        {"100% готово, %@", {"x"}, "100% готово, %@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts::formatted(c.text, c.values), c.expected) << c.text;
}

TEST(DiagnosticsTexts, OnboardingExplanationAddsTheSettingsSentence)
{
    // The expected text comes from the same locale lookup as the tested one, so the test holds in
    // either language. What it pins is the order of the two parts and the single space between
    // them.
    std::string expected = orvane::ReportsConsent::explanation() + " "
        + Texts::formatted(Texts::localized("You can turn this off in Settings → %1."), "Общие");
    EXPECT_EQ(orvane::ReportsConsent::onboardingExplanation("Общие"), expected);
    EXPECT_TRUE(expected.ends_with("Общие."));
}

// The consent texts reach their translations under a Russian locale and stay English otherwise.
TEST(DiagnosticsTexts, ConsentTextsFollowTheLocale)
{
    // The value is copied into a string because setenv() may invalidate the pointer that getenv()
    // returned. The pointer is used afterwards only to tell an unset variable from an empty one.
    const char* saved = std::getenv("LC_ALL");
    std::string previous = saved ? saved : "";
    struct Case {
        const char* locale;
        std::vector<std::string> expected;
    };
    std::string name = orvane::Log::appName();
    const Case cases[] = {
        {"ru_RU.UTF-8",
         {"Отправлять отчёты об ошибках", "Помогите улучшить " + name,
          "Если что-то сломается, разработчик получит технический отчёт: модель компьютера, версии, состояние "
          "приложения, журнал событий. Ваши тексты, записи и файлы не отправляются никогда.",
          "Это можно выключить в Настройках → Общие."}},
        {"en_GB.UTF-8",
         {"Send error reports", "Help improve " + name,
          "If something breaks, the developer gets a technical report: computer model, versions, app state, event log. "
          "Your texts, recordings and files are never sent.",
          "You can turn this off in Settings → Общие."}},
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        std::string onboarding = orvane::ReportsConsent::onboardingExplanation("Общие");
        // The onboarding text is the explanation, one space and the settings sentence, so dropping
        // explanation().size() + 1 bytes leaves the last sentence. Both calls must run under the
        // same locale, or the cut would fall in the wrong place.
        std::vector<std::string> texts = {orvane::ReportsConsent::settingsTitle(),
                                          orvane::ReportsConsent::onboardingTitle(),
                                          orvane::ReportsConsent::explanation(),
                                          onboarding.substr(orvane::ReportsConsent::explanation().size() + 1)};
        EXPECT_EQ(texts, c.expected) << c.locale;
    }
    // The environment belongs to the whole process: without this step later tests would run under
    // the last locale of the loop. A variable that was not set is removed again, not left empty.
    if (saved)
        setenv("LC_ALL", previous.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

class ReportsConsentTest : public test::ReporterTest {};

TEST_F(ReportsConsentTest, FollowsTheSettingOnTheMainThread)
{
    base::Observable<bool> consent(false);
    orvane::ReportsConsent::follow(consent);
    EXPECT_FALSE(ErrorReporter::isEnabled());

    consent.set(true);
    EXPECT_FALSE(ErrorReporter::isEnabled()); // applied shortly after, by a main-thread task
    loop.drain();
    EXPECT_TRUE(ErrorReporter::isEnabled());

    // The true in the middle makes the order count: if it were applied last, reporting would end
    // up on.
    consent.set(false);
    consent.set(true);
    consent.set(false);
    loop.drain();
    EXPECT_FALSE(ErrorReporter::isEnabled()); // quick changes end in the last value
}

TEST_F(ReportsConsentTest, ASecondFollowOnlyWarns)
{
    // The second setting starts as true and ends as true, so if the second call had subscribed to
    // it, the reporter would be enabled after the drain. The first one stays false throughout.
    base::Observable<bool> first(false);
    base::Observable<bool> second(true);
    orvane::ReportsConsent::follow(first);
    orvane::ReportsConsent::follow(second);
    second.set(false);
    second.set(true);
    loop.drain();
    EXPECT_FALSE(ErrorReporter::isEnabled());
    EXPECT_NE(logText().find("[WARN] ReportsConsent.follow вызван второй раз — игнорирую\n"), std::string::npos);
}

// What one call of the commands left behind. The quits are counted, not just flagged, so a double
// quit would show as 2.
struct CommandRun {
    bool handled = false;
    int quits = 0;
    std::vector<std::string> printed;
};

CommandRun runCommands(const std::vector<std::string>& arguments)
{
    // Both callbacks write to this local by reference, so they are valid only until the function
    // returns. The tests therefore count on the commands having quit and printed by the time run()
    // is back.
    CommandRun run;
    run.handled = orvane::ReportsTestCommands::run(
        arguments, [&run] { ++run.quits; }, [&run](const std::string& line) { run.printed.push_back(line); });
    return run;
}

TEST_F(ReportsConsentTest, OnlyExactSwitchesAreTestCommands)
{
    // Near misses must fall through to a normal start: no arguments, the program name alone, a
    // switch with a value attached, and a switch with a single dash. The last entry is one command
    // line with two near misses.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"lexora"}, {"lexora", "--crash=1"}, {"lexora", "--send-test-report=yes", "-crash"}}) {
        CommandRun run = runCommands(arguments);
        EXPECT_FALSE(run.handled);
        EXPECT_EQ(run.quits, 0);
        EXPECT_TRUE(run.printed.empty());
    }
    EXPECT_FALSE(ErrorReporter::isEnabled());
}

TEST_F(ReportsConsentTest, WithoutAnEndpointTheSwitchesOnlyWarn)
{
    // Replaces the address set by the fixture's constructor. The crash switch can be run inside
    // the test process here because, with no address, it prints the warning, quits once and
    // returns.
    ErrorReporter::configure("");
    for (const char* flag : {"--send-test-report", "--crash"}) {
        CommandRun run = runCommands({"lexora", flag});
        EXPECT_TRUE(run.handled);
        EXPECT_EQ(run.quits, 1);
        EXPECT_EQ(run.printed, std::vector<std::string>{
                                   "⚠️ у приложения нет адреса Orvane Reports (DSN) — отчёты не отправляются, проверять нечего"});
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ReportsConsentTest, SendTestReportSendsOneReportWhateverTheConsent)
{
    ErrorReporter::setEnabled(false);
    CommandRun run = runCommands({"lexora", "--send-test-report"});
    EXPECT_TRUE(run.handled);
    EXPECT_EQ(run.quits, 1);
    // Nothing is drained between the command and this check, so the report must have reached the
    // server before run() returned.
    EXPECT_EQ(messages(), std::vector<std::string>{"Тестовый отчёт из командной строки"});
    EXPECT_EQ(run.printed, std::vector<std::string>{
                               "✅ отправлено — смотри Issues проекта в Orvane Reports (окружение development)"});
}

TEST_F(ReportsConsentTest, SendTestReportSaysSoWhenTheReportDidNotLeave)
{
    // A service that is down keeps the report for later; one that refuses it (a wrong address
    // or key) drops it. Neither is a sent report.
    for (int status : {500, 401, 404}) {
        // Each status starts from a reset and a fresh configure(), in that order. The reply
        // registered next has to take the place of the fixture's 200, or the command would print
        // its success line.
        orvane::DiagnosticsTesting::resetDiagnostics();
        ErrorReporter::configure(server.url() + "/events");
        server.on("POST", "/events", test::ServerReply::text(status, "no"));
        CommandRun run = runCommands({"lexora", "--send-test-report"});
        EXPECT_TRUE(run.handled);
        EXPECT_EQ(run.quits, 1);
        EXPECT_EQ(run.printed, std::vector<std::string>{"❌ не отправлено — проверь адрес Orvane Reports (DSN) и сеть"})
            << status;
    }
}

} // namespace
