/*
 * Checks the label that links to the keys page: its colour on different windows, and its place in
 * the Tab order. The first test changes the application's palette for each case, builds a new link
 * and reads the colour out of its rich text; the second moves the focus through a small window. A
 * recording workspace takes the request to open the page, so nothing is really opened.
 */
#include "app/settings/KeysLink.h"

#include "app/settings/KeyEditor.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "platform/workspace/sim/RecordingWorkspace.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace lexora;

// A dark theme that keeps Qt's own link blue draws the link nearly black on black.
TEST(KeysLink, ReadsOnLightAndDarkWindows)
{
    // The palette belongs to the whole application, so it is copied here and put back after the
    // loop for the tests that follow.
    const QPalette original = QApplication::palette();
    struct Case {
        const char* name;
        QColor window;
        QColor link;
        // True when the theme's link colour must be used unchanged, false when it must be
        // replaced.
        bool keepsLink;
    };
    // By the WCAG formula pure blue has a contrast of about 7.9 against F5F5F5 but only about 1.9
    // against 1E1E1E, so with a limit of 4.5 it is kept in the first case and replaced in the
    // second.
    const Case cases[] = {
        {"light, Qt's blue", QColor(0xF5, 0xF5, 0xF5), QColor(0x00, 0x00, 0xFF), true},
        {"dark, Qt's blue", QColor(0x1E, 0x1E, 0x1E), QColor(0x00, 0x00, 0xFF), false},
        {"dark, the theme's own light blue", QColor(0x1E, 0x1E, 0x1E), QColor(0x8A, 0xB4, 0xF8), true},
        {"light, a pale link", QColor(0xFF, 0xFF, 0xFF), QColor(0xA0, 0xC8, 0xFF), false},
    };
    platform::sim::RecordingWorkspace workspace;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette = original;
        palette.setColor(QPalette::Window, c.window);
        palette.setColor(QPalette::Link, c.link);
        QApplication::setPalette(palette);
        std::unique_ptr<QLabel> link(keysLink(workspace));
        const QString text = link->text();
        const qsizetype at = text.indexOf("color:");
        ASSERT_GE(at, 0) << text.toStdString();
        // Skips the 6 characters of "color:" and takes the 7 of a "#RRGGBB" value.
        const QColor drawn(text.mid(at + 6, 7));
        EXPECT_GE(orvane::SettingsStyle::contrastRatio(drawn, c.window), 4.5) << drawn.name().toStdString();
        EXPECT_EQ(drawn == c.link, c.keepsLink) << drawn.name().toStdString();
    }
    QApplication::setPalette(original);

    std::unique_ptr<QLabel> link(keysLink(workspace));
    Q_EMIT link->linkActivated(QString::fromUtf8(KeyEditor::kKeysPage));
    EXPECT_EQ(workspace.calls, (std::vector<platform::sim::RecordingWorkspace::Call>{
                                   {"open", KeyEditor::kKeysPage, {}}}));
}

// The link is one Tab stop, and Return opens it from there.
TEST(KeysLink, IsOneTabStopThatReturnOpens)
{
    platform::sim::RecordingWorkspace workspace;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    // Adding it to the layout gives it to the window, which deletes it; the test above has no
    // parent for its links and holds them itself.
    QLabel* link = keysLink(workspace);
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(link);
    layout->addWidget(after);
    window.show();
    // Tab moves the keyboard focus as expected only in an active window.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::OtherFocusReason);

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(workspace.calls, (std::vector<platform::sim::RecordingWorkspace::Call>{
                                   {"open", KeyEditor::kKeysPage, {}}}));
    QTest::keyClick(link, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "a second stop on the link";
}
