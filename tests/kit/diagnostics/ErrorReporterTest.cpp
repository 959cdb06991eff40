/*
 * Drives error reporting from the call to the test server. A report passes the consent switch and
 * the limit for its kind, is stripped of home paths, waits as a file in the outbox and leaves
 * through the sender. Sending runs on its own, so most tests switch on, report, call flush() and
 * only then look at what the server received. ReportGate, ReportClient and the crash parser are
 * also tested by themselves, and the crash tests fork a child that really dies, then let the
 * parent send what it left behind.
 */
#include "tests/kit/diagnostics/ReporterFixture.h"

#include "base/PrivateFiles.h"
#include "base/Text.h"
#include "kit/diagnostics/CrashCapture.h"
#include "kit/diagnostics/ReportClient.h"
#include "kit/diagnostics/ReportGate.h"
#include "kit/diagnostics/ReportsConsent.h"
#include "kit/diagnostics/SystemInfo.h"
#include "tests/support/IrregularFile.h"

#include <cctype>
#include <csignal>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace std::chrono_literals;
namespace ErrorReporter = orvane::ErrorReporter;
namespace Log = orvane::Log;
using ErrorReporter::Policy;

namespace {

class ErrorReporterTest : public test::ReporterTest {};

// The search goes on one byte after each hit, so overlapping matches would be counted as well.
size_t countOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST_F(ErrorReporterTest, EachPolicyLimitsItsKind)
{
    struct Case {
        Policy policy;
        const char* file;
        size_t sent;
    };
    ErrorReporter::setEnabled(true);
    // The four messages differ only in their numbers and so form one kind. Policy::always
    // therefore does not mean without limit: three of the four go out. Each case has a file of its
    // own, which keeps the kinds apart.
    for (const Case& c : {Case{Policy::always, "store/A.cpp", 3}, Case{Policy::oncePerLaunch, "tap/B.cpp", 1},
                          Case{Policy::never, "ai/C.cpp", 0}}) {
        // The server keeps counting through all cases, so each one looks at the difference.
        size_t before = server.requestCount();
        for (const char* message : {"попытка 12 за 2.5 с", "попытка 13 за 2,75 с", "попытка 1 за 3 с", "попытка 7 за 0 с"})
            Log::error(message, c.policy, c.file, 7);
        EXPECT_TRUE(ErrorReporter::flush(5s));
        EXPECT_EQ(server.requestCount() - before, c.sent) << c.file;
    }
    // Every ERROR line is written whatever the policy.
    EXPECT_EQ(countOf(logText(), "[ERROR] попытка"), 12u);
}

TEST_F(ErrorReporterTest, TheSameMessageFromTwoLinesFormsTwoKinds)
{
    ErrorReporter::setEnabled(true);
    // The source line is part of the kind. Two rounds over two lines make four calls, and one of
    // each line goes out; joining the calls on one line would break the test.
    for (int i = 0; i < 2; ++i) {
        Log::error("База: не удалось сохранить", Policy::oncePerLaunch);
        Log::error("База: не удалось сохранить", Policy::oncePerLaunch);
    }
    EXPECT_TRUE(ErrorReporter::flush(5s));
    auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0]["tags"]["where"], sent[1]["tags"]["where"]);
    // The tag keeps the last folder and the file name, not the full path of the source.
    EXPECT_TRUE(sent[0]["tags"]["where"].get<std::string>().starts_with("diagnostics/ErrorReporterTest.cpp:"));
}

TEST_F(ErrorReporterTest, ReportsWaitForTheConsentTwentyAtMost)
{
    // Without a decision on consent the queue holds twenty reports and turns newcomers away: these
    // 5 and the first 15 of the next loop fit, and "отчёт 15" to "отчёт 19" are lost. On consent
    // the five of group "g" meet the limit of three for a kind, which leaves 18 events.
    for (int i = 0; i < 5; ++i)
        ErrorReporter::report("повтор " + std::to_string(i), ErrorReporter::Level::error, "g", {}, Policy::oncePerLaunch);
    for (int i = 0; i < 20; ++i)
        ErrorReporter::report("отчёт " + std::to_string(i), ErrorReporter::Level::warning, "g" + std::to_string(i), {},
                              Policy::always);
    EXPECT_EQ(server.requestCount(), 0u);

    ErrorReporter::setEnabled(true);
    EXPECT_TRUE(ErrorReporter::flush(5s));
    std::vector<std::string> expected = {"повтор 0", "повтор 1", "повтор 2"}; // the queue keeps no policy
    for (int i = 0; i < 15; ++i)
        expected.push_back("отчёт " + std::to_string(i));
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(events().back()["level"], "warning");
}

