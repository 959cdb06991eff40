/*
 * Drives the whole update cycle against a local server: a signed feed is fetched and verified, an
 * offer goes to a presenter, and the answer opens a page or installs and relaunches. The fixture
 * replaces the presenter, the browser and the relaunch with recorders, and the tests move the
 * loop's time themselves, so daily checks run at once. Many tests also count holds in AppWindows:
 * an open offer keeps one, and its answer must release it. A derived fixture adds a real release
 * folder and archive for installing in place.
 */
#include "kit/updates/Updates.h"

#include "kit/system/AppWindows.h"
#include "kit/updates/UpdateInstaller.h"
#include "kit/updates/UpdatePresenter.h"
#include "kit/updates/UpdateWindow.h"
#include "tests/kit/system/SystemFixture.h"
#include "tests/kit/updates/UpdateFixture.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using orvane::Updates;
using test::ServerReply;

namespace {

// Stands in for the window: it records offers and messages and keeps the callback. A test answers
// when it chooses by calling decide, so it can look at the state while an offer is still open.
class RecordingPresenter final : public orvane::UpdatePresenter {
public:
    void offer(
        const orvane::UpdateItem& item, bool installsInPlace, std::function<void(bool)> decided) override
    {
        offers.push_back(item);
        inPlace = installsInPlace;
        decide = std::move(decided);
    }
    void tell(const std::string& text) override { told.push_back(text); }

    std::vector<orvane::UpdateItem> offers;
    std::vector<std::string> told;
    bool inPlace = false;
    std::function<void(bool)> decide;
};

// The members of this fixture are lent to Updates by pointer or captured through this. updates is
// declared last and so is destroyed first, before the presenter and the recorders it refers to.
class UpdatesTest : public test::SystemTest {
public: // the table cases below arrange through a reference
    using test::SystemTest::defaults;

    UpdatesTest()
    {
        // Day 20000 after the epoch. The automatic check test works out its last check time from
        // the same number, so the two must change together.
        loop.setWallClock(std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000)));
    }
    ~UpdatesTest() override
    {
        // This body runs while updates still exists, so a hold that only its destructor would
        // release is still counted and reported.
        EXPECT_EQ(orvane::AppWindows::model().holds(), 0) << "every path releases its hold";
    }

    // A complete, working setup. Tests change single fields in the copy they get and pass it to
    // make.
    Updates::Environment environment()
    {
        Updates::Environment env;
        env.info.name = "Lexora";
        env.info.version = "0.1.0";
        env.info.updateFeedURL = server.url() + "/feed.json";
        env.info.updatePublicKey = orvane::Ed25519::toBase64(keys.publicKey);
        env.defaults = &defaults;
        env.presenter = &presenter;
        env.openURL = [this](const std::string& url) { opened.push_back(url); };
        env.relaunch = [this](const std::string& executable) { relaunched.push_back(executable); };
        // Not inside an unpacked release, so offers lead to the release page unless a test sets
        // another path.
        env.executablePath = "/usr/bin/lexora";
        env.transfer.idleTimeout = 2s;
        return env;
    }

    Updates& make(Updates::Environment env)
    {
        // The new object is built before the assignment destroys the previous one, so references
        // from an earlier make are no longer valid afterwards.
        updates = std::make_unique<Updates>(std::move(env));
        return *updates;
    }
    Updates& make() { return make(environment()); }

    void serve(int serial, const std::string& items)
    {
        test::serveSignedFeed(server, keys, test::feedText(serial, items));
    }
    // For tests that never download: nothing is served at this archive address, and the hash is
    // that of the word "archive".
    std::string newerItem() { return test::feedItem("0.2.0", server.url() + "/a.tar.gz", "archive"); }

    // Runs a user's check to its end: an offer or a message.
    void checkAndWait()
    {
        // Counted before the check starts, so an answer given inside the call itself is noticed
        // too.
        const size_t before = presenter.offers.size() + presenter.told.size();
        updates->checkForUpdates();
        // Waits for one more offer or message than before, so results from earlier in the same
        // test do not end the wait.
        EXPECT_TRUE(loop.runUntil([&] { return presenter.offers.size() + presenter.told.size() > before; }));
        loop.advance(1s);
    }

    test::LoopbackServer server;
    orvane::Ed25519::KeyPair keys = orvane::Ed25519::generate();
    RecordingPresenter presenter;
    std::vector<std::string> opened;
    std::vector<std::string> relaunched;
    std::unique_ptr<Updates> updates;
};

