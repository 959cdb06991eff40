#include "app/AppDelegate.h"

#include "AppInfo.h"
#include "app/KeyboardInput.h"
#include "app/Snapshots.h"
#include "app/TrayMenu.h"
#include "app/WindowManager.h"
#include "app/core/AppModel.h"
#include "app/core/ErrorReports.h"
#include "app/core/FirstWindow.h"
#include "app/core/Keychain.h"
#include "app/core/RunMode.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/KeymapKeyNames.h"
#include "app/onboarding/OnboardingView.h"
#include "app/panel/BrowserList.h"
#include "app/panel/EmojiGlyphCache.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelDragHandle.h"
#include "app/panel/PanelProviders.h"
#include "app/panel/PanelRootView.h"
#include "app/settings/PreferencePages.h"
#include "app/settings/SettingsView.h"
#include "app/stores/Storage.h"
#include "app/switcher/SwitcherMenuItems.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherSetup.h"
#include "app/textio/RichTextDocuments.h"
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
#include "platform/windows/X11WindowFocus.h"
#include "platform/workspace/Workspace.h"
#include "platform/x11/X11Connection.h"

#include <QApplication>

namespace lexora {

namespace {

// Hotkeys reach the panel through its controller's entries.
class PanelReceiver final : public HotkeyReceivers::Panel {
public:
    explicit PanelReceiver(PanelController& controller)
        : controller_(controller)
    {
    }
    void showPanel() override { controller_.showPanel(); }
    void showEmoji() override { controller_.showEmoji(); }
    void runDirect(const std::string& actionID) override { controller_.runDirect(actionID); }

private:
    PanelController& controller_;
};

} // namespace

AppDelegate::AppDelegate(
    std::vector<std::string> arguments, std::function<void()> quit, ServiceEndpoints endpoints)
    : arguments_(std::move(arguments))
    , quit_(std::move(quit))
    , endpoints_(std::move(endpoints))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch()
{
    if (RunMode::isUnderTests())
        return;
    if (Snapshots::runIfRequested(arguments_, [](int code) { QApplication::exit(code); }))
        return;
    orvane::ErrorReporter::configure(appInfo().reportEndpoint);
    Keychain::moveFormerKey(AppModel::kKeyAccount);
    AppModel& model = AppModel::shared(endpoints_);
    ErrorReports::describe(model, [] {
        SwitcherModule* module = SwitcherModule::shared();
        return module && module->isEnabled();
    });
    if (orvane::ReportsTestCommands::run(arguments_, quit_))
        return;
    std::string build = appInfo().build.empty() ? "?" : appInfo().build;
    orvane::Log::info("Запуск Lexora " + orvane::AppHeader::version() + " (" + build + ")");

    consent_.set(model.settings.sendErrorReports.get());
    consentMirror_ = model.settings.sendErrorReports.subscribe([this](bool send) { consent_.set(send); });
    orvane::ReportsConsent::follow(consent_);
    orvane::WhatsNew::setPresent([](QWidget* window) { orvane::AppWindows::show(window); });
    orvane::WhatsNew::rememberIfFresh(orvane::WhatsNewTracker::standard());

    keyboard_ = std::make_unique<KeyboardInput>(model);
    startSwitcher(model);
    makeWindows(model);
    HotkeyReceivers receivers;
    panelReceiver_ = std::make_unique<PanelReceiver>(*panel_);
    receivers.panel = panelReceiver_.get();
    receivers.switcher = &switcher_->module();
    receivers.isActionEnabled = [&model](const std::string& id) {
        const auto& actions = model.actions.all.get();
        return std::any_of(
            actions.begin(), actions.end(), [&](const auto& a) { return a.id == id && a.isEnabled; });
    };
    keyboard_->start(std::move(receivers));
    switcher_->module().bootstrap();

    tray_ = std::make_unique<TrayMenu>(model, *windows_,
        TrayMenu::Entries{[this] { panel_->showPanel(); }, [this] { panel_->showEmoji(); },
            [this] { panel_->showLastResult(); }, quit_});
    switcherItems_ = std::make_unique<SwitcherMenuItems>(switcher_->module());
    switcherItems_->install(&tray_->menu(), tray_->switcherAnchor());
    tray_->show();

    model.refreshModels();
    warmUp_ = base::mainLoop().postAfter(kWarmUpDelay, [] {
        PanelProviders::warmUp();
        EmojiGlyphCache::warmUp();
        BrowserList::refreshIfStale();
    });
    showFirstWindow(model);
    // A database that cannot take changes is said at once, not only in the settings' sidebar.
    if (const auto& problem = model.storage->openingError())
        orvane::Toast::show("Изменения не сохранятся", *problem, "exclamationmark.triangle.fill");
    panel_->reportBusyTo(orvane::Updates::shared());
    orvane::Updates::shared().start();
}

void AppDelegate::startSwitcher(AppModel& model)
{
    switcher_ = std::make_unique<SwitcherSetup>(*model.storage,
        SwitcherSetup::Keyboard{
            keyboard_->store(), keyboard_->center(), keyboard_->x11Input(), keyboard_->sender()},
        [&model] {
            std::vector<std::string> keywords;
            for (const Snippet& snippet : model.snippets.all.get()) {
                if (snippet.isEnabled)
                    keywords.push_back(snippet.keyword);
            }
            return keywords;
        });
    // Key names follow the same keymap the switcher reads.
    if (auto* keyboardSources = switcher_->keyboardSources())
        keyNames_ = std::make_unique<KeymapKeyNames>(*keyboardSources);
}

void AppDelegate::makeWindows(AppModel& model)
{
    HotkeyTools hotkeys = keyboard_->hotkeyTools();
    WindowManager::Views views;
    views.settings = [this, &model, hotkeys](orvane::SettingsNavigation<SettingsSection>& navigation) {
        return PreferencePages{model, *windows_, hotkeys}.settingsView(navigation);
    };
    views.onboardingSteps = OnboardingView::steps();
    views.onboarding = [this, &model, hotkeys](orvane::OnboardingFlow& flow, std::function<void()> finish) {
        return new OnboardingView(model, flow, std::move(finish), SwitcherToggle::of(switcher_->module()),
            hotkeys, platform::workspace());
    };
    views.windowClosed = [this] { keyboard_->recorder().stop(); };
    windows_ = std::make_unique<WindowManager>(model.settings, std::move(views));

    Display* display = platform::sharedX11Display();
    if (display)
        focus_ = std::make_unique<platform::X11WindowFocus>(display);
    panel_ = std::make_unique<PanelController>(
        model, std::make_shared<RichTextDocuments>(), PanelController::desktop(*windows_, focus_.get()));
    auto* root = new PanelRootView(panel_->model());
    panel_->setContent(root);
    PanelDragHandle::installAll(root, panel_->dragAction());
}

void AppDelegate::showFirstWindow(AppModel& model)
{
    FirstWindowSteps steps{[&model](bool finished, bool asked) {
                               return orvane::ReportsConsent::askOnceIfNeeded(
                                   finished, asked, kConsentDelay, [&model](bool send) {
                                       model.settings.errorReportsAsked.set(true);
                                       model.settings.sendErrorReports.set(send);
                                   });
                           },
        [] {
            return orvane::WhatsNew::hasUpdate(
                orvane::Changelog::bundled(), orvane::WhatsNewTracker::standard());
        },
        [this] {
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
            std::optional<std::string> key = Keychain::read(AppModel::kKeyAccount);
            return key && !key->empty();
        }};
    lexora::showFirstWindow(model, *windows_, steps);
}

void AppDelegate::shutdown()
{
    if (RunMode::isUnderTests() || RunMode::isSnapshot())
        return;
    orvane::Log::info("Выход");
    orvane::Log::flush();
    orvane::ErrorReporter::flush(kReportFlushTimeout);
}

} // namespace lexora