TEST_F(ErrorReporterTest, RefusedConsentDropsTheQueueSilently)
{
    // The refusal throws away these three and the next report is not queued at all, so the later
    // consent finds nothing to send.
    for (int i = 0; i < 3; ++i)
        ErrorReporter::report("ждёт", ErrorReporter::Level::error, "g" + std::to_string(i), {}, Policy::always);
    ErrorReporter::setEnabled(false);
    ErrorReporter::report("после отказа", ErrorReporter::Level::error, "h", {}, Policy::always);
    ErrorReporter::setEnabled(true);
    EXPECT_TRUE(ErrorReporter::flush(5s));
    EXPECT_EQ(server.requestCount(), 0u);
    // The reporter had never been on, so the refusal has no switching off to log.
    EXPECT_EQ(countOf(logText(), "выключены"), 0u);
}

TEST_F(ErrorReporterTest, SwitchingOnTwiceStartsOnceAndOffLogsOnce)
{
    ErrorReporter::setEnabled(true);
    ErrorReporter::setEnabled(true);
    // The switch and the client are separate states, so both are checked on either side.
    EXPECT_TRUE(ErrorReporter::isEnabled());
    EXPECT_TRUE(orvane::DiagnosticsTesting::clientStarted());
    ErrorReporter::setEnabled(false);
    ErrorReporter::setEnabled(false);
    EXPECT_FALSE(ErrorReporter::isEnabled());
    EXPECT_FALSE(orvane::DiagnosticsTesting::clientStarted());
    std::string text = logText();
    EXPECT_EQ(countOf(text, "[INFO] Отчёты об ошибках включены\n"), 1u);
    EXPECT_EQ(countOf(text, "[INFO] Отчёты об ошибках выключены\n"), 1u);
}

TEST_F(ErrorReporterTest, WithoutAnEndpointNothingStartsAndOneWarningIsLogged)
{
    ErrorReporter::configure("");
    EXPECT_FALSE(ErrorReporter::isConfigured());
    for (int i = 0; i < 3; ++i)
        ErrorReporter::setEnabled(true);
    EXPECT_FALSE(ErrorReporter::isEnabled());
    EXPECT_EQ(countOf(logText(), "[WARN] Отчёты об ошибках: у приложения нет адреса Orvane Reports (DSN) — не отправляются\n"),
              1u);
    EXPECT_TRUE(ErrorReporter::flush(1s)); // off: returns at once
}

TEST_F(ErrorReporterTest, NothingThatLeavesCarriesAHomePath)
{
    // Home paths go in by every route a report has: the application's facts, the extra contexts, a
    // log line, the message and the details. Redaction that missed one of them would show in the
    // body below.
    ErrorReporter::appState() = [] {
        return ErrorReporter::Facts{{"activeEngine", "cloud"}, {"database", "/home/anna/db.sqlite"}};
    };
    ErrorReporter::extraContexts() = [] {
        return std::map<std::string, ErrorReporter::Facts>{{"files", {{"last", "/Users/anna/x.txt"}}}};
    };
    ErrorReporter::setEnabled(true);
    Log::info("открыт /home/anna/заметки");
    ErrorReporter::report("не открыть /home/anna/секрет 42", ErrorReporter::Level::error, "store/S.cpp:9",
                          {{"path", "/root/x"}}, Policy::always);
    ASSERT_TRUE(ErrorReporter::flush(5s));
    ASSERT_EQ(server.requestCount(), 1u);
    // Searching the raw body also catches a path in a field that no check below names.
    std::string body = server.requests()[0].body;
    for (const char* secret : {"/home/anna", "/Users/anna", "/root/"})
        EXPECT_EQ(body.find(secret), std::string::npos) << secret;

    base::Json event = events()[0];
    EXPECT_EQ(event["message"]["formatted"], "не открыть ~/секрет 42");
    // The fingerprint joins the group with the message after redaction, and numbers become #, so
    // that "секрет 42" and "секрет 43" fall together.
    EXPECT_EQ(event["fingerprint"], base::Json::array({"store/S.cpp:9", "не открыть ~/секрет #"}));
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["tags"]["where"], "store/S.cpp:9");
    // The tag is taken from the fact "activeEngine".
    EXPECT_EQ(event["tags"]["engine"], "cloud");
    EXPECT_EQ(event["tags"]["chip"], orvane::SystemInfo::chip());
    EXPECT_EQ(event["contexts"]["app"]["database"], "~/db.sqlite");
    EXPECT_EQ(event["contexts"]["details"]["path"], "~/x");
    EXPECT_EQ(event["contexts"]["files"]["last"], "~/x.txt");
    EXPECT_TRUE(event["contexts"]["mac"].contains("ram_gb"));
    // Either field could tell whose machine this is, so neither may be sent.
    EXPECT_FALSE(event.contains("server_name"));
    EXPECT_FALSE(event.contains("user"));
    bool crumb = false;
    // Looks through all breadcrumbs, since the reporter's own line about being switched on is
    // among them.
    for (const auto& item : event["breadcrumbs"]["values"])
        crumb |= item["message"] == "открыт ~/заметки" && item["category"] == "log" && item["level"] == "info";
    EXPECT_TRUE(crumb);
    ASSERT_EQ(event["attachments"].size(), 1u);
    EXPECT_EQ(event["attachments"][0]["content_type"], "text/plain");
    EXPECT_EQ(event["attachments"][0]["filename"], Log::fileURL().filename().string());
    // The attached log is base64 text, so the search of the raw body above could not have found a
    // path inside it.
    std::string attached = orvane::base64Decode(event["attachments"][0]["data"].get<std::string>());
    EXPECT_NE(attached.find("[INFO] открыт ~/заметки"), std::string::npos);
}