TEST_F(UpdatesTest, NoKeyOrUnsafeFeedMeansNoUpdatesAtAll)
{
    struct Case {
        std::string feed;
        std::string key;
    };
    const auto good = environment();
    // Each row breaks one of the two settings: an empty key, an empty address, plain http to a
    // host that is not loopback, and a key of 31 bytes where Ed25519 needs 32.
    const Case cases[] = {
        {good.info.updateFeedURL, ""},
        {"", good.info.updatePublicKey},
        {"http://example.org/feed.json", good.info.updatePublicKey},
        {good.info.updateFeedURL, orvane::Ed25519::toBase64(std::string(31, 'k'))},
    };
    for (const auto& c : cases) {
        auto env = environment();
        env.info.updateFeedURL = c.feed;
        env.info.updatePublicKey = c.key;
        auto& u = make(env);
        u.start();
        EXPECT_FALSE(u.isStarted());
        u.checkForUpdates();
        // Two full intervals pass, so a timer set by mistake would have fired and reached the
        // server.
        loop.advance(2 * Updates::kCheckInterval);
        EXPECT_EQ(server.requestCount(), 0u);
    }
    EXPECT_EQ(logMessages().back(),
        "Обновления: нет адреса ленты (https) или открытого ключа Ed25519 — проверка выключена");
}

TEST_F(UpdatesTest, GoodFeedOffersTheNewerVersion)
{
    // The older item comes first, so the offer must come from comparing versions and not from the
    // order in the feed.
    serve(3, test::feedItem("0.0.9", server.url() + "/old.tar.gz", "old") + "," + newerItem());
    make().start();
    ASSERT_TRUE(updates->isStarted());
    updates->checkForUpdates(); // a second press while the first runs takes no second hold
    checkAndWait();
    ASSERT_EQ(presenter.offers.size(), 1u);
    EXPECT_EQ(presenter.offers[0].version, "0.2.0");
    EXPECT_FALSE(presenter.inPlace) << "/usr/bin is no release archive";
    // The hold lasts as long as the offer is open and blocks further checks; the decision below
    // ends both.
    EXPECT_EQ(orvane::AppWindows::model().holds(), 1);
    EXPECT_FALSE(updates->canCheckForUpdates());
    // The serial of the accepted feed is stored. A later feed with a lower one is refused, as the
    // "older feed" row further down shows.
    EXPECT_EQ(defaults.value(Updates::lastFeedSerialKey), base::Json(3));

    presenter.decide(false);
    EXPECT_TRUE(updates->canCheckForUpdates());
}

