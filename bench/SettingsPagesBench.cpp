// How fast the settings pages open, how the lists of the snippets, actions and hotkeys pages
// scale with the user's data, and whether the AI page stays responsive while its check waits on
// a service that never answers. Runs offscreen against a loopback server.
//
//   SettingsPagesBench [--benchmark_filter=ListPageOpen]

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/Keychain.h"
#include "app/runtime/RoutingProvider.h"
#include "app/settings/AIPage.h"
#include "app/settings/AboutPage.h"
#include "app/settings/ActionsPage.h"
#include "app/settings/CurrenciesPage.h"
#include "app/settings/EmojiPage.h"
#include "app/settings/GeneralPage.h"
#include "app/settings/HotkeyFieldMaker.h"
#include "app/settings/HotkeysPage.h"
#include "app/settings/PanelPage.h"
#include "app/settings/PermissionsPage.h"
#include "app/settings/SnippetsPage.h"
#include "app/settings/TranslationPage.h"
#include "base/Json.h"
#include "base/qt/QtMainLoop.h"
#include "bench/OffscreenBenchmarks.h"
#include "core/ai/AnthropicProvider.h"
#include "kit/updates/Updates.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/secrets/MemorySecretStore.h"
#include "platform/workspace/sim/RecordingWorkspace.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>
#include <fstream>
#include <unistd.h>

using namespace lexora;

namespace {

// Everything the pages work on, once per benchmark.
struct Services {
    // The process-wide main loop, privacy access and secret store are installed first, so that the
    // objects made after them find the simulated ones in place.
    Services()
    {
        base::installMainLoop(&loop);
        platform::installPrivacyAccess(&access);
        Keychain::useStore(&secrets);
        AnthropicProvider::Session session;
        // A minute of silence is allowed, which lets the stalled check in
        // KeystrokeDuringStalledCheck outlast its timed loop.
        session.idleTimeout = std::chrono::seconds(60);
        // The key is read through a callback, not captured here, so a key written to the store
        // after this constructor can still be picked up. Both addresses point at the loopback
        // server.
        auto cloud = std::make_shared<AnthropicProvider>([] { return Keychain::read(AppModel::kKeyAccount); },
            session, server.url() + "/v1/messages", server.url() + "/v1/models");
        app = std::make_unique<AppModel>(
            std::make_unique<Storage>(AppDatabase::inMemory(), std::nullopt), cloud);
        hotkeyStore = std::make_unique<HotkeysStore>(*app->storage);
        center = std::make_unique<HotkeyCenter>(registrar);
        recorder = std::make_unique<HotkeyRecorder>(*hotkeyStore, *center, [] { return true; });
        orvane::Updates::Environment environment;
        environment.info.name = "Lexora";
        environment.defaults = &defaults;
        updates = std::make_unique<orvane::Updates>(std::move(environment));
    }
    // Teardown runs against the order of creation: the recorder was given the hotkey store and the
    // center, and the hotkey store was given the app's storage. The secret store and privacy
    // access are unhooked after the app is gone but before the members they point to are
    // destroyed.
    ~Services()
    {
        updates.reset();
        recorder.reset();
        center.reset();
        hotkeyStore.reset();
        app.reset();
        Keychain::useStore(nullptr);
        platform::installPrivacyAccess(nullptr);
    }
    HotkeyTools hotkeys() { return {*hotkeyStore, *recorder, *center}; }
    // N snippets and N actions straight into the database, then one reload each: a store reloads
    // its whole list per save.
    void addContent(int count)
    {
        auto& db = app->storage->db();
        for (int i = 0; i < count; ++i) {
            // The remainders mix the states: with ten items, snippets 0 and 7 get false as their
            // last field, and actions 0 and 5 are disabled.
            db.save(Snippet{base::newUUID(), ";k" + std::to_string(i),
                "Добрый день!\nВысылаю документы по проекту " + std::to_string(i), i % 7 != 0});
            AIAction action;
            action.id = base::newUUID();
            action.title = "Действие " + std::to_string(i);
            action.prompt = "Перепиши текст: {Выделенный текст}";
            action.isEnabled = i % 5 != 0;
            action.sortOrder = i;
            db.save(action);
        }
        app->snippets.reload();
        app->actions.reload();
    }
    // Saves through the store, which reloads its list per save, so n actions cost about n²/2
    // loaded rows: some 5,000 for 100, but 50 million for 10,000. Larger amounts belong in
    // addContent.
    void addActions(int count)
    {
        for (int i = 0; i < count; ++i) {
            AIAction action;
            action.id = base::newUUID();
            action.title = "Действие " + std::to_string(i);
            action.prompt = "{Выделенный текст}";
            action.sortOrder = i;
            app->actions.save(action);
        }
    }