TEST_F(ErrorReporterTest, LongMessagesAndOptionalParts)
{
    ErrorReporter::setEnabled(true);
    // Each letter takes two bytes in UTF-8, so a limit counted in bytes would cut at a different
    // place.
    std::string letters;
    for (int i = 0; i < 600; ++i)
        letters += "я";
    ErrorReporter::report(letters, ErrorReporter::Level::error, "a", {}, Policy::always);
    // Set between the two reports: the first must carry no facts although both are flushed
    // together, so facts belong to the moment of the report, not of the sending.
    ErrorReporter::appState() = [] { return ErrorReporter::Facts{{"mode", "menu"}}; };
    ErrorReporter::report("без движка", ErrorReporter::Level::error, "b", {}, Policy::always);
    ASSERT_TRUE(ErrorReporter::flush(5s));
    auto sent = events();
    ASSERT_EQ(sent.size(), 2u);

    std::string cut = sent[0]["message"]["formatted"];
    EXPECT_TRUE(cut.ends_with("…"));
    // 500 characters and the ellipsis. The fingerprint has a shorter limit of its own, 120.
    EXPECT_EQ(base::graphemeCount(cut), 501u);
    EXPECT_EQ(base::graphemeCount(sent[0]["fingerprint"][1].get<std::string>()), 120u);
    EXPECT_FALSE(sent[0]["contexts"].contains("app")); // no facts: no app context, no engine tag
    EXPECT_FALSE(sent[0]["tags"].contains("engine"));
    EXPECT_FALSE(sent[0]["contexts"].contains("details"));
    EXPECT_EQ(sent[1]["contexts"]["app"]["mode"], "menu");
    // Facts without "activeEngine" still give the app context, only no tag.
    EXPECT_FALSE(sent[1]["tags"].contains("engine"));
}

TEST_F(ErrorReporterTest, AnUnreadableLogSendsNoAttachment)
{
    ErrorReporter::setEnabled(true);
    // The writer has to be done first, or a waiting line could create the file again between the
    // next two steps.
    Log::flush();
    std::filesystem::remove(Log::fileURL());
    std::filesystem::create_directory(Log::fileURL()); // nothing can be appended or read
    ErrorReporter::report("без журнала", ErrorReporter::Level::error, "a", {}, Policy::always);
    ASSERT_TRUE(ErrorReporter::flush(5s));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(events()[0].contains("attachments"));
}

