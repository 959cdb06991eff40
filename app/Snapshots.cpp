/*
 * Renders the settings pages, the onboarding steps and the news window to PNG files and ends the
 * program with an exit code. The start builds the windows once and fills a list of shots, each
 * pairing a file name with a function that brings its window into the wanted state. The shots are
 * then taken one at a time from the main loop: prepare, show off screen, wait, grab, hide, go on.
 * Shots share windows and navigation state, so their order matters.
 */
#include "app/Snapshots.h"

#include "app/KeyboardInput.h"
#include "app/WindowManager.h"
#include "app/onboarding/OnboardingView.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/RunMode.h"
#include "app/runtime/WindowOpener.h"
#include "app/settings/PreferencePages.h"
#include "app/settings/SettingsView.h"
#include "app/switcher/SwitcherModule.h"
#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNew.h"
#include "kit/changelog/WhatsNewView.h"
#include "kit/settings_ui/OnboardingFlow.h"
#include "kit/settings_ui/SettingsNavigation.h"
#include "kit/settings_ui/SettingsWindow.h"
#include "kit/updates/Updates.h"
#include "platform/workspace/Workspace.h"

#include <QApplication>
#include <QLayout>
#include <QPalette>
#include <QPixmap>

#include <iostream>

namespace lexora {

namespace {

// The pages' buttons that open windows do nothing in a screenshot run.
class NoWindows final : public WindowOpener {
public:
    void showSettings(std::optional<SettingsSection>) override { }
    void showOnboarding(bool) override { }
};

// Static, so the reference given to the pages stays valid after the start has returned.
NoWindows& noWindows()
{
    static NoWindows windows;
    return windows;
}

// Roles not set here keep the application's current colours. Each `setColor` without a group
// covers the active, inactive and disabled states alike, so disabled text is not dimmed by this
// palette.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::WindowText, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::Base, QColor(0x28, 0x28, 0x28));
    palette.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::Text, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::ButtonText, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::ToolTipText, QColor(0xEC, 0xEC, 0xEC));
    return palette;
}

} // namespace

// True means the screenshot run has taken over and the caller must not start the program normally.
// Bad arguments call `quit(2)` before this returns; otherwise `quit` comes later from the main
// loop, with 0 or 1.
bool Snapshots::runIfRequested(const std::vector<std::string>& arguments, std::function<void(int)> quit)
{
    if (!RunMode::isSnapshot())
        return false;
    std::optional<SnapshotRequest> request = SnapshotRequest::parse(arguments);
    if (!request) {
        std::cout << SnapshotRequest::kUsage << std::endl;
        quit(2);
        return true;
    }
    // Lives until the program quits.
    auto* run = new Snapshots(*request, std::move(quit));
    run->start();
    return true;
}

bool Snapshots::capture(QWidget& window, const std::filesystem::path& file)
{
    // A grab right after a change could show old geometry: styling and pending layout work are
    // finished first.
    window.ensurePolished();
    if (QLayout* layout = window.layout())
        layout->activate();
    QPixmap image = window.grab();
    if (!image.isNull() && image.save(QString::fromStdString(file.string()), "PNG"))
        return true;
    std::cerr << "snapshots: не удалось записать " << file.string() << std::endl;
    return false;
}

Snapshots::Snapshots(SnapshotRequest request, std::function<void(int)> quit)
    : request_(std::move(request))
    , quit_(std::move(quit))
{
}

Snapshots::~Snapshots() = default;