TEST_F(UpdatesTest, UserCheckTellsEveryOutcome)
{
    struct Case {
        const char* name;
        std::function<void(UpdatesTest&)> arrange;
        std::string told;
    };
    // Each arrange function sets up the server and the stored values before Updates is created.
    // The rows check the feed in stages: the reply, the signature, the form, the serial and last
    // the versions.
    const Case cases[] = {
        {"downgrade only",
            [](UpdatesTest& t) { t.serve(1, test::feedItem("0.0.5", t.server.url() + "/a", "a")); },
            "Установлена последняя версия Lexora."},
        {"same version",
            [](UpdatesTest& t) { t.serve(1, test::feedItem("0.1.0", t.server.url() + "/a", "a")); },
            "Установлена последняя версия Lexora."},
        {"wrong key",
            [](UpdatesTest& t) {
                // The feed itself is intact and its signature is genuine, but it belongs to a key
                // other than the one in the environment.
                const auto stranger = orvane::Ed25519::generate();
                test::serveSignedFeed(t.server, stranger, test::feedText(1, t.newerItem()));
            },
            "Не удалось проверить обновления: подпись ленты обновлений не сходится"},
        {"flipped bit in the feed",
            [](UpdatesTest& t) {
                t.serve(1, t.newerItem());
                std::string feed = test::feedText(1, t.newerItem());
                // Only the feed reply is replaced, and the signature still covers the old text.
                // The change gives 1.2.0 with the same length and valid JSON, so nothing but the
                // signature can reject it.
                feed[feed.find("0.2.0")] = '1';
                t.server.on("GET", "/feed.json", ServerReply::json(200, feed));
            },
            "Не удалось проверить обновления: подпись ленты обновлений не сходится"},
        {"missing feed", [](UpdatesTest& t) { t.server.on("GET", "/feed.json", ServerReply::text(404, "")); },
            "Не удалось проверить обновления: сервер обновлений ответил 404"},
        {"older feed",
            [](UpdatesTest& t) {
                // A stored 5 against a served 4. The signature is valid, so without the serial an
                // old feed could be served again.
                t.defaults.setValue(Updates::lastFeedSerialKey, 5);
                t.serve(4, t.newerItem());
            },
            "Не удалось проверить обновления: лента обновлений старее уже полученной"},
        {"signed garbage", [](UpdatesTest& t) { test::serveSignedFeed(t.server, t.keys, "{\"serial\":1}"); },
            "Не удалось проверить обновления: лента обновлений повреждена"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the stored serial as well: the 5 from the "older feed" row would otherwise make
        // the next row's feed too old.
        defaults.clear();
        presenter.told.clear();
        c.arrange(*this);
        make().start();
        checkAndWait();
        EXPECT_TRUE(presenter.offers.empty());
        EXPECT_EQ(presenter.told, std::vector<std::string>{c.told});
        EXPECT_EQ(orvane::AppWindows::model().holds(), 0);
    }
}

TEST_F(UpdatesTest, HandOverOpensTheReleasePageAndNeverClaimsAnInstall)
{
    serve(1, newerItem());
    make().start();
    checkAndWait();
    // The program lies in /usr/bin, so accepting opens the page from the feed. The message must
    // ask the user to install from there, and no relaunch may follow.
    presenter.decide(true);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/release"});
    EXPECT_EQ(presenter.told,
        std::vector<std::string>{"Страница версии 0.2.0 открыта в браузере: установите её оттуда."});
    EXPECT_TRUE(relaunched.empty());
}

TEST_F(UpdatesTest, ReleasePageButtonOfTheRealWindowTellsWhereToInstall)
{
    serve(1, newerItem());
    orvane::UpdateWindow window;
    auto env = environment();
    env.presenter = &window;
    make(env).start();
    updates->checkForUpdates();
    QPushButton* install = nullptr;
    // The window appears only once the feed has been fetched, so both it and its button are looked
    // up again on each turn.
    ASSERT_TRUE(loop.runUntil([&] {
        install = window.window() ? window.window()->findChild<QPushButton*>("install") : nullptr;
        return install != nullptr;
    }));
    install->click(); // replaces the offer from inside its own click
    // Checked without running the loop, so the page must be opened within the click itself.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/release"});
    ASSERT_TRUE(window.window() && window.window()->isVisible());
    EXPECT_EQ(window.window()->findChild<QLabel*>("outcome")->text(),
        "Страница версии 0.2.0 открыта в браузере: установите её оттуда.");
    window.window()->close();
}

TEST_F(UpdatesTest, AutomaticCheckRunsDailyAndWaitsWhileBusy)
{
    serve(1, newerItem());
    // In seconds since the epoch: 20000 x 86400 is the fixture's current time, less 3600.
    defaults.setValue(Updates::lastCheckKey, 20000 * 24 * 3600 - 3600); // an hour ago
    make().setAutomaticallyChecks(true);
    bool busy = true;
    updates->isBusy = [&] { return busy; };
    updates->start();

    // An hour of the interval has already passed, so the check is due after the interval less one
    // hour. This stops a second before that, and the next advance ends a second after it.
    loop.advance(Updates::kCheckInterval - 1h - 1s);
    EXPECT_EQ(server.requestCount(), 0u);
    loop.advance(2s);
    // A finished check makes two requests, one for the feed and one for its signature. Waiting for
    // canCheckForUpdates as well makes sure the result has been handled.
    EXPECT_TRUE(loop.runUntil([&] { return updates->canCheckForUpdates() && server.requestCount() == 2; }));
    EXPECT_TRUE(presenter.offers.empty());
    EXPECT_TRUE(presenter.told.empty()) << "an automatic check tells nothing";
    EXPECT_EQ(logMessages().back(), "Обновления: версия 0.2.0 ждёт, пока приложение занято");

    busy = false;
    // The version found earlier was kept, so the offer comes at once and without a new request.
    updates->appBecameIdle();
    ASSERT_EQ(presenter.offers.size(), 1u);
    EXPECT_EQ(orvane::AppWindows::model().holds(), 1);
    presenter.decide(false);
    // The answer uses up the kept version: becoming idle again must not repeat an offer the user
    // has put off.
    updates->appBecameIdle();
    EXPECT_EQ(presenter.offers.size(), 1u);

    // The next check comes a day after this one.
    loop.advance(Updates::kCheckInterval - 1s);
    EXPECT_EQ(server.requestCount(), 2u);
    loop.advance(2s);
    // The app is no longer busy, so this check offers the version directly. The earlier "later"
    // does not silence it for good.
    EXPECT_TRUE(loop.runUntil([&] { return presenter.offers.size() == 2; }));
    presenter.decide(false);
}

TEST_F(UpdatesTest, FirstAutomaticCheckOneMinuteAfterStartWhenTheLastIsOld)
{
    serve(1, "");
    // The last check lies decades back and is long overdue, yet it waits for the first delay
    // instead of running at start.
    defaults.setValue(Updates::lastCheckKey, 0);
    make().setAutomaticallyChecks(true);
    updates->start();
    loop.advance(Updates::kFirstCheckDelay - 1s);
    EXPECT_EQ(server.requestCount(), 0u);
    loop.advance(1s);
    // Two requests are the feed and its signature. The empty feed is valid and, as the check was
    // automatic, it brings no message.
    EXPECT_TRUE(loop.runUntil([&] { return updates->canCheckForUpdates() && server.requestCount() == 2; }));

    // Turning checks off must also cancel the one already planned; three intervals without a
    // request show that.
    updates->setAutomaticallyChecks(false);
    loop.advance(3 * Updates::kCheckInterval);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(UpdatesTest, UserCheckDuringTheDailyCheckShowsItsOutcome)
{
    struct Case {
        const char* name;
        std::string items;
        size_t offers;
        std::vector<std::string> told;
    };
    // An automatic check would stay silent in the first row and hold back its offer in the second,
    // because the app reports itself busy. A user's check that joins it must show the result in
    // both.
    const Case cases[] = {
        {"nothing newer", "", 0, {"Установлена последняя версия Lexora."}},
        {"newer while busy", newerItem(), 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.clear();
        presenter.offers.clear();
        presenter.told.clear();
        serve(1, c.items);
        defaults.setValue(Updates::lastCheckKey, 0);
        make().setAutomaticallyChecks(true);
        updates->isBusy = [] { return true; };
        updates->start();
        loop.advance(Updates::kFirstCheckDelay);
        // The request is under way but no reply has been handled yet. This moment is what the test
        // is about, so it stops if the check has already ended.
        ASSERT_FALSE(updates->canCheckForUpdates()) << "the daily check runs";
        updates->checkForUpdates();
        ASSERT_TRUE(loop.runUntil([&] { return presenter.offers.size() + presenter.told.size() > 0; }));
        EXPECT_EQ(presenter.offers.size(), c.offers);
        EXPECT_EQ(presenter.told, c.told);
        // The callback is taken out before it is called, so decide is empty afterwards and cannot
        // carry over to an Updates object that no longer exists.
        if (presenter.decide)
            std::exchange(presenter.decide, nullptr)(false);
        EXPECT_TRUE(loop.runUntil([&] { return updates->canCheckForUpdates(); }));
    }
}

// Adds what installing in place needs: an unpacked 0.1.0 in dir and a packed 0.2.0 in memory,
// built in a folder of its own so that only the installer writes beside the installation.
class UpdatesInstallTest : public UpdatesTest {
protected:
    UpdatesInstallTest()
    {
        test::makeRelease(dir, "Lexora", "0.1.0");
        test::makeRelease(build, "Lexora-0.2.0-Linux", "0.2.0");
        archive = test::packRelease(build, "Lexora-0.2.0-Linux");
    }

    Updates& makeInstalled()
    {
        auto env = environment();
        // The path leads into a folder with the release marker, which makes offers install in
        // place instead of opening the page.
        env.executablePath = (dir / "Lexora/bin/lexora").string();
        return make(env);
    }

    test::TempDir dir;
    test::TempDir build;
    std::string archive;
};

TEST_F(UpdatesInstallTest, SwapsTheUnpackedArchiveForTheNewerOne)
{
    // packRelease returns an empty string when tar fails; without this check the failure would
    // show up later as a puzzling download error.
    ASSERT_FALSE(archive.empty());
    server.on("GET", "/a.tar.gz", ServerReply::text(200, archive));
    // The item takes its length and hash from the same bytes the server sends, so the download has
    // to match.
    serve(1, test::feedItem("0.2.0", server.url() + "/a.tar.gz", archive));
    makeInstalled().start();
    checkAndWait();
    ASSERT_TRUE(presenter.inPlace);
    presenter.decide(true);
    // Stops on a failure message as well as on the relaunch, so a failed install shows its text in
    // the comparison below instead of just running out of time.
    ASSERT_TRUE(loop.runUntil([&] { return !relaunched.empty() || !presenter.told.empty(); }, 10s));

    EXPECT_EQ(presenter.told, std::vector<std::string>{});
    // The path is the same as before the update: the new version has taken the old one's place.
    EXPECT_EQ(relaunched, std::vector<std::string>{(dir / "Lexora/bin/lexora").string()});
    EXPECT_EQ(dir.read("Lexora/bin/Lexora.bundle/VERSION"), "0.2.0");
    EXPECT_EQ(dir.read("Lexora.old/bin/Lexora.bundle/VERSION"), "0.1.0") << "the old version is kept";
    EXPECT_FALSE(std::filesystem::exists(dir / ".Lexora.update"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".Lexora.download.tar.gz"));
}

TEST_F(UpdatesInstallTest, DamagedDownloadLeavesTheInstallationAlone)
{
    struct Case {
        const char* name;
        std::string served;
        std::string told;
        std::string listed; // what the feed signs for, when not the good archive
    };
    std::string flipped = archive;
    // A bit in the middle changes while the size stays right, so the hash has to catch it.
    flipped[flipped.size() / 2] ^= 0x10;
    // In the first three rows the feed lists the good archive and the server sends something else,
    // so the download is refused. In the last one the feed lists the very bytes that are served:
    // length and hash agree, and the failure comes only when they are unpacked.
    const Case cases[] = {
        {"flipped bit", flipped, "Не удалось установить обновление: контрольная сумма загрузки не сходится",
            ""},
        {"truncated", archive.substr(0, archive.size() / 2),
            "Не удалось установить обновление: загрузка короче, чем заявлено в ленте", ""},
        {"oversize", archive + "tail",
            "Не удалось установить обновление: загрузка больше, чем заявлено в ленте", ""},
        {"signed but no archive", "not a tar.gz",
            "Не удалось установить обновление: не удалось распаковать обновление", "not a tar.gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Old messages would end the wait below before this row's install has finished.
        presenter.told.clear();
        defaults.clear();
        server.on("GET", "/a.tar.gz", ServerReply::text(200, c.served));
        // An empty listed stands for the good archive.
        serve(1, test::feedItem("0.2.0", server.url() + "/a.tar.gz", c.listed.empty() ? archive : c.listed));
        makeInstalled().start();
        checkAndWait();
        // Each row gets its own offer first, so this answers the callback that the newest one
        // stored.
        presenter.decide(true);
        ASSERT_TRUE(loop.runUntil([&] { return !presenter.told.empty(); }, 10s));
        EXPECT_EQ(presenter.told, std::vector<std::string>{c.told});
        EXPECT_TRUE(relaunched.empty());
        EXPECT_EQ(dir.read("Lexora/bin/Lexora.bundle/VERSION"), "0.1.0");
        EXPECT_FALSE(std::filesystem::exists(dir / ".Lexora.download.tar.gz")) << "no download left behind";
        EXPECT_FALSE(std::filesystem::exists(dir / ".Lexora.update"));
        EXPECT_EQ(orvane::AppWindows::model().holds(), 0);
    }
}

// Decides between installing in place and opening the release page. The marker file makes the
// difference: the same folder is accepted with it and refused once it is removed, though the
// program is still there. A program in a system folder is refused as well.
TEST(UpdateInstaller, OnlyAWritableMarkedArchiveFolderIsInstallable)
{
    test::TempDir dir;
    const auto root = test::makeRelease(dir, "Lexora", "0.1.0");
    EXPECT_EQ(orvane::UpdateInstaller::installableRoot(root / "bin/lexora"), root);
    std::filesystem::remove(root / "lexora-release");
    EXPECT_FALSE(orvane::UpdateInstaller::installableRoot(root / "bin/lexora"));
    EXPECT_FALSE(orvane::UpdateInstaller::installableRoot("/usr/bin/true"));
}

} // namespace