TEST_F(ErrorReporterTest, BreadcrumbsAreRecordedOnlyWhileOn)
{
    // This line comes too early to be a breadcrumb, yet it is in the log file and so reaches the
    // server in the attachment.
    Log::info("до согласия");
    ErrorReporter::report("ждал согласия", ErrorReporter::Level::error, "a", {}, Policy::always);
    ErrorReporter::setEnabled(true);
    ASSERT_TRUE(ErrorReporter::flush(5s));
    ASSERT_EQ(server.requestCount(), 1u);
    base::Json event = events()[0];
    std::vector<std::string> crumbs;
    for (const auto& item : event["breadcrumbs"]["values"])
        crumbs.push_back(item["message"]);
    // The report was made before the consent but carries a breadcrumb from after it: a queued
    // report takes its breadcrumbs when it is let through.
    EXPECT_EQ(crumbs, std::vector<std::string>{"Отчёты об ошибках включены"});
    // The log tail is the one of the moment of sending.
    std::string attached = orvane::base64Decode(event["attachments"][0]["data"].get<std::string>());
    EXPECT_NE(attached.find("до согласия"), std::string::npos);
    EXPECT_NE(attached.find("включены"), std::string::npos);
}

TEST_F(ErrorReporterTest, BreadcrumbsKeepTheLatestHundredFiftyRedactedAndCut)
{
    ErrorReporter::setEnabled(true); // its own line is the first breadcrumb
    // With the line from switching on and the warning below this makes 161 lines. The oldest 11
    // drop out, the switch-on line and "крошка 0" to "крошка 9", so the first one kept is "крошка
    // 10".
    for (int i = 0; i < 159; ++i)
        Log::info("крошка " + std::to_string(i));
    Log::warn("/home/anna/" + std::string(400, 'x'));
    ErrorReporter::report("с крошками", ErrorReporter::Level::error, "a", {}, Policy::always);
    ASSERT_TRUE(ErrorReporter::flush(5s));
    ASSERT_EQ(server.requestCount(), 1u);
    base::Json crumbs = events()[0]["breadcrumbs"]["values"];
    ASSERT_EQ(crumbs.size(), 150u);
    EXPECT_EQ(crumbs.front()["message"], "крошка 10");
    EXPECT_EQ(crumbs.front()["category"], "log");
    // Redaction comes before the cut: "~/" and 298 letters make 300 characters, then the ellipsis.
    // Cut first, the longer home path would have left fewer letters.
    EXPECT_EQ(crumbs.back()["message"], "~/" + std::string(298, 'x') + "…");
    EXPECT_EQ(crumbs.back()["level"], "warning");
}

TEST_F(ErrorReporterTest, AReportFromAnotherThreadIsSentByTheMainThread)
{
    ErrorReporter::setEnabled(true);
    // Joined at once, so the report has been handed over before the flush below.
    std::thread([] {
        ErrorReporter::report("из потока", ErrorReporter::Level::error, "a", {}, Policy::always);
    }).join();
    // Succeeds with nothing sent: the report still waits in the main loop, where flush() does not
    // see it. drain() runs the loop, and the second flush delivers.
    EXPECT_TRUE(ErrorReporter::flush(5s));
    EXPECT_EQ(server.requestCount(), 0u);
    loop.drain();
    EXPECT_TRUE(ErrorReporter::flush(5s));
    EXPECT_EQ(messages(), std::vector<std::string>{"из потока"});
}

TEST_F(ErrorReporterTest, AFailingServerKeepsTheEventForALaterRound)
{
    // The server stays busy until the test says otherwise: the sender may retry on its own in
    // between, so how often it tried is not fixed, only that every try carried the same event.
    server.on("POST", "/events", test::ServerReply::text(503, "busy"));
    ErrorReporter::setEnabled(true);
    ErrorReporter::report("сервер занят", ErrorReporter::Level::error, "a", {}, Policy::always);
    // False means that something is still waiting, here the one event file counted next.
    EXPECT_FALSE(ErrorReporter::flush(5s));
    EXPECT_EQ(outboxCount(".json"), 1u);
    server.on("POST", "/events", test::ServerReply::text(200, "{}"));
    EXPECT_TRUE(ErrorReporter::flush(5s));
    EXPECT_EQ(outboxCount(".json"), 0u);
    auto sent = events();
    // At least one refused try and the accepted one.
    ASSERT_GE(sent.size(), 2u);
    // A retry under a new id would look like a second error to the server.
    for (const auto& event : sent)
        EXPECT_EQ(event["event_id"], sent[0]["event_id"]);
}