void Snapshots::start()
{
    std::error_code error;
    // The error is not checked here: with no folder to write to, each save fails, is counted, and
    // the run ends with 1.
    std::filesystem::create_directories(request_.folder, error);
    // Set before any window is built, so the widgets are created with the dark colours already in
    // place.
    if (request_.dark)
        QApplication::setPalette(darkPalette());

    // Comes first: the keyboard, the switcher, the pages and the onboarding below are all built
    // from this model or its storage.
    model_ = std::make_unique<AppModel>(Storage::openDefault());
    AppModel& model = *model_;
    updates_ = orvane::Updates::makeStandard();
    keyboard_ = std::make_unique<KeyboardInput>(model);
    switcher_ = std::make_unique<SwitcherModule>(SwitcherModule::defaultServices(*model.storage));
    HotkeyTools hotkeys = keyboard_->hotkeyTools();

    // Shared because the shots' functions use it long after this method has returned; their copies
    // keep it alive.
    auto navigation = std::make_shared<orvane::SettingsNavigation<SettingsSection>>(SettingsSection::general);
    std::unique_ptr<QWidget> settings = orvane::SettingsWindow::make(
        PreferencePages{model, noWindows(), hotkeys, *updates_, switcher_.get()}.settingsView(*navigation),
        WindowManager::kSettingsTitle, QSize(WindowManager::kSettingsSize.width(), int(request_.height)),
        WindowManager::kSettingsMinSize);
    QWidget* settingsWindow = settings.get();
    windows_.push_back(std::move(settings));
    for (SettingsSection section : kAllSettingsSections) {
        // One window serves all sections. The raw pointer stays good because `windows_` owns the
        // widget, and moving the owner does not move the widget.
        shots_.push_back({[navigation, section, settingsWindow]() -> QWidget& {
                              navigation->go(section);
                              return *settingsWindow;
                          },
            "settings-" + rawValue(section) + ".png"});
    }
    // Follows the section shots, which need the search field still empty.
    shots_.push_back({[navigation, settingsWindow]() -> QWidget& {
                          navigation->setQuery("клав");
                          return *settingsWindow;
                      },
        "settings-search.png"});

    auto flow = std::make_shared<orvane::OnboardingFlow>(OnboardingView::steps());
    auto onboarding = std::make_unique<QWidget>();
    // The parent deletes this view. Nothing here gives the parent a layout, so both are resized by
    // hand to the same size.
    auto* onboardingView = new OnboardingView(
        model, *flow, [] {}, SwitcherToggle::of(*switcher_), hotkeys, platform::workspace(),
        onboarding.get());
    onboardingView->resize(WindowManager::kOnboardingSize);
    onboarding->resize(WindowManager::kOnboardingSize);
    QWidget* onboardingWindow = onboarding.get();
    windows_.push_back(std::move(onboarding));
    for (int step = 0; step < int(flow->steps().size()); ++step) {
        shots_.push_back({[navigation, flow, step, onboardingWindow]() -> QWidget& {
                              // Clears the query the search shot left behind.
                              navigation->setQuery("");
                              flow->go(step);
                              return *onboardingWindow;
                          },
            "onboarding-" + std::to_string(step) + ".png"});
    }

    std::optional<orvane::Changelog> changelog = orvane::Changelog::bundled();
    // Without a bundled changelog the window is still shot, with an empty list of releases.
    auto news = std::make_unique<orvane::WhatsNewView>("Что нового в Lexora",
        changelog ? changelog->released() : std::vector<orvane::Changelog::Release>(), [] {});
    news->resize(orvane::WhatsNew::kWindowWidth, orvane::WhatsNew::kWindowHeight);
    QWidget* newsWindow = news.get();
    windows_.push_back(std::move(news));
    shots_.push_back({[newsWindow]() -> QWidget& { return *newsWindow; }, "whats-new.png"});
    next();
}

void Snapshots::next()
{
    // One failed shot does not stop the others: with 12 shots and one failure, 11 files are
    // written and the exit code is 1.
    if (done_ == shots_.size()) {
        std::cout << "snapshots → " << request_.folder.string() << std::endl;
        quit_(failures_ == 0 ? 0 : 1);
        return;
    }
    // Refers to a widget owned by `windows_`, not to a local, so the delayed callback may capture
    // it by reference.
    QWidget& window = shots_[done_].prepare();
    // The window is laid out and painted off screen before it is grabbed.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    // Returning to the main loop for `kSettle` lets queued layout and paint events run before the
    // grab.
    wait_ = base::mainLoop().postAfter(kSettle, [this, &window] {
        if (!capture(window, request_.folder / shots_[done_].file))
            ++failures_;
        // Hidden before the next shot, which may show this same window again in another state.
        window.hide();
        // Only after the file name has been read, and before `next`, which would otherwise repeat
        // this shot.
        ++done_;
        next();
    });
}

} // namespace lexora
