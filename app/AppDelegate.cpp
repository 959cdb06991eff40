/*
 * Brings the program up in two stages on the main thread, then flushes its log and error reports
 * at quit. The first stage makes the model, the updater and the tray icon; the second, which can
 * be slower, makes the text backends, keyboard, switcher, windows and panel, each built from the
 * ones before it. Between steps the launch asks the stored `stopping_` and returns early, which
 * leaves the later members null. Callbacks handed out early therefore look members up when called
 * instead of capturing them.
 */
#include "app/AppDelegate.h"

#include "AppInfo.h"
#include "app/KeyboardInput.h"
#include "app/Snapshots.h"
#include "app/TrayMenu.h"
#include "app/WindowManager.h"
#include "app/hotkeys/KeymapKeyNames.h"
#include "app/panel/BrowserList.h"
#include "app/panel/EmojiGlyphCache.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelProviders.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/ErrorReports.h"
#include "app/runtime/FirstWindow.h"
#include "app/runtime/Keychain.h"
#include "app/runtime/RunMode.h"
#include "app/stores/Storage.h"
#include "app/switcher/KeyHold.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SwitcherMenuItems.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherSetup.h"
#include "app/switcher/X11SwitcherTap.h"
#include "app/textio/SnippetExpander.h"
#include "app/textio/TextBackends.h"
#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNew.h"
#include "kit/changelog/WhatsNewTracker.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/ReportsConsent.h"
#include "kit/settings_ui/AppHeader.h"
#include "kit/system/AppWindows.h"
#include "kit/system/ConsentQuestion.h"
#include "kit/system/FloatingPanel.h"
#include "kit/system/Toast.h"
#include "kit/updates/Updates.h"
#include "platform/keys/KeyTranslation.h"
#include "platform/x11/X11Connection.h"

#include <QApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace lexora {

AppDelegate::AppDelegate(std::vector<std::string> arguments,
    std::function<void(std::function<void()> then)> quit, ServiceEndpoints endpoints)
    : arguments_(std::move(arguments))
    , quit_(std::move(quit))
    , endpoints_(std::move(endpoints))
{
}

// Defaulted here and not in the header: the header only forward-declares most of the member types,
// and `unique_ptr` needs the complete type to delete one.
AppDelegate::~AppDelegate() = default;

namespace {

// "--send-test-report" and "--crash" report whether a key is stored.
bool asksForTestReport(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
        [](const std::string& argument) { return argument == "--send-test-report" || argument == "--crash"; });
}

// Sends what is queued for the X server now rather than when the loop next runs: the tray host
// embeds the icon while the launch goes on.
void sendToDisplay()
{
    // Other platforms, such as an offscreen run, have no xcb connection to flush.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
        xcb_flush(x11->connection());
}

} // namespace

// The tray's way to the windows: the icon is made before the window manager.
class AppDelegate::TrayWindows final : public WindowOpener {
public:
    explicit TrayWindows(AppDelegate& delegate)
        : delegate_(delegate)
    {
    }
    void showSettings(std::optional<SettingsSection> section) override
    {
        // Null until `launchAfterIcon` has made the window manager, or for good if the launch was
        // stopped before that; the request is then dropped.
        if (WindowManager* windows = delegate_.windows())
            windows->showSettings(section);
    }
    void showOnboarding(bool restart) override
    {
        if (WindowManager* windows = delegate_.windows())
            windows->showOnboarding(restart);
    }

private:
    AppDelegate& delegate_;
};