TEST_F(ErrorReporterTest, AWaitingReportIsTheUsersAlone)
{
    // A umask of 022 leaves new files readable by everyone, so the strict modes below can only
    // come from the program itself. The old value is put back before the first ASSERT, which may
    // leave the test early.
    const mode_t umask = ::umask(022);
    server.on("POST", "/events", test::ServerReply::text(503, "busy"));
    ErrorReporter::setEnabled(true);
    ErrorReporter::report("ждёт отправки", ErrorReporter::Level::error, "a", {}, Policy::always);
    EXPECT_FALSE(ErrorReporter::flush(5s));
    ::umask(umask);
    ASSERT_EQ(outboxCount(".json"), 1u);
    EXPECT_EQ(std::filesystem::status(outbox()).permissions(), std::filesystem::perms(0700));
    for (const auto& entry : std::filesystem::directory_iterator(outbox()))
        EXPECT_EQ(entry.status().permissions(), std::filesystem::perms(0600)) << entry.path();
}

// Begins as a crash file does and runs on far past any file the program writes.
bool makeOversizedFile(const std::filesystem::path& file)
{
    {
        std::ofstream out(file, std::ios::binary);
        out << "lexora-crash 1\nsignal 11\ntime 1\nframes\n";
    }
    std::error_code error;
    // Grows the file to 64 MiB (64 << 20 bytes). The block above has closed the stream by now, so
    // the header is written before the size changes.
    std::filesystem::resize_file(file, 64 << 20, error);
    return !error;
}

// Where a crash file or a waiting event belongs in the outbox, something the program never wrote:
// a pipe never holds the sender, and nothing is read whole or sent again and again. It goes as a
// damaged file does, and the events behind it are sent.
struct OutboxFile {
    // Ends the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    const char* name;
};

using StrangeOutboxFile = std::tuple<test::IrregularFile, OutboxFile>;

// Adds the oversized file to the shared kinds. The list is built on first use and stays for the
// rest of the run, so the reference remains valid.
const std::vector<test::IrregularFile>& strangeFiles()
{
    static const std::vector<test::IrregularFile> kinds = [] {
        auto all = test::irregularFiles();
        all.push_back({"an oversized file", makeOversizedFile});
        return all;
    }();
    return kinds;
}

class OutboxFileTest : public test::ReporterTest, public ::testing::WithParamInterface<StrangeOutboxFile> {};

TEST_P(OutboxFileTest, AStrangeFileInTheOutboxGoesAndTheRestIsSent)
{
    const auto& [kind, place] = GetParam();
    // The file must be in place before the switch-on below starts the sender.
    ASSERT_TRUE(base::makePrivateFolder(outbox()));
    const auto file = outbox() / place.name;
    ASSERT_TRUE(kind.make(file));
    ErrorReporter::setEnabled(true);
    ErrorReporter::report("после чужого файла", ErrorReporter::Level::error, "a", {}, Policy::always);
    // Far beyond a loaded machine; the sender needs no writer to pass a pipe.
    const bool delivered = ErrorReporter::flush(30s);
    if (!delivered) {
        // A writer lets a blocked open go on, so that the test ends.
        test::unblockPipe(file);
        ErrorReporter::flush(30s);
    }
    EXPECT_TRUE(delivered) << "the sender waited on the file or kept it for a later round";
    // symlink_status looks at the entry itself. Following a link whose target is missing would
    // report the file gone while the link still lay there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    // One request proves that the strange file was not sent as an event of its own.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"после чужого файла"});
}

INSTANTIATE_TEST_SUITE_P(Files, OutboxFileTest,
    ::testing::Combine(::testing::ValuesIn(strangeFiles()),
        ::testing::Values(OutboxFile{"Crash", "crash-1.crash"}, OutboxFile{"Event", "00000000000000000001-a.json"})),
    [](const ::testing::TestParamInfo<StrangeOutboxFile>& info) {
        std::string name;
        // GoogleTest takes no spaces in a test's name, so "an oversized file" with "Crash" becomes
        // "anoversizedfileCrash". The cast is needed because isalnum is undefined for negative
        // values, which a plain char may hold.
        for (char c : std::string(std::get<0>(info.param).name))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name + std::get<1>(info.param).what;
    });

TEST_F(ErrorReporterTest, FlushGivesUpAtItsTimeOut)
{
    test::ServerReply stalled;
    stalled.stall = true;
    server.on("POST", "/events", stalled);
    ErrorReporter::setEnabled(true);
    ErrorReporter::report("тишина", ErrorReporter::Level::error, "a", {}, Policy::always);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ErrorReporter::flush(300ms));
    auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that flush() used all its time, and the upper one that the silent
    // server did not hold it beyond that. It is wide on purpose, for a slow machine.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);
    ErrorReporter::setEnabled(false); // closing cancels the stalled transfer
    EXPECT_FALSE(orvane::DiagnosticsTesting::clientStarted());
}