    // These members are ready before the constructor body runs, so it can take their addresses and
    // ask the server for its URL. Declared ahead of the pointers, they also outlive what those
    // own.
    base::QtMainLoop loop;
    platform::sim::SimPrivacyAccess access;
    platform::sim::MemorySecretStore secrets;
    platform::sim::RecordingWorkspace workspace;
    platform::sim::MemoryUserDefaults defaults;
    platform::sim::SimHotkeyRegistrar registrar;
    test::RecordingWindowOpener windows;
    test::LoopbackServer server;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<HotkeysStore> hotkeyStore;
    std::unique_ptr<HotkeyCenter> center;
    std::unique_ptr<HotkeyRecorder> recorder;
    std::unique_ptr<orvane::Updates> updates;
};

// The order matters: PageOpen casts its argument to this type, so 0 is general and 8 is
// currencies. A page added here also needs a wider DenseRange and a case in make.
enum class Page { general, panel, hotkeys, permissions, about, ai, emoji, translation, currencies };

// The widget has no parent, so the caller owns it. A value without a case would give null, which
// the callers use at once.
QWidget* make(Services& s, Page page)
{
    switch (page) {
    case Page::general:
        return new GeneralPage(s.app->settings, s.windows, s.workspace);
    case Page::panel:
        return new PanelPage(s.app->settings, s.hotkeys());
    case Page::hotkeys:
        return new HotkeysPage(s.app->actions, s.hotkeys());
    case Page::permissions:
        return new PermissionsPage(s.app->permissions);
    case Page::about:
        return new AboutPage(*s.updates);
    case Page::ai:
        return new AIPage(s.app->settings, s.app->provider, s.workspace);
    case Page::emoji:
        return new EmojiPage(s.app->emoji, s.hotkeys());
    case Page::translation:
        return new TranslationPage(s.app->settings);
    case Page::currencies:
        return new CurrenciesPage(s.app->settings);
    }
    return nullptr;
}

// One opening: the page made, laid out at the settings window's size and painted. The Hotkeys
// page lists 100 actions. Closing the page before is not part of it.
void PageOpen(benchmark::State& state)
{
    Services services;
    services.addActions(100);
    const auto page = Page(state.range(0));
    std::unique_ptr<QWidget> widget;
    for (auto _ : state) {
        state.PauseTiming();
        // The old page is destroyed and its pending events are drained while the clock is stopped,
        // so they are not charged to the next opening.
        widget.reset();
        QApplication::processEvents();
        state.ResumeTiming();
        widget.reset(make(services, page));
        widget->resize(680, 620);
        widget->show();
        widget->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(PageOpen)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// The resident set of the process, in bytes.
double residentBytes()
{
    // The first two fields are the total and resident sizes, counted in pages: 25,600 resident
    // pages of 4,096 bytes make 100 MB. If the file cannot be read, both stay zero and so does the
    // result.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The values match the page argument of the benchmark, so a run named page:2/n:10000 opens the
// hotkeys page over 10,000 actions.
enum class ListPage { snippets, actions, hotkeys };

QWidget* make(Services& s, ListPage page)
{
    switch (page) {
    case ListPage::snippets:
        return new SnippetsPage(s.app->snippets);
    case ListPage::actions:
        return new ActionsPage(s.app->actions, {}, hotkeyFields(*s.hotkeyStore, *s.recorder, *s.center));
    case ListPage::hotkeys:
        return new HotkeysPage(s.app->actions, s.hotkeys());
    }
    return nullptr;
}

// One opening of a list page over N snippets and N actions: made, laid out at the settings
// window's size and painted. `growth_MB` is the most the resident set grew over an opening.
void ListPageOpen(benchmark::State& state)
{
    Services services;
    services.addContent(int(state.range(1)));
    const auto page = ListPage(state.range(0));
    std::unique_ptr<QWidget> widget;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        widget.reset();
        QApplication::processEvents();
        // processEvents alone leaves deleteLater objects waiting when no event loop is running.
        // Sending their events here frees the previous page's leftovers before the baseline is
        // read.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double before = residentBytes();
        state.ResumeTiming();
        widget.reset(make(services, page));
        widget->resize(680, 620);
        widget->show();
        widget->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        // Starting from zero and keeping the maximum means an opening that shrinks the resident
        // set counts as no growth.
        growth = std::max(growth, residentBytes() - before);
        // The clock must be running when the iteration ends, because the next one begins with
        // PauseTiming, which expects a running timer.
        state.ResumeTiming();
    }
    state.counters["growth_MB"] = growth / (1024.0 * 1024.0);
}
BENCHMARK(ListPageOpen)
    ->ArgNames({"page", "n"})
    ->ArgsProduct({{0, 1, 2}, {10, 1'000, 10'000}})
    ->Unit(benchmark::kMillisecond);

// One key typed in the AI page's key field, handled and painted, while the page's check waits on
// a service that sends nothing.
void KeystrokeDuringStalledCheck(benchmark::State& state)
{
    Services services;
    test::ServerReply stall = test::ServerReply::eventStream({});
    stall.stall = true;
    // The stalling reply and the key are both in place before the page is made and its check
    // starts.
    services.server.on("POST", "/v1/messages", stall);
    Keychain::write(AppModel::kKeyAccount, "sk-bench");
    AIPage page(services.app->settings, services.app->provider, services.workspace);
    page.resize(680, 620);
    page.show();
    page.test();
    // Waits until the request has reached the server, so the first timed key already meets a check
    // in flight.
    services.server.waitForRequests(1);
    // The field is found by its object name, so renaming it in the page breaks this lookup.
    auto* field = page.findChild<QLineEdit*>("aiKey");
    field->setFocus();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // sendEvent delivers at once and does not take ownership, so the events can live on the
        // stack.
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &release);
        QApplication::processEvents();
        page.repaint();
        // Clearing past 200 characters keeps the text short; otherwise later iterations would lay
        // out and paint an ever longer line.
        if (field->text().size() > 200)
            field->clear();
    }
    // If the check had ended, some keys would have been timed on an idle page, so the run is
    // reported as an error instead of a time.
    if (!page.isTesting())
        state.SkipWithError("the check ended: the stall did not hold");
}
BENCHMARK(KeystrokeDuringStalledCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a value already set in the environment. The call comes before the
    // application and the services are created, so they can see the variable.
    setenv("LEXORA_UNDER_TEST", "1", 0);
    return runOffscreenBenchmarks<QApplication>(argc, argv);
}
