/*
 * Builds the updater's two kinds of window in code and keeps at most one of them current. offer()
 * and tell() each assemble a new top-level widget and pass it to replace(), which closes the
 * previous one, schedules its deletion and shows the new one. Closing an offer still undecided
 * answers it with false, so showing a message over it also ends that offer.
 */
#include "kit/updates/UpdateWindow.h"

#include "kit/diagnostics/MainBundle.h"
#include "kit/system/AppWindows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace orvane {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Reports its close once, as "later" unless a button decided first.
class OfferWindow final : public QWidget {
public:
    explicit OfferWindow(std::function<void(bool)> decided)
        : decided_(std::move(decided))
    {
    }

    // The callback is emptied before it is called, so the close that follows finds nothing left to
    // report. The callback may itself show a message, which makes replace() close this window
    // during the call; deletion is deferred there, so close() below still has a live object.
    void decide(bool install)
    {
        if (auto decided = std::exchange(decided_, nullptr))
            decided(install);
        close();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (auto decided = std::exchange(decided_, nullptr))
            decided(false);
        QWidget::closeEvent(event);
    }

private:
    std::function<void(bool)> decided_;
};

} // namespace

// Deleting an open offer reports no decision: its closeEvent() override is gone by the time the
// QWidget part is destroyed.
UpdateWindow::~UpdateWindow()
{
    // At the end of the process Qt may already be gone, and its widgets with it.
    if (QCoreApplication::instance())
        delete window_.data();
}

void UpdateWindow::replace(QWidget* window)
{
    // The window replaced may be the one whose button is deciding right now: it goes once that
    // click has returned.
    if (window_) {
        window_->close();
        window_->deleteLater();
    }
    // Closing only hides the window. The object lives on until the next replace() or the
    // destructor, and QPointer turns null if it is deleted by other means.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window_ = window;
    AppWindows::show(window);
}

void UpdateWindow::offer(
    const UpdateItem& item, bool installsInPlace, std::function<void(bool install)> decided)
{
    auto* window = new OfferWindow(std::move(decided));
    const std::string name = mainAppInfo().name.empty() ? "Lexora" : mainAppInfo().name;
    window->setWindowTitle(qs("Обновление " + name));
    window->resize(460, 360);
    // The layouts hand every widget added to them to `window` as its child, so deleting the window
    // frees them all.
    auto* column = new QVBoxLayout(window);
    auto* heading = new QLabel(qs("Доступна новая версия " + name + " " + item.version));
    QFont font = heading->font();
    font.setPointSize(15);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    auto* notes = new QPlainTextEdit(qs(item.notes));
    notes->setReadOnly(true);
    // The notes alone have a stretch factor, so they take the extra height when the window grows.
    column->addWidget(notes, 1);
    if (!installsInPlace)
        column->addWidget(new QLabel(
            qs("Эта копия установлена не из архива выпуска: обновление откроется на странице версии.")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* later = new QPushButton(qs("Позже"));
    later->setObjectName("later");
    auto* install
        = new QPushButton(qs(installsInPlace ? "Установить и перезапустить" : "Открыть страницу версии"));
    install->setObjectName("install");
    install->setDefault(true);
    // `window` is also the context object of the connection, which ends with it, so the captured
    // pointer cannot outlive the window.
    QObject::connect(later, &QPushButton::clicked, window, [window] { window->decide(false); });
    QObject::connect(install, &QPushButton::clicked, window, [window] { window->decide(true); });
    buttons->addWidget(later);
    buttons->addWidget(install);
    column->addLayout(buttons);
    replace(window);
}

void UpdateWindow::tell(const std::string& text)
{
    auto* window = new QWidget;
    window->setWindowTitle(
        qs("Обновление " + (mainAppInfo().name.empty() ? std::string("Lexora") : mainAppInfo().name)));
    auto* column = new QVBoxLayout(window);
    auto* label = new QLabel(qs(text));
    label->setObjectName("outcome");
    label->setWordWrap(true);
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, window, &QWidget::close);
    row->addWidget(ok);
    column->addLayout(row);
    replace(window);
}

} // namespace orvane