TEST_F(ErrorReporterTest, RefusingTheConsentEmptiesTheOutbox)
{
    // The refusal to accept keeps the event on disk, so that switching off has something to
    // delete.
    server.on("POST", "/events", test::ServerReply::text(500, "down"));
    ErrorReporter::setEnabled(true);
    ErrorReporter::report("останется", ErrorReporter::Level::error, "a", {}, Policy::always);
    EXPECT_FALSE(ErrorReporter::flush(5s));
    EXPECT_EQ(outboxCount(".json"), 1u);
    ErrorReporter::setEnabled(false);
    EXPECT_EQ(outboxCount(".json"), 0u);
}

TEST_F(ErrorReporterTest, TheOutboxKeepsTheNewestHundred)
{
    server.on("POST", "/events", test::ServerReply::text(500, "down"));
    ErrorReporter::setEnabled(true);
    // The messages differ only in their number, so each gets a group of its own; in one group the
    // limit of three for a kind would stop all but the first few.
    for (int i = 0; i < 105; ++i)
        ErrorReporter::report("отчёт " + std::to_string(i), ErrorReporter::Level::error, "g" + std::to_string(i), {},
                              Policy::always);
    EXPECT_FALSE(ErrorReporter::flush(5s));
    EXPECT_EQ(outboxCount(".json"), 100u);
    server.on("POST", "/events", test::ServerReply::text(200, "{}"));
    // The server also recorded the tries it turned down. They fill the first places of messages(),
    // so the second round starts at this index.
    size_t failed = server.requestCount();
    EXPECT_TRUE(ErrorReporter::flush(5s));
    auto sent = messages();
    ASSERT_EQ(sent.size() - failed, 100u);
    EXPECT_EQ(sent[failed], "отчёт 5"); // the five oldest made room
    EXPECT_EQ(sent.back(), "отчёт 104");
}

TEST_F(ErrorReporterTest, ASwitchOffDuringAStartWins)
{
    // Consent flips from two threads at once: whatever the interleaving, the switch and the
    // client agree at the end.
    for (int round = 0; round < 40; ++round) {
        std::thread on([] { ErrorReporter::setEnabled(true); });
        ErrorReporter::setEnabled(false);
        if (round % 2)
            ErrorReporter::setEnabled(true); // a newer start that a late close must not stop
        on.join();
        // Which of the two states wins depends on the interleaving, so only their agreement is
        // checked. The join before it makes sure that neither call is still under way.
        EXPECT_EQ(ErrorReporter::isEnabled(), orvane::DiagnosticsTesting::clientStarted()) << round;
        ErrorReporter::setEnabled(false);
        EXPECT_FALSE(orvane::DiagnosticsTesting::clientStarted());
    }
}

TEST(ReportGate, ASwitchOffOvertakesTheStartInProgress)
{
    // A gate with room for two. admit() answers true only once the gate is on; before that it
    // answers false both for what it queues (1 and 2) and for what no longer fits (3).
    orvane::ReportGate<int> gate(2);
    EXPECT_FALSE(gate.admit(1));
    auto ticket = gate.beginTurningOn();
    ASSERT_TRUE(ticket);
    EXPECT_FALSE(gate.beginTurningOn()); // a second switch-on waits for the first
    EXPECT_FALSE(gate.admit(2));         // still undecided: queued
    EXPECT_FALSE(gate.admit(3));         // full
    gate.switchOff();
    // The ticket lost its force with the switch-off, so there is no result at all, which is
    // different from the empty list further down.
    EXPECT_FALSE(gate.finishTurningOn(*ticket));
    EXPECT_EQ(gate.current(), orvane::ReportGate<int>::Switch::off);

    auto again = gate.beginTurningOn();
    ASSERT_TRUE(again);
    // Finishing hands back what was queued. The list is empty because the switch-off threw away 1
    // and 2.
    EXPECT_EQ(gate.finishTurningOn(*again), std::vector<int>{});
    EXPECT_TRUE(gate.admit(4));
}