void AppDelegate::launch(std::function<bool()> stopping)
{
    // Kept as a member because `launchAfterIcon` goes on asking it.
    stopping_ = std::move(stopping);
    // A test run makes nothing at all, so `tray()`, `windows()`, `keyboard()` and `panel()` all
    // stay null.
    if (RunMode::isUnderTests())
        return;
    // The switcher of a screenshot run watches the active window as it does in a normal one.
    if (RunMode::isSnapshot())
        backends_ = std::make_unique<TextBackends>();
    if (Snapshots::runIfRequested(arguments_, [](int code) { QApplication::exit(code); }))
        return;
    orvane::ErrorReporter::configure(appInfo().reportEndpoint);
    model_ = std::make_unique<AppModel>(Storage::openDefault(), nullptr, endpoints_);
    if (stopping_())
        return;
    AppModel& model = *model_;
    // The switcher does not exist yet, so the callback tests `switcher_` at each call and answers
    // false until `startSwitcher` has run.
    ErrorReports::describe(model, [this] { return switcher_ && switcher_->module().isEnabled(); });
    // These commands end the launch just below, before `launchAfterIcon` would move the key, so it
    // is moved here for them. An ordinary start leaves the keyring until the icon is shown.
    if (asksForTestReport(arguments_))
        Keychain::moveFormerKey(AppModel::kKeyAccount);
    if (orvane::ReportsTestCommands::run(arguments_, [this] { quit_({}); }))
        return;
    // A build without a number is logged as "(?)" rather than as empty brackets.
    std::string build = appInfo().build.empty() ? "?" : appInfo().build;
    orvane::Log::info("Запуск Lexora " + orvane::AppHeader::version() + " (" + build + ")");

    // Copies the stored choice before `follow` is given the observable, so reporting starts from
    // the user's setting; the subscription carries later changes over.
    consent_.set(model.settings.sendErrorReports.get());
    consentMirror_ = model.settings.sendErrorReports.subscribe([this](bool send) { consent_.set(send); });
    orvane::ReportsConsent::follow(consent_);
    orvane::WhatsNew::setPresent([](QWidget* window) { orvane::AppWindows::show(window); });
    orvane::WhatsNew::rememberIfFresh(orvane::WhatsNewTracker::standard());

    updates_ = orvane::Updates::makeStandard(quit_);
    trayWindows_ = std::make_unique<TrayWindows>(*this);
    tray_ = std::make_unique<TrayMenu>(model, *trayWindows_, *updates_,
        TrayMenu::Entries{[this] { panel_->showPanel(); }, [this] { panel_->showEmoji(); },
            [this] { panel_->showLastResult(); }, [this] { quit_({}); }});
    tray_->show();
    sendToDisplay();
    if (!stopping_())
        launchAfterIcon();
}

void AppDelegate::launchAfterIcon()
{
    AppModel& model = *model_;
    // The keyboard and the switcher watch the active window from the start.
    backends_ = std::make_unique<TextBackends>();
    Keychain::moveFormerKey(AppModel::kKeyAccount);
    keyboard_ = std::make_unique<KeyboardInput>(model);
    // `events()` is null without an X server.
    backends_->watchTyping(keyboard_->events());
    if (stopping_())
        return;
    startSwitcher(model);
    if (stopping_())
        return;
    // Needs the switcher's module and sources, so `startSwitcher` has to come first; the panel in
    // turn needs these windows.
    windows_ = WindowManager::makeStandard(
        model, keyboard_->hotkeyTools(), switcher_->module(), switcher_->module().sources(), *updates_);
    panel_ = PanelController::makeStandard(model, *windows_, *updates_, switcher_->selectionConverter());
    HotkeyReceivers receivers;
    receivers.panel = panel_.get();
    receivers.switcher = &switcher_->module();
    // Searches the current list at each call, so an action switched off in the settings stops at
    // once. An id that is no longer in the list counts as disabled.
    receivers.isActionEnabled = [&model](const std::string& id) {
        const auto& actions = model.actions.all.get();
        return std::any_of(
            actions.begin(), actions.end(), [&](const auto& a) { return a.id == id && a.isEnabled; });
    };
    // The last chance to stop: past this point the hotkeys are connected and the launch runs to
    // its end.
    if (stopping_())
        return;
    // Comes after `startSwitcher`, so the snippet engine already has its key holder when the
    // expander starts.
    keyboard_->start(std::move(receivers));
    switcher_->module().bootstrap();
    switcherItems_ = std::make_unique<SwitcherMenuItems>(switcher_->module());
    switcherItems_->install(&tray_->menu(), tray_->switcherAnchor());

    model.refreshModels();
    warmUp_ = base::mainLoop().postAfter(kWarmUpDelay, [this] {
        warmingUp_ = PanelProviders::warmUp();
        EmojiGlyphCache::warmUp();
        BrowserList::refreshIfStale();
    });
    showFirstWindow(model);
    // A database that cannot take changes is said at once, not only in the settings' sidebar.
    if (const auto& problem = model.storage->openingError())
        orvane::Toast::show("Изменения не сохранятся", *problem, "exclamationmark.triangle.fill");
    updates_->start();
    orvane::Log::info(kStartedNote);
}

