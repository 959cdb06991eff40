/*
 * Opens one top-level window listing changelog releases, either the pending ones or the whole
 * history. Both routes end in show(), which closes the window held so far, builds and centres a
 * new one, stores it and hands it to the replaceable presenter. The holder and the presenter are
 * function-local statics shared by all calls without a lock. Only rememberIfFresh() and
 * showIfUpdated() write the version record.
 */
#include "kit/changelog/WhatsNew.h"

#include "kit/changelog/ChangelogTexts.h"
#include "kit/changelog/WhatsNewView.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/MainBundle.h"
#include "kit/system/CloseKeys.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <memory>

namespace orvane::WhatsNew {
namespace {

void presentInFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

std::function<void(QWidget*)>& presenter()
{
    static std::function<void(QWidget*)> present = presentInFront;
    return present;
}

// Owned here until the next show replaces it; closing only hides it.
std::unique_ptr<QWidget>& heldWindow()
{
    // The holder itself is never deleted, so no widget is destroyed during static teardown, when
    // the QApplication may already be gone.
    static auto* window = new std::unique_ptr<QWidget>;
    return *window;
}

// The version the build really carries; none when it carries none.
std::optional<std::string> buildVersion()
{
    std::string version = mainAppInfo().version;
    if (version.empty())
        return std::nullopt;
    return version;
}

void show(const std::vector<Changelog::Release>& releases, const std::string& title)
{
    if (auto& old = heldWindow())
        old->close();
    const std::string name = mainAppInfo().name;
    // With the title "What's New" and the name "Demo", the untranslated pattern gives "What's New
    // in Demo".
    const std::string heading = name.empty()
        ? title
        : DiagnosticsTexts::formatted(changelogText("%1 in %2"), {title, name});

    // The callback looks the window up at click time, because the view enters the holder only at
    // the end of this function.
    auto window = std::make_unique<WhatsNewView>(heading, releases, [] {
        if (auto& shown = heldWindow())
            shown->close();
    });
    window->setWindowTitle(QString::fromStdString(title));
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
    window->resize(kWindowWidth, kWindowHeight);
    CloseKeys::install(window.get());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Destroys the previous window; the presenter below gets a plain pointer while ownership stays
    // here.
    heldWindow() = std::move(window);
    presenter()(heldWindow().get());
}

} // namespace

void setPresent(std::function<void(QWidget*)> present)
{
    // An empty function stored here would make the call in show() throw std::bad_function_call.
    presenter() = present ? std::move(present) : presentInFront;
}

std::string currentVersion() { return buildVersion().value_or("0"); }

std::string menuTitle() { return changelogText("What's New…"); }

void rememberIfFresh(const WhatsNewTracker& tracker)
{
    // A build without a version has nothing true to record.
    if (auto version = buildVersion(); version && !tracker.lastSeenVersion())
        tracker.markSeen(*version);
}

bool hasUpdate(const std::optional<Changelog>& changelog, const WhatsNewTracker& tracker)
{
    return changelog && !tracker.pending(*changelog, currentVersion()).empty();
}

void showIfUpdated(const std::optional<Changelog>& changelog, const WhatsNewTracker& tracker)
{
    const auto version = buildVersion();
    if (changelog) {
        // Must be read before markSeen() below replaces the version it starts from.
        auto pending = tracker.pending(*changelog, currentVersion());
        if (!pending.empty())
            show(pending, changelogText("What's New"));
    }
    // Recorded after showing, so each version's news appear at most once. A build without a
    // version must not overwrite the real record with "0".
    if (version)
        tracker.markSeen(*version);
}

void showHistory(const std::optional<Changelog>& changelog)
{
    // Without a changelog the window still opens, with the view's text for an empty list.
    show(changelog ? changelog->released() : std::vector<Changelog::Release>{},
        changelogText("Change History"));
}

QWidget* window() { return heldWindow().get(); }

} // namespace orvane::WhatsNew