TEST(ReportGate, SwitchingOffNamesTheTicketThatTurnedItOn)
{
    orvane::ReportGate<int> gate(2);
    auto ticket = gate.beginTurningOn();
    ASSERT_TRUE(gate.finishTurningOn(*ticket));
    // switchOff() returns the state it replaced, with the ticket that had turned it on, so that a
    // caller can close exactly that client. A second call finds the gate already off.
    auto before = gate.switchOff();
    EXPECT_EQ(before.current, orvane::ReportGate<int>::Switch::on);
    EXPECT_EQ(before.onTicket, *ticket);
    EXPECT_EQ(gate.switchOff().current, orvane::ReportGate<int>::Switch::off);
    gate.reset();
    // reset() does not start the numbering again. A repeated number would let a late close hit a
    // newer client.
    EXPECT_GT(gate.beginTurningOn(), ticket); // tickets never repeat
}

// Switch-ons and switch-offs from several threads reach the client out of order; a late one
// must never stop or replace the client of a newer switch-on.
TEST(ReportClient, LateStartsAndClosesLeaveTheNewestClientRunning)
{
    test::TempDir dir;
    auto options = [&] {
        orvane::ReportClient::Options made;
        made.outbox = dir.path() / "reports";
        // Leaves the process's signal handlers alone; only starting and closing matter here.
        made.captureCrashes = false;
        return made;
    };
    orvane::ReportClient client;
    // The number is the ticket of the switch-on. The client remembers it and compares later starts
    // and closes with it.
    ASSERT_TRUE(client.start(options(), 2));
    EXPECT_FALSE(client.start(options(), 1)); // an abandoned older switch-on arrives late
    EXPECT_TRUE(client.isStarted());
    client.closeIfStartedBy(1);               // ... and cleans up after itself
    EXPECT_TRUE(client.isStarted());
    // The ticket matches the running client, so this close does take effect.
    client.closeIfStartedBy(2);
    EXPECT_FALSE(client.isStarted());
    EXPECT_TRUE(client.start(options(), 3));
    client.closeIfStartedBy(2); // the close of an earlier "on" that a newer start overtook
    EXPECT_TRUE(client.isStarted());
    // Without a ticket it closes whatever is running.
    client.close();
}

// --- crashes

enum class CrashKind { crashSwitch, segfault, uncaughtException };

// Keeps "signal 6" and "exit 6" apart; WTERMSIG and WEXITSTATUS mean something only after their
// own check has held.
std::string howItEnded(int status)
{
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

// How `signal` ends a child without the crash capture. The capture hands the signal on to what
// handled it before, which is not always the default action: a sanitizer reports a SIGSEGV and
// then aborts or exits.
std::string endWithoutCapture(int signal)
{
    // A child is needed because the signal normally ends the process. It reaches _exit(0) only if
    // it survives the signal, and then leaves without running the parent's exit handlers.
    pid_t child = fork();
    if (child == 0) {
        orvane::CrashCapture::uninstall();
        raise(signal);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return howItEnded(status);
}

class CrashTest : public test::ReporterTest, public ::testing::WithParamInterface<CrashKind> {};

TEST_P(CrashTest, ACrashIsSentByTheNextStart)
{
    Log::flush(); // the writer idles before the fork
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        switch (GetParam()) {
        // If run() called its second argument, the child would end with exit 3 and the comparison
        // of endings below would fail.
        case CrashKind::crashSwitch:
            // Both switches given: the crash path wins.
            orvane::ReportsTestCommands::run({"lexora", "--send-test-report", "--crash"}, [] { _exit(3); },
                                             [](const std::string&) {});
            // Lets the loop go on for a second, for a crash that is scheduled and not made at
            // once.
            loop.advance(1s);
            break;
        case CrashKind::segfault:
            ErrorReporter::setEnabled(true);
            raise(SIGSEGV);
            break;
        case CrashKind::uncaughtException: {
            ErrorReporter::setEnabled(true);
            // An exception that leaves a thread's function ends in std::terminate and so in
            // SIGABRT. Thrown in the test body itself, GoogleTest could catch it first.
            std::thread([] { throw std::runtime_error("сбой в /home/anna/x"); }).join();
            break;
        }
        }
        // Reached only if nothing crashed. Without it the child would go on as a second test run.
        _exit(0);
    }
    struct Expected {
        int signal;
        const char* type;
        const char* value;
    };
    Expected expected = GetParam() == CrashKind::crashSwitch ? Expected{SIGABRT, "SIGABRT", "Проверка отчёта о падении (--crash)"}
        : GetParam() == CrashKind::segfault                  ? Expected{SIGSEGV, "SIGSEGV", "Fatal signal 11"}
                                                             : Expected{SIGABRT, "SIGABRT", "std::runtime_error: сбой в ~/x"};
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The capture must not change how the process ends, so the ending is compared with that of a
    // child without it.
    EXPECT_EQ(howItEnded(status), endWithoutCapture(expected.signal));
    // The dying child only writes the file; sending is left to a healthy process.
    EXPECT_EQ(outboxCount(".crash"), 1u);
    EXPECT_EQ(server.requestCount(), 0u);

    ErrorReporter::setEnabled(true); // the next start, with consent
    ASSERT_TRUE(ErrorReporter::flush(5s));
    EXPECT_EQ(outboxCount(".crash"), 0u);
    auto sent = events();
    ASSERT_EQ(sent.size(), 1u);
    base::Json event = sent[0];
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(event["environment"], "development");
    const auto& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], expected.type);
    EXPECT_EQ(exception["value"], expected.value);
    EXPECT_GT(exception["stacktrace"]["frames"].size(), 2u);
    EXPECT_TRUE(event["contexts"].contains("mac"));
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashTest, ::testing::Values(CrashKind::crashSwitch, CrashKind::segfault,
                                                                   CrashKind::uncaughtException));

