/*
 * Runs the updater as one session at a time: phase_ goes from idle to checking, offering and
 * installing, and finishSession() brings it back to idle from any of them. start() must succeed
 * first, as no check begins without it. Network and file work runs on worker_ through
 * runOffMain(), which posts the resulting call back to the main thread, where the members are read
 * and changed. schedule() keeps the timer of the automatic checks, and an update they find while
 * the user is busy stays in waiting_ until appBecameIdle().
 */
#include "kit/updates/Updates.h"

#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/MainBundle.h"
#include "kit/system/AppRelaunch.h"
#include "kit/system/AppWindows.h"
#include "kit/updates/UpdateError.h"
#include "kit/updates/UpdateInstaller.h"
#include "kit/updates/UpdatePresenter.h"
#include "kit/updates/UpdateWindow.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/workspace/Workspace.h"

#include <QApplication>
#include <QUrl>

#include <array>
#include <utility>

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRussian{{
    {"Check for Updates…", "Проверить обновления…"},
    {"Check for updates automatically", "Проверять обновления автоматически"},
    {"Once a day. A new version is shown with its news; it installs only when you agree.",
        "Раз в день. Новая версия показывается с новостями и устанавливается только с твоего согласия."},
    {"This build has no update feed: new versions come the way this copy was installed.",
        "В этой сборке нет ленты обновлений: новые версии приходят тем же путём, каким установлена эта."},
}};

// The English text is itself the key and must match the table byte for byte, "…" included. An
// unlisted key, or a language other than "ru", gives the English text back.
std::string updatesText(std::string_view key)
{
    if (DiagnosticsTexts::currentLanguage() == "ru") {
        for (const auto& [english, russian] : kRussian) {
            if (english == key)
                return std::string(russian);
        }
    }
    return std::string(key);
}

// Takes the time from the main loop, which also runs the timer. Whole seconds are stored as an
// integer, the only form schedule() accepts when it reads the stamp back.
int64_t wallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(base::mainLoop().wallNow().time_since_epoch())
        .count();
}

} // namespace

// self_ is a shared cell holding this object's address. Callbacks that may outlive the object keep
// a weak reference to the cell and look into it before calling.
Updates::Updates(Environment environment)
    : environment_(std::move(environment))
    , self_(std::make_shared<Updates*>(this))
{
}

// The cell is cleared first, so outcomes already posted to the main loop do nothing. worker_ is
// the last member declared and so the first destroyed: its destructor joins the thread while the
// other members still exist.
Updates::~Updates()
{
    *self_ = nullptr;
    worker_.request_stop();
}

std::function<void(const std::string&)> Updates::standardRelaunch(QuitHandling usualQuit)
{
    return [usualQuit = std::move(usualQuit)](const std::string& executable) {
        auto relaunch = [executable] {
            AppRelaunch::relaunch(platform::processLauncher(), executable, [] { QApplication::quit(); });
        };
        usualQuit ? usualQuit(relaunch) : relaunch();
    };
}

std::unique_ptr<Updates> Updates::makeStandard(QuitHandling usualQuit)
{
    auto window = std::make_unique<UpdateWindow>();
    auto updates = std::make_unique<Updates>(Environment{
        .info = mainAppInfo(),
        .defaults = &platform::userDefaults(),
        .presenter = window.get(),
        .openURL = [](const std::string& url) { platform::workspace().open(url); },
        .relaunch = standardRelaunch(std::move(usualQuit)),
        .executablePath = mainExecutablePath(),
        .transfer = {},
    });
    // The environment already holds the raw pointer; moving the unique_ptr leaves the window at
    // the same address.
    updates->ownPresenter_ = std::move(window);
    return updates;
}

// Read anew for each check, so a changed override applies from the next one. It replaces only the
// address: the feed must still verify with the key from `info`.
std::string Updates::feedURL() const
{
    return environment_.defaults->stringValue(feedOverrideKey).value_or(environment_.info.updateFeedURL);
}

bool Updates::isConfigured() const
{
    // Without a key nothing could be verified, and an address that is neither https nor loopback
    // could be tampered with on the way: then there are no updates at all.
    return Ed25519::fromBase64Exact<32>(environment_.info.updatePublicKey)
        && UpdateFeed::isAllowedAddress(feedURL());
}

void Updates::start()
{
    if (started_)
        return;
    // Done before the configuration is looked at, so an interrupted installation is undone even in
    // a build that cannot check.
    if (UpdateInstaller::recover(environment_.executablePath))
        Log::warn("Обновления: установка была прервана, прежняя версия возвращена на место");
    // beginCheck() dereferences key_ without a test. That holds because started_ is set only after
    // isConfigured() has found the same key valid.
    key_ = Ed25519::fromBase64Exact<32>(environment_.info.updatePublicKey);
    if (!isConfigured()) {
        Log::warn("Обновления: нет адреса ленты (https) или открытого ключа Ed25519 — проверка выключена");
        return;
    }
    started_ = true;
    schedule();
}

bool Updates::automaticallyChecks() const { return environment_.defaults->boolValue(automaticChecksKey); }

