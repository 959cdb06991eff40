/*
 * Builds the button bar inside a real window for each state and drives it with key presses, then
 * compares callback counts and widget states.
 */
#include "kit/settings_ui/SheetBar.h"

#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

TEST(SheetBar, KeysFollowTheButtons)
{
    struct Case {
        bool dirty;
        bool canSave;
    };
    // The two flags vary independently: {true, false} has unsaved edits that cannot be saved, so
    // the note shows while Ctrl+S does nothing.
    for (Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        int cancels = 0;
        int saves = 0;
        QWidget window;
        auto* bar = new orvane::SheetBar(
            c.dirty, c.canSave, [&] { ++cancels; }, [&] { ++saves; }, nullptr, &window);
        window.resize(500, 60);
        window.show();
        // Shortcuts reach only the active window, so the key presses must wait for activation.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(cancels, 1) << "Escape cancels, dirty or not";
        EXPECT_EQ(saves, c.canSave ? 1 : 0);
        EXPECT_EQ(bar->dirtyNote()->isVisible(), c.dirty);
        EXPECT_EQ(bar->dirtyNote()->text(), QStringLiteral("Есть несохранённые изменения"));
        EXPECT_EQ(bar->saveButton()->isEnabled(), c.canSave);
        EXPECT_EQ(bar->saveButton()->text(), QStringLiteral("Сохранить"));
        EXPECT_EQ(bar->cancelButton()->text(), QStringLiteral("Отмена"));
    }
}
