/*
 * Builds the About page around an updater whose settings live in memory, then checks what the page
 * shows and what it writes. The fixture owns the settings and one updater with a feed and a key; a
 * test may seed the stored flag first, then constructs the page and looks up its controls by
 * object name. A flip on the page travels through the updater into a counting wrapper, which
 * forwards it to the inner store. Seeding goes to that inner store directly, so the count holds
 * just what came through the updater.
 */
#include "app/settings/AboutPage.h"

#include "kit/settings_ui/AppHeader.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/ToggleRow.h"
#include "kit/updates/Updates.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "tests/app/settings/PageTesting.h"
#include "tests/support/ShownText.h"

#include <cstdlib>

using namespace lexora;

namespace {

// Counts the writes of the updater's automatic-check flag.
class CountingDefaults final : public platform::UserDefaults {
public:
    std::optional<base::Json> value(const std::string& key) const override { return inner.value(key); }
    void setValue(const std::string& key, const base::Json& value) override
    {
        // Other keys pass through uncounted, so the expected number depends on this flag alone.
        if (key == orvane::Updates::automaticChecksKey)
            ++flagWrites;
        inner.setValue(key, value);
    }
    void removeValue(const std::string& key) override { inner.removeValue(key); }

    platform::sim::MemoryUserDefaults inner;
    int flagWrites = 0;
};

class AboutPageTest : public test::PageTest {
protected:
    AboutPageTest() { updates = makeUpdates("https://updates.example/feed.json", kKey); }

    std::unique_ptr<orvane::Updates> makeUpdates(std::string feed, std::string key)
    {
        orvane::Updates::Environment environment;
        environment.info.name = "Lexora";
        environment.info.version = "1.2.0";
        environment.info.updateFeedURL = std::move(feed);
        environment.info.updatePublicKey = std::move(key);
        // The updater gets a plain pointer to the fixture's settings, so they must outlive each
        // updater built here.
        environment.defaults = &defaults;
        return std::make_unique<orvane::Updates>(std::move(environment));
    }

    // 32 bytes of base64: a public key in form, never used to verify anything here.
    static constexpr const char* kKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    // Declared before updates on purpose: members are destroyed in reverse order, so the updater
    // goes before the settings it points to.
    CountingDefaults defaults;
    std::unique_ptr<orvane::Updates> updates;
};

} // namespace

TEST_F(AboutPageTest, TheSwitchWritesOnlyTheUsersFlips)
{
    defaults.inner.setBool(orvane::Updates::automaticChecksKey, true);
    AboutPage page(*updates);
    auto* automatic = child<orvane::ToggleRow>(page, "aboutAutomaticChecks");
    EXPECT_TRUE(automatic->isOn());
    EXPECT_EQ(defaults.flagWrites, 0) << "opening writes nothing";
    // Two clicks take the switch from on to off and back, so two writes are expected and the flag
    // ends as it was seeded.
    automatic->toggle()->click();
    automatic->toggle()->click();
    EXPECT_EQ(defaults.flagWrites, 2);
    EXPECT_TRUE(updates->automaticallyChecks());
}

TEST_F(AboutPageTest, TheVersionShowsInTheHeaderAndOnTheCheckRow)
{
    AboutPage page(*updates);
    const QString version = QString::fromStdString(orvane::AppHeader::version());
    EXPECT_EQ(child<QLabel>(page, "aboutVersion")->text(), "Версия " + version);
    EXPECT_EQ(child<orvane::SettingRow>(page, "aboutVersionRow")->titleLabel()->text(), "Версия " + version);
}

TEST_F(AboutPageTest, ABuildWithoutAFeedShowsTheControlsOffWithTheReason)
{
    // The stored flag is on for each case, so a switch shown off can only come from the missing
    // configuration.
    defaults.inner.setBool(orvane::Updates::automaticChecksKey, true);
    struct Case {
        const char* name;
        std::string feed;
        std::string key;
        bool configured;
    };
    // The last case differs from the first only in http against https, so the scheme alone decides
    // it.
    const Case cases[] = {
        {"feed and key", "https://updates.example/feed.json", kKey, true},
        {"no feed", "", kKey, false},
        {"no key", "https://updates.example/feed.json", "", false},
        {"a feed anyone could change on the way", "http://updates.example/feed.json", kKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto build = makeUpdates(c.feed, c.key);
        EXPECT_EQ(build->isConfigured(), c.configured);
        AboutPage page(*build);
        auto* automatic = child<orvane::ToggleRow>(page, "aboutAutomaticChecks");
        EXPECT_EQ(automatic->isEnabled(), c.configured);
        EXPECT_EQ(automatic->isOn(), c.configured) << "a switch that can do nothing is not shown on";
        EXPECT_EQ(child<QAbstractButton>(page, "aboutCheck")->isEnabled(), c.configured);
        auto labels = page.findChildren<QLabel*>();
        const bool reasoned = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == QString::fromStdString(orvane::Updates::unconfiguredHint());
        });
        EXPECT_EQ(reasoned, !c.configured);
    }
}

// The program speaks to its user as «ты» everywhere, the updater's line on this page too.
TEST_F(AboutPageTest, AddressesTheUserInformally)
{
    const char* before = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
    // serves only as a null test.
    std::string saved = before ? before : "";
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    AboutPage page(*updates);
    std::string all;
    for (const std::string& text : test::shownTexts(page))
        all += text + "\n";
    // A variable that was not set is removed again instead of being left behind as an empty one.
    before ? ::setenv("LC_ALL", saved.c_str(), 1) : ::unsetenv("LC_ALL");
    EXPECT_NE(all.find("твоего согласия"), std::string::npos) << all;
    // The search is by case-sensitive substring, so both capitalisations are listed, and "ваш"
    // also catches longer forms such as "вашего".
    for (const char* formal : {"ваш", "Ваш", "вам", "Вам", "вас", "Вас"})
        EXPECT_EQ(all.find(formal), std::string::npos) << formal << " in\n" << all;
}