void Updates::setAutomaticallyChecks(bool checks)
{
    environment_.defaults->setBool(automaticChecksKey, checks);
    schedule();
}

// Drops the current timer and sets at most one new one. A check one hour ago gives a delay of 23
// hours; one 23 h 59 min 30 s ago leaves 30 seconds, raised to the 60-second minimum. A missing
// stamp, one older than a day or one in the future (the clock was set back) gives 60 seconds.
void Updates::schedule()
{
    timer_.reset();
    if (!started_ || !automaticallyChecks())
        return;
    std::chrono::milliseconds delay = kFirstCheckDelay;
    if (auto last = environment_.defaults->value(lastCheckKey); last && last->is_number_integer()) {
        const auto since = std::chrono::seconds(wallSeconds() - last->get<int64_t>());
        if (since >= 0s && since < kCheckInterval)
            delay = std::max<std::chrono::milliseconds>(kFirstCheckDelay, kCheckInterval - since);
    }
    timer_ = base::mainLoop().postAfter(delay, [this] {
        timer_.reset();
        // With a session still under way the check is not lost: a new timer is set and the phase
        // is tested again when it fires.
        if (phase_ == Phase::idle)
            beginCheck(false);
        else
            schedule();
    });
}

void Updates::checkForUpdates()
{
    // The daily check under way becomes the user's: its outcome is shown when it ends.
    const bool joins = phase_ == Phase::checking && !userInitiated_;
    // A request is ignored while the user's own check, an offer or an installation is under way.
    if (!started_ || (phase_ != Phase::idle && !joins))
        return;
    takeHold();
    AppWindows::activate(nullptr);
    if (joins)
        userInitiated_ = true;
    else
        beginCheck(true);
}

void Updates::appBecameIdle()
{
    // Outside the idle phase the item stays in waiting_, so a later call can still offer it.
    if (!waiting_ || !started_ || phase_ != Phase::idle)
        return;
    UpdateItem item = std::move(*waiting_);
    // Moving the value out leaves the optional engaged, so without this reset an emptied item
    // would be offered again.
    waiting_.reset();
    offer(item);
}

void Updates::beginCheck(bool userInitiated)
{
    phase_ = Phase::checking;
    userInitiated_ = userInitiated;
    // The worker gets copies and reads no members. It captures `this` only to build the closure
    // that later runs on the main thread.
    const std::string url = feedURL();
    const Ed25519::PublicKey key = *key_;
    const auto options = environment_.transfer;
    runOffMain([this, url, key, options](std::stop_token stop) -> std::function<void()> {
        try {
            const std::string feed = UpdateTransfer::fetch(url, kMaxFeedBytes, stop, options);
            const std::string signatureText
                = UpdateTransfer::fetch(signatureURL(url), kMaxSignatureBytes, stop, options);
            // The signature covers the feed's exact bytes, so it is checked on the raw text, and
            // nothing is parsed until it verifies.
            const auto signature = Ed25519::fromBase64Exact<64>(signatureText);
            if (!signature || !Ed25519::verify(key, feed, *signature))
                throw UpdateError("подпись ленты обновлений не сходится");
            return [this, parsed = UpdateFeed::parse(feed)] { checked(parsed); };
        } catch (const base::Cancelled&) {
            return {};
        } catch (const base::Error& error) {
            return
                [this, text = std::string(error.what()), log = error.logDescription()] { failed(text, log); };
        }
    });
}

void Updates::checked(const UpdateFeed& feed)
{
    // Stamped before anything can return, because schedule() computes the next delay from this
    // value.
    environment_.defaults->setValue(lastCheckKey, wallSeconds());
    const auto lastSerial = environment_.defaults->value(lastFeedSerialKey);
    // Refuses an older feed even though its signature verifies. With 12 stored, 11 is refused and
    // 12 passes, as the same feed is read again on later days; with nothing stored, any serial
    // passes.
    if (lastSerial && lastSerial->is_number_integer() && feed.serial < lastSerial->get<int64_t>()) {
        failed("лента обновлений старее уже полученной",
            "feed serial " + std::to_string(feed.serial) + " is older");
        return;
    }
    environment_.defaults->setValue(lastFeedSerialKey, feed.serial);
    schedule();
    const auto item = feed.newestAfter(environment_.info.version);
    if (!item) {
        if (userInitiated_)
            environment_.presenter->tell("Установлена последняя версия " + environment_.info.name + ".");
        finishSession();
        return;
    }
    if (!userInitiated_ && isBusy()) {
        // Only an automatic check is held back. The session ends here, so new checks can run while
        // the item waits.
        waiting_ = item;
        Log::info("Обновления: версия " + item->version + " ждёт, пока приложение занято");
        finishSession();
        return;
    }
    offer(*item);
}

