#include "app/settings/AboutPage.h"

#include "kit/settings_ui/AppHeader.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/ToggleRow.h"
#include "kit/updates/Updates.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "tests/app/settings/PageTesting.h"

using namespace lexora;

namespace {

// Counts the writes of the updater's automatic-check flag.
class CountingDefaults final : public platform::UserDefaults {
public:
    std::optional<base::Json> value(const std::string& key) const override { return inner.value(key); }
    void setValue(const std::string& key, const base::Json& value) override
    {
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
    AboutPageTest()
    {
        orvane::Updates::Environment environment;
        environment.info.name = "Lexora";
        environment.info.version = "1.2.0";
        environment.defaults = &defaults;
        updates = std::make_unique<orvane::Updates>(std::move(environment));
    }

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
