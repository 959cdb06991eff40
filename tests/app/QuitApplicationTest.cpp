#include "app/QuitApplication.h"

#include "app/settings/EditorSheet.h"

#include <QApplication>
#include <QSize>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A content editor with edits: its window refuses to close until its page lets it go.
class OpenEditor : public lexora::EditorSheet {
public:
    OpenEditor()
        : EditorSheet(QSize(400, 300), {}, true, true, nullptr)
    {
    }
};

} // namespace

// The quit from the tray menu ends the main loop while an editor is open, as Qt's own quit would not.
TEST(QuitApplicationTest, EndsTheMainLoopWhileAnEditorRefusesToClose)
{
    OpenEditor editor;
    editor.show();
    QTimer::singleShot(0, [] { lexora::quitApplication(); });
    // A quit refused fails the test instead of hanging it.
    QTimer refused;
    refused.setSingleShot(true);
    QObject::connect(&refused, &QTimer::timeout, [] { QApplication::exit(1); });
    refused.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(editor.isVisible());
}