void Updates::failed(const std::string& userText, const std::string& logText)
{
    Log::info("Обновления: проверка остановлена (" + logText + ")");
    // A failed check counts as a check, so the next automatic one comes a day later and not after
    // a minute. A failed installation leaves the schedule alone.
    if (phase_ == Phase::checking) {
        environment_.defaults->setValue(lastCheckKey, wallSeconds());
        schedule();
    }
    // Automatic checks fail silently, with a log line only. The message depends on phase_, so it
    // must be told before finishSession() resets it.
    if (userInitiated_ || phase_ == Phase::installing)
        environment_.presenter->tell((phase_ == Phase::installing ? "Не удалось установить обновление: "
                                                                  : "Не удалось проверить обновления: ")
            + userText);
    finishSession();
}

void Updates::offer(const UpdateItem& item)
{
    Log::info("Обновления: показываю версию " + item.version);
    takeHold();
    phase_ = Phase::offering;
    const bool inPlace = UpdateInstaller::installableRoot(environment_.executablePath).has_value();
    // The presenter may answer after this object is gone, so the callback holds the weak cell and
    // its own copy of the item.
    std::weak_ptr<Updates*> self = self_;
    environment_.presenter->offer(item, inPlace, [self, item](bool install) {
        if (auto alive = self.lock(); alive && *alive)
            (*alive)->decided(item, install);
    });
}

void Updates::decided(const UpdateItem& item, bool install)
{
    if (phase_ != Phase::offering)
        return;
    if (!install) {
        finishSession();
        return;
    }
    // Asked again because the offer may have stood open for long, and the copy on disk can have
    // changed since the button was labelled.
    const auto root = UpdateInstaller::installableRoot(environment_.executablePath);
    if (!root) {
        // Never reported as installed: the user installs it from the release page.
        environment_.openURL(item.releasePage);
        environment_.presenter->tell(
            "Страница версии " + item.version + " открыта в браузере: установите её оттуда.");
        finishSession();
        return;
    }
    phase_ = Phase::installing;
    userInitiated_ = true;
    const std::string executableName = std::filesystem::path(environment_.executablePath).filename().string();
    const auto options = environment_.transfer;
    runOffMain(
        [this, item, root = *root, executableName, options](std::stop_token stop) -> std::function<void()> {
            const auto archive = UpdateInstaller::downloadPath(root);
            // The download (up to the feed's limit) never outlives this attempt.
            struct RemoveDownload {
                // The reference stays valid because `archive` is declared earlier and so destroyed
                // later. The destructor runs on every way out, after install() has finished with
                // the archive.
                const std::filesystem::path& file;
                ~RemoveDownload()
                {
                    std::error_code ignored;
                    std::filesystem::remove(file, ignored);
                }
            } removeDownload{archive};
            try {
                UpdateTransfer::download(item.archiveURL, archive, item.length, item.sha256, stop, options);
                const auto executable = UpdateInstaller::install(archive, root, executableName);
                return [this, path = executable.string()] { installed(path); };
            } catch (const base::Cancelled&) {
                return {};
            } catch (const base::Error& error) {
                return [this, text = std::string(error.what()), log = error.logDescription()] {
                    failed(text, log);
                };
            } catch (const std::filesystem::filesystem_error& error) {
                return [this, log = std::string(error.what())] { failed("ошибка файловой системы", log); };
            }
        });
}

void Updates::installed(const std::string& executable)
{
    Log::info("Обновления: новая версия на месте, перезапуск");
    // The session ends first because the user may cancel the quit: the program then runs on with
    // the updater idle and the hold released.
    finishSession();
    environment_.relaunch(executable);
}

// checkForUpdates() and offer() may both call this in one session; the flag keeps it to one hold,
// matched by the one release in finishSession().
void Updates::takeHold()
{
    if (holding_)
        return;
    holding_ = true;
    AppWindows::hold();
}

void Updates::finishSession()
{
    phase_ = Phase::idle;
    if (holding_) {
        holding_ = false;
        AppWindows::release();
    } else {
        AppWindows::returnToMenuBarIfIdle();
    }
}

void Updates::runOffMain(std::function<std::function<void()>(std::stop_token)> work)
{
    // New work begins only from the idle or offering phase, when the previous job has already
    // delivered its outcome, so this join does not wait for a transfer.
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    std::weak_ptr<Updates*> self = self_;
    worker_ = std::jthread([self, work = std::move(work)](std::stop_token stop) {
        auto done = work(stop);
        // An empty result means the work was cancelled: nothing is posted and phase_ stays as it
        // is.
        if (!done)
            return;
        base::mainLoop().post([self, done = std::move(done)] {
            // Tested on the main thread, where the destructor also runs, so the object cannot
            // vanish between the test and the call.
            if (auto alive = self.lock(); alive && *alive)
                done();
        });
    });
}

std::string Updates::menuTitle() { return updatesText("Check for Updates…"); }
std::string Updates::settingsTitle() { return updatesText("Check for updates automatically"); }
std::string Updates::settingsHint()
{
    return updatesText("Once a day. A new version is shown with its news; it installs only when you agree.");
}

std::string Updates::unconfiguredHint()
{
    return updatesText("This build has no update feed: new versions come the way this copy was installed.");
}

} // namespace orvane
