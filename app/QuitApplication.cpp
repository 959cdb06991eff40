#include "app/QuitApplication.h"

#include "app/settings/EditorSheet.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace lexora {
namespace {

EditorSheet* openEditor()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<EditorSheet*>(window); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

class QtQuitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || event->type() != QEvent::Quit)
            return false;
        quitApplication();
        return true;
    }
};

} // namespace

void quitApplication() { QApplication::exit(0); }

void quitAtOnceOnQtQuit(QCoreApplication& app) { app.installEventFilter(new QtQuitFilter(&app)); }

void requestQuit()
{
    // Qt's own quit would give up at the first window that refuses to close, and do nothing more.
    // Each sheet is closed as its close button would close it; a clean one goes at once.
    while (EditorSheet* sheet = openEditor()) {
        sheet->close();
        if (!sheet->isVisible())
            continue;
        // Its question is open: the answer decides. One watcher per sheet and quit request,
        // gone with whichever comes first.
        auto* waiting = new QObject(sheet);
        QObject::connect(sheet, &QDialog::finished, waiting, [waiting] {
            delete waiting;
            requestQuit();
        });
        QObject::connect(sheet, &EditorSheet::closeRefused, waiting, [waiting] { delete waiting; });
        return;
    }
    quitApplication();
}

} // namespace lexora
