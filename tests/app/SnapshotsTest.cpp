#include "app/Snapshots.h"

#include "app/runtime/RunMode.h"
#include "app/switcher/SwitcherSettingsView.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/ShownText.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetsOfType.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <gtest/gtest.h>

#include <optional>

using namespace lexora;

TEST(Snapshots, AFileThatCannotBeWrittenIsReported)
{
    test::TempDir folder;
    QLabel window("Настройки");
    window.resize(300, 200);
    const std::vector<std::pair<std::filesystem::path, bool>> cases = {
        {folder / "settings-general.png", true}, {folder / "missing" / "settings-panel.png", false},
        {folder.path(), false}, // a folder where the file should be
    };
    for (const auto& [file, written] : cases) {
        EXPECT_EQ(Snapshots::capture(window, file), written) << file;
        if (!written)
            continue;
        EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(),
            QSize(300, 200) * window.devicePixelRatio());
    }
}

namespace {

class SnapshotsRunTest : public test::MainLoopTest {
protected:
    // What each screenshot shows: its shown texts, and whether it holds the switcher's page.
    struct Shot {
        std::vector<std::string> texts;
        bool switcherPage = false;
    };

    // Runs the whole screenshot run, reading every window while it is on (off-screen) display.
    std::vector<Shot> run(bool dark)
    {
        const QPalette original = QApplication::palette();
        RunMode::Override snapshot(true, true);
        std::optional<int> exitCode;
        Snapshots snapshots(SnapshotRequest{folder.path(), dark, SnapshotRequest::kDefaultHeight},
            [&](int code) { exitCode = code; });
        snapshots.start();
        std::vector<Shot> shots;
        while (!exitCode && shots.size() < kMaxShots) {
            Shot shot;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible())
                    continue;
                auto texts = test::shownTexts(*window);
                shot.texts.insert(shot.texts.end(), texts.begin(), texts.end());
                shot.switcherPage = shot.switcherPage || !test::widgetsOf<SwitcherSettingsView>(window).isEmpty();
            }
            shots.push_back(std::move(shot));
            loop.advance(Snapshots::kSettle);
        }
        EXPECT_EQ(exitCode, 0);
        QApplication::setPalette(original);
        return shots;
    }

    static constexpr size_t kMaxShots = 100;
    test::TempDir folder;
};

} // namespace

// Every settings section, the onboarding steps and What's New, light and dark: nothing names the
// other platform, and the layout switcher's section is the real page, not an empty one.
TEST_F(SnapshotsRunTest, EveryPageShowsItsContentWithoutTheOtherPlatformsNames)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::vector<Shot> shots = run(dark);
        ASSERT_GT(shots.size(), 10u);
        size_t switcherShots = 0;
        for (size_t i = 0; i < shots.size(); ++i) {
            switcherShots += shots[i].switcherPage;
            for (const std::string& text : shots[i].texts)
                EXPECT_EQ(test::otherPlatformNames(text), std::vector<std::string>()) << "shot " << i << ": " << text;
        }
        EXPECT_GE(switcherShots, 1u) << "the «Раскладка» section was rendered empty";
        EXPECT_TRUE(std::filesystem::exists(folder / "settings-switcher.png"));
        EXPECT_TRUE(std::filesystem::exists(folder / "whats-new.png"));
    }
}
