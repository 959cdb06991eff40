#include "app/WindowManager.h"

#include "app/hotkeys/HotkeyRecorder.h"
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/SwitcherToggle.h"
#include "app/runtime/AppModel.h"
#include "app/settings/PreferencePages.h"
#include "app/settings/SettingsView.h"
#include "app/stores/SettingsStore.h"
#include "kit/settings_ui/SettingsWindow.h"
#include "kit/system/AppWindows.h"
#include "kit/system/CloseKeys.h"
#include "platform/workspace/Workspace.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace lexora {

WindowManager::WindowManager(SettingsStore& settings, Views views)
    : settingsStore_(settings)
    , views_(std::move(views))
{
}

WindowManager::~WindowManager() { delete onboarding_.data(); }

std::unique_ptr<WindowManager> WindowManager::makeStandard(AppModel& model, HotkeyTools hotkeys,
    SwitcherModule& switcher, InputSources* sources, orvane::Updates& updates)
{
    auto windows = std::make_unique<WindowManager>(model.settings, Views{});
    WindowOpener& opener = *windows;
    Views& views = windows->views_;
    views.settings = [&model, &opener, hotkeys, &updates, &switcher, sources](
                         orvane::SettingsNavigation<SettingsSection>& navigation) {
        return PreferencePages{model, opener, hotkeys, updates, &switcher, sources}.settingsView(navigation);
    };
    views.onboardingSteps = OnboardingView::steps();
    views.onboarding
        = [&model, hotkeys, &switcher](orvane::OnboardingFlow& flow, std::function<void()> finish) {
              return new OnboardingView(model, flow, std::move(finish), SwitcherToggle::of(switcher), hotkeys,
                  platform::workspace());
          };
    views.windowClosed = [&recorder = hotkeys.recorder] { recorder.stop(); };
    return windows;
}

QWidget* WindowManager::settingsWindow() const { return settings_.get(); }

void WindowManager::showSettings(std::optional<SettingsSection> section)
{
    // An open editor keeps its page (and its draft): then the window is only raised.
    if (settingsView_)
        settingsView_->showSection(section);
    else if (section)
        navigation_.go(*section);
    if (!settings_) {
        QWidget* content = views_.settings(navigation_);
        settingsView_ = dynamic_cast<SettingsView*>(content);
        settings_ = orvane::SettingsWindow::make(
            content, kSettingsTitle, kSettingsSize, kSettingsMinSize, "Settings");
        settings_->installEventFilter(this);
    }
    orvane::AppWindows::show(settings_.get());
}

void WindowManager::showOnboarding(bool restart)
{
    if (!flow_) {
        std::optional<int64_t> stored = settingsStore_.onboardingStep.get();
        flow_ = std::make_unique<orvane::OnboardingFlow>(
            views_.onboardingSteps, std::nullopt, stored.value_or(0));
    }
    flow_->onChange = [this](int step) { settingsStore_.onboardingStep.set(step); };
    // Stored from the first opening on, so that a later launch resumes here.
    if (!settingsStore_.onboardingStep.get())
        settingsStore_.onboardingStep.set(flow_->index());
    if (restart)
        flow_->restart();
    if (!onboarding_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(kOnboardingTitle);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        QPointer<QWidget> guarded = window;
        layout->addWidget(views_.onboarding(*flow_, [guarded] {
            if (guarded)
                guarded->close();
        }));
        // The onboarding keeps its size.
        window->setFixedSize(kOnboardingSize);
        if (QScreen* screen = window->screen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        orvane::CloseKeys::install(window);
        window->installEventFilter(this);
        onboarding_ = window;
    }
    orvane::AppWindows::show(onboarding_);
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (views_.windowClosed)
            views_.windowClosed();
        if (watched == onboarding_)
            onboardingClosed();
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::onboardingClosed()
{
    // The window deletes itself a moment later and its view still refers to the flow until
    // then; the next opening builds a new window and flow resuming at the stored step.
    std::shared_ptr<orvane::OnboardingFlow> flow = std::move(flow_);
    QObject::connect(onboarding_, &QObject::destroyed, [flow] {});
    onboarding_ = nullptr;
}

} // namespace lexora