void AppDelegate::startSwitcher(AppModel& model)
{
    switcher_ = std::make_unique<SwitcherSetup>(*model.storage,
        SwitcherSetup::Keyboard{
            keyboard_->store(), keyboard_->center(), keyboard_->x11Input(), keyboard_->sender()},
        [&model] {
            // Gathered anew at each call: with three snippets of which one is disabled, the
            // switcher gets two keywords.
            std::vector<std::string> keywords;
            for (const Snippet& snippet : model.snippets.all.get()) {
                if (snippet.isEnabled)
                    keywords.push_back(snippet.keyword);
            }
            return keywords;
        });
    // Keys typed during a snippet's expansion are held as the running switcher holds them during
    // a fix, and played after it; with the switcher off, on a tap of their own.
    if (auto* input = keyboard_->x11Input())
        keyHold_ = std::make_unique<KeyHold>(std::make_unique<X11SwitcherTap>(*input));
    // Null without an X server; there is then no expansion to hold keys for.
    if (SnippetExpander* snippets = keyboard_->snippets())
        snippets->engine().setKeyHolder([this](SnippetEngine::Work work, std::chrono::milliseconds patience) {
            // Looked up for each expansion, since the switcher can be turned on or off between two
            // of them.
            SwitcherModule& module = switcher_->module();
            // Null both when nothing is running and when what runs is not a `LiveSwitcher`; either
            // way `keyHold_` takes the work. Without it the result is false.
            auto* live = dynamic_cast<LiveSwitcher*>(module.running());
            if (!live)
                return keyHold_ && keyHold_->run(std::move(work), patience);
            return live->runner().run(
                [&module, live, work = std::move(work)](FixRunner::Done done) {
                    // The work gets a wrapped completion: first the switcher forgets what it saw,
                    // then `done` tells the runner that the work is over.
                    work([&module, live, done] {
                        // The text around the caret changed under the switcher: it forgets what it
                        // saw typed, as after a click. (It may have been turned off meanwhile.)
                        if (module.running() == live)
                            live->runner().interrupt();
                        done();
                    });
                },
                patience);
        }, [this] {
            // Both holders are told, because the switcher may have been turned on or off since the
            // work began and the one that took it may not be the one in use now.
            if (auto* live = dynamic_cast<LiveSwitcher*>(switcher_->module().running()))
                live->runner().goesOn();
            if (keyHold_)
                keyHold_->goesOn();
        });
    // Key names follow the same keymap the switcher reads.
    if (auto* keyboardSources = switcher_->keyboardSources())
        keyNames_ = std::make_unique<KeymapKeyNames>(*keyboardSources);
}

void AppDelegate::showFirstWindow(AppModel& model)
{
    FirstWindowSteps steps{[&model](bool finished, bool asked) {
                               return orvane::ReportsConsent::askOnceIfNeeded(
                                   finished, asked, kConsentDelay, [&model](bool send) {
                                       // Recorded in the answer's callback, so a question that got
                                       // no answer is not marked as asked from here. Setting the
                                       // choice also updates `consent_` through the subscription
                                       // made in `launch`.
                                       model.settings.errorReportsAsked.set(true);
                                       model.settings.sendErrorReports.set(send);
                                   });
                           },
        [] {
            return orvane::WhatsNew::hasUpdate(
                orvane::Changelog::bundled(), orvane::WhatsNewTracker::standard());
        },
        [this] {
            // The timer is owned by `news_`, as the delayed call has to outlive this function.
            news_ = base::mainLoop().postAfter(kNewsDelay, [] {
                orvane::WhatsNew::showIfUpdated(
                    orvane::Changelog::bundled(), orvane::WhatsNewTracker::standard());
            });
        },
        [] {
            orvane::WhatsNew::showIfUpdated(
                orvane::Changelog::bundled(), orvane::WhatsNewTracker::standard());
        },
        [] {
            // A missing key and a stored empty one both count as having no key.
            std::optional<std::string> key = Keychain::read(AppModel::kKeyAccount);
            return key && !key->empty();
        }};
    // Qualified, because the member of the same name would otherwise hide the free function.
    lexora::showFirstWindow(model, *windows_, steps);
}

void AppDelegate::shutdown()
{
    // In these runs `launch` returns before error reporting is configured, or ends early for the
    // screenshots, so there is no goodbye to log.
    if (RunMode::isUnderTests() || RunMode::isSnapshot())
        return;
    // Logged before the flush so that this line is written out too.
    orvane::Log::info("Выход");
    orvane::Log::flush();
    orvane::ErrorReporter::flush(kReportFlushTimeout);
}

} // namespace lexora
