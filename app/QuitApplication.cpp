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
    explicit QtQuitFilter(QCoreApplication& app)
        : app_(app)
    {
        app_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &app_ || event->type() != QEvent::Quit)
            return false;
        quitApplication();
        return true;
    }

private:
    QCoreApplication& app_;
};

} // namespace

void quitApplication() { QApplication::exit(0); }

std::unique_ptr<QObject> quitAtOnceOnQtQuit(QCoreApplication& app)
{
    return std::make_unique<QtQuitFilter>(app);
}

void requestQuit(std::function<void()> then)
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
        QObject::connect(sheet, &QDialog::finished, waiting, [waiting, then = std::move(then)]() mutable {
            auto next = std::move(then);
            delete waiting;
            requestQuit(std::move(next));
        });
        QObject::connect(sheet, &EditorSheet::closeRefused, waiting, [waiting] { delete waiting; });
        return;
    }
    then ? then() : quitApplication();
}

} // namespace lexora