TEST(CrashCapture, CrashFilesBecomeFatalEventsOutermostFrameFirst)
{
    // Three forms of frame: with function and offset, with an offset alone, and a bare address.
    // The first path has parentheses of its own, so the function must be taken from the last pair.
    auto event = orvane::CrashCapture::parse("lexora-crash 1\nsignal 6\ntime 1700000000\n"
                                             "release Lexora@1.0+7\nenvironment production\n"
                                             "reason Проверка\nframes\n"
                                             "/home/anna/My (copy)/lexora(_Z4failv+0x1c) [0x5555]\n"
                                             "/usr/lib/libc.so.6(+0x2a1ca) [0x7f01]\n"
                                             "[0x7f02]\n");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->level, orvane::ReportLevel::fatal);
    EXPECT_EQ(event->release, "Lexora@1.0+7");
    EXPECT_EQ(event->environment, "production");
    EXPECT_EQ(event->timestamp, std::chrono::system_clock::time_point(1'700'000'000s));
    ASSERT_EQ(event->exceptions.size(), 1u);
    EXPECT_EQ(event->exceptions[0].type, "SIGABRT");
    EXPECT_EQ(event->exceptions[0].value, "Проверка");
    std::vector<std::string> frames; // "package | function | address"
    for (const auto& frame : event->exceptions[0].stacktrace->frames)
        frames.push_back(frame.package.value_or("-") + " | " + frame.function.value_or("-") + " | "
                         + frame.instructionAddress.value_or("-"));
    // The order is turned round, with the file's last line first. The home path is still whole, so
    // parsing does no redaction.
    EXPECT_EQ(frames, (std::vector<std::string>{
                          "- | - | 0x7f02",
                          "/usr/lib/libc.so.6 | +0x2a1ca | 0x7f01",
                          "/home/anna/My (copy)/lexora | _Z4failv+0x1c | 0x5555",
                      }));
    EXPECT_FALSE(orvane::CrashCapture::parse("something else"));
}

TEST(CrashCapture, ATimeTheClockCannotHoldGivesNoTime)
{
    // A clock that counts nanoseconds in 64 bits, as libstdc++'s does, reaches about 9223372036
    // seconds either side of 1970. 9300000000 lies just beyond that on both sides, and the last
    // value is the largest 64-bit number, which overflows in any finer unit.
    for (const char* time : {"9300000000", "-9300000000", "9223372036854775807"}) {
        auto before = std::chrono::system_clock::now();
        auto event
            = orvane::CrashCapture::parse(std::string("lexora-crash 1\nsignal 6\ntime ") + time + "\n");
        ASSERT_TRUE(event) << time;
        // The event keeps the time it was read.
        EXPECT_GE(event->timestamp, before) << time;
        EXPECT_LE(event->timestamp, std::chrono::system_clock::now()) << time;
    }
}

TEST_F(ErrorReporterTest, CrashFilesStayUnsentWithoutConsent)
{
    std::filesystem::create_directories(outbox());
    dir.write("reports/crash-1.crash", "lexora-crash 1\nsignal 11\ntime 1\nframes\n");
    // The refusal deletes the crash file as well, so the consent given afterwards has nothing left
    // to send.
    ErrorReporter::setEnabled(false);
    EXPECT_EQ(outboxCount(".crash"), 0u);
    ErrorReporter::setEnabled(true);
    EXPECT_TRUE(ErrorReporter::flush(5s));
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
